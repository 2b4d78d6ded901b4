// How fine the engine takes a file system to keep change times, judged by the mount a table lies on:
// ext4 keeps multigrain times from Linux 6.13 on, ext2 and ext3 (the same magic number) never do,
// and taking a coarse one for fine would have a table written within a granule of its record's look
// taken as unchanged. Judged on real file systems made from images and mounted one after another on
// one mount point in one process, as an administrator may remount a disk as another kind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/db/file_facts.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/db/loop_mount.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::db::test {
namespace {

bool kernelAtLeast(int major, int minor) {
    struct utsname u {};
    int a = 0;
    int b = 0;
    return ::uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &a, &b) == 2 &&
           (a > major || (a == major && b >= minor));
}

// What the engine must judge for a file system of the kind, in nanoseconds: only ext4 of the ext kinds
// keeps multigrain times, and only on a kernel that gives them.
int64_t expectedGranule(const std::string& kind) {
    bool fine = (kind == "ext4" || kind == "tmpfs") && kernelAtLeast(6, 13);
    return fine ? 0 : std::chrono::nanoseconds(std::chrono::seconds(2)).count();
}

// The granule the engine judges for a file made at path.
std::chrono::nanoseconds granuleOfNewFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return std::chrono::nanoseconds(-1);
    std::chrono::nanoseconds granule = changeTimeGranule(fd);
    ::close(fd);
    return granule;
}

// Has the kernel refuse this process the call that asks one mount about itself (statmount), as the
// system call filters of some container runtimes do; answers whether the call is refused now.
bool refuseAskingOneMount() {
    constexpr unsigned kStatmountCall = 457;
    struct sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kStatmountCall, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog filter {
        sizeof rules / sizeof rules[0], rules
    };
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return false;
    char answer[1024];
    uint64_t request[3] = {24, 0, 0x20};
    return ::syscall(kStatmountCall, request, answer, sizeof answer, 0) == -1 && errno == ENOSYS;
}

class ChangeTimeGranuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::test::coarseChangeTimes({});
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an image needs root";
    }
    // A fresh file system of the kind on the mount point; false where this machine cannot mount one.
    bool mountAs(const std::string& kind) { return disk_.mount(kind); }

    testing_files::ScratchDir scratch_{"granule"};
    std::string mountPoint_ = scratch_.path() + "/disk";
    LoopMount disk_{scratch_.path() + "/disk.img", mountPoint_};
};

TEST_F(ChangeTimeGranuleTest, OnlyExt4IsTakenToKeepFineTimesWhateverWasMountedThereBefore) {
    // ext4 first: a kind asked of the mount it once was would have the rest taken for fine.
    int n = 0;
    for (const char* kind : {"ext4", "ext3", "ext2", "ext4", "ext3"}) {
        if (!mountAs(kind))
            GTEST_SKIP() << "cannot mount an " << kind << " image here";
        EXPECT_EQ(granuleOfNewFile(mountPoint_ + "/TABLE" + std::to_string(++n) + ".DBF").count(),
                  expectedGranule(kind))
            << kind << ", mount " << n;
        // A second file of the same mount is judged alike.
        EXPECT_EQ(granuleOfNewFile(mountPoint_ + "/OTHER.DBF").count(), expectedGranule(kind)) << kind;
    }
}

// Where the kernel refuses to be asked about one mount, the mount table says the kind: judged alike.
// Each mount is judged first by a child that the filter binds, so that no answer of this process's
// stands for it.
TEST_F(ChangeTimeGranuleTest, AKernelThatRefusesToAskOneMountHasItsKindReadFromTheMountTable) {
    for (const char* kind : {"ext3", "ext4", "ext2"}) {
        if (!mountAs(kind))
            GTEST_SKIP() << "cannot mount an " << kind << " image here";
        const std::string file = mountPoint_ + "/TABLE.DBF";
        pid_t child = ::fork();
        if (child == 0) {
            if (!refuseAskingOneMount())
                ::_exit(2);
            ::_exit(granuleOfNewFile(file).count() == expectedGranule(kind) ? 0 : 1);
        }
        int status = child_programs::waitForChild(child);
        ASSERT_TRUE(WIFEXITED(status)) << kind;
        EXPECT_NE(WEXITSTATUS(status), 2) << "the filter was not taken";
        EXPECT_EQ(WEXITSTATUS(status), 0) << kind << " judged otherwise with the call refused";
    }
}

TEST_F(ChangeTimeGranuleTest, TmpfsKeepsFineTimesOnAKernelThatGivesThem) {
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    std::string file = "/dev/shm/granule-" + std::to_string(::getpid());
    EXPECT_EQ(granuleOfNewFile(file).count(), expectedGranule("tmpfs"));
    ::unlink(file.c_str());
}

}  // namespace
}  // namespace host::db::test
