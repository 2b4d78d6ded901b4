// A build of an index killed before its rename leaves its temporary file beside the index, as large
// as the index. A station that holds the table's file lock (every build holds it) removes such files
// of this engine's name pattern for that index, regular files of one name, and nothing else: a build
// another station has under way, its file lock held, keeps its file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/build_leftovers.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class BuildLeftoversTest : public DbTest {
protected:
    void makeSuppliers() {
        ASSERT_TRUE(createTable("LIEF", supplierFields()));
        ASSERT_TRUE(open("LIEF"));
        for (int i = 1; i <= 500; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", "N" + std::to_string(i)));
        ASSERT_TRUE(area().commit());
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // A station builds the index again and is killed among the writes of its temporary file.
    void killABuild() {
        pid_t builder = spawn([] {
            if (!open("LIEF"))
                return false;
            setFaultInjector([](const char* operation, const std::string& file) {
                if (std::string(operation) == "write" && file.find(".ntx.tmp") != std::string::npos)
                    ::raise(SIGKILL);
                return true;
            });
            area().createIndex("BYNAME", "BYNAME", "LIEFNAME");
            return false;
        });
        int status = waitForChild(builder);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(BuildLeftoversTest, AKilledBuildsFileGoesUnderTheFileLockAndNothingElseDoes) {
    makeSuppliers();
    // The second build, under the file lock, removes the first's leftover before it writes its own.
    killABuild();
    killABuild();
    std::vector<std::string> leftovers = temporaryFiles();
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(buildLeftovers(path("BYNAME.ntx")).size(), 1u);
    // What lies at such names and is no leftover of a build: a link (to a file of someone's), a
    // folder, a second name of another file, a name one letter off the pattern, another index's.
    writeFile(path("victim"), "kept");
    fs::create_symlink(path("victim"), path("BYNAME.ntx.tmpLINKLINKLINK"));
    fs::create_directory(path("BYNAME.ntx.tmpFOLDERFOLDER"));
    fs::create_hard_link(path("victim"), path("BYNAME.ntx.tmpSECONDNAME00"));
    writeFile(path("BYNAME.ntx.tmpSHORT"), "kept");
    writeFile(path("BYNAME.ntx.tmplowercase12"), "kept");
    writeFile(path("OTHER.ntx.tmpABCDEFGHIJKL"), "kept");
    const std::vector<std::string> kept = {"BYNAME.ntx.tmpFOLDERFOLDER", "BYNAME.ntx.tmpLINKLINKLINK",
                                           "BYNAME.ntx.tmpSECONDNAME00", "BYNAME.ntx.tmpSHORT",
                                           "BYNAME.ntx.tmplowercase12", "OTHER.ntx.tmpABCDEFGHIJKL"};
    EXPECT_EQ(buildLeftovers(path("BYNAME.ntx")).size(), 1u);

    // Without the file lock, nothing goes: a build may be under way.
    ASSERT_TRUE(open("LIEF"));
    EXPECT_EQ(area().removeBuildLeftovers("BYNAME"), 0);
    EXPECT_EQ(temporaryFiles().size(), leftovers.size() + kept.size());
    ASSERT_TRUE(area().lockFile());
    EXPECT_EQ(area().removeBuildLeftovers("BYNAME"), 1);
    area().unlockAll();
    ASSERT_TRUE(close());
    EXPECT_EQ(temporaryFiles(), kept);
    EXPECT_EQ(readFile(path("victim")), "kept");
}

// Another station builds the index and holds the table's file lock meanwhile: its temporary file
// stays. Once its build is killed, the next build of the index (which holds the lock) removes it.
TEST_F(BuildLeftoversTest, ABuildUnderWayKeepsItsFileAndTheNextBuildRemovesALeftover) {
    makeSuppliers();
    Pipe said, go;
    pid_t builder = spawn([&] {
        if (!open("LIEF"))
            return false;
        setFaultInjector([&, told = false](const char* operation, const std::string& file) mutable {
            if (!told && std::string(operation) == "write" && file.find(".ntx.tmp") != std::string::npos) {
                told = true;
                said.put('b');
                go.get();
                ::raise(SIGKILL);
            }
            return true;
        });
        area().createIndex("BYNAME", "BYNAME", "LIEFNAME");
        return false;
    });
    ASSERT_EQ(said.get(), 'b');
    ASSERT_EQ(temporaryFiles().size(), 1u);
    ASSERT_TRUE(open("LIEF"));
    EXPECT_FALSE(area().lockFile()) << "the builder holds it";
    EXPECT_EQ(area().removeBuildLeftovers("BYNAME"), 0);
    EXPECT_EQ(temporaryFiles().size(), 1u) << "a build under way lost its file";
    go.put('k');
    ASSERT_TRUE(WIFSIGNALED(waitForChild(builder)));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_TRUE(temporaryFiles().empty());
    ASSERT_TRUE(close());
}

}  // namespace
}  // namespace host::db::test
