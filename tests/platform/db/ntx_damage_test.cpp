// Damaged and foreign index files: each must give a clear host::Error (or a fault from the
// structural check), never a crash or a hang.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "ntx_test_support.h"
#include "platform/core/error.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_format.h"

namespace host::db::test {
namespace {

using Bytes = std::string;

Bytes readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so that a short image leaves no tail of a longer one behind it. The stream
// closes on return.
void writeFile(const std::string& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class NtxDamageTest : public NtxTest {
protected:
    // A sound index of three levels: 3000 keys of 20 bytes.
    Bytes soundFile() {
        std::string file = path("sound.ntx");
        auto index = NtxIndex::create(file, {"NAME+PLZ", 20, 0, false, Collation::German});
        std::vector<IndexEntry> entries;
        // 3001 is prime, so i * 7919 % 3001 takes each value from 1 to 3000 once and the keys are
        // distinct but unsorted: i = 1 gives 1917, i = 2 gives 833. K and 19 digits make the 20
        // bytes, the 21st holds the terminating zero.
        for (uint32_t i = 1; i <= 3000; ++i) {
            char key[21];
            std::snprintf(key, sizeof key, "K%019u", i * 7919 % 3001);
            entries.push_back({key, i});
        }
        index->build(entries);
        index.reset();
        return readFile(file);
    }

    // Uses the index the ways the engine does; answers what went wrong, "" when nothing did.
    std::string exercise(const std::string& file) {
        try {
            auto index = NtxIndex::open(file, false, Collation::German);
            // One counter serves both walks, so that damaged links leading in a circle can't keep
            // either going: the forward walk stops at 100000 steps, the backward one at 200000 in
            // all. The sound index needs 6000.
            size_t steps = 0;
            for (auto e = index->first(); e && steps < 100000; e = index->next(*e))
                ++steps;
            for (auto e = index->last(); e && steps < 200000; e = index->prev(*e))
                ++steps;
            // What the seeks and the count answer doesn't matter; on damaged pages they only have
            // to return or throw an Error.
            index->seek("K0000000000000001", false);
            index->seek("K", true);
            index->count();
            // Stands before insert and erase, so that these run only on an index whose structure
            // was accepted.
            std::string fault = index->check();
            if (!fault.empty())
                return "check: " + fault;
            index->insert("K00000000000000000001", 5000);
            index->erase("K00000000000000000001", 5000);
            return {};
        } catch (const Error& e) {
            // An Error must name the damaged file; one that doesn't gets a text the field test
            // looks for. Exceptions of other types pass through and fail the test.
            if (e.fileName != file)
                return "error without the file name: " + e.description;
            return "error: " + e.description;
        }
    }
};

// Reads the root's offset from the header. The damage functions use it as an index into the
// buffer, so the field must still be sound when they call this.
uint32_t rootOf(const Bytes& b) {
    return ntx::get32(b.data() + ntx::kRootAt);
}

TEST_F(NtxDamageTest, EachDamagedFieldGivesAClearError) {
    using namespace ntx;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* expected;  // a part of the error text
    };
    const Case cases[] = {
        {"signature", [](Bytes& b) { put16(b.data() + kSignatureAt, 99); }, "not an NTX index"},
        {"key length zero", [](Bytes& b) { put16(b.data() + kKeyLengthAt, 0); }, "key length"},
        {"key length huge", [](Bytes& b) { put16(b.data() + kKeyLengthAt, 60000); }, "key length"},
        {"item size", [](Bytes& b) { put16(b.data() + kItemSizeAt, 12); }, "item size"},
        {"maximum keys", [](Bytes& b) { put16(b.data() + kMaxKeysAt, 500); }, "maximum"},
        {"half page", [](Bytes& b) { put16(b.data() + kHalfPageAt, 0); }, "half page"},
        {"root unaligned", [](Bytes& b) { put32(b.data() + kRootAt, 1500); }, "root page offset"},
        {"root past the end", [](Bytes& b) { put32(b.data() + kRootAt, 1u << 30); }, "root page offset"},
        {"root is the header", [](Bytes& b) { put32(b.data() + kRootAt, 0); }, "root page offset"},
        {"free list past the end", [](Bytes& b) { put32(b.data() + kFreeListAt, 1u << 30); }, "free list"},
        {"expression unterminated",
         [](Bytes& b) {
             std::fill(b.begin() + kExpressionAt, b.begin() + kExpressionAt + kExpressionSize, 'X');
         },
         "key expression"},
        {"descending", [](Bytes& b) { b[kDescendingAt] = 1; }, "descending"},
        {"condition", [](Bytes& b) { b[kConditionAt] = 'X'; }, "condition"},
        {"header cut", [](Bytes& b) { b.resize(600); }, "shorter than its header"},
        {"root key count", [](Bytes& b) { put16(b.data() + rootOf(b) + kCountAt, 900); }, "keys in page"},
        {"root item offset", [](Bytes& b) { put16(b.data() + rootOf(b) + kOffsetsAt, 1020); }, "item offset"},
        {"child past the end",
         [](Bytes& b) {
             // The table at kOffsetsAt holds a two-byte offset for each item, counted from the
             // start of the page. The first leads to the item whose child field is overwritten.
             char* root = b.data() + rootOf(b);
             put32(root + get16(root + kOffsetsAt) + kItemChildAt, 1u << 30);
         },
         "outside the file"},
        {"child unaligned",
         [](Bytes& b) {
             // 3000 lies within the file but not on a page boundary: it is 952 bytes into a page
             // of 1024.
             char* root = b.data() + rootOf(b);
             put32(root + get16(root + kOffsetsAt) + kItemChildAt, 3000);
         },
         "child page offset"},
        {"child back to the root",
         [](Bytes& b) {
             // The root becomes its own first child, so a descent that doesn't look for circles
             // would never reach a leaf.
             char* root = b.data() + rootOf(b);
             put32(root + get16(root + kOffsetsAt) + kItemChildAt, rootOf(b));
         },
         "page"},
        {"leaf and branch mixed",
         [](Bytes& b) {
             // Zero as the child marks a leaf item. The second item, two bytes on in the offset
             // table, gets it while the first still has a child.
             char* root = b.data() + rootOf(b);
             put32(root + get16(root + kOffsetsAt + 2) + kItemChildAt, 0);
         },
         "leaf and branch"},
        {"child is the header",
         [](Bytes& b) {
             char* root = b.data() + rootOf(b);
             put32(root + get16(root + kOffsetsAt) + kItemChildAt, 0);
             put32(root + get16(root + kOffsetsAt + 2) + kItemChildAt, 0);
         },
         ""},
        {"keys out of order",
         [](Bytes& b) {
             char* root = b.data() + rootOf(b);
             std::memset(root + get16(root + kOffsetsAt) + kItemKeyAt, 'Z', 20);
         },
         "out of order"},
        {"items overlap",
         [](Bytes& b) {
             char* root = b.data() + rootOf(b);
             put16(root + kOffsetsAt + 2, get16(root + kOffsetsAt) + 4);
         },
         ""},
        {"file cut in a page", [](Bytes& b) { b.resize(b.size() - 1500); }, ""},
        {"free list in a circle",
         [](Bytes& b) {
             // The length before the append is the offset of the new page. That page names itself
             // as the next free one, so the list never ends. The pointers are taken after the
             // append, which may move the buffer.
             uint32_t extra = uint32_t(b.size());
             b.append(kPageSize, '\0');
             put32(b.data() + extra + kNextFreeAt, extra);
             put32(b.data() + kFreeListAt, extra);
         },
         "free list"},
        {"free page in the tree", [](Bytes& b) { put32(b.data() + kFreeListAt, rootOf(b)); }, "free list"},
    };
    Bytes sound = soundFile();
    std::string file = path("damaged.ntx");
    writeFile(file, sound);
    // Without this, a fault in the sound file would pass for noticed damage in the cases below.
    ASSERT_EQ(exercise(file), "") << "the undamaged file";
    for (const Case& c : cases) {
        // A fresh copy for each case, written over whatever exercise did to the file, so that
        // damages don't add up.
        Bytes damaged = sound;
        c.damage(damaged);
        writeFile(file, damaged);
        std::string outcome = exercise(file);
        EXPECT_NE(outcome, "") << c.name << ": damage went unnoticed";
        EXPECT_EQ(outcome.find("without the file name"), std::string::npos) << c.name << ": " << outcome;
        EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.name << ": " << outcome;
    }
}

TEST_F(NtxDamageTest, ForeignFilesAreRefused) {
    std::string file = path("foreign.ntx");
    for (const Bytes& content : {Bytes(), Bytes("hello"), Bytes(4096, '\0'), Bytes(4096, '\xFF')}) {
        writeFile(file, content);
        try {
            NtxIndex::open(file, true, Collation::German);
            ADD_FAILURE() << "opened a file of " << content.size() << " bytes";
        } catch (const Error& e) {
            // The empty and the five-byte file must be reported as corruption too, not as a failed
            // read.
            EXPECT_EQ(e.genCode, gen::kCorruption);
            EXPECT_EQ(e.fileName, file);
        }
    }
    EXPECT_THROW(NtxIndex::open(path("missing.ntx"), true, Collation::German), Error);
}

// Random bytes over the header's fields and over pages must never crash or hang the engine.
TEST_F(NtxDamageTest, FuzzedFilesNeverCrash) {
    Bytes sound = soundFile();
    std::string file = path("fuzz.ntx");
    std::mt19937 random(1234);
    int noticed = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = sound;
        int flips = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < flips; ++i) {
            // Every third round aims at the first 24 bytes of the header, which positions drawn
            // from the whole file would seldom hit.
            size_t at = round % 3 == 0 ? std::uniform_int_distribution<size_t>(0, 23)(random)
                                       : std::uniform_int_distribution<size_t>(0, b.size() - 1)(random);
            b[at] = char(std::uniform_int_distribution<int>(0, 255)(random));
        }
        writeFile(file, b);
        noticed += exercise(file).empty() ? 0 : 1;
    }
    // A changed byte may do no harm, or be drawn with the value it already had, so only a lower
    // bound is asked for: more than 200 of the 1500 rounds.
    EXPECT_GT(noticed, 200);
}

}  // namespace
}  // namespace host::db::test
