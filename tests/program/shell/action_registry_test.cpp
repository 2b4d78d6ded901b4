// The registry by which menus, tool bars and record windows reach the program's functions by name.

#include "program/services/action_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/message_box_window.h"
#include "platform/threads/host_lock.h"

namespace {

// Registered as a subsystem does it, at static initialisation.
host::Args seenArgs;
// Answers the number of arguments and leaves a copy of them in seenArgs, so a test can check both
// directions of a call; seenArgs is declared above it and so is constructed first.
vorovoz::ActionRegistration echo{"ShellTestEcho", host::Block([](const host::Args& args) {
                                     seenArgs = args;
                                     return host::Value(int(args.size()));
                                 })};

class ActionRegistryTest : public ::testing::Test {
protected:
    // Declared first, so it is released last, after the destructor body has put the previous
    // answerer back.
    host::HostLockGuard lock;
    std::vector<host::BoxRequest> boxes;
    // Records each box request and answers 1. It stands after boxes because the lambda pushes into
    // that vector through this.
    host::BoxAnswerer previous = host::setBoxAnswerer([this](const host::BoxRequest& r) {
        boxes.push_back(r);
        return 1;
    });
    // The lambda holds this, so it must be replaced before the fixture's members go.
    ~ActionRegistryTest() override { host::setBoxAnswerer(previous); }
};

TEST_F(ActionRegistryTest, StaticRegistrationIsFoundWhateverTheCase) {
    for (const char* name : {"ShellTestEcho", "SHELLTESTECHO", "shelltestecho"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(vorovoz::hasAction(name));
        // Emptied for each spelling, so that arguments left from the round before cannot satisfy
        // the checks below.
        seenArgs.clear();
        host::Value answer = vorovoz::runAction(name, {host::Value("a"), host::Value(2)});
        EXPECT_EQ(answer.number(), 2);
        ASSERT_EQ(seenArgs.size(), 2u);
        EXPECT_EQ(seenArgs[0].text(), "a");
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ActionRegistryTest, UnknownNameShowsAnErrorBoxAndAnswersNothing) {
    EXPECT_FALSE(vorovoz::hasAction("NOSUCHDLG"));
    host::Value answer = vorovoz::runAction("NOSUCHDLG");
    EXPECT_TRUE(answer.isNil());
    // Stops the test here when no box came, as boxes[0] would then read past the end.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("NOSUCHDLG"), std::string::npos);
}

TEST_F(ActionRegistryTest, LaterRegistrationReplacesAndActionsMayRegisterOthers) {
    // The outer action registers the inner one while it is itself running, then runs it: the 7
    // comes back through two nested runAction calls.
    vorovoz::registerAction("shelltestouter", host::Block([](const host::Args&) {
                                vorovoz::registerAction("SHELLTESTINNER", host::Block([](const host::Args&) {
                                                            return host::Value(7);
                                                        }));
                                return vorovoz::runAction("shelltestinner");
                            }));
    EXPECT_EQ(vorovoz::runAction("SHELLTESTOUTER").number(), 7);
    // Same name as the inner action above, so 8 instead of 7 shows that the later block took its
    // place.
    vorovoz::registerAction("SHELLTESTINNER", host::Block([](const host::Args&) { return host::Value(8); }));
    EXPECT_EQ(vorovoz::runAction("ShellTestInner").number(), 8);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
