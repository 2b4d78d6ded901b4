// The data browse over a navigation object of the application, and inside a record dialog whose
// record it follows and drives.

#include "library/data/vkDataDialog.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "tests/library/browse/browse_fixture.h"

namespace {

// A navigation object over one work area, counting its re-reads.
class TableServer : public host::Object, public vkBrowseServer {
public:
    // Keeps just the area's number. The methods name the area explicitly, so they work whichever
    // area is selected and do not change the selection.
    explicit TableServer(int area) : area_(area) {}
    void Skip(long n) override {
        // The comparison adds 1 for Skip(0) and 0 for any other distance, so real moves are not
        // counted.
        rereads += n == 0;
        a().skip(n);
    }
    // The number is turned into an unsigned one, so callers must not pass a negative record.
    void Goto(long n) override { a().goTo(uint32_t(n)); }
    void GoTop() override { a().goTop(); }
    void GoBottom() override { a().goBottom(); }
    long Recno() override { return long(a().recno()); }
    long OrdKeyNo() override { return long(a().keyNo()); }
    long LastRec() override { return long(a().lastRec()); }
    bool Eof() override { return a().eof(); }
    bool Bof() override { return a().bof(); }
    void Append() override { a().appendBlank(); }
    int dbSelect() override { return area_; }
    int rereads = 0;

private:
    // The area is looked up at each call, so no reference is held that could outlive it.
    host::db::WorkArea& a() { return host::db::area(area_); }
    int area_;
};

// The same object answering the messages by name only, as an application object of the runtime.
class NamedServer : public host::Object, public MessageReceiver {
public:
    explicit NamedServer(int area) : inner(area) {}
    // Says yes to any name; one that sendMessage does not list is answered with an empty value.
    bool hasMessage(std::string_view) const override { return true; }
    // Names are compared in capitals, so the caller's spelling does not matter. Each name is noted
    // before it is carried out, which lets a test see that the browse really asked by message.
    host::Value sendMessage(std::string_view name, const host::Args& a) override {
        std::string n = host::cp850::upper(name);
        sent += n + " ";
        long x = long(host::arg(a, 0).number());
        if (n == "SKIP")
            return inner.Skip(x), host::Value();
        if (n == "GOTO")
            return inner.Goto(x), host::Value();
        if (n == "GOTOP")
            return inner.GoTop(), host::Value();
        if (n == "GOBOTTOM")
            return inner.GoBottom(), host::Value();
        if (n == "RECNO")
            return inner.Recno();
        if (n == "ORDKEYNO")
            return inner.OrdKeyNo();
        if (n == "LASTREC")
            return inner.LastRec();
        if (n == "EOF")
            return inner.Eof();
        if (n == "BOF")
            return inner.Bof();
        if (n == "DBSELECT")
            return inner.dbSelect();
        return {};
    }
    // Does the real work, so both kinds of server move the table in the same way and differ just
    // in how they are called.
    TableServer inner;
    std::string sent;
};

class ServerBrowseTest : public BrowseTest {
protected:
    void makeNames(int count) {
        host::settings::setDeleted(true);
        ASSERT_TRUE(host::db::createTable("KUNDEN", {{"NAME", 'C', 20, 0}}));
        // Selecting area 1 and opening without a new area puts the table into area 1, the number
        // that area(), the servers and the field blocks below rely on.
        host::db::select(1);
        ASSERT_TRUE(host::db::open("KUNDEN", host::db::OpenOptions().setNewArea(false)));
        // Written from the highest number down, so record order is the reverse of name order: with
        // 40 names, "Kunde 01" is record 40. A mix-up of record number and position in the index
        // would therefore show. The leading zero makes the text order agree with the number order.
        for (int i = count; i >= 1; --i) {
            ASSERT_TRUE(area().appendBlank());
            area().fieldPut("NAME",
                            host::Value("Kunde " + std::string(i < 10 ? "0" : "") + std::to_string(i)));
        }
        area().commit();
        area().unlockAll();
        ASSERT_TRUE(area().createIndex("KUNDEN1", "", "NAME"));
        area().goTop();
    }
    // Hides the base fixture's area(), which answers the holder for controls; in these tests the
    // name means the work area.
    static host::db::WorkArea& area() { return host::db::area(1); }
    // The field is 20 characters wide and filled with blanks, so they are cut off before
    // comparing.
    static std::string current() { return host::text::trimRight(area().fieldGet("NAME").text()); }
};

TEST_F(ServerBrowseTest, MovesThroughTheNavigationObject) {
    showDialog();
    finishDialog();
    makeNames(40);
    auto server = host::make<TableServer>(1);
    auto browse = newBrowse();
    EXPECT_EQ(browse->ConnectServer(host::Value(server)), host::Value(server));
    // The first server stays connected. Neither a second server nor a text replaces it, as the
    // next call shows by still answering the first.
    EXPECT_EQ(browse->ConnectServer(host::Value(host::make<TableServer>(1))), host::Value(server));
    EXPECT_EQ(browse->ConnectServer(host::Value("text")), host::Value(server));
    EXPECT_EQ(browse->dbSelect(), 1);
    EXPECT_EQ(browse->dbServer(), host::Value(server));
    browse->AddColumnDB(host::Value::array({host::Value::array({"Name", "NAME"})}));
    showBrowse(browse);
    EXPECT_EQ(current(), "Kunde 01");
    press(host::key::kPgDn);
    // A page down from the first row lands one row past the page: with 12 rows that is "Kunde 13".
    // The expected name gets no leading zero, so the page has to hold at least nine rows.
    EXPECT_EQ(current(), "Kunde " + std::to_string(browse->pageRows() + 1));
    EXPECT_EQ(browse->Recno(), long(area().recno()));
    type("Kunde 3");
    // "Kunde 03" does not match because its digit 3 comes after a zero, so the first name that
    // begins with the text is 30.
    EXPECT_EQ(current(), "Kunde 30");
    // Moving and searching may have re-read rows already, so the count starts again here.
    server->rereads = 0;
    // The re-read of Skip(0) goes to the object: the browse has no work area number of its own.
    browse->Skip(0);
    EXPECT_EQ(server->rereads, 2);  // the object's Skip(0), then the row's refresh
    EXPECT_EQ(current(), "Kunde 30");
    browse->GoBottom();
    drain();
    EXPECT_EQ(current(), "Kunde 40");
}

TEST_F(ServerBrowseTest, AnObjectThatAnswersTheMessagesByName) {
    showDialog();
    finishDialog();
    makeNames(5);
    auto server = host::make<NamedServer>(1);
    auto browse = newBrowse(false);
    browse->ConnectServer(host::Value(server));
    browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
    showBrowse(browse);
    press(host::key::kDown);
    EXPECT_EQ(current(), "Kunde 02");
    // The record moved, which alone does not show how; the noted names prove that the browse asked
    // through sendMessage.
    EXPECT_NE(server->sent.find("SKIP"), std::string::npos);
    EXPECT_NE(server->sent.find("EOF"), std::string::npos);
    EXPECT_EQ(host::Value(browse->ConnectServer(host::Value(1))), host::Value(server));
    auto plain = newBrowse(false);
    // A plain object is neither a vkBrowseServer nor a MessageReceiver, so it is refused and the
    // answer stays empty.
    EXPECT_EQ(plain->ConnectServer(host::Value(host::make<host::Object>())), host::Value());
}

// A record dialog with an entry bound to NAME and a browse over the dialog's own work area.
class DialogBrowseTest : public ServerBrowseTest {
protected:
    void SetUp() override {
        // The table comes first: dialog, entry and browse are all bound to area 1 and read it when
        // they are created.
        makeNames(30);
        record = host::make<vkDataDialog>();
        ASSERT_EQ(record->ConnectDB(host::Value(1)), 1);
        record->EnableAutoScroll(false);
        record->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({500, 400}));
        host::Value drawing(std::static_pointer_cast<host::Object>(record->drawingArea()));
        entry = vkSLE::New(drawing, {}, host::Value::array({320, 300}), host::Value::array({150, 20}));
        // The entry and the browse's column use the same field of the same area, so a difference
        // between the two on screen means that one of them was not refreshed.
        entry->dataLink(host::db::fieldBlock("NAME", 1));
        entry->Create();
        browse = vkBrowse::New(drawing, host::Value(), host::Value::array({10, 10}),
                               host::Value::array({300, 300}));
        browse->EnableSearch(true);
        browse->ConnectDB(1);
        browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
        browse->Create();
        record->Show();
        browse->Show();
        drain();
        // Keys go to the control with the focus, so the tests begin with it on the browse.
        host::SetAppFocus(browse);
        drain();
    }
    void TearDown() override {
        // The dialog goes first and the queue is emptied, so nothing still reads area 1 when the
        // tables are closed.
        record->Destroy();
        drain();
        host::db::closeAll();
    }
    // What the dialog shows, in contrast to current(), which reads the work area; comparing both
    // tells a missed refresh from a wrong move.
    std::string shown() { return host::text::trimRight(entry->text()); }
    // The name record `recno` holds in the file, read through a work area of its own.
    static std::string stored(uint32_t recno) {
        // Opening the second view changes the selected area, so the number is kept and selected
        // again at the end. Otherwise the code under test would go on in another area.
        int before = host::db::selected();
        host::db::selectFree();
        // The table is already open in area 1, so this opening gets an alias of its own.
        EXPECT_TRUE(host::db::open("KUNDEN", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(recno);
        std::string name = host::db::area().fieldGet("NAME").text();
        host::db::close();
        host::db::select(before);
        return name;
    }

    std::shared_ptr<vkDataDialog> record;
    std::shared_ptr<vkSLE> entry;
    std::shared_ptr<vkBrowse> browse;
};

TEST_F(DialogBrowseTest, TheDialogFollowsTheBrowseAndTheBrowseTheDialog) {
    EXPECT_EQ(shown(), "Kunde 01");
    press(host::key::kDown);
    press(host::key::kDown);
    EXPECT_EQ(shown(), "Kunde 03");  // the browse drives the dialog's record
    press(host::key::kPgDn);
    EXPECT_EQ(shown(), current());
    type("Kunde 2");
    EXPECT_EQ(shown(), "Kunde 20");
    // The qualified name picks the Skip of the navigation base, which moves the dialog's record by
    // 3, from 20 to 23.
    record->vkNavigateDB::Skip(host::Value(3));  // the dialog moves: the browse follows
    drain();
    EXPECT_EQ(shown(), "Kunde 23");
    // Reads the cell under the browse's cursor and not the work area, so it fails if the browse
    // kept its old row.
    EXPECT_EQ(host::text::trimRight(browse->cell(browse->cursorRow(), 1).text()), "Kunde 23");
}

// An edit typed into the dialog, then a move in the browse: the dialog shows the record the browse
// went to, and neither that record nor the one edited takes the edit unsaved; an edit saved after
// the move goes into the record shown.
TEST_F(DialogBrowseTest, AMoveInTheBrowseTakesNoEditIntoAnotherRecord) {
    // The record number is kept, not the position. The names were written backwards, so "Kunde 01"
    // is record 30 and "Kunde 02" is record 29.
    uint32_t first = area().recno();
    host::SetAppFocus(entry);
    drain();
    type("Zeta");
    EXPECT_EQ(record->GetChangeState(), 2);
    host::SetAppFocus(browse);
    drain();
    press(host::key::kDown);
    EXPECT_EQ(shown(), "Kunde 02");
    EXPECT_EQ(record->GetChangeState(), 0);
    uint32_t second = area().recno();
    // Nothing is marked as changed after the move, so this call must not carry the abandoned
    // "Zeta" into the second record; the two reads below look for it in both.
    record->writeData();
    drain();
    EXPECT_EQ(host::text::trimRight(stored(first)), "Kunde 01");
    EXPECT_EQ(host::text::trimRight(stored(second)), "Kunde 02");
    host::SetAppFocus(entry);
    drain();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(entry));
    type("Zeta");
    std::string edited = shown();
    // Just the beginning is fixed. The later checks compare with the whole text shown, so they
    // hold whatever part of the old name is left behind "Zeta".
    EXPECT_EQ(edited.substr(0, 4), "Zeta");
    EXPECT_EQ(record->GetChangeState(), 2);
    ASSERT_TRUE(record->writeData());
    EXPECT_EQ(host::text::trimRight(stored(second)), edited);
    drain();
    // NAME is also the index key, so the saved record now sorts behind "Kunde 30". The cursor has
    // to stay with the record and not with its former place.
    EXPECT_EQ(host::text::trimRight(browse->cell(browse->cursorRow(), 1).text()), edited)
        << "the browse shows the record saved";
    EXPECT_EQ(host::text::trimRight(stored(first)), "Kunde 01");
}

// A browse over another table on the record dialog: the dialog keeps hearing its own work area,
// and the browse's moves leave the dialog's record alone.
TEST_F(DialogBrowseTest, ABrowseOverAnotherTableLeavesTheDialogOnItsOwnArea) {
    ASSERT_TRUE(host::db::createTable("ORTE", {{"ORT", 'C', 20, 0}}));
    // As with the first table, selecting the area and opening without a new one fixes the number,
    // here 2.
    host::db::select(2);
    ASSERT_TRUE(host::db::open("ORTE", host::db::OpenOptions().setNewArea(false)));
    for (const char* ort : {"Aachen", "Bonn", "Celle"}) {
        ASSERT_TRUE(host::db::area(2).appendBlank());
        host::db::area(2).fieldPut("ORT", ort);
    }
    host::db::area(2).commit();
    host::db::area(2).unlockAll();
    host::db::area(2).goTop();
    // Area 1 is selected again before the second browse is built, so the browse has to work on
    // area 2 by its number and not by the selection.
    host::db::select(1);
    host::Value drawing(std::static_pointer_cast<host::Object>(record->drawingArea()));
    auto places =
        vkBrowse::New(drawing, host::Value(), host::Value::array({320, 10}), host::Value::array({150, 200}));
    places->ConnectDB(2);
    places->AddColumn(host::db::fieldBlock("ORT", 2), host::Value(), host::Value("Ort"));
    places->Create();
    places->Show();
    drain();
    host::SetAppFocus(places);
    drain();
    press(host::key::kDown);
    // current() reads area 1, so the move in the second table is checked in area 2 directly.
    EXPECT_EQ(host::text::trimRight(host::db::area(2).fieldGet("ORT").text()), "Bonn");
    EXPECT_EQ(shown(), "Kunde 01");
    // The work area is moved directly, past both dialog and browse. The entry can change only if
    // the dialog still hears area 1 after a browse over area 2 was connected.
    area().goBottom();
    drain();
    EXPECT_EQ(shown(), "Kunde 30");
}

TEST_F(DialogBrowseTest, TheDialogHearsItsWorkAreaAgainOnceTheBrowseIsGone) {
    // Just the browse is destroyed; the dialog stays open on the same area. Draining first lets
    // the browse's end be fully handled before the area moves.
    browse->destroy();
    drain();
    // Bottom means the last name in the index, "Kunde 30", although it was the first record
    // written.
    area().goBottom();
    drain();
    EXPECT_EQ(shown(), "Kunde 30");
}

}  // namespace
