#include "platform/sys/directories.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/sys/files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
namespace dirs = host::dirs;
using testing_files::EnvVar;
using testing_files::InDirectory;
using testing_files::ScratchDir;

namespace {

std::vector<std::string> names(const std::vector<dirs::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

}  // namespace

TEST(DirectoryList, MatchesMasksWithoutRegardToCaseAndListsDirectoriesOnRequest) {
    ScratchDir dir;
    dir.write("USER.DBF", "12345");
    dir.write("lief.dbf", "");
    dir.write("USER1.NTX", "");
    fs::create_directory(dir / "Data");

    using V = std::vector<std::string>;
    EXPECT_EQ(names(dirs::list(dir / "*.DBF")), (V{"USER.DBF", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir / "*")), (V{"USER.DBF", "USER1.NTX", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir / "*", "D")), (V{"Data", "USER.DBF", "USER1.NTX", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir.path() + "/", "d")), (V{"Data", "USER.DBF", "USER1.NTX", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir / "user?.ntx")), (V{"USER1.NTX"}));
    EXPECT_EQ(names(dirs::list(dir / "DATA")), V{});
    EXPECT_EQ(names(dirs::list(dir / "DATA", "D")), (V{"Data"}));
    EXPECT_EQ(names(dirs::list(dir / "missing/*", "D")), V{});

    auto user = dirs::list(dir / "user.dbf");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].size, 5);
    EXPECT_FALSE(user[0].directory);
    EXPECT_GT(user[0].modified, 0);
}

TEST(DirectoryList, RelativePatternsListTheCurrentDirectory) {
    ScratchDir dir;
    dir.write("a.txt", "");
    InDirectory in(dir.path());
    EXPECT_EQ(names(dirs::list("*.TXT")), std::vector<std::string>{"a.txt"});
}

TEST(DirectoryMake, CreatesOneLevelAndReportsWhyItCouldNot) {
    ScratchDir dir;
    EXPECT_TRUE(dirs::make(dir / "new"));
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    EXPECT_EQ(host::files::lastError(), 0);
    EXPECT_FALSE(dirs::make(dir / "new"));
    EXPECT_EQ(host::files::lastError(), EEXIST);
    EXPECT_FALSE(dirs::make(dir / "a/b"));
    EXPECT_EQ(host::files::lastError(), ENOENT);
    EXPECT_FALSE(dirs::make(""));
}

TEST(Directories, CurrentEndsWithOneSeparator) {
    ScratchDir dir;
    InDirectory in(dir.path());
    EXPECT_EQ(dirs::current(), fs::current_path().string() + "/");
    InDirectory root("/");
    EXPECT_EQ(dirs::current(), "/");
}

TEST(Directories, ConfigIsTheXdgDirectoryElseDotConfigInTheHomeDirectory) {
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(dirs::config(), "/srv/conf/");
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", "relative/conf");
        EnvVar home("HOME", "/home/einkauf/");
        EXPECT_EQ(dirs::config(), "/home/einkauf/.config/");
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EnvVar home("HOME", "/home/einkauf");
        EXPECT_EQ(dirs::config(), "/home/einkauf/.config/");
    }
}

TEST(Directories, SystemIsEtcUnlessATestSetsAnother) {
    EXPECT_EQ(dirs::system(), "/etc/");
    dirs::setSystemDirectory("/tmp/etc-stand-in");
    EXPECT_EQ(dirs::system(), "/tmp/etc-stand-in/");
    dirs::setSystemDirectory(std::nullopt);
    EXPECT_EQ(dirs::system(), "/etc/");
}

TEST(Directories, TempIsTmpdirWhenAbsolute) {
    {
        EnvVar tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(dirs::temp(), "/var/tmp/");
    }
    {
        EnvVar tmp("TMPDIR", "rel");
        EXPECT_EQ(dirs::temp(), "/tmp/");
    }
}
