#pragma once
// The hidden editor of the library's single-line entry: the runtime's Get editing object without a
// screen. It keeps the edit buffer, picture, cursor, type and start value; the entry shows the
// buffer itself.

#include <string>

#include "platform/core/get.h"

class InvisibleGet : public host::Get {
public:
    // Row and column are ignored: there is no screen to place the editor on.
    InvisibleGet(const host::Value& nRow, const host::Value& nCol, host::Block bVar, std::string cName,
                 std::string cPicture);

    const host::Class& classObject() const override;
    // Draws nothing: all showing is done by the entry.
    void display() override {}
};

const host::Class& INVISIBLEGET();
