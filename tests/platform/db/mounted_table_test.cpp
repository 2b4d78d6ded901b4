// One table reached by two names through a bind mount. A bind mount of the whole data directory
// reaches the table's log and record of its files beside it, as the stations by its own path do: both
// write. A table mounted alone at a name in another folder has a second name there, beside which its
// stations would keep another log (and record), whose units the others never see, and whose reader
// would complete a dead writer's unit from that log: refused there, as a second name (hard link) is,
// so that the stations by the table's own path keep it whole.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// The mounts a test made, taken away again at its end (before the scratch directory is removed,
// which would otherwise remove the files through them).
class Mounts {
public:
    ~Mounts() {
        for (auto at = made_.rbegin(); at != made_.rend(); ++at)
            ::umount2(at->c_str(), MNT_DETACH);
    }
    // Mounts from at to; false where this process may not mount.
    bool bind(const std::string& from, const std::string& to) {
        if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        made_.push_back(to);
        return true;
    }

private:
    std::vector<std::string> made_;
};

class MountedTableTest : public DbTest {
protected:
    std::string at(const std::string& folder) const { return path(folder) + "/LIEF.dbf"; }

    // Appends a supplier of that name to the open table and commits.
    static bool append(const char* name) {
        return area().appendBlank() && area().fieldPut("NAME", Value(name)) && area().commit();
    }
    // Every name by the index, in its order.
    static std::string names() {
        std::string all;
        for (area().goTop(); !area().eof(); area().skip())
            all += area().fieldGet("NAME").text().substr(0, 5) + "|";
        return all;
    }
    // "done", "failed", or the code and OS code of its error.
    static std::string outcome(const std::function<bool()>& call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode);
        }
    }
};

// A station by the table's own folder appends; the test appends by the other name; the station appends
// again and closes, then the test appends again and closes. By a mount of the folder the test's station writes and reads too;
// by a mount of the table and its index alone its opens are refused (a second name). Either way the
// table opens afterwards with every supplier once, its index fitting.
TEST_F(MountedTableTest, ATableMountedAloneAtAnotherNameIsRefusedThereToWrite) {
    struct Case {
        const char* what;
        bool folder;          // the folder mounted, else the two files alone
        std::string reached;  // what the opens by the other name did
        std::string after;    // the names afterwards, along the index
    };
    const std::string refused = "error 32 " + std::to_string(EMLINK);
    const Case cases[] = {
        {"the folder mounted", true, "done", "Anna |Bert |Cleo |Dora |Emil |"},
        {"the table and its index mounted alone", false, refused, "Anna |Bert |Cleo |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mounts mounts;
        fs::remove_all(path("lager"));
        fs::remove_all(path("dort"));
        fs::create_directories(path("lager"));
        fs::create_directories(path("dort"));
        ASSERT_TRUE(createTable(at("lager"), {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(open(at("lager")) && area().createIndex(path("lager/LIEFNAME.ntx"), "N", "NAME") &&
                    append("Anna") && close());
        if (c.folder) {
            if (!mounts.bind(path("lager"), path("dort")))
                GTEST_SKIP() << "this process may not mount";
        } else {
            for (const char* file : {"LIEF.dbf", "LIEFNAME.ntx"}) {
                writeFile(path("dort/") + file, "");
                if (!mounts.bind(path("lager/") + file, path("dort/") + file))
                    GTEST_SKIP() << "this process may not mount";
            }
        }

        Pipe said, go;
        pid_t station = spawn([&] {
            said.closeRead();
            go.closeWrite();
            if (!open(at("lager")) || !area().addIndex(path("lager/LIEFNAME.ntx")) || !append("Bert"))
                return false;
            said.put('1');
            return go.get() == 'g' && append("Cleo") && close();
        });
        said.closeWrite();
        go.closeRead();
        ASSERT_EQ(said.get(), '1');
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_EQ(outcome([&] {
                      return open(at("dort")) && area().addIndex(path("dort/LIEFNAME.ntx")) &&
                             append("Dora");
                  }),
                  c.reached == "done" ? "done" : "failed");
        go.put('g');
        EXPECT_EQ(exitStatus(station), 0);
        if (used()) {
            EXPECT_TRUE(append("Emil") && close());
        }
        setErrorHandler({});
        if (c.reached == "done") {
            EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? "" : log.errors.front().description);
        } else if (log.errors.empty()) {
            ADD_FAILURE() << "written by the other name";
        } else {
            EXPECT_EQ("error " + std::to_string(log.errors.front().genCode) + " " +
                          std::to_string(log.errors.front().osCode),
                      c.reached)
                << log.errors.front().description;
            EXPECT_EQ(log.errors.front().fileName, at("dort"));
        }
        closeAll();
        EXPECT_EQ(outcome([&] {
                      return open(at("dort"), OpenOptions().setReadOnly(true)) && area().goTop() &&
                             area().fieldGet("NAME").text().starts_with("Anna") && close();
                  }),
                  c.reached)
            << "read by the other name";

        ErrorLog after;
        setErrorHandler(after.handler());
        bool opened = open(at("lager")) && area().addIndex(path("lager/LIEFNAME.ntx"));
        setErrorHandler({});
        ASSERT_TRUE(opened) << (after.errors.empty() ? "" : after.errors.front().description);
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
