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

}  // namespace
}  // namespace host::db::test
