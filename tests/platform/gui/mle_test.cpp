#include "platform/gui/mle.h"

#include "platform/gfx/recording_canvas.h"

#include "platform/gui/text_wrap.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

// Ten pixels a character, so the lines follow from the text alone.
int tenEach(std::string_view s) {
    return int(s.size()) * 10;
}

std::string lines(const TextWrap& w, const std::string& text) {
    std::string out;
    for (auto& l : w.lines())
        out += "[" + text.substr(std::size_t(l.start - 1), std::size_t(l.length)) + "]";
    return out;
}

struct WrapCase {
    const char* name;
    const char* text;
    bool wrap;
    int width;
    const char* lines;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.name;
}

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksAtLineEndsAndAfterTheLastBlankThatFits) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(lines(TextWrap(c.text, c.wrap, c.width, tenEach), c.text), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(WrapCase{"Empty", "", true, 100, "[]"},
                      WrapCase{"LineEnds", "ab\r\ncd", true, 100, "[ab][cd]"},
                      WrapCase{"LineEndAtTheEnd", "ab\r\n", true, 100, "[ab][]"},
                      WrapCase{"AfterTheLastBlank", "eins zwei drei", true, 100, "[eins zwei ][drei]"},
                      WrapCase{"NoWrapping", "eins zwei drei", false, 100, "[eins zwei drei]"},
                      WrapCase{"WordTooLongAlone", "abcdefghijkl", true, 50, "[abcde][fghij][kl]"},
                      WrapCase{"BareLineFeed", "a b\nc", true, 100, "[a b][c]"}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(TextWrapPositions, LineOfACharacterAndCharacterOfALine) {
    std::string text = "eins zwei drei\r\nvier";
    TextWrap w(text, true, 100, tenEach);
    // [eins zwei ] 1-10, [drei] 11-14, CR LF 15-16, [vier] 17-20
    EXPECT_EQ(w.lineFromChar(1), 1);
    EXPECT_EQ(w.lineFromChar(10), 1);
    EXPECT_EQ(w.lineFromChar(11), 2);
    EXPECT_EQ(w.lineFromChar(21), 3);  // the end of the text
    EXPECT_EQ(w.charFromLine(2), 11);
    EXPECT_EQ(w.charFromLine(3), 17);
    EXPECT_EQ(w.charFromLine(9), 17);
}

class MleTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {400, 300});
        mle = make<Traced<Mle>>("mle", &trace);
        mle->init(d->drawingArea(), {}, {10, 10}, {200, 100});
        mle->create();
        SetAppFocus(mle);
        run();
    }
    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<Mle>> mle;
};

TEST_F(MleTest, EnterMakesCrLfAndBackspaceTakesItAsOne) {
    type("ab");
    press(key::kEnter);
    type("c");
    EXPECT_EQ(mle->text(), "ab\r\nc");
    press(key::kUp);
    press(key::kEnd);
    press(key::kDelete);  // the line end goes as a whole
    EXPECT_EQ(mle->text(), "abc");
    press(key::kBackspace);
    EXPECT_EQ(mle->text(), "ac");
}

TEST_F(MleTest, KeysTheLibraryPostsItselfStayAndTabGoesUp) {
    trace.take();
    for (int k : {key::kEsc, key::kCtrlTab, key::ctrl(key::kRight), key::kTab, key::alt('S')})
        input::key(k);
    EXPECT_EQ(
        run(),
        "key(mle 27) key(mle 589833) key(mle 589863) key(mle 9) key(d 9) key(mle 327763) key(d 327763)");
}

TEST_F(MleTest, GetDataDoesNotWriteAndPasteMakesCrLf) {
    int writes = 0;
    mle->dataLink(Block([&](const Args& a) {
        writes += a.empty() ? 0 : 1;
        return Value("aus dem Feld");
    }));
    mle->setData();
    EXPECT_EQ(mle->undoBuffer(), "aus dem Feld");
    EXPECT_EQ(mle->getData(), Value("aus dem Feld"));
    EXPECT_EQ(writes, 0);
    clipboard->setText("x\ny");
    press(key::ctrl(key::kEnd));
    press(key::ctrlLetter('V'));
    EXPECT_EQ(mle->text(), "aus dem Feldx\r\ny");
}

// Numbered lines "z1" to "zN" with CR LF between them.
std::string numberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += (i > 1 ? "\r\n" : "") + std::string("z") + std::to_string(i);
    return text;
}

// The texts drawn since the canvas was last cleared, in quotes as the recording lists them.
std::string drawnTexts(const std::shared_ptr<Window>& top) {
    auto canvas = std::dynamic_pointer_cast<RecordingCanvas>(top->canvas());
    std::string out;
    for (const std::string& line : canvas->lines())
        if (line.rfind("text ", 0) == 0)
            out += line.substr(line.find('"')) + " ";
    return out;
}

TEST_F(MleTest, TheVerticalBarScrollsTheLinesByClickAndDragWithoutMovingTheCaret) {
    mle->vertScroll(true);
    mle->setData(Value(numberedLines(30)));
    run();
    auto bar = mle->vertBar();
    ASSERT_TRUE(bar);
    int shown = int(bar->pageSize());
    ASSERT_GT(shown, 2);
    EXPECT_EQ(bar->range()[1], 30 - shown + 1);
    // The bar lies inside the field's right edge, and the lines wrap before it.
    EXPECT_EQ(bar->currentPos().x + bar->currentSize().width, mle->currentSize().width - 2);

    double h = bar->currentSize().height, w = bar->currentSize().width;
    // The slider, just below the upper arrow, dragged to the bottom shows the last lines.
    input::drag(bar, {w / 2, h - w - 3}, {w / 2, 0});
    run();
    EXPECT_EQ(mle->topLine(), 30 - shown + 1);
    mle->invalidateRect();
    std::dynamic_pointer_cast<RecordingCanvas>(d->canvas())->clear();
    run();
    std::string texts = drawnTexts(d);
    EXPECT_NE(texts.find("\"z30\""), std::string::npos) << texts;
    EXPECT_EQ(texts.find("\"z1\""), std::string::npos) << texts;

    input::click(bar, {w / 2, h - 2});  // the upper arrow
    run();
    EXPECT_EQ(mle->topLine(), 30 - shown);
    input::click(bar, {w / 2, h - w - 2});  // the track above the slider: a page back
    run();
    EXPECT_EQ(mle->topLine(), 30 - 2 * shown);
    EXPECT_EQ(SetAppFocus(), mle);
    EXPECT_EQ((mle->queryMarked()), (std::array<int, 2>{1, 1}));

    // A key brings the caret back into view, and the slider follows.
    press(key::kDown);
    EXPECT_EQ(mle->topLine(), 2);
    EXPECT_EQ(bar->getData(), 2);
    press(key::ctrl(key::kEnd));
    EXPECT_EQ(mle->topLine(), 30 - shown + 1);
    press(key::kPgUp);  // the caret goes a page up, to the line above the view
    EXPECT_EQ(mle->topLine(), 30 - shown);
    EXPECT_EQ(bar->getData(), mle->topLine());
}

TEST_F(MleTest, WithoutWordWrapALongLineScrollsSidewaysWithTheCaret) {
    mle->wordWrap(false);
    std::string longLine;
    for (int i = 0; i < 8; ++i)
        longLine += "abcdefghij";
    type(longLine);
    EXPECT_EQ(mle->layout().lines().size(), 1u);
    int left = mle->scrolledLeft();
    EXPECT_GT(left, 0);
    EXPECT_EQ(left % 8, 0);
    // The start of the line is out of sight: it is not drawn over the frame.
    mle->invalidateRect();
    std::dynamic_pointer_cast<RecordingCanvas>(d->canvas())->clear();
    run();
    std::string texts = drawnTexts(d);
    EXPECT_EQ(texts.find("\"abcdefghij"), std::string::npos) << texts;
    EXPECT_NE(texts.find("hij\""), std::string::npos) << texts;
    press(key::kHome);
    EXPECT_EQ(mle->scrolledLeft(), 0);
    EXPECT_FALSE(mle->horizBar());  // no bar without the setting

    // With the horizontal bar the lines do not wrap either, and the bar moves them.
    mle->wordWrap(true);
    mle->horizScroll(true);
    run();
    auto bar = mle->horizBar();
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->range()[1], 0);
    EXPECT_EQ(mle->layout().lines().size(), 1u);
    input::click(bar, {bar->currentSize().width - 3, bar->currentSize().height / 2});  // the right arrow
    run();
    EXPECT_EQ(mle->scrolledLeft(), 8);
    press(key::kEnd);
    EXPECT_EQ(bar->getData(), mle->scrolledLeft() / 8);
    EXPECT_EQ(bar->getData(), bar->range()[1]);
}

}  // namespace
}  // namespace host::testing
