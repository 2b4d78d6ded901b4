#pragma once
// A table's log rewritten as someone who may lay files in the data folder could: its records' bodies
// changed and their lengths and checksums made to hold again.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

constexpr size_t kFirstRecordAt = 512;
constexpr size_t kRecordHead = 40;
// A record's body opens with its writer (machine, run, session lock), then its file table.
constexpr size_t kRecordWriter = 24;

// Where the records of the log's bytes lie: each one's offset, up to the zeros the log is grown by.
inline std::vector<size_t> recordOffsets(const std::string& bytes) {
    std::vector<size_t> offsets;
    for (size_t at = kFirstRecordAt;
         at + kRecordHead <= bytes.size() && bytes.compare(at, 4, std::string(4, '\0')) != 0;) {
        uint64_t length = 0;
        std::memcpy(&length, &bytes[at + 16], 8);
        offsets.push_back(at);
        at += kRecordHead + length;
    }
    return offsets;
}

// The n-th unit's record of a log (from 0) rewritten as someone who may write the log could:
// change(body) edits its body, and its length and checksums are made to hold again.
inline void rewriteRecord(const std::string& log, size_t n,
                          const std::function<void(std::string& body)>& change) {
    std::string bytes = readFile(log);
    std::vector<size_t> offsets = recordOffsets(bytes);
    ASSERT_LT(n, offsets.size());
    size_t at = offsets[n];
    uint64_t length = 0;
    std::memcpy(&length, &bytes[at + 16], 8);
    std::string body = bytes.substr(at + kRecordHead, length);
    change(body);
    std::string head = bytes.substr(at, kRecordHead);
    uint64_t size = body.size();
    std::memcpy(&head[16], &size, 8);
    uint64_t sum = logChecksum(body);
    std::memcpy(&head[24], &sum, 8);
    sum = logChecksum(std::string_view(head).substr(0, 32));
    std::memcpy(&head[32], &sum, 8);
    bytes.replace(at, kRecordHead + length, head + body);
    writeFile(log, bytes);
}

inline void rewriteFirstRecord(const std::string& log, const std::function<void(std::string& body)>& change) {
    rewriteRecord(log, 0, change);
}

// Where each entry of the body's file table starts (a kind byte, the name's 16-bit length, the name),
// and last where the table ends; the table at `table` (after the writer, in a log of this format).
inline std::vector<size_t> fileTableEntries(const std::string& body, size_t table = kRecordWriter) {
    uint32_t files = 0;
    std::memcpy(&files, body.data() + table, 4);
    std::vector<size_t> at{table + 4};
    for (uint32_t i = 0; i < files; ++i) {
        uint16_t length = 0;
        std::memcpy(&length, &body[at.back() + 1], 2);
        at.push_back(at.back() + 3 + length);
    }
    return at;
}

// The body's file table with the name of its first index replaced.
inline void renameFirstIndex(std::string& body, const std::string& name) {
    std::vector<size_t> entries = fileTableEntries(body);
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        size_t at = entries[i];
        if (body[at] == 1) {
            uint16_t renamed = uint16_t(name.size());
            std::memcpy(&body[at + 1], &renamed, 2);
            body.replace(at + 3, entries[i + 1] - at - 3, name);
            return;
        }
    }
}

}  // namespace host::db::test
