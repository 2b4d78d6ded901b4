// The record sheets on paper, a record on the clipboard, and text output through the editor.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "output_fixture.h"
#include "platform/gui/dialog.h"
#include "program/output/group_work_areas.h"
#include "program/output/output_functions.h"
#include "program/output/output_values.h"
#include "program/output/print_job.h"
#include "program/output/text_output.h"

namespace vorovoz::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A record window as far as the outputs read it: its class name, its title and, for supplier groups,
// its member and supplier work areas.
class FakeRecordWindow : public host::Dialog, public output::GroupWorkAreas {
public:
    FakeRecordWindow(std::string className, std::string title, int members = 0, int suppliers = 0)
        : class_(std::move(className), {&host::Dialog::classObject()}),
          members_(members),
          suppliers_(suppliers) {
        this->title(std::move(title));
    }
    const host::Class& classObject() const override { return class_; }
    int nLG2() const override { return members_; }
    int nLI() const override { return suppliers_; }

private:
    host::Class class_;
    int members_, suppliers_;
};

class RecordOutputTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        add("USER", {{{"NAME", "Müller"_cp},
                      {"ANREDE", "Herr"},
                      {"TELEFON", "0711 1"},
                      {"TELEFAX", "0711 2"},
                      {"EMAIL", "mueller@x.example"}}});
        add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}, {"NAME2", "Werk Süd"_cp}}});
        add("LIEFGRP1", {{{"CODE", "G1"}, {"BEN1", "Federn"}, {"BEN2", "und Stanzteile"}}});
        add("ANGEBOT", {{{"MATNR", "4711"},
                         {"BEN", "Kontaktfeder"},
                         {"ANFRNR", "000042"},
                         {"LIEFNAME", "ALPHA"},
                         {"PREIS", 12.5},
                         {"MENGE_VGL", 1000},
                         {"WKZKOST", 300},
                         {"WKZFACH", 4},
                         {"DATUM", date(2000, 3, 2)},
                         {"BEM", "Lieferung in Kisten"}}});
        add("VOROVOZ", {{{"ANFRNR", "000042"},
                         {"CODE", "G1"},
                         {"MENGE_VGL", 1500},
                         {"BEM", "Zeile eins\r\n   \r\nZeile drei\r\n"}}});
    }

    bool printSheet(const std::shared_ptr<FakeRecordWindow>& window) {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.list = false;
        request.choice = output::recordChoice(window);
        return output::runPrintJob(printer, request);
    }
};

TEST_F(RecordOutputTest, AUserOnTheClipboardIsTwelveLinesWithValuesInColumnTen) {
    openTable("USER");
    HARDCOPYCB(host::make<FakeRecordWindow>("USER", "User"));
    EXPECT_THAT(crlfLines(clipboardUtf8()),
                ElementsAre("QUORVANT V. 1.1", "", "Datum: 24.03.2000  ", "", "User", "",
                            "Name:    Müller              ", "Anrede:  Herr", "Telefon: 0711 1              ",
                            "Telefax: 0711 2              ", "eMail:   mueller@x.example             ", ""));
    EXPECT_THAT(clipboardUtf8(), ::testing::EndsWith("\r\n\r\n"));
}

TEST_F(RecordOutputTest, AnOfferOnTheClipboardHasItsSupplierAndBothCosts) {
    openTable("ANGEBOT");
    HARDCOPYCB(host::make<FakeRecordWindow>("ANGEBOT", "Angebote"));
    std::string text = clipboardUtf8();
    EXPECT_THAT(text, HasSubstr("Lieferant:                ALPHA      Alpha Stanztechnik            \r\n" +
                                std::string(37, ' ') + "Werk Süd"));
    EXPECT_THAT(text, HasSubstr("Preis pro 100:            12.50\r\n"));
    EXPECT_THAT(text, HasSubstr("Werkzeugauslegung:          4 fach\r\n"));
    EXPECT_THAT(text, HasSubstr("Preis x Menge für Preisvergleich:         125\r\n"));
    EXPECT_THAT(text, HasSubstr("inklusive Werkzeugkosten:                 425\r\n"));
    EXPECT_FALSE(host::db::used(2));  // the lookup table is closed again
}

TEST_F(RecordOutputTest, ARequestOnTheClipboardKeepsItsRemarkAsStored) {
    openTable("VOROVOZ");
    HARDCOPYCB(host::make<FakeRecordWindow>("VOROVOZ", "Vorovozn"));
    std::string text = clipboardUtf8();
    EXPECT_THAT(text, HasSubstr("Lieferantengruppe:          G1   Federn" + std::string(24, ' ') +
                                "  und Stanzteile" + std::string(16, ' ') + "\r\n"));
    EXPECT_THAT(text, HasSubstr("Bemerkung:\r\nZeile eins\r\n   \r\nZeile drei\r\n"));
}

TEST_F(RecordOutputTest, TheOfferSheetPrintsLabelsValuesAndCostsOnOneLineEach) {
    openTable("ANGEBOT");
    ASSERT_TRUE(printSheet(host::make<FakeRecordWindow>("ANGEBOT", "Angebote")));
    std::string page = pageText();
    auto line = [&](const std::string& label) {
        auto at = page.find(label);
        return at == std::string::npos ? std::string() : page.substr(at, page.find('\n', at) - at);
    };
    EXPECT_THAT(page, HasSubstr("Angebote"));
    EXPECT_THAT(line("Material Nr:"), HasSubstr("4711"));
    EXPECT_THAT(line("Lieferant:"), HasSubstr("Alpha Stanztechnik"));
    EXPECT_THAT(page, HasSubstr("Werk Süd"));
    EXPECT_THAT(line("Preis x Menge"), HasSubstr("125"));
    EXPECT_THAT(line("inklusive Werkzeugkosten:"), HasSubstr("425"));
    EXPECT_THAT(page, HasSubstr("Lieferung in Kisten"));
}

TEST_F(RecordOutputTest, TheGroupSheetListsItsMembersWithAPageNumber) {
    // A member whose every field is full: its line is the widest the sheet prints.
    add("LIEF", {{{"LIEFNAME", "WWWWWWWWWW"},
                  {"NAME1", std::string(30, 'W')},
                  {"NAME2", std::string(30, 'W')},
                  {"STRASSE", std::string(30, 'W')},
                  {"LKZ", "WWW"},
                  {"PLZ", "99999"},
                  {"ORT", std::string(20, 'W')}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}, {{"CODE", "G1"}, {"LIEFNAME", "WWWWWWWWWW"}}});
    int members = openTable("LIEFGRP2");
    int suppliers = openTable("LIEF");
    openTable("LIEFGRP1");
    ASSERT_TRUE(
        printSheet(host::make<FakeRecordWindow>("LIEFGRP", "Lieferantengruppen", members, suppliers)));
    std::string page = pageText();
    EXPECT_THAT(page, HasSubstr("Benennung:"));
    EXPECT_THAT(page, HasSubstr("Seite:"));
    EXPECT_THAT(page, HasSubstr("Kurzname"));
    EXPECT_THAT(page, HasSubstr("Alpha Stanztechnik"));
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    int wide = 0;
    for (const Word& w : words()) {
        wide += w.text.starts_with("WWWW");
        EXPECT_LE(w.xMax, points(paper[4])) << w.text << " runs past the printable right edge";
    }
    EXPECT_GE(wide, 3);
}

// Every character field full to its width with a text of its own name ("LIEFNAMELI",
// "NAME1NAME1..."), so that the same key stands in every table and each value is a word of its own;
// every number at the most its field holds. A request's remark is the seven lines of forty
// characters the request window stores at the most.
Fields fullRecord(const std::string& table) {
    Fields record;
    for (const auto& f : programTable(table).fields) {
        if (f.name == "BEM" && f.width > 200) {
            std::string remark;
            for (int i = 1; i <= 7; ++i)
                remark += std::to_string(i) + std::string(39, 'B') + "\r\n";
            record.push_back({f.name, remark});
        } else if (f.type == 'C') {
            std::string text;
            while (text.size() < f.width)
                text += f.name;
            record.push_back({f.name, text.substr(0, f.width)});
        } else if (f.type == 'N') {
            record.push_back({f.name, std::pow(10.0, double(f.width - f.decimals - (f.decimals > 0))) - 1});
        } else {
            record.push_back({f.name, date(2000, 12, 28)});
        }
    }
    return record;
}

// The sheets of records whose every field is full, their short names and group codes found in the
// tables looked up: every value stands inside the printable area, and none is printed over another.
// An offer's supplier name stood over a short name of more than five characters, and a request's
// two group names of full width ran off the sheet.
TEST_F(RecordOutputTest, NoValueOfASheetIsPrintedOverAnotherOrPastTheEdge) {
    for (const char* table : {"USER", "LIEF", "LIEFGRP1", "LIEFGRP2", "VOROVOZ", "ANGEBOT"})
        add(table, {fullRecord(table)});
    const int members = openTable("LIEFGRP2");
    const int suppliers = openTable("LIEF");
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    struct Case {
        const char* className;
        const char* table;
        const char* key;  // of the table's first order
    };
    for (const Case& c : {Case{"USER", "USER", "NAME"},
                          {"LIEF", "LIEF", "LIEFNAME"},
                          {"LIEFGRP", "LIEFGRP1", "CODE"},
                          {"VOROVOZ", "VOROVOZ", "ANFRNR"},
                          {"ANGEBOT", "ANGEBOT", "MATNR"}}) {
        SCOPED_TRACE(c.className);
        const auto [className, table] = std::pair{c.className, c.table};
        openTable(table);
        auto& a = host::db::area();
        ASSERT_TRUE(a.seek(fullRecord(table)[a.fieldPos(c.key) - 1].second, false));
        ASSERT_TRUE(printSheet(host::make<FakeRecordWindow>(className, "Satz", members, suppliers)));
        std::vector<Word> found = words();
        int full = 0;
        for (const Word& w : found) {
            full += w.text.size() >= 10;
            EXPECT_LE(w.xMax, points(paper[4]) + 0.01) << w.text << " runs past the printable right edge";
        }
        EXPECT_GE(full, 4) << "the full values are printed";
        for (std::size_t i = 0; i < found.size(); ++i)
            for (std::size_t j = i + 1; j < found.size(); ++j) {
                const Word &u = found[i], &v = found[j];
                bool sameLine = u.page == v.page && u.yMin < v.yMax - 1 && v.yMin < u.yMax - 1;
                EXPECT_FALSE(sameLine && u.xMin < v.xMax && v.xMin < u.xMax)
                    << u.text << " and " << v.text << " are printed over each other";
            }
        host::db::close();
    }
}

// The request window breaks a remark's lines at its own width; another program (an import) stores
// a remark with lines as long as it likes. On the letter such a line ran under the right column's
// labels and boxes and past the edge, on the request sheet off the sheet: every word of it is
// printed once, in the room of the remark.
TEST_F(RecordOutputTest, ARemarkLineAnotherProgramStoredLongIsPrintedWhole) {
    std::string remark;
    for (int n = 1; n <= 31; ++n) {
        remark +=
            (n == 1 || n == 12 ? "" : " ") + std::string("Wort") + (n < 10 ? "0" : "") + std::to_string(n);
        if (n == 11 || n == 31)
            remark += "\r\n";  // lines of 87 and 159 characters
    }
    add("VOROVOZ", {{{"ANFRNR", "000043"}, {"CODE", "G1"}, {"BEM", remark}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}});
    openTable("VOROVOZ");
    ASSERT_TRUE(host::db::area().seek(host::Value("000043"), false));
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    struct Case {
        const char* what;
        bool letter;
        double roomRight;  // 0.1 mm
    };
    for (const Case& c :
         {Case{"letter", true, paper[2] + 70 + 900.0}, Case{"sheet", false, double(paper[4])}}) {
        SCOPED_TRACE(c.what);
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.list = c.letter;
        request.choice.className = c.letter ? "AFLISTE" : "VOROVOZ";
        request.choice.supplierLetter = c.letter;
        request.choice.title = "Vorovozn";
        ASSERT_TRUE(output::runPrintJob(printer, request));
        std::vector<Word> found = words();
        for (int n = 1; n <= 31; ++n) {
            const std::string text = std::string("Wort") + (n < 10 ? "0" : "") + std::to_string(n);
            auto count =
                std::count_if(found.begin(), found.end(), [&](const Word& w) { return w.text == text; });
            EXPECT_EQ(count, 1) << text;
            for (const Word& w : found)
                if (w.text == text) {
                    EXPECT_LE(w.xMax, points(c.roomRight) + 0.01)
                        << text << " stands outside the remark's room";
                }
        }
    }
}

// The request window keeps a remark to seven lines; another program stores as many as the field
// holds. On the request sheet lines beyond the twentieth fell below the printable area: every line
// stands on the sheet once, in its order, and seven lines keep their step of 7 mm.
TEST_F(RecordOutputTest, ARemarkOfManyLinesStaysOnTheRequestSheet) {
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    openTable("VOROVOZ");
    for (int lines : {7, 32}) {
        SCOPED_TRACE(lines);
        std::string remark;
        auto name = [](int n) { return "Zeile" + std::string(n < 10 ? "0" : "") + std::to_string(n); };
        for (int n = 1; n <= lines; ++n)
            remark += name(n) + "\r\n";
        auto& a = host::db::area();
        ASSERT_TRUE(a.goTop() && a.lockRecord() && a.fieldPut("BEM", host::Value(remark)) && a.commit());
        a.unlockAll();
        ASSERT_TRUE(printSheet(host::make<FakeRecordWindow>("VOROVOZ", "Vorovozn")));
        std::vector<Word> found = words();
        double previous = 0;
        for (int n = 1; n <= lines; ++n) {
            SCOPED_TRACE(name(n));
            auto is = [&](const Word& w) { return w.text == name(n); };
            ASSERT_EQ(std::count_if(found.begin(), found.end(), is), 1);
            const Word& w = *std::find_if(found.begin(), found.end(), is);
            EXPECT_EQ(w.page, 1);
            EXPECT_GT(w.yMin, previous);
            EXPECT_LE(w.yMax, points(paper[1] - paper[3])) << "below the printable area";
            if (lines == 7 && n > 1) {
                EXPECT_NEAR(w.yMin - previous, points(70), 0.5);
            }
            previous = w.yMin;
        }
    }
}

TEST_F(RecordOutputTest, TheRequestSheetPrintsEveryRemarkLine) {
    openTable("VOROVOZ");
    ASSERT_TRUE(printSheet(host::make<FakeRecordWindow>("VOROVOZ", "Vorovozn")));
    std::string page = pageText();
    EXPECT_THAT(page, HasSubstr("und Stanzteile"));
    EXPECT_THAT(page, HasSubstr("Zeile eins"));
    EXPECT_THAT(page, HasSubstr("Zeile drei"));
    EXPECT_THAT(page, HasSubstr("1,500"));
}

// Sets an environment variable for the life of the object, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class EditorTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        std::filesystem::create_directory(dir + "/tmp");
        cache = std::make_unique<ScopedVariable>("XDG_CACHE_HOME", dir + "/cache");
        tmp = std::make_unique<ScopedVariable>("TMPDIR", dir + "/tmp");
        add("USER", {{{"NAME", "Müller"_cp}}});
        openTable("USER");
        // The test editor records the argument it was started with and a copy of the file, then
        // says so through a FIFO that the test reads.
        editor = dir + "/editor.sh";
        ::mkfifo((dir + "/editor.done").c_str(), 0600);
        std::ofstream(editor) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << dir << "/editor.arg'\ncp \"$1\" '"
                              << dir << "/editor.copy'\necho done > '" << dir << "/editor.done'\n";
        ::chmod(editor.c_str(), 0700);
        writeIni("[EXE]\r\nEDITOR=" + editor + "\r\n");
    }
    void TearDown() override {
        tmp.reset();
        cache.reset();
        OutputTest::TearDown();
    }
    // Waits (bounded: 30 s) until the editor has done its work; false when it never did.
    bool editorDone() {
        int fd = ::open((dir + "/editor.done").c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        bool done = ::poll(&p, 1, 30000) > 0 && (p.revents & POLLIN);
        ::close(fd);
        return done;
    }
    std::string fileText(const std::string& name) {
        std::ifstream in(name.starts_with("/") ? name : dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }
    output::OutputChoice users() {
        output::OutputChoice c;
        c.className = "USLISTE";
        return c;
    }
    std::string listFile() const { return dir + "/cache/vorovoz/LISTE.TXT"; }
    std::string editor;
    std::unique_ptr<ScopedVariable> cache, tmp;
};

TEST_F(EditorTest, TheClipboardButtonWithNothingToListGivesTheHeaderAlone) {
    CBEDITOR(nullptr, "C");
    auto lines = crlfLines(clipboardUtf8());
    ASSERT_EQ(lines.size(), 4u) << clipboardUtf8();
    EXPECT_EQ(lines[0], "QUORVANT V. 1.1");
    EXPECT_EQ(lines[1], "");
    EXPECT_THAT(lines[2], HasSubstr("24.03.2000"));
    EXPECT_EQ(lines[3], "");
    EXPECT_FALSE(std::filesystem::exists(listFile()));
}

TEST_F(EditorTest, TheEditorGetsTheUsersOneListFileOverwrittenEachTime) {
    output::deliverText(*output::listText(users(), {}), "E", editor);
    ASSERT_TRUE(editorDone());
    EXPECT_EQ(fileText("editor.arg"), listFile());
    std::string copy = fileText("editor.copy");
    EXPECT_THAT(copy, HasSubstr("Komplettliste User\r\n"));
    EXPECT_THAT(copy, HasSubstr("Müller"));  // UTF-8
    struct stat st;
    ASSERT_EQ(::lstat(listFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir + "/cache/vorovoz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    output::deliverText("Zweite Liste\r\n", "E", editor);
    ASSERT_TRUE(editorDone());
    EXPECT_EQ(fileText("editor.arg"), listFile());
    EXPECT_EQ(fileText(listFile()), "Zweite Liste\r\n");
    EXPECT_EQ(namesIn(dir + "/cache/vorovoz"), std::vector<std::string>{"LISTE.TXT"});
    EXPECT_TRUE(namesIn(dir + "/tmp").empty()) << "nothing is left in the temporary folder";
    EXPECT_TRUE(boxes.empty());
}

// A user whose umask keeps nothing from others: each folder the program makes on the way to its list
// is the user's alone, the cache folder above the program's own too.
TEST_F(EditorTest, EveryFolderMadeForTheListIsTheUsersAloneWhateverTheUmask) {
    ScopedVariable home("XDG_CACHE_HOME", dir + "/neu/cache");
    mode_t kept = ::umask(0);
    output::deliverText("Liste\r\n", "E", "");
    ::umask(kept);
    EXPECT_EQ(fileText(dir + "/neu/cache/vorovoz/LISTE.TXT"), "Liste\r\n");
    for (const char* made : {"/neu", "/neu/cache", "/neu/cache/vorovoz"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

TEST_F(EditorTest, WithoutAnEditorTheUserIsToldWhereTheListIs) {
    for (const std::string& configured : {std::string(), dir + "/fehlt.sh"}) {
        SCOPED_TRACE(configured);
        boxes.clear();
        output::deliverText("Liste\r\n", "E", configured);
        EXPECT_EQ(fileText(listFile()), "Liste\r\n");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_THAT(boxes[0], HasSubstr(listFile()));
        EXPECT_FALSE(std::filesystem::exists(dir + "/editor.arg"));
    }
}

// The editor as the settings name it: a bare name is looked for in PATH as a shell looks, without
// one; whatever keeps it from starting is told, with where the list is.
TEST_F(EditorTest, ABareEditorNameIsFoundInPathAndEveryFailureIsNamed) {
    std::filesystem::create_directory(dir + "/bin");
    std::filesystem::copy_file(editor, dir + "/bin/meinedit");
    ScopedVariable path("PATH", dir + "/leer::" + dir + "/bin:" + std::getenv("PATH"));
    output::deliverText("Liste\r\n", "E", "meinedit");
    ASSERT_TRUE(editorDone());
    EXPECT_EQ(fileText("editor.arg"), listFile());
    EXPECT_TRUE(boxes.empty()) << boxes[0];

    // Executable, but what it needs to run is missing.
    std::ofstream(dir + "/kaputt.sh") << "#!/nicht/vorhanden/sh\n";
    ::chmod((dir + "/kaputt.sh").c_str(), 0700);
    std::ofstream(dir + "/text.txt") << "kein Programm\n";
    struct Case {
        std::string configured;
        std::string told;
    };
    for (const Case& c :
         {Case{"", "Kein Editor eingestellt"},
          Case{"gibtsnicht", "Der Editor gibtsnicht ist nicht zu finden"},
          Case{dir + "/text.txt",
               "Der Editor " + dir + "/text.txt ist nicht zu finden oder nicht ausführbar"},
          Case{dir + "/kaputt.sh", "Der Editor " + dir + "/kaputt.sh kann nicht gestartet werden: "}}) {
        SCOPED_TRACE(c.configured);
        boxes.clear();
        std::filesystem::remove(dir + "/editor.arg");
        output::deliverText("Liste\r\n", "E", c.configured);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_THAT(boxes[0], HasSubstr(c.told));
        EXPECT_THAT(boxes[0], HasSubstr(listFile()));
        EXPECT_FALSE(std::filesystem::exists(dir + "/editor.arg"));
    }
}

// A home whose name code page 850 cannot write: the editor gets the list's name as the file system
// gives it.
TEST_F(EditorTest, TheEditorGetsTheListsNameAsTheFileSystemGivesIt) {
    ScopedVariable home("XDG_CACHE_HOME", dir + "/Ελένη/cache");
    output::deliverText("Liste\r\n", "E", editor);
    ASSERT_TRUE(editorDone());
    EXPECT_EQ(fileText("editor.arg"), dir + "/Ελένη/cache/vorovoz/LISTE.TXT");
    EXPECT_EQ(fileText("editor.copy"), "Liste\r\n");
}

// The program's folder in a cache folder others may write to, made first by someone else or laid
// as a link: not the user's, so no list is written there and the user is told.
TEST_F(EditorTest, AListFolderNotTheUsersOwnIsNotUsed) {
    std::filesystem::create_directories(dir + "/cache");
    std::filesystem::create_directory(dir + "/elsewhere");
    std::filesystem::create_directory_symlink(dir + "/elsewhere", dir + "/cache/vorovoz");
    output::deliverText("Liste\r\n", "E", editor);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("Die Liste kann nicht geschrieben werden"));
    EXPECT_TRUE(namesIn(dir + "/elsewhere").empty());
    EXPECT_FALSE(std::filesystem::exists(dir + "/editor.arg"));

    if (::geteuid() != 0)
        return;  // only the superuser can make a folder another user owns
    std::filesystem::remove(dir + "/cache/vorovoz");
    std::filesystem::create_directory(dir + "/cache/vorovoz");
    ASSERT_EQ(::chown((dir + "/cache/vorovoz").c_str(), 65534, 65534), 0);
    ::chmod((dir + "/cache/vorovoz").c_str(), 0777);
    boxes.clear();
    output::deliverText("Liste\r\n", "E", editor);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("gehört einem anderen Benutzer"));
    EXPECT_TRUE(namesIn(dir + "/cache/vorovoz").empty());
}

TEST_F(EditorTest, TheClipboardGetsTheSameTextInUnicode) {
    output::deliverText(*output::listText(users(), {}), "C", editor);
    EXPECT_THAT(clipboardUtf8(), HasSubstr("Müller"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/editor.arg"));
    output::deliverText(*output::listText(users(), {}), "c", editor);  // any other destination: the editor
    ASSERT_TRUE(editorDone());
    EXPECT_THAT(fileText("editor.copy"), HasSubstr("Müller"));
}

TEST_F(EditorTest, AFileThatCannotBeWrittenIsReportedAndNoEditorStarts) {
    std::ofstream(dir + "/cache") << "a file where the cache folder should be";
    output::deliverText("Liste\r\n", "E", editor);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("Die Liste kann nicht geschrieben werden"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/editor.arg"));
}

}  // namespace
}  // namespace vorovoz::testing
