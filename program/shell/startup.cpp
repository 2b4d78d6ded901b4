#include "program/shell/startup.h"

#include <memory>

#include "library/application/vkApp.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/bars/vkTimeItem.h"
#include "library/base/messages.h"
#include "library/base/tones.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/file_access.h"
#include "platform/gui/message_box_window.h"
#include "program/services/pictures.h"
#include "program/services/settings_keys.h"
#include "program/shell/application_end.h"
#include "program/shell/check_index.h"
#include "program/shell/main_menu.h"

namespace vorovoz {
namespace {

void loadEngine(const char* name) {
    if (!host::db::loadEngine(name, true))
        host::alertBox(nullptr, std::string("Database-Engine ") + name + " nicht geladen", {"OK"});
}

std::string dateFormat() {
    return host::settings::century() ? "dd.mm.yyyy" : "dd.mm.yy";
}

void addStatusItems(vkApp& app) {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(app.CreateStatusbar());
    if (!bar)
        return;
    host::Value parent(bar);
    auto text = host::make<vkTextItem>(parent, 100);
    text->SymName("TextMsg");
    text->Style(3);
    text->Color(2);
    text->Tooltip("Sortierung");
    bar->AddItem(host::Value(text));
    auto progress = host::make<vkProgressItem>(parent, 200);
    progress->SymName("ProgressBar");
    progress->Style(3);
    progress->Color(9);
    progress->Tooltip("Fortschrittsleiste");
    bar->AddItem(host::Value(progress));
    auto clock = host::make<vkTimeItem>(parent, 60);
    clock->Style(3);
    clock->SetTextColor(2);
    clock->TimeFormat("hh:mm:ss");
    bar->AddItem(host::Value(clock));
}

}  // namespace

void DBESYS() {
    // Host setting 41 is read by nothing and has no counterpart here.
    host::settings::setDateFormat(dateFormat());
    loadEngine("DBFDBE");
    loadEngine("NTXDBE");
    if (!host::db::buildEngine("DBFNTX", "DBFDBE", "NTXDBE"))
        host::alertBox(nullptr, "DBFNTX Database-Engine;konnte nicht erzeugt werden", {"OK"});
}

void APPSYS() {
    // The first settings are read here (the window's state, the menu's programs): a box about a
    // settings file the program refuses speaks the program's language from the first one on.
    SETLANGUAGE(4);
    std::shared_ptr<vkApp> app = INITMDIAPP(0.9);
    app->Center();
    app->title("Quorvant V. 1.1");
    app->icon(1);
    std::weak_ptr<vkApp> weak = app;
    app->SetQueryClose(host::Block([weak](const host::Args&) {
        auto a = weak.lock();
        return a ? endApplication(*a) : host::Value();
    }));
    app->SetSplash(picture::kSplash);
    app->Create();
    CREATEMDIMENU(app);
    addStatusItems(*app);
    if (ini::switchOn(ini::kMaximalStart))
        app->setFrameState(host::kFrameMaximized);
    app->Show();
}

void MAIN() {
    std::string dataDirectory = ini::readDataDirectory();
    ENABLEMESSAGEBEEP(ini::switchOn(ini::kSound));
    ENABLETOOLTIP(ini::switchOn(ini::kTooltip));
    SETTOOLTIP(10, 2, 7);
    SETLANGUAGE(4);
    host::settings::setCancelKey(false);
    // Host setting 43 is read by nothing and has no counterpart here.
    host::settings::setDefaultPath(dataDirectory);
    // The stations keep each other from the same bytes by locks, which meet only in one file system:
    // through a mirror in user space they reach no station that comes to the folder another way.
    // One station there, or several on the same mount of one machine, work safely: warned, not
    // stopped.
    if (host::db::locksMayStayOnThisMount(dataDirectory))
        host::alertBox(nullptr,
                       "Das Datenverzeichnis liegt auf einem FUSE-Dateisystem (etwa bindfs oder sshfs): "
                       "Sperren gelten dort nur zwischen Stationen, die es über dieselbe Einbindung "
                       "desselben Rechners erreichen.;Arbeiten mehrere Stationen mit diesen Daten, müssen "
                       "alle es so erreichen, sonst überschreiben sie einander Änderungen."_cp,
                       {"OK"});
    host::settings::setDeleted(true);
    host::settings::setEpoch(1960);
    CHECKINDEX();
    APPEXEC();
}

}  // namespace vorovoz
