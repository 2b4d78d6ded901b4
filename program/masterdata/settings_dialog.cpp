#include "program/masterdata/settings_dialog.h"

#include "library/base/tones.h"
#include "library/base/vkInifile.h"
#include "library/controls/vkCheckBox.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/literal.h"
#include "program/forms/layout_rows.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/settings_keys.h"

namespace vorovoz {

using namespace rows;

namespace {

ControlRow checkBox(std::string name, Point pos, Point size, std::string caption) {
    ControlRow row = control(ControlKind::CheckBox, std::move(name), pos, size);
    row.caption = std::move(caption);
    row.tabStop = true;
    return row;
}

// The switches in the order the dialog writes them: control, key, and the value that checks it.
struct Switch {
    const char* control;
    const ini::Key& key;
};
const Switch kSwitches[] = {
    {"ton", ini::kSound},
    {"tooltip", ini::kTooltip},
    {"maxstart", ini::kMaximalStart},
    {"maximal", ini::kMaximal},
    {"Close", ini::kClose},
    {"focusframe", ini::kFocusFrame},
    {"suche", ini::kSeek},
    {"druckersetup", ini::kPrinterSetup},
};

bool checkedBy(const Switch& s, const std::string& value) {
    // The search box stands for the incremental mode: any value but "NORMAL".
    return &s.key == &ini::kSeek ? value != ini::kSeekNormal : value == "ON";
}

std::string valueFor(const Switch& s, bool checked) {
    if (&s.key == &ini::kSeek)
        return checked ? ini::kSeekIncremental : ini::kSeekNormal;
    return checked ? "ON" : "OFF";
}

}  // namespace

const LayoutTable& settingsLayout() {
    static const LayoutTable kLayout{
        "_system",
        {295, 194},
        {479, 434},
        {
            frame("Static1", {24, 288}, {240, 108}, "Allgemein"),
            frame("Static2", {24, 144}, {240, 132}, "Fenster"),
            frame("Static3", {24, 36}, {420, 96}, "Bericht"),
            checkBox("ton", {36, 348}, {96, 24}, "Signalton"),
            checkBox("tooltip", {36, 324}, {96, 24}, "Tooltips"),
            checkBox("suche", {36, 300}, {180, 24}, "inkrementeller Suchmodus"),
            checkBox("maxstart", {36, 228}, {156, 24}, "Applikation maximiert öffnen"_cp),
            checkBox("maximal", {36, 204}, {168, 24}, "Datenfenster maximiert öffnen"_cp),
            checkBox("focusframe", {36, 180}, {108, 24}, "Rahmen um Fokus"),
            checkBox("Close", {36, 156}, {192, 24}, "Abfrage bei Datenfenster schließen "_cp),
            checkBox("druckersetup", {36, 84}, {132, 24}, "Druckereinstellungen"),
            label("Static4", {36, 48}, {60, 24}, "Bemerkung:"),
            [] {
                ControlRow row = entry("SLEBem", {120, 48}, {312, 24});
                row.tabStop = true;
                return row;
            }(),
            button("PbSave", {324, 348}, {100, 25}, "&Sichern"),
            button("PbCancel", {324, 300}, {100, 25}, "A&bbrechen"),
        },
    };
    return kLayout;
}

SYSTEM::SYSTEM(const DialogArgs& args) : FormLayout<vkDialog>(settingsLayout(), args) {
    bool focusFrame = ini::read(ini::kFocusFrame) == "ON";
    title("Systemeinstellungen");
    // The label's automatic hot key would be its first letter, the B that "A&bbrechen" marks: Alt+B
    // then went to the remark, or pressed "Abbrechen" and dropped every change, by where the focus
    // stood. The button keeps its key; the label shows no letter of its own.
    std::dynamic_pointer_cast<vkStatic>(control("Static4"))->AutoAccelerator(false);
    EnableFocusFrame(focusFrame);
    button("PbSave")->Bitmap(picture::kSave);
    button("PbSave")->Tooltip("Änderungen sichern"_cp);
    button("PbCancel")->Bitmap(picture::kCancel);
    button("PbCancel")->Tooltip("Abbrechen ohne Sichern");
}

const host::Class& SYSTEM::classObject() const {
    static const host::Class c("SYSTEM", {&layoutClass(settingsLayout(), VKDIALOG())});
    return c;
}

void SYSTEM::init() {
    std::weak_ptr<host::Object> weak = weak_from_this();
    auto on = [weak](auto run) {
        return host::Value(host::Block([weak, run](const host::Args& a) {
            if (auto d = std::dynamic_pointer_cast<SYSTEM>(weak.lock()))
                run(*d, a);
            return host::Value();
        }));
    };
    button("PbSave")->Activate(on([](SYSTEM& d, const host::Args&) {
        // A file that could not be written has been reported: the dialog stays, with the changes.
        if (d.Sichern())
            d.EndDialog();
    }));
    button("PbCancel")->Activate(on([](SYSTEM& d, const host::Args&) { d.EndDialog(); }));
    ChangeState(
        on([](SYSTEM& d, const host::Args& a) { d.DlgStatusHandler(int(host::arg(a, 1).number())); }));
}

void SYSTEM::create() {
    Create({}, {}, {}, {}, {}, host::Value(false));
    vkInifile file(ini::kFileName);
    file.Read();
    for (const Switch& s : kSwitches) {
        std::string value = file.GetEntry(s.key.section, s.key.name, s.key.defaultValue).text();
        std::dynamic_pointer_cast<vkCheckBox>(control(s.control))->SetData(host::Value(checkedBy(s, value)));
    }
    *remark = file.GetEntry(ini::kRemark.section, ini::kRemark.name, ini::kRemark.defaultValue);
    auto entry = sle("SLEBem");
    // The remark has no width of its own: the entry takes 60 characters, room for a header line.
    std::shared_ptr<host::Value> text = remark;
    entry->dataLink(host::Block([text](const host::Args& a) {
        if (!a.empty() && !a[0].isNil())
            *text = a[0];
        std::string shown = text->text();
        shown.resize(std::max<std::size_t>(shown.size(), 60), ' ');
        return host::Value(shown);
    }));
    entry->SetData();
    button("PbSave")->Disable();
}

void SYSTEM::DlgStatusHandler(int nState) {
    if (nState == change_state::kUnchanged) {
        setTitle("Systemeinstellungen");
        button("PbSave")->Disable();
    } else if (nState == change_state::kEdited) {
        setTitle("Systemeinstellungen [geändert]"_cp);
        button("PbSave")->Enable();
    }
}

bool SYSTEM::Sichern() {
    auto checked = [this](const char* name) {
        return std::dynamic_pointer_cast<host::CheckBox>(control(name))->selection();
    };
    bool sound = checked("ton"), tooltips = checked("tooltip");
    vkInifile file(ini::kFileName);
    file.Read();
    // The switches as one array of entry lines: a file or a section made by this save gets them in
    // their order, where one entry at a time would put each new one before the last.
    host::Array switches;
    for (const Switch& s : kSwitches)
        switches.emplace_back(std::string(s.key.name) + "=" + valueFor(s, checked(s.control)));
    file.SetEntry(ini::kOptions, host::Value::array(std::move(switches)));
    std::string text = sle("SLEBem")->GetData().text();
    text.erase(text.find_last_not_of(' ') + 1);
    file.SetEntry(ini::kRemark.section, ini::kRemark.name, host::Value(text));
    int64_t written = 0;
    file.Write({}, &written);
    if (written < 0)
        return false;
    ENABLEMESSAGEBEEP(host::Value(sound));
    ENABLETOOLTIP(tooltips);
    return true;
}

void SYSTEMDLG() {
    auto dialog =
        host::make<SYSTEM>(DialogArgs{mainDrawingArea(), {}, host::Value::array({50, 50}), {}, {}, {}});
    dialog->init();
    dialog->SetModal();
    dialog->border(2);
    dialog->Center();
    dialog->create();
    dialog->ShowModal();
}

namespace {
const ActionRegistration kOpener{"SYSTEMDLG", host::Block([](const host::Args&) {
                                     SYSTEMDLG();
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
