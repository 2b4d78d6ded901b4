// The status bar: its items by name, the layout, timed messages restored on the manual clock, the
// clock item ticking, and its threads stopped when the bar goes.

#include "library/bars/vkGrapItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/bars/vkTimeItem.h"
#include "library/base/tones.h"
#include "platform/threads/sleep.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

class StatusBarTest : public BarsTest {
protected:
    std::shared_ptr<vkDialog> app;
    std::shared_ptr<vkStatusBar> bar;
    std::shared_ptr<vkTextItem> textMsg;
    std::shared_ptr<vkTimeItem> clockItem;

    void SetUp() override {
        app = dialog(2);
        app->Create();
        bar = std::dynamic_pointer_cast<vkStatusBar>(app->CreateStatusbar());
        ASSERT_TRUE(bar);
        textMsg = host::make<vkTextItem>(Value(bar), 100);
        textMsg->SymName(" textmsg ");
        textMsg->Color(2);
        bar->AddItem(Value(textMsg));
        clockItem = host::make<vkTimeItem>(Value(bar), 60);
        bar->AddItem(Value(clockItem));
        bar->Create();
        bar->Show();
        drain();
    }

    std::string shown() const {
        auto item = std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem);
        return item->TextStatic()->caption().text();
    }
};

TEST_F(StatusBarTest, ItemsAreFoundByTrimmedNameInAnyCase) {
    struct Case {
        Value name;
        host::ObjectRef expected;
    };
    for (const Case& c :
         {Case{"TextMsg", textMsg}, Case{"  textmsg ", textMsg}, Case{"statusmsg", bar->oMsgItem},
          Case{"", nullptr}, Case{"   ", nullptr}, Case{Value(), nullptr}, Case{"nix", nullptr}})
        EXPECT_EQ(bar->GetItem(c.name), c.expected) << (c.name.isText() ? c.name.text() : "nothing");
    bar->AddItem("no item");
    bar->AddItem(Value(app));
    EXPECT_EQ(bar->Items().size(), 3u);
}

TEST_F(StatusBarTest, LaysItemsOutFromTheRightWithTheMessageItemFirst) {
    double W = bar->currentSize().width, h = bar->currentSize().height - 2;
    EXPECT_EQ(clockItem->currentPos().x, W - h - 65);
    EXPECT_EQ(textMsg->currentPos().x, W - h - 65 - 105);
    auto msg = std::dynamic_pointer_cast<host::Window>(bar->oMsgItem);
    EXPECT_EQ(msg->currentPos().x, 2);
    EXPECT_EQ(msg->currentSize().width, std::min(W - h - 65 - 105 - 15, 400.0));
    EXPECT_EQ(clockItem->currentSize().height, h);
    // The grip stands in the corner and stays there on the next layout.
    auto grip = bar->Grip();
    ASSERT_TRUE(grip);
    EXPECT_EQ(grip->currentPos().x, W - 19);
    bar->Repaint();
    EXPECT_EQ(grip->currentPos().x, W - 19);
    EXPECT_EQ(grip->currentSize().width, 17);
}

TEST_F(StatusBarTest, AnItemOfTheHiddenStyleStaysOffTheBarWhileTheOthersAreLaidOut) {
    auto hidden = host::make<vkTextItem>(Value(bar), 50);
    hidden->Style(4);
    bar->AddItem(Value(hidden));
    bar->Repaint();
    EXPECT_NE(hidden->status(), 1);
    double W = bar->currentSize().width, h = bar->currentSize().height - 2;
    EXPECT_EQ(clockItem->currentPos().x, W - h - 55 - 65);
}

TEST_F(StatusBarTest, TheBarAndItsItemsAnswerTheirMessagesByName) {
    EXPECT_TRUE(hasMessage(Value(clockItem), "timeformat"));
    EXPECT_TRUE(hasMessage(Value(clockItem), "SetCaption"));
    EXPECT_TRUE(hasMessage(Value(clockItem), "IsHidden"));
    EXPECT_FALSE(hasMessage(Value(textMsg), "TimeFormat"));
    EXPECT_EQ(sendMessage(Value(textMsg), "lResize", {true}), Value(false));
    EXPECT_EQ(sendMessage(Value(textMsg), "LRESIZE"), Value(true));
    EXPECT_EQ(sendMessage(Value(textMsg), "SymName"), Value("TEXTMSG"));
    EXPECT_EQ(sendMessage(Value(bar), "GetItem", {"textmsg"}).object(), textMsg);
    EXPECT_EQ(sendMessage(Value(bar), "Height"), Value(bar->Height()));
    sendMessage(Value(bar), "SetMessage", {"Gespeichert", 0});
    EXPECT_EQ(shown(), " Gespeichert");
}

TEST_F(StatusBarTest, TimedMessageGivesWayToTheStandingTextAfterItsTime) {
    EXPECT_EQ(shown(), " ");
    EXPECT_EQ(bar->StandingText(), " ");
    bar->SetMessage("Satz gesichert");
    EXPECT_EQ(shown(), " Satz gesichert");
    host::Sleep(99);
    EXPECT_EQ(shown(), " Satz gesichert");
    host::Sleep(2);
    EXPECT_EQ(shown(), " ");

    bar->SetMessage("Sortierung", 0);
    EXPECT_EQ(bar->StandingText(), " Sortierung");
    bar->SetMessage("kurz", "lang");  // a time that is no number counts as 100
    host::Sleep(101);
    EXPECT_EQ(shown(), " Sortierung");
}

TEST_F(StatusBarTest, TheToneFlagSoundsTheMessageToneUnlessTheBeepIsOff) {
    std::vector<double> tones;
    ToneSink previous = SetToneSink([&tones](double frequency, double) { tones.push_back(frequency); });
    struct Case {
        Value text;
        Value tone;
        bool beep;
        size_t tones;
    } cases[] = {
        {"Satz gesperrt", true, true, 1}, {"Satz gesperrt", false, true, 0},
        {"Satz gesperrt", "ja", true, 0}, {"Satz gesperrt", true, false, 0},
        {Value(), true, true, 0},  // the standing text comes back silently
    };
    for (const Case& c : cases) {
        tones.clear();
        ENABLEMESSAGEBEEP(c.beep);
        bar->SetMessage(c.text, 100, c.tone);
        EXPECT_EQ(tones.size(), c.tones) << (c.text.isText() ? c.text.text() : "nothing");
        if (!tones.empty()) {
            EXPECT_EQ(tones[0], 880);
        }
    }
    ENABLEMESSAGEBEEP(true);
    SetToneSink(previous);
}

TEST_F(StatusBarTest, ANewerMessageIsNotCutShortByAnOlderRestore) {
    bar->SetMessage("erste", 100);
    host::Sleep(60);
    bar->SetMessage("zweite", 100);
    host::Sleep(60);  // the first message's time is up, the second's is not
    EXPECT_EQ(shown(), " zweite");
    host::Sleep(41);
    EXPECT_EQ(shown(), " ");

    bar->SetMessage("erste", 100);
    bar->SetMessage("bleibt", -5);
    host::Sleep(300);
    EXPECT_EQ(shown(), " bleibt");
}

TEST_F(StatusBarTest, ColouredMessageThenTheItemsOwnColourAgain) {
    auto msg = std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem);
    bar->SetMessageEx("Pflichtfeld", 10, 200);
    EXPECT_EQ(msg->TextStatic()->colorFG(), 10);
    EXPECT_EQ(msg->Color(), 1);
    host::Sleep(201);
    EXPECT_EQ(shown(), " ");
    EXPECT_EQ(msg->TextStatic()->colorFG(), 1);
}

TEST_F(StatusBarTest, ClockTicksEverySecondAndStopsWithTheBar) {
    std::string first = clockItem->TextStatic()->caption().text();
    EXPECT_EQ(first, host::clock::timeOfDay());
    host::Sleep(100);
    drain();
    EXPECT_EQ(clockItem->TextStatic()->caption().text(), host::clock::timeOfDay());
    EXPECT_NE(clockItem->TextStatic()->caption().text(), first);
    clockItem->TimeFormat("HH.MM");
    host::Sleep(100);
    drain();
    EXPECT_EQ(clockItem->TextStatic()->caption().text(),
              host::clock::timeOfDay().substr(0, 5).replace(2, 1, "."));

    auto thread = clockItem->ClockThread();
    ASSERT_TRUE(thread && thread->active());
    bar->SetMessage("läuft"_cp, 500);
    clockItem->Destroy();
    bar->Destroy();
    EXPECT_FALSE(thread->active());
    host::Sleep(600);  // a restore due after the bar went must touch nothing
}

TEST(TextItem, PropertiesKeepTheirValueOnWrongArguments) {
    host::HostLockGuard lock;
    auto item = host::make<vkTextItem>(Value(), Value());
    EXPECT_EQ(item->Width(), 0);
    item->SymName("  abc ");
    for (const Value& bad : {Value(""), Value("   "), Value(5)})
        EXPECT_EQ(item->SymName(bad), "ABC");
    for (const Value& bad : {Value(0), Value(-1), Value("2")})
        EXPECT_EQ(item->Style(bad), 3);
    EXPECT_EQ(item->ItemCaption(5), "");
    item->ItemCaption("x");
    EXPECT_EQ(item->ItemCaption(""), "x");
    EXPECT_EQ(item->ItemCaption(), "");
}

}  // namespace
