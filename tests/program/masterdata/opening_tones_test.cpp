// A tone tells a user that something was refused or reached an end. Opening a window on an empty
// table sounds the one tone that comes with the message that a new record is made, and no other:
// the window's index files take the table's first record without telling the window of a move.

#include "library/base/tones.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

class OpeningTones : public requests_test::RecordWindowTest {
protected:
    std::vector<double> tones;
    ToneSink previousSink = SetToneSink([this](double frequency, double) { tones.push_back(frequency); });
    ~OpeningTones() override { SetToneSink(previousSink); }
};

TEST_F(OpeningTones, AWindowOnAnEmptyTableSoundsOnlyTheToneOfItsNewRecord) {
    const char* openers[] = {"USERDLG", "LIEFDLG", "LIEFGRPDLG", "VOROVOZDLG", "ANGEBOTDLG"};
    for (const char* opener : openers) {
        SCOPED_TRACE(opener);
        tones.clear();
        statusBar->RestoreStandingText();
        vorovoz::runAction(opener);
        host::test::settle();
        EXPECT_EQ(tones, std::vector<double>{880});
        EXPECT_EQ(statusMessage(), GETRESMSG(17).text());
        app->CloseAllChild();
        host::test::settle();
    }
}

}  // namespace
