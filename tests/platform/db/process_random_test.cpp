// The numbers the engine draws for session locks and unit marks: a process forked from a station
// draws its own, never the rest of its parent's sequence.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/process_random.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

std::string twoDraws() {
    return std::to_string(processRandom()) + " " + std::to_string(processRandom());
}

TEST(ProcessRandomTest, AForkedChildDrawsNumbersOfItsOwn) {
    processRandom();
    Pipe drawn;
    pid_t child = spawn([&] {
        drawn.putLine(twoDraws());
        return true;
    });
    drawn.closeWrite();
    std::string childs = drawn.getLine().value_or("none");
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_NE(childs, "none");
    EXPECT_NE(childs, twoDraws());
}

// Two stations forked from one process (and so with one state until each seeds its own) draw apart:
// the same draws would give them the same session lock and the same unit marks.
TEST(ProcessRandomTest, TwoChildrenOfOneProcessDrawApart) {
    processRandom();
    std::string drawn[2];
    for (std::string& each : drawn) {
        Pipe out;
        pid_t child = spawn([&] {
            out.putLine(twoDraws());
            return true;
        });
        out.closeWrite();
        each = out.getLine().value_or("none");
        EXPECT_EQ(exitStatus(child), 0);
    }
    EXPECT_NE(drawn[0], "none");
    EXPECT_NE(drawn[0], drawn[1]);
}

}  // namespace
}  // namespace host::db::test
