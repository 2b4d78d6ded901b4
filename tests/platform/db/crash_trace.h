#pragma once
// What the crash loop tells of a record it finds wrong: the record as the table's bytes hold it, read
// past the engine, and the units of a kept log that wrote it. So a failure says whether a change
// never reached the file, or reached it and was written over later, and by which unit.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"

namespace host::db::test {

// The bytes of a table file, as a station's writes left them at one moment.
class TableBytes {
public:
    explicit TableBytes(std::string bytes) : bytes_(std::move(bytes)) {}

    bool whole() const { return bytes_.size() >= dbf::kHeaderSize; }
    uint32_t unitTag() const { return whole() ? dbf::get32(&bytes_[dbf::kOffUnitTag]) : 0; }
    bool marked() const { return whole() && bytes_[dbf::kOffIncomplete] != 0; }
    uint32_t recordLength() const { return whole() ? dbf::get16(&bytes_[dbf::kOffRecordLength]) : 0; }
    uint64_t offsetOf(uint32_t recno) const {
        return whole() ? dbf::get16(&bytes_[dbf::kOffHeaderLength]) + uint64_t(recno - 1) * recordLength()
                       : 0;
    }
    // The record's first field (the name) and its deletion mark: "b4", "b4*"; "(none)" past the end.
    std::string image(uint32_t recno) const {
        uint64_t at = offsetOf(recno);
        if (!whole() || at + recordLength() > bytes_.size())
            return "(none)";
        return imageOf(std::string_view(bytes_).substr(at, recordLength()));
    }
    // The name field is 10 wide and the first of the crash loop's table.
    static std::string imageOf(std::string_view record) {
        std::string name(record.substr(1, std::min<size_t>(10, record.size() - 1)));
        name.erase(name.find_last_not_of(' ') + 1);
        return (name.empty() ? "(blank)" : name) + (record[0] == dbf::kDeleted ? "*" : "");
    }

private:
    std::string bytes_;
};

// Every unit of a log (its bytes) that wrote any of the table's bytes [offset, offset + length):
// "unit 57: b3*" for a whole record image, "unit 58: bytes 0-0" for a part of it. Read as recovery
// reads it: from the header's base tag on, while the tags follow and the checksums hold.
inline std::vector<std::string> unitsWriting(const std::string& log, uint64_t offset, uint32_t length) {
    std::vector<std::string> found;
    constexpr size_t kFirst = 512;
    constexpr size_t kHead = 40;
    if (log.size() < kFirst)
        return found;
    auto get64 = [&](size_t at) {
        uint64_t v = 0;
        std::memcpy(&v, &log[at], 8);
        return v;
    };
    uint64_t salt = get64(8);
    uint32_t tag = dbf::get32(&log[16]);
    for (size_t at = kFirst; at + kHead <= log.size();) {
        ++tag;
        uint64_t bodyLength = get64(at + 16);
        if (log.compare(at, 4, "UNIT") != 0 || dbf::get32(&log[at + 4]) != tag || get64(at + 8) != salt ||
            get64(at + 32) != logChecksum(std::string_view(log).substr(at, 32)) ||
            bodyLength > log.size() - at - kHead)
            break;
        std::string_view body = std::string_view(log).substr(at + kHead, bodyLength);
        if (get64(at + 24) != logChecksum(body))
            break;
        size_t p = 4;
        std::vector<bool> table;
        for (uint32_t f = 0, files = dbf::get32(body.data()); f < files; ++f) {
            table.push_back(body[p] == 0);
            p += 3 + dbf::get16(&body[p + 1]);
        }
        uint32_t entries = dbf::get32(&body[p]);
        p += 4;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t file = dbf::get32(&body[p]);
            uint64_t where = 0;
            std::memcpy(&where, &body[p + 4], 8);
            uint32_t n = dbf::get32(&body[p + 12]);
            p += 16;
            // A table entry tells first what its range held before: 12 bytes, then the bytes changed.
            if (file < table.size() && table[file])
                p += 12 + dbf::get32(&body[p + 8]);
            std::string_view bytes = body.substr(p, n);
            p += n;
            if (file >= table.size() || !table[file] || where + n <= offset || where >= offset + length)
                continue;
            std::string what = "unit " + std::to_string(tag) + ": ";
            if (where <= offset && where + n >= offset + length)
                what += TableBytes::imageOf(bytes.substr(offset - where, length));
            else
                what += "bytes " + std::to_string(std::max(where, offset) - offset) + "-" +
                        std::to_string(std::min(where + n, offset + length) - offset - 1);
            found.push_back(what);
        }
        at += kHead + bodyLength;
    }
    return found;
}

}  // namespace host::db::test
