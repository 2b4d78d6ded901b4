#pragma once
// What only the kernel records of a file, which no program can set as it was: its inode, its size and
// its change time (docs/database-files.md, "The record of a table's files"). Whatever another program
// writes, also bytes this engine would write, moves the change time, and a file put in a file's
// place is another inode.
//
// A change time is as fine as the file system keeps it. Where it keeps multigrain times (Linux 6.13
// and later on ext4, xfs, btrfs and tmpfs), the change that follows a look at the time gets a finer
// one, so a change after a look never shows the time looked at. Elsewhere (an older kernel, whole
// seconds, an ext4 of 128-byte inodes, a network file system) a change within the time stamp's granule
// after a look can leave it as it was.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace host::db {

struct FileFacts {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t changeTime = 0;  // nanoseconds since the epoch

    friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

// The open file's facts (one call); zeros where they cannot be asked.
FileFacts factsOf(int fd);
// The same for the file a name leads to, a link there not followed (one call); zeros when nothing is.
FileFacts factsAt(const char* path);

// Whether facts taken at the moment takenAt (nanoseconds since the epoch, as the kernel stamps
// changes) still tell that the file is as it was: where a change within the granule after they were
// taken may have left the change time as it was, they tell nothing (a racily clean record).
bool certain(const FileFacts& facts, int64_t takenAt, std::chrono::nanoseconds granule);

// Whether every other opener of the file reaches it through this kernel (a local file system): a
// network file system's clients share neither a mapping nor their times' granule.
bool onLocalFileSystem(int fd);

// How long after a change another change may leave the change time as it was: zero where the file
// system keeps multigrain times, else a granule no file system the engine serves exceeds.
std::chrono::nanoseconds changeTimeGranule(int fd);

// Whether a power cut may keep another program's write to the open file without its change time,
// and for hours: the file system is mounted with `lazytime`, which writes time stamps out only with
// another change of the inode, at a sync, or a day after. The kernel's own run keeps the time right
// in memory; only a record taken before the machine restarted can be fooled. Asked of the mount table.
bool keepsChangeTimesInMemory(int fd);

// The bytes of the open file, from a multiple of them on, that a power cut keeps all from one moment:
// the physical sector of the disk it lies on (which for NVMe already counts the unit its power-fail
// guarantee covers; a stack of dm or md reports the largest beneath), no larger than the file
// system's block or a page of memory. 512, the smallest sector of any disk, wherever it cannot be
// told: no block device behind the file system (a network one, FUSE, btrfs, overlay, tmpfs), a
// device that begins off its sectors' alignment, an odd value. Asked once a device and process.
size_t tornWriteGranule(int fd);

}  // namespace host::db

namespace host::test {

// Makes the engine see change times as a file system keeps them whose time stamps are whole granules
// (whole seconds: std::chrono::seconds(1)) and not multigrain, the granules counted from the moment
// this is called, so that what a test does next falls within one; off again with a granule of zero.
void coarseChangeTimes(std::chrono::nanoseconds granule);

// Makes the engine take `bytes` as the torn-write granule of every file (a test that lays a power
// cut's image in sectors of that size), also in processes forked after; off again with 0.
void simulateTornWriteGranule(size_t bytes);

}  // namespace host::test
