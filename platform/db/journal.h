#pragma once
// The rollback journal of a table (docs/database-files.md, "Journal"): before a change unit writes a
// byte of the table or of its indexes, the journal holds what those bytes were and how long each
// file was. A unit that does not finish (its process killed, a write failed) is rolled back from it
// by the next process that takes the table's header lock, so every unit is whole or not at all.
//
// Not thread-safe; one Journal belongs to one open table. Failures throw host::Error.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db_file.h"

namespace host::db {

enum class JournalFile : uint8_t { Table = 0, Index = 1 };

class Journal {
public:
    // The journal of the table at tablePath lies beside it: the table's file name plus "-journal".
    static std::string pathFor(const std::string& tablePath);

    explicit Journal(std::string tablePath) : path_(pathFor(tablePath)) {}

    const std::string& path() const { return path_; }

    // --- Building the journal of one unit (in memory) ------------------------------------------------
    void reset();
    // The tag of the unit, which the table's header carries beside the incomplete mark: recovery
    // rolls back only the journal of the unit that set the mark.
    void setTag(uint32_t tag) { tag_ = tag; }
    // Registers a file the unit changes, with its size before the unit; answers its number.
    int addFile(const std::string& filePath, JournalFile kind, uint64_t originalSize);
    // The bytes at offset of file number `file` before the unit. Regions at or past the file's
    // original size need no entry: the rollback cuts the file back to that size.
    void add(int file, uint64_t offset, std::string bytes);
    // Reads the current bytes of [offset, offset + length) below the file's original size as
    // their entry.
    void save(int file, const DbFile& from, uint64_t offset, uint64_t length);

    // Writes the unit's journal to its file (the entries, then the header that makes them count);
    // durable: synced before it returns, so that a crash of the machine finds it too.
    void write(bool durable);
    // The unit is complete: the journal's header is wiped, so that it holds no unit (not synced: see
    // the format document).
    void discard();
    // Undoes the unit from the entries in memory, after a failed write of this process (which holds
    // the index locks).
    void rollBackInMemory();

    // Recovery by the next locker (who holds the table's header lock): when the journal file holds a
    // complete unit, writes every entry back, cuts each file to its original size, moves each index's
    // change count past every value it had (caches of the abandoned state must not match), syncs the
    // files and empties the journal. Answers whether it rolled anything back. lockIndexes: take each
    // index's write lock while restoring it (not when this process holds them already, as an
    // exclusive opener does).
    // Only a journal whose tag is unitTag (the table's) counts: after a crash of the machine the
    // journal on disk may still be an earlier unit's while a later unit's mark reached the disk.
    static bool recover(const std::string& tablePath, bool lockIndexes, uint32_t unitTag);

private:
    struct File {
        std::string path;
        JournalFile kind;
        uint64_t originalSize;
    };
    struct Entry {
        int file;
        uint64_t offset;
        std::string bytes;
    };

    static void restore(const std::vector<File>& files, const std::vector<Entry>& entries, bool lockIndexes);
    DbFile& journalFile();

    std::string path_;
    std::vector<File> files_;
    std::vector<Entry> entries_;
    uint32_t tag_ = 0;
    DbFile file_;  // opened (created) at the first write
    bool written_ = false;
};

}  // namespace host::db
