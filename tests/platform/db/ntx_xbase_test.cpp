// Index files written here, walked by Perl's XBase::Index, code nobody here wrote.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "ntx_test_support.h"

// Checks that an independent reader sees the same entries in the same order as the engine's own
// walk. For each case the test fills an index, by single inserts and erases or by one bulk build,
// and writes down its forward walk as text. It then has a Perl script print the same file through
// a pipe and compares the two texts. Padding is trimmed on both sides, so only key text, record
// number and order count.
extern char** environ;

namespace host::db::test {
namespace {

// Runs a program with an argument vector (no shell) and answers what it wrote to stdout.
std::string run(const std::vector<std::string>& argv, int* status) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    // The pointers borrow from argv's strings, which must stay unchanged until the spawn.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    // Reading to the end comes before waitpid: a child with more output than the pipe holds would
    // block, and waiting first would hang.
    while (rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    ::close(fds[0]);
    *status = -1;
    // If the spawn failed, status stays -1, which WIFEXITED does not take for a normal exit.
    if (rc == 0)
        ::waitpid(pid, status, 0);
    return out;
}

// XBase::Index's walk of the file, one "key<TAB>record number" line per entry.
const char kWalk[] = R"(
use strict;
use XBase::Index;
binmode STDOUT;
my $index = XBase::Index->new($ARGV[0], type => 'C') or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $recno) = $index->fetch) { print "$key\t$recno\n"; }
)";

std::string rtrim(std::string s) {
    // For a string of blanks npos + 1 wraps to 0, so everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

using NtxXBaseTest = NtxTest;

TEST_F(NtxXBaseTest, PerlWalksOurFilesInOurOrder) {
    struct Case {
        const char* name;
        Collation collation;
        int keyLength;
        bool bulk;
    };
    const Case cases[] = {
        {"german, inserted", Collation::German, 12, false},
        {"bytes, inserted", Collation::Bytes, 12, false},
        {"german, built, long keys", Collation::German, 40, true},
    };
    for (const Case& c : cases) {
        std::string file = path("walk.ntx");
        auto index = NtxIndex::create(file, {"NAME", c.keyLength, 0, false, c.collation});
        std::mt19937 random(99);
        // 14 letters; sizeof also counts the closing zero, so the inclusive upper bound is 15 - 2
        // = 13.
        static const char kLetters[] = "AaMmUuSs\x8E\x84\x9A\x81\xE1z";
        std::vector<IndexEntry> entries;
        for (uint32_t r = 1; r <= 3000; ++r) {
            std::string key;
            for (int i = 0; i < 6; ++i)
                key += kLetters[std::uniform_int_distribution<int>(0, int(sizeof kLetters) - 2)(random)];
            key.resize(size_t(c.keyLength), ' ');
            entries.push_back({key, r});
        }
        if (c.bulk) {
            index->build(entries);
        } else {
            // Erasing every third of 3000 entries leaves 2000.
            for (const IndexEntry& e : entries)
                index->insert(e.key, e.recno);
            // Erasing leaves merged pages and a free list behind, which the reader must not see.
            for (size_t i = 0; i < entries.size(); i += 3)
                index->erase(entries[i].key, entries[i].recno);
        }
        // Perl opens the file while this index is still open, so the changes must be in it first.
        index->sync();
        std::ostringstream ours;
        for (const IndexEntry& e : walkForward(*index))
            ours << rtrim(e.key) << "\t" << e.recno << "\n";
        int status;
        std::string theirs = run({"perl", "-e", kWalk, file}, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": perl failed";
        std::string trimmed;
        std::istringstream lines(theirs);
        for (std::string line; std::getline(lines, line);) {
            size_t tab = line.find('\t');
            trimmed += rtrim(line.substr(0, tab)) + line.substr(tab) + "\n";
        }
        EXPECT_EQ(trimmed, ours.str()) << c.name;
        // Keeps two empty walks from passing as equal: 2000 lines of at least 9 bytes make 18000.
        EXPECT_GT(ours.str().size(), 10000u);
    }
}

}  // namespace
}  // namespace host::db::test
