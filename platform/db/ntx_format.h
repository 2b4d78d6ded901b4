#pragma once
// Byte layout of NTX index files, as docs/database-files.md describes it ("Index (NTX)"). Every
// offset, size and limit of the format lives here; the reader and the writer both take them from
// this file.

#include <bit>
#include <cstdint>
#include <cstring>

namespace host::db::ntx {

inline constexpr uint32_t kPageSize = 1024;
// Pages lie at 4-byte offsets: no index file is longer than they reach. A longer one is none.
inline constexpr uint64_t kLargestFile = uint64_t(1) << 32;

// Header page, at offset 0.
inline constexpr uint32_t kSignatureAt = 0;   // uint16
inline constexpr uint32_t kVersionAt = 2;     // uint16, increased on every change
inline constexpr uint32_t kRootAt = 4;        // uint32, file offset of the root page
inline constexpr uint32_t kFreeListAt = 8;    // uint32, first free page, 0 when none
inline constexpr uint32_t kItemSizeAt = 12;   // uint16, key length + 8
inline constexpr uint32_t kKeyLengthAt = 14;  // uint16
inline constexpr uint32_t kDecimalsAt = 16;   // uint16
inline constexpr uint32_t kMaxKeysAt = 18;    // uint16
inline constexpr uint32_t kHalfPageAt = 20;   // uint16
inline constexpr uint32_t kExpressionAt = 22;
inline constexpr uint32_t kExpressionSize = 256;  // zero-terminated
inline constexpr uint32_t kUniqueAt = 278;
inline constexpr uint32_t kDescendingAt = 280;
inline constexpr uint32_t kConditionAt = 282;
inline constexpr uint32_t kConditionSize = 256;
inline constexpr uint32_t kTagAt = 538;
inline constexpr uint32_t kTagSize = 12;
inline constexpr uint32_t kCustomAt = 550;
// The fields a change rewrites: signature, version, root and free list.
inline constexpr uint32_t kMutableHeaderSize = 12;
// In the unused part of the header: this engine's count of changes (uint32), so that a cache does not
// take a file changed 65,536 times for the one it read (the version above has 16 bits). Other tools
// leave it alone; their changes still move the version.
inline constexpr uint32_t kChangeCountAt = 1016;
// Beside it, this engine's identity of the file (uint32, never 0), new at every build of the file, and
// the header's stamp (uint32, headerStamp below), written with every header this engine writes. A
// version and a change count another writer can land on again identify no file: another program that
// writes the file in place moves the version and leaves these bytes or writes them anew (zeros), and
// the stamp then no longer fits.
inline constexpr uint32_t kIdentityAt = 1008;
inline constexpr uint32_t kStampAt = 1012;
// Before them, what ties the file to its table's last state (index_binding.h): the table's identity,
// the tag of the table's unit that wrote it last, that unit's mark and the mark before it. In the
// header's second sector with identity and change count, so that a crash of the machine keeps all of
// them from one moment.
inline constexpr uint32_t kBindingAt = 992;
inline constexpr uint32_t kBindingSize = 16;

// The write lock of the sharing convention: one byte far beyond any data.
inline constexpr uint64_t kLockOffset = 1'000'000'000;
inline constexpr uint64_t kLockLength = 1;

inline constexpr uint16_t kSignature = 6;
inline constexpr uint16_t kOldSignature = 3;

// Pages: a key count, then maxKeys + 1 item offsets, then the items.
inline constexpr uint32_t kCountAt = 0;       // uint16
inline constexpr uint32_t kOffsetsAt = 2;     // uint16 each
inline constexpr uint32_t kItemChildAt = 0;   // uint32 within an item; 0 in a leaf
inline constexpr uint32_t kItemRecnoAt = 4;   // uint32 within an item
inline constexpr uint32_t kItemKeyAt = 8;     // the key bytes within an item
inline constexpr uint32_t kItemOverhead = 8;  // child and record number
// A free page's first four bytes hold the next free page.
inline constexpr uint32_t kNextFreeAt = 0;

inline constexpr int kMinKeyLength = 1;
// The longest key the common engines write.
inline constexpr int kMaxKeyLength = 250;

// Keys a page holds for a key length: floor(1022 / (length + 10)) - 1, made even when above 2.
constexpr int maxKeys(int keyLength) {
    int m = 1022 / (keyLength + 10) - 1;
    if (m > 2 && m % 2 == 1)
        --m;
    return m;
}

constexpr uint32_t itemsAt(int maxKeys) {
    return kOffsetsAt + 2 * uint32_t(maxKeys + 1);
}

// The format is little-endian, as are the machines this runs on; the accessors copy bytes as they are.
static_assert(std::endian::native == std::endian::little);

inline uint16_t get16(const char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t get32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void put16(char* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
inline void put32(char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The stamp of a header of this version, identity and change count: a hash of them, never 0.
inline uint32_t headerStamp(uint16_t version, uint32_t identity, uint32_t changes) {
    uint32_t h = 2166136261u;
    auto mix = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
    };
    mix(version, 2);
    mix(identity, 4);
    mix(changes, 4);
    return h == 0 ? 1 : h;
}

// The identity when this engine wrote a header of these fields last: its stamp fits; else 0, the
// header another program's.
inline uint32_t ownIdentity(uint16_t version, uint32_t identity, uint32_t stamp, uint32_t changes) {
    return identity != 0 && stamp == headerStamp(version, identity, changes) ? identity : 0;
}
// The same of a header's bytes (up to the change count).
inline uint32_t ownIdentity(const char* h) {
    return ownIdentity(get16(h + kVersionAt), get32(h + kIdentityAt), get32(h + kStampAt),
                       get32(h + kChangeCountAt));
}

// Moves the header's version and change count; the stamp with them where it fitted, so that a header
// another program wrote stays one, whoever moves it.
inline void putCounts(char* h, uint16_t version, uint32_t changes) {
    bool own = ownIdentity(h) != 0;
    put16(h + kVersionAt, version);
    put32(h + kChangeCountAt, changes);
    if (own)
        put32(h + kStampAt, headerStamp(version, get32(h + kIdentityAt), changes));
}

}  // namespace host::db::ntx
