// The floor: the least work the engine's files need. Records and pages are served from memory
// (the files mapped), a new file is written with one sequential write, the changes of a batch are
// made in place through a shared mapping, a single change is one write of its record, and each
// changed file is synced once a commit with the engine's sync call. No locks, no journal, no checks.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>

#include "bench/engine/floor_dbf.h"
#include "bench/engine/floor_ntx.h"
#include "bench/engine/workload.h"

namespace offers {

namespace {

using floor::Entry;
namespace ntx = host::db::ntx;

std::string tablePath(const Job& job) {
    return job.dir + "/OFFERS.DBF";
}

std::string indexPath(const Job& job, size_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "/OFF%02zu.NTX", k + 1);
    return job.dir + name;
}

class File {
public:
    File(const std::string& path, int flags)
        : path_(path), fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {
        if (fd_ < 0)
            fail("open");
    }
    ~File() {
        if (map_ != MAP_FAILED)
            ::munmap(map_, size_);
        ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void write(const char* data, size_t size, off_t at) {
        while (size > 0) {
            ssize_t n = ::pwrite(fd_, data, size, at);
            if (n <= 0)
                fail("write");
            data += n, size -= size_t(n), at += n;
        }
    }
    void read(char* data, size_t size, off_t at) {
        if (::pread(fd_, data, size, at) != ssize_t(size))
            fail("read");
    }
    // The engine's own sync call for its files; it also writes back the pages changed through a
    // shared mapping of the file.
    void sync() {
        if (::fdatasync(fd_) != 0)
            fail("sync");
    }
    // Asks the disk for the bytes now; a later read waits only for what has not arrived.
    void willNeed(off_t at, size_t size) { ::posix_fadvise(fd_, at, off_t(size), POSIX_FADV_WILLNEED); }
    void syncDirectory() {
        if (::fsync(fd_) != 0)
            fail("sync");
    }
    // The whole file mapped; writable mappings are shared: a change is a change of the file.
    char* map(bool writable) {
        struct stat st {};
        ::fstat(fd_, &st);
        size_ = size_t(st.st_size);
        map_ = ::mmap(nullptr, size_, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd_, 0);
        if (map_ == MAP_FAILED)
            fail("map");
        return static_cast<char*>(map_);
    }
    size_t size() const {
        struct stat st {};
        ::fstat(fd_, &st);
        return size_t(st.st_size);
    }

private:
    [[noreturn]] void fail(const char* what) {
        failRun(std::string("floor: ") + what + " " + path_ + ": " + std::strerror(errno));
    }

    std::string path_;
    int fd_;
    void* map_ = MAP_FAILED;
    size_t size_ = 0;
};

void writeWhole(const std::string& path, const std::vector<char>& bytes) {
    File f(path, O_WRONLY | O_CREAT | O_TRUNC);
    f.write(bytes.data(), bytes.size(), 0);
    f.sync();
}

void syncDirectory(const Job& job) {
    File(job.dir, O_RDONLY | O_DIRECTORY).syncDirectory();
}

Entry entryOf(std::string_view key, uint32_t recno) {
    Entry e;
    std::memcpy(e.key, key.data(), kKeyLength);
    e.recno = recno;
    return e;
}

void writeIndexes(const Job& job, std::vector<Entry>& byMatnr, std::vector<Entry>& byLiefname) {
    writeWhole(indexPath(job, 0), floor::buildIndex(byMatnr, openKeys()[0]));
    writeWhole(indexPath(job, 1), floor::buildIndex(byLiefname, openKeys()[1]));
}

Outcome create(const Job& job, const Table& table) {
    auto start = Clock::now();
    uint32_t n = uint32_t(table.size());
    std::vector<char> dbf(floor::kHeaderLength + size_t(n) * kRecordLength + 1);
    floor::writeHeader(dbf.data(), n);
    dbf.back() = 0x1A;
    std::vector<Entry> byMatnr, byLiefname;
    if (job.workload == "a") {
        byMatnr.reserve(n);
        byLiefname.reserve(n);
    }
    for (uint32_t i = 0; i < n; ++i) {
        Offer o = table.offer(i);
        floor::encodeRecord(o, dbf.data() + floor::kHeaderLength + size_t(i) * kRecordLength);
        if (job.workload == "a") {
            byMatnr.push_back(entryOf(o.matnrKey(), i + 1));
            byLiefname.push_back(entryOf(o.liefnameKey(), i + 1));
        }
    }
    writeWhole(tablePath(job), dbf);
    if (job.workload == "a")
        writeIndexes(job, byMatnr, byLiefname);
    syncDirectory(job);
    return {secondsSince(start), table.size()};
}

Outcome buildIndexes(const Job& job) {
    // Opened before the timer, as the other peers open theirs.
    auto table = std::make_unique<File>(tablePath(job), O_RDONLY);
    const char* dbf = table->map(false);
    auto start = Clock::now();
    uint32_t n = floor::recordCount(dbf);
    std::vector<Entry> byMatnr(n), byLiefname(n);
    for (uint32_t r = 1; r <= n; ++r) {
        const char* rec = floor::recordAt(dbf, r);
        std::memcpy(byMatnr[r - 1].key, rec + 7, kMatnrWidth);
        std::memcpy(byMatnr[r - 1].key + kMatnrWidth, rec + 1, kAnfrnrWidth);
        byMatnr[r - 1].recno = r;
        std::memcpy(byLiefname[r - 1].key, rec + 17, kLiefnameWidth);
        std::memcpy(byLiefname[r - 1].key + kLiefnameWidth, rec + 1, kAnfrnrWidth);
        byLiefname[r - 1].recno = r;
    }
    writeIndexes(job, byMatnr, byLiefname);
    table.reset();
    syncDirectory(job);
    return {secondsSince(start), 2};
}

// How the table is changed: not at all, through the shared mapping, or by writes of the file.
enum class TableChanges { None, InMapping, ByWrites };

// The table and its MATNR+ANFRNR index mapped, as a reader holds them.
struct Mapped {
    File dbfFile, ntxFile;
    char* dbf;
    const char* ntx;
    floor::Cursor cursor;

    Mapped(const Job& job, TableChanges changes)
        : dbfFile(tablePath(job), changes == TableChanges::None ? O_RDONLY : O_RDWR),
          ntxFile(indexPath(job, 0), O_RDONLY),
          dbf(dbfFile.map(changes == TableChanges::InMapping)),
          ntx(ntxFile.map(false)),
          cursor(ntx, ntxFile.size()) {}

    char* seek(const Key& key) {
        uint32_t recno = cursor.find(key.text());
        if (recno == 0)
            failRun("floor: seek " + std::string(key.text()));
        return const_cast<char*>(floor::recordAt(dbf, recno));
    }
};

// Folds the checksum over records in the order they are given, each record asked of memory a few
// records before it is read, as the engine asks for the records of the next keys ahead of the read.
class RecordFold {
public:
    explicit RecordFold(const char* dbf) : dbf_(dbf) {}

    void add(uint32_t recno) {
        const char* r = floor::recordAt(dbf_, recno);
        // A record spans at most three cache lines; points 47 bytes apart touch each of them.
        __builtin_prefetch(r);
        __builtin_prefetch(r + 47);
        __builtin_prefetch(r + kRecordLength - 1);
        // Full, the slot to fill holds the oldest record.
        if (waiting_ == kAhead)
            sum_ = fold(sum_, floor::recordHashOf(ahead_[at_]));
        else
            ++waiting_;
        ahead_[at_] = r;
        at_ = (at_ + 1) % kAhead;
    }
    uint64_t sum() {
        for (; waiting_ > 0; --waiting_)
            sum_ = fold(sum_, floor::recordHashOf(ahead_[(at_ + kAhead - waiting_) % kAhead]));
        return sum_;
    }

private:
    static constexpr size_t kAhead = 8;
    const char* dbf_;
    const char* ahead_[kAhead] = {};
    size_t at_ = 0, waiting_ = 0;
    uint64_t sum_ = 0;
};

Outcome seeks(const Job& job, const Table& table) {
    Mapped m(job, TableChanges::None);
    uint64_t sum = 0;
    auto start = Clock::now();
    for (uint64_t j = 0; j < kSeeks; ++j)
        sum = fold(sum, floor::recordHashOf(m.seek(table.key(table.probe(j, Stream::Seek)))));
    return {secondsSince(start), sum};
}

Outcome prefixWalks(const Job& job, const Table& table) {
    Mapped m(job, TableChanges::None);
    RecordFold records(m.dbf);
    auto start = Clock::now();
    for (uint64_t j = 0; j < kPrefixSeeks; ++j) {
        std::string prefix = table.groupPrefix(j);
        for (bool more = m.cursor.seek(prefix); more && m.cursor.key().starts_with(prefix);
             more = m.cursor.next())
            records.add(m.cursor.recno());
    }
    uint64_t sum = records.sum();
    return {secondsSince(start), sum};
}

Outcome walk(const Job& job) {
    Mapped m(job, TableChanges::None);
    RecordFold records(m.dbf);
    auto start = Clock::now();
    m.cursor.forEach([&](uint32_t recno) { records.add(recno); });
    uint64_t sum = records.sum();
    return {secondsSince(start), sum};
}

Outcome updates(const Job& job, const Table& table) {
    uint64_t sum = 0;
    Clock::time_point start;
    {
        Mapped m(job, TableChanges::InMapping);
        start = Clock::now();
        for (uint64_t j = 0; j < kUpdates; ++j) {
            char* record = m.seek(table.key(table.probe(j, Stream::Update)));
            floor::putNumber(record + floor::kMengeAt, floor::kMengeWidth,
                             table.quantity(j, Stream::UpdateQuantity));
            sum = fold(sum, floor::recordHashOf(record));
        }
        m.dbfFile.sync();
    }
    return {secondsSince(start), sum};
}

// A single committed change is the least the file needs: the record found in memory, written with
// one call, and one sync of the table.
Outcome singleUpdates(const Job& job, const Table& table) {
    Mapped m(job, TableChanges::ByWrites);
    uint64_t sum = 0;
    std::vector<double> latencies;
    char record[kRecordLength];
    for (uint64_t j = 0; j < job.commits; ++j) {
        auto start = Clock::now();
        const char* found = m.seek(table.key(table.probe(j, Stream::Single)));
        std::memcpy(record, found, kRecordLength);
        floor::putNumber(record + floor::kMengeAt, floor::kMengeWidth,
                         roundQuantity(job, table, j, Stream::SingleQuantity));
        m.dbfFile.write(record, kRecordLength, off_t(found - m.dbf));
        sum = fold(sum, floor::recordHashOf(record));
        m.dbfFile.sync();
        latencies.push_back(secondsSince(start));
    }
    return {median(latencies), sum};
}

// A save after an open whose change holds no key: the table and its indexes opened, each index's
// header read as an open checks it, the record found through the first, written with one call, the
// table synced and every file closed.
Outcome firstCommit(const Job& job, const Table& table, size_t indexes) {
    auto start = Clock::now();
    uint64_t sum = 0;
    {
        Mapped m(job, TableChanges::ByWrites);
        std::vector<std::unique_ptr<File>> others;
        char page[ntx::kPageSize];
        for (size_t k = 1; k < indexes; ++k) {
            others.push_back(std::make_unique<File>(indexPath(job, k), O_RDONLY));
            others.back()->read(page, sizeof page, 0);
        }
        const char* found = m.seek(table.key(table.probe(job.round, Stream::FirstCommit)));
        char record[kRecordLength];
        std::memcpy(record, found, kRecordLength);
        floor::putNumber(record + floor::kMengeAt, floor::kMengeWidth,
                         roundQuantity(job, table, job.round, Stream::FirstCommitQuantity));
        m.dbfFile.write(record, kRecordLength, off_t(found - m.dbf));
        sum = floor::recordHashOf(record);
        m.dbfFile.sync();
    }
    return {secondsSince(start), sum};
}

std::vector<char> readWhole(File& f) {
    std::vector<char> bytes(f.size());
    f.read(bytes.data(), bytes.size(), 0);
    return bytes;
}

Outcome appends(const Job& job, const Table& table) {
    auto dbfFile = std::make_unique<File>(tablePath(job), O_RDWR);
    File& dbf = *dbfFile;
    char header[floor::kHeaderLength];
    dbf.read(header, sizeof header, 0);
    uint32_t count = floor::recordCount(header);
    auto ntx0File = std::make_unique<File>(indexPath(job, 0), O_RDWR);
    auto ntx1File = std::make_unique<File>(indexPath(job, 1), O_RDWR);
    File &ntx0 = *ntx0File, &ntx1 = *ntx1File;
    floor::Tree byMatnr(readWhole(ntx0)), byLiefname(readWhole(ntx1));
    auto start = Clock::now();
    char record[kRecordLength + 1];
    for (uint64_t j = 0; j < job.appends; ++j) {
        Offer o = table.offer(table.size() + j);
        floor::encodeRecord(o, record);
        record[kRecordLength] = 0x1A;
        dbf.write(record, sizeof record, off_t(floor::kHeaderLength + size_t(count) * kRecordLength));
        ++count;
        dbf.write(reinterpret_cast<const char*>(&count), 4, 4);
        for (auto [tree, file, key] :
             {std::tuple{&byMatnr, &ntx0, o.matnrKey()}, std::tuple{&byLiefname, &ntx1, o.liefnameKey()}}) {
            std::vector<uint32_t> pages = tree->insert(entryOf(key, count));
            std::sort(pages.begin(), pages.end());
            for (uint32_t p : pages)
                file->write(tree->at(p), 1024, p);
        }
        dbf.sync();
        ntx0.sync();
        ntx1.sync();
    }
    // Timed closes, as the engine's close and SQLite's checkpoint are.
    dbfFile.reset();
    ntx0File.reset();
    ntx1File.reset();
    return {secondsSince(start), count};
}

// Opens the table and its 20 indexes and stands on the first record of the first index, as an open
// does. The reads are asked of the disk for all files at once before the first read waits: every
// file's header, then every index's root; only the first index's leftmost path waits level by level.
Outcome openMany(const Job& job) {
    std::vector<std::unique_ptr<File>> files;
    auto start = Clock::now();
    files.push_back(std::make_unique<File>(tablePath(job), O_RDONLY));
    for (size_t k = 0; k < openKeys().size(); ++k)
        files.push_back(std::make_unique<File>(indexPath(job, k), O_RDONLY));
    for (auto& f : files)
        f->willNeed(0, ntx::kPageSize);
    char header[floor::kHeaderLength];
    files[0]->read(header, sizeof header, 0);
    std::vector<uint32_t> roots;
    char page[ntx::kPageSize];
    for (size_t k = 1; k < files.size(); ++k) {
        files[k]->read(page, sizeof page, 0);
        roots.push_back(ntx::get32(page + ntx::kRootAt));
        files[k]->willNeed(roots.back(), sizeof page);
    }
    File& first = *files[1];
    for (uint32_t at = roots[0];;) {
        first.read(page, sizeof page, at);
        const char* item = page + ntx::get16(page + ntx::kOffsetsAt);
        at = ntx::get32(item + ntx::kItemChildAt);
        if (at == 0)
            break;
    }
    uint32_t recno = ntx::get32(page + ntx::get16(page + ntx::kOffsetsAt) + ntx::kItemRecnoAt);
    off_t recordAt = off_t(floor::kHeaderLength + size_t(recno - 1) * kRecordLength);
    char record[kRecordLength];
    files[0]->willNeed(recordAt, sizeof record);
    for (size_t k = 2; k < files.size(); ++k)
        files[k]->read(page, sizeof page, roots[k - 1]);
    files[0]->read(record, sizeof record, recordAt);
    uint64_t sum = fold(files.size() - 1, floor::recordHashOf(record));
    return {secondsSince(start), sum};
}

}  // namespace

Outcome runFloor(const Job& job) {
    static const PeerWorkloads kWorkloads{
        "floor", create,        buildIndexes, nullptr, seeks,    prefixWalks, walk,
        updates, singleUpdates, firstCommit,  appends, openMany, nullptr,
    };
    return runWorkload(job, kWorkloads);
}

}  // namespace offers
