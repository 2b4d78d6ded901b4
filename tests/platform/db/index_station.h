#pragma once
// A station of the index tests in a process of its own, and Perl's XBase reading an index against its
// table: for the tests where other programs and copies meet the stations' indexes.

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/value.h"
#include "platform/db/database.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {

// A station in a process of its own: it opens the table with the index, says "open", and then does
// what each command line asks, answering "done" or the first error's generic and OS code:
// "save R NAME" (record R renamed NAME and a record NAMEX appended, committed), "rename R NAME" (the
// first alone, one change of the index), "price R" (record R's price changed, committed: no key),
// "note R" (the same ended by the unlock, no commit), "delete R" and "recall R" (record R's deletion
// mark set or taken away, committed), "others" (answering "written" or "as left":
// whether the table is not as the stations' own writes left it), "walk" (every record along the index), "seek NAME", "find NAME" (a seek, answering "found" or
// "missing" when nothing went wrong), "reopen" (the table closed and opened again with the index, as
// the program opens a window's files again after an error), "build" (the index built again),
// "close"; a kill ends it. Opened exclusively where asked: no other station can open the table then.
class Station {
public:
    Station(const std::string& table, const std::string& index, bool exclusive = false) {
        const OpenOptions options = OpenOptions().setShared(!exclusive);
        pid_ = spawn([&] {
            commands_.closeWrite();
            answers_.closeRead();
            ErrorLog log;
            setErrorHandler(log.handler());
            if (!leaveTheTestsProcessGroup() || !open(table, options) || !area().addIndex(index)) {
                answers_.putLine("not open");
                return false;
            }
            answers_.putLine("open");
            while (std::optional<std::string> line = commands_.getLine()) {
                std::istringstream words(*line);
                std::string command, name;
                uint32_t recno = 0;
                words >> command;
                log.errors.clear();
                if (command == "save") {
                    words >> recno >> name;
                    WorkArea& a = area();
                    if (a.goTo(recno) && a.lockRecord(recno) && a.fieldPut("LIEFNAME", name) && a.commit())
                        a.appendBlank() && a.fieldPut("LIEFNAME", name + "X") && a.commit();
                    a.unlockAll();
                } else if (command == "rename") {
                    words >> recno >> name;
                    WorkArea& a = area();
                    a.goTo(recno) && a.lockRecord(recno) && a.fieldPut("LIEFNAME", name) && a.commit();
                    a.unlockAll();
                } else if (command == "price") {
                    words >> recno;
                    WorkArea& a = area();
                    a.goTo(recno) && a.lockRecord(recno) && a.fieldPut("PREIS", Value(Number{double(recno), 2})) &&
                        a.commit();
                    a.unlockAll();
                } else if (command == "note") {
                    words >> recno;
                    WorkArea& a = area();
                    a.goTo(recno) && a.lockRecord(recno) &&
                        a.fieldPut("PREIS", Value(Number{double(recno) + 0.5, 2}));
                    a.unlockAll();
                } else if (command == "delete" || command == "recall") {
                    words >> recno;
                    WorkArea& a = area();
                    a.goTo(recno) && a.lockRecord(recno) && (command == "delete" ? a.deleteMark() : a.recall()) &&
                        a.commit();
                    a.unlockAll();
                } else if (command == "others") {
                    bool written = area().writtenByOthers();
                    if (log.errors.empty()) {
                        answers_.putLine(written ? "written" : "as left");
                        continue;
                    }
                } else if (command == "walk") {
                    for (area().goTop(); log.errors.empty() && !area().eof(); area().skip()) {
                    }
                } else if (command == "seek" || command == "find") {
                    words >> name;
                    bool found = area().seek(Value(name));
                    if (command == "find" && log.errors.empty()) {
                        answers_.putLine(found ? "found" : "missing");
                        continue;
                    }
                } else if (command == "reopen") {
                    close();
                    open(table, options) && area().addIndex(index);
                } else if (command == "build") {
                    area().createIndex(index, "BYNAME", "LIEFNAME");
                } else if (command == "close") {
                    close();
                }
                answers_.putLine(log.errors.empty() ? "done"
                                                    : std::to_string(log.errors.front().genCode) + " " +
                                                          std::to_string(log.errors.front().osCode));
                if (command == "close")
                    return true;
            }
            return true;
        });
        commands_.closeRead();
        answers_.closeWrite();
        opened_ = answers_.getLine().value_or("gone") == "open";
    }

    bool opened() const { return opened_; }
    // The station's answer to the command.
    std::string ask(const std::string& command) {
        commands_.putLine(command);
        return answers_.getLine().value_or("gone");
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        waitForChild(pid_);
    }
    // Stopped as by Ctrl+Z or a debugger: it answers nothing, the kernel's signals included, until
    // resumed.
    void stop() {
        ::kill(pid_, SIGSTOP);
        int status = 0;
        while (::waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
    }
    void resume() { ::kill(pid_, SIGCONT); }
    int end() { return exitStatus(pid_); }

private:
    Pipe commands_, answers_;
    pid_t pid_ = -1;
    bool opened_ = false;
};

// What is wrong with the index on LIEFNAME against its table as Perl's XBase reads both: every
// record once, under its name, in order; "" when nothing. The walk stops past twice the keys there
// should be: a mix of two trees may lead it round in a circle.
inline std::string perlDisagreement(const std::string& table, const std::string& index) {
    static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($table, $index) = @ARGV;
my $t = XBase->new($table) or die XBase->errstr;
my %name;
for my $i (0 .. $t->last_record) {
    my (undef, $n) = $t->get_record($i, "LIEFNAME");
    ($name{$i + 1} = $n) =~ s/ +$//;
}
my $x = XBase::Index->new($index, type => 'C') or die XBase::Index->errstr;
$x->prepare_select or die $x->errstr;
my (%seen, $last, $walked);
while (my ($k, $n) = $x->fetch) {
    $k =~ s/ +$//;
    if (++$walked > 2 * keys(%name) + 10) { print "a walk that goes round"; exit; }
    if ($seen{$n}++) { print "record $n twice"; exit; }
    if (!defined $name{$n} || $name{$n} ne $k) { print "record $n under '$k'"; exit; }
    if (defined $last && sprintf("%-10s", $k) lt sprintf("%-10s", $last)) { print "'$k' after '$last'"; exit; }
    $last = $k;
}
my $missing = grep { !$seen{$_} } keys %name;
print "$missing records without a key" if $missing;
)PERL";
    return runProgram({"perl", "-e", kScript, table, index});
}


}  // namespace host::db::test
