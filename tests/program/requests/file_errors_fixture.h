#pragma once
// The record-window world of requests_fixture.h with the program's own error handler, which shows
// the boxes a clerk reads after an error of a file (and ends nothing here): a save clicked, and the
// boxes asked since, searched for a text.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/cp850.h"
#include "program/shell/error_handler.h"
#include "tests/program/requests/requests_fixture.h"

namespace requests_test {

class GoingOnAfterFileErrors : public RecordWindowTest {
protected:
    std::vector<int> ends;

    GoingOnAfterFileErrors() {
        vorovoz::installStandardErrorHandler([this](int status) { ends.push_back(status); });
    }

    void save(const std::shared_ptr<vorovoz::RecordWindow>& w) {
        boxes.clear();
        host::input::click(w->button("PBSave"), {5, 5});
        host::test::settle();
    }

    // How many boxes hold the text.
    int boxesSaying(const std::string& utf8) const {
        return int(std::count_if(boxes.begin(), boxes.end(), [&](const std::string& box) {
            return box.find(host::cp850::fromUtf8(utf8)) != std::string::npos;
        }));
    }
    std::string allBoxes() const {
        std::string all;
        for (const std::string& box : boxes)
            all += host::cp850::toUtf8(box) + "\n";
        return all;
    }

    // Another program copies the table, gives the copy a second name beside it and renames it over
    // the table's name: the station's open file is no longer the one at the name, and the one at the
    // name has two names, which the engine refuses to open.
    void renameATwiceNamedCopyOver(const std::string& table) {
        std::filesystem::create_directories(dir + "/tool");
        ASSERT_NO_FATAL_FAILURE(copyAsAnotherProgram(dir + "/" + table, dir + "/tool/" + table));
        std::filesystem::create_hard_link(dir + "/tool/" + table, dir + "/tool/SECOND.DBF");
        ASSERT_EQ(std::rename((dir + "/tool/" + table).c_str(), (dir + "/" + table).c_str()), 0);
    }

    // The table's file, in the area the window works on.
    std::string tableOf(const vorovoz::RecordWindow& w) const {
        int area = w.dbSelect();
        return area > 0 && host::db::used(area)
                   ? std::filesystem::path(host::db::area(area).fileName()).filename().string()
                   : std::string("(none)");
    }
};

}  // namespace requests_test
