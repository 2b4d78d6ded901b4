#pragma once
// Objects that answer the runtime's Status: windows and host parts, and library objects that
// mirror a window's life (keyboard manager, menus). 1 means created and usable, 0 not (yet or any
// more). Tests "has the object a Status?" are dynamic_cast<const host::HasStatus*>.
//
// A class must reach HasStatus through one path only; with two, the cast is ambiguous and fails,
// and the object would count as having no status. A class that joins two such bases answers
// through the one that Status means for it (a dialog: its window) and holds the other as a
// member or through a base without this interface.

namespace host {

class HasStatus {
public:
    virtual ~HasStatus() = default;
    virtual int objectStatus() const = 0;
};

}  // namespace host
