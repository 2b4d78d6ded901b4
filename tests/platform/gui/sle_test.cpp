#include "platform/gui/sle.h"

#include "platform/gui/mle.h"

#include "platform/core/get.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class SleTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {400, 200});
        sle = make<Traced<Sle>>("sle", &trace);
        sle->init(d->drawingArea(), {}, {10, 10}, {200, 24});
        sle->create();
        SetAppFocus(sle);
        run();
    }
    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<Sle>> sle;
};

TEST_F(SleTest, TypingInsertsOrOverstrikesByTheRuntimeInsertMode) {
    type("Haus");
    EXPECT_EQ(sle->text(), "Haus");
    press(key::kHome);
    type("M");
    EXPECT_EQ(sle->text(), "MHaus");
    press(key::kInsert);  // the Insert key switches the runtime mode for every entry
    EXPECT_FALSE(settings::insertMode());
    type("xy");
    EXPECT_EQ(sle->text(), "Mxyus");
    press(key::kEnd);
    type("!");
    EXPECT_EQ(sle->text(), "Mxyus!");
    EXPECT_EQ(sle->queryMarked(), (std::array<int, 2>{7, 7}));
}

TEST_F(SleTest, KeysItDoesNotUseReachTheDialogOnce) {
    type("a");
    trace.take();
    for (int k : {key::kTab, key::kEnter, key::kEsc, key::alt('S'), key::f(4), key::kUp, key::kCtrlTab})
        input::key(k);
    EXPECT_EQ(run(),
              "key(sle 9) key(d 9) key(sle 13) key(d 13) key(sle 27) key(d 27) key(sle 327763) key(d 327763) "
              "key(sle 65651) key(d 65651) key(sle 65574) key(d 65574) key(sle 589833) key(d 589833)");
    EXPECT_EQ(sle->text(), "a");
}

TEST_F(SleTest, WithoutAutoKeyboardEveryKeyGoesUpAndNothingChanges) {
    sle->autoKeyboard(false);
    sle->setData(Value("abc"));
    trace.take();
    input::key('x');
    input::key(key::kBackspace);
    EXPECT_EQ(run(), "key(sle 120) key(d 120) key(sle 8) key(d 8)");
    EXPECT_EQ(sle->text(), "abc");
}

TEST_F(SleTest, NotEditableMovesAndCopiesButChangesNothing) {
    sle->setData(Value("fest"));
    sle->editable(false);
    trace.take();
    press(key::kShift + key::kEnd);
    for (int k : {int('x'), key::kBackspace, key::kDelete, key::ctrlLetter('V'), key::ctrlLetter('X'),
                  key::ctrlLetter('T')})
        input::key(k);
    run();
    EXPECT_EQ(sle->text(), "fest");
    press(key::ctrlLetter('C'));
    EXPECT_EQ(clipboard->text(), "fest");
    EXPECT_EQ(trace.take().find("key(d"), std::string::npos);  // all of them were the entry's own keys
}

TEST_F(SleTest, ShiftKeysMarkAndTypingReplacesTheMarking) {
    type("Bremen Nord");
    press(key::kHome);
    for (int i = 0; i < 6; ++i)
        input::key(key::kShift + key::kRight);
    run();
    EXPECT_EQ(sle->queryMarked(), (std::array<int, 2>{1, 7}));
    type("Hamburg");
    EXPECT_EQ(sle->text(), "Hamburg Nord");
    press(key::kShift + key::kHome);
    EXPECT_EQ(sle->queryMarked(), (std::array<int, 2>{8, 1}));  // reversed: marked leftwards
    press(key::kDelete);
    EXPECT_EQ(sle->text(), " Nord");
}

TEST_F(SleTest, WordDeletes) {
    type("eins zwei drei");
    for (int i = 0; i < 9; ++i)
        input::key(key::kLeft);
    run();  // caret before "zwei"
    press(key::ctrlLetter('T'));
    EXPECT_EQ(sle->text(), "eins drei");
    press(key::kEnd);
    press(key::kCtrlBackspace);
    EXPECT_EQ(sle->text(), "eins ");
}

TEST_F(SleTest, MouseDragMarksAndDoubleClickMarksAWord) {
    sle->setData(Value("alpha beta gamma"));
    int xBeta = 0, xGammaEnd = 0;
    for (int x = 0; x < 200 && !xGammaEnd; ++x) {
        if (!xBeta && sle->positionAt(x) == 8)
            xBeta = x;
        if (sle->positionAt(x) == 17)
            xGammaEnd = x;
    }
    ASSERT_GT(xBeta, 0);
    ASSERT_GT(xGammaEnd, xBeta);
    trace.take();
    input::drag(sle, {double(xBeta), 12}, {double(xGammaEnd), 12});
    // The marking is in place before the button-up event is dispatched.
    EXPECT_EQ(sle->queryMarked(), (std::array<int, 2>{8, 17}));
    run();
    input::doubleClick(sle, {double(xBeta), 12});
    EXPECT_EQ(sle->queryMarked(), (std::array<int, 2>{7, 11}));
    run();
}

// A press on a text part that slips off it before the release: the release still ends the press
// there (the part places its cursor at it), and nothing is clicked; the part below the pointer gets
// no release that it had no press for. A push button's release stays where the pointer is.
TEST_F(SleTest, APressThatSlipsOffATextPartEndsThereWithoutAClick) {
    auto button = make<TracedButton>("button", &trace);
    button->init(d->drawingArea(), {}, {220, 100}, {80, 24});
    button->create();
    auto below = make<Traced<Sle>>("below", &trace);
    below->init(d->drawingArea(), {}, {10, 60}, {200, 24});
    below->create();
    auto traced = make<Traced<Mle>>("mle", &trace);
    traced->init(d->drawingArea(), {}, {220, 10}, {150, 60});
    traced->create();
    struct Case {
        std::shared_ptr<Window> pressed;
        const char* endsAt;  // the part whose release it is
    } cases[] = {{sle, "lbUp(sle"}, {traced, "lbUp(mle"}, {button, "lbUp(below"}};
    for (const Case& c : cases) {
        run();
        input::press(c.pressed, {5, 12});
        input::move(below, {5, 12});
        input::release(below, {5, 12});
        std::string t = run();
        EXPECT_NE(t.find(c.endsAt), std::string::npos) << t;
        EXPECT_EQ(t.find("lbUp", t.find("lbUp") + 1), std::string::npos) << t;
        EXPECT_EQ(t.find("click("), std::string::npos) << t;
    }
}

TEST_F(SleTest, CutCopyPasteConvertBetweenCodePage850AndUnicode) {
    type("Müller"_cp);
    press(key::kShift + key::kHome);
    press(key::ctrlLetter('C'));
    EXPECT_EQ(clipboard->text(), "Müller");  // UTF-8 on the clipboard
    clipboard->setText("Größe €");
    press(key::ctrlLetter('V'));           // replaces the marking
    EXPECT_EQ(sle->text(), "Größe ?"_cp);  // the euro sign is not in code page 850
    press(key::kShift + key::kLeft);
    press(key::kShift + key::kDelete);
    EXPECT_EQ(sle->text(), "Größe "_cp);
    EXPECT_EQ(clipboard->text(), "?");
}

TEST_F(SleTest, PasteLongerThanTheBufferIsCutToItsLength) {
    sle->bufferLength(8);
    type("ab");
    clipboard->setText("0123456789\r\nsecond line");
    press(key::kShift + key::kInsert);
    EXPECT_EQ(sle->text(), "ab012345");
    type("x");  // full: nothing more goes in
    EXPECT_EQ(sle->text(), "ab012345");
}

TEST_F(SleTest, ClipboardThatCannotBeOpenedCopiesAndPastesNothing) {
    type("abc");
    clipboard->setText("zzz");
    clipboard->failOpen(true);
    press(key::kShift + key::kHome);
    press(key::ctrlLetter('X'));
    EXPECT_EQ(sle->text(), "abc");  // a cut that could not copy keeps the text
    press(key::ctrlLetter('V'));
    EXPECT_EQ(sle->text(), "abc");
    EXPECT_EQ(clipboard->text(), "zzz");
}

TEST_F(SleTest, PostedClipboardKeysActAsTyped) {
    sle->setData(Value("abc"));
    clipboard->setText("X");
    PostAppEvent(event::kKeyboard, Value(22), Value(), sle);
    run();
    EXPECT_EQ(sle->text(), "Xabc");
}

struct GetCase {
    const char* name;
    const char* picture;
    Value value;
    const char* keys;  // typed characters; '<' Left, '>' Right, '{' Home, '}' End, '#' Backspace, '~' Ctrl+T
    bool insert;
    const char* shown;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const GetCase& c, std::ostream* out) {
    *out << c.name;
}

class SleGetTest : public SleTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(SleGetTest, TypingGoesThroughThePicture) {
    const GetCase& c = GetParam();
    settings::setInsertMode(c.insert);
    Value var = c.value;
    auto get = make<Get>(Block([&var](const Args& a) {
                             if (!a.empty() && !a[0].isNil())
                                 var = a[0];
                             return var;
                         }),
                         "", c.picture);
    get->setFocus();
    sle->editWith(get);
    for (const char* k = c.keys; *k; ++k) {
        switch (*k) {
            case '<':
                input::key(key::kLeft);
                break;
            case '>':
                input::key(key::kRight);
                break;
            case '{':
                input::key(key::kHome);
                break;
            case '}':
                input::key(key::kEnd);
                break;
            case '#':
                input::key(key::kBackspace);
                break;
            case '~':
                input::key(key::ctrlLetter('T'));
                break;
            default:
                input::key(static_cast<unsigned char>(*k));
        }
    }
    run();
    EXPECT_EQ(sle->text(), c.shown);
    EXPECT_EQ(sle->bufferLength(), int(std::string(c.shown).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SleGetTest,
    ::testing::Values(
        // A literal of the template is skipped: the cursor moves over it.
        GetCase{"TypingSkipsALiteral", "99-99", Value("    "), "1234", false, "12-34"},
        GetCase{"RightSkipsALiteral", "99-99", Value("    "), "12>5", false, "12- 5"},
        // Letters are refused at digit positions.
        GetCase{"LettersRefusedAtDigits", "99999", Value("     "), "{a1b2", false, "12   "},
        // Overstrike replaces; insert shifts into the blanks, never pushing a character out.
        GetCase{"OverstrikeReplaces", "XXXXXX", Value("abcdef"), "{>Z", false, "aZcdef"},
        GetCase{"InsertShiftsIntoBlanks", "XXXXXX", Value("abcd  "), "{>Z", true, "aZbcd "},
        GetCase{"InsertIntoAFullFieldIsRefused", "XXXXXX", Value("abcdef"), "{>Z", true, "abcdef"},
        // Ctrl+T deletes the word right of the cursor and the blanks after it.
        GetCase{"CtrlTDeletesAWord", "XXXXXXXXXX", Value("eins zwei "), "{~", true, "zwei      "}),
    [](const ::testing::TestParamInfo<GetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host::testing
