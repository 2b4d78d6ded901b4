// A crash of the machine: every write that no flush reached may be lost, each one on its own. A
// child commits changes, keeping through the file hook a copy of each file as every flush finds it
// and as every write leaves it, and dies at a chosen file operation: after the log's flush, among the
// writes in place, in a checkpoint. The files are then put back as a disk may have kept them (as last
// flushed, with a choice of the later writes), and the next opener must find every acknowledged commit,
// table and indexes agreeing, and Perl's XBase reading the same records and keys.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <tuple>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_dump.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// Enough records that some cross a sector of 4096 bytes: records of 34 bytes after a header of 193.
constexpr int kRecords = 240;
// A file operation the child never reaches: it dies by its own kill.
constexpr int kNever = 1 << 30;
const char* const kFiles[] = {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "BYNAME.ntx",
                              "BYPLZ.ntx",    "TORN.dbf",         "TORN.dbf-log"};

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The copies the child keeps: one file each, named by sequence number, kind (S: the file as a flush
// finds it, W: as a write or cut leaves it) and the file's name. Written with plain system calls:
// the engine's hook must not call the engine.
class Copies {
public:
    explicit Copies(std::string dir) : dir_(std::move(dir)) {}

    void keep(char kind, const std::string& file) {
        std::string name = fs::path(file).filename().string();
        char seq[16];
        std::snprintf(seq, sizeof seq, "%06d", ++seq_);
        std::string bytes = readFile(file);
        int fd =
            ::open((dir_ + "/" + seq + "-" + kind + "-" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = ::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
    }

private:
    std::string dir_;
    int seq_ = 0;
};

// The record the i-th change of a round goes to: every fifth one a record that crosses a sector of
// the disk inside the fields the rounds change (record 10 inside PLZ across 512, 25 across 1024,
// 40 inside PREIS across 1536, 236 inside LIEFNAME across 8192 and so across a 4096-byte sector),
// the others spread over the table.
uint32_t changedRecord(int i, int spread) {
    static constexpr uint32_t kCrossing[] = {10, 25, 40, 236};
    return i % 5 == 0 ? kCrossing[(i / 5) % 4] : uint32_t(1 + i * spread % kRecords);
}

bool tracked(const std::string& file) {
    std::string name = fs::path(file).filename().string();
    for (const char* f : kFiles)
        if (name == f)
            return true;
    return false;
}

// Where the tables of these tests live: in memory where the machine has a memory file system. The
// tests make the power loss themselves from the copies they keep at every flush the engine asks
// for; the flushes a disk would really make cost each round waits that a busy machine stretches
// to seconds, and add nothing to what the tests check.
std::filesystem::path inMemory() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
}

class PowerLossTest : public DbTest {
protected:
    void SetUp() override {
        dir_ = data_.path();
        DbTest::SetUp();
        // The engine takes as its disk's granule the sectors the power cut is laid in: 512 bytes
        // unless a test lays larger ones (laySectorsOf).
        laySectorsOf(512);
    }

    // The power cuts to come keep sectors of `bytes` whole, and the engine knows its disk's so.
    static void laySectorsOf(size_t bytes) { host::test::simulateTornWriteGranule(bytes); }

    testing_files::ScratchDir data_{"dbtest", inMemory()};
    // Where the data folder moves to and back from.
    testing_files::ScratchDir elsewhere_{"dbtest-moved", inMemory()};

    void makeSuppliers() {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= kRecords; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "INIT" + std::to_string(i)));
            ASSERT_TRUE(area().fieldPut("PLZ", std::to_string(10000 + i)));
        }
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
        ASSERT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        flushed_.clear();
        for (const char* f : kFiles)
            if (fs::exists(path(f)))
                flushed_[f] = readFile(path(f));
        expected_.clear();
        for (int i = 1; i <= kRecords; ++i)
            expected_[uint32_t(i)] = "INIT" + std::to_string(i);
    }

    // Puts a file back as the disk kept it: a file the crash left as it was is not written, as
    // another program's write would change what the kernel keeps of it.
    void putBack(const std::string& file, const std::string& bytes) const {
        if (readFile(path(file)) != bytes)
            writeFile(path(file), bytes);
    }

    void makeSuppliersAndNoCopies() {
        makeSuppliers();
        fs::remove_all(path("copies"));
        fs::create_directories(path("copies"));
    }

    // Opens the table exclusively with both indexes and appends records B1, B2, ... in one batch,
    // not yet committed.
    bool openAndLoad(int loaded) {
        if (!open("SUPPLIER", OpenOptions().setShared(false)) || !area().addIndex("BYNAME") ||
            !area().addIndex("BYPLZ"))
            return false;
        WorkArea& a = area();
        for (int i = 1; i <= loaded; ++i)
            if (!a.appendBlank() || !a.fieldPut("LIEFNAME", "B" + std::to_string(i)) ||
                !a.fieldPut("PLZ", std::to_string(30000 + i)))
                return false;
        return true;
    }

    // The child's files are left as a crash of the machine leaves them: written in a run of the
    // machine that the next opener's is not, unless every run looks alike (no readable boot id).
    void runUntilTheCrash() const {
        if (!everyRunAlike_)
            runOn({"", "the run that crashed"});
    }

    // From here on, keeps a copy of each tracked file as every flush finds it and as every write
    // leaves it, and dies at the killAt-th file operation.
    void keepCopiesAndDieAt(int killAt) {
        runUntilTheCrash();
        setFaultInjector([copies = Copies(path("copies")), written = std::string(), seen = 0, killAt](
                             const char* op, const std::string& p) mutable {
            if (!written.empty())
                copies.keep('W', written);
            written.clear();
            if (++seen == killAt)
                ::raise(SIGKILL);
            std::string o = op;
            if (!tracked(p))
                return true;
            if (o == "sync")
                copies.keep('S', p);
            else if (o == "write" || o == "truncate" || o == "create")
                written = p;
            return true;
        });
    }

    // The child: commits changes of keys (and of the price, announced "P recno price") and appends,
    // announcing each before its commit ("T") and acknowledging it after ("A recno name", after "C"
    // for a commit); dies at its killAt-th file operation. With withoutCommits, two changes in three
    // end with the unlock alone: a change of keys, acknowledged after the unlock as a commit is, and a
    // change of the price alone, announced ("P recno price") and never acknowledged.
    bool commits(Pipe& acks, int killAt, uint64_t checkpointSize, bool withoutCommits = false) {
        setLogCheckpointSize(checkpointSize);
        if (!open("SUPPLIER"))
            return false;
        if (!area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        WorkArea& a = area();
        keepCopiesAndDieAt(killAt);
        for (int i = 1; i <= 60; ++i) {
            std::string name = "P" + std::to_string(i);
            bool commit = !withoutCommits || i % 3 == 0;
            if (withoutCommits && i % 3 == 2) {
                uint32_t r = changedRecord(i, 11);
                acks.putLine("P " + std::to_string(r) + " " + std::to_string(i));
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("PREIS", Value(Number{double(i), 2})))
                    return false;
                a.unlockAll();
                continue;
            }
            if (i % 4 == 0 && commit) {
                acks.putLine("T 0 " + name);
                if (!a.appendBlank() || !a.fieldPut("LIEFNAME", name) ||
                    !a.fieldPut("PLZ", std::to_string(i)))
                    return false;
            } else {
                uint32_t r = changedRecord(i, 7);
                // A commit changes the price too, so that a later price ended by the unlock changes
                // bytes a told unit wrote.
                if (commit)
                    acks.putLine("P " + std::to_string(r) + " " + std::to_string(1000 + i));
                acks.putLine("T " + std::to_string(r) + " " + name);
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", name) ||
                    !a.fieldPut("PLZ", std::to_string(20000 + i)) ||
                    (commit && !a.fieldPut("PREIS", Value(Number{double(1000 + i), 2}))))
                    return false;
            }
            if (commit && !a.commit())
                return false;
            if (commit)
                acks.putLine("C 0 -");
            uint32_t recno = a.recno();
            a.unlockAll();
            acks.putLine("A " + std::to_string(recno) + " " + name);
        }
        setFaultInjector({});
        return a.close();
    }

    // Two stations of the child, work areas 1 and 2 (each its own description and locks, as two
    // processes are), over records r = 1 + i * 7 % 20: the first changes r's price in place, ended by
    // the unlock alone (announced "P r price", never acknowledged); then in turn the second commits a
    // change of r's keys, the first changes r's name ended by its unlock (as durable as a commit,
    // acknowledged after it), or the second appends a record with a commit. A commit of the second
    // makes none of the first's prices durable ("C" is never said).
    bool stationsWritingInPlace(Pipe& acks, int killAt, uint64_t checkpointSize) {
        setLogCheckpointSize(checkpointSize);
        for (int n : {1, 2})
            if (!select(n) || !open("SUPPLIER", OpenOptions().setNewArea(false)) ||
                !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
        WorkArea& first = area(1);
        WorkArea& second = area(2);
        keepCopiesAndDieAt(killAt);
        for (int i = 1; i <= 60; ++i) {
            uint32_t r = changedRecord(i, 7);
            std::string name = "P" + std::to_string(i);
            acks.putLine("P " + std::to_string(r) + " " + std::to_string(i));
            if (!first.goTo(r) || !first.lockRecord(r) ||
                !first.fieldPut("PREIS", Value(Number{double(i), 2})))
                return false;
            first.unlockAll();
            WorkArea& a = i % 3 == 1 ? first : second;
            if (i % 3 == 2) {
                acks.putLine("T 0 " + name);
                if (!a.appendBlank() || !a.fieldPut("LIEFNAME", name) ||
                    !a.fieldPut("PLZ", std::to_string(i)) || !a.commit())
                    return false;
            } else {
                acks.putLine("T " + std::to_string(r) + " " + name);
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", name) ||
                    !a.fieldPut("PLZ", std::to_string(20000 + i)) || (i % 3 == 0 && !a.commit()))
                    return false;
            }
            uint32_t recno = a.recno();
            a.unlockAll();
            acks.putLine("A " + std::to_string(recno) + " " + name);
        }
        setFaultInjector({});
        return close(2) && close(1);
    }

    // Two stations of the child: the first, with both indexes, changes prices in place, ended by the
    // unlock alone (announced "P r price", never acknowledged); the second, without an index (so that
    // its appends change no key), appends records under its file lock, each ended by the unlock alone
    // or, one in three, by a commit, and acknowledged after either: an append is as durable as a
    // commit. The indexes lack the second's keys: the check builds them again.
    bool appendsWithoutIndexes(Pipe& acks, int killAt, uint64_t checkpointSize) {
        setLogCheckpointSize(checkpointSize);
        if (!select(1) || !open("SUPPLIER", OpenOptions().setNewArea(false)) || !area().addIndex("BYNAME") ||
            !area().addIndex("BYPLZ") || !select(2) || !open("SUPPLIER", OpenOptions().setNewArea(false)))
            return false;
        WorkArea& first = area(1);
        WorkArea& second = area(2);
        keepCopiesAndDieAt(killAt);
        for (int i = 1; i <= 60; ++i) {
            if (i % 2 == 1) {
                uint32_t r = changedRecord(i, 11);
                acks.putLine("P " + std::to_string(r) + " " + std::to_string(i));
                if (!first.goTo(r) || !first.lockRecord(r) ||
                    !first.fieldPut("PREIS", Value(Number{double(i), 2})))
                    return false;
                first.unlockAll();
                continue;
            }
            std::string name = "P" + std::to_string(i);
            acks.putLine("T 0 " + name);
            if (!second.lockFile() || !second.appendBlank() || !second.fieldPut("LIEFNAME", name) ||
                !second.fieldPut("PLZ", std::to_string(i)) || (i % 3 == 0 && !second.commit()))
                return false;
            uint32_t recno = second.recno();
            second.unlockAll();
            acks.putLine("A " + std::to_string(recno) + " " + name);
        }
        setFaultInjector({});
        return close(2) && close(1);
    }

    // Whether the disk kept a write no flush reached: of this file, changing the bytes [from, to)
    // (to past the file's old end when it made the file longer).
    using Keep = std::function<bool(const std::string& file, size_t from, size_t to)>;
    static bool loseAll(const std::string&, size_t, size_t) { return false; }

    // Each file's images since its last flush: as that flush found it (empty when it was never
    // flushed), then as each later write or cut left it, in order.
    std::map<std::string, std::vector<std::string>> imagesSinceFlush() {
        std::map<std::string, std::vector<std::string>> images;
        for (const auto& [file, bytes] : flushed_)
            images[file] = {bytes};
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(path("copies")))
            copies.push_back(entry.path());
        std::sort(copies.begin(), copies.end());
        for (const fs::path& c : copies) {
            std::string name = c.filename().string();
            char kind = name[7];
            std::vector<std::string>& file = images[name.substr(9)];
            if (kind == 'S')
                file.clear();
            if (file.empty() && kind != 'S')
                file.emplace_back();
            file.push_back(readFile(c.string()));
        }
        return images;
    }

    // Puts every file back as the disk kept it: as last flushed, with each later write kept when
    // keep() says so (in order, a write's own bytes only); bySector, asked of each 512-byte sector a
    // write touched on its own, as a disk keeps a sector whole or not at all.
    void loseUnflushedWrites(const Keep& keep, bool bySector = false) {
        for (auto& [f, images] : imagesSinceFlush()) {
            std::string disk = images.front();
            std::string before = disk;
            for (size_t n = 1; n < images.size(); ++n) {
                const std::string& after = images[n];
                size_t from = 0;
                while (from < after.size() && from < before.size() && after[from] == before[from])
                    ++from;
                size_t to = after.size();
                while (to > from && to <= before.size() && after[to - 1] == before[to - 1])
                    --to;
                // A write kept makes the file no longer than its own bytes reach: an earlier write
                // that made it longer may have been lost.
                // The pieces asked about: the write whole, or each sector it touched.
                std::vector<std::pair<size_t, size_t>> pieces;
                for (size_t at = from; at < to || pieces.empty(); at = bySector ? (at / 512 + 1) * 512 : to)
                    pieces.push_back({at, bySector ? std::min(to, (at / 512 + 1) * 512) : to});
                for (auto [at, end] : pieces) {
                    if (!keep(f, at, end))
                        continue;
                    if (after.size() < before.size())
                        disk.resize(after.size());
                    if (disk.size() < end)
                        disk.resize(end, '\0');
                    for (size_t i = at; i < end; ++i)
                        disk[i] = after[i];
                }
                before = after;
            }
            putBack(f, disk);
        }
    }

    // Which of a file's images since its last flush (moments: 0 as flushed, then after each write) a
    // disk kept of a sector (its number), or (sector kLength) of the file's length.
    using Moment = std::function<size_t(const std::string& file, size_t sector, size_t moments)>;
    static constexpr size_t kLength = SIZE_MAX;

    // Puts every file back as a disk keeps it through a power cut: each sector (of `sector` bytes,
    // 512 or 4096) whole as it was at one moment since the file's last flush, the sectors of a file
    // each from its own moment, and the file's length from one moment too (a length kept past the
    // bytes written there reads as zeros).
    void keepSectorsFromMoments(const Moment& moment, size_t sector = 512) {
        for (auto& [f, images] : imagesSinceFlush()) {
            std::string disk(images[moment(f, kLength, images.size())].size(), '\0');
            for (size_t at = 0; at < disk.size(); at += sector) {
                const std::string& kept = images[moment(f, at / sector, images.size())];
                if (at < kept.size())
                    for (size_t i = at; i < std::min({at + sector, kept.size(), disk.size()}); ++i)
                        disk[i] = kept[i];
            }
            putBack(f, disk);
        }
    }

    // The cuts a told unit is tried with: every write since the flush lost (cut 0), every write
    // kept (1), and from 2 on each sector from a moment of its own, drawn by `random`.
    static std::string cutName(int cut) {
        return cut == 0   ? "every write since the flush lost"
               : cut == 1 ? "every write kept"
                          : "each sector from a moment of its own, round " + std::to_string(cut);
    }
    void keepSectorsOfCut(int cut, std::mt19937& random) {
        keepSectorsFromMoments([&](const std::string&, size_t, size_t moments) -> size_t {
            if (cut < 2)
                return cut == 0 ? 0 : moments - 1;
            return std::uniform_int_distribution<size_t>(0, moments - 1)(random);
        });
    }

    // The acknowledged changes are all there, the one in flight whole or absent, every index agrees
    // with the table, and Perl reads what the engine reads (at the case's end, keepForPerl); `what`
    // names the round in a failure of Perl's reading.
    // Opens the table with both indexes, telling the errors to log, which it leaves set.
    static void openWithIndexes(ErrorLog& log) {
        setErrorHandler(log.handler());
        auto told = [&] { return log.errors.empty() ? std::string() : log.errors.back().description; };
        ASSERT_TRUE(open("SUPPLIER")) << told();
        ASSERT_TRUE(area().addIndex("BYNAME")) << told();
        ASSERT_TRUE(area().addIndex("BYPLZ")) << told();
    }

    // After the image: record 10 holds the name TOLD and the price, the name index finds it, every
    // index fits, and nobody was told an error.
    static void expectToldAtTen(double price) {
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
        WorkArea& a = area();
        ASSERT_TRUE(a.goTo(10));
        EXPECT_EQ(trimmed(std::string(a.fieldGet("LIEFNAME").text())), "TOLD");
        EXPECT_EQ(a.fieldGet("PREIS").number(), price);
        a.setOrder(1);
        EXPECT_TRUE(a.seek(Value(std::string("TOLD"))));
        EXPECT_EQ(a.checkOrders(), "");
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
    }
    void check(const std::string& inFlight, uint32_t inFlightRecno, const std::string& what) {
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("SUPPLIER")) << (log.errors.empty() ? "" : log.errors.back().description);
        for (auto [index, key] : {std::pair{"BYNAME", "LIEFNAME"}, std::pair{"BYPLZ", "PLZ"}})
            if (!area().addIndex(index)) {
                // Noted to be built again, which loses nothing: a crash while a checkpoint wrote
                // the units again kept its move of the index's version and lost the pages it wrote.
                // Or, where the appends went into no index, one that does not hold the table's last
                // state, which the check builds again anyway.
                ASSERT_TRUE((indexMayBeBuiltAgain_ || indexesLackAppends_) &&
                            log.errors.back().genCode == gen::kCorruption &&
                            log.errors.back().description.ends_with("create the index again"))
                    << log.errors.back().description;
                log.errors.clear();
                ASSERT_TRUE(area().createIndex(index, index, key));
                indexesBuiltAgain_ += indexesLackAppends_ ? 0 : 1;
            }
        WorkArea& a = area();
        if (indexesLackAppends_) {
            ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
            ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ"));
        }
        EXPECT_EQ(a.checkOrders(), "");
        uint32_t known = expected_.rbegin()->first;
        uint32_t count = a.lastRec();
        EXPECT_TRUE(count == known || (count == known + 1 && inFlightRecno == 0 && !inFlight.empty()))
            << count << " records, " << known << " acknowledged";
        // Every record counted is one a writer wrote: none of zero bytes, or of the end-of-file byte.
        std::string table = readFile(path("SUPPLIER.dbf"));
        size_t header = dbf::get16(&table[dbf::kOffHeaderLength]);
        size_t length = dbf::get16(&table[dbf::kOffRecordLength]);
        for (uint32_t r = 1; r <= count && header + r * length <= table.size(); ++r) {
            std::string record = table.substr(header + (r - 1) * length, length);
            EXPECT_TRUE((record[0] == ' ' || record[0] == '*') && record.find('\0') == std::string::npos)
                << "record " << r << " is no record a writer wrote";
        }
        std::string dump;
        for (uint32_t r = 1; r <= count; ++r) {
            ASSERT_TRUE(a.goTo(r));
            std::string name = trimmed(std::string(a.fieldGet("LIEFNAME").text()));
            auto it = expected_.find(r);
            bool isInFlight = name == inFlight && (inFlightRecno == r || (inFlightRecno == 0 && r > known));
            if (it == expected_.end()) {
                EXPECT_TRUE(name.empty() || isInFlight) << r << ": " << name;
            } else if (name != it->second) {
                EXPECT_TRUE(isInFlight) << r << ": " << name << " for " << it->second;
            }
        }
        keepForPerl(what);
        // A price changed without a commit is there or not, but no other value; a commit made
        // every price before it durable.
        for (auto& [recno, prices] : prices_) {
            ASSERT_TRUE(a.goTo(recno));
            double price = a.fieldGet("PREIS").number();
            auto committed = committedPrices_.find(recno);
            size_t from = committed == committedPrices_.end() ? 0 : committed->second;
            bool allowed = (committed == committedPrices_.end() && price == 0) ||
                           std::find(prices.begin() + long(from), prices.end(), price) != prices.end();
            EXPECT_TRUE(allowed) << recno << ": " << price;
        }
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    }

    // Perl's XBase reads the records and keys the open area reads.
    void expectPerlReadsTheSame() {
        EXPECT_EQ(runProgram(
                      {"perl", "-e", kPerlDump, path("SUPPLIER.dbf"), path("BYNAME.ntx"), path("BYPLZ.ntx")}),
                  engineDump());
    }

    // Keeps the files with what the open area reads, for Perl to read at the case's end: one Perl
    // for all rounds instead of one a round, whose start costs more than the round's own check.
    void keepForPerl(const std::string& what) {
        std::string folder = kept_.path() + "/" + std::to_string(perlRounds_.size());
        fs::create_directories(folder);
        // Read as another program would, without hanging on this process's own lease of the table.
        for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "BYPLZ.ntx"})
            writeFile(folder + "/" + f, readFile(path(f)));
        perlRounds_.push_back({what, engineDump()});
    }

    // Perl reads each round kept as the engine read it.
    void expectPerlReadsTheKept() {
        if (perlRounds_.empty())
            return;
        std::vector<std::string> argv = {
            "perl", "-e",
            std::string("my @all = @ARGV;\nwhile (@all) {\nlocal @ARGV = splice(@all, 0, "
                        "3);\nprint \"=\\n\";\n") +
                kPerlDump + "}\n"};
        for (size_t i = 0; i < perlRounds_.size(); ++i)
            for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "BYPLZ.ntx"})
                argv.push_back(kept_.path() + "/" + std::to_string(i) + "/" + f);
        std::istringstream out(runProgram(argv));
        std::vector<std::string> dumps;
        for (std::string line; std::getline(out, line);) {
            if (line == "=")
                dumps.emplace_back();
            else if (!dumps.empty())
                dumps.back() += line + "\n";
        }
        ASSERT_EQ(dumps.size(), perlRounds_.size());
        for (size_t i = 0; i < perlRounds_.size(); ++i)
            EXPECT_EQ(dumps[i], perlRounds_[i].second) << perlRounds_[i].first;
        perlRounds_.clear();
    }

    void TearDown() override {
        expectPerlReadsTheKept();
        runOn(thisMachineNow());
        laySectorsOf(0);
        DbTest::TearDown();
    }

    // The records and keys the open area reads, as kPerlDump writes them.
    std::string engineDump() {
        WorkArea& a = area();
        std::string dump;
        for (uint32_t r = 1; r <= a.lastRec(); ++r) {
            if (!a.goTo(r))
                return dump + "record " + std::to_string(r) + " not read\n";
            dump += "R|" + std::to_string(r) + (a.isDeleted() ? "|1|" : "|0|") +
                    trimmed(std::string(a.fieldGet("LIEFNAME").text())) +
                    "|" + trimmed(std::string(a.fieldGet("PLZ").text())) + "|\n";
        }
        for (int order = 1; order <= 2; ++order) {
            a.setOrder(order);
            for (a.goTop(); !a.eof(); a.skip())
                dump += "I|" + std::string(a.fieldGet(order == 1 ? "LIEFNAME" : "PLZ").text()) + "|" +
                        std::to_string(a.recno()) + "\n";
        }
        return dump;
    }

    // What the child does until it is killed.
    enum class Work { Commits, UnlockedChanges, TwoStationsWritingInPlace, AppendsWithoutIndexes };

    // Rounds killed at a random operation up to lastOperation, each sector of each file kept from a
    // random moment since its last flush, the log checkpointed small and large in turn, the disk's
    // sectors of 512 bytes and of 4096 in turn; VOROVOZ_CRASH_ROUNDS sets how many (12).
    void randomRounds(unsigned seed, int lastOperation, Work work) {
        std::mt19937 random(seed);
        const char* v = std::getenv("VOROVOZ_CRASH_ROUNDS");
        int rounds = v && std::atoi(v) > 0 ? std::atoi(v) : 12;
        for (int r = 0; r < rounds; ++r) {
            int killAt = 1 + int(random() % unsigned(lastOperation));
            uint64_t checkpointSize = r % 2 == 0 ? 6000 : 64 * 1024;
            size_t sector = r % 4 < 2 ? 512 : 4096;
            laySectorsOf(sector);
            SCOPED_TRACE("round " + std::to_string(r) + ", killed at operation " + std::to_string(killAt) +
                         ", sectors of " + std::to_string(sector) + " bytes");
            bool ranThrough = false;
            round(
                killAt, checkpointSize,
                [&] {
                    keepSectorsFromMoments([&](const std::string&, size_t, size_t n) { return random() % n; },
                                           sector);
                },
                ranThrough, work);
            if (HasFailure())
                return;
        }
    }

    // One round: the child killed at killAt, the files then put back as crash() says; then two
    // stations open the table at once, when twoOpeners says so, before the check.
    void round(int killAt, uint64_t checkpointSize, const std::function<void()>& crash, bool& ranThrough,
               Work work = Work::Commits, bool twoOpeners = false, bool moved = false) {
        makeSuppliersAndNoCopies();
        prices_.clear();
        committedPrices_.clear();
        Pipe acks;
        indexesLackAppends_ = work == Work::AppendsWithoutIndexes;
        pid_t child = spawn([&] {
            acks.closeRead();
            if (work == Work::AppendsWithoutIndexes)
                return appendsWithoutIndexes(acks, killAt, checkpointSize);
            return work == Work::TwoStationsWritingInPlace
                       ? stationsWritingInPlace(acks, killAt, checkpointSize)
                       : commits(acks, killAt, checkpointSize, work == Work::UnlockedChanges);
        });
        acks.closeWrite();
        std::string inFlight;
        uint32_t inFlightRecno = 0;
        while (auto line = acks.getLine()) {
            std::istringstream in(*line);
            char kind;
            uint32_t recno;
            std::string name;
            in >> kind >> recno >> name;
            if (kind == 'P') {
                prices_[recno].push_back(std::stod(name));
            } else if (kind == 'C') {
                for (auto& [r, prices] : prices_)
                    committedPrices_[r] = prices.size() - 1;
            } else if (kind == 'T') {
                inFlight = name;
                inFlightRecno = recno;
            } else {
                expected_[recno] = name;
                inFlight.clear();
            }
        }
        int status = waitForChild(child);
        ranThrough = WIFEXITED(status);
        ASSERT_TRUE(WIFSIGNALED(status) || (ranThrough && WEXITSTATUS(status) == 0)) << status;
        if (ranThrough)
            return;
        crash();
        if (moved)
            moveTheFolder();
        if (twoOpeners)
            openTwoAtOnce();
        check(inFlight, inFlightRecno, "killed at operation " + std::to_string(killAt));
    }

    // The data folder moves (or is copied elsewhere, the original gone): its log's units are written
    // again into the files beside it.
    void moveTheFolder() {
        std::string to = dir_ == data_.path() ? elsewhere_ / "data" : data_.path();
        fs::rename(dir_, to);
        dir_ = to;
        settings::setDefaultPath(dir_);
    }

    // Two stations open the table at once after the crash. The first writes the log's units again
    // and stops at its first write (the fault hook) until the second has come to wait for it: the
    // second must wait, not open beside a table still being written and take its log for empty;
    // it then commits a change of its own after the units written again, while the first still has
    // the table open.
    void openTwoAtOnce() {
        Pipe firstSays, firstGoes;
        pid_t first = spawn([&] {
            firstSays.closeRead();
            firstGoes.closeWrite();
            bool stopped = false;
            setFaultInjector([&](const char* op, const std::string&) {
                if (!stopped && std::string(op) == "write") {
                    stopped = true;
                    firstSays.putLine("R");
                    firstGoes.get();
                }
                return true;
            });
            if (!open("SUPPLIER"))
                return false;
            setFaultInjector({});
            firstSays.putLine("O");
            firstGoes.get();
            return close();
        });
        firstSays.closeWrite();
        firstGoes.closeRead();
        auto firstLine = firstSays.getLine();
        ASSERT_TRUE(firstLine.has_value()) << "the first opener failed";
        // Nothing written at the open: no log was left to write again.
        bool replaying = *firstLine == "R";
        Pipe secondSays;
        pid_t second = spawn([&] {
            secondSays.closeRead();
            firstSays.closeRead();
            firstGoes.closeWrite();
            setFaultInjector([&](const char* op, const std::string&) {
                if (std::string(op) == "wait")
                    secondSays.putLine("W");
                return true;
            });
            if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
            setFaultInjector({});
            secondSays.putLine("O");
            WorkArea& a = area();
            if (!a.goTo(1) || !a.lockRecord(1) || !a.fieldPut("LIEFNAME", std::string("SECOND")) ||
                !a.commit())
                return false;
            secondSays.putLine("A 1 SECOND");
            return close();
        });
        secondSays.closeWrite();
        if (replaying) {
            EXPECT_EQ(secondSays.getLine().value_or("gone"), "W")
                << "the second opener did not wait for the first one's writing the log again";
            firstGoes.put('g');
            EXPECT_EQ(firstSays.getLine().value_or("gone"), "O");
        }
        while (auto line = secondSays.getLine()) {
            if ((*line)[0] != 'A')
                continue;
            std::istringstream in(*line);
            char kind;
            uint32_t recno;
            std::string name;
            in >> kind >> recno >> name;
            expected_[recno] = name;
        }
        EXPECT_EQ(exitStatus(second), 0) << "the second opener";
        firstGoes.put('c');
        EXPECT_EQ(exitStatus(first), 0) << "the first opener";
    }

    bool everyRunAlike_ = false;
    // Whether the round's appends went into no index, which the check then builds again.
    bool indexesLackAppends_ = false;
    // Whether the check takes an index noted to be built again, and how many it built.
    bool indexMayBeBuiltAgain_ = false;
    int indexesBuiltAgain_ = 0;
    // The files of each round checked, and what the engine read of them, for Perl at the case's end.
    testing_files::ScratchDir kept_{"dbtest-perl", inMemory()};
    std::vector<std::pair<std::string, std::string>> perlRounds_;  // {the round, the engine's dump}
    std::map<std::string, std::string> flushed_;
    std::map<uint32_t, std::string> expected_;
    std::map<uint32_t, std::vector<double>> prices_;  // the prices written to a record without a commit
    std::map<uint32_t, size_t> committedPrices_;      // the first of them a commit has made durable
};

// A batch too big for one write (a bulk load) logs its record in pieces, the header last. Killed
// after the log's flush, before or among its writes in place, with every unflushed write lost, it is
// completed from the log by the next opener.
TEST_F(PowerLossTest, ABulkLoadKilledAfterItsLogFlushIsCompletedFromTheLog) {
    constexpr int kLoaded = 12000;
    for (int afterFlush : {1, 2, 5}) {
        SCOPED_TRACE("killed at operation " + std::to_string(afterFlush) + " after the log's flush");
        makeSuppliersAndNoCopies();
        pid_t child = spawn([&] {
            runUntilTheCrash();
            if (!openAndLoad(kLoaded))
                return false;
            WorkArea& a = area();
            Copies copies(path("copies"));
            std::string written;
            int countdown = 0;
            setFaultInjector([&](const char* op, const std::string& p) {
                if (!written.empty())
                    copies.keep('W', written);
                written.clear();
                if (countdown > 0 && --countdown == 0)
                    ::raise(SIGKILL);
                std::string o = op;
                if (!tracked(p))
                    return true;
                if (o == "sync") {
                    copies.keep('S', p);
                    if (p.ends_with("-log"))
                        countdown = afterFlush;
                } else if (o == "write" || o == "truncate" || o == "create") {
                    written = p;
                }
                return true;
            });
            a.commit();
            return false;  // not killed: the test did not reach its point
        });
        int status = waitForChild(child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        loseUnflushedWrites(loseAll);
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().addIndex("BYPLZ"));
        EXPECT_EQ(area().lastRec(), uint32_t(kRecords + kLoaded));
        EXPECT_EQ(area().checkOrders(), "");
        area().setOrder(1);
        EXPECT_TRUE(area().seek(Value(std::string("B") + std::to_string(kLoaded))));
        EXPECT_EQ(area().recno(), uint32_t(kRecords + kLoaded));
        ASSERT_TRUE(close());
    }
}

// The log reaches past its last record (it is grown ahead with zeros, and a checkpoint leaves the
// records before it in place). Whatever follows the last whole record must end the log on replay:
// zeros, a record cut short by the crash, or a record of the same log that is not the next unit.
// But a log that ends before a durable unit the table's header names (a record damaged in the
// middle, the file cut short) would, written again, put older images over the newer files: nothing
// of it is written, and the table is refused as damaged.
TEST_F(PowerLossTest, WhateverFollowsTheLastWholeRecordEndsTheLog) {
    auto recordLength = [](const std::string& log, size_t at) {
        uint64_t body = 0;
        std::memcpy(&body, log.data() + at + 16, 8);
        return size_t(40 + body);
    };
    struct Tail {
        const char* what;
        // The log and where its three records begin.
        std::function<void(std::string& log, size_t first, size_t second, size_t third)> make;
        bool endsEarly = false;  // before the last unit, with the files as the child left them
    };
    const Tail tails[] = {
        {"zeros", [&](std::string& log, size_t, size_t,
                      size_t third) { std::fill(log.begin() + long(third), log.end(), '\0'); }},
        {"the last record cut short",
         [&](std::string& log, size_t, size_t, size_t third) {
             size_t end = third + recordLength(log, third);
             std::fill(log.begin() + long(third + (end - third) / 2), log.begin() + long(end), '\0');
         }},
        {"an earlier record of the log",
         [&](std::string& log, size_t first, size_t, size_t third) {
             std::string earlier = log.substr(first, recordLength(log, first));
             log.replace(third, earlier.size(), earlier);
         }},
        {"a record in the middle damaged",
         [&](std::string& log, size_t, size_t second, size_t) {
             size_t at = second + recordLength(log, second) - 3;
             log[at] = char(log[at] ^ 0x20);
         },
         true},
        {"the log cut short before the last unit",
         [&](std::string& log, size_t, size_t second, size_t) { log.resize(second); }, true},
    };
    for (const Tail& tail : tails) {
        SCOPED_TRACE(tail.what);
        makeSuppliers();
        pid_t child = spawn([&] {
            runUntilTheCrash();
            if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
            WorkArea& a = area();
            for (uint32_t r = 1; r <= 3; ++r) {
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", "P" + std::to_string(r)) ||
                    !a.commit())
                    return false;
                a.unlockAll();
            }
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
        std::string log = readFile(path("SUPPLIER.dbf-log"));
        const size_t first = 512;
        const size_t second = first + recordLength(log, first);
        const size_t third = second + recordLength(log, second);
        ASSERT_GT(log.size(), third + recordLength(log, third)) << "not grown ahead of its records";
        tail.make(log, first, second, third);
        writeFile(path("SUPPLIER.dbf-log"), log);
        if (tail.endsEarly) {
            // The disk kept every write in place; the log lost what made it whole.
            std::map<std::string, std::string> before;
            for (const char* f : kFiles)
                before[f] = readFile(path(f));
            ErrorLog errors;
            setErrorHandler(errors.handler());
            EXPECT_FALSE(open("SUPPLIER"));
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_EQ(errors.errors.front().genCode, gen::kCorruption) << errors.errors.front().description;
            setErrorHandler({});
            closeAll();
            for (const char* f : kFiles)
                EXPECT_TRUE(readFile(path(f)) == before[f]) << f << " was written";
            continue;
        }
        // The machine lost every write in place since the last flush of the files; the log, three
        // commits, was flushed.
        for (const auto& [file, bytes] : flushed_)
            if (file != "SUPPLIER.dbf-log")
                putBack(file, bytes);
        expected_[1] = "P1";
        expected_[2] = "P2";
        check("", 0, tail.what);
    }
}

// A bulk load's records and new index pages go past the files' old ends directly, flushed before the
// log's record of the rest (the header, the pages that come to point to them). Killed at each
// operation of its commit with every unflushed write lost, the load is whole or absent.
TEST_F(PowerLossTest, ABulkLoadWrittenPastTheOldEndsIsWholeOrAbsent) {
    constexpr int kLoaded = 3000;
    uint64_t directSize = setLogDirectSize(1);
    bool ranThrough = false;
    for (int killAt = 1; !ranThrough && !HasFailure(); ++killAt) {
        SCOPED_TRACE("killed at operation " + std::to_string(killAt) + " of the commit");
        makeSuppliersAndNoCopies();
        pid_t child = spawn([&] {
            if (!openAndLoad(kLoaded))
                return false;
            keepCopiesAndDieAt(killAt);
            return area().commit();
        });
        int status = waitForChild(child);
        ranThrough = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(ranThrough || WIFSIGNALED(status)) << status;
        if (ranThrough)
            break;
        loseUnflushedWrites(loseAll);
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().addIndex("BYPLZ"));
        EXPECT_EQ(area().checkOrders(), "");
        uint32_t count = area().lastRec();
        EXPECT_TRUE(count == uint32_t(kRecords) || count == uint32_t(kRecords + kLoaded)) << count;
        area().setOrder(1);
        EXPECT_EQ(area().seek(Value(std::string("B") + std::to_string(kLoaded))), count > uint32_t(kRecords));
        expectPerlReadsTheSame();
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
    }
    setLogDirectSize(directSize);
    EXPECT_TRUE(ranThrough);
}

// Appends committed one after another, each unit writing its record and the end-of-file byte after
// it where the next one's record begins; then a power cut that keeps the table's length but none of
// the bytes written since its last flush: the file ends in zeros from the first appended record on.
// The log holds every append, and the next opener writes them all again, whatever the zeros where
// an earlier unit's end-of-file byte lay.
TEST_F(PowerLossTest, CommittedAppendsAreCompletedWhenTheDiskKeptTheLengthButNotTheBytes) {
    for (int appends : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(appends) + " appends");
        makeSuppliersAndNoCopies();
        pid_t child = spawn([&] {
            if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
            keepCopiesAndDieAt(kNever);
            WorkArea& a = area();
            for (int i = 1; i <= appends; ++i) {
                if (!a.appendBlank() || !a.fieldPut("LIEFNAME", "B" + std::to_string(i)) ||
                    !a.fieldPut("PLZ", std::to_string(30000 + i)) || !a.commit())
                    return false;
                a.unlockAll();
            }
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
        keepSectorsFromMoments([](const std::string& file, size_t sector, size_t moments) {
            return file == "SUPPLIER.dbf" && sector == kLength ? moments - 1 : 0;
        });
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
        WorkArea& a = area();
        ASSERT_EQ(a.lastRec(), uint32_t(kRecords + appends));
        for (int i = 1; i <= appends; ++i) {
            ASSERT_TRUE(a.goTo(uint32_t(kRecords + i)));
            EXPECT_EQ(trimmed(std::string(a.fieldGet("LIEFNAME").text())), "B" + std::to_string(i));
        }
        EXPECT_EQ(a.checkOrders(), "");
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
        EXPECT_EQ(readFile(path("SUPPLIER.dbf")).back(), dbf::kEndOfFile);
    }
}

// A station changes record 10's price in place (no key, ended by the unlock: no log holds it, and
// nothing flushes it yet); then a change of the same record is told: another station's commit, or
// the same station's change of its name ended by the unlock (as durable as a commit), of the name
// alone or of the price again too. The machine then loses every write since the table's last flush,
// the write in place with them. The told change is completed from the log, with the price it found
// or wrote, never taken for another program's write: no index is refused.
TEST_F(PowerLossTest, AToldChangeAfterAWriteInPlaceOfTheSameRecordIsCompletedWhenTheMachineLostBoth) {
    struct Case {
        const char* what;
        int station;  // the work area of the told change: 2 another station
        bool commit;
        bool priceAgain;
    };
    const Case cases[] = {
        {"another station commits the name", 2, true, false},
        {"another station commits the name and the price", 2, true, true},
        {"the same station changes the name, ended by the unlock", 1, false, false},
        {"the same station changes the name and the price, ended by the unlock", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSuppliersAndNoCopies();
        pid_t child = spawn([&] {
            for (int n : {1, 2})
                if (!select(n) || !open("SUPPLIER", OpenOptions().setNewArea(false)) ||
                    !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                    return false;
            keepCopiesAndDieAt(kNever);
            WorkArea& first = area(1);
            if (!first.goTo(10) || !first.lockRecord(10) || !first.fieldPut("PREIS", Value(Number{5, 2})))
                return false;
            first.unlockAll();
            WorkArea& a = area(c.station);
            if (!a.goTo(10) || !a.lockRecord(10) ||
                (c.priceAgain && !a.fieldPut("PREIS", Value(Number{7, 2}))) ||
                !a.fieldPut("LIEFNAME", std::string("TOLD")) || (c.commit && !a.commit()))
                return false;
            a.unlockAll();
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
        keepSectorsFromMoments([](const std::string&, size_t, size_t) { return 0; });
        ASSERT_NO_FATAL_FAILURE(expectToldAtTen(c.priceAgain ? 7 : 5));
        if (HasFailure())
            return;
    }
}

// A reader holds read locks over the whole span of the session locks, so a station gets none and
// nothing tells whether it is alive. Such a station, on another machine or on this one before a
// restart, commits record 10's name and price (told) and its machine loses its power: the disk keeps
// the table's header as the unit's last write left it (the unit named, its mark cleared), and of
// every other write only what a flush reached. The next opener does not write a finished unit of
// such a station again (another program may have edited its values since), so the unit's writes must
// be on the disk by then: the name and price are there, and the index finds the name.
TEST_F(PowerLossTest, AFinishedUnitOfAStationWithoutASessionLockIsOnTheDiskBeforeItsHeader) {
    struct Case {
        const char* what;
        Machine machine;
    };
    const Case cases[] = {
        {"another machine", anotherMachine("B")},
        {"this machine before a restart", {"", "the run that crashed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSuppliersAndNoCopies();
        std::optional<LockHolder> reader;
        reader.emplace(path("SUPPLIER.dbf"), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(reader->held);
        pid_t child = spawn([&] {
            if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
            keepCopiesAndDieAt(kNever);
            runOn(c.machine);
            WorkArea& a = area();
            if (!a.goTo(10) || !a.lockRecord(10) || !a.fieldPut("LIEFNAME", std::string("TOLD")) ||
                !a.fieldPut("PREIS", Value(Number{1111, 2})) || !a.commit())
                return false;
            a.unlockAll();
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
        reader.reset();
        loseUnflushedWrites([](const std::string& file, size_t from, size_t) {
            return file == "SUPPLIER.dbf" && from < dbf::kHeaderSize;
        });
        ASSERT_NO_FATAL_FAILURE(expectToldAtTen(1111));
        if (HasFailure())
            return;
    }
}

// A station with its session lock commits record 10's name and price (told), then record 12's price,
// and is killed: after each unit's record the log holds the note that the station finished it, which
// no flush reaches. The machine then loses its power, the disk keeping every sector of each file from
// any moment since its last flush (the note kept or lost, the table's header of either unit or of
// none). After the restart both units are written again as before, the note notwithstanding: the
// name and prices are there, the index finds the name, and Perl reads the same.
TEST_F(PowerLossTest, UnitsNotedFinishedAreWrittenAgainAfterAPowerCutWhateverTheDiskKept) {
    makeSuppliersAndNoCopies();
    Pipe told;
    pid_t child = spawn([&] {
        told.closeRead();
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        keepCopiesAndDieAt(kNever);
        WorkArea& a = area();
        if (!a.goTo(10) || !a.lockRecord(10) || !a.fieldPut("LIEFNAME", std::string("TOLD")) ||
            !a.fieldPut("PREIS", Value(Number{1111, 2})) || !a.commit())
            return false;
        a.unlockAll();
        if (!a.goTo(12) || !a.lockRecord(12) || !a.fieldPut("PREIS", Value(Number{1212, 2})) || !a.commit())
            return false;
        a.unlockAll();
        told.putLine("told");
        ::raise(SIGKILL);
        return false;
    });
    told.closeWrite();
    ASSERT_EQ(told.getLine().value_or("gone"), "told");
    ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
    std::mt19937 random(20261219);
    for (int cut = 0; cut < 24; ++cut) {
        SCOPED_TRACE(cutName(cut));
        keepSectorsOfCut(cut, random);
        ASSERT_NO_FATAL_FAILURE(expectToldAtTen(1111));
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
        ASSERT_TRUE(area().goTo(12));
        EXPECT_EQ(area().fieldGet("PREIS").number(), 1212);
        expectPerlReadsTheSame();
        setErrorHandler({});
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A station B of another machine opens while a reader holds read locks over the whole span of the
// session locks (it gets none); the reader lets go and station C opens (it gets one). B changes record
// 10's name and price in one unit and is killed at its first write to an index: the table holds the
// new values, the index the old key. C's next commit (record 5's price) completes B's unit first, as
// the next taker of the header lock, and C's machine then loses its power: the disk keeps the table's
// header as C's last write left it (B's unit finished), and of every other write only what a flush
// reached. A finished unit of B is not written again, so its completion must be on the disk by then:
// the next opener finds B's name under its key, and C's price.
TEST_F(PowerLossTest, AUnitOfAStationWithoutASessionLockIsOnTheDiskOnceAnotherCompletedIt) {
    makeSuppliersAndNoCopies();
    std::optional<LockHolder> reader;
    reader.emplace(path("SUPPLIER.dbf"), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
    ASSERT_TRUE(reader->held);
    Pipe bOpened, bGo, cOpened, cGo;
    pid_t b = spawn([&] {
        bOpened.closeRead();
        bGo.closeWrite();
        runOn(anotherMachine("B"));
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        bOpened.putLine("open");
        if (bGo.getLine().value_or("") != "go")
            return false;
        WorkArea& a = area();
        if (!a.goTo(10) || !a.lockRecord(10) || !a.fieldPut("LIEFNAME", std::string("TOLD")) ||
            !a.fieldPut("PREIS", Value(Number{1111, 2})))
            return false;
        dieAtTheUnitsFirstIndexWrite();
        a.commit();
        return false;
    });
    bOpened.closeWrite();
    bGo.closeRead();
    ASSERT_EQ(bOpened.getLine().value_or("gone"), "open");
    reader.reset();
    pid_t c = spawn([&] {
        cOpened.closeRead();
        cGo.closeWrite();
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        cOpened.putLine("open");
        if (cGo.getLine().value_or("") != "go")
            return false;
        keepCopiesAndDieAt(kNever);
        WorkArea& a = area();
        if (!a.goTo(5) || !a.lockRecord(5) || !a.fieldPut("PREIS", Value(Number{555, 2})) || !a.commit())
            return false;
        a.unlockAll();
        ::raise(SIGKILL);
        return false;
    });
    cOpened.closeWrite();
    cGo.closeRead();
    ASSERT_EQ(cOpened.getLine().value_or("gone"), "open");
    bGo.putLine("go");
    ASSERT_TRUE(WIFSIGNALED(waitForChild(b)));
    ASSERT_EQ(recordBytes(path("SUPPLIER.dbf"), 10).substr(1, 4), "TOLD") << "B wrote no table record";
    // What B's machine wrote is on the disk; C's machine loses what no flush of C's reached.
    for (const char* f : kFiles)
        if (fs::exists(path(f)))
            flushed_[f] = readFile(path(f));
    cGo.putLine("go");
    ASSERT_TRUE(WIFSIGNALED(waitForChild(c)));
    loseUnflushedWrites([](const std::string& file, size_t from, size_t) {
        return file == "SUPPLIER.dbf" && from < dbf::kHeaderSize;
    });
    ErrorLog log;
    ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(10));
    EXPECT_EQ(trimmed(std::string(a.fieldGet("LIEFNAME").text())), "TOLD");
    EXPECT_EQ(a.fieldGet("PREIS").number(), 1111);
    ASSERT_TRUE(a.goTo(5));
    EXPECT_EQ(a.fieldGet("PREIS").number(), 555);
    a.setOrder(1);
    EXPECT_TRUE(a.seek(Value(std::string("TOLD"))));
    EXPECT_EQ(a.recno(), 10u);
    EXPECT_EQ(a.checkOrders(), "");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    setErrorHandler({});
    ASSERT_TRUE(close());
}

// Another program built BYNAME again into the same file (a header of its own: version 1, the bytes it
// does not know zeroed). A station's first commit into it, a change of a name, is told; then the
// machine loses every write since the last flush. The file's new identity, which the log's unit
// carries, reached the disk before the unit's record: the told commit is completed into the index,
// which is not refused, and Perl reads the name under its key.
TEST_F(PowerLossTest, AFirstCommitIntoAnIndexAnotherProgramWroteIsCompletedAfterThePowerWent) {
    makeSuppliersAndNoCopies();
    std::string tools = readFile(path("BYNAME.ntx"));
    ntx::put16(&tools[ntx::kVersionAt], 1);
    std::fill(tools.begin() + ntx::kIdentityAt, tools.begin() + ntx::kChangeCountAt + 4, '\0');
    writeFile(path("BYNAME.ntx"), tools);
    flushed_["BYNAME.ntx"] = tools;
    Pipe told;
    pid_t child = spawn([&] {
        told.closeRead();
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        keepCopiesAndDieAt(kNever);
        WorkArea& a = area();
        if (!a.goTo(7) || !a.lockRecord(7) || !a.fieldPut("LIEFNAME", std::string("TOLD")) || !a.commit())
            return false;
        told.putLine("told");
        ::raise(SIGKILL);
        return false;
    });
    told.closeWrite();
    ASSERT_EQ(told.getLine().value_or("gone"), "told");
    ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
    loseUnflushedWrites(loseAll);
    ErrorLog log;
    ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
    WorkArea& a = area();
    a.setOrder(1);
    EXPECT_TRUE(a.seek(Value(std::string("TOLD"))));
    EXPECT_EQ(a.recno(), 7u);
    EXPECT_EQ(a.checkOrders(), "");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    setErrorHandler({});
    expectPerlReadsTheSame();
    ASSERT_TRUE(close());
}

// BYNAME is unique, as another program laid it (its flag), and built again here: INIT1 is filed once,
// under record 1, though record 3 gives it too. A station's told commit renames record 1, deletes
// record 3 and appends ANTON in one unit under the file lock; then the machine loses its power, the
// disk keeping every sector of each file from any moment since its last flush (every write lost,
// every write kept, and mixes of the two). The next open completes the unit: INIT1 is filed under
// record 3, each key of the table once, the indexes fit the table, and Perl reads the same.
TEST_F(PowerLossTest, AToldRenameOfAUniqueKeysHolderLeavesItsKeyFiledWhateverTheDiskKept) {
    makeSuppliersAndNoCopies();
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)) && area().goTo(3) &&
                area().fieldPut("LIEFNAME", std::string("INIT1")) && area().commit() && close());
    std::string flagged = readFile(path("BYNAME.ntx"));
    flagged[ntx::kUniqueAt] = 1;
    writeFile(path("BYNAME.ntx"), flagged);
    ErrorLog refused;
    setErrorHandler(refused.handler());
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
    EXPECT_FALSE(area().addIndex("BYNAME")) << "a unique index filing INIT1 twice was taken up";
    setErrorHandler({});
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME") && close());
    ASSERT_EQ(readFile(path("BYNAME.ntx"))[ntx::kUniqueAt], 1) << "built again without the flag";
    ASSERT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    for (const char* f : kFiles)
        if (fs::exists(path(f)))
            flushed_[f] = readFile(path(f));

    Pipe told;
    pid_t child = spawn([&] {
        told.closeRead();
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        keepCopiesAndDieAt(kNever);
        WorkArea& a = area();
        if (!a.lockFile() || !a.goTo(1) || !a.fieldPut("LIEFNAME", std::string("MUELLER")) || !a.goTo(3) ||
            !a.deleteMark() || !a.appendBlank() || !a.fieldPut("LIEFNAME", std::string("ANTON")) ||
            !a.commit())
            return false;
        told.putLine("told");
        ::raise(SIGKILL);
        return false;
    });
    told.closeWrite();
    ASSERT_EQ(told.getLine().value_or("gone"), "told");
    ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));

    std::mt19937 random(20261218);
    for (int cut = 0; cut < 24; ++cut) {
        SCOPED_TRACE(cutName(cut));
        keepSectorsOfCut(cut, random);
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
        WorkArea& a = area();
        EXPECT_EQ(a.lastRec(), uint32_t(kRecords + 1));
        ASSERT_TRUE(a.goTo(1));
        EXPECT_EQ(trimmed(std::string(a.fieldGet("LIEFNAME").text())), "MUELLER");
        ASSERT_TRUE(a.goTo(3));
        EXPECT_TRUE(a.isDeleted());
        a.setOrder(1);
        EXPECT_TRUE(a.seek(Value(std::string("INIT1"))));
        EXPECT_EQ(a.eof() ? 0u : a.recno(), 3u);
        EXPECT_TRUE(a.seek(Value(std::string("ANTON"))));
        EXPECT_EQ(a.eof() ? 0u : a.recno(), uint32_t(kRecords + 1));
        EXPECT_EQ(a.checkOrders(), "");
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        expectPerlReadsTheSame();
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// Station C opens the table. Station B of this machine sets the postcodes of records 7 and 9 under
// its file lock and is killed once its unit's mark is in the table and before any of its records;
// another program sets record 7's postcode; the disk flushes all of it. C's told commit of record 8's
// postcode completes B's unit over the program's postcode, tells it, and empties the log right after;
// then the machine loses its power, each sector of each file kept from any moment since its last
// flush. The next open finds C's commit and B's unit whole (record 7 as B set it, as the box said),
// the indexes fitting, and the record written over told by C or by the next station, never more
// than once beside C's.
TEST_F(PowerLossTest, AUnitCompletedOverAnotherProgramsWriteStaysCompletedWhateverTheDiskKept) {
    makeSuppliersAndNoCopies();
    Pipe opened, go, told;
    pid_t c = spawn([&] {
        opened.closeRead();
        go.closeWrite();
        told.closeRead();
        setNoticeHandler([&told](const Error& e) {
            if (e.genCode == gen::kForeignChangeReplaced)
                told.putLine("heard " + std::to_string(e.count));
        });
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        opened.put('o');
        if (go.get() != 'g')
            return false;
        keepCopiesAndDieAt(kNever);
        WorkArea& a = area();
        if (!a.goTo(8) || !a.lockRecord(8) || !a.fieldPut("PLZ", std::string("88888")) || !a.commit())
            return false;
        told.putLine("saved");
        ::raise(SIGKILL);
        return false;
    });
    opened.closeWrite();
    go.closeRead();
    told.closeWrite();
    ASSERT_EQ(opened.get(), 'o') << "C did not open the table";
    pid_t b = spawn([&] {
        if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
            return false;
        WorkArea& a = area();
        if (!a.lockFile() || !a.goTo(7) || !a.fieldPut("PLZ", std::string("77777")) || !a.goTo(9) ||
            !a.fieldPut("PLZ", std::string("99999")))
            return false;
        setFaultInjector([logged = false, tableWrites = 0](const char* operation,
                                                           const std::string& file) mutable {
            if (std::string(operation) != "write")
                return true;
            logged = logged || file.ends_with("-log");
            if (logged && file.ends_with(".dbf") && ++tableWrites == 2)
                ::raise(SIGKILL);
            return true;
        });
        return a.commit();
    });
    ASSERT_TRUE(WIFSIGNALED(waitForChild(b))) << "B was not killed in its unit";
    ASSERT_NE(readFile(path("SUPPLIER.dbf"))[dbf::kOffIncomplete], '\0') << "B's unit left no mark";
    changeFieldAsAnotherTool(path("SUPPLIER.dbf"), 7, 11, "55555");
    for (const char* f : kFiles)
        if (fs::exists(path(f)))
            flushed_[f] = readFile(path(f));
    go.put('g');
    int heardByC = 0;
    bool saved = false;
    while (std::optional<std::string> line = told.getLine()) {
        if (line->starts_with("heard "))
            heardByC += std::stoi(line->substr(6));
        saved = saved || *line == "saved";
    }
    ASSERT_TRUE(WIFSIGNALED(waitForChild(c)));
    ASSERT_TRUE(saved) << "C's commit failed";
    EXPECT_EQ(heardByC, 1);

    std::mt19937 random(20261219);
    for (int cut = 0; cut < 24; ++cut) {
        SCOPED_TRACE(cutName(cut));
        keepSectorsOfCut(cut, random);
        NoticeLog notices;
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openWithIndexes(log));
        WorkArea& a = area();
        for (auto [recno, plz] : {std::pair(7u, "77777"), std::pair(8u, "88888"), std::pair(9u, "99999")}) {
            ASSERT_TRUE(a.goTo(recno));
            EXPECT_EQ(std::string(a.fieldGet("PLZ").text()), plz) << "record " << recno;
        }
        EXPECT_EQ(a.checkOrders(), "");
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        expectPerlReadsTheSame();
        ASSERT_TRUE(close());
        EXPECT_LE(notices.recordsWrittenOver(), 1u) << "told more than once beside C";
        if (HasFailure())
            return;
    }
}

// TORN: a name of nameWidth, a number N of four digits and a code S (129 bytes of header, records
// of nameWidth + 7 bytes), so that one record crosses `boundary`, the end of a sector of the disk,
// inside its number; closed and flushed, no log.
class TornSectorTest : public PowerLossTest {
protected:
    static constexpr uint64_t kTornHeader = 129;

    // The crossing record's number; `before` records precede the first the test writes (it, or the
    // appends that end with it).
    uint32_t makeTorn(uint32_t nameWidth, uint64_t boundary, uint32_t before) {
        length_ = nameWidth + 7;
        uint32_t crossing = uint32_t((boundary - kTornHeader) / length_) + 1;
        uint64_t inRecord = boundary - offsetOf(crossing);
        // The sector's end splits the number: its first digits in one sector, its last in the next.
        EXPECT_GE(inRecord, nameWidth + 2u);
        EXPECT_LE(inRecord, nameWidth + 4u);
        EXPECT_TRUE(createTable("TORN", {{"NAME", 'C', nameWidth, 0}, {"N", 'N', 4, 0}, {"S", 'C', 2, 0}}));
        EXPECT_TRUE(open("TORN", OpenOptions().setShared(false)));
        for (uint32_t i = 1; i <= crossing - before; ++i)
            EXPECT_TRUE(area().appendBlank() && area().fieldPut("NAME", "R" + std::to_string(i)));
        EXPECT_TRUE(close());
        EXPECT_EQ(offsetOf(1), uint64_t(dbf::get16(&readFile(path("TORN.dbf"))[dbf::kOffHeaderLength])));
        noteTornFlushed();
        fs::remove_all(path("copies"));
        fs::create_directories(path("copies"));
        return crossing;
    }

    uint64_t offsetOf(uint32_t recno) const { return kTornHeader + uint64_t(recno - 1) * length_; }

    // A unit of records only: S of record 1 and of record r set to "ZZ", ended by one unlock.
    static std::function<bool(WorkArea&)> twoRecordsEndedByTheUnlock(uint32_t r) {
        return [r](WorkArea& a) {
            for (uint32_t recno : {uint32_t(1), r})
                if (!a.goTo(recno) || !a.lockRecord(recno) || !a.fieldPut("S", std::string("ZZ")))
                    return false;
            a.unlockAll();
            return true;
        };
    }

    // The files as the last close left them, flushed: the table, and the log it kept.
    void noteTornFlushed() {
        flushed_ = {{"TORN.dbf", readFile(path("TORN.dbf"))}};
        if (fs::exists(path("TORN.dbf-log")))
            flushed_["TORN.dbf-log"] = readFile(path("TORN.dbf-log"));
    }

    // The files a case before left.
    void removeTorn() {
        for (const char* f : {"TORN.dbf", "TORN.dbf-log"})
            fs::remove(path(f));
    }

    // Two stations have TORN open (work areas 1 and 2, each its own description and locks); the first
    // does `work`, keeping copies of the files from its start, and is killed.
    void stationsWorkAndDie(const std::function<bool(WorkArea&)>& work) {
        pid_t child = spawn([&] {
            for (int n : {1, 2})
                if (!select(n) || !open("TORN", OpenOptions().setNewArea(false)))
                    return false;
            keepCopiesAndDieAt(kNever);
            if (!work(area(1)))
                return false;
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
    }

    // The table opens without an error; every record it counts is whole (a flag of ' ' or '*', no
    // zero byte: a record nobody wrote is never counted), and `expected` names the records from the
    // first the test wrote on as (name, number, code); with lastMayBeBlank, the last may also be the
    // blank record its append wrote first (its fields, a change of records only, lost).
    void expectOpened(uint32_t from,
                      const std::vector<std::tuple<std::string, double, std::string>>& expected,
                      bool lastMayBeBlank = false) {
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("TORN")) << (log.errors.empty() ? "" : log.errors.front().description);
        WorkArea& a = area();
        EXPECT_EQ(a.lastRec(), from + expected.size() - 1);
        std::string bytes = readFile(path("TORN.dbf"));
        for (uint32_t r = 1; r <= a.lastRec(); ++r) {
            std::string record = bytes.substr(offsetOf(r), length_);
            EXPECT_TRUE(record[0] == ' ' || record[0] == '*')
                << "record " << r << " has the flag " << int(record[0]);
            EXPECT_EQ(record.find('\0'), std::string::npos) << "record " << r << " holds zero bytes";
            ASSERT_TRUE(a.goTo(r));
            std::string name = trimmed(std::string(a.fieldGet("NAME").text()));
            if (r < from) {
                EXPECT_EQ(name, "R" + std::to_string(r));
                continue;
            }
            if (r - from >= expected.size())
                continue;
            const auto& [n, number, code] = expected[r - from];
            if (lastMayBeBlank && r - from + 1 == expected.size() &&
                record.substr(1) == std::string(length_ - 1, ' '))
                continue;
            EXPECT_EQ(name, n) << "record " << r;
            EXPECT_EQ(a.fieldGet("N").number(), number) << "record " << r;
            EXPECT_EQ(std::string(a.fieldGet("S").text()), code) << "record " << r;
        }
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
        EXPECT_FALSE(logLeftAt(path("TORN.dbf-log")));
    }

    // The machine lost its power after the station's work: for each of the first `moments` moments of
    // each of record r's two sectors (of sectorBytes), the other sectors as last written and the log as
    // last flushed or as last written, the files are laid as the disk kept them and TORN opened: r's
    // number is 749 or 3095, never a mix of the two.
    void expectANumberSomebodyWrote(size_t sectorBytes, const std::string& what, uint32_t r, size_t moments) {
        size_t low = size_t(offsetOf(r) / sectorBytes);
        for (size_t first = 0; first < moments; ++first)
            for (size_t second = 0; second < moments; ++second)
                for (bool logKept : {false, true}) {
                    SCOPED_TRACE(std::to_string(sectorBytes) + "-byte sectors" + what +
                                 ", the record's sectors from moments " + std::to_string(first) + " and " +
                                 std::to_string(second) +
                                 (logKept ? ", the log as last written" : ", the log as last flushed"));
                    bool reached = true;
                    keepSectorsFromMoments(
                        [&](const std::string& file, size_t s, size_t kept) -> size_t {
                            if (file != "TORN.dbf")
                                return logKept ? kept - 1 : 0;
                            size_t wanted = s == low ? first : s == low + 1 ? second : kept - 1;
                            reached = reached && wanted < kept;
                            return std::min(wanted, kept - 1);
                        },
                        sectorBytes);
                    if (!reached)
                        continue;
                    ErrorLog log;
                    setErrorHandler(log.handler());
                    ASSERT_TRUE(open("TORN")) << (log.errors.empty() ? "" : log.errors.front().description);
                    setErrorHandler({});
                    ASSERT_TRUE(area().goTo(r));
                    double n = area().fieldGet("N").number();
                    EXPECT_TRUE(n == 749 || n == 3095) << n;
                    ASSERT_TRUE(close());
                    if (HasFailure())
                        return;
                }
    }

    uint32_t length_ = 0;
};

// The disk's sector sizes, with a table each whose crossing record's number the sector's end splits:
// records of 25 bytes, record 36 at bytes 1004-1028 across 1024; of 19, record 209 across 4096.
struct SectorOfDisk {
    size_t bytes;
    uint32_t nameWidth;
    uint64_t boundary;
};
constexpr SectorOfDisk kSectors[] = {{512, 18, 1024}, {4096, 12, 4096}};

// A station commits a change of a record that crosses a sector of the disk (its number and its code,
// told), then changes the number again ended by the unlock (a change of records only, never synced),
// while another station has the table open; the machine loses its power. The disk keeps one of the
// record's two sectors as flushed before the commit and the other as last written, the log as its
// last flush left it. The next open completes the told commit: the record is the commit's image,
// never a number nobody wrote.
TEST_F(TornSectorTest, AToldCommitOfARecordAcrossASectorIsCompletedWhicheverMomentEachSectorKept) {
    for (const SectorOfDisk& sector : kSectors)
        for (bool firstSectorOld : {true, false}) {
        laySectorsOf(sector.bytes);
            SCOPED_TRACE(std::to_string(sector.bytes) + "-byte sectors, the record's " +
                         (firstSectorOld ? "first" : "second") + " sector as flushed before the commit");
            removeTorn();
            uint32_t r = makeTorn(sector.nameWidth, sector.boundary, 0);
            ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie([&](WorkArea& a) {
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("N", Value(Number{1234, 0})) ||
                    !a.fieldPut("S", std::string("XX")) || !a.commit())
                    return false;
                a.unlockAll();
                if (!a.lockRecord(r) || !a.fieldPut("N", Value(Number{5678, 0})))
                    return false;
                a.unlockAll();
                return true;
            }));
            size_t low = size_t(offsetOf(r) / sector.bytes);
            keepSectorsFromMoments(
                [&](const std::string& file, size_t s, size_t moments) -> size_t {
                    if (file != "TORN.dbf")
                        return 0;
                    if (s == low || s == low + 1)
                        return (s == low) == firstSectorOld ? 0 : moments - 1;
                    return moments - 1;
                },
                sector.bytes);
            ASSERT_NO_FATAL_FAILURE(expectOpened(r, {{"R" + std::to_string(r), 1234, "XX"}}));
            if (HasFailure())
                return;
        }
}

// A station commits a number of a record that crosses a sector of the disk, 39 -> 749 (two of its
// digits differ), then changes it again to 3095 ended by the unlock (a change of records only, never
// synced), while another station has the table open; the machine loses its power. The disk keeps
// each of the record's two sectors, the table's header and the log's unflushed write from any
// moment. The number afterwards is one somebody wrote, the commit's 749 or the later 3095, never
// a mix of them such as 3745 (the commit's differing digits over the later number).
TEST_F(TornSectorTest, ANumberChangedAfterAToldCommitIsAValueSomebodyWroteWhateverTheDiskKept) {
    for (const SectorOfDisk& sector : kSectors) {
        removeTorn();
        laySectorsOf(sector.bytes);
        uint32_t r = makeTorn(sector.nameWidth, sector.boundary, 0);
        ASSERT_TRUE(open("TORN", OpenOptions().setShared(false)));
        ASSERT_TRUE(area().goTo(r) && area().fieldPut("N", Value(Number{39, 0})));
        ASSERT_TRUE(close());
        noteTornFlushed();
        ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie([&](WorkArea& a) {
            if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("N", Value(Number{749, 0})) || !a.commit())
                return false;
            a.unlockAll();
            if (!a.lockRecord(r) || !a.fieldPut("N", Value(Number{3095, 0})))
                return false;
            a.unlockAll();
            return true;
        }));
        ASSERT_NO_FATAL_FAILURE(expectANumberSomebodyWrote(sector.bytes, "", r, 4));
        if (HasFailure())
            return;
    }
}

// A station changes two records, a field of each that is no key, ended by one unlock (a unit of
// records only, never synced, its incomplete mark set: it writes more than one record), the first
// unit of a log made for it, while another station has the table open; the machine loses its power.
// The disk keeps the table's first sector from any moment of the unit (the mark set among them), the
// rest as flushed, and the log as its last flush left it: nothing of it. The unit was never told, and
// the table opens with both records as they were or as the unit wrote them.
TEST_F(TornSectorTest, AnUnfinishedUnitNeverSyncedWhoseLogThePowerCutLostLocksNoTableOut) {
    for (bool logLength : {false, true})
        for (size_t kept = 0; kept < 8; ++kept) {
            SCOPED_TRACE("the first sector from moment " + std::to_string(kept) +
                         (logLength ? ", the log's length kept" : ", the log empty"));
            removeTorn();
            uint32_t r = makeTorn(18, 1024, 0);
            ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie(twoRecordsEndedByTheUnlock(r)));
            bool reached = true;
            keepSectorsFromMoments([&](const std::string& file, size_t s, size_t moments) -> size_t {
                if (file != "TORN.dbf")
                    return logLength && s == kLength ? moments - 1 : 0;
                reached = reached && kept < moments;
                return s == 0 ? std::min(kept, moments - 1) : 0;
            });
            if (!reached)
                break;
            ErrorLog log;
            setErrorHandler(log.handler());
            ASSERT_TRUE(open("TORN")) << (log.errors.empty() ? "" : log.errors.front().description);
            setErrorHandler({});
            for (uint32_t recno : {uint32_t(1), r}) {
                ASSERT_TRUE(area().goTo(recno));
                std::string code(area().fieldGet("S").text());
                EXPECT_TRUE(code == "  " || code == "ZZ") << recno << ": " << code;
            }
            ASSERT_TRUE(close());
            EXPECT_FALSE(logLeftAt(path("TORN.dbf-log")));
            if (HasFailure())
                return;
        }
}

// The last close kept TORN's log, closed. A station changes two records ended by one unlock (a unit
// of records only, not durable, its mark set), the first unit after that close, while another
// station has the table open; the machine loses its power. The disk keeps every write of the table,
// the unit's in place among them, and the log only as its last flush left it. That flush came before
// the first write in place and carried the header without the closed mark: the log tells a session
// under way (as the restart rule reads it), and the unit is completed from it.
TEST_F(TornSectorTest, TheFirstUnitIntoAKeptLogReachesTheDiskBeforeAnyOfItsWritesInPlace) {
    removeTorn();
    uint32_t r = makeTorn(18, 1024, 0);
    ASSERT_EQ(UnitLog::lookAt(path("TORN.dbf")), UnitLog::AtName::Kept);
    ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie(twoRecordsEndedByTheUnlock(r)));
    keepSectorsFromMoments([](const std::string& file, size_t, size_t moments) -> size_t {
        return file == "TORN.dbf" ? moments - 1 : 0;
    });
    EXPECT_EQ(UnitLog::lookAt(path("TORN.dbf")), UnitLog::AtName::Left) << "the disk's log says closed";
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("TORN")) << (log.errors.empty() ? "" : log.errors.front().description);
    setErrorHandler({});
    for (uint32_t recno : {uint32_t(1), r}) {
        ASSERT_TRUE(area().goTo(recno));
        EXPECT_EQ(std::string(area().fieldGet("S").text()), "ZZ") << recno;
    }
    ASSERT_TRUE(close());
    EXPECT_EQ(UnitLog::lookAt(path("TORN.dbf")), UnitLog::AtName::Kept);
}

// A station commits a number of a record (39 -> 749) and closes TORN, the last to close: the log is
// kept, closed, and the table's header names no unit since its checkpoint, which lets the next
// session write records in place without reading the log. The next session, on the same machine in
// the same run, changes the number again (3095) in place, ended by the unlock, and makes it durable
// by a commit or by its close, each of which flushes the table alone; then the machine loses its
// power, the disk keeping every file as its last flush left it. The later change stays, and nobody
// is told of a change by another program: the closed log was on the disk before the close returned.
// A log left as the commit's flush found it would hold the first session's unit, of a run before
// the restart, and the next opener would write 749 again over the later durable 3095.
TEST_F(TornSectorTest, AChangeWrittenInPlaceAfterACleanCloseIsNeverTakenBackByItsUnitsAfterThePowerWent) {
    struct Ending {
        const char* what;
        bool commit;
    };
    for (const Ending& ending : {Ending{"committed", true}, Ending{"ended by the close", false}}) {
        SCOPED_TRACE(ending.what);
        removeTorn();
        uint32_t r = makeTorn(18, 1024, 0);
        ASSERT_TRUE(open("TORN", OpenOptions().setShared(false)));
        ASSERT_TRUE(area().goTo(r) && area().fieldPut("N", Value(Number{39, 0})));
        ASSERT_TRUE(close());
        noteTornFlushed();
        Pipe said;
        pid_t child = spawn([&] {
            said.closeRead();
            keepCopiesAndDieAt(kNever);
            if (!open("TORN") || !area().goTo(r) || !area().lockRecord(r) ||
                !area().fieldPut("N", Value(Number{749, 0})) || !area().commit() || !close())
                return false;
            said.putLine(UnitLog::lookAt(path("TORN.dbf")) == UnitLog::AtName::Kept ? "kept" : "not kept");
            if (!open("TORN") || !area().goTo(r) || !area().lockRecord(r) ||
                !area().fieldPut("N", Value(Number{3095, 0})))
                return false;
            area().unlockAll();
            if (ending.commit && !area().commit())
                return false;
            return close();
        });
        said.closeWrite();
        EXPECT_EQ(said.getLine().value_or("gone"), "kept");
        ASSERT_EQ(exitStatus(child), 0);
        keepSectorsFromMoments([](const std::string&, size_t, size_t) -> size_t { return 0; });
        NoticeLog notices;
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("TORN")) << (log.errors.empty() ? "" : log.errors.front().description);
        setErrorHandler({});
        ASSERT_TRUE(area().goTo(r));
        EXPECT_EQ(area().fieldGet("N").number(), 3095);
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A station commits a number of a record that crosses a sector of the disk (39 -> 749) and closes
// TORN, the last to close: the commit is flushed and its unit checkpointed. The next session changes
// the codes of records 1 and 2 ended by one unlock (a unit of records only, the first into the kept
// log), then the number again (3095), a change of records only ended by the unlock: of that record
// alone, or with the code of record 3 (a unit of two records), or after a commit of the record's
// code (so that a unit of the log wrote the record, but not its number), while another station has
// the table open; the machine loses its power. The disk keeps each of the record's two sectors from any moment
// since the close's flush, and the log as last flushed or as last written. The number afterwards is
// the commit's 749 or the later 3095, never a mix of the two such as 795.
TEST_F(TornSectorTest, ANumberChangedAfterACheckpointedCommitIsAValueSomebodyWroteWhateverTheDiskKept) {
    for (const SectorOfDisk& sector : kSectors)
        for (const char* before : {"the record alone", "with record 3", "after a commit of its code"}) {
        laySectorsOf(sector.bytes);
            const std::string_view what = before;
            removeTorn();
            uint32_t r = makeTorn(sector.nameWidth, sector.boundary, 0);
            ASSERT_TRUE(open("TORN"));
            ASSERT_TRUE(area().goTo(r) && area().lockRecord(r) && area().fieldPut("N", Value(Number{749, 0})) &&
                        area().commit());
            ASSERT_TRUE(close());
            noteTornFlushed();
            ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie([&](WorkArea& a) {
                for (uint32_t recno : {1, 2})
                    if (!a.goTo(recno) || !a.lockRecord(recno) || !a.fieldPut("S", std::string("ZZ")))
                        return false;
                a.unlockAll();
                if (what == "with record 3" && (!a.goTo(3) || !a.lockRecord(3) || !a.fieldPut("S", std::string("YY"))))
                    return false;
                if (what == "after a commit of its code" &&
                    (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("S", std::string("QQ")) || !a.commit()))
                    return false;
                if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("N", Value(Number{3095, 0})))
                    return false;
                a.unlockAll();
                // The copies keep a write's image at the next file operation.
                faultPoint("end", path("TORN.dbf"));
                return true;
            }));
            ASSERT_NO_FATAL_FAILURE(expectANumberSomebodyWrote(sector.bytes, ", " + std::string(what), r, 8));
            if (HasFailure())
                return;
        }
}

// A station appends records to a table another station has open, without an index (so that no key
// changes): one ended by the unlock alone, or a first one committed and a second ended by the unlock.
// The machine then loses its power, the last appended record crossing a sector of the disk: the
// table's first sector kept as last written (counting the appends) with its length as flushed, or
// the length kept and the bytes written into the growth lost (zeros), or only one of the last
// record's sectors kept. The table opens, with every append, each record whole: nothing refused, no
// record of zero bytes or of the end-of-file byte counted, and no message about another program. (An
// append outside the file lock writes its blank record, synced as every append is, then its fields
// at the unlock, a change of records only: the last may be found blank.)
TEST_F(TornSectorTest, AppendsWhoseHeaderTheDiskKeptWithoutTheirGrowthOpenWhole) {
    struct Disk {
        const char* what;
        bool header;  // the first sector as last written
        bool length;  // the length as last written
        int parts;    // of the last record's sectors kept as last written: 0 none, 1 the first, 2 the second
    };
    const Disk disks[] = {
        {"the header kept, the length as flushed", true, false, 0},
        {"the length kept, the growth's bytes lost", false, true, 0},
        {"header and length kept, the growth's bytes lost", true, true, 0},
        {"header and length kept, the last record's first sector kept", true, true, 1},
        {"header and length kept, the last record's second sector kept", true, true, 2},
    };
    for (const SectorOfDisk& sector : kSectors)
        for (int appends : {1, 2})
            for (const Disk& disk : disks) {
                SCOPED_TRACE(std::to_string(sector.bytes) + "-byte sectors, " + std::to_string(appends) +
                             " appends, " + disk.what);
                             laySectorsOf(sector.bytes);
                removeTorn();
                uint32_t last = makeTorn(sector.nameWidth, sector.boundary, uint32_t(appends));
                ASSERT_NO_FATAL_FAILURE(stationsWorkAndDie([&](WorkArea& a) {
                    for (int i = 1; i <= appends; ++i) {
                        if (!a.appendBlank() || !a.fieldPut("NAME", "B" + std::to_string(i)) ||
                            !a.fieldPut("N", Value(Number{double(i), 0})) ||
                            !a.fieldPut("S", std::string("AP")) || (i < appends && !a.commit()))
                            return false;
                        a.unlockAll();
                    }
                    return true;
                }));
                size_t low = size_t(offsetOf(last) / sector.bytes);
                keepSectorsFromMoments(
                    [&](const std::string& file, size_t s, size_t moments) -> size_t {
                        size_t lastWritten = moments - 1;
                        if (file != "TORN.dbf")
                            return 0;
                        if (s == kLength)
                            return disk.length ? lastWritten : 0;
                        if (s == 0)
                            return disk.header ? lastWritten : 0;
                        if (s == low || s == low + 1)
                            return disk.parts == int(s - low + 1) ? lastWritten : 0;
                        return 0;
                    },
                    sector.bytes);
                std::vector<std::tuple<std::string, double, std::string>> expected;
                for (int i = 1; i <= appends; ++i)
                    expected.emplace_back("B" + std::to_string(i), i, "AP");
                ASSERT_NO_FATAL_FAILURE(expectOpened(last - uint32_t(appends) + 1, expected, true));
                if (HasFailure())
                    return;
            }
}

// Killed at every operation of the first commits (the log's flush, the writes in place, the checkpoint
// that a small log limit brings after every second commit): with every unflushed write lost; with
// the writes to the table's header sector kept and every other lost (the header counts records
// beyond the file's end: the log holds them); with two stations opening at once afterwards; and with
// the folder moved before it is opened again. Each mode is a case of its own, so that a busy machine
// runs them side by side.
class PowerLossModeTest : public PowerLossTest, public ::testing::WithParamInterface<int> {
public:
    struct Mode {
        const char* name;
        const char* what;
        Keep keep;
        bool twoOpeners;
        uint64_t checkpointSize = 6000;
        bool moved = false;          // the folder moved after the crash
        bool everyRunAlike = false;  // the next opener's run of the machine is the crashed one's
        bool bySector = false;       // keep() asked of each sector of a write
    };
    static const Mode& mode(int i) {
        static const Mode modes[] = {
            {"EveryUnflushedWriteLost", "every unflushed write lost", loseAll, false},
            {"HeaderSectorKeptWithoutItsLength", "the table's header sector kept without its new length",
             [](const std::string& file, size_t, size_t to) { return file == "SUPPLIER.dbf" && to <= 512; },
             false,
             // No checkpoint flushes the table soon after an append.
             64 * 1024},
            {"TwoStationsOpeningAtOnce", "two stations opening at once", loseAll, true},
            {"FolderMovedAfterTheCrash", "the folder moved after the crash", loseAll, false, 6000, true},
            {"EveryRunOfTheMachineAlike", "every run of the machine alike (no boot id)", loseAll, false, 6000,
             false, true},
            // An index's header torn across its two sectors: the version (first sector) of a later
            // write beside the change count (second sector) of an earlier one, or the reverse; the
            // log holds every unit's whole header and writes it again.
            {"IndexHeaderKeptWithoutItsChangeCount", "each index header's first sector kept, all else lost",
             [](const std::string& file, size_t, size_t to) { return file.ends_with(".ntx") && to <= 512; },
             false, 6000, false, false, true},
            {"IndexChangeCountKeptWithoutItsVersion", "each index header's second sector kept, all else lost",
             [](const std::string& file, size_t from, size_t to) {
                 return file.ends_with(".ntx") && from >= 512 && to <= 1024;
             },
             false, 6000, false, false, true},
        };
        return modes[i];
    }
    static constexpr int kModes = 7;
    static std::string caseName(const ::testing::TestParamInfo<int>& info) { return mode(info.param).name; }
};

TEST_P(PowerLossModeTest, EveryOperationOfACommitAndACheckpoint) {
    const Mode& m = mode(GetParam());
    everyRunAlike_ = m.everyRunAlike;
    // The crashed run and the next opener's alike: where no boot id can be read, which tells nothing
    // of whether a writer's writes lie in a cache still alive.
    if (everyRunAlike_)
        runOn(thisMachineWithoutABootId());
    bool ranThrough = false;
    for (int killAt = 1; killAt <= 80 && !ranThrough; ++killAt) {
        SCOPED_TRACE(std::string(m.what) + ", killed at operation " + std::to_string(killAt));
        round(
            killAt, m.checkpointSize, [&] { loseUnflushedWrites(m.keep, m.bySector); }, ranThrough,
            Work::Commits, m.twoOpeners, m.moved);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerLossModeTest, ::testing::Range(0, PowerLossModeTest::kModes),
                         PowerLossModeTest::caseName);

// Changes that end with the unlock, no commit: a change of keys is as durable as a commit (a disk
// that kept some of its index pages and lost others would lose committed keys); a change of a field
// that is no key may be lost, until the next commit. Killed at random operations, each sector kept
// from a random moment since its file's last flush.
TEST_F(PowerLossTest, UnlockedChangesOfKeysSurviveAndOtherUnlockedChangesAreWholeOrLost) {
    randomRounds(20261214, 500, Work::UnlockedChanges);
}

// Killed at random operations, each sector kept from a random moment since its file's last flush.
TEST_F(PowerLossTest, RandomOperationsWithAnyChoiceOfUnflushedWritesKept) {
    randomRounds(20261213, 600, Work::Commits);
}

// Two stations, one writing prices in place before the other's commits of the same records and
// before its own changes of keys: every commit and every acknowledged change of keys is there, and
// no table or index is refused, whichever moment the disk kept of each sector (and of each file's
// length) when the machine lost its power.
TEST_F(PowerLossTest, TwoStationsWritingInPlaceBeforeCommitsOfTheSameRecordsLoseNoCommit) {
    // One station's checkpoint writes the other's units again, and a crash while it does may keep the
    // move of an index's version without the pages it wrote: that index is built again.
    indexMayBeBuiltAgain_ = true;
    randomRounds(20261215, 1200, Work::TwoStationsWritingInPlace);
}

// A station appends to a table without an index, beside another that writes prices in place: each
// append, ended by the unlock alone or by a commit, is there after the power cut, whole, and no
// record of zero bytes or of the end-of-file byte is counted, whichever moment the disk kept of each
// sector (of 512 or 4096 bytes) and of the table's length.
TEST_F(PowerLossTest, AppendsWithoutAnIndexEndedByTheUnlockSurviveAndNoRecordNobodyWroteIsCounted) {
    randomRounds(20261216, 900, Work::AppendsWithoutIndexes);
}

}  // namespace
}  // namespace host::db::test
