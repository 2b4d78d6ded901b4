#pragma once
// Short forms for the rows of a layout table, so that each form reads as its design does: one
// line per control. Each answers a row that the caller may adjust further.

#include "program/requests/form_layout.h"

namespace vorovoz::rows {

using Point = std::array<int, 2>;

// A group frame: a static of type 2 around the controls inside its rectangle (its siblings).
inline ControlSpec frame(std::string name, Point pos, Point size, std::string caption) {
    return {.name = std::move(name), .pos = pos, .size = size, .caption = std::move(caption), .type = 2};
}

// A label: a static with options 4 (left-aligned, vertically centred).
inline ControlSpec label(std::string name, Point pos, Point size, std::string caption) {
    return {.name = std::move(name), .pos = pos, .size = size, .caption = std::move(caption), .options = 4};
}

// A single-line entry; bound to `field` with the field's width as buffer length, and a tab stop,
// when a field is given.
inline ControlSpec entry(std::string name, Point pos, Point size, std::string field = {}, int length = 0) {
    ControlSpec row{.name = std::move(name), .kind = ControlKind::Sle, .pos = pos, .size = size};
    if (!field.empty()) {
        row.field = std::move(field);
        row.length = length;
        row.tabStop = true;
    }
    return row;
}

// A push button; with a caption it is a tab stop.
inline ControlSpec button(std::string name, Point pos, Point size, std::optional<std::string> caption = {}) {
    ControlSpec row{.name = std::move(name), .kind = ControlKind::PushButton, .pos = pos, .size = size};
    if (caption) {
        row.caption = std::move(caption);
        row.tabStop = true;
    }
    return row;
}

// The row with the presentation parameters {{4, -47}} (the system colour of entry fields).
inline ControlSpec systemColour(ControlSpec row) {
    row.systemColour = true;
    return row;
}

// The row disabled right after its Create.
inline ControlSpec disabled(ControlSpec row) {
    row.disabled = true;
    return row;
}

}  // namespace vorovoz::rows
