#pragma once
// A fresh file system made in an image file and loop-mounted (root only), for the tests of what the
// engine tells from the kind and the options of the file system a table lies on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/settings.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

class LoopMount {
public:
    // The image and the mount point are made at the names given, in a scratch folder of the test.
    LoopMount(std::string image, std::string mountPoint)
        : image_(std::move(image)), mountPoint_(std::move(mountPoint)) {}
    ~LoopMount() { unmount(); }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    // A fresh file system of the kind on the mount point, made with the mkfs options and mounted with
    // the mount options given; false where this machine cannot make or mount one.
    bool mount(const std::string& kind, const std::vector<std::string>& mkfsOptions = {},
               const std::string& mountOptions = "") {
        unmount();
        int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool sized = fd >= 0 && ::ftruncate(fd, 16 << 20) == 0;
        if (fd >= 0)
            ::close(fd);
        std::vector<std::string> make{"mkfs." + kind, "-q", "-F"};
        make.insert(make.end(), mkfsOptions.begin(), mkfsOptions.end());
        make.push_back(image_);
        const std::string options = mountOptions.empty() ? "loop" : "loop," + mountOptions;
        if (!sized || (::mkdir(mountPoint_.c_str(), 0700) != 0 && errno != EEXIST) ||
            !child_programs::succeeds(make) ||
            !child_programs::succeeds({"mount", "-t", kind, "-o", options, image_, mountPoint_}))
            return false;
        mounted_ = true;
        return true;
    }

    // Detached at once: the mappings and index descriptions the engine's closes keep for the next open
    // in this process hold the file system until it ends.
    void unmount() {
        if (mounted_) {
            EXPECT_TRUE(child_programs::succeeds({"umount", "-l", mountPoint_}));
        }
        mounted_ = false;
    }

    const std::string& path() const { return mountPoint_; }

private:
    std::string image_;
    std::string mountPoint_;
    bool mounted_ = false;
};

// Tables on such a file system: the data directory is a fresh one, loop-mounted in the scratch
// directory at each mountData. Skipped where the test does not run as root.
class LoopMountedDataTest : public DbTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an image needs root";
        DbTest::SetUp();
    }
    void TearDown() override {
        DbTest::TearDown();
        unmount();
    }

    // A fresh file system of the kind as the data directory, made and mounted with the options given;
    // false where this machine cannot mount one. A mount point of its own each time: what the engine's
    // closes keep is kept by the files' names.
    bool mountData(const std::string& kind, const std::vector<std::string>& mkfsOptions,
                   const std::string& mountOptions = "") {
        unmount();
        const std::string disk = scratch_.path() + "/disk" + std::to_string(++mounts_);
        disk_.emplace(disk + ".img", disk);
        if (!disk_->mount(kind, mkfsOptions, mountOptions))
            return false;
        dir_ = disk_->path();
        settings::setDefaultPath(dir_);
        return true;
    }

    void unmount() {
        closeAll();
        if (disk_)
            disk_->unmount();
    }

private:
    std::optional<LoopMount> disk_;
    int mounts_ = 0;
};

}  // namespace host::db::test
