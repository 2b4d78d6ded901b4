#pragma once
// The Get editing operations the input parts call, behind a header that does not bring in the
// picture declarations: the window model and the picture layout both name a type "Slot" in the
// host namespace, so one translation unit cannot include both.

#include <memory>
#include <string>

#include "platform/core/value.h"

namespace host {

class Get;

namespace getEdit {

// A Get over a variable callable with a picture, focused (ready to edit).
std::shared_ptr<Get> make(Block variable, std::string picture);

enum class Op { left, right, home, end, backSpace, deleteChar, delWordRight, delWordLeft, delEnd, toDecPos };

const std::string& buffer(const Get& g);
int pos(const Get& g);
void setPos(Get& g, int pos);
char type(const Get& g);
void apply(Get& g, Op op);
// Insert or overstrike one character; false when the picture refuses it there.
bool put(Get& g, char c, bool insert);

}  // namespace getEdit
}  // namespace host
