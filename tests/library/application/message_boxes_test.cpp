// The four message boxes answered through the platform's box answerer, the beep switch and tones.

#include "library/application/message_boxes.h"
#include "library/base/tones.h"

#include <string>
#include <vector>

#include "library/application/app_services.h"
#include "library/controls/edit_reports.h"
#include "library/data/data_messages.h"
#include "platform/core/literal.h"
#include "platform/gui/message_box_window.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

using host::Value;

// Records the boxes and the tones; answers each box with the next answer (1 when none is left).
class MessageBoxTest : public BoxTest {
protected:
    std::vector<host::BoxRequest> boxes;
    std::vector<int> answers;
    std::vector<std::string> tones;  // "frequency/duration", and "box" where a box came
    host::BoxAnswerer previousAnswerer;
    ToneSink previousSink;

    MessageBoxTest() {
        // The callback stands in for the user: its return value is the button taken. It writes
        // "box" into the same list as the tones, so one comparison shows whether a beep came
        // before or after its box.
        previousAnswerer = host::setBoxAnswerer([this](const host::BoxRequest& r) {
            boxes.push_back(r);
            tones.push_back("box");
            if (answers.empty())
                return 1;
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        previousSink = SetToneSink([this](double f, double d) {
            tones.push_back(std::to_string(int(f)) + "/" + std::to_string(int(d)));
        });
    }
    // Both callbacks capture this, so they are taken out before the members they write to are
    // destroyed. The beep switch outlives a test and some cases leave it off, so it is turned on
    // again here.
    ~MessageBoxTest() override {
        host::setBoxAnswerer(previousAnswerer);
        SetToneSink(previousSink);
        ENABLEMESSAGEBEEP(true);
    }
};

TEST_F(MessageBoxTest, EachBoxPassesItsTitleStyleAndAnswers) {
    EXPECT_FALSE(ERRORBOX("Datei fehlt"));
    INFOBOX("Nichts gefunden", 12);
    // An empty title is kept as given, whereas the 12 above is not a string and falls back to
    // "Information".
    WARNINGBOX("Vorsicht", "");
    // The three boxes before this found the list empty and got 1. The 0 at the end is no button:
    // QUESTIONBOX turns it into 2, the same result as for No.
    answers = {1, 2, 0};
    EXPECT_EQ(QUESTIONBOX("Löschen?"_cp, "Frage"), 1);
    EXPECT_EQ(QUESTIONBOX("Löschen?"_cp), 2);
    EXPECT_EQ(QUESTIONBOX("Löschen?"_cp), 2);  // closed

    // A wrong count has to end the test here, because the loop below runs over boxes and uses the
    // same index on the six expected entries.
    ASSERT_EQ(boxes.size(), 6u);
    struct Expected {
        std::string title;
        std::vector<std::string> buttons;
    } expected[] = {
        {"Error", {"&Ok"}},          {"Information", {"&Ok"}},      {"", {"&Ok"}},
        {"Frage", {"&Ja", "&Nein"}}, {"Confirm", {"&Ja", "&Nein"}}, {"Confirm", {"&Ja", "&Nein"}},
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].title, expected[i].title) << i;
        EXPECT_EQ(boxes[i].buttons, expected[i].buttons) << i;
    }
    EXPECT_EQ(boxes[0].text, "Datei fehlt");
    // None of them asked for a tone.
    EXPECT_EQ(tones, std::vector<std::string>(6, "box"));
}

TEST_F(MessageBoxTest, TheBeepFlagSoundsBeforeTheBoxWhileTheSwitchIsOn) {
    WARNINGBOX("Achtung", {}, true);
    WARNINGBOX("Achtung", {}, 1);  // not a logical: no tone
    // The call returns the setting after the change, not the one before it: the switch was on, as
    // the first tone shows, and false comes back.
    EXPECT_FALSE(ENABLEMESSAGEBEEP(false));
    ERRORBOX("Fehler", {}, true);
    EXPECT_EQ(tones, (std::vector<std::string>{"880/1", "box", "box", "box"}));
}

TEST_F(MessageBoxTest, TheSwitchAndTheTones) {
    EXPECT_TRUE(ENABLEMESSAGEBEEP());
    // A text is not a logical, so it leaves the switch on and the call just reports true.
    EXPECT_TRUE(ENABLEMESSAGEBEEP("OFF"));
    VKTONE();
    VKTONE(1000, 3);
    VKTONE("hoch", "lang");
    EXPECT_FALSE(ENABLEMESSAGEBEEP(false));
    EXPECT_FALSE(ENABLEMESSAGEBEEP());
    // With the switch off VKTONE adds nothing, which is why 1000/3 stands only once in the
    // expected list.
    VKTONE(1000, 3);
    // VKSOUND is heard even with the switch off. The 2 is the duration for entries without one of
    // their own: 440 and {660} get 2, while {880, 4} keeps its 4. Where it is left out, as in the
    // next call, the duration is 1.
    VKSOUND(Value::array({440, Value::array({880, 4}), Value::array({660})}), 2);
    VKSOUND(Value::array({300}));
    EXPECT_EQ(tones,
              (std::vector<std::string>{"440/1", "1000/3", "440/1", "440/2", "880/4", "660/2", "300/1"}));
}

TEST_F(MessageBoxTest, TheInstalledServicesReachTheDialogsRecordsAndControls) {
    InstallAppServices();
    answers = {1};
    // The answer is a button's position, but the caller gets a result code: position 1 is
    // "&Abbrechen", which comes back as 3.
    EXPECT_EQ(DataConfirmBox({}, "Satz gesperrt;Nochmal?", "Zugriff", 2, 48), 3);
    EXPECT_FALSE(DataErrorBox("Kann Datei nicht öffnen"_cp));
    controlTone(880);
    // Tones of the controls obey the same switch: the 880 before this line is recorded, the 440
    // after it is not.
    ENABLEMESSAGEBEEP(false);
    controlTone(440);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Satz gesperrt;Nochmal?");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"&Abbrechen", "&Wiederholen", "&Ignorieren"}));
    EXPECT_EQ(boxes[1].title, "Error");
    EXPECT_EQ(tones, (std::vector<std::string>{"box", "box", "880/1"}));

    // The application's close question is the confirmation box: Yes closes, No keeps it.
    auto app = host::make<vkDialog>();
    app->EnableAutoScroll(false);
    app->Create(Value(), Value(), Value::array({10, 10}), Value::array({300, 200}));
    app->AppMode(3);
    answers = {2};
    EXPECT_FALSE(app->AppQueryClose().logical());
    EXPECT_EQ(app->status(), 1);
    answers = {1};
    EXPECT_TRUE(app->AppQueryClose().logical());
    EXPECT_EQ(app->status(), 0);
    EXPECT_EQ(boxes.back().buttons, (std::vector<std::string>{"&Ja", "&Nein"}));

    // The installed functions serve the whole process, so they are cleared rather than left in
    // place for later tests.
    SetDialogConfirm({});
    SetDataMessages({});
    SetControlTone({});
}

}  // namespace
