/*
 * Checks that the running program is found by its absolute path, that a code address inside it
 * leads back to that path, and that strings are kept by module and number.
 */
#include "platform/sys/modules.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace modules = host::modules;

TEST(Modules, ExecutablePathIsTheRunningTestProgram) {
    std::string path = modules::executablePath();
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    // The name is fixed here, so renaming the test binary breaks this test.
    EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform_sys");
}

TEST(Modules, CodeLinkedIntoTheExecutableLiesInTheExecutable) {
    EXPECT_EQ(modules::pathOf(reinterpret_cast<const void*>(&modules::pathOf)), modules::executablePath());
}

TEST(Modules, StringTablesAreKeptPerModule) {
    modules::defineString(modules::kProgram, 108, "Arial");
    modules::defineString(modules::kLibrary, 108, "Courier New");
    EXPECT_EQ(modules::findString(modules::kProgram, 108), "Arial");
    EXPECT_EQ(modules::findString(modules::kLibrary, 108), "Courier New");
    EXPECT_EQ(modules::findString(modules::kProgram, 109), std::nullopt);
    // Defining 108 again replaces the program's earlier text.
    modules::defineString(modules::kProgram, 108, "Times New Roman");
    EXPECT_EQ(modules::findString(modules::kProgram, 108), "Times New Roman");
}
