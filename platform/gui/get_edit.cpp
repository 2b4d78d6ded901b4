/*
 * Passes the editing calls of the input parts on to a Get, which they know only by its forward
 * declaration. Nothing is kept here: make hands out a Get that already has its focus, and the
 * other functions work on the one they are given.
 */
#include "platform/gui/get_edit.h"

#include "platform/core/get.h"

namespace host::getEdit {

std::shared_ptr<Get> make(Block variable, std::string picture) {
    // Qualified because the make of this namespace hides the host template.
    auto g = host::make<Get>(std::move(variable), "", std::move(picture));
    g->setFocus();
    return g;
}

const std::string& buffer(const Get& g) {
    return g.buffer();
}
int pos(const Get& g) {
    return g.pos();
}
void setPos(Get& g, int pos) {
    g.setPos(pos);
}
char type(const Get& g) {
    return g.type();
}

// There is no default case, so a new Op does nothing until it gets its own case here.
void apply(Get& g, Op op) {
    switch (op) {
        case Op::left:
            g.left();
            break;
        case Op::right:
            g.right();
            break;
        case Op::home:
            g.home();
            break;
        case Op::end:
            g.end();
            break;
        case Op::backSpace:
            g.backSpace();
            break;
        case Op::deleteChar:
            g.deleteChar();
            break;
        case Op::delWordRight:
            g.delWordRight();
            break;
        case Op::delWordLeft:
            g.delWordLeft();
            break;
        case Op::delEnd:
            g.delEnd();
            break;
        case Op::toDecPos:
            g.toDecPos();
            break;
    }
}

bool put(Get& g, char c, bool insert) {
    return insert ? g.insert(c) : g.overstrike(c);
}

}  // namespace host::getEdit
