#pragma once
// A test of the demo program at the suite's X server: a data directory of its own, the program
// started on it and ready, and ended with the test.

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/display/driver/display_session.h"
#include "tests/platform/sys/scratch_dir.h"

class DemoTest : public ::testing::Test {
protected:
    testing_files::ScratchDir dataDir{"display-data"};
    std::string data = dataDir.path();
    std::unique_ptr<display_test::Program> demo;

    void SetUp() override {
        if (auto missing = display_test::missingTools(); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
        ASSERT_FALSE(data.empty());
        demo = std::make_unique<display_test::Program>(std::vector<std::string>{DISPLAY_DEMO, data});
        ASSERT_TRUE(demo->ready());
    }
    void TearDown() override { demo.reset(); }

    // The records of a table of the data directory, read straight from the file (not through the
    // program's engine): each record's fields by name, trailing blanks removed, deleted ones left out.
    std::vector<std::map<std::string, std::string>> records(const std::string& file) {
        // The program names new files with a lower-case extension; names match in any case.
        std::filesystem::path path = std::filesystem::path(data) / file;
        for (auto& entry : std::filesystem::directory_iterator(data))
            if (strcasecmp(entry.path().filename().c_str(), file.c_str()) == 0)
                path = entry.path();
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::map<std::string, std::string>> out;
        if (bytes.size() < 32)
            return out;
        auto u16 = [&](std::size_t at) { return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8; };
        std::uint32_t count = std::uint32_t(u16(4)) | std::uint32_t(u16(6)) << 16;
        std::size_t header = u16(8), length = u16(10);
        struct Field {
            std::string name;
            std::size_t width;
        };
        std::vector<Field> fields;
        for (std::size_t at = 32; at + 32 <= header && bytes[at] != '\x0d'; at += 32)
            fields.push_back({std::string(bytes.c_str() + at), std::size_t(std::uint8_t(bytes[at + 16]))});
        for (std::uint32_t r = 0; r < count && header + (r + 1) * length <= bytes.size(); ++r) {
            std::size_t at = header + r * length;
            if (bytes[at] == '*')
                continue;
            std::map<std::string, std::string> record;
            std::size_t pos = at + 1;
            for (const Field& f : fields) {
                std::string value = bytes.substr(pos, f.width);
                value.erase(value.find_last_not_of(' ') + 1);
                record[f.name] = value;
                pos += f.width;
            }
            out.push_back(record);
        }
        return out;
    }

    // Waits until the focus is on `window` ("title/name"); answers the state seen last.
    display_test::State focusOn(const std::string& window) {
        return demo->waitUntil([&](const display_test::State& s) { return s["focus"] == window; });
    }
};
