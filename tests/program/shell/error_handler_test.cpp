// The standard error handler: what it shows and writes, and that it closes the tables before it
// ends the program; and the executable's command line.

#include "program/shell/error_handler.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>

#include "data_dir_fixture.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gui/message_box_window.h"
#include "program/services/file_operation.h"
#include "tests/platform/db/process_test_support.h"

namespace vorovoz {
namespace {

class ErrorHandlerTest : public DataDirTest {
protected:
    std::vector<host::BoxRequest> boxes;
    host::BoxAnswerer previous = host::setBoxAnswerer([this](const host::BoxRequest& r) {
        boxes.push_back(r);
        return 1;
    });
    std::vector<int> ends;
    ~ErrorHandlerTest() override { host::setBoxAnswerer(previous); }
};

TEST_F(ErrorHandlerTest, AFaultOfTheProgramIsShownTheTablesClosedAndTheProgramEnded) {
    ASSERT_TRUE(host::db::createTable("USER", {{"NAME", 'C', 20, 0}}));
    ASSERT_TRUE(host::db::open("USER"));
    ASSERT_TRUE(host::db::area().appendBlank());
    host::db::area().fieldPut("NAME", "MÜLLER"_cp);
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    // A number for a text field: the program itself is at fault.
    host::db::area().fieldPut("NAME", 12.0);
    ASSERT_EQ(ends, std::vector<int>{1});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Fehler");
    EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_NE(boxes[0].text.find(";Fehlercode: 33"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Das Programm wird beendet."), std::string::npos) << boxes[0].text;
    // Every table was committed and closed: the appended record is on disk.
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
    ASSERT_TRUE(host::db::open("USER"));
    EXPECT_EQ(host::db::area().fieldGet("NAME").text(), "MÜLLER              "_cp);
}

// What another station, another program, a crash or the disk did to a file fails the operation it
// met: the user reads what happened and what to do, and the program goes on with its tables and
// every window's unsaved edits. Only a data directory it cannot work in ends it.
TEST_F(ErrorHandlerTest, AnErrorOfAFileIsShownAndTheProgramGoesOn) {
    struct Case {
        host::Error error;
        bool ends;
        const char* advice;
    };
    const Case cases[] = {
        {host::Error("the file was replaced while in use", "/d/LIEF.DBF", 23, ESTALE), false,
         "schließen Sie die Fenster dieser Tabelle und öffnen sie wieder"},
        {host::Error("the index was written by another program while in use; open the table again",
                     "/d/LIEF1.NTX", 23, ESTALE),
         false, "schließen Sie die Fenster dieser Tabelle und öffnen sie wieder"},
        {host::Error("another program cut the file short while in use", "/d/LIEF.DBF", 23, ESTALE), false,
         "schließen Sie die Fenster dieser Tabelle und öffnen sie wieder"},
        {host::Error("cannot read the file through its mapping", "/d/LIEF.DBF", 23, EIO), false, "Sicherung"},
        {host::Error("index does not fit its table; create the index again", "/d/LIEF1.NTX", 32), false,
         "neu aufgebaut, sobald ein Fenster dieser Tabelle"},
        {host::Error("damaged table", "/d/LIEF.DBF", 32), false, "Sicherung"},
        {host::Error("a log of another user's station would write", "/d/LIEF.DBF", 32, EPERM), false,
         "übernimmt das nächste Öffnen der Tabelle die Änderungen. Entfernt er stattdessen das Protokoll "
         "/d/LIEF.DBF-log, gehen die Änderungen darin verloren"},
        {host::Error("not a regular file", "/d/LIEF.DBF", 21, EINVAL), false, "arbeitet weiter"},
        {host::Error("descending indexes are not supported", "/d/LIEF1.NTX", 30), false, "arbeitet weiter"},
        {host::Error("lock wait timed out: held by station 4711", "/d/LIEF.DBF", 71, EAGAIN), false,
         "noch einmal"},
        {host::Error("index full", "/d/LIEF1.NTX", 1023), false, "arbeitet weiter"},
        {host::Error("Datenverzeichnis nicht gefunden", "/d/", 21, ENOENT), true, "beendet"},
        {host::Error("data type mismatch", "/d/LIEF.DBF", 33), true, "beendet"},
    };
    ASSERT_TRUE(host::db::createTable("USER", {{"NAME", 'C', 20, 0}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.description);
        installStandardErrorHandler([this](int status) { ends.push_back(status); });
        ends.clear();
        boxes.clear();
        if (!host::db::used(1)) {
            ASSERT_TRUE(host::db::open("USER"));
        }
        EXPECT_FALSE(host::db::handled([&] {
            host::db::fail(c.error.description, c.error.fileName, c.error.genCode, c.error.osCode);
        }));
        EXPECT_EQ(ends.size(), c.ends ? 1u : 0u);
        EXPECT_EQ(host::db::used(1), !c.ends);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(host::cp850::fromUtf8(c.advice)), std::string::npos)
            << host::cp850::toUtf8(boxes[0].text);
        EXPECT_EQ(boxes[0].text.find("beendet") != std::string::npos, c.ends);
        // Nothing of the engine's English reaches the user.
        EXPECT_EQ(boxes[0].text.find(c.error.description), std::string::npos);
    }
}

// A window drawn again while the box is up meets the same file again: that error goes to the error
// stream, and the user answers one box, not a box for every paint.
TEST_F(ErrorHandlerTest, AnErrorMetAgainWhileItsBoxIsUpShowsNoSecondBox) {
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    int nested = 0;
    host::BoxAnswerer outer = host::setBoxAnswerer([&](const host::BoxRequest& r) {
        boxes.push_back(r);
        if (nested++ == 0)
            host::db::handled(
                [] { host::db::fail("written by another program", "/d/LIEF1.NTX", 23, ESTALE); });
        return 1;
    });
    host::db::handled([] { host::db::fail("written by another program", "/d/LIEF1.NTX", 23, ESTALE); });
    host::setBoxAnswerer(outer);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ends.empty());
    // Once answered, the next error shows its box again.
    host::db::handled([] { host::db::fail("written by another program", "/d/LIEF1.NTX", 23, ESTALE); });
    EXPECT_EQ(boxes.size(), 2u);
}

// A busy moment of another station (its lock, or a wait for it that ran out) changed nothing: the
// user is told to try again and the program goes on with its tables and windows.
TEST_F(ErrorHandlerTest, ALockWaitThatRanOutIsShownAndTheProgramGoesOn) {
    ASSERT_TRUE(host::db::createTable("USER", {{"NAME", 'C', 20, 0}}));
    ASSERT_TRUE(host::db::open("USER"));
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    EXPECT_FALSE(host::db::handled(
        [] { host::db::fail("lock wait timed out", "/d/USER.DBF", host::gen::kSharing, EAGAIN); }));
    EXPECT_TRUE(ends.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("noch einmal"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("beendet"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(host::db::used(1));
    // The handler stays for the next error.
    ASSERT_TRUE(host::db::area().appendBlank());
    host::db::area().fieldPut("NAME", 12.0);
    EXPECT_EQ(ends, std::vector<int>{1});
}

TEST(ErrorText, SaysInPlainGermanWhatFailedWhereWithTheCodesAndNoneOfTheEnginesEnglish) {
    struct Case {
        host::Error error;
        std::string text;
    };
    const std::string kGoesOn =
        "Der Vorgang wurde abgebrochen. Das Programm arbeitet weiter, und was in den Fenstern noch nicht "
        "gesichert ist, bleibt dort stehen."_cp;
    const passwd* account = ::getpwuid(::geteuid());
    const std::string user = account ? host::cp850::fromUtf8(account->pw_name) : std::to_string(::geteuid());
    const Case cases[] = {
        {host::Error("Datenverzeichnis nicht gefunden", "/home/einkauf/data/", 21, ENOENT),
         "Das Datenverzeichnis ist nicht vorhanden.;Verzeichnis: /home/einkauf/data/;Fehlercode: 21;"
         "Systemfehler: 2;Das Programm wird beendet."},
        {host::Error("Datenverzeichnis schreibgeschützt"_cp, "/mnt/daten/", 24, EROFS),
         "Das Datenverzeichnis ist schreibgeschützt: es liegt auf einem nur lesbaren Datenträger.;"
         "Verzeichnis: /mnt/daten/;Fehlercode: 24;Systemfehler: 30;Das Programm wird beendet."_cp},
        {host::Error("damaged or foreign index: the header is truncated", "/d/LIEF2.NTX", 32),
         "Die Datei ist beschädigt.;Datei: /d/LIEF2.NTX;Fehlercode: 32;"_cp + kGoesOn +
             ";Die Indexdatei wird neu aufgebaut, sobald ein Fenster dieser Tabelle geöffnet wird und keine "
             "andere Station einen Satz der Tabelle gesperrt hält. Bis dahin wird kein Satz gesichert, "
             "dessen Schlüssel in sie gehört."_cp},
        {host::Error("cannot open file: Permission denied", "/d/LIEF.DBF", 21, EACCES),
         "Die Datei kann nicht geöffnet werden: keine Berechtigung für den Benutzer "_cp + user +
             ".;Datei: /d/LIEF.DBF;Fehlercode: 21;Systemfehler: 13;" + kGoesOn},
        {host::Error("the file was replaced while in use", "/d/LIEF.DBF", 23, ESTALE),
         "Die Datei kann nicht gelesen werden: ein anderes Programm hat sie während der Arbeit ersetzt oder "
         "in sie geschrieben.;Datei: /d/LIEF.DBF;Fehlercode: 23;Systemfehler: "_cp +
             std::to_string(ESTALE) + ";" + kGoesOn +
             ";Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."_cp},
        // Another program's file at an index's name, or an index noted to be built again since
        // another program wrote its table: refused for what the engine knows, and no damage. The
        // table is named as the file written, and the index is built again.
        {host::Error("refused: the name now leads to another file than the one opened before", "/d/LIEF1.NTX",
                     32, ESTALE),
         "Die Indexdatei LIEF1.NTX passt nicht mehr zu ihrer Tabelle LIEF.DBF: ein anderes Programm hat die "
         "Tabelle geschrieben oder ersetzt, oder die Indexdatei ersetzt. Beschädigt ist nichts.;"
         "Datei: /d/LIEF1.NTX;"
         "Fehlercode: 32;Systemfehler: "_cp +
             std::to_string(ESTALE) + ";" + kGoesOn +
             ";Das Programm baut die Indexdatei neu auf, sobald ein Fenster der Tabelle geöffnet wird und keine "
             "andere Station einen Satz der Tabelle gesperrt hält; bis dahin wird kein Satz gesichert, dessen "
             "Schlüssel in sie gehört. Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."_cp},
        {host::Error("table is in use by another station", "/d/LIEF.DBF", 71, EACCES),
         "Die Datei wird von einer anderen Station oder einem anderen Programm benutzt.;"
         "Datei: /d/LIEF.DBF;Fehlercode: 71;Systemfehler: 13;Es wurde nichts geändert. Bitte versuchen Sie "
         "es gleich noch einmal."_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.description);
        EXPECT_EQ(errorText(c.error), c.text);
    }
}

// A file another program replaced or wrote, met by an operation of a window: the box says what
// became of the operation (stopped, or what of it is done for good) and what to do next, in the
// words of the operation (save again, try again), since the window opens the file again.
TEST(ErrorText, SaysWhatBecameOfTheOperationUnderWay) {
    const host::Error written("the index was written by another program while in use", "/d/LIEF1.NTX", 23,
                              ESTALE);
    const std::string kHead =
        "Die Datei kann nicht gelesen werden: ein anderes Programm hat sie während der Arbeit ersetzt oder "
        "in sie geschrieben.;Datei: /d/LIEF1.NTX;Fehlercode: 23;Systemfehler: "_cp +
        std::to_string(ESTALE) + ";";
    const std::string kGoesOn =
        " Das Programm arbeitet weiter, und was in den Fenstern noch nicht gesichert ist, bleibt dort "
        "stehen."_cp;
    const std::string kAgain =
        " Zeigt ein Fenster danach denselben Fehler, schließen Sie es und öffnen es wieder."_cp;
    struct Case {
        const char* what;
        FileOperation::Kind kind;
        const char* done;
        std::string text;
    };
    const Case cases[] = {
        {"a save", FileOperation::Kind::save, "",
         kHead + "Der Vorgang wurde abgebrochen." + kGoesOn +
             ";Das Fenster öffnet die Datei neu: bitte sichern Sie noch einmal."_cp + kAgain},
        {"a search", FileOperation::Kind::look, "",
         kHead + "Der Vorgang wurde abgebrochen." + kGoesOn +
             ";Das Fenster öffnet die Datei neu: bitte versuchen Sie es noch einmal."_cp + kAgain},
        {"a delete stopped before it deleted", FileOperation::Kind::remove, "",
         kHead + "Der Vorgang wurde abgebrochen." + kGoesOn +
             ";Das Fenster öffnet die Datei neu: bitte versuchen Sie es noch einmal."_cp + kAgain},
        {"a delete done, then the move to the neighbour", FileOperation::Kind::remove,
         "Der Lieferant wurde gelöscht.",
         kHead + "Der Lieferant wurde gelöscht."_cp + kGoesOn +
             ";Das Fenster öffnet die Datei neu und zeigt die Tabelle, wie sie jetzt ist."_cp + kAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileOperation operation(c.kind);
        operation.done(host::cp850::fromUtf8(c.done));
        EXPECT_EQ(host::cp850::toUtf8(errorText(written, std::nullopt, &operation)),
                  host::cp850::toUtf8(c.text));
    }
}

// A table another program wrote after changes of its log were confirmed, which it now lacks in part:
// nothing of it is damaged, and a backup put back would lose those changes too. The box names the two
// ways on, removing the log with the number of its changes or putting back the table as it was before
// the other program wrote it, and advises no restore from a backup; the program goes on.
TEST(ErrorText, NamesTheTwoWaysOnForATableAnotherProgramWroteAfterTheChangesOfItsLog) {
    struct Case {
        uint32_t changes;
        const char* lacking;
        const char* removed;
        const char* completed;
    };
    const Case cases[] = {
        {3, "nachdem 3 Änderungen in ihrem Protokoll standen, und",
         ";1. Das Protokoll LIEF.DBF-log mit seinen 3 Änderungen entfernen: die Tabelle bleibt, wie das "
         "andere Programm sie hinterlassen hat, und was ihr davon fehlt, geht verloren.",
         "dann ergänzt das Protokoll sie um diese Änderungen."},
        {1, "nachdem 1 Änderung in ihrem Protokoll stand, und",
         ";1. Das Protokoll LIEF.DBF-log mit seiner einen Änderung entfernen:",
         "dann ergänzt das Protokoll sie um diese Änderung."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes);
        host::Error error("the table was written by another program after the changes LIEF.DBF-log holds",
                          "/d/LIEF.DBF", host::gen::kWrittenAfterLog);
        error.count = c.changes;
        std::string text = host::cp850::toUtf8(errorText(error));
        for (const char* says :
             {c.lacking, c.removed, c.completed,
              ";2. Die Tabelle so zurücklegen, wie sie war, bevor das andere Programm sie schrieb (eine "
              "Kopie, die nach dem letzten Schließen durch alle Stationen genommen wurde, keine ältere "
              "Sicherung), und sie wieder öffnen",
              "Es wurde nichts geschrieben.", ";Datei: /d/LIEF.DBF;Fehlercode: 41;", "arbeitet weiter"})
            EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
        for (const char* never :
             {"beschädigt", "aus einer Sicherung wiederhergestellt", "beendet", "another"})
            EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
        EXPECT_FALSE(endsTheProgram(error));
    }
}

// An index another program's write left behind (a seek landed on a record whose key that program
// changed or moved; an index refused at the open for a write to its table since the last close): the
// box names the table as the file that was written, says that nothing is damaged and that the
// program builds the index again, never that a backup should be put back, and what the user may do
// in the words of the operation under way. Damage found in an index page is still told as damage.
TEST(ErrorText, TellsAnIndexAnotherProgramLeftBehindAsOutOfDateNotAsDamage) {
    const std::string kOutOfDate =
        "Die Indexdatei LIEF1.NTX passt nicht mehr zu ihrer Tabelle LIEF.DBF: ein anderes Programm hat die "
        "Tabelle geschrieben oder ersetzt, oder die Indexdatei ersetzt. Beschädigt ist nichts.;"
        "Datei: /d/LIEF1.NTX;";
    const std::string kBuilt =
        ";Das Programm baut die Indexdatei neu auf, sobald ein Fenster der Tabelle geöffnet wird und keine "
        "andere Station einen Satz der Tabelle gesperrt hält; bis dahin wird kein Satz gesichert, dessen "
        "Schlüssel in sie gehört.";
    struct Case {
        const char* what;
        std::optional<FileOperation::Kind> kind;
        const char* done;
        const char* ifStopped;
        std::string ends;
    };
    const Case cases[] = {
        {"outside any operation", std::nullopt, "", "",
         kBuilt + " Bitte schließen Sie die Fenster dieser Tabelle und öffnen sie wieder."},
        {"a save", FileOperation::Kind::save, "", "",
         kBuilt + " Das Fenster öffnet die Tabelle dazu neu: bitte sichern Sie noch einmal."},
        {"a move", FileOperation::Kind::look, "", "",
         kBuilt + " Das Fenster öffnet die Tabelle dazu neu: bitte versuchen Sie es noch einmal."},
        {"a delete done, then the move to the neighbour", FileOperation::Kind::remove,
         "Der Lieferant wurde gelöscht.",
         "", kBuilt + " Das Fenster öffnet die Tabelle dazu neu und zeigt sie, wie sie jetzt ist."},
        {"a search, which says itself what to do", FileOperation::Kind::look, "",
         "Die Suche wurde abgebrochen. Bitte suchen Sie noch einmal.", kBuilt},
    };
    for (const char* description :
         {"index does not fit its table (record 10 is filed under a key its record does not give); create "
          "the index again",
          "the table was written by another program since the last station closed it, and the index does not "
          "hold that change; create the index again"}) {
        const host::Error error(description, "/d/LIEF1.NTX", host::gen::kCorruption, ESTALE);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ": " + description);
            std::optional<FileOperation> operation;
            if (c.kind) {
                operation.emplace(*c.kind);
                operation->done(host::cp850::fromUtf8(c.done));
                operation->ifStopped(host::cp850::fromUtf8(c.ifStopped));
            }
            const std::string text =
                host::cp850::toUtf8(errorText(error, std::nullopt, operation ? &*operation : nullptr));
            EXPECT_TRUE(text.starts_with(kOutOfDate)) << text;
            EXPECT_TRUE(text.ends_with(c.ends)) << text;
            for (const char* never : {"ist beschädigt", "Sicherung", "beendet", "another"})
                EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
            EXPECT_FALSE(endsTheProgram(error));
        }
    }
    // A page that fails its checks is damage, and said so.
    const std::string damaged = host::cp850::toUtf8(
        errorText(host::Error("damaged index file: page at 2048: keys out of order", "/d/LIEF1.NTX",
                              host::gen::kCorruption)));
    EXPECT_TRUE(damaged.starts_with("Die Datei ist beschädigt.;Datei: /d/LIEF1.NTX;")) << damaged;
}

// A save, a delete, or an output of the record shown (a copy, a printout, a comparison, a letter) the
// engine refused because it cannot tell that the record at the window's number is still the one read:
// another program moved records under the indexes or changed a key without them (which the window's
// open builds again), or the indexes were built again since the read (nothing left to build), or they
// fit and another record has the keys read. Each box says what happened as far as the engine tells
// it, never more (a key changed moves no record), that nothing was saved or deleted, whether the
// typing stays, what the window does and what the user may do, in the words of the operation: a
// delete is never told as a change not saved, nor an index build promised where none is to be made.
TEST(ErrorText, TellsEachOperationRefusedForRecordsMovedUnderTheIndexesInItsOwnWords) {
    const std::string kUnfit =
        "Ein anderes Programm hat die Tabelle während der Arbeit geändert, ohne ihre Indexdateien "
        "nachzuführen: sie führen ihre Sätze nicht mehr so, wie sie in der Tabelle stehen (etwa nach "
        "einem Packen, das Sätze verschoben hat, oder nachdem ein Schlüssel geändert wurde).";
    const std::string kBuiltSinceTheRead =
        "Seit das Fenster den Satz gelesen hat, wurden die Indexdateien der Tabelle neu aufgebaut, weil sie "
        "nicht mehr zu ihr passten (etwa nachdem ein anderes Programm Sätze verschoben oder einen "
        "Schlüssel geändert hatte): ob unter seiner Nummer noch derselbe Satz steht, lässt sich nicht "
        "sagen.";
    const std::string kSameKeys =
        "Seit das Fenster den Satz gelesen hat, hat ein anderes Programm die Tabelle geschrieben, und ein "
        "anderer Satz hat dieselben Schlüssel: ob unter seiner Nummer noch derselbe Satz steht oder jener "
        "dorthin verschoben wurde (etwa beim Packen oder Sortieren), lässt sich nicht sagen.";
    const std::string kNotSaved = " Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz.";
    const std::string kNotDeleted = " Es wurde nichts gelöscht, auch kein anderer Satz.";
    const std::string kCodes = ";Datei: /d/LIEF.DBF;Fehlercode: 43;Systemfehler: " + std::to_string(ESTALE) + ";";
    const std::string kBuilt =
        "Die Indexdateien werden neu aufgebaut, sobald ein Fenster der Tabelle geöffnet wird und keine andere "
        "Station einen ihrer Sätze gesperrt hält. Das Fenster öffnet die Tabelle dazu neu";
    const std::string kKept = "Was im Fenster steht, bleibt dort stehen.;";
    const std::string kSaveAgain =
        " und sucht den Satz, den Sie bearbeiten: bitte prüfen Sie ihn und sichern Sie noch einmal.";
    const std::string kDeleteAgain =
        " und sucht den Satz, den Sie löschen wollten: bitte prüfen Sie, welchen Satz es zeigt, bevor Sie "
        "noch einmal löschen.";
    // A copy, a printout, a comparison or a letter of the record shown only reads it: the user
    // changed nothing, and is told that nothing went out.
    const std::string kNothingOut = " Es wurde nichts ausgegeben, und in die Tabelle wurde nichts geschrieben.";
    const std::string kLookAgain =
        " und sucht den Satz, den es zeigte: bitte prüfen Sie, welchen Satz es zeigt, und versuchen Sie es "
        "dann noch einmal.";
    // The engine's own descriptions of its three reasons.
    const char* const kUnfitSaid =
        "the table's records are not where its indexes file them: another program moved them (a pack) or "
        "wrote one without the indexes; nothing was written, and the indexes are to be built again";
    const char* const kBuiltSaid =
        "the table's indexes were built again since the record was read (records another program moved or "
        "wrote without them, found by another station): whether the record at its number is still the one "
        "read cannot be told; nothing was written";
    const char* const kSameKeysSaid =
        "another program wrote the table, and the record at the number read gives the keys of the record "
        "read, as another record does: whether it is still the one read cannot be told; nothing was written";
    struct Case {
        const char* what;
        std::optional<FileOperation::Kind> kind;
        const char* said;
        uint32_t refused;  // the indexes the engine refused and noted to be built again
        std::string text;
    };
    const Case cases[] = {
        {"a comparison or letter after the pack", FileOperation::Kind::look, kUnfitSaid, 5,
         kUnfit + kNothingOut + kCodes + kBuilt + kLookAgain},
        {"a copy of the record after another station built the indexes", FileOperation::Kind::look,
         kBuiltSaid, 0,
         kBuiltSinceTheRead + kNothingOut + kCodes + "Das Fenster öffnet die Tabelle neu" + kLookAgain},
        {"another write of the window after the pack", FileOperation::Kind::change, kUnfitSaid, 1,
         kUnfit + " Es wurde nichts geändert, auch kein anderer Satz." + kCodes + kBuilt + kLookAgain},
        {"outside a window's operation", std::nullopt, kUnfitSaid, 2,
         kUnfit + " Es wurde nichts geschrieben, auch nicht in einen anderen Satz." + kCodes +
             "Die Indexdateien werden neu aufgebaut, sobald ein Fenster der Tabelle geöffnet wird und keine "
             "andere Station einen ihrer Sätze gesperrt hält. Bitte schließen Sie die Fenster dieser Tabelle "
             "und öffnen sie wieder."},
        {"a save after the pack", FileOperation::Kind::save, kUnfitSaid, 2,
         kUnfit + kNotSaved + kCodes + kKept + kBuilt + kSaveAgain},
        {"a save after another station built the indexes", FileOperation::Kind::save, kBuiltSaid, 0,
         kBuiltSinceTheRead + kNotSaved + kCodes + kKept + "Das Fenster öffnet die Tabelle neu" + kSaveAgain},
        {"a save after two records of the same keys were swapped", FileOperation::Kind::save, kSameKeysSaid,
         0, kSameKeys + kNotSaved + kCodes + kKept + "Das Fenster öffnet die Tabelle neu" + kSaveAgain},
        {"a save where the engine says no more than the code", FileOperation::Kind::save, "", 0,
         "Seit das Fenster den Satz gelesen hat, wurde die Tabelle außerhalb dieser Station geändert: ob "
         "unter seiner Nummer noch derselbe Satz steht, lässt sich nicht sagen." +
             kNotSaved + kCodes + kKept + "Das Fenster öffnet die Tabelle neu" + kSaveAgain},
        {"a delete after the pack", FileOperation::Kind::remove, kUnfitSaid, 1,
         kUnfit + kNotDeleted + kCodes + kBuilt + kDeleteAgain},
        {"a delete after another station built the indexes", FileOperation::Kind::remove, kBuiltSaid, 0,
         kBuiltSinceTheRead + kNotDeleted + kCodes + "Das Fenster öffnet die Tabelle neu" + kDeleteAgain},
        {"a delete after two records of the same keys were swapped", FileOperation::Kind::remove,
         kSameKeysSaid, 0,
         kSameKeys + kNotDeleted + kCodes + "Das Fenster öffnet die Tabelle neu" + kDeleteAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Error error(c.said, "/d/LIEF.DBF", host::gen::kMovedUnderIndexes, ESTALE);
        error.count = c.refused;
        std::optional<FileOperation> operation;
        if (c.kind)
            operation.emplace(*c.kind);
        EXPECT_EQ(host::cp850::toUtf8(errorText(error, std::nullopt, operation ? &*operation : nullptr)),
                  c.text);
        EXPECT_FALSE(endsTheProgram(error));
    }
}

// What the engine tells that failed nothing (confirmed changes the table may have lacked, written again
// whole fields over values another program changed since) is shown in an information box of its own
// once the engine call has ended: what was written again and why, which table, how many records, and
// that the program goes on; never more than the engine does. An operation under way does not take it
// for an error of its own, and the program ends on nothing.
TEST_F(ErrorHandlerTest, ANoticeOfTheEngineIsShownInAnInformationBoxAndFailsNoOperation) {
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    struct Case {
        uint32_t records;
        const char* says;
    };
    for (Case c : {Case{1, "in einem Satz Werte ersetzt"}, Case{4, "in 4 Sätzen Werte ersetzt"}}) {
        SCOPED_TRACE(c.records);
        boxes.clear();
        FileOperation operation(FileOperation::Kind::save);
        EXPECT_TRUE(host::db::handled([&] {
            host::Error notice("4 records of the table held what none of the changes wrote", "/d/LIEF.DBF",
                               host::gen::kForeignChangeReplaced);
            notice.count = c.records;
            host::db::notify(notice);
            // Told once the call has ended, not while it runs.
            EXPECT_TRUE(boxes.empty());
        }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Hinweis");
        EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
        std::string text = host::cp850::toUtf8(boxes[0].text);
        for (const char* says :
             {c.says, "Werte ersetzt, die ein anderes Programm danach geändert hatte",
              "Bestätigte Änderungen, die der Tabelle fehlen konnten (ihre Station hat sie nicht zu Ende "
              "geschrieben, oder ihr Rechner kann sie verloren haben), wurden wieder eingetragen, jeweils ganze "
              "Felder.",
              ";Datei: /d/LIEF.DBF;", "Die Tabelle ist geöffnet, und das Programm arbeitet weiter."})
            EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
        // A station that ended without closing the table has its finished changes written again no
        // more, nor does the engine write single characters of a field.
        for (const char* never : {"nicht geschlossen", "an denselben Stellen"})
            EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
        EXPECT_TRUE(operation.errors().empty());
        EXPECT_TRUE(ends.empty());
    }
}

// The same notice heard outside every operation of a window, as after the last close of the table (a
// window closed, the program ending), says what was written again and where, but not that the table is
// open and the program goes on: it may be neither.
TEST_F(ErrorHandlerTest, ANoticeHeardAfterACloseDoesNotSayTheProgramGoesOnWithTheTable) {
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    EXPECT_TRUE(host::db::handled([] {
        host::Error notice("1 record of the table held what none of the changes wrote", "/d/LIEF.DBF",
                           host::gen::kForeignChangeReplaced);
        notice.count = 1;
        host::db::notify(notice);
    }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Hinweis");
    std::string text = host::cp850::toUtf8(boxes[0].text);
    for (const char* says : {"in einem Satz Werte ersetzt", ";Datei: /d/LIEF.DBF;", "Bitte prüfen Sie diese Sätze."})
        EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
    for (const char* never : {"geöffnet", "arbeitet weiter"})
        EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
    EXPECT_TRUE(ends.empty());
}

// An operation that meets the same damaged file again and again (a walk, a window drawn again) shows
// one box; every error still goes to the error stream and to whoever runs the operation, and the
// next operation shows its own box. Errors an operation inside another did not take are the outer
// one's.
TEST_F(ErrorHandlerTest, AnOperationShowsOneBoxHoweverOftenItMeetsAnError) {
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    auto fail = [] {
        return host::db::handled([] { host::db::fail("damaged index page", "/d/USER1.NTX", 32); });
    };
    {
        FileOperation walk(FileOperation::Kind::look);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(fail());
        {
            FileOperation search(FileOperation::Kind::look);
            EXPECT_FALSE(fail());
            EXPECT_EQ(search.errors().size(), 1u);
        }
        {
            FileOperation taken(FileOperation::Kind::look);
            EXPECT_FALSE(fail());
            EXPECT_EQ(taken.takeErrors().size(), 1u);
        }
        EXPECT_EQ(walk.errors().size(), 4u);
        EXPECT_EQ(FileOperation::current(), &walk);
    }
    EXPECT_EQ(FileOperation::current(), nullptr);
    // The walk's box, the search's and the taken one's: one each.
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(fail());
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(ends.empty());
}

// A station's program that has the file alone and held another open back past the lock wait: the
// box names it, whose it is and whether it is stopped, so that the user knows whom to ask. What the
// system lists is in its own encoding, the box in the program's.
TEST(ErrorText, NamesTheProgramThatHasTheFileAloneAndWhomToAsk) {
    struct Case {
        const char* what;
        host::Error error;
        std::optional<StationHolder> holder;
        std::string text;
    };
    const host::Error held(
        "another station has the table open alone and did not let another open it within the lock wait; "
        "try again later",
        "/d/LIEF.DBF", 71, EAGAIN);
    const std::string kCodes =
        ";Datei: /d/LIEF.DBF;Fehlercode: 71;Systemfehler: " + std::to_string(EAGAIN) + ";";
    const Case cases[] = {
        {"stopped", held, StationHolder{4711, "vorovoz", "jürgen", true},
         "Die Datei wird von einer anderen Station benutzt: das Programm \"vorovoz\" (Prozess 4711) des "
         "Benutzers jürgen hat sie allein geöffnet und ist angehalten."_cp +
             kCodes +
             "Es wurde nichts geändert. Das angehaltene Programm muss weiterlaufen oder beendet werden. "
             "Bitte wenden Sie sich an den Benutzer jürgen. Danach versuchen Sie es noch einmal."_cp},
        {"running", held, StationHolder{815, "perl", "61001", false},
         "Die Datei wird von einer anderen Station benutzt: das Programm \"perl\" (Prozess 815) des "
         "Benutzers 61001 hat sie allein geöffnet und gibt sie nicht frei."_cp +
             kCodes +
             "Es wurde nichts geändert. Bitte versuchen Sie es gleich noch einmal. Bleibt die Datei belegt, "
             "wenden Sie sich an den Benutzer 61001."_cp},
        {"stopped, its process not to be looked at", held, StationHolder{4711, "", "", true},
         "Die Datei wird von einer anderen Station benutzt: der Prozess 4711 hat sie allein geöffnet und "
         "ist angehalten."_cp +
             kCodes +
             "Es wurde nichts geändert. Das angehaltene Programm muss weiterlaufen oder beendet werden. "
             "Danach versuchen Sie es noch einmal."_cp},
        {"a name its process gave itself, with quotes, an escape, a line break and a \";\"", held,
         StationHolder{4711, "a\"b|c\x1b[31mRED\"\n;rm", "anna", false},
         "Die Datei wird von einer anderen Station benutzt: das Programm \"a\\\"b|c\\x1b[31mRED\\\"\\n\\x3brm\" "
         "(Prozess 4711) des Benutzers anna hat sie allein geöffnet und gibt sie nicht frei."_cp +
             kCodes +
             "Es wurde nichts geändert. Bitte versuchen Sie es gleich noch einmal. Bleibt die Datei belegt, "
             "wenden Sie sich an den Benutzer anna."_cp},
        {"none listed", held, std::nullopt,
         "Die Datei wird von einer anderen Station oder einem anderen Programm benutzt."_cp + kCodes +
             "Es wurde nichts geändert. Bitte versuchen Sie es gleich noch einmal."_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorText(c.error, c.holder), c.text);
    }
    // A holder says nothing about an error that is not another station's sharing.
    const host::Error replaced("the file was replaced while in use", "/d/LIEF.DBF", 23, ESTALE);
    EXPECT_EQ(errorText(replaced, StationHolder{4711, "vorovoz", "anna", true}), errorText(replaced));
}

// Another user's file at the name of a table's log, which the station may not open or replace: the
// box names its owner (by number where no user database knows it) and rights, and what to do. The
// user's own file there is an ordinary refused permission.
// Another user's file at a log's name: the box names whose it is and its rights, and who may take it
// away: the user reading the box too, where the folder lets them (a folder of the group without the
// sticky bit, or a sticky one they keep), else its owner or whoever keeps the data. Judged from the
// folder itself, as the user sees it: a process of Anna's, of the buyers' group.
TEST(ErrorText, NamesWhoLaidAFileAtALogsNameAndWhoMayRemoveIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    constexpr gid_t kBuyers = 61000;
    constexpr uid_t kAnna = 61001;
    constexpr uid_t kBernd = 61002;
    const host::Error refused("refused: another user's file stands at the name of the table's log", "", 21,
                              EACCES);
    const std::string kHead =
        "An der Stelle des Protokolls der Tabelle steht eine Datei des Benutzers 61002 (Rechte rw-------), "
        "die das Programm nicht öffnen oder ersetzen darf. Nichts darin wird übernommen, und keine "
        "Änderung der Tabelle wird geschrieben, solange sie dort steht.;Datei: ";
    const std::string kGoesOn =
        ";Fehlercode: 21;Systemfehler: 13;Der Vorgang wurde abgebrochen. Das Programm arbeitet weiter, und "
        "was in den Fenstern noch nicht gesichert ist, bleibt dort stehen.;";
    const std::string kAnyone =
        "Sie können die Datei selbst entfernen, wie ihr Besitzer und der Verwalter der Daten; danach kann "
        "die Tabelle wieder benutzt werden.";
    const std::string kOthers =
        "Der Besitzer der Datei oder der Verwalter der Daten muss sie entfernen; danach kann die Tabelle "
        "wieder benutzt werden.";
    struct Case {
        const char* folder;
        mode_t mode;
        uid_t owner;
        const std::string& removes;
    };
    const Case cases[] = {
        {"the group's folder", 02770, 0, kAnyone},
        {"the group's folder with the sticky bit", 03770, 0, kOthers},
        {"a sticky folder Anna keeps", 03770, kAnna, kAnyone},
        {"a folder the group may only read", 02750, 0, kOthers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        testing_files::ScratchDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        const std::string data = dir / "data";
        const std::string log = data + "/LIEF.DBF-log";
        ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
        std::ofstream(log) << "[ATTACKER]";
        ASSERT_EQ(::chmod(log.c_str(), 0600), 0);
        ASSERT_EQ(::chown(log.c_str(), kBernd, kBuyers), 0);
        ASSERT_EQ(::chown(data.c_str(), c.owner, kBuyers), 0);
        ASSERT_EQ(::chmod(data.c_str(), c.mode), 0);
        host::Error error = refused;
        error.fileName = log;
        host::db::test::Pipe said;
        pid_t anna = host::db::test::spawn([&] {
            said.closeRead();
            gid_t groups[] = {kBuyers};
            if (::setgroups(1, groups) != 0 || ::setresgid(kAnna, kAnna, kAnna) != 0 ||
                ::setresuid(kAnna, kAnna, kAnna) != 0)
                return false;
            said.putLine(host::cp850::toUtf8(errorText(error)));
            return true;
        });
        said.closeWrite();
        const std::string text = said.getLine().value_or("");
        EXPECT_EQ(host::db::test::exitStatus(anna), 0);
        EXPECT_EQ(text, kHead + log + kGoesOn + c.removes);
    }
}

// A link, a folder or a pipe another user laid at the log's name is refused as damage by the engine:
// the box names its owner and that it must be removed, and never sends the user to a backup of the
// table. Another station's log found damaged is what it is.
TEST(ErrorText, NamesWhoLaidALinkOrAFolderAtALogsName) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    struct Case {
        const char* what;
        int osCode;
        std::function<bool(const std::string&)> lay;
        bool named;
    };
    const Case cases[] = {
        {"a link", ELOOP, [](const std::string& log) { return ::symlink("LIEF.DBF", log.c_str()) == 0; }, true},
        {"a folder", EISDIR, [](const std::string& log) { return ::mkdir(log.c_str(), 0777) == 0; }, true},
        {"a pipe", EINVAL, [](const std::string& log) { return ::mkfifo(log.c_str(), 0666) == 0; }, true},
        {"another station's damaged log", 0,
         [](const std::string& log) { return bool(std::ofstream(log) << "VOROLOG4 damaged"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_files::ScratchDir dir;
        const std::string log = dir / "LIEF.DBF-log";
        ASSERT_TRUE(c.lay(log));
        ASSERT_EQ(::lchown(log.c_str(), 61002, 61000), 0);
        const std::string text = errorText(host::Error("refused", log, 32, c.osCode));
        EXPECT_EQ(text.starts_with(
                      "An der Stelle des Protokolls der Tabelle steht eine Datei des Benutzers 61002 (Rechte "_cp),
                  c.named)
            << text;
        // Who may take it away is the other case's; here only that it is to be taken away.
        EXPECT_EQ(text.find("; danach kann die Tabelle wieder benutzt werden."_cp) != std::string::npos,
                  c.named)
            << text;
        EXPECT_EQ(text.find("Sicherung"_cp) == std::string::npos, c.named) << text;
    }
}

TEST(CommandLine, HelpUsageAndAClearErrorForAnythingElse) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vorovoz [--help]", ""},
        {{"-h"}, 0, "Usage: vorovoz [--help]", ""},
        {{"--data=/tmp"}, 2, "", "vorovoz: unknown option '--data=/tmp'"},
        {{"extra"}, 2, "", "vorovoz: unknown option 'extra'"},
        {{}, 1, "", "vorovoz: no display: DISPLAY is not set"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{
            "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", VOROVOZ_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        host::ProgramResult r = host::runProgram(argv);
        SCOPED_TRACE(c.args.empty() ? "no arguments, no display" : c.args[0]);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.output.find(c.out), std::string::npos) << r.output;
        EXPECT_NE(r.errors.find(c.err), std::string::npos) << r.errors;
    }
}

}  // namespace
}  // namespace vorovoz
