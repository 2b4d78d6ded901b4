// The confirmation box cut to its text and buttons: sizes, line positions, the icon, the button row,
// the placement over the owner and the text drawn once into a segment; and a screenshot.

#include "library/application/vkConfirmBox_layout.h"

#include <algorithm>
#include <cmath>

#include "library/controls/vkPbInnerStatic.h"
#include "platform/core/literal.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/palette.h"
#include "platform/gfx/ps.h"
#include "platform/gui/desktop.h"
#include "platform/gui/mle.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "platform/threads/settle.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

using host::Value;

// What the box looked like while it was open.
struct Shot {
    host::SizeF area;
    host::SizeF button;
    std::vector<host::PointF> buttonPos;
    std::vector<ConfirmLine> lines;
    std::vector<std::string> textLines;
    host::PointF iconPos;
    host::SizeF iconSize;
    host::PointF boxPos;
    host::SizeF boxSize;
};

class LayoutTest : public BoxTest {
protected:
    // Measures like the box: the caption and text font of the box, on a presentation space of the
    // same kind.
    host::SizeF measure(const std::string& text) {
        host::PS ps;
        ps.setFontCompoundName("8.Helvetica");
        return measureText(ps, text);
    }

    Shot show(const Value& owner, const Value& text, const Value& buttons, const Value& icon = {}) {
        Shot s;
        then([&] {
            auto box = ConfirmBoxWindow();
            s.area = box->drawingArea()->currentSize();
            s.boxPos = box->currentPos();
            s.boxSize = box->currentSize();
            for (auto& b : boxButtons()) {
                s.button = b->currentSize();
                s.buttonPos.push_back(b->currentPos());
            }
            s.lines = ConfirmBoxText()->lines;
            s.textLines = ConfirmBoxText()->textLines;
            for (auto& child : box->drawingArea()->childList())
                if (auto st = std::dynamic_pointer_cast<host::Static>(child);
                    st && st->type() == host::kStaticSystemIcon) {
                    s.iconPos = st->currentPos();
                    s.iconSize = st->currentSize();
                }
            host::input::key(27);
        });
        VKCONFIRMBOX(owner, text, "", buttons, icon);
        return s;
    }
};

TEST_F(LayoutTest, OneLineWiderThanTheButtonRow) {
    std::string text = "Kann Datei nicht finden!";
    Shot s = show({}, text, 0);
    host::SizeF caption = measure("Abbrechen");
    host::SizeF line = measure(text);
    double bw = 1.5 * caption.width, bh = 1.8 * caption.height;
    double rw = bw + 5;
    ASSERT_GT(line.width, rw);
    EXPECT_DOUBLE_EQ(s.button.width, bw);
    EXPECT_DOUBLE_EQ(s.button.height, bh);
    EXPECT_DOUBLE_EQ(s.area.width, line.width + 18);
    EXPECT_DOUBLE_EQ(s.area.height, line.height + 2 + 2 * bh + 18);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(s.lines[0].pos.x, 9);  // (w - tw) / 2, the line as wide as the text
    EXPECT_DOUBLE_EQ(s.lines[0].pos.y, 2.25 * bh);
    // The row is centred within the text width.
    EXPECT_DOUBLE_EQ(s.buttonPos[0].x, std::trunc((line.width - rw) / 2) + 2.5);
    EXPECT_DOUBLE_EQ(s.buttonPos[0].y, bh / 2);
}

TEST_F(LayoutTest, AButtonRowWiderThanTheTextCentresInTheBoxAndTheTextBeginsAtItsLeftEdge) {
    Shot s = show({}, Value::array({"Ja", "Jawohl"}), 2);
    host::SizeF caption = measure("Wiederholen");  // the longest caption, without its mark
    double bw = 1.5 * caption.width, bh = 1.8 * caption.height;
    double rw = 3 * (bw + 5);
    double tw = measure("Jawohl").width;
    EXPECT_DOUBLE_EQ(s.area.width, rw + 18);
    ASSERT_EQ(s.buttonPos.size(), 3u);
    double x = std::trunc((s.area.width - rw) / 2) + 2.5;
    EXPECT_DOUBLE_EQ(s.buttonPos[0].x, x);
    EXPECT_DOUBLE_EQ(s.buttonPos[1].x, x + bw + 5);
    EXPECT_DOUBLE_EQ(s.buttonPos[2].x, x + 2 * (bw + 5));
    // Lines centred within the text block, which starts at the first button's left edge.
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(s.lines[1].pos.x, x);
    EXPECT_DOUBLE_EQ(s.lines[0].pos.x, x + (tw - s.lines[0].width) / 2);
    EXPECT_DOUBLE_EQ(s.lines[1].pos.y, 2.25 * bh);
    EXPECT_DOUBLE_EQ(s.lines[0].pos.y, 2.25 * bh + s.lines[1].height + 2);
}

TEST_F(LayoutTest, WithAnIconTheLinesStartRightOfIt) {
    Shot s = show({}, "Datensatz gesperrt;Bitte später noch einmal versuchen"_cp, 4, 48);
    ASSERT_GT(s.iconSize.width, 0);
    ASSERT_EQ(s.lines.size(), 2u);
    for (const ConfirmLine& line : s.lines)
        EXPECT_DOUBLE_EQ(line.pos.x, 1.75 * s.iconSize.width);
    EXPECT_DOUBLE_EQ(s.iconPos.x, s.iconSize.width / 3);
    EXPECT_DOUBLE_EQ(s.iconPos.y, s.area.height - 1.5 * s.iconSize.height);
    double tw = std::max(s.lines[0].width, s.lines[1].width) + 1.75 * s.iconSize.width;
    EXPECT_DOUBLE_EQ(s.area.width, tw + 18);
}

TEST_F(LayoutTest, TheBoxIsCentredOverItsOwnerFollowingTheParentsToTheDesktop) {
    auto main = host::make<host::Dialog>();
    main->init({}, {}, {100, 50}, {600, 400});
    main->create();
    auto child = host::make<host::Dialog>();
    child->init(main->drawingArea(), {}, {20, 30}, {300, 200});
    child->create();
    Shot s = show(Value(child), "Schließen?"_cp, 4);
    auto quarter = [](const host::Dialog& d) {
        return (d.currentSize().width - d.drawingArea()->currentSize().width) / 4;
    };
    host::PointF centre = CENTERPOS(s.boxSize, child->currentSize());
    host::PointF area = main->drawingArea()->currentPos();
    EXPECT_DOUBLE_EQ(s.boxPos.x, centre.x + 20 + quarter(*child) + area.x + 100 + quarter(*main));
    EXPECT_DOUBLE_EQ(s.boxPos.y, centre.y + 30 + quarter(*child) + area.y + 50 + quarter(*main));

    // A box larger than its owner stands left of and below the owner's corner.
    auto small = host::make<host::Dialog>();
    small->init({}, {}, {300, 300}, {60, 40});
    small->create();
    Shot big = show(Value(small), "Ein Text, der viel breiter ist als sein kleiner Besitzer", 0);
    EXPECT_LT(big.boxPos.x, 300);
    EXPECT_LT(big.boxPos.y, 300);
    EXPECT_DOUBLE_EQ(big.boxPos.x, std::trunc((60 - big.boxSize.width) / 2) + 300 + quarter(*small));
    small->destroy();
    main->destroy();
}

// A line longer than a person follows (about 100 characters), or than the screen holds, breaks
// after its last blank that fits (inside a word only where the word alone is wider), and the box,
// however far its owner stands past the screen's edge, lies whole on the desktop; the text's own
// lines stay as they were given, and every character of them is shown in order, a blank left out
// only where a line breaks. Text that fits keeps its lines.
TEST_F(LayoutTest, ALongTextBreaksAndTheBoxLiesWholeOnTheDesktop) {
    const std::string sentence =
        "Nicht zugeordnet, da eine andere Station sie inzwischen gelöscht hat oder gerade sperrt: "
        "ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, THETA, IOTA, KAPPA, LAMBDA, MY, NY, XI."_cp;
    const std::string path = "Der Editor /daten/" + std::string(160, 'x') + "/editor fehlt";
    struct Case {
        const char* what;
        host::SizeF desktop;
        host::PointF owner;  // a dialog of 300 x 200 there, the box centred over it
        std::string text;
        Value icon;
        std::vector<std::string> own;  // the text's own lines
        std::size_t leastLines;
    } cases[] = {
        {"a long sentence",
         {1280, 1024},
         {400, 400},
         sentence + ";Die übrige Auswahl wurde gespeichert."_cp,
         48,
         {sentence, "Die übrige Auswahl wurde gespeichert."_cp},
         3},
        {"on a narrow screen", {320, 480}, {0, 100}, sentence, Value(), {sentence}, 4},
        {"a word longer than the line", {1024, 768}, {900, 600}, path, 16, {path}, 2},
        {"an owner past the left edge",
         {1024, 768},
         {-500, -150},
         "Vor dem Schließen sichern?"_cp,
         32,
         {"Vor dem Schließen sichern?"_cp},
         1},
    };
    const double aLetter = measure("abcdefghijklmnopqrstuvwxyz").width / 26;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::setDesktopSize(c.desktop);
        auto owner = host::make<host::Dialog>();
        owner->init({}, {}, c.owner, {300, 200});
        owner->create();
        Shot s = show(Value(owner), c.text, 4, c.icon);
        owner->destroy();
        EXPECT_GE(s.boxPos.x, 0);
        EXPECT_GE(s.boxPos.y, 0);
        EXPECT_LE(s.boxPos.x + s.boxSize.width, c.desktop.width);
        EXPECT_LE(s.boxPos.y + s.boxSize.height, c.desktop.height);
        EXPECT_EQ(s.textLines, c.own);
        EXPECT_GE(s.lines.size(), c.leastLines);
        std::size_t at = 0;
        for (const std::string& own : c.own) {
            std::string rest = own;
            do {
                ASSERT_LT(at, s.lines.size()) << "missing: " << rest;
                const ConfirmLine& line = s.lines[at++];
                EXPECT_GE(line.pos.x, 0) << line.text;
                EXPECT_LE(line.pos.x + line.width, s.area.width) << line.text;
                EXPECT_LE(line.width, 101 * aLetter) << line.text;
                ASSERT_EQ(rest.substr(0, line.text.size()), line.text);
                rest.erase(0, line.text.size());
                rest.erase(0, rest.find_first_not_of(' '));
            } while (!rest.empty());
        }
        EXPECT_EQ(at, s.lines.size());
    }
    host::test::setDesktopSize({1024, 768});
}

// A text taller than the screen scrolls in a read-only field above the buttons: the box fits, the
// field holds the whole text and scrolls to its last line, and Enter and Esc typed in it still
// answer the box as on its buttons.
TEST_F(LayoutTest, ATextTallerThanTheScreenScrollsInAFieldAboveTheButtons) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += std::string(text.empty() ? "" : ";") + "Nicht zugeordnet: LIEFER" + std::to_string(i);
    struct Case {
        int key;
        int answer;
    } cases[] = {{host::key::kEnter, 1}, {host::key::kEsc, 0}};
    host::test::setDesktopSize({640, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Shot s;
        std::string fieldText;
        bool bar = false;
        int topAtEnd = 0;
        double buttonsTop = 0, fieldBottom = -1;
        then([&] {
            auto box = ConfirmBoxWindow();
            s.boxPos = box->currentPos();
            s.boxSize = box->currentSize();
            s.lines = ConfirmBoxText()->lines;
            std::shared_ptr<host::Mle> field;
            for (auto& child : box->drawingArea()->childList())
                if (auto f = std::dynamic_pointer_cast<host::Mle>(child))
                    field = f;
            if (!field) {
                host::input::key(host::key::kEsc);
                return;
            }
            fieldText = field->text();
            bar = bool(field->vertBar());
            fieldBottom = field->currentPos().y;
            for (auto& b : boxButtons())
                buttonsTop = std::max(buttonsTop, b->currentPos().y + b->currentSize().height);
            host::input::click(field, {10, 10});
            host::input::key(host::key::kCtrl + host::key::kEnd);
            host::test::settle();
            topAtEnd = field->topLine();
            host::input::key(c.key);
        });
        EXPECT_EQ(VKCONFIRMBOX({}, text, "Lieferantenauswahl", Value::array({"&Ja", "&Nein"})), c.answer);
        EXPECT_GE(s.boxPos.y, 0);
        EXPECT_LE(s.boxPos.y + s.boxSize.height, 300);
        EXPECT_TRUE(s.lines.empty()) << "the text is drawn besides the field";
        std::string expected = text;
        for (std::size_t at = expected.find(';'); at != std::string::npos; at = expected.find(';', at))
            expected.replace(at, 1, "\r\n");
        EXPECT_EQ(fieldText, expected);
        EXPECT_TRUE(bar);
        EXPECT_GT(topAtEnd, 1) << "the last lines are scrolled into sight";
        EXPECT_GE(fieldBottom, buttonsTop) << "the field lies above the buttons";
    }
    host::test::setDesktopSize({1024, 768});
}

TEST_F(LayoutTest, TheTextIsDrawnOnceAndReplayed) {
    int first = 0, second = 0;
    then([&] {
        first = ConfirmBoxText()->segment;
        ConfirmBoxWindow()->drawingArea()->invalidateRect();
    });
    then([&] {
        second = ConfirmBoxText()->segment;
        host::input::key(27);
    });
    VKCONFIRMBOX({}, "Zeile", "", 0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first);
}

TEST(ConfirmText, LinesFromTextsAndArrays) {
    host::HostLockGuard lock;
    auto ps = host::make<host::PS>();
    ps->setFontCompoundName("8.Helvetica");
    struct Case {
        Value text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Kunde;Lieferant", {"Kunde", "Lieferant"}},
        {"Kunde\rLieferant", {"Kunde", "Lieferant"}},
        {"Kunde;;Lieferant", {"Kunde", " ", "Lieferant"}},
        {"Kunde\nLieferant", {"Kunde\nLieferant"}},
        {Value::array({"eins", "  ", "drei"}), {"eins", " ", "drei"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        ConfirmText record;
        host::SizeF size = PREPARETEXT(ps, record, c.text);
        std::vector<std::string> lines;
        double widest = 0, height = 0;
        for (const ConfirmLine& l : record.lines) {
            lines.push_back(l.text);
            widest = std::max(widest, l.width);
            height += l.height + 2;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_DOUBLE_EQ(size.width, widest);
        EXPECT_DOUBLE_EQ(size.height, height);
        EXPECT_EQ(record.attrs[host::kStringAttrColor].number(), 1);
    }

    ConfirmText record;
    PREPARETEXT(ps, record, "i;Mittel;WWWWWW");
    double h = record.lines[0].height;
    ADJUSTPOS({10, 20}, {100, 3 * (h + 2)}, record, {});
    EXPECT_DOUBLE_EQ(record.lines[2].pos.y, 20);
    EXPECT_DOUBLE_EQ(record.lines[0].pos.y, 20 + 2 * (h + 2));
    EXPECT_DOUBLE_EQ(record.lines[1].pos.x, 10 + (100 - record.lines[1].width) / 2);
    ADJUSTPOS({10, 20}, {100, 3 * (h + 2)}, record, 48);
    EXPECT_DOUBLE_EQ(record.lines[1].pos.x, 10);
}

TEST(ConfirmText, CentredPositionsTruncateTowardZero) {
    host::PointF a = CENTERPOS({100, 50}, {301, 201});
    EXPECT_DOUBLE_EQ(a.x, 100);
    EXPECT_DOUBLE_EQ(a.y, 75);
    host::PointF b = CENTERPOS({300, 100}, {101, 51});
    EXPECT_DOUBLE_EQ(b.x, -99);
    EXPECT_DOUBLE_EQ(b.y, -24);
}

// With the display running, a box's loop waits in the display rather than in the idle hook; this
// target, posted again behind everything else, runs the test's next step once the box and its
// buttons have been painted. Other windows of the process may keep the queue busy meanwhile.
class Stepper : public host::EventTarget {
public:
    explicit Stepper(BoxTest& test) : test_(test) {}
    void handleEvent(int, const Value&, const Value&) override {
        if (painted() || ++rounds_ > 100000) {
            EXPECT_LE(rounds_, 100000) << "the box was never painted";
            test_.idle();
        } else {
            host::PostAppEvent(1, {}, {}, std::static_pointer_cast<host::EventTarget>(shared_from_this()));
        }
    }

private:
    // The whole box, down to the buttons' caption areas, has been painted.
    static bool painted() {
        auto text = ConfirmBoxText();
        auto box = ConfirmBoxWindow();
        return text && text->segment != 0 && box && !paintPending(box);
    }
    static bool paintPending(const std::shared_ptr<host::Window>& w) {
        if (host::detail::paintQueued(w.get()))
            return true;
        for (const auto& child : w->childList())
            if (paintPending(child))
                return true;
        return false;
    }
    BoxTest& test_;
    int rounds_ = 0;
};

class ConfirmScreenshot : public BoxTest {
protected:
    ConfirmScreenshot() {
        // The picture shows the box alone: windows that earlier tests left open go first.
        for (const auto& window : host::AppDesktop()->childList())
            window->destroy();
        drain();
        host::qt::startDisplay();
    }
    ~ConfirmScreenshot() override { host::qt::stopDisplay(); }
};

int differing(const host::qt::RasterCanvas& c, host::Rect r, host::Rgb rgb) {
    int n = 0;
    for (int y = std::max(0, r.y1); y <= std::min(r.y2, c.size().height - 1); ++y)
        for (int x = std::max(0, r.x1); x <= std::min(r.x2, c.size().width - 1); ++x)
            n += c.pixel(x, y) != rgb;
    return n;
}

TEST_F(ConfirmScreenshot, TheBoxAsTheUserSeesIt) {
    bool saved = false;
    int textInk = 0, emptyInk = -1, iconInk = 0;
    std::vector<int> captionInk;
    host::Rgb face{}, faceExpected = *host::paletteColor(15);
    then([&] {
        auto box = ConfirmBoxWindow();
        auto canvas = std::dynamic_pointer_cast<host::qt::RasterCanvas>(box->canvas());
        ASSERT_TRUE(canvas);
        saved = canvas->savePng(std::string(TEST_BINARY_DIR) + "/confirm_box_screenshot.png");
        host::PointF inner = box->drawingArea()->currentPos();
        auto at = [&](double x, double y) { return host::Point{int(inner.x + x), int(inner.y + y)}; };
        const ConfirmLine& line = ConfirmBoxText()->lines[0];
        host::Point l = at(line.pos.x, line.pos.y);
        face = canvas->pixel(at(2, 2).x, at(2, 2).y);
        textInk = differing(*canvas, {l.x, l.y, l.x + int(line.width), l.y + int(line.height) - 2}, face);
        // Between the text and the buttons nothing is drawn.
        auto buttons = boxButtons();
        host::PointF b = buttons[0]->currentPos();
        host::Point below = at(b.x, b.y + buttons[0]->currentSize().height + 2);
        emptyInk = differing(*canvas, {below.x, below.y, below.x + 40, below.y + 3}, face);
        // "Ja" and "Nein" stand in the buttons' caption areas (their frames lie outside).
        for (const auto& button : buttons) {
            ASSERT_TRUE(button->TextArea());
            host::Rect caption = button->TextArea()->rectInTopLevel();
            captionInk.push_back(
                differing(*canvas, {caption.x1 + 2, caption.y1 + 2, caption.x2 - 2, caption.y2 - 2}, face));
        }
        host::Point ip = at(2, box->drawingArea()->currentSize().height - 40);
        iconInk = differing(*canvas, {ip.x, ip.y, ip.x + 30, ip.y + 30}, face);
        host::input::key('n');
    });
    host::PostAppEvent(1, {}, {}, host::make<Stepper>(*this));
    EXPECT_EQ(
        VKCONFIRMBOX({}, "Möchten Sie den Lieferanten wirklich löschen?;Alle Angebote bleiben erhalten."_cp,
                     "Lieferant löschen"_cp, 4, 32),
        7);
    EXPECT_TRUE(saved);
    EXPECT_EQ(face, faceExpected);
    EXPECT_GT(textInk, 40);
    EXPECT_EQ(emptyInk, 0);
    ASSERT_EQ(captionInk.size(), 2u);
    EXPECT_GT(captionInk[0], 10);  // "Ja"
    EXPECT_GT(captionInk[1], 15);  // "Nein"
    EXPECT_GT(iconInk, 20);
}

}  // namespace
