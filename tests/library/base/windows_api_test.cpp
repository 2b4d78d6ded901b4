/*
 * Pins down the results of the Windows-style API wrappers on a Linux host: library handles, packed
 * points and rectangles, window calls, module names, string resources, directories and temporary
 * files. Window calls reach lambdas that a test installs as hooks, so the test decides the answer
 * and sees the arguments. Hooks and the open or closed API state outlive a single call, so tests
 * set the state they need first and put the previous hooks back at the end. File tests work inside
 * a scratch directory.
 */
#include "library/base/windows_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/sys/directories.h"
#include "platform/sys/modules.h"
#include "platform/sys/window_hooks.h"
#include "tests/platform/sys/scratch_dir.h"

namespace fs = std::filesystem;
namespace hooks = host::window_hooks;
using testing_files::InDirectory;
using testing_files::ScratchDir;

namespace {

// The value must hold an array, since the pointer is dereferenced unchecked; the cast to long
// drops any fraction.
std::vector<long> numbers(const host::Value& array) {
    std::vector<long> out;
    for (const auto& v : *array.array())
        out.push_back(long(v.number()));
    return out;
}

// Cuts at the first zero byte. Without one, find gives npos and the whole buffer comes back,
// blanks included.
std::string nameIn(const std::string& buffer) {
    return buffer.substr(0, buffer.find('\0'));
}

}  // namespace

TEST(WindowsApi, LibraryHandlesAreNothingBeforeOpenapiAndStayTheSameAfter) {
    __CLOSEAPI();  // whatever an earlier test opened
    EXPECT_TRUE(USER32().isNil());
    EXPECT_TRUE(GDI32().isNil());
    EXPECT_TRUE(KERNEL32().isNil());
    // The wrappers do not depend on it.
    EXPECT_EQ(APIGETSYSTEMMETRICS(4), 19);
    OPENAPI();
    host::Value user = USER32();
    EXPECT_TRUE(user.isNumber());
    // A second call must keep the handles already given out, which the comparison with the saved
    // value checks.
    OPENAPI();
    EXPECT_EQ(USER32(), user);
    EXPECT_NE(GDI32(), user);
    // The module lookup must agree with the handle functions, whatever the letter case and with or
    // without the extension.
    EXPECT_EQ(APIGETMODULEHANDLE("user32.dll"), long(user.number()));
    EXPECT_EQ(APIGETMODULEHANDLE("KERNEL32"), long(KERNEL32().number()));
}

TEST(WindowsApi, PointsAndRectanglesPackAsLittleEndianInt32) {
    std::string point = ARRAYTOPOINT(host::Value::array({1, -1}));
    // The explicit length is needed because the literal contains zero bytes, at the first of which
    // a plain C string would end.
    EXPECT_EQ(point, std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(numbers(POINTTOARRAY(point)), (std::vector<long>{1, -1}));

    std::string rect = ARRAYTORECT(host::Value::array({10, 20, 30, 40}));
    EXPECT_EQ(rect, std::string("\x0A\0\0\0\x14\0\0\0\x1E\0\0\0\x28\0\0\0", 16));
    EXPECT_EQ(numbers(RECTTOARRAY(rect)), (std::vector<long>{10, 20, 30, 40}));
    // -70000 does not fit in 16 bits and 2147483647 is the largest int32, so a narrower field or a
    // lost sign would show up here.
    EXPECT_EQ(numbers(RECTTOARRAY(ARRAYTORECT(host::Value::array({-70000, 2147483647, 0, 5})))),
              (std::vector<long>{-70000, 2147483647, 0, 5}));

    // Short input counts as zeros.
    EXPECT_EQ(ARRAYTOPOINT(host::Value::array({7})), std::string("\x07\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(ARRAYTOPOINT(host::Value()), std::string(8, '\0'));
    EXPECT_EQ(numbers(RECTTOARRAY("\x05")), (std::vector<long>{5, 0, 0, 0}));
}

TEST(WindowsApi, ClientToScreenReplacesThePointAndLeavesTheCallersArray) {
    hooks::Hooks mine;
    mine.clientToScreen = [](long window, hooks::Point& p) {
        if (window != 42)
            return false;
        p.x += 100;
        p.y += 200;
        return true;
    };
    mine.screenToClient = [](long, hooks::Point& p) {
        p.x -= 100;
        p.y -= 200;
        return true;
    };
    hooks::Hooks previous = hooks::install(mine);

    host::Value original = host::Value::array({1, 2});
    // Both variables start from one array value. If the call wrote into shared elements instead of
    // giving point a new array, the later check of original would fail.
    host::Value point = original;
    EXPECT_EQ(APICLIENTTOSCREEN(42, point), 1);
    EXPECT_EQ(numbers(point), (std::vector<long>{101, 202}));
    EXPECT_EQ(numbers(original), (std::vector<long>{1, 2}));
    EXPECT_EQ(APISCREENTOCLIENT(42, point), 1);
    EXPECT_EQ(numbers(point), (std::vector<long>{1, 2}));
    // The hook refuses every window but 42, so the wrapper returns 0 and point keeps its 1, 2.
    EXPECT_EQ(APICLIENTTOSCREEN(7, point), 0);
    EXPECT_EQ(numbers(point), (std::vector<long>{1, 2}));
    // EXPECT_ checks carry on after a failure, so this line is still reached and the next test
    // finds the previous hooks.
    hooks::install(previous);
}

TEST(WindowsApi, WindowWrappersAnswerThroughTheHooks) {
    EXPECT_EQ(APIGETSYSTEMMETRICS(4), 19);
    EXPECT_EQ(APIGETTOPWINDOW(1), 0);
    EXPECT_EQ(APIGETSYSCOLOR(15), 0xC0C0C0);
    EXPECT_EQ(APIGETDC(1), 0);

    hooks::Hooks mine;
    mine.topWindow = [](long window) { return window == 3 ? 9L : 0L; };
    hooks::Rect seen;
    // The lambda holds a reference to the local seen, so these hooks must be uninstalled before
    // the test returns.
    mine.frameRect = [&](long, const hooks::Rect& r, long) {
        seen = r;
        return 1L;
    };
    hooks::Hooks previous = hooks::install(mine);
    EXPECT_EQ(APIGETTOPWINDOW(3), 9);
    // The rectangle travels as a packed 16-byte string and reaches the hook unpacked; checking the
    // first and last fields, 1 and 4, confirms the order.
    EXPECT_EQ(APIFRAMERECT(1, ARRAYTORECT(host::Value::array({1, 2, 3, 4})), 0), 1);
    EXPECT_EQ(seen.left, 1);
    EXPECT_EQ(seen.bottom, 4);
    hooks::install(previous);
}

TEST(WindowsApi, ModuleHandlesAndFileNames) {
    EXPECT_EQ(GETAPPINSTANCE(), 1);
    EXPECT_EQ(APIGETMODULEHANDLE(), 1);
    EXPECT_EQ(APIGETMODULEHANDLE(false), 1);
    EXPECT_EQ(APIGETMODULEHANDLE("Devavid.dll"), 2);
    // Only the last path component counts, with backslash as separator and letter case ignored.
    EXPECT_EQ(APIGETMODULEHANDLE("C:\\PROGRAMME\\DEVAVID.DLL"), 2);
    EXPECT_EQ(APIGETMODULEHANDLE("devavid"), 2);
    EXPECT_EQ(APIGETMODULEHANDLE("TEST_LIBRARY_BASE.EXE"), 1);
    EXPECT_EQ(APIGETMODULEHANDLE("other.dll"), 0);
    EXPECT_EQ(APIGETMODULEHANDLE(99), 0);

    std::string exe = APIGETMODULEFILENAME();
    // Relies on the test binary being called test_library_base, as does the lookup of the .EXE
    // name above.
    EXPECT_EQ(fs::path(exe).filename(), "test_library_base");
    EXPECT_EQ(APIGETMODULEFILENAME("x"), exe);
    // Linked statically into this test, the library lies in the executable.
    EXPECT_EQ(APIGETMODULEFILENAME(2), exe);
    EXPECT_EQ(APIGETMODULEFILENAME(5), "");
}

TEST(WindowsApi, LoadStringCopiesIntoTheBufferWithAZeroByte) {
    // Both modules define id 110 with different texts, so the text that comes back shows which
    // module was asked.
    host::modules::defineString(host::modules::kProgram, 110, "8.Arial");
    host::modules::defineString(host::modules::kLibrary, 110, "lib");
    std::string buffer(20, ' ');
    EXPECT_EQ(APILOADSTRING(0, 110, buffer, 20), 7);
    // Seven characters and the zero byte are written; the other 12 of the 20 bytes keep their
    // blanks.
    EXPECT_EQ(buffer, std::string("8.Arial\0", 8) + std::string(12, ' '));
    EXPECT_EQ(APILOADSTRING(2, 110, buffer, 20), 3);
    EXPECT_EQ(nameIn(buffer), "lib");

    std::string small(5, ' ');
    // The size includes the zero byte: 5 leaves room for four characters, "8.Ar".
    EXPECT_EQ(APILOADSTRING(1, 110, small, 5), 4);
    EXPECT_EQ(small, std::string("8.Ar\0", 5));
    std::string shorter(3, ' ');
    // The stated size of 50 exceeds the real buffer, so its 3 bytes set the limit: two characters
    // and the zero byte.
    EXPECT_EQ(APILOADSTRING(1, 110, shorter, 50), 2);
    EXPECT_EQ(shorter, std::string("8.\0", 3));

    std::string untouched(10, ' ');
    // An unknown id, an unknown module and a size of 0 each return 0 and write nothing, not even a
    // zero byte.
    EXPECT_EQ(APILOADSTRING(0, 111, untouched, 10), 0);
    EXPECT_EQ(APILOADSTRING(7, 110, untouched, 10), 0);
    EXPECT_EQ(APILOADSTRING(0, 110, untouched, 0), 0);
    EXPECT_EQ(untouched, std::string(10, ' '));
}

TEST(WindowsApi, DirectoriesEndWithExactlyOneSeparator) {
    ScratchDir dir;
    InDirectory in(dir.path());
    EXPECT_EQ(GETCURRENTDIR(), fs::current_path().string() + "/");
    EXPECT_EQ(GETSYSTEMDIR(), "/etc/");
    EXPECT_TRUE(GETWINDOWSDIR().ends_with("/"));
    EXPECT_FALSE(GETWINDOWSDIR().ends_with("//"));
    EXPECT_TRUE(GETTEMPPATH().ends_with("/"));
    // The root already ends in a separator, so appending one blindly would give "//".
    InDirectory root("/");
    EXPECT_EQ(GETCURRENTDIR(), "/");
}

TEST(WindowsApi, DrivesAnswerWhatLinuxHas) {
    EXPECT_EQ(APIGETDRIVETYPE("/"), 3);
    EXPECT_EQ(APIGETDRIVETYPE("C:\\"), 1);
    EXPECT_TRUE(GETDRIVES().array()->empty());
    host::Value roots = GETDRIVESTRING();
    ASSERT_EQ(roots.array()->size(), 1u);
    EXPECT_EQ((*roots.array())[0], host::Value("/"));
}

TEST(WindowsApi, TempFileNames) {
    ScratchDir dir;
    // With a number of 0 the call picks a free name and creates the file. The prefix is cut to
    // three characters, VOROVOZ to VOR.
    std::string made = APIGETTEMPFILENAME(dir.path(), "VOROVOZ", 0);
    ASSERT_EQ(made.size(), 512u);
    std::string name = nameIn(made);
    EXPECT_EQ(name.rfind(dir.path() + "/VOR", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".TMP"));
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(made.find_first_not_of(' ', name.size() + 1), std::string::npos);

    // A number other than 0 goes into the name in hexadecimal and no file is created; the trailing
    // slash is not doubled.
    std::string formed = APIGETTEMPFILENAME(dir.path() + "/", "AB", 0x1A2B);
    EXPECT_EQ(nameIn(formed), dir.path() + "/AB1A2B.TMP");
    EXPECT_FALSE(fs::exists(nameIn(formed)));

    // On failure the buffer is all blanks without a zero byte, so nameIn would return all 512 of
    // them.
    EXPECT_EQ(APIGETTEMPFILENAME(dir / "missing", "X", 0), std::string(512, ' '));

    std::string free = GETTEMPFILENAME(dir.path(), "LST");
    ASSERT_EQ(free.size(), 512u);
    EXPECT_EQ(nameIn(free).rfind(dir.path() + "/LST", 0), 0u);
    EXPECT_FALSE(fs::exists(nameIn(free)));
    // The file behind name still exists, so a free name has to differ from it.
    EXPECT_NE(nameIn(free), name);

    std::string inTemp = GETTEMPFILENAME();
    EXPECT_EQ(nameIn(inTemp).rfind(GETTEMPPATH(), 0), 0u);
    EXPECT_FALSE(fs::exists(nameIn(inTemp)));
}

TEST(WindowsApi, CreateDirTellsCreatedFailedAndExisting) {
    ScratchDir dir;
    fs::create_directory(dir / "Data");
    dir.write("file", "");
    struct Case {
        std::string path;
        host::Value expected;
    } cases[] = {
        {dir / "Data", 0},
        {dir / "DATA", 0},
        {dir / "Data/", 0},
        {dir / "new", true},
        {dir / "missing/new", false},
        // A file is no directory: the directory could not be made.
        {dir / "file", false},
    };
    for (const auto& c : cases) {
        host::Value got = CREATEDIR(c.path);
        EXPECT_EQ(got, c.expected) << c.path;
        // Comparing the type letter as well keeps the number 0, for an existing directory, apart
        // from false, for a failure.
        EXPECT_EQ(got.typeLetter(), c.expected.typeLetter()) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // The loop has just created this directory, so the same call that gave true now gives 0.
    EXPECT_EQ(CREATEDIR(dir / "new"), host::Value(0));
}
