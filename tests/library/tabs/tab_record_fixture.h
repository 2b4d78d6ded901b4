#pragma once
// A record dialog with a tab control of three pages on real tables in a temporary data directory:
// pages 1 and 2 show the name and the town of a customer (KUNDE, area 1), page 3 the note of a
// second table (NOTIZ, area 2). Each page holds one single-line entry bound to its field; the
// entries are typed into through the input layer, and the files are read back by python3-dbf.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/controls/vkSLE.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkDialog.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/core/settings.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/record_form_fixture.h"

class TabRecordTest : public record_form::RecordFormTest {
protected:
    std::shared_ptr<vkDialog> dialog;
    std::shared_ptr<vkTabControl> tabs;
    std::vector<std::shared_ptr<vkTabPage>> pages;
    std::vector<std::shared_ptr<vkSLE>> entries;  // one per page
    std::vector<int> states;

    void destroyForm() override {
        if (dialog)
            dialog->Destroy();
    }

    static void makeTable(const std::string& file, int area,
                          const std::vector<host::db::FieldDefinition>& fields,
                          const std::vector<std::vector<std::string>>& rows) {
        ASSERT_TRUE(host::db::createTable(file, fields));
        host::db::select(area);
        ASSERT_TRUE(host::db::open(file, host::db::OpenOptions().setNewArea(false)));
        host::db::WorkArea& w = host::db::area();
        for (const auto& row : rows) {
            ASSERT_TRUE(w.appendBlank());
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_TRUE(w.fieldPut(fields[i].name, host::Value(row[i])));
        }
        w.commit();
        w.unlockAll();
        w.goTop();
    }

    // Customers Alpha/Ahrensburg and Beta/Bremen, notes "eins" and "zwei"; the dialog shows the
    // first record of each table, page 1 in front; every change state from then on is recorded.
    void openForm() {
        makeTable("NOTIZ", 2, {{"TEXT", 'C', 10, 0}}, {{"eins"}, {"zwei"}});
        makeTable("KUNDE", 1, {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}},
                  {{"Alpha", "Ahrensburg"}, {"Beta", "Bremen"}});
        dialog = host::make<vkDialog>();
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
        host::Value holder(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
        tabs = host::make<vkTabControl>(holder, host::Value(), host::Value::array({10, 10}),
                                        host::Value::array({380, 260}));
        const char* captions[] = {"&Name", "&Ort", "No&tiz"};
        for (int i = 0; i < 3; ++i) {
            auto page = host::make<vkTabPage>(host::Value(tabs), host::Value(), host::Value::array({0, 0}),
                                              host::Value::array({300, 200}));
            page->SetCaption(host::Value(captions[i]));
            page->PageID(host::Value(10 * (i + 1)));
            page->ConnectDB(host::Value(i < 2 ? 1 : 2));
            tabs->AddPage(host::Value(page));
            pages.push_back(page);
        }
        tabs->Create();
        const std::pair<const char*, int> fields[] = {{"NAME", 1}, {"ORT", 1}, {"TEXT", 2}};
        for (int i = 0; i < 3; ++i) {
            host::Value area(std::static_pointer_cast<host::Object>(pages[i]->drawingArea()));
            auto entry = vkSLE::New(area, {}, host::Value::array({80, 150}), host::Value::array({120, 20}));
            entry->dataLink(host::db::fieldBlock(fields[i].first, fields[i].second));
            entry->Create();
            entries.push_back(entry);
        }
        dialog->ChangeState(host::Block([this](const host::Args& a) {
            states.push_back(int(host::arg(a, 1).number()));
            return host::Value();
        }));
        dialog->Show();
        host::test::settle();
    }

    void clickRider(size_t i) {
        auto rider = tabs->GetPageRider(host::Value(pages[i])).objectAs<vkTabRider>();
        host::input::click(rider, {rider->currentSize().width / 2, rider->currentSize().height / 2});
        host::test::settle();
    }

    // Brings page i to the front and types over the start of its entry.
    void typeOn(size_t i, const std::string& text) {
        clickRider(i);
        typeInto(entries[i], text);
    }

    std::string shown(size_t i) { return trimmed(entries[i]->text()); }

    std::string file(const std::string& table) {
        for (const char* ext : {".DBF", ".dbf"})
            if (std::filesystem::exists(path(table + ext)))
                return path(table + ext);
        return path(table + ".DBF");
    }

    // The table as an independent reader sees it on disk: one line per record, "*" before a
    // deleted one, the fields trimmed and separated by "|".
    std::string onDisk(const std::string& table) {
        static const char* kDump = R"(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    print(("*" if dbf.is_deleted(r) else "") + "|".join(str(v).rstrip() for v in r))
)";
        return host::db::test::runProgram({"/usr/bin/python3", "-c", kDump, file(table)});
    }
};
