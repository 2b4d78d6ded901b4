// The bytes the engine takes a power cut to keep whole, judged by the disk a table lies on: a field
// across two of them is made durable before it is written, so taking a larger granule than the disk
// keeps whole lets a power cut leave a value nobody wrote. Judged on real loop devices of 512- and
// 4096-byte sectors, one after another on one device number in one process (a disk set up anew), on
// this machine's disk as lsblk tells it, and on a file system with no disk behind it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/file_facts.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::db::test {
namespace {

// The granule the engine judges for a file made at path; 0 where it cannot be made.
size_t granuleOfNewFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return 0;
    size_t granule = tornWriteGranule(fd);
    ::close(fd);
    return granule;
}

class TornWriteGranuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::test::simulateTornWriteGranule(0);
        ASSERT_EQ(::mkdir(mountPoint_.c_str(), 0700), 0);
    }
    void TearDown() override { detach(); }

    // A fresh ext4 of 4096-byte blocks on the loop device (the first free one, then the same again)
    // of `sector`-byte sectors, mounted; false where this machine cannot make one.
    bool mountOnLoop(size_t sector) {
        detach();
        int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool sized = fd >= 0 && ::ftruncate(fd, 16 << 20) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!sized || ::geteuid() != 0)
            return false;
        if (device_.empty()) {
            std::string shown = child_programs::runProgram(
                {"losetup", "--find", "--show", "--sector-size", std::to_string(sector), image_});
            device_ = shown.substr(0, shown.find('\n'));
            if (device_.empty())
                return false;
        } else if (!child_programs::succeeds({"losetup", "--sector-size", std::to_string(sector), device_, image_})) {
            return false;
        }
        attached_ = true;
        if (!child_programs::succeeds({"mkfs.ext4", "-q", "-F", "-b", "4096", device_}) ||
            !child_programs::succeeds({"mount", "-t", "ext4", device_, mountPoint_}))
            return false;
        mounted_ = true;
        return true;
    }

    void detach() {
        if (mounted_ && child_programs::succeeds({"umount", mountPoint_}))
            mounted_ = false;
        if (attached_ && !mounted_ && child_programs::succeeds({"losetup", "--detach", device_}))
            attached_ = false;
    }

    testing_files::ScratchDir scratch_{"granule"};
    std::string image_ = scratch_.path() + "/disk.img";
    std::string mountPoint_ = scratch_.path() + "/disk";
    std::string device_;  // the loop device, kept for the next mount
    bool attached_ = false;
    bool mounted_ = false;
};

// The disk's sector is the granule; a device number given again to a disk of other sectors is asked
// again: after the 4096-byte one, a 512-byte one taken for 4096 would keep a field across 512 bytes
// from being made durable.
TEST_F(TornWriteGranuleTest, ALoopDeviceOfEachSectorSizeIsJudgedByItsOwnSectors) {
    int n = 0;
    for (size_t sector : {size_t(4096), size_t(512), size_t(4096)}) {
        if (!mountOnLoop(sector))
            GTEST_SKIP() << "cannot make a loop device of " << sector << "-byte sectors here";
        EXPECT_EQ(granuleOfNewFile(mountPoint_ + "/TABLE" + std::to_string(++n) + ".DBF"), sector)
            << sector << "-byte sectors, mount " << n;
        // A second file of the same mount is judged alike.
        EXPECT_EQ(granuleOfNewFile(mountPoint_ + "/OTHER.DBF"), sector) << sector << "-byte sectors";
    }
}

// A file on the disk the temporary folder lies on: its physical sector as lsblk tells it, no larger
// than a page of memory and the file system's block; 512 where the device begins off its alignment.
TEST_F(TornWriteGranuleTest, ThisMachinesDiskIsJudgedByItsPhysicalSector) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    if (::major(st.st_dev) == 0)
        GTEST_SKIP() << folder << " has no disk of its own";
    std::string source = child_programs::runProgram({"findmnt", "--noheadings", "--output", "SOURCE", "--target", folder});
    source = source.substr(0, source.find('\n'));
    std::string told =
        child_programs::runProgram({"lsblk", "--nodeps", "--noheadings", "--output", "PHY-SEC,ALIGNMENT", source});
    char* rest = nullptr;
    size_t physical = size_t(std::strtoul(told.c_str(), &rest, 10));
    size_t misaligned = size_t(std::strtoul(rest, nullptr, 10));
    ASSERT_GE(physical, 512u) << source << ": " << told;
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(folder.c_str(), &fs), 0);
    // A device that begins inside a physical sector has each of its own across two.
    size_t expected =
        misaligned != 0 ? 512 : std::min({physical, size_t(::sysconf(_SC_PAGESIZE)), size_t(fs.f_bsize)});
    const std::string file = scratch_.path() + "/TABLE.DBF";
    EXPECT_EQ(granuleOfNewFile(file), expected) << source << ", lsblk tells " << told;
}

// tmpfs has no disk: the smallest sector of any.
TEST_F(TornWriteGranuleTest, AFileSystemWithoutADiskIsJudgedBy512Bytes) {
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    std::string file = "/dev/shm/torn-granule-" + std::to_string(::getpid());
    EXPECT_EQ(granuleOfNewFile(file), 512u);
    ::unlink(file.c_str());
}

// A test that lays sectors of its own size has the engine take that size, and only while it does.
TEST_F(TornWriteGranuleTest, ASimulatedGranuleStandsForEveryDiskUntilItIsTakenBack) {
    const std::string file = "/dev/shm/torn-granule-" + std::to_string(::getpid());
    if (::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    host::test::simulateTornWriteGranule(4096);
    EXPECT_EQ(granuleOfNewFile(file), 4096u);
    host::test::simulateTornWriteGranule(0);
    EXPECT_EQ(granuleOfNewFile(file), 512u);
    ::unlink(file.c_str());
}

}  // namespace
}  // namespace host::db::test
