#pragma once
// Byte layout of a DBF table and the lock offsets by which several stations share it, as
// docs/database-files.md describes them ("Table (DBF)", "Locks"). The only place these numbers
// appear; the reader and the writer both take them from here.

#include <cstdint>

namespace host::db::dbf {

inline constexpr uint8_t kVersion = 0x03;          // dBASE III, no memo file
inline constexpr uint8_t kVersionWithMemo = 0x83;  // read: memo fields are not served
// Later versions (0x31: with an autoincrement field): a memo field is a 4-byte binary block number,
// and the field descriptors carry flags.
inline constexpr uint8_t kVersionLater = 0x30;
inline constexpr uint8_t kVersionLaterCounted = 0x31;
inline constexpr uint8_t kCodePage850 = 0x02;  // the mark of a new table (code_page.h)

inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kDescriptorSize = 32;
inline constexpr char kTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';
// Whether a record's first byte is a deletion flag: any other byte there (zeros where no record was
// ever written, an end-of-file byte) makes the bytes no record.
inline constexpr bool isDeletionFlag(char byte) {
    return byte == kLive || byte == kDeleted;
}

// Header fields.
inline constexpr uint32_t kOffVersion = 0;
inline constexpr uint32_t kOffDate = 1;
inline constexpr uint32_t kOffCount = 4;
inline constexpr uint32_t kOffHeaderLength = 8;
inline constexpr uint32_t kOffRecordLength = 10;
// Reserved bytes before it, unused by other tools: how many units were written since the last one
// the table's log made durable (docs/database-files.md, "Recovery").
inline constexpr uint32_t kOffSinceDurable = 12;
// The dBASE "incomplete transaction" byte: 1 while a change unit writes the table and its indexes
// (docs/database-files.md, "Change units"), so that readers notice a unit whose writer died.
inline constexpr uint32_t kOffIncomplete = 14;
// The mark's values: a unit's own (its tag in the header beside it), and that of a station writing
// again units the header does not name as unfinished (past its tag, or of a machine that may have lost
// them), whose header names a unit that was finished.
inline constexpr char kMarkOfAUnit = 1;
inline constexpr char kMarkOfWritingAgain = 2;
// Bytes the format reserves for multi-user use, unused by other tools: the tag of the last unit
// written, and where its record lies in the table's log (docs/database-files.md).
inline constexpr uint32_t kOffUnitTag = 16;
inline constexpr uint32_t kOffUnitAt = 20;
// The table's identity, a random number its log carries too: a log counts only for its own table,
// and a copy of the table's folder keeps it.
inline constexpr uint32_t kOffLogIdentity = 24;
inline constexpr uint32_t kOffLanguage = 29;
// Two reserved bytes after it, unused by other tools: the writer stamp (writerStamp below), by which
// a start tells in one read whether a program other than this engine wrote the header since.
inline constexpr uint32_t kOffWriterStamp = 30;

// Field descriptor fields.
inline constexpr uint32_t kOffFieldName = 0;
inline constexpr uint32_t kFieldNameSize = 11;
inline constexpr uint32_t kOffFieldType = 11;
inline constexpr uint32_t kOffFieldWidth = 16;
inline constexpr uint32_t kOffFieldDecimals = 17;
inline constexpr uint32_t kOffFieldFlags = 18;     // later versions only
inline constexpr uint8_t kFieldFlagBinary = 0x04;  // a character field of bytes, not text

inline constexpr uint32_t kMaxFields = 2046;  // a header length of 32 + 32 * n + 1 must fit 16 bits

// Locks, far beyond the end of any table so that they never cover data.
inline constexpr uint64_t kLockBase = 1'000'000'000;
inline constexpr uint64_t kHeaderLock = kLockBase;  // held while appending and writing the count
inline constexpr uint64_t kFileLockStart = kLockBase + 1;
inline constexpr uint64_t kFileLockLength = 1'000'000'000;
// An exclusive opener holds the whole range, the header byte, every record and the presence byte;
// a shared opener holds a read lock on the presence byte for as long as it has the table open.
inline constexpr uint64_t kPresenceLock = kFileLockStart + kFileLockLength;
inline constexpr uint64_t kExclusiveStart = kLockBase;
inline constexpr uint64_t kExclusiveLength = kPresenceLock + 1 - kLockBase;
// Held by a shared opener, when a log lies beside the table, from before it takes the presence byte
// until it has written the log's units again if it is the first: one opener does that, the others
// wait for it.
inline constexpr uint64_t kReplayLock = kPresenceLock + 1;
// Held by a station from its first record written in place after a flush of the table until the
// next: a unit another station logs over bytes written in place and not yet flushed is not made
// durable without a flush of the table (a crash could keep the sector from before that write). Each
// station holds one byte of these exclusively, the first no other holder has: an exclusive lock needs
// a description that may write the table, so a reader's lock here (which needs none) is no station's
// and costs nobody's commit a flush.
inline constexpr uint64_t kInPlaceLock = kReplayLock + 1;
inline constexpr uint64_t kInPlaceLocks = 64;
// A station that may write the table holds one byte of this range exclusively for as long as it has
// the table open, at a random offset: its session lock, which the table's log names for each station
// that wrote units into it. Free while the log still names it, its station ended without closing the
// table (a kill, or its machine crashed), and may not have written all of its units.
inline constexpr uint64_t kSessionLocks = uint64_t(1) << 40;
inline constexpr uint64_t kSessionLockSpan = uint64_t(1) << 32;

inline constexpr uint64_t recordLock(uint32_t recno) {
    return kLockBase + recno;
}

inline uint16_t get16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}
inline uint32_t get32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}
// The writer stamp of a header: a hash of what other tools write there too (version, date, record
// count, lengths: bytes 0-11), never 0. A header holds its own stamp only when this engine wrote it
// last; 0 stands for a header whose writers are not known (docs/database-files.md, "Table (DBF)").
inline uint16_t writerStamp(const char* head) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < kOffSinceDurable; ++i)
        h = (h ^ uint8_t(head[i])) * 16777619u;
    uint16_t stamp = uint16_t(h ^ (h >> 16));
    return stamp == 0 ? 1 : stamp;
}
// Whether this engine wrote the header last: its stamp fits bytes 0-11.
inline bool ownStamp(const char* head) {
    return get16(head + kOffWriterStamp) == writerStamp(head);
}

inline void put16(char* p, uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
inline void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}
inline uint64_t get64(const char* p) {
    return uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32;
}
inline void put64(char* p, uint64_t v) {
    put32(p, uint32_t(v));
    put32(p + 4, uint32_t(v >> 32));
}

}  // namespace host::db::dbf
