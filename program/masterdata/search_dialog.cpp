#include "program/masterdata/search_dialog.h"

#include <cstdio>

#include "library/application/message_boxes.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/base/conversions.h"
#include "library/controls/vkCheckBox.h"
#include "library/controls/vkListBox.h"
#include "library/data/area_bracket.h"
#include "library/data/errors_noted.h"
#include "library/data/notification_bracket.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/events/key_codes.h"
#include "program/forms/layout_rows.h"
#include "program/forms/record_window.h"
#include "program/masterdata/search_functions.h"
#include "program/services/action_registry.h"
#include "program/services/file_operation.h"
#include "program/services/pictures.h"
#include "program/services/search_definitions.h"
#include "program/services/settings_keys.h"
#include "program/services/table_walk.h"

namespace vorovoz {

using namespace rows;

namespace {

ControlRow tabStop(ControlRow row) {
    row.tabStop = true;
    return row;
}

bool blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

const LayoutTable& searchLayout() {
    static const LayoutTable kLayout{
        "_SUCHEN",
        {255, 225},
        {798, 380},
        {
            frame("Static1", {12, 204}, {432, 132}, ""),
            label("Static4", {24, 216}, {72, 24}, "Eingabe:"),
            tabStop(systemColour(entry("sleSeek", {108, 216}, {288, 24}))),
            button("PBOK", {648, 252}, {96, 24}, "&Ok"),
            tabStop(systemColour(control(ControlKind::ListBox, "ListBox", {12, 12}, {768, 168}))),
            label("Static3", {24, 288}, {72, 24}, "Sor&tierung:"),
            tabStop(systemColour(dropDownList("ComboBox", {108, 240}, {288, 72}))),
            [] {
                ControlRow row = control(ControlKind::CheckBox, "volltext", {540, 300}, {96, 24});
                row.caption = "Volltextsuche";
                row.tabStop = false;
                return row;
            }(),
            button("PBSeek", {648, 300}, {96, 24}, "&Suchen"),
            button("PBCancel", {648, 204}, {96, 24}, "A&bbrechen"),
        },
    };
    return kLayout;
}

SUCHEN::SUCHEN(const DialogArgs& args) : FormLayout<vkDialog>(searchLayout(), args) {
    // The area the search works on: the one selected when the caller opened the dialog.
    nArea = host::db::selected();
    title("Suche");
    EnableFocusFrame(ini::read(ini::kFocusFrame) == "ON");
    std::dynamic_pointer_cast<vkListBox>(control("ListBox"))->setFontCompoundName("9.Courier New");
    button("PBSeek")->Bitmap(picture::kSearch);
    button("PBOK")->Bitmap(picture::kOk);
    button("PBCancel")->Bitmap(picture::kCancel);
    transform = host::Value(host::Block([](const host::Args& a) { return host::arg(a, 0); }));
}

void SUCHEN::init() {
    std::weak_ptr<host::Object> weak = weak_from_this();
    setSlot(host::Slot::setDisplayFocus, host::Block([weak](const host::Args&) {
                if (auto d = std::dynamic_pointer_cast<SUCHEN>(weak.lock()))
                    host::db::select(d->searchedArea());
                return host::Value();
            }));
    sle("sleSeek")->XKeyboard(host::Block([weak](const host::Args& a) {
        if (auto d = std::dynamic_pointer_cast<SUCHEN>(weak.lock()))
            d->handleKey(int(host::arg(a, 0).number()));
        return host::Value();
    }));
    std::dynamic_pointer_cast<vkListBox>(control("ListBox"))
        ->setSlot(host::Slot::itemSelected, action(&SUCHEN::goTo));
    button("PBSeek")->Activate(host::Value(action(&SUCHEN::seek)));
    button("PBOK")->Activate(host::Value(action(&SUCHEN::goTo)));
    button("PBCancel")->Activate(host::Value(host::Block([weak](const host::Args&) {
        if (auto d = std::dynamic_pointer_cast<SUCHEN>(weak.lock()))
            d->EndDialog();
        return host::Value();
    })));
}

const host::Class& SUCHEN::classObject() const {
    static const host::Class c("SUCHEN", {&layoutClass(searchLayout(), VKDIALOG())});
    return c;
}

host::Block SUCHEN::action(void (SUCHEN::*method)()) {
    std::weak_ptr<host::Object> weak = weak_from_this();
    return host::Block([weak, method](const host::Args&) {
        if (auto d = std::dynamic_pointer_cast<SUCHEN>(weak.lock()))
            d->asOperation([&] { ((*d).*method)(); });
        return host::Value();
    });
}

void SUCHEN::asOperation(const std::function<void()>& step) {
    // One box for each search, however often its walk meets a damaged file.
    if (auto window = std::dynamic_pointer_cast<RecordWindow>(dataDialog)) {
        window->onFiles(FileOperation::Kind::look, [&] { return step(), true; });
        return;
    }
    FileOperation search(FileOperation::Kind::look);
    step();
}

host::ArrayRef SUCHEN::definitions() const {
    if (auto caller = dynamic_cast<SearchDefinitions*>(dataDialog.get()))
        if (auto rows = caller->aSuchen())
            return rows;
    return std::make_shared<host::Array>();
}

void SUCHEN::create() {
    if (auto window = std::dynamic_pointer_cast<RecordWindow>(dataDialog))
        areaHolder = window->areaHolder(nArea);
    host::ArrayRef rows = definitions();
    if (!rows->empty())
        *orderCaption = (*rows->front().array())[0];
    Create({}, {}, {}, {}, {}, host::Value(false));
    auto orders = combo("ComboBox");
    for (const host::Value& row : *rows)
        orders->AddItem((*row.array())[0]);
    // The box shows the first definition, whatever order the caller stands in.
    std::shared_ptr<host::Value> caption = orderCaption;
    orders->dataLink(host::Block([caption](const host::Args& a) {
        if (!a.empty() && !a[0].isNil())
            *caption = a[0];
        return *caption;
    }));
    orders->SetData();
    std::weak_ptr<vkPushButton> ok = button("PBOK");
    std::dynamic_pointer_cast<host::Window>(control("ListBox"))
        ->setSlot(host::Slot::itemMarked, host::Block([ok](const host::Args&) {
                      if (auto b = ok.lock())
                          b->Enable();
                      return host::Value();
                  }));
    if (normalMode()) {
        button("PBSeek")->Disable();
    } else {
        button("PBSeek")->Destroy();
        std::dynamic_pointer_cast<vkCheckBox>(control("volltext"))->destroy();
    }
    button("PBOK")->Disable();
}

void SUCHEN::handleKey(int nKey) {
    bool empty = blank(sle("sleSeek")->text());
    if (normalMode()) {
        empty ? button("PBSeek")->Disable() : button("PBSeek")->Enable();
        if (!empty && nKey == host::key::kEnter)
            asOperation([this] { seek(); });
        return;
    }
    if (empty) {
        std::dynamic_pointer_cast<vkListBox>(control("ListBox"))->Clear();
        button("PBOK")->Disable();
        return;
    }
    asOperation([this] { seek(); });
}

void SUCHEN::Keyboard(int nKey) {
    if (nKey == host::key::kEnter)
        if (auto entry = std::dynamic_pointer_cast<host::Window>(sle("sleSeek")); entry && entry->hasInputFocus())
            return;
    FormLayout<vkDialog>::Keyboard(nKey);
}

host::Value SUCHEN::chosenDefinition() {
    // The order the user chose in the box: its bound text changes only when the box writes it.
    host::Value shownCaption(combo("ComboBox")->entry()->text());
    for (const host::Value& row : *definitions())
        if ((*row.array())[0] == shownCaption)
            return row;
    return {};
}

std::shared_ptr<vkProgressItem> SUCHEN::beginSearch() {
    if (normalMode())
        button("PBSeek")->Disable();
    button("PBOK")->Disable();
    button("PBCancel")->Disable();
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    auto progress = bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
    if (progress) {
        progress->Start();
        progress->SetMessage("Suche läuft"_cp);
    }
    return progress;
}

SUCHEN::FoundRows SUCHEN::searchArea(const std::string& key,
                                     const std::shared_ptr<vkProgressItem>& progress) {
    const int number = searchedArea();
    host::db::WorkArea& area = host::db::area(number);
    // The search's own area, also for the last match and the rows' texts, whichever area the
    // windows behind the dialog left selected.
    AreaBracket selection(number);
    // The record forms of the area stay where they are while the search walks it.
    NotificationBracket quiet(number);
    int order = area.order();
    std::uint32_t record = area.recno();
    bool atEnd = area.eof();
    area.setOrder(indexOrder);
    auto volltext = std::dynamic_pointer_cast<host::CheckBox>(control("volltext"));
    bool fullText = normalMode() && volltext && volltext->status() == 1 && volltext->selection();
    FoundRows rows = fullText ? fullTextRows(area, key, progress) : indexRows(area, key);
    area.setOrder(order);
    // A new record being entered stays at the end position: the number it had may by now be a
    // record another station appended.
    area.goTo(atEnd ? 0 : record);
    return rows;
}

SUCHEN::FoundRows SUCHEN::fullTextRows(host::db::WorkArea& area, const std::string& key,
                                       const std::shared_ptr<vkProgressItem>& progress) {
    FoundRows rows;
    std::string field = (*fieldList.array())[0].text();
    // Records another program appended without their keys are read as well (walkInOrder).
    if (area.goTop())
        walkInOrder(
            area, [] { return true; },
            [&] {
                if (progress) {
                    char percent[32];
                    std::snprintf(percent, sizeof percent, "%3d", area.relativePosition());
                    progress->SetMessage("Suche läuft ("_cp + percent + " %)");
                }
                if (ASSTRING(area.fieldGet(field)).find(key) != std::string::npos)
                    rows.emplace_back(RECORDTOSTRING(fieldList), area.recno());
            });
    return rows;
}

SUCHEN::FoundRows SUCHEN::indexRows(host::db::WorkArea& area, const std::string& key) {
    FoundRows rows;
    // A key longer than the order's keys begins none of them (the seek would compare only its
    // first key-length bytes).
    if (key.size() > std::size_t(area.keyLength()))
        return rows;
    // The seek comes first: an index another program's write left unfit is met there, told, and
    // built again, as along the index everywhere else.
    bool found = false;
    {
        ErrorsNoted noted;
        found = area.seek(host::Value(key), true);
        if (noted.failed())
            return rows;
    }
    // Records another program appended without their keys (an import) are not in the index, and
    // the search would say "nicht gefunden" of a record the table holds: where the area tells such
    // a write, the table is read and the keys that begin with the key are put in the index's order.
    if (const IndexDefinition* index = area.writtenByOthers() ? controllingIndex(area) : nullptr) {
        walkInOrder(
            area, key, [&] { return indexKey(*index, area.number()).starts_with(key); },
            [&] { rows.emplace_back(RECORDTOSTRING(fieldList), area.recno()); });
        return rows;
    }
    if (!found || area.eof())
        return rows;
    std::uint32_t first = area.recno(), last = first;
    if (DBSEEKLAST(key))
        last = area.recno();
    area.goTo(first);
    rows.emplace_back(RECORDTOSTRING(fieldList), first);
    // The walk stops at the order's end should the last match not lie after the first.
    while (area.recno() != last) {
        // A move that meets a damaged file stays where it was: the walk ends there.
        if (!area.skip() || area.eof())
            break;
        rows.emplace_back(RECORDTOSTRING(fieldList), area.recno());
    }
    return rows;
}

void SUCHEN::seek() {
    host::Value chosen = chosenDefinition();
    if (!chosen.isArray())
        return;
    const host::Array& definition = *chosen.array();
    std::shared_ptr<vkProgressItem> progress = beginSearch();
    std::string caption = definition[0].text();
    indexOrder = int(definition[1].number());
    transform = definition[2];
    fieldList = definition[3];
    // A list cut short by an error of a file looks like a whole one.
    if (FileOperation* operation = FileOperation::current())
        operation->ifStopped(
            "Die Suche wurde abgebrochen: die Liste zeigt nur, was vor dem Fehler gefunden "
            "wurde, und es kann weitere Sätze geben. Bitte suchen Sie noch einmal."_cp);
    std::string key = sle("sleSeek")->text();
    if (transform.isBlock())
        key = transform.block()(host::Value(key)).text();
    key = host::text::trimRight(key);
    FoundRows rowsFound = searchArea(key, progress);

    if (progress)
        progress->Stop();
    if (normalMode())
        button("PBSeek")->Enable();
    button("PBCancel")->Enable();
    auto list = std::dynamic_pointer_cast<vkListBox>(control("ListBox"));
    if (rowsFound.empty()) {
        list->Clear();
        // A search stopped by an error of a file found nothing for all anyone knows: the error's
        // box said so.
        if (normalMode() && !FileOperation::metError())
            notFound(caption, key);
    } else {
        aFound = std::move(rowsFound);
        arrayToListBox();
        if (normalMode())
            SetFocus(std::static_pointer_cast<host::Object>(list));
    }
    // The error's box asked the user to search again: Return does so from the field the key was
    // typed in, where in the list it would take a row of a list cut short and end the search.
    if (FileOperation::metError())
        SetFocus(std::static_pointer_cast<host::Object>(sle("sleSeek")));
}

void SUCHEN::notFound(const std::string& caption, const std::string& key) {
    INFOBOX(caption + ";" + key + ";nicht gefunden!");
    SetFocus(std::static_pointer_cast<host::Object>(sle("sleSeek")));
}

void SUCHEN::arrayToListBox() {
    auto list = std::dynamic_pointer_cast<vkListBox>(control("ListBox"));
    list->Clear();
    for (const auto& row : aFound)
        list->AddItem(host::Value(row.first));
    if (normalMode() && !aFound.empty()) {
        list->SetData(host::Value(aFound.front().first));
        button("PBOK")->Enable();
        SetFocus(std::static_pointer_cast<host::Object>(button("PBOK")));
    }
}

void SUCHEN::goTo() {
    auto list = std::dynamic_pointer_cast<vkListBox>(control("ListBox"));
    std::vector<int> marked = list->GetSelected();
    std::optional<std::uint32_t> target;
    if (!marked.empty() && marked.front() >= 1 && std::size_t(marked.front()) <= aFound.size())
        target = aFound[std::size_t(marked.front() - 1)].second;
    // With no row marked (the user took the mark away) nothing is taken: the caller must not be
    // told of a record the area does not stand on.
    if (!target)
        return;
    EndDialog(host::Value(true));
    host::db::area(searchedArea()).goTo(*target);
}

host::Value SEEKRECORD(const host::ObjectRef& oCaller) {
    std::string mode = ini::read(ini::kSeek);
    auto dialog =
        host::make<SUCHEN>(DialogArgs{mainDrawingArea(), {}, host::Value::array({50, 50}), {}, {}, {}});
    dialog->init();
    dialog->SetModal();
    dialog->border(2);
    dialog->Center();
    dialog->dataDialog = oCaller;
    dialog->suchModus = mode;
    dialog->create();
    return dialog->ShowModal();
}

namespace {
const ActionRegistration kSeekRecord{
    "SEEKRECORD", host::Block([](const host::Args& a) { return SEEKRECORD(host::arg(a, 0).object()); })};
}  // namespace

}  // namespace vorovoz
