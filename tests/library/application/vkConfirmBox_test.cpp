// The confirmation box as a real modal dialog: answers, hot keys, default buttons and the focus,
// driven through the input layer from inside the box's own loop.

#include "library/application/vkConfirmBox.h"

#include <functional>
#include <string>

#include "library/application/vkConfirmBox_layout.h"
#include "platform/core/literal.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/message_box_window.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

using host::Value;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kTab = 9;
int alt(char c) {
    return 0x50000 + c;
}

// The steps also answer the runtime's alert box, which the program's error handler shows.
class ConfirmBoxTest : public BoxTest {
protected:
    std::shared_ptr<host::Dialog> openBox() override {
        if (auto box = ConfirmBoxWindow())
            return box;
        return host::MessageBoxWindow::current();
    }
};

TEST_F(ConfirmBoxTest, AnswersOfTheStylesByKeyAndClose) {
    struct Case {
        const char* name;
        Value buttons;
        Value defaultButton;
        std::vector<int> keys;  // empty: the title bar's close button
        int expected;
    } cases[] = {
        {"yes/no j", 4, {}, {'j'}, 6},
        {"yes/no Alt+J", 4, {}, {alt('J')}, 6},
        {"yes/no n", 4, {}, {'n'}, 7},
        {"yes/no Alt+N", 4, {}, {alt('N')}, 7},
        {"yes/no Enter on the first", 4, {}, {kEnter}, 6},
        {"yes/no Tab then Enter", 4, {}, {kTab, kEnter}, 7},
        {"yes/no Tab round the row", 4, {}, {kTab, kTab, kEnter}, 6},
        {"yes/no Shift+Tab", 4, {}, {0x20009, kEnter}, 7},
        {"yes/no Esc", 4, {}, {kEsc}, 5},
        {"yes/no Shift+J chooses nothing", 4, {}, {'J', kEsc}, 5},
        {"yes/no closed", 4, {}, {}, 5},
        {"yes/no default 256", 4, 256, {kEnter}, 7},
        {"yes/no default 512 falls back", 4, 512, {kEnter}, 6},
        {"abort/retry/ignore Enter", 2, {}, {kEnter}, 3},
        {"abort/retry/ignore w", 2, {}, {'w'}, 4},
        {"abort/retry/ignore i", 2, {}, {'i'}, 5},
        {"abort/retry/ignore default 2", 2, 2, {kEnter}, 4},
        {"abort/retry/ignore Esc", 2, {}, {kEsc}, 2},
        {"ok Enter", 0, {}, {kEnter}, 2},
        {"ok Esc", 0, {}, {kEsc}, 2},
        {"ok closed", 0, {}, {}, 2},
        {"retry/cancel w", 1, {}, {'w'}, 4},
        {"retry/cancel a", 1, {}, {'a'}, 2},
        {"retry/cancel Esc", 1, {}, {kEsc}, 2},
        {"yes/no/cancel j", 3, {}, {'j'}, 6},
        {"yes/no/cancel a", 3, {}, {'a'}, 2},
        // A box that offers Cancel answers Cancel when it is closed.
        {"yes/no/cancel Esc", 3, {}, {kEsc}, 2},
        {"yes/no/cancel closed", 3, {}, {}, 2},
    };
    for (const Case& c : cases) {
        if (c.keys.empty())
            then([] { host::input::close(ConfirmBoxWindow()); });
        else
            keys(c.keys);
        EXPECT_EQ(VKCONFIRMBOX({}, "Frage?", "Titel", c.buttons, {}, c.defaultButton), c.expected) << c.name;
        EXPECT_EQ(ConfirmBoxWindow(), nullptr) << c.name;
        steps.clear();
    }
}

TEST_F(ConfirmBoxTest, ClickingAButtonChoosesIt) {
    then([] { host::input::click(boxButtons()[1], {5, 5}); });
    EXPECT_EQ(VKCONFIRMBOX({}, "Löschen?"_cp, "", 4), 7);
}

TEST_F(ConfirmBoxTest, CaptionListAnswersThePositionAndHotKeysComeFromTheMarks) {
    Value list = Value::array({"Drucken", "&Sichern", "~Ende", "Abbrechen"});
    struct Case {
        std::vector<int> keys;
        int expected;
    } cases[] = {
        {{'d'}, 1}, {{alt('S')}, 2}, {{'s'}, 2}, {{alt('E')}, 3}, {{'e'}, 3}, {{'a'}, 4}, {{kEsc}, 0},
    };
    for (const Case& c : cases) {
        keys(c.keys);
        EXPECT_EQ(VKCONFIRMBOX({}, "Was nun?", "", list), c.expected) << c.keys[0];
        steps.clear();
    }
    // Two captions with one key: the earlier button wins.
    keys({'j'});
    EXPECT_EQ(VKCONFIRMBOX({}, "?", "", Value::array({"Nein", "&Ja", "Jein"})), 2);
}

TEST_F(ConfirmBoxTest, WithoutArgumentsOneOkButtonWithTheFocusAndNoText) {
    std::string title = "x";
    std::vector<std::string> captions;
    bool focused = false;
    std::vector<std::string> lines;
    then([&] {
        auto box = ConfirmBoxWindow();
        title = box->shownTitle();
        for (auto& b : boxButtons())
            captions.push_back(b->GetCaption());
        focused = focus() == host::ObjectRef(boxButtons()[0]);
        for (const ConfirmLine& line : ConfirmBoxText()->lines)
            lines.push_back(line.text);
        EXPECT_EQ(box->getModalState(), host::kApplicationModal);
        host::input::key(kEnter);
    });
    EXPECT_EQ(VKCONFIRMBOX(), 2);
    EXPECT_EQ(title, "");
    EXPECT_EQ(captions, std::vector<std::string>{"&Ok"});
    EXPECT_TRUE(focused);
    EXPECT_EQ(lines, std::vector<std::string>{" "});  // the empty text: one blank line
}

TEST_F(ConfirmBoxTest, BoxesWithoutAButtonFallBackToOk) {
    for (Value buttons : {Value(9), Value::array(host::Array{}), Value("Ja")}) {
        std::vector<std::string> captions;
        then([&] {
            for (auto& b : boxButtons())
                captions.push_back(b->GetCaption());
            host::input::key(kEnter);
        });
        EXPECT_EQ(VKCONFIRMBOX({}, "Text", "", buttons), 2);
        EXPECT_EQ(captions, std::vector<std::string>{"&Ok"});
    }
}

TEST_F(ConfirmBoxTest, PicturesWidenEveryButtonAndDisabledEntriesCannotBeChosen) {
    double plainWidth = 0, pictureWidth = 0, height = 0;
    then([&] {
        plainWidth = boxButtons()[0]->currentSize().width;
        host::input::key(kEsc);
    });
    VKCONFIRMBOX({}, "", "", Value::array({"Drucken", "Ende"}));
    bool disabled = false;
    int bitmap = 0;
    then([&] {
        auto buttons = boxButtons();
        pictureWidth = buttons[1]->currentSize().width;
        height = buttons[1]->currentSize().height;
        bitmap = buttons[0]->GetBitmap();
        disabled = !buttons[1]->isEnabled();
        host::input::key('e');  // the disabled button's hot key
    });
    then([] { host::input::key(kEsc); });
    EXPECT_EQ(
        VKCONFIRMBOX({}, "", "",
                     Value::array({Value::array({2020, "Drucken"}), Value::array({Value(), "Ende", false})})),
        0);
    EXPECT_EQ(bitmap, 2020);
    EXPECT_TRUE(disabled);
    EXPECT_DOUBLE_EQ(pictureWidth, plainWidth + height);
}

TEST_F(ConfirmBoxTest, TheFocusFrameSwitchReachesTheButtons) {
    std::vector<bool> frames;
    then([&] {
        for (auto& b : boxButtons())
            frames.push_back(b->EnableFocusFrame());
        host::input::key(kEsc);
    });
    VKCONFIRMBOX({}, "", "", 4, {}, {}, {}, {}, true);
    then([&] {
        frames.push_back(boxButtons()[0]->EnableFocusFrame());
        host::input::key(kEsc);
    });
    VKCONFIRMBOX({}, "", "", 4);
    EXPECT_EQ(frames, (std::vector<bool>{true, true, false}));
}

TEST_F(ConfirmBoxTest, TheFocusGoesBackToTheWindowThatHadIt) {
    auto owner = host::make<vkDialog>();
    owner->EnableAutoScroll(false);
    owner->Create(Value(), Value(), Value::array({50, 50}), Value::array({300, 200}));
    auto field = place<TestEntry>(owner->drawingArea(), 10, 10, 100, 20);
    owner->Show();
    drain();
    host::SetAppFocus(field);
    drain();
    keys({'j'});
    EXPECT_EQ(VKCONFIRMBOX({}, "Speichern?", "", 4), 6);
    drain();
    EXPECT_EQ(focus(), host::ObjectRef(field));
    EXPECT_EQ(host::activeFrame(), std::static_pointer_cast<host::Window>(owner));

    // A focus window destroyed while the box ran is left alone.
    then([&] {
        owner->Destroy();
        host::input::key(kEnter);
    });
    EXPECT_EQ(VKCONFIRMBOX({}, "Weiter?", "", 0), 2);
    drain();
    EXPECT_EQ(focus(), nullptr);
}

// Keys typed together with the one that ends the box, all queued before the box's loop takes the
// first (a program busy for a moment while the user types on), and letters typed before a click on
// the title bar's close button: the box ends as by that key or click alone, and the keys are
// dropped with it. They went to the window below, whose entry took the letters as the user's
// edit.
TEST_F(ConfirmBoxTest, KeysTypedWhileTheBoxEndsAreDropped) {
    auto owner = host::make<vkDialog>();
    owner->EnableAutoScroll(false);
    owner->Create(Value(), Value(), Value::array({50, 50}), Value::array({300, 200}));
    auto field = place<TestEntry>(owner->drawingArea(), 10, 10, 100, 20);
    std::vector<int> passedOn;  // keys that reached the owner and that nothing there used
    owner->XKeyboard(host::Block([&](const host::Args& a) {
        passedOn.push_back(int(host::arg(a, 0).number()));
        return host::Value();
    }));
    owner->Show();
    drain();
    const int f10 = host::key::f(10), f11 = host::key::f(11);
    struct Case {
        const char* name;
        int style;
        std::vector<int> keys;  // typed in this order; without a closeClick the first ends the box
        bool closeClick;        // then the title bar's close button is clicked
        int expected;
    } cases[] = {
        {"Enter on Ok", 0, {kEnter, f10}, false, 2},
        {"Esc", 0, {kEsc, 'x'}, false, 2},
        {"a hot key", 4, {'n', f10, 'x'}, false, 7},
        {"Enter and two keys", 4, {kEnter, f10, f11}, false, 6},
        {"letters before the close click", 0, {'x', 'y'}, true, 2},
        {"letters before the close click on a question", 4, {'x', 'y'}, true, 5},
    };
    for (const Case& c : cases) {
        host::SetAppFocus(field);
        drain();
        passedOn.clear();
        then([&] {
            for (int key : c.keys)
                host::input::key(key);
            if (c.closeClick)
                host::input::close(ConfirmBoxWindow());
        });
        EXPECT_EQ(VKCONFIRMBOX({}, "Weiter?", "", c.style), c.expected) << c.name;
        drain();
        EXPECT_EQ(focus(), host::ObjectRef(field)) << c.name;
        EXPECT_EQ(passedOn, std::vector<int>{}) << c.name;
        EXPECT_EQ(field->text, "") << c.name;
        steps.clear();
    }
    owner->Destroy();
}

// Two boxes in a row, as the program shows them after a file's error (its own error alert, then
// the library's boxes): keys typed on the first together with the one that answers it do not answer
// the second, which waits for its own answer. A second Return closed the next box unread, and a "j"
// typed with the Return on an error box answered the question after it with Yes.
TEST_F(ConfirmBoxTest, TheNextBoxWaitsForItsOwnAnswer) {
    const std::function<int()> errorBox = [] { return VKCONFIRMBOX({}, "Die Datei ist belegt.", "Fehler", 0); };
    const std::function<int()> question = [] { return VKCONFIRMBOX({}, "Trotzdem?", "Frage", 4); };
    const std::function<int()> errorAlert = [] {
        return host::alertBox(nullptr, "Die Datei ist beschädigt."_cp, {"OK"}, "Fehler");
    };
    struct Case {
        const char* name;
        const std::function<int()>& first;
        std::vector<int> keys;  // typed at once on the first box; the first of them answers it
        int firstExpected;
    } cases[] = {
        {"two Returns", errorBox, {kEnter, kEnter}, 2},
        {"Return and j", errorBox, {kEnter, 'j'}, 2},
        {"Esc and j", errorBox, {kEsc, 'j'}, 2},
        {"n and j", question, {'n', 'j'}, 7},
        {"Return typed thrice", question, {kEnter, kEnter, kEnter}, 6},
        {"two Returns on the error alert", errorAlert, {kEnter, kEnter}, 1},
        {"Return and j on the error alert", errorAlert, {kEnter, 'j'}, 1},
    };
    for (const Case& c : cases) {
        then([&] {
            for (int key : c.keys)
                host::input::key(key);
        });
        bool secondWaited = false;
        then([&] {
            secondWaited = true;
            host::input::key('n');
        });
        EXPECT_EQ(c.first(), c.firstExpected) << c.name;
        EXPECT_EQ(VKCONFIRMBOX({}, "Trotzdem speichern?", "Frage", 4), 7) << c.name;
        EXPECT_TRUE(secondWaited) << c.name;
        EXPECT_TRUE(steps.empty()) << c.name;
        steps.clear();
    }
}

TEST_F(ConfirmBoxTest, AnInnerBoxEndsBeforeTheOuterGoesOn) {
    int inner = -1;
    then([&] {
        then([] { host::input::key('n'); });
        inner = VKCONFIRMBOX({}, "Innen", "", 4);
        host::input::key('j');
    });
    EXPECT_EQ(VKCONFIRMBOX({}, "Außen"_cp, "", 4), 6);
    EXPECT_EQ(inner, 7);
}

TEST_F(ConfirmBoxTest, TheTestAnswererTakesTheBoxWithoutAWindow) {
    std::vector<host::BoxRequest> seen;
    auto previous = host::setBoxAnswerer([&](const host::BoxRequest& r) {
        seen.push_back(r);
        return 2;
    });
    EXPECT_EQ(VKCONFIRMBOX({}, Value::array({"Zeile 1", "Zeile 2"}), "Frage", 4), 7);
    EXPECT_EQ(VKCONFIRMBOX({}, "x", "", Value::array({"A", "B", "C"})), 2);
    host::setBoxAnswerer([](const host::BoxRequest&) { return 0; });
    EXPECT_EQ(VKCONFIRMBOX({}, "x", "", 4), 5);
    host::setBoxAnswerer(previous);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Frage");
    EXPECT_EQ(seen[0].text, "Zeile 1;Zeile 2");
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
}

TEST(ConfirmBoxTables, TranslationsOfStylesCodesAndIcons) {
    SETLANGUAGE(1);
    EXPECT_EQ(TRANSBUTTON(3).array()->size(), 3u);
    EXPECT_EQ((*TRANSBUTTON(1).array())[0].text(), "&Retry");
    EXPECT_TRUE(TRANSBUTTON(7).array()->empty());
    EXPECT_EQ(TRANSBUTTON("x").text(), "x");
    struct Return {
        int pos;
        Value style;
        int expected;
    } returns[] = {{1, 0, 2}, {0, 0, 2}, {1, 1, 4}, {2, 1, 2},  {0, 1, 2}, {1, 2, 3},
                   {3, 2, 5}, {0, 2, 2}, {1, 3, 6}, {2, 3, 7},  {3, 3, 2}, {0, 3, 2},
                   {1, 4, 6}, {2, 4, 7}, {0, 4, 5}, {3, {}, 3}, {0, {}, 0}};
    for (const Return& r : returns)
        EXPECT_EQ(TRANSRETURN(r.pos, r.style), r.expected) << r.pos << " " << r.style.number();
    EXPECT_EQ(TRANSDEFBUTTON(0), 1);
    EXPECT_EQ(TRANSDEFBUTTON(256), 2);
    EXPECT_EQ(TRANSDEFBUTTON(512), 3);
    EXPECT_EQ(TRANSDEFBUTTON(4), 4);
    EXPECT_EQ(TRANSICON(16), 13);
    EXPECT_EQ(TRANSICON(32), 12);
    EXPECT_EQ(TRANSICON(48), 14);
    EXPECT_EQ(TRANSICON(64), 11);
    EXPECT_EQ(TRANSICON(7), 7);
    std::string rest;
    EXPECT_EQ(CUTSTR(";", "eins;zwei;drei", &rest), "eins");
    EXPECT_EQ(rest, "zwei");
}

}  // namespace
