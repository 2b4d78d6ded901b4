// Shared mappings of files another program cuts short: a watched mapping goes on with zeros and
// tells that it was lost, and a fault anywhere else still ends the process as a fault does, after
// guarded copies and stores of every kind have run in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/db/mapped_read.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

constexpr size_t kSize = 3 * 4096;

// A mapping of a file of kSize bytes of 'x', shared with it.
char* mapFile(const std::string& file) {
    writeFile(file, std::string(kSize, 'x'));
    DbFile f = DbFile::open(file, OpenMode::ReadWrite);
    void* p = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, f.fd(), 0);
    EXPECT_NE(p, MAP_FAILED);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

using MappedReadTest = DbTest;

// Another program cuts the file short, to a page or to nothing: the watched mapping's next atomic
// access, in the page cut off or in the one kept, goes on and reads zeros; its later writes reach
// nothing of the file; lost() tells it. A watch that ended leaves the range to whoever maps it next.
TEST_F(MappedReadTest, AWatchedMappingCutShortGoesOnWithZerosAndTellsItWasLost) {
    for (uint64_t cutTo : {uint64_t(0), uint64_t(4096)}) {
        SCOPED_TRACE("cut to " + std::to_string(cutTo));
        char* map = mapFile(path("watched"));
        ASSERT_NE(map, nullptr);
        {
            MappingWatch watch(map, kSize);
            ASSERT_TRUE(watch.watching());
            std::atomic_ref<uint64_t> inCut(*reinterpret_cast<uint64_t*>(map + 2 * 4096));
            EXPECT_EQ(inCut.load(), 0x7878787878787878u);
            EXPECT_FALSE(watch.lost());
            cutByAnotherProgram(path("watched"), cutTo);
            EXPECT_EQ(inCut.fetch_add(1), 0u);
            EXPECT_TRUE(watch.lost());
            std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(map)).store(7);
            EXPECT_EQ(readFile(path("watched")), std::string(cutTo, 'x'));
        }
        ::munmap(map, kSize);
    }
}

// In a process that has read and stored through guarded calls (each installs the handler once), a
// fault of a mapping nobody guards or watches ends the process with SIGBUS, as it would without the
// handler: it is not taken for a guarded one, nor called over and over.
TEST_F(MappedReadTest, AFaultOutsideEveryGuardAndWatchStillEndsTheProcess) {
    const std::string file = path("unguarded");
    // Exit statuses of the child's own that no ending by the fault gives.
    constexpr int kNotSetUp = 2, kReadReturned = 3;
    pid_t child = spawn([&] {
        char* map = mapFile(file);
        char copy[16];
        if (!map || !copyFromMapping(copy, map, sizeof copy) || (kStoresAtOnce && !storeAtOnce(map + 16, copy)))
            ::_exit(kNotSetUp);
        cutByAnotherProgram(file, 0);
        (void)std::atomic_ref<char>(map[100]).load();
        ::_exit(kReadReturned);
        return false;
    });
    int status = waitForChild(child);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's handler came before the engine's: the fault is reported and ends the
    // process with the sanitizer's exit status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
#elif defined(__SANITIZE_THREAD__)
    // So does the thread sanitizer's, whose wrapper of the engine's handler meets the fault again
    // when the handler raises it, and ends the process with its own exit status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 66) << "status " << status;
#else
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << "status " << status;
#endif
}

}  // namespace
}  // namespace host::db::test
