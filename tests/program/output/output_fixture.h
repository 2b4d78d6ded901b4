#pragma once
// A small world for the outputs: a fresh data directory with every table of the program, the
// current directory there (VOROVOZ.INI is read from it), the German date format, a manual clock on
// 24.03.2000, message boxes answered and recorded, a clipboard in memory, and the PDF printer
// writing into the directory. Outputs are read back as the user gets them: PDF through pdftotext
// and pdfinfo, text in UTF-8.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/error.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/message_box_window.h"
#include "platform/print/printer.h"
#include "platform/sys/program_run.h"
#include "platform/threads/host_lock.h"
#include "program/services/tables.h"
#include "program/shell/check_index.h"
#include "tests/platform/sys/scratch_dir.h"

namespace vorovoz::testing {

using Fields = std::vector<std::pair<std::string, host::Value>>;

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::clock::installManual(host::makeDate(2000, 3, 24), 8);
        host::HostLock::lock();
        host::settings::reset();
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        host::settings::setDateFormat("dd.mm.yyyy");
        host::settings::setCentury(true);
        host::setErrorHandler([this](const host::Error& e) {
            errors.push_back(e.description + " " + e.fileName);
            return false;
        });
        previousAnswerer = host::setBoxAnswerer([this](const host::BoxRequest& r) {
            boxes.push_back(host::cp850::toUtf8(r.text));
            return 1;
        });
        host::setDefaultPdfFile(pdf());
        host::db::select(1);
        CHECKINDEX();
    }
    void TearDown() override {
        host::db::closeAll();
        host::db::select(1);
        host::setDefaultPdfFile({});
        host::setBoxAnswerer(previousAnswerer);
        host::setErrorHandler({});
        host::setNoticeHandler({});
        host::settings::reset();
        std::filesystem::current_path(previousDir);
        host::HostLock::unlock();
        host::clock::install(nullptr);
    }

    std::string pdf() const { return dir + "/druck.pdf"; }

    // Opens a program table with every index file in a new work area, as its record window does,
    // and answers the area's number; the area stays selected.
    int openTable(const std::string& name) {
        const TableDefinition& t = programTable(name);
        EXPECT_TRUE(host::db::open(t.file));
        auto& a = host::db::area();
        for (const auto& index : t.indexes)
            EXPECT_TRUE(a.addIndex(index.file));
        a.setOrder(1);
        return a.number();
    }

    // Appends records to a program table (opened for it and closed again).
    void add(const std::string& name, const std::vector<Fields>& records) {
        int previous = host::db::selected();
        int area = openTable(name);
        auto& a = host::db::area(area);
        for (const auto& record : records) {
            EXPECT_TRUE(a.appendBlank());
            for (const auto& [field, value] : record)
                EXPECT_TRUE(a.fieldPut(field, value)) << field;
        }
        a.commit();
        a.unlockAll();
        host::db::close(area);
        host::db::select(previous);
    }

    void writeIni(const std::string& utf8) { std::ofstream(dir + "/VOROVOZ.INI") << utf8; }

    // pdftotext -layout of a page (0: every page), in UTF-8.
    std::string pageText(int page = 0, const std::string& file = {}) {
        std::vector<std::string> args{"pdftotext", "-layout"};
        if (page > 0)
            args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
        args.insert(args.end(), {file.empty() ? pdf() : file, "-"});
        host::ProgramResult r = host::runProgram(args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
    // A word of a printed page as pdftotext -bbox finds it: points from the page's top-left corner.
    struct Word {
        int page = 0;  // from 1
        std::string text;
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };
    std::vector<Word> words(const std::string& file = {}) {
        host::ProgramResult r = host::runProgram({"pdftotext", "-bbox", file.empty() ? pdf() : file, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        std::vector<Word> out;
        int page = 0;
        static const std::regex kWord(
            R"rx(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)rx");
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("<page ") != std::string::npos)
                ++page;
            std::smatch m;
            if (std::regex_search(line, m, kWord))
                out.push_back(
                    {page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        }
        return out;
    }
    // 0.1 mm of the printer's page in points, the unit of pdftotext's positions.
    static double points(double tenthsOfMillimetre) { return tenthsOfMillimetre * 72 / 254.0; }

    std::string pdfInfo(const std::string& field, const std::string& file = {}) {
        host::ProgramResult r = host::runProgram({"pdfinfo", file.empty() ? pdf() : file});
        auto at = r.output.find(field + ":");
        if (at == std::string::npos)
            return {};
        auto start = r.output.find_first_not_of(' ', at + field.size() + 1);
        return r.output.substr(start, r.output.find('\n', start) - start);
    }
    std::string clipboardUtf8() { return (*clipboard).text().value_or(""); }

    testing_files::ScratchDir scratch{"vorovoz-output"};
    std::string dir = scratch.path();
    std::filesystem::path previousDir;
    std::vector<std::string> errors;
    std::vector<std::string> boxes;  // texts of the message boxes shown, UTF-8
    host::BoxAnswerer previousAnswerer;
    host::ScopedMemoryClipboard clipboard;
};

// The lines of a text, split at CR LF.
inline std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline host::Value date(int y, int m, int d) {
    return host::Value(host::makeDate(y, m, d));
}

}  // namespace vorovoz::testing
