// The status bar: its items by name, the layout, timed messages restored on the manual clock, the
// clock item ticking, and its threads stopped when the bar goes.

#include "library/bars/vkGrapItem.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/bars/vkTimeItem.h"
#include "library/base/tones.h"
#include "library/dialogs/vkEventDispatch.h"
#include "platform/gfx/font.h"
#include "platform/gfx/palette.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/window_device.h"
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

// The main window's bar 20 high with its three items, laid out from the right at several widths: each
// item 5 left of the one after it, the message field from x 2 up to 13 before "TextMsg" but at most
// 400 wide; what does not fit goes, with everything to its left.
TEST_F(BarsTest, TheMainWindowsBarLaysItsItemsOutFromTheRight) {
    auto app = dialog(2);
    app->Create();
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(app->CreateStatusbar());
    ASSERT_TRUE(bar);
    auto text = host::make<vkTextItem>(Value(bar), 100);
    text->SymName("TextMsg");
    auto progress = host::make<vkProgressItem>(Value(bar), 200);
    progress->SymName("ProgressBar");
    auto clockItem = host::make<vkTimeItem>(Value(bar), 60);
    for (const Value& item : {Value(text), Value(progress), Value(clockItem)})
        bar->AddItem(item);
    bar->Create();
    bar->Show();
    drain();
    auto message = std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem);
    // "-" for an item the layout hid.
    auto place = [](const std::shared_ptr<host::Window>& w) {
        return w->isVisible() ? std::to_string(int(w->currentPos().x)) + "/" + std::to_string(int(w->currentPos().y))
                              : std::string("-");
    };
    struct Case {
        double width;
        std::vector<std::string> places;  // clock, "ProgressBar", "TextMsg", message
        double messageWidth;
    } cases[] = {
        {800, {"717/0", "512/0", "407/0", "2/0"}, 392},
        {1000, {"917/0", "712/0", "607/0", "2/0"}, 400},
        {400, {"317/0", "112/0", "7/0", "-"}, -1},
        {300, {"217/0", "12/0", "-", "-"}, -1},
    };
    for (const Case& c : cases) {
        bar->setSize({c.width, 20});
        drain();
        EXPECT_EQ((std::vector<std::string>{place(clockItem), place(progress), place(text), place(message)}),
                  c.places)
            << c.width;
        if (c.messageWidth > 0) {
            EXPECT_EQ(message->currentSize().width, c.messageWidth) << c.width;
        }
    }

    // A message item of its own, 150 wide, put in on the created bar: the old one goes, and the new
    // one, now last, is laid out from the left with the others.
    bar->setSize({800, 20});
    drain();
    auto own = host::make<vkTextItem>(Value(bar), 150);
    bar->AddMessageItem(Value(own));
    EXPECT_NE(message->status(), 1);
    bar->Repaint();
    drain();
    EXPECT_EQ((std::vector<std::string>{place(text), place(progress), place(clockItem), place(own)}),
              (std::vector<std::string>{"2/0", "107/0", "312/0", "377/0"}));
    EXPECT_EQ(own->currentSize().width, 150);
}

// The clock at 14:05:09 with the formats a program may give it: the format is kept in small letters,
// each of "hh", "mm" and "ss" stands for its two digits, and an empty format keeps the one before.
TEST_F(StatusBarTest, TheClockShowsTheTimeInItsFormat) {
    clock->set({host::Date{2460000}, std::chrono::hours(14) + std::chrono::minutes(5) + std::chrono::seconds(9)});
    struct Case {
        Value format;
        std::string shown;
    } cases[] = {
        {Value(), "14:05:09"},       {"hh.mm", "14.05"},       {"HH.MM", "14.05"},
        {"", "14.05"},               {12, "14.05"},            {"Uhr", "uhr"},
        {"ss:mm:hh", "09:05:14"},    {"hh:mm:ss Uhr", "14:05:09 uhr"},
    };
    for (const Case& c : cases) {
        clockItem->TimeFormat(c.format);
        clockItem->DisplayTime();
        EXPECT_EQ(clockItem->TextStatic()->caption().text(), c.shown)
            << (c.format.isText() ? c.format.text() : "no text");
    }
    EXPECT_EQ(clockItem->TimeFormat(), "hh:mm:ss uhr");

    // Before it is created a clock shows nothing of itself; forced, it keeps the time as its text.
    auto early = host::make<vkTimeItem>(Value(bar), 60);
    early->DisplayTime();
    EXPECT_EQ(early->ItemCaption(), "");
    early->DisplayTime(true);
    EXPECT_EQ(early->ItemCaption(), "14:05:09");
}

// The grip of a bar 600 wide: created 19 from the right edge, 17 square, and painted as three groups
// of one line in the background colour and two in dark grey, whatever its size.
TEST_F(StatusBarTest, TheGripStandsInTheCornerAndPaintsItsThreeGroupsOfLines) {
    bar->setSize({600, bar->currentSize().height});
    drain();
    auto grip = bar->Grip();
    ASSERT_TRUE(grip);
    EXPECT_EQ(grip->currentPos().x, 581);
    EXPECT_EQ(grip->currentPos().y, 1);
    bar->Repaint();
    EXPECT_EQ(grip->currentPos().x, 581);
    EXPECT_EQ(grip->currentSize().width, 17);
    EXPECT_EQ(grip->currentSize().height, 17);

    app->Show();
    drain();
    auto canvas = std::make_shared<host::RecordingCanvas>();
    app->setCanvas(canvas);
    grip->setSize({30, 30});  // the pattern is drawn for 17 pixels all the same
    canvas->clear();
    grip->Paint();
    host::Point o = host::WindowDevice(grip).origin();
    std::vector<std::string> lines;
    for (const host::CanvasOp& op : canvas->ops())
        if (op.kind == host::CanvasOp::Kind::line)
            lines.push_back(host::colorName(op.pen.color) + " " + std::to_string(op.from.x - o.x) + "," +
                            std::to_string(op.from.y - o.y) + "-" + std::to_string(op.to.x - o.x) + "," +
                            std::to_string(op.to.y - o.y));
    const std::string back = host::colorName(*host::paletteColor(0)), grey = host::colorName(*host::paletteColor(8));
    EXPECT_EQ(lines, (std::vector<std::string>{back + " 3,0-17,14", grey + " 4,0-17,13", grey + " 5,0-17,12",
                                               back + " 7,0-17,10", grey + " 8,0-17,9", grey + " 9,0-17,8",
                                               back + " 11,0-17,6", grey + " 12,0-17,5", grey + " 13,0-17,4"}));
}

// A message too long for the bar's message field shows its end, where a printout's message names the
// folder the file went to, and the whole text as the field's tip; one that fits shows whole, with no
// tip.
TEST_F(StatusBarTest, AMessageTooLongForItsFieldShowsItsEndAndTheWholeTextAsItsTip) {
    auto msg = std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem);
    const std::string folder = "/home/einkauf/Dokumente/Ausdrucke/Preisvergleiche";
    const std::string printed =
        " Gedruckt: Preisvergleich Material M-4711 2026-12-14 10-00-00.pdf im Ordner " + folder;
    struct Case {
        const char* what;
        std::shared_ptr<vkTextItem> item;
        std::string caption;
        std::string tail;  // the end shown after " ...", "" where the caption shows whole
        std::string tip;
    };
    const Case cases[] = {
        {"a message that fits", msg, " Gespeichert", "", ""},
        {"the message of a printout", msg, printed, folder, printed.substr(1)},
        {"a message that fits again", msg, " Gespeichert", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.item->SetCaption(c.caption);
        auto inner = c.item->TextStatic();
        std::string shown = inner->caption().text();
        auto width = [&](const std::string& s) {
            return host::textExtent(inner->fontCompoundName(), s).width;
        };
        double room = inner->currentSize().width;
        EXPECT_EQ(c.item->ItemCaption(), c.caption);
        EXPECT_EQ(c.item->shownTooltip(), c.tip);
        if (c.tail.empty()) {
            EXPECT_EQ(shown, c.caption);
            continue;
        }
        std::string head = c.caption.substr(0, c.caption.find_first_not_of(' ')) + "...";
        ASSERT_EQ(shown.substr(0, head.size()), head);
        std::string end = shown.substr(head.size());
        EXPECT_TRUE(c.caption.ends_with(end)) << shown;
        EXPECT_TRUE(end.ends_with(c.tail)) << shown;
        EXPECT_LE(width(shown), room);
        EXPECT_GT(width(head + c.caption.substr(c.caption.size() - end.size() - 1)), room) << shown;
    }

    // Made wide enough, the field shows the whole text again and needs no tip for it.
    bar->SetMessage(printed.substr(1), 0);
    ASSERT_NE(shown(), printed);
    EXPECT_EQ(msg->shownTooltip(), printed.substr(1));
    msg->setSize({1200, msg->currentSize().height});
    drain();
    EXPECT_EQ(shown(), printed);
    EXPECT_EQ(msg->shownTooltip(), "");
}

// Any other text item, such as the field of a window's sort caption, shows its caption as it is,
// from the start, however little its field lacks, and only a tip of its own: cut at the start,
// "Datum [JJJJMMTT]" read "...tum [JJJJMMTT]" in its field of 100 pixels.
TEST_F(StatusBarTest, AnyOtherTextItemShowsItsCaptionFromItsStart) {
    auto inner = textMsg->TextStatic();
    const double room = inner->currentSize().width;
    auto width = [&](const std::string& s) { return host::textExtent(inner->fontCompoundName(), s).width; };
    struct Case {
        std::string caption;
        std::string tip;
    };
    const Case cases[] = {
        {"Name", ""},
        {"Datum [JJJJMMTT]", "Sortierung"},
        {"Sortierung nach Lieferantenname, Ort und Postleitzahl des Lieferanten", ""},
        {"Sortierung nach Lieferantenname, Ort und Postleitzahl des Lieferanten", "Sortierung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " / " + c.tip);
        textMsg->Tooltip(c.tip);
        textMsg->SetCaption(c.caption);
        EXPECT_EQ(inner->caption().text(), c.caption);
        EXPECT_EQ(textMsg->shownTooltip(), c.tip);
    }
    // The cases beyond the first do not fit: the field had something to cut.
    EXPECT_GT(width("Sortierung nach Lieferantenname, Ort und Postleitzahl des Lieferanten"), room);
}

// The pointer resting on a field that cuts its text brings up the tip with the whole text, though
// the field was given no tip.
TEST_F(StatusBarTest, ThePointerOnACutMessageShowsItsTip) {
    auto msg = std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem);
    app->Show();
    drain();
    auto dispatch = host::make<vkEventDispatch>()->Init();
    dispatch->lTooltip = true;
    dispatch->nTipSensitivity = 0;
    dispatch->nTipDuration = 0;
    ASSERT_TRUE(dispatch->start());
    struct Case {
        std::string message;
        bool tip;
    };
    const Case cases[] = {
        {"Gespeichert", false},
        {"Gedruckt: Preisvergleich Material M-4711 2026-12-14 10-00-00.pdf im Ordner "
         "/home/einkauf/Dokumente/Ausdrucke/Preisvergleiche",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        bar->SetMessage(c.message, 0);
        host::input::move(bar, {1, 1});
        drain();
        host::Sleep(30);
        host::input::move(msg, {5, 5});
        drain();
        host::Sleep(30);
        host::input::move(msg, {6, 5});
        drain();
        host::Sleep(30);
        ASSERT_EQ(dispatch->TipIsShown(), c.tip);
        if (c.tip) {
            EXPECT_GT(dispatch->TipWindow()->currentSize().width, msg->currentSize().width);
        }
    }
    dispatch->StopExecute(true);
    EXPECT_TRUE(dispatch->synchronize());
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
