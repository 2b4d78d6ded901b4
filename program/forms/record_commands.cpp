// The record window's context menu, tool bar, command groups and hot keys, made from its command
// rows, and the messages the window answers by name.

#include <algorithm>

#include "library/bars/vkContextMenu.h"
#include "library/bars/vkToolBar.h"
#include "program/forms/record_window.h"
#include "program/services/action_registry.h"

namespace vorovoz {
namespace {

using namespace command;

// The order of the menu and of the tool bar, by id. A window without duplication has no kNew: its
// new-record command is kDuplicate, and an id without a command is left out.
constexpr int kMenuOrder[] = {kFirst,     kPrevious, kNext,      kLast, kSeparator, kNew,
                              kDuplicate, kDelete,   kSeparator, kUndo, kClose};
constexpr int kToolBarOrder[] = {kClose, kSeparator, kFirst,     kPrevious,  kNext,  kLast,      kSeparator,
                                 kSort,  kSeek,      kSeparator, kClipboard, kPrint, kList,      kSeparator,
                                 kCopy,  kCut,       kPaste,     kSeparator, kNew,   kDuplicate, kStateItem};

const RecordCommand* commandOf(const std::vector<RecordCommand>& commands, int id) {
    auto it =
        std::find_if(commands.begin(), commands.end(), [id](const RecordCommand& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

}  // namespace

void RecordWindow::runShared(std::string_view action, const host::Args& args) {
    runAction(action, args);
}

void RecordWindow::buildMenu() {
    auto menu = std::dynamic_pointer_cast<vkMenu>(CreateContextMenu("Edit Activities"));
    for (int id : kMenuOrder) {
        if (id == kSeparator)
            menu->AddItem(host::Value(), kSeparator);
        else if (const RecordCommand* c = commandOf(commands(), id))
            menu->AddItem(host::Value(), id, c->caption, host::Value(command(c->action, c->kind())),
                          c->hint());
    }
    for (int group = kGroupBrowse; group <= kGroupClose; ++group) {
        host::Array members;
        for (const RecordCommand& c : commands())
            if (std::find(c.groups.begin(), c.groups.end(), group) != c.groups.end())
                members.push_back(c.id);
        menu->AddCtrlGroup(group, host::Value::array(members));
    }
}

void RecordWindow::buildToolbar() {
    auto bar = std::dynamic_pointer_cast<vkToolBar>(CreateToolbar());
    for (int id : kToolBarOrder) {
        const RecordCommand* c = commandOf(commands(), id);
        if (id == kSeparator)
            bar->AddItem(kSeparator, kSeparator);
        else if (c && (!c->caption.empty() || !c->action))
            bar->AddItem(id, c->picture);  // the menu item's action and status text, or none yet
        else if (c)
            bar->AddItem(id, c->picture, host::Value(command(c->action, c->kind())), c->hint());
    }
}

void RecordWindow::bindHotKeys(bool active) {
    // While a record is edited or entered the keys do nothing.
    host::Block inert([](const host::Args&) { return host::Value(); });
    for (const RecordCommand& c : commands())
        if (c.bound)
            AddEventKey(c.key, active ? command(c.action, c.kind()) : inert);
}

const MessageTable<RecordWindow>& RecordWindow::recordMessages() {
    static const MessageTable<RecordWindow> table{
        {"aSuchen",
         [](RecordWindow& w, const host::Args& args) {
             if (host::arg(args, 0).isArray())
                 w.aSuchen_ = host::arg(args, 0).array();
             return host::Value(w.aSuchen_);
         }},
        {"SatzRefresh", [](RecordWindow& w, const host::Args&) { return w.afterMove(), host::Value(); }},
        {"CloseDialog", [](RecordWindow& w, const host::Args&) { return host::Value(w.CloseDialog()); }},
        {"DlgStatusHandler",
         [](RecordWindow& w, const host::Args& args) {
             w.DlgStatusHandler(int(host::arg(args, 1).number()));
             return host::Value(w.shared_from_this());
         }},
    };
    return table;
}

bool RecordWindow::hasMessage(std::string_view name) const {
    return recordMessages().find(name) || vkDataDialog::hasMessage(name);
}

host::Value RecordWindow::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = recordMessages().find(name))
        return (*method)(*this, args);
    return vkDataDialog::sendMessage(name, args);
}

}  // namespace vorovoz
