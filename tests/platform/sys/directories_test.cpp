/*
 * Checks listing and making directories, and the answers for the current, configuration,
 * documents, system and temporary directories. Tests work in a ScratchDir or set environment
 * variables, then compare whole strings, so the separator at the end of a directory counts as part
 * of the answer. A failed make is explained through host::files::lastError(), which is read
 * straight after the call it belongs to. The system directory is a process-wide setting, so the
 * test that changes it also puts it back.
 */
#include "platform/sys/directories.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
namespace dirs = host::dirs;
using testing_files::EnvVar;
using testing_files::InDirectory;
using testing_files::ScratchDir;

namespace {

// Keeps the order of the entries, so the comparisons below check how list sorts as well as what it
// picks.
std::vector<std::string> names(const std::vector<dirs::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

}  // namespace

// The expected order is plain byte order: '.' comes before '1', so USER.DBF precedes USER1.NTX,
// and small letters follow the capitals, which puts lief.dbf last. Directories are sorted in among
// the files, not grouped.
TEST(DirectoryList, MatchesMasksWithoutRegardToCaseAndListsDirectoriesOnRequest) {
    ScratchDir dir;
    dir.write("USER.DBF", "12345");
    dir.write("lief.dbf", "");
    dir.write("USER1.NTX", "");
    fs::create_directory(dir / "Data");

    using V = std::vector<std::string>;
    EXPECT_EQ(names(dirs::list(dir / "*.DBF")), (V{"USER.DBF", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir / "*")), (V{"USER.DBF", "USER1.NTX", "lief.dbf"}));
    // "D" adds directories to the files, it does not select directories alone. The attribute is
    // read in either case, as the next line shows.
    EXPECT_EQ(names(dirs::list(dir / "*", "D")), (V{"Data", "USER.DBF", "USER1.NTX", "lief.dbf"}));
    // A pattern that ends in a separator has no mask, and lists the same entries as "*".
    EXPECT_EQ(names(dirs::list(dir.path() + "/", "d")), (V{"Data", "USER.DBF", "USER1.NTX", "lief.dbf"}));
    EXPECT_EQ(names(dirs::list(dir / "user?.ntx")), (V{"USER1.NTX"}));
    // A directory named outright is still left out unless "D" asks for it.
    EXPECT_EQ(names(dirs::list(dir / "DATA")), V{});
    EXPECT_EQ(names(dirs::list(dir / "DATA", "D")), (V{"Data"}));
    // A directory that does not exist gives an empty list, the same as a mask without a match.
    EXPECT_EQ(names(dirs::list(dir / "missing/*", "D")), V{});

    // A pattern without wildcards looks up one file, so its details can be checked: the size 5 is
    // the length of "12345" written above.
    auto user = dirs::list(dir / "user.dbf");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].size, 5);
    EXPECT_FALSE(user[0].directory);
    EXPECT_GT(user[0].modified, 0);
}

TEST(DirectoryList, RelativePatternsListTheCurrentDirectory) {
    ScratchDir dir;
    dir.write("a.txt", "");
    // The pattern names no directory, so the answer depends on the process's current directory,
    // which must be the scratch one during the call.
    InDirectory in(dir.path());
    EXPECT_EQ(names(dirs::list("*.TXT")), std::vector<std::string>{"a.txt"});
}

TEST(DirectoryMake, CreatesOneLevelAndReportsWhyItCouldNot) {
    ScratchDir dir;
    EXPECT_TRUE(dirs::make(dir / "new"));
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // Success sets the last error to 0, so an older failure cannot be mistaken for this call's.
    EXPECT_EQ(host::files::lastError(), 0);
    // A directory that is already there counts as a failure; a caller who only needs it to exist
    // has to accept EEXIST.
    EXPECT_FALSE(dirs::make(dir / "new"));
    EXPECT_EQ(host::files::lastError(), EEXIST);
    // The parent "a" is missing and is not made along the way, hence ENOENT.
    EXPECT_FALSE(dirs::make(dir / "a/b"));
    EXPECT_EQ(host::files::lastError(), ENOENT);
    EXPECT_FALSE(dirs::make(""));
}

TEST(Directories, CurrentEndsWithOneSeparator) {
    ScratchDir dir;
    InDirectory in(dir.path());
    // The expected path is asked of the system, not taken from dir.path(), since the two can
    // differ when the scratch path runs through a symbolic link.
    EXPECT_EQ(dirs::current(), fs::current_path().string() + "/");
    // The root already ends in a separator; adding one without looking would give "//".
    InDirectory root("/");
    EXPECT_EQ(dirs::current(), "/");
}

TEST(Directories, ConfigIsTheXdgDirectoryElseDotConfigInTheHomeDirectory) {
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(dirs::config(), "/srv/conf/");
    }
    {
        // A relative value is passed over as if the variable were not set. HOME ends in a slash
        // here, which must not be doubled in the answer.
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

// Printouts go to the documents folder: it must never be the home directory itself, where they
// would lie loose among the user's dot files, also when the user's settings switch the folder off.
TEST(Directories, DocumentsFollowTheUserDirsFileAndNeverAnswerTheHomeDirectory) {
    // An entry counts when it names an absolute folder other than the home directory. Otherwise
    // the answer is the same as without the file: Documents if only that exists, else Dokumente,
    // which need not exist yet.
    struct Case {
        const char* what;
        const char* entry;     // the XDG_DOCUMENTS_DIR line, nullptr for no user-dirs file
        const char* existing;  // a folder in the home directory made beforehand, or ""
        const char* homeEnv;   // HOME relative to the scratch directory
        std::string expected;  // relative to the scratch directory; "@" starts an absolute path
    };
    const std::vector<Case> cases = {
        {"no user-dirs file", nullptr, "", "home", "home/Dokumente/"},
        {"no user-dirs file, only Documents there", nullptr, "Documents", "home", "home/Documents/"},
        {"a folder under the home directory", "XDG_DOCUMENTS_DIR=\"$HOME/Briefe\"", "", "home",
         "home/Briefe/"},
        {"an absolute folder", "XDG_DOCUMENTS_DIR=\"@/ablage/\"", "", "home", "ablage/"},
        {"switched off", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "", "home", "home/Dokumente/"},
        {"switched off, only Documents there", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "Documents", "home",
         "home/Documents/"},
        {"switched off without a slash", "XDG_DOCUMENTS_DIR=\"$HOME\"", "", "home", "home/Dokumente/"},
        {"switched off, HOME with a slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "", "home/", "home/Dokumente/"},
        {"switched off by the home directory's own path", "XDG_DOCUMENTS_DIR=\"@/home//\"", "", "home",
         "home/Dokumente/"},
        {"switched off by the home directory with a dot", "XDG_DOCUMENTS_DIR=\"$HOME/.\"", "", "home",
         "home/Dokumente/"},
        {"switched off by a step back to the home directory", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/..\"", "",
         "home", "home/Dokumente/"},
        {"a relative path is no folder", "XDG_DOCUMENTS_DIR=\"Briefe\"", "", "home", "home/Dokumente/"},
        {"a commented line", "# XDG_DOCUMENTS_DIR=\"$HOME/Briefe\"", "", "home", "home/Dokumente/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root for each case, so that a Documents folder made for one case cannot sway the
        // next.
        ScratchDir root;
        fs::create_directories(root / "home/.config");
        if (*c.existing)
            fs::create_directory(root / (std::string("home/") + c.existing));
        // The scratch path is known only at run time, so the table writes "@" for it: with a root
        // of /tmp/s, "@/ablage/" becomes "/tmp/s/ablage/". The search starts over after each
        // replacement and ends only if the root path itself holds no "@".
        auto resolved = [&](std::string text) {
            for (size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, root.path());
            return text;
        };
        // The desktop line comes first, so the reader has to pass over other keys to reach the
        // documents one.
        if (c.entry)
            root.write("home/.config/user-dirs.dirs",
                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + resolved(c.entry) + "\n");
        // Without this variable the configuration directory is .config below HOME, where the file
        // was just written.
        EnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EnvVar home("HOME", (root / c.homeEnv).c_str());
        std::string expected = c.expected.starts_with('@') ? resolved(c.expected) : root / c.expected;
        EXPECT_EQ(dirs::documents(), expected);
        // Normalizing both sides makes other spellings of the home directory, such as "home/." or
        // "home//", compare equal to it, so none of them slips through.
        EXPECT_NE(fs::path(dirs::documents()).lexically_normal(),
                  fs::path(root / "home/").lexically_normal());
    }
}

TEST(Directories, SystemIsEtcUnlessATestSetsAnother) {
    EXPECT_EQ(dirs::system(), "/etc/");
    // Given without a separator at the end, and answered with one.
    dirs::setSystemDirectory("/tmp/etc-stand-in");
    EXPECT_EQ(dirs::system(), "/tmp/etc-stand-in/");
    // The setting would outlast this test, so it is taken back for the tests that follow.
    dirs::setSystemDirectory(std::nullopt);
    EXPECT_EQ(dirs::system(), "/etc/");
}

TEST(Directories, TempIsTmpdirWhenAbsolute) {
    {
        EnvVar tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(dirs::temp(), "/var/tmp/");
    }
    {
        // A relative TMPDIR is ignored and the answer falls back to /tmp/.
        EnvVar tmp("TMPDIR", "rel");
        EXPECT_EQ(dirs::temp(), "/tmp/");
    }
}
