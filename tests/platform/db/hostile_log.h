#pragma once
// A table's log rewritten as someone who may lay files in the data folder could: its records' bodies
// changed and their lengths and checksums made to hold again.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

// The first unit's record of a log rewritten as someone who may lay files in the folder could:
// change(body) edits its body, and its length and checksums are made to hold again.
inline void rewriteFirstRecord(const std::string& log, const std::function<void(std::string& body)>& change) {
    constexpr size_t kAt = 512;
    constexpr size_t kHead = 40;
    std::string bytes = readFile(log);
    uint64_t length = 0;
    std::memcpy(&length, &bytes[kAt + 16], 8);
    std::string body = bytes.substr(kAt + kHead, length);
    change(body);
    std::string head = bytes.substr(kAt, kHead);
    uint64_t n = body.size();
    std::memcpy(&head[16], &n, 8);
    uint64_t sum = logChecksum(body);
    std::memcpy(&head[24], &sum, 8);
    sum = logChecksum(std::string_view(head).substr(0, 32));
    std::memcpy(&head[32], &sum, 8);
    bytes.replace(kAt, kHead + length, head + body);
    writeFile(log, bytes);
}

// The body's file table with the name of its first index replaced.
inline void renameFirstIndex(std::string& body, const std::string& name) {
    uint32_t files = 0;
    std::memcpy(&files, body.data(), 4);
    size_t at = 4;
    for (uint32_t i = 0; i < files; ++i) {
        uint16_t length = 0;
        std::memcpy(&length, &body[at + 1], 2);
        if (body[at] == 1) {
            uint16_t renamed = uint16_t(name.size());
            std::memcpy(&body[at + 1], &renamed, 2);
            body.replace(at + 3, length, name);
            return;
        }
        at += 3 + length;
    }
}

}  // namespace host::db::test
