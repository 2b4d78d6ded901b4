/*
 * Applies presentation parameters to a column and turns a cell's value into the text shown for it.
 * The constructor goes through the same configure() as later calls, so parameters accumulate: an
 * id that is absent keeps its earlier value. The browse measures and draws with cellText(), so
 * measured widths match the drawn text.
 */
#include "platform/gui/browse_column.h"

#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/gui/window.h"

namespace host {

BrowseColumn::BrowseColumn(Block data, Value pp, Value typeSetting)
    : data_(std::move(data)), typeSetting_(std::move(typeSetting)) {
    configure(pp);
}

const Class& BrowseColumn::classObject() const {
    static const Class c("HostBrowseColumn", {&objectClass()});
    return c;
}

void BrowseColumn::configure(const Value& pp) {
    if (!pp.isArray())
        return;
    // Malformed rows are skipped one by one without stopping the rest; when an id occurs twice,
    // the later usable row wins.
    for (const Value& row : *pp.array()) {
        if (!row.isArray() || row.array()->size() < 2)
            continue;
        int id = int((*row.array())[0].number());
        const Value& v = (*row.array())[1];
        switch (id) {
            case kColumnAlign:
                // Every number other than 2 means left, so a 3 also resets a right-aligned column.
                if (v.isNumber())
                    align_ = int(v.number()) == kAlignCellRight ? kAlignCellRight : kAlignCellLeft;
                break;
            case kColumnWidth:
                if (v.isNumber() && v.number() > 0) {
                    // Marking the width as given keeps measureColumns() from replacing it;
                    // setWidth() does not set this mark.
                    width_ = int(v.number());
                    widthGiven_ = true;
                }
                break;
            case kColumnHeadForeground:
                if (v.isNumber())
                    headFg_ = int(v.number());
                break;
            case kColumnHeadBackground:
                if (v.isNumber())
                    headBg_ = int(v.number());
                break;
            case kColumnHeading:
                if (v.isText())
                    heading_ = v.text();
                break;
            case kColumnPicture:
                if (v.isText())
                    picture_ = v.text();
                break;
            case kPPForeground:
                if (v.isNumber())
                    cellFg_ = int(v.number());
                break;
            case kPPBackground:
                if (v.isNumber())
                    cellBg_ = int(v.number());
                break;
            default:
                break;
        }
    }
}

std::string BrowseColumn::cellText(const Value& v) const {
    // A nil skips the picture and ends in the default case below as empty text.
    if (!picture_.empty() && !v.isNil())
        return transform(v, picture_);
    switch (v.type()) {
        case Value::Type::Text:
            return v.text();
        case Value::Type::Number:
            // Leading blanks would shift the number within its cell, so alignment is left to the
            // drawing.
            return text::trimLeft(str(v.numberWithDecimals()));
        case Value::Type::Date:
            return dateToText(v.date());
        case Value::Type::Logical:
            return v.logical() ? "T" : "F";
        default:
            return "";
    }
}

}  // namespace host
