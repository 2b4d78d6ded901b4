#include "platform/db/journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"

namespace host::db {

namespace {

// Layout: docs/database-files.md, "Journal".
constexpr char kMagic[8] = {'V', 'O', 'R', 'O', 'J', 'N', 'L', '2'};
constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kBodyAt = 512;

uint64_t checksum(const char* data, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= uint8_t(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void put64(char* p, uint64_t v) {
    dbf::put32(p, uint32_t(v));
    dbf::put32(p + 4, uint32_t(v >> 32));
}

uint64_t get64(const char* p) {
    return uint64_t(dbf::get32(p)) | uint64_t(dbf::get32(p + 4)) << 32;
}

// Reads the body as far as it goes; false when it ends early.
struct Reader {
    const std::string& body;
    size_t at = 0;
    bool take(void* to, size_t n) {
        if (body.size() - at < n)
            return false;
        std::memcpy(to, body.data() + at, n);
        at += n;
        return true;
    }
    bool take(std::string& to, size_t n) {
        if (body.size() - at < n)
            return false;
        to.assign(body, at, n);
        at += n;
        return true;
    }
};

}  // namespace

std::string Journal::pathFor(const std::string& tablePath) {
    return tablePath + "-journal";
}

void Journal::reset() {
    files_.clear();
    entries_.clear();
}

int Journal::addFile(const std::string& filePath, JournalFile kind, uint64_t originalSize) {
    // Absolute, so that a process with another working directory finds the file when it recovers.
    // (Asking for the working directory only when the path needs it: a unit registers its files
    // every time.)
    std::filesystem::path given(filePath);
    std::string absolute =
        (given.is_absolute() ? given : std::filesystem::absolute(given)).lexically_normal().string();
    files_.push_back(File{absolute, kind, originalSize});
    return int(files_.size() - 1);
}

void Journal::add(int file, uint64_t offset, std::string bytes) {
    entries_.push_back(Entry{file, offset, std::move(bytes)});
}

void Journal::save(int file, const DbFile& from, uint64_t offset, uint64_t length) {
    uint64_t size = files_[size_t(file)].originalSize;
    if (offset >= size)
        return;
    length = std::min(length, size - offset);
    std::string bytes(length, '\0');
    bytes.resize(from.readAt(offset, bytes));
    add(file, offset, std::move(bytes));
}

DbFile& Journal::journalFile() {
    // A journal removed meanwhile (by a process that shared this table's file description and took
    // itself for its last user) would hold units nobody can find: open it again under its name.
    struct stat own;
    if (file_.isOpen() && ::fstat(file_.fd(), &own) == 0 && own.st_nlink == 0)
        file_.close();
    if (!file_.isOpen()) {
        struct stat st;
        bool existed = ::stat(path_.c_str(), &st) == 0;
        file_ = existed ? DbFile::open(path_, OpenMode::ReadWrite) : DbFile::create(path_);
        if (!existed)
            syncDirectoryOf(path_);
    }
    return file_;
}

void Journal::write(bool durable) {
    std::string body(4, '\0');
    dbf::put32(body.data(), tag_);
    for (const File& f : files_) {
        char fixed[11];
        fixed[0] = char(f.kind);
        put64(fixed + 1, f.originalSize);
        dbf::put16(fixed + 9, uint16_t(f.path.size()));
        body.append(fixed, sizeof fixed);
        body += f.path;
    }
    for (const Entry& e : entries_) {
        char fixed[16];
        dbf::put32(fixed, uint32_t(e.file));
        put64(fixed + 4, e.offset);
        dbf::put32(fixed + 12, uint32_t(e.bytes.size()));
        body.append(fixed, sizeof fixed);
        body += e.bytes;
    }
    char header[kHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    dbf::put32(header + 8, uint32_t(files_.size()));
    dbf::put32(header + 12, uint32_t(entries_.size()));
    put64(header + 16, body.size());
    put64(header + 24, checksum(body.data(), body.size()));
    put64(header + 32, checksum(header, 32));
    DbFile& file = journalFile();
    // The entries first: a header only counts once everything it describes is there.
    file.writeAt(kBodyAt, body);
    file.writeAt(0, {header, kHeaderSize});
    written_ = true;
    if (durable)
        file.sync();
}

void Journal::discard() {
    if (!written_)
        return;
    // Wiping the header, not cutting the file: the next unit overwrites blocks the file already has,
    // and a flush of those needs no change of the file's size on disk.
    char blank[kHeaderSize] = {};
    journalFile().writeAt(0, {blank, kHeaderSize});
    written_ = false;
}

void Journal::rollBackInMemory() {
    restore(files_, entries_, false);
    discard();
}

void Journal::restore(const std::vector<File>& files, const std::vector<Entry>& entries, bool lockIndexes) {
    std::vector<DbFile> open;
    std::vector<std::pair<uint16_t, uint32_t>> indexVersions(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        open.push_back(DbFile::open(files[i].path, OpenMode::ReadWrite));
        if (files[i].kind == JournalFile::Index) {
            // Readers read pages under the shared lock: none sees a page half restored. (Closing
            // the description at the end releases it.)
            if (lockIndexes)
                open[i].lock(ntx::kLockOffset, 1);
            char h[ntx::kChangeCountAt + 4] = {};
            open[i].readAt(0, h);
            indexVersions[i] = {ntx::get16(h + ntx::kVersionAt), ntx::get32(h + ntx::kChangeCountAt)};
        }
    }
    // The table last: its header clears the incomplete mark, which must stay while an index may still
    // hold the abandoned unit, so that readers keep asking for a recovery.
    for (JournalFile kind : {JournalFile::Index, JournalFile::Table})
        for (const Entry& e : entries)
            if (files[size_t(e.file)].kind == kind)
                open[size_t(e.file)].writeAt(e.offset, e.bytes);
    for (size_t i = 0; i < files.size(); ++i) {
        if (open[i].size() > files[i].originalSize)
            open[i].truncate(files[i].originalSize);
        if (files[i].kind == JournalFile::Index) {
            // Past every value a cache may hold: the one before the unit and the abandoned one.
            char h[ntx::kChangeCountAt + 4] = {};
            open[i].readAt(0, h);
            auto [version, changes] = indexVersions[i];
            ntx::put16(h + ntx::kVersionAt, uint16_t(version + 1));
            ntx::put32(h + ntx::kChangeCountAt, std::max(changes, ntx::get32(h + ntx::kChangeCountAt)) + 1);
            open[i].writeAt(ntx::kVersionAt, {h + ntx::kVersionAt, 2});
            open[i].writeAt(ntx::kChangeCountAt, {h + ntx::kChangeCountAt, 4});
        }
        open[i].sync();
    }
}

bool Journal::recover(const std::string& tablePath, bool lockIndexes, uint32_t unitTag) {
    std::string path = pathFor(tablePath);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < off_t(kBodyAt))
        return false;
    DbFile file = DbFile::open(path, OpenMode::ReadWrite);
    char header[kHeaderSize];
    if (file.readAt(0, header) < kHeaderSize || std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
        get64(header + 32) != checksum(header, 32))
        return false;  // cut short before its header was written: the unit never wrote a byte
    uint64_t length = get64(header + 16);
    if (length > uint64_t(st.st_size) - kBodyAt)
        return false;
    std::string body(length, '\0');
    if (file.readAt(kBodyAt, body) < length || get64(header + 24) != checksum(body.data(), body.size()))
        return false;
    std::vector<File> files(dbf::get32(header + 8));
    std::vector<Entry> entries(dbf::get32(header + 12));
    Reader in{body};
    auto bad = [&] { fail("damaged journal", path, gen::kCorruption); };
    char tag[4];
    if (!in.take(tag, sizeof tag))
        bad();
    if (dbf::get32(tag) != unitTag)
        return false;  // an earlier unit's: the unit that set the mark never got its journal to disk
    for (File& f : files) {
        char fixed[11];
        if (!in.take(fixed, sizeof fixed) || !in.take(f.path, dbf::get16(fixed + 9)))
            bad();
        f.kind = JournalFile(fixed[0]);
        f.originalSize = get64(fixed + 1);
    }
    for (Entry& e : entries) {
        char fixed[16];
        if (!in.take(fixed, sizeof fixed) || !in.take(e.bytes, dbf::get32(fixed + 12)))
            bad();
        e.file = int(dbf::get32(fixed));
        e.offset = get64(fixed + 4);
        if (size_t(e.file) >= files.size())
            bad();
    }
    restore(files, entries, lockIndexes);
    file.truncate(0);
    file.sync();
    return true;
}

}  // namespace host::db
