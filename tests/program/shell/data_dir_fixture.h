#pragma once
// A fresh temporary data directory as the runtime's default path, the deleted filter on as the
// program sets it, a recording error handler, and Perl's XBase reading back what was written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/sys/program_run.h"
#include "platform/threads/host_lock.h"
#include "tests/platform/sys/scratch_dir.h"

class DataDirTest : public ::testing::Test {
protected:
    host::HostLockGuard lock;
    testing_files::ScratchDir scratch{"vorovoz-shell"};
    std::string dir = scratch.path();
    std::vector<host::Error> errors;

    DataDirTest() {
        host::settings::reset();
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        host::setErrorHandler([this](const host::Error& e) {
            errors.push_back(e);
            return false;
        });
        host::db::select(1);
    }
    ~DataDirTest() override {
        host::db::closeAll();
        host::db::select(1);
        host::setErrorHandler({});
        host::setNoticeHandler({});
        host::settings::reset();
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The files of the directory, by name, with their inode and modification time in nanoseconds.
    std::map<std::string, std::pair<ino_t, long long>> fileStamps() const {
        std::map<std::string, std::pair<ino_t, long long>> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            struct stat st;
            ::stat(e.path().c_str(), &st);
            out[e.path().filename().string()] = {st.st_ino,
                                                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return out;
    }
};

// Perl's XBase modules, which nobody here wrote, describe the files of a directory:
//   table NAME.DBF records N
//   field NAME.DBF FIELD TYPE LEN DEC
//   row NAME.DBF value|value|... (every record, deleted ones marked with "*")
//   index NAME.NTX LEN EXPRESSION (from the header)
//   entry NAME.NTX KEY<TAB>RECNO (XBase::Index's walk, in index order)
inline std::string describeDirectory(const std::string& dir) {
    static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
binmode STDOUT;
my $dir = shift;
opendir(my $dh, $dir) or die "$dir: $!";
for my $f (sort readdir $dh) {
    my $p = "$dir/$f";
    if ($f =~ /\.DBF$/i) {
        my $t = XBase->new($p) or die XBase->errstr;
        print "table $f records ", $t->last_record + 1, "\n";
        for my $n ($t->field_names) {
            print "field $f $n ", $t->field_type($n), " ", $t->field_length($n), " ", $t->field_decimal($n), "\n";
        }
        for my $i (0 .. $t->last_record) {
            my @r = $t->get_record($i);
            my $del = shift @r;
            print "row $f ", ($del ? "*" : ""), join("|", map { defined $_ ? $_ : "" } @r), "\n";
        }
        $t->close;
    } elsif ($f =~ /\.NTX$/i) {
        open(my $fh, "<:raw", $p) or die "$p: $!";
        read($fh, my $h, 280);
        my ($sig, $ver, $root, $next, $item, $len, $dec, $max, $half, $expr) = unpack 'vvVVvvvvvZ256', $h;
        print "index $f $len $expr\n";
        close $fh;
        my $x = XBase::Index->new($p, type => 'C') or die XBase::Index->errstr;
        $x->prepare_select or die $x->errstr;
        while (my ($k, $r) = $x->fetch) { print "entry $f $k\t$r\n"; }
    }
}
)PERL";
    host::ProgramResult r = host::runProgram({"perl", "-e", kScript, dir});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    return r.output;
}

// The lines of the description that begin with prefix ("index ", "row ANFRNR.DBF ").
inline std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}
