/*
 * Turns two tables of rows into the main window's menu bar and tool bar. CREATEMDIMENU adds the
 * menu rows first, then the tool rows, and the two are tied by id: a tool row without an action of
 * its own stands for the menu item of that id and takes its status text as tooltip. Each action is
 * a block that runs when the user chooses the item, after the building function has returned, so
 * it copies what it needs or looks it up at that moment.
 */
#include "program/shell/main_menu.h"

#include "library/application/vkApp.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/literal.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/settings_keys.h"
#include "program/shell/application_end.h"
#include "program/shell/product_info.h"
#include "program/shell/start_exe.h"

namespace vorovoz {
namespace {

// Marks a separator row in both tables and is also the id passed to AddItem; the ids of real items
// are positive, so none collides with it.
constexpr int kSeparator = -2;

// The block keeps the pointer, not a copy of the text, so name must outlive the menu; the string
// literals in menuRows do.
host::Block opener(const char* name) {
    return host::Block([name](const host::Args&) { return runAction(name); });
}

// A window command asks for the application object when it is chosen, not when the menu is built.
template <class Command>
host::Block windowCommand(Command command) {
    return host::Block([command](const host::Args&) {
        // With no application object, or one of another type, the cast gives null and the choice
        // does nothing.
        auto app = std::dynamic_pointer_cast<vkApp>(GETAPP());
        return app ? command(*app) : host::Value();
    });
}

host::Block nothingAfter(void (*fn)()) {
    return host::Block([fn](const host::Args&) {
        fn();
        return host::Value();
    });
}

// Both strings are copied into the block, because the caller's variables are gone by the time the
// button is pressed.
host::Block program(std::string arguments, std::string path) {
    return host::Block([arguments, path](const host::Args&) {
        STARTEXE(arguments, path);
        return host::Value();
    });
}

// prompt is the number of the pull-down menu the row goes into (100, 200 or 300); in a separator
// row the last three fields are empty and not read.
struct MenuRow {
    int prompt;
    int id;
    std::string caption;
    host::Block action;
    std::string status;
};

// Rows are added in the order listed here. Keep each real id unique: statusOf stops at the first
// match, and tool rows refer to menu items by id.
std::vector<MenuRow> menuRows() {
    auto command = [](void (vkApp::*method)()) {
        return windowCommand([method](vkApp& app) {
            (app.*method)();
            return host::Value();
        });
    };
    // For the methods that take a window object: the menu has none to name, so they get null.
    auto child = [](void (vkApp::*method)(const host::ObjectRef&)) {
        return windowCommand([method](vkApp& app) {
            (app.*method)(nullptr);
            return host::Value();
        });
    };
    return {
        {100, 1001, "~Userverwaltung", opener("USERDLG"), "User bearbeiten"},
        {100, 1002, "~Lieferanten", opener("LIEFDLG"), "Lieferanten bearbeiten"},
        {100, 1003, "Lieferanten~gruppen", opener("LIEFGRPDLG"), "Lieferantengruppen bearbeiten"},
        {100, 1004, "~Vorovozn", opener("VOROVOZDLG"), "Vorovozn bearbeiten"},
        {100, 1005, "Ange~bote", opener("ANGEBOTDLG"), "Angebote bearbeiten"},
        {100, kSeparator, {}, {}, {}},
        {100, 1009, "~Optionen", opener("SYSTEMDLG"), "Systemeinstellungen ändern"_cp},
        {100, kSeparator, {}, {}, {}},
        {100, 1010, "~Ende", windowCommand([](vkApp& app) { return endApplication(app); }),
         "Applikation beenden"},
        {200, 2001, "Über~lappend"_cp, command(&vkApp::Cascade), "Alle Fenster anordnen"},
        {200, 2002, "~Symbole anorden", child(&vkApp::MinimizeChild), "Alle Fenster minimieren"},
        {200, 2003, "~Normal anzeigen", child(&vkApp::NormalizeChild), "Alle Fenster normal anzeigen"},
        {200, 2004, "~Horizontal übereinander"_cp, command(&vkApp::TileHorizontal),
         "Alle Fenster horizontal anordnen"},
        {200, 2005, "~Vertikal nebeneinander", command(&vkApp::TileVertical),
         "Alle Fenster vertikal anordnen"},
        {200, kSeparator, {}, {}, {}},
        {200, 2006, "~Fenster schließen"_cp, child(&vkApp::CloseChild), "Aktuelles Fenster schließen"_cp},
        {200, 2007, "~Alle schließen"_cp, command(&vkApp::CloseAllChild), "Alle Fenster schließen"_cp},
        {300, 3001, "~Produktinformation", nothingAfter(INFO), "Information über diese Applikation"_cp},
        {300, kSeparator, {}, {}, {}},
        {300, 3002, "~Info", nothingAfter(ABOUT), "Allgemeine Information"},
    };
}

struct ToolRow {
    int id;
    int bitmap;
    host::Block action{};           // none: the menu item of the same id, with its status text as tooltip
    const char* tooltip = nullptr;  // of an item with an action of its own
};

// The status text of the menu item, the tooltip of the tool-bar item that runs it.
std::string statusOf(const std::vector<MenuRow>& rows, int id) {
    for (const MenuRow& row : rows)
        if (row.id == id)
            return row.status;
    // An id without a menu row gives an empty tooltip, which is why 4001 to 4003 bring their own.
    return {};
}

}  // namespace

host::ObjectRef CREATEMDIMENU(const std::shared_ptr<vkApp>& oApp) {
    std::string calculator = ini::read(ini::kCalculator);
    std::string explorer = ini::read(ini::kExplorer);
    std::string wordProcessor = ini::read(ini::kWordProcessor);

    auto prompts =
        host::Value::array({host::Value::array({100, "~Datei"}), host::Value::array({200, "~Fenster"}),
                            host::Value::array({300, "~Hilfe"})});
    auto menu = std::dynamic_pointer_cast<vkMenu>(oApp->CreateMenu(prompts));
    // Without a menu the tool bar is not built either, while a missing tool bar further down still
    // lets the menu be returned.
    if (!menu)
        return nullptr;
    menu->SetAutoUpdate(2);
    const std::vector<MenuRow> rows = menuRows();
    for (const MenuRow& row : rows) {
        if (row.id == kSeparator)
            menu->AddItem(row.prompt, kSeparator);
        else
            menu->AddItem(row.prompt, row.id, row.caption, host::Value(row.action), row.status);
    }

    // The row {1001, picture::kUsers} has neither action nor tooltip, so it is added with an empty
    // value and statusOf supplies "User bearbeiten". The three program buttons are added even when
    // their path is empty; STARTEXE then starts nothing.
    const ToolRow tools[] = {
        {1010, picture::kEndApplication},
        {kSeparator, 0},
        {1001, picture::kUsers},
        {1002, picture::kSuppliers},
        {1003, picture::kSupplierGroups},
        {1004, picture::kRequests},
        {1005, picture::kOffers},
        {kSeparator, 0},
        {2001, picture::kCascade},
        {2002, picture::kMinimiseAll},
        {2003, picture::kRestoreAll},
        {2004, picture::kTileHorizontally},
        {2005, picture::kTileVertically},
        {kSeparator, 0},
        {4001, picture::kCalculator, program("", calculator), "Rechner starten"},
        {4002, picture::kFileManager, program(".", explorer), "Explorer starten"},
        {4003, picture::kEditor, program("", wordProcessor), "Textverarbeitung starten"},
        {kSeparator, 0},
        {3002, picture::kInformation},
    };
    if (auto bar = std::dynamic_pointer_cast<vkToolBar>(oApp->CreateToolbar())) {
        for (const ToolRow& row : tools) {
            if (row.id == kSeparator)
                bar->AddItem(kSeparator, host::Value());
            else
                bar->AddItem(row.id, row.bitmap, row.action ? host::Value(row.action) : host::Value(),
                             row.tooltip ? std::string(row.tooltip) : statusOf(rows, row.id));
        }
    }
    return menu;
}

}  // namespace vorovoz
