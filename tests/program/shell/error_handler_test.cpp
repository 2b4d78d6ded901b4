// The standard error handler: what it shows and writes, and that it closes the tables before it
// ends the program; and the executable's command line.

#include "program/shell/error_handler.h"

#include "data_dir_fixture.h"
#include "platform/core/literal.h"
#include "platform/gui/message_box_window.h"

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

TEST_F(ErrorHandlerTest, AnUnhandledErrorIsShownTheTablesClosedAndTheProgramEnded) {
    ASSERT_TRUE(host::db::createTable("USER", {{"NAME", 'C', 20, 0}}));
    ASSERT_TRUE(host::db::open("USER"));
    ASSERT_TRUE(host::db::area().appendBlank());
    host::db::area().fieldPut("NAME", "MÜLLER"_cp);
    installStandardErrorHandler([this](int status) { ends.push_back(status); });
    // A table that cannot be opened, as at start-up.
    EXPECT_FALSE(host::db::open("MISSING"));
    ASSERT_EQ(ends, std::vector<int>{1});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Fehler");
    EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_NE(boxes[0].text.find(";Datei: "), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("MISSING"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(";Fehlercode: 21"), std::string::npos) << boxes[0].text;
    // Every table was committed and closed: the appended record is on disk.
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
    ASSERT_TRUE(host::db::open("USER"));
    EXPECT_EQ(host::db::area().fieldGet("NAME").text(), "MÜLLER              "_cp);
}

TEST(ErrorText, NamesDescriptionFileAndCodes) {
    EXPECT_EQ(errorText(host::Error("Datenverzeichnis nicht gefunden", "./DATA/", 21, 2)),
              "Datenverzeichnis nicht gefunden;Datei: ./DATA/;Fehlercode: 21;Systemfehler: 2");
    EXPECT_EQ(errorText(host::Error("kaputt", "", 32)), "kaputt;Fehlercode: 32");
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
