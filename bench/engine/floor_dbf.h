#pragma once
// The floor's DBF table: the bytes of the header and of a record of the offers table, written and
// read straight from memory.

#include <cstdint>
#include <vector>

#include "bench/engine/offers.h"

namespace offers::floor {

inline constexpr uint32_t kFields = 7;
inline constexpr uint32_t kHeaderLength = 32 + 32 * kFields + 1;

// The header and field descriptors for a table of `count` records.
void writeHeader(char* out, uint32_t count);
// The record count of a header.
uint32_t recordCount(const char* header);
// The record's 94 bytes, delete flag first.
void encodeRecord(const Offer& offer, char* out);
// The checksum hash of a record's bytes.
uint64_t recordHashOf(const char* record);
// Record n (from 1) within an image of the whole table.
inline const char* recordAt(const char* table, uint32_t recno) {
    return table + kHeaderLength + size_t(recno - 1) * kRecordLength;
}
// The byte offset of MENGE within a record, and its width.
inline constexpr uint32_t kMengeAt = 1 + 6 + 10 + 10 + 8 + 9;
inline constexpr int kMengeWidth = 10;
void putNumber(char* out, int width, int64_t value);

}  // namespace offers::floor
