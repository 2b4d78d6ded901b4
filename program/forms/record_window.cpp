#include "program/forms/record_window.h"

#include <map>
#include <mutex>

#include "library/application/message_boxes.h"
#include "library/application/vkConfirmBox.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/data/notification_bracket.h"
#include "library/data/record_functions.h"
#include "library/data/table_open.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/form_state.h"
#include "library/dialogs/window_access.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/gui/dialog.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/record_window_functions.h"
#include "program/services/settings_keys.h"
#include "program/services/table_indexes.h"
#include "program/services/tables.h"

namespace vorovoz {

const host::Class& recordWindowClass(const RecordWindowSettings& settings) {
    static std::mutex mutex;
    static std::map<const RecordWindowSettings*, std::unique_ptr<host::Class>> classes;
    const host::Class& layout = layoutClass(settings.layout, VKDATADIALOG());
    std::lock_guard guard(mutex);
    auto& entry = classes[&settings];
    if (!entry)
        entry = std::make_unique<host::Class>(settings.className, std::vector<const host::Class*>{&layout});
    return *entry;
}

RecordWindow::RecordWindow(const RecordWindowSettings& settings, const DialogArgs& args)
    : FormLayout<vkDataDialog>(settings.layout, args), settings_(settings) {}

const host::Class& RecordWindow::classObject() const {
    return recordWindowClass(settings_);
}

host::Block RecordWindow::command(std::function<void(RecordWindow&)> fn, FileOperation::Kind kind) {
    std::weak_ptr<RecordWindow> weak = std::static_pointer_cast<RecordWindow>(shared_from_this());
    return host::Block([weak, fn = std::move(fn), kind](const host::Args&) {
        if (auto window = weak.lock())
            window->onFiles(kind, [&] {
                fn(*window);
                return true;
            });
        return host::Value();
    });
}

void RecordWindow::setButton(std::string_view name, host::Block action, int bitmap,
                             const std::string& tooltip) {
    auto b = button(name);
    b->Activate(host::Value(std::move(action)));
    b->Bitmap(bitmap);
    b->Tooltip(tooltip);
}

bool RecordWindow::init() {
    lFocusFrame = ini::switchOn(ini::kFocusFrame);
    int before = host::db::selected();
    bool opened;
    {
        // One box for the opening, whatever walk of a lookup meets a damaged file.
        FileOperation opening(FileOperation::Kind::look);
        opening.ifStopped("Das Fenster wurde nicht geöffnet."_cp);
        opened = openLookups() && Use(host::Value(settings_.table), true);
        // Added together, so that the index files are read from the disk at once; those before the
        // one that failed are in the order list.
        std::vector<std::string> indexFiles = tableIndexFiles(settings_.table);
        if (opened && !indexFiles.empty() && !addTableIndexes(indexFiles))
            opened = false;
    }
    if (!opened) {
        // A window on tables that are not open would read and write whatever area is selected.
        closeLookups();
        host::db::select(before);
        return false;
    }
    title(settings_.baseTitle);
    icon(settings_.icon);
    configureFields();
    EnableFocusFrame(lFocusFrame);
    setButton("PBSave", command([](RecordWindow& w) { w.saveFromButton(); }), picture::kSave,
              "Änderungen sichern"_cp);
    setButton("PBCancel", command([](RecordWindow& w) { w.EndDialog(); }), picture::kCancel,
              "Abbrechen ohne Sichern");
    configureButtons();

    std::weak_ptr<RecordWindow> weak = std::static_pointer_cast<RecordWindow>(shared_from_this());
    SetQueryClose(host::Value(host::Block([weak](const host::Args&) {
        auto window = weak.lock();
        return host::Value(window ? window->CloseDialog() : true);
    })));
    ChangeState(host::Value(host::Block([weak](const host::Args& a) {
        if (auto window = weak.lock())
            window->DlgStatusHandler(int(host::arg(a, 1).number()));
        return host::Value();
    })));
    setSlot(host::Slot::setDisplayFocus, command([](RecordWindow& w) {
                host::db::select(w.dbSelect());
                SORTIERUNG(w.shared_from_this());
            }));
    buildMenu();
    buildToolbar();
    return true;
}

void RecordWindow::create() {
    bool maximise = ini::switchOn(ini::kMaximal);
    Create();
    if (maximise)
        setFrameState(host::kFrameMaximized);
}

bool RecordWindow::saveRecord() {
    bool saved = onFiles(FileOperation::Kind::save, [this] { return writeData(); });
    vkDialog::SetFocus();
    return saved;
}

void RecordWindow::rememberFocus(const host::ObjectRef& oCtrl) {
    for (const EditPair& pair : aEditControls)
        if (pair.control == oCtrl)
            lastField_ = oCtrl;
    vkDataDialog::rememberFocus(oCtrl);
}

bool RecordWindow::saveFromButton() {
    bool saved = saveRecord();
    if (saved || lDestroyed)
        return saved;
    // A failed validation put the focus on the failing field already.
    host::ObjectRef last = GetLastFocusCtrl();
    for (const EditPair& pair : aEditControls)
        if (pair.control == last)
            return false;
    host::ObjectRef field = lastField_.lock();
    if (field && windowEnabled(field) && windowVisible(field))
        vkDialog::SetFocus(field);
    return false;
}

void RecordWindow::deleteRecord() {
    deleteData(true);
    afterMove();
}

bool RecordWindow::recordReadStands() {
    if (nDbSelect <= 0 || !host::db::used(nDbSelect) || host::db::area(nDbSelect).eof())
        return true;
    host::db::WorkArea& area = host::db::area(nDbSelect);
    // Read again from the file: the area's copy is the one the window read.
    NotificationBracket quiet(nDbSelect);
    const uint32_t recno = area.recno();
    area.goTo(recno);
    return readRecordAt(area) || area.recordFiled(recno, *aReadBuffer, readIndexFiles);
}

bool RecordWindow::shownRecordStands() {
    if (nDbSelect <= 0 || !host::db::used(nDbSelect) || lAppendMode || host::db::area(nDbSelect).eof())
        return true;
    if (CheckReadBuffer())
        return true;
    // Records another program moved are the error's to tell, and the operation's to mend.
    if (!lIndexesRefused)
        readData();
    return false;
}

void RecordWindow::deleteShown() {
    if (!recordReadStands())
        return;
    // The delete's question waits for the user, and another program may move the records meanwhile:
    // the delete looks again once it holds the record's lock.
    DeleteCheck again([this] { return recordReadStands(); });
    deleteRecord();
}

void RecordWindow::startNewRecord(const std::string& command, const std::function<void()>& start) {
    // The window stays on the record it read, with its title and the cursor in its fields: the
    // box that asked to try again had the user type the new record into it.
    if (FileOperation* operation = FileOperation::current()) {
        const std::string key = shownKey();
        operation->ifStopped(
            "Es wurde kein neuer Datensatz angefangen: das Fenster zeigt weiter den Datensatz" +
            (key.empty() ? std::string() : " \"" + key + "\"") +
            ", und was Sie eingeben, ändert ihn. Für einen neuen Datensatz drücken Sie bitte "
            "noch einmal "_cp +
            command + ".");
    }
    start();
}

std::string RecordWindow::shownKey() const {
    std::vector<std::string> files = tableIndexFiles(settings_.table);
    const IndexDefinition* first = files.empty() ? nullptr : indexDefinition(files.front());
    if (!first || !aReadBuffer || nDbSelect <= 0 || !host::db::used(nDbSelect))
        return {};
    const host::Array& read = *aReadBuffer;
    host::db::WorkArea& area = host::db::area(nDbSelect);
    std::string key;
    for (std::size_t start = 0; start <= first->expression.size();) {
        std::size_t plus = std::min(first->expression.find('+', start), first->expression.size());
        const int pos = area.fieldPos(host::text::trim(first->expression.substr(start, plus - start)));
        if (pos >= 1 && std::size_t(pos) <= read.size() && read[std::size_t(pos - 1)].isText()) {
            std::string value = host::text::trim(read[std::size_t(pos - 1)].text());
            if (!value.empty())
                key += (key.empty() ? "" : ", ") + value;
        }
        start = plus + 1;
    }
    return key;
}

const int* RecordWindow::areaHolder(int number) const {
    if (number <= 0)
        return nullptr;
    if (nDbSelect == number)
        return &nDbSelect;
    for (const WindowTable& lookup : lookups_)
        if (*lookup.area == number)
            return lookup.area;
    return nullptr;
}

bool RecordWindow::saveBeforeClose() {
    int state = GetChangeState();
    if (state != change_state::kEdited && state != change_state::kNewRecordEdited)
        return true;
    int answer =
        VKCONFIRMBOX(host::Value(), "Die Änderungen sind nicht gesichert.;Vor dem Schließen sichern?"_cp,
                     "Fenster schließen"_cp, confirm_box::kStyleYesNoCancel, confirm_box::kIconQuestion);
    // Only a save that stored the edits lets the window go: a refused one (another station
    // changed the record meanwhile, or holds its lock) may leave the window unchanged, showing the
    // record as stored, and the user must see that before anything closes.
    if (answer == confirm_box::kYes)
        return saveFromButton();
    return answer == confirm_box::kNo;
}

bool RecordWindow::CloseDialog() {
    int state = GetChangeState();
    bool edited = state == change_state::kEdited || state == change_state::kNewRecordEdited;
    int answer = confirm_box::kYes;
    if (edited) {
        // Unsaved edits are never dropped without the user saying so, whatever CLOSE says.
        if (!saveBeforeClose())
            return false;
    } else if (ini::switchOn(ini::kClose)) {
        answer = VKCONFIRMBOX(host::Value(), "Wollen Sie wirklich dieses Fenster schließen?"_cp,
                              "Fenster schließen"_cp, confirm_box::kStyleYesNo, confirm_box::kIconQuestion);
    }
    if (answer != confirm_box::kYes)
        return false;
    if (auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR()))
        if (auto text = std::dynamic_pointer_cast<vkTextItem>(bar->GetItem("TextMsg")))
            text->ItemCaption(host::Value(""));
    closeLookups();
    return true;
}

void openRecordWindow(const std::function<std::shared_ptr<RecordWindow>(const DialogArgs&)>& make,
                      host::ArrayRef searchDefinitions, const host::Value& nDlgMode) {
    DialogArgs args;
    args.parent = mainDrawingArea();
    args.pos = host::Value::array({50, 50});
    auto window = make(args);
    if (!window)
        return;
    window->setSearchDefinitions(std::move(searchDefinitions));
    int mode = nDlgMode.isNumber() ? int(nDlgMode.number()) : -1;
    if (mode == 2) {
        window->SetModal();
        window->border(2);
    } else if (mode == 0) {
        window->SetReadOnly(true);
    }
    window->create();
    if (mode == 2)
        window->ShowModal();
    else
        window->Show();
}

bool RecordWindow::lookUp(host::ArrayRef definitions, int lookupArea) {
    host::ArrayRef kept = aSuchen();
    int before = host::db::selected();
    setSearchDefinitions(std::move(definitions));
    host::db::select(lookupArea);
    bool taken = runAction("SEEKRECORD", {host::Value(shared_from_this())}) == host::Value(true);
    host::db::select(before);
    setSearchDefinitions(kept);
    // The window got the focus back while the lookup's definitions stood, and showed its sort
    // caption from them.
    if (before == dbSelect())
        SORTIERUNG(shared_from_this());
    return taken;
}

}  // namespace vorovoz
