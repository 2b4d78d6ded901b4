#pragma once
// A test of the demo program at the suite's X server: a data directory of its own, the program
// started on it and ready, and ended with the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/display/driver/display_session.h"

class DemoTest : public ::testing::Test {
protected:
    std::string data;
    std::unique_ptr<display_test::Program> demo;

    void SetUp() override {
        if (auto missing = display_test::missingTools(); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
        char dir[] = "/tmp/display-data-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        data = dir;
        demo = std::make_unique<display_test::Program>(std::vector<std::string>{DISPLAY_DEMO, data});
        ASSERT_TRUE(demo->ready());
    }
    void TearDown() override {
        demo.reset();
        if (!data.empty())
            std::filesystem::remove_all(data);
    }

    // Waits until the focus is on `window` ("title/name"); answers the state seen last.
    display_test::State focusOn(const std::string& window) {
        return demo->waitUntil([&](const display_test::State& s) { return s["focus"] == window; });
    }
};
