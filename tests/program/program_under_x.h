#pragma once
// A fixture for driving the real program at the display tests' X server: a fresh directory, also
// the current one, with an empty data directory and a VOROVOZ.INI naming it (no close question).
// Skips when the X tools are missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/display/driver/display_session.h"
#include "tests/platform/sys/scratch_dir.h"

// Confirms the box in front with Enter and waits for the program's end; answers its exit status.
// The key waits until the X server gives the program the keyboard: the model shows a box before
// the server has mapped it, and a key typed while the keyboard is with no window of ours is lost.
inline int confirmUntilExit(display_test::Program& p) {
    p.waitUntil([](const display_test::State& s) { return !s["modal"].empty(); });
    p.key({"Return"});
    return p.waitExit();
}

class ProgramUnderX : public ::testing::Test {
protected:
    std::filesystem::path previousDir = std::filesystem::current_path();
    testing_files::ScratchDir scratch{"vorovoz-x"};
    std::string dir = scratch.path();

    void SetUp() override {
        if (auto missing = display_test::missingTools(); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
        std::filesystem::create_directory(dir + "/data");
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\n";
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(previousDir); }
};
