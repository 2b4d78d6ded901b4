// Two sibling pages of an index swapped (another program's write, a disk that put a sector back in
// the wrong place): each page alone is sound and its keys in order, so only its parent's keys tell.
// A seek must not miss a key there, and no key may be filed into the wrong page.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/db/ntx_format.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class SwappedPagesTest : public DbTest {
protected:
    // LIEF with 300 names "N0001" ... "N0300" and the index LIEFNAME on them: a root with several
    // leaves below it.
    void makeTable() {
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF", OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("NAME", Value(name(i))));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        ASSERT_TRUE(close());
    }
    static std::string name(int i) {
        char text[8];
        std::snprintf(text, sizeof text, "N%04d", i);
        return text;
    }
    // Swaps the pages the root links to at positions a and a + 1 (a below 0: counted from the
    // last link, -1), in place; answers the first key of the page that was at a.
    std::string swapLeaves(int a) {
        namespace ntx = host::db::ntx;
        std::string bytes = readFile(path("LIEFNAME.ntx"));
        const char* root = bytes.data() + ntx::get32(bytes.data() + ntx::kRootAt);
        int links = ntx::get16(root + ntx::kCountAt) + 1;
        EXPECT_GE(links, 5) << "the root has too few links";
        if (a < 0)
            a += links;
        int b = a + 1;
        auto link = [&](int pos) { return ntx::get32(root + ntx::get16(root + ntx::kOffsetsAt + 2 * pos)); };
        uint32_t first = link(a), second = link(b);
        EXPECT_NE(first, 0u) << "the root is a leaf";
        const char* page = bytes.data() + first;
        std::string key(page + ntx::get16(page + ntx::kOffsetsAt) + ntx::kItemKeyAt, 10);
        std::string swapped = bytes;
        swapped.replace(first, ntx::kPageSize, bytes, second, ntx::kPageSize);
        swapped.replace(second, ntx::kPageSize, bytes, first, ntx::kPageSize);
        writeFile(path("LIEFNAME.ntx"), swapped);
        return key;
    }
    // What an engine call did: "done", "failed", or the code of its error.
    static std::string outcome(const std::function<bool()>& call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode);
        }
    }
};

// Leaves two and three swapped lie off both paths the open reads: the first seek, save or count
// that reads one of them finds them, and nothing is written into the index. The first two lie on
// the open's left path, the last two on its right path: the open finds them.
TEST_F(SwappedPagesTest, PagesSwappedUnderTheirParentAreDamageWhereTheyAreRead) {
    // Damage the disk made under a record of the table's files that still fits: no comparison at the
    // open finds it, the index's own checks do.
    host::test::takeIndexesAsKnownToFit(true);
    const struct {
        const char* what;
        int first;
        bool foundAtOpen;
        std::function<bool(const std::string& key)> use;
    } cases[] = {
        {"a seek of a key of the page", 2, false,
         [](const std::string& key) { return area().seek(Value(key)) && area().found(); }},
        {"a save of a key between the page's", 2, false,
         [](const std::string& key) {
             std::string between = key.substr(0, 5) + "A";
             bool ok = area().goTo(1) && area().lockRecord() && area().fieldPut("NAME", Value(between)) &&
                       area().commit();
             area().unlockAll();
             return ok;
         }},
        {"a count of the keys", 2, false, [](const std::string&) { return area().keyCount() == 300; }},
        {"the open's left path", 0, true, {}},
        {"the open's right path", -2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        std::string key = swapLeaves(c.first);
        const std::string swapped = readFile(path("LIEFNAME.ntx"));
        const std::string table = readFile(path("LIEF.dbf"));
        ASSERT_TRUE(open("LIEF"));
        EXPECT_EQ(outcome([] { return area().addIndex("LIEFNAME"); }), c.foundAtOpen ? "error 32" : "done");
        if (!c.foundAtOpen) {
            EXPECT_EQ(outcome([&] { return c.use(key); }), "error 32");
        }
        EXPECT_TRUE(readFile(path("LIEFNAME.ntx")) == swapped) << "written into the index";
        EXPECT_TRUE(readFile(path("LIEF.dbf")) == table) << "written into the table";
        closeAll();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
