#pragma once
// Short forms for the rows of a layout table, so that each form reads as its design does: one
// line per control. Each answers a row that the caller may adjust further.

#include "program/forms/form_layout.h"

namespace vorovoz::rows {

using Point = std::array<int, 2>;

// A control of that kind, name and place, with no settings of its own.
inline ControlRow control(ControlKind kind, std::string name, Point pos, Point size) {
    ControlRow row;
    row.name = std::move(name);
    row.kind = kind;
    row.pos = pos;
    row.size = size;
    return row;
}

// A group frame: a static of type 2 around the controls inside its rectangle (its siblings).
inline ControlRow frame(std::string name, Point pos, Point size, std::string caption) {
    ControlRow row = control(ControlKind::Static, std::move(name), pos, size);
    row.caption = std::move(caption);
    row.type = 2;
    return row;
}

// A label: a static with options 4 (left-aligned, vertically centred).
inline ControlRow label(std::string name, Point pos, Point size, std::string caption) {
    ControlRow row = control(ControlKind::Static, std::move(name), pos, size);
    row.caption = std::move(caption);
    row.options = 4;
    return row;
}

// A single-line entry; bound to `field` with the field's width as buffer length, and a tab stop,
// when a field is given.
inline ControlRow entry(std::string name, Point pos, Point size, std::string field = {}, int length = 0) {
    ControlRow row = control(ControlKind::Sle, std::move(name), pos, size);
    if (!field.empty()) {
        row.field = std::move(field);
        row.length = length;
        row.tabStop = true;
    }
    return row;
}

// A push button; with a caption it is a tab stop.
inline ControlRow button(std::string name, Point pos, Point size, std::optional<std::string> caption = {}) {
    ControlRow row = control(ControlKind::PushButton, std::move(name), pos, size);
    if (caption) {
        row.caption = std::move(caption);
        row.tabStop = true;
    }
    return row;
}

// A drop-down list (combo box type 3).
inline ControlRow dropDownList(std::string name, Point pos, Point size) {
    ControlRow row = control(ControlKind::ComboBox, std::move(name), pos, size);
    row.type = 3;
    return row;
}

// The row read-only.
inline ControlRow readOnly(ControlRow row) {
    row.editable = false;
    return row;
}

// The row with the presentation parameters {{4, -47}} (the system colour of entry fields).
inline ControlRow systemColour(ControlRow row) {
    row.systemColour = true;
    return row;
}

// The row disabled right after its Create.
inline ControlRow disabled(ControlRow row) {
    row.disabled = true;
    return row;
}

}  // namespace vorovoz::rows
