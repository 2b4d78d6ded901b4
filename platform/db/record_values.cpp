/*
 * Turns a table's header and field descriptors into ascending start offsets within one record,
 * then finds the value around a byte by arithmetic on them. The layout is read once, when the
 * object is built from a table; lookups touch no file.
 */
#include "platform/db/record_values.h"

#include <algorithm>
#include <string>

#include "platform/db/dbf_format.h"

namespace host::db {

RecordValues RecordValues::of(const DbFile& table) {
    char head[dbf::kHeaderSize] = {};
    table.readAt(0, head);
    uint64_t headerLength = dbf::get16(head + dbf::kOffHeaderLength);
    uint64_t recordLength = dbf::get16(head + dbf::kOffRecordLength);
    std::string descriptors(headerLength > dbf::kHeaderSize ? headerLength - dbf::kHeaderSize : 0, '\0');
    // Cut to the bytes really read: a file that ends before the terminator then counts as not
    // described.
    descriptors.resize(table.readAt(dbf::kHeaderSize, descriptors));
    std::vector<uint32_t> starts{0};
    // Byte 0 is the deletion flag, so widths 10 and 5 give starts 0, 1, 11 and need a recordLength
    // of 16.
    uint64_t at = 1;
    size_t d = 0;
    for (; d + dbf::kDescriptorSize <= descriptors.size() && descriptors[d] != dbf::kTerminator;
         d += dbf::kDescriptorSize) {
        uint64_t width = uint8_t(descriptors[d + dbf::kOffFieldWidth]);
        // A character field's width goes on in the byte after it, as the table's reader takes it.
        if ((descriptors[d + dbf::kOffFieldType] | 0x20) == 'c')
            width += uint64_t(uint8_t(descriptors[d + dbf::kOffFieldDecimals])) << 8;
        // Stopping here leaves d on a descriptor, not the terminator, so the starts gathered so
        // far are dropped.
        if (width == 0 || at + width > recordLength)
            break;
        starts.push_back(uint32_t(at));
        at += width;
    }
    bool described = d < descriptors.size() && descriptors[d] == dbf::kTerminator && at == recordLength;
    return RecordValues(headerLength, recordLength, described ? std::move(starts) : std::vector<uint32_t>{0});
}

RecordValues::RecordValues(uint64_t headerLength, uint64_t recordLength, std::vector<uint32_t> starts)
    : headerLength_(headerLength), recordLength_(recordLength), starts_(std::move(starts)) {
    // around() steps back from upper_bound, which needs a start at or below every offset.
    if (starts_.empty() || starts_.front() != 0)
        starts_.insert(starts_.begin(), 0);
}

std::pair<uint64_t, uint64_t> RecordValues::around(uint64_t offset) const {
    if (offset < headerLength_ || recordLength_ == 0)
        return {offset, offset + 1};
    // With headerLength 100, recordLength 16 and those starts, offset 120 gives record 116, within
    // 4 and the value [117, 127).
    uint64_t record = headerLength_ + (offset - headerLength_) / recordLength_ * recordLength_;
    uint32_t within = uint32_t(offset - record);
    auto next = std::upper_bound(starts_.begin(), starts_.end(), within);
    uint64_t end = next == starts_.end() ? recordLength_ : *next;
    return {record + *std::prev(next), record + end};
}

std::pair<uint64_t, uint64_t> RecordValues::widen(uint64_t begin, uint64_t end) const {
    if (begin >= end)
        return {begin, end};
    // end is exclusive: looking up end itself would take in the next value when the range stops on
    // a boundary.
    return {around(begin).first, around(end - 1).second};
}

}  // namespace host::db
