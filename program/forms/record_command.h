#pragma once
// A command of the record window, declared once: its menu item, its tool-bar item and its hot key
// are all made from its one row.

#include <string>
#include <vector>

#include "program/services/file_operation.h"

namespace vorovoz {

class RecordWindow;

struct RecordCommand {
    int id = 0;  // the menu and tool-bar id (command::); 0 for a hot key alone
    // The menu item's caption; empty: no menu item.
    std::string caption{};
    // The menu item's status text, or the tooltip of a tool-bar item of its own, up to the key's
    // name: with the spaces the text puts before the bracket (the texts are the system's own).
    std::string help{};
    int key = 0;  // the host::key code the help names; 0: none
    // Whether the window binds the key; a key only named (Esc, Ctrl+C) is answered by the dialog or
    // the entry.
    bool bound = false;
    int picture = 0;            // the tool-bar picture; 0: no tool-bar item
    std::vector<int> groups{};  // the command groups (command::kGroup...) it belongs to
    void (*action)(RecordWindow&) = nullptr;
    // Whether the action writes: refused in a window that takes no more writes.
    bool writes = false;
    // Whether what it writes is the delete of the shown record, which its boxes tell as such.
    bool deletes = false;

    // The kind of operation on the window's files the action is.
    FileOperation::Kind kind() const {
        return deletes  ? FileOperation::Kind::remove
               : writes ? FileOperation::Kind::change
                        : FileOperation::Kind::look;
    }

    // The help with the key's name in brackets after it: "Hardcopy [F3]".
    std::string hint() const;
};

}  // namespace vorovoz
