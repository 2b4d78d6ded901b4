#include "platform/gui/mle.h"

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
    const char* text;
    bool wrap;
    int width;
    const char* lines;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksAtLineEndsAndAfterTheLastBlankThatFits) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(lines(TextWrap(c.text, c.wrap, c.width, tenEach), c.text), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(WrapCase{"", true, 100, "[]"}, WrapCase{"ab\r\ncd", true, 100, "[ab][cd]"},
                      WrapCase{"ab\r\n", true, 100, "[ab][]"},
                      WrapCase{"eins zwei drei", true, 100, "[eins zwei ][drei]"},
                      WrapCase{"eins zwei drei", false, 100, "[eins zwei drei]"},
                      WrapCase{"abcdefghijkl", true, 50, "[abcde][fghij][kl]"},  // a word too long alone
                      WrapCase{"a b\nc", true, 100, "[a b][c]"}));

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

}  // namespace
}  // namespace host::testing
