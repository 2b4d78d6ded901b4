// What the request and user windows save, read back by an independent reader (Perl's XBase): a save
// stores the values the user chose, and a save that a field refuses stores nothing and leaves the
// window with its edits.

#include <fstream>

#include "library/controls/edit_reports.h"

#include "program/masterdata/user_window.h"
#include "program/requests/request_window.h"
#include "tests/program/requests/requests_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using namespace requests_test;

class SavedReadBackTest : public RecordWindowTest {
protected:
    // Every record of the table as XBase reads it, "*" before a deleted one, the fields trimmed and
    // separated by "|".
    std::vector<std::string> byXBase(const std::string& table, const std::vector<std::string>& fields) {
        return xbase::records(dir + "/" + table, fields);
    }
    static void save(const std::shared_ptr<vorovoz::RecordWindow>& w) {
        w->button("PBSave")->Activate().block()();
        host::test::settle();
    }
};

TEST_F(SavedReadBackTest, ARequestIsStoredAsChosenOrNotAtAll) {
    vorovoz::runAction("VOROVOZDLG");
    host::test::settle();
    auto w = frontWindow<vorovoz::VOROVOZ>();
    ASSERT_TRUE(w);
    type(w->sle("Datum"), "010324");
    type(w->sle("Matnr"), "M-1");
    type(w->sle("Projekt"), "FENSTER");
    type(w->sle("Termin"), "150324");
    // The quantity entry's binding stores its value times `scale`: eleven places for a field of ten
    // are refused by the engine.
    double scale = 1e8;
    host::Block binding = w->sle("Menge_vgl")->dataLink();
    w->sle("Menge_vgl")->dataLink(host::Block([&scale, binding](const host::Args& a) {
        return a.empty() ? binding() : binding(host::Value(host::arg(a, 0).number() * scale));
    }));
    w->sle("Menge_vgl")->SetData(host::Value(500));
    host::test::settle();
    const std::vector<std::string> fields{"ANFRNR", "MATNR", "PROJEKT", "MENGE_VGL", "TERMIN"};

    boxes.clear();
    save(w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("MENGE_VGL"), std::string::npos) << boxes[0];
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The new record the save had appended is taken back: marked deleted, with none of the values.
    EXPECT_EQ(byXBase("VOROVOZ.DBF", fields), std::vector<std::string>{"*||||"});
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_EQ(host::text::trimRight(w->sle("Projekt")->text()), "FENSTER");

    scale = 1;
    boxes.clear();
    save(w);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(byXBase("VOROVOZ.DBF", fields),
              (std::vector<std::string>{"*||||", "000001|M-1|FENSTER|500|20240315"}));

    // A change of the stored request: only what was changed differs.
    w->sle("Projekt")->SetData(host::Value("TUER"));
    host::test::settle();
    save(w);
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(byXBase("VOROVOZ.DBF", fields),
              (std::vector<std::string>{"*||||", "000001|M-1|TUER|500|20240315"}));
}

TEST_F(SavedReadBackTest, AUserIsStoredAsChosen) {
    vorovoz::runAction("USERDLG");
    host::test::settle();
    auto w = frontWindow<vorovoz::USER>();
    ASSERT_TRUE(w);
    type(w->sle("Name"), "Meier");
    type(w->sle("Telefon"), "0421 12345");
    type(w->sle("Email"), "meier@example.org");
    save(w);
    EXPECT_EQ(w->GetChangeState(), 0);
    const std::vector<std::string> fields{"NAME", "TELEFON", "TELEFAX", "EMAIL"};
    EXPECT_EQ(byXBase("USER.DBF", fields), (std::vector<std::string>{"Meier|0421 12345||meier@example.org"}));

    type(w->sle("Telefax"), "0421 999");
    save(w);
    EXPECT_EQ(byXBase("USER.DBF", fields),
              (std::vector<std::string>{"Meier|0421 12345|0421 999|meier@example.org"}));
}

// A user table another tool made in code page 437 has no "Ø" and no "§", one in code page 1252 no
// line of a frame: the user window's entries, bound to its fields, refuse such a character where
// it is typed, with the tone, and take every other; what the entry shows is saved, and read back
// in the table's own code page it holds no substitute for a refused character.
TEST_F(SavedReadBackTest, AnEntryRefusesWhereItIsTypedACharacterItsTablesCodePageLacks) {
    struct Case {
        char mark;           // the header's code-page mark
        std::string typed;   // code page 850
        std::string shown;   // code page 850
        std::string stored;  // the table's bytes
        std::size_t tones;
    } cases[] = {
        {'\x01', "SÄØ§R"_cp, "SÄR"_cp, "S\x8ER", 2},
        {'\x03', "Ø§─x"_cp, "Ø§x"_cp, "\xD8\xA7x", 1},
    };
    std::vector<int> tones;
    ControlTone previousTone = SetControlTone([&](int f) { tones.push_back(f); });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mark));
        host::db::closeAll();
        {
            std::fstream file(dir + "/USER.DBF", std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(29);
            file.put(c.mark);
        }
        vorovoz::runAction("USERDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::USER>();
        ASSERT_TRUE(w);
        // Each case a new user.
        if (w->GetChangeState() != 3)
            key(0x5002D);  // Alt+Ins
        ASSERT_EQ(w->GetChangeState(), 3);
        tones.clear();
        type(w->sle("Name"), c.typed);
        EXPECT_EQ(host::text::trimRight(w->sle("Name")->text()), c.shown);
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880));
        save(w);
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(byXBase("USER.DBF", {"NAME"}).back(), c.stored);
        w->Destroy();
        host::test::settle();
    }
    SetControlTone(previousTone);
}

// The request's remark, a multi-line entry the window binds itself, refuses in the same way what a
// request table in code page 437 cannot store.
TEST_F(SavedReadBackTest, TheRequestsRemarkRefusesWhereItIsTypedACharacterItsTableLacks) {
    host::db::closeAll();
    {
        std::fstream file(dir + "/VOROVOZ.DBF", std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(29);
        file.put('\x01');
    }
    std::vector<int> tones;
    ControlTone previousTone = SetControlTone([&](int f) { tones.push_back(f); });
    vorovoz::runAction("VOROVOZDLG");
    host::test::settle();
    auto w = frontWindow<vorovoz::VOROVOZ>();
    ASSERT_TRUE(w);
    host::SetAppFocus(w->mle("mleBem"));
    host::test::settle();
    for (char c : "Ø 20 § 3 Ä"_cp)
        key(static_cast<unsigned char>(c));
    EXPECT_EQ(host::text::trimRight(w->mle("mleBem")->text()), " 20  3 Ä"_cp);
    EXPECT_EQ(tones, (std::vector<int>{880, 880}));
    SetControlTone(previousTone);
}

}  // namespace
