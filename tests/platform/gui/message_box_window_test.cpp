#include "platform/gui/message_box_window.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/font.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "platform/gui/mle.h"
#include "platform/gui/push_button.h"
#include "platform/gui/static.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "platform/sys/message_box.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

// The idle hook stays installed for the whole program; each test says what it does.
std::function<void()>& idleAction() {
    static std::function<void()> action;
    return action;
}

class MessageBoxWindowTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        test::setIdleHook([] {
            if (idleAction())
                idleAction()();
        });
    }
    void TearDown() override {
        idleAction() = nullptr;
        PartTest::TearDown();
    }
};

TEST_F(MessageBoxWindowTest, AnAnswererTakesTheBoxWithoutAWindow) {
    std::vector<BoxRequest> seen;
    auto previous = setBoxAnswerer([&](const BoxRequest& r) {
        seen.push_back(r);
        return 2;
    });
    EXPECT_EQ(alertBox(nullptr, "Treiber fehlt;Bitte prüfen"_cp, {"OK", "Abbruch"}, "Fehler"), 2);
    setBoxAnswerer(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Treiber fehlt;Bitte prüfen"_cp);
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK", "Abbruch"}));
    EXPECT_EQ(MessageBoxWindow::current(), nullptr);
}

TEST_F(MessageBoxWindowTest, TheWindowIsModalAndAnsweredThroughTheInputLayer) {
    auto d = dialog("d");
    std::vector<std::string> shownLines;
    bool clickedBehind = false;
    d->drawingArea()->setSlot(Slot::lbDown, Block([&](const Args&) {
                                  clickedBehind = true;
                                  return Value();
                              }));
    idleAction() = [&] {
        auto box = MessageBoxWindow::current();
        if (!box)
            return;
        // The text lines as the box shows them, top down.
        double lastY = 1e9;
        for (const auto& child : box->drawingArea()->childList())
            if (auto line = std::dynamic_pointer_cast<Static>(child)) {
                shownLines.push_back(line->caption().text());
                EXPECT_LT(line->currentPos().y, lastY);
                lastY = line->currentPos().y;
            }
        input::click(d->drawingArea(), {5, 5});  // blocked: the box is application-modal
        input::key(key::kTab);
        input::key(key::kEnter);  // presses the focused (first) button
    };
    EXPECT_EQ(alertBox(d, "Zeile 1;Zeile 2", {"Ja", "Nein"}, "Frage"), 1);
    EXPECT_EQ(shownLines, (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    EXPECT_FALSE(clickedBehind);
    EXPECT_EQ(MessageBoxWindow::current(), nullptr);

    idleAction() = [] {
        if (MessageBoxWindow::current())
            input::key(key::kEsc);
    };
    EXPECT_EQ(alertBox(d, "Abbrechen?"), 0);  // Esc closes without an answer
}

TEST_F(MessageBoxWindowTest, ThePlainMessageBoxShowsAsThisWindow) {
    auto previous = setMessageBoxSink({});
    installMessageBoxWindow();
    std::string title, text;
    idleAction() = [&] {
        if (auto box = MessageBoxWindow::current()) {
            title = box->shownTitle();
            text = box->request().text;
            box->answer(1);
        }
    };
    messageBox("Datei nicht gefunden", "Fehler");
    setMessageBoxSink(previous);
    EXPECT_EQ(title, "Fehler");
    EXPECT_EQ(text, "Datei nicht gefunden");
}

// What a shown alert box holds, as the user sees it.
struct ShownBox {
    SizeF size;
    PointF pos;
    std::vector<std::string> lines;  // the text's lines, top down
    int cut = 0;                     // lines wider than the place they have
    std::shared_ptr<Mle> field;      // the scrolled text of a box taller than the screen
};

ShownBox shownBox(const MessageBoxWindow& box) {
    ShownBox shown{box.currentSize(), box.currentPos(), {}, 0, nullptr};
    for (const auto& child : box.drawingArea()->childList()) {
        if (auto line = std::dynamic_pointer_cast<Static>(child)) {
            shown.lines.push_back(line->caption().text());
            shown.cut += textExtent(line->fontCompoundName(), line->caption().text()).width >
                         line->currentSize().width;
        }
        if (auto field = std::dynamic_pointer_cast<Mle>(child))
            shown.field = field;
    }
    return shown;
}

std::string joined(const std::vector<std::string>& lines, const std::string& between) {
    std::string all;
    for (const auto& l : lines)
        all += (all.empty() ? "" : between) + l;
    return all;
}

const std::string kSentence =
    "Ein anderes Programm hat die Tabelle während der Arbeit geändert: ihre Sätze stehen nicht mehr "
    "unter den Nummern, unter denen die Indexdateien sie führen. Ihre Änderung wurde nicht gesichert."_cp;

// The box fits the screen it is shown on, whatever its text: a line longer than a person reads at a
// glance (or than the screen holds) wraps after its last blank that fits, inside a word only where
// the word alone is wider; the text's own line breaks stay; nothing of the text is lost or cut.
TEST_F(MessageBoxWindowTest, ALongTextWrapsSoThatTheBoxFitsTheScreen) {
    const std::string path = "/daten/einkauf/" + std::string(150, 'x') + ".dbf";
    struct Case {
        const char* what;
        SizeF desktop;
        std::string text;
        std::size_t leastLines;
        // The lines joined by `between` give `whole`: a break at a blank leaves the blank out.
        std::string between;
        std::string whole;
    } cases[] = {
        {"a long sentence", {1280, 1024}, kSentence, 3, " ", kSentence},
        {"on a narrow screen", {200, 480}, kSentence, 6, " ", kSentence},
        {"a word longer than the line", {1024, 768}, "Datei: " + path, 3, "", "Datei:" + path},
        {"the text's own breaks", {1024, 768}, "Zeile 1;;Zeile 3", 3, "|", "Zeile 1||Zeile 3"},
    };
    double aLetter = textExtent("8.Arial", "abcdefghijklmnopqrstuvwxyz").width / 26.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::setDesktopSize(c.desktop);
        ShownBox shown;
        idleAction() = [&] {
            if (auto box = MessageBoxWindow::current()) {
                shown = shownBox(*box);
                box->answer(1);
            }
        };
        EXPECT_EQ(alertBox(nullptr, c.text, {"OK"}, "Fehler"), 1);
        EXPECT_GE(shown.pos.x, 0);
        EXPECT_GE(shown.pos.y, 0);
        EXPECT_LE(shown.pos.x + shown.size.width, c.desktop.width);
        EXPECT_LE(shown.pos.y + shown.size.height, c.desktop.height);
        EXPECT_EQ(shown.cut, 0);
        EXPECT_FALSE(shown.field);
        EXPECT_GE(shown.lines.size(), c.leastLines) << joined(shown.lines, "|");
        for (const auto& line : shown.lines)
            EXPECT_LE(textExtent("8.Arial", line).width, 66 * aLetter) << line;
        EXPECT_EQ(joined(shown.lines, c.between), c.whole);
    }
}

// A text taller than the screen scrolls in a read-only field above the buttons: the box fits, the
// field holds the whole text and scrolls to its last line, and Enter and Esc typed in it still
// answer the box.
TEST_F(MessageBoxWindowTest, ATextTallerThanTheScreenScrollsInAFieldAboveTheButtons) {
    test::setDesktopSize({640, 240});
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i)
        lines.push_back("Indexdatei LIEF" + std::to_string(i) + ".NTX neu aufgebaut");
    const std::string text = joined(lines, ";");
    struct Case {
        int key;
        int answer;
    } cases[] = {{key::kEnter, 1}, {key::kEsc, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShownBox shown;
        std::string fieldText;
        int topAtEnd = 0;
        idleAction() = [&] {
            auto box = MessageBoxWindow::current();
            if (!box)
                return;
            // The key typed in the field left the box waiting.
            if (shown.field) {
                box->answer(9);
                return;
            }
            shown = shownBox(*box);
            if (!shown.field) {
                box->answer(1);
                return;
            }
            fieldText = shown.field->text();
            input::click(shown.field, {10, 10});
            input::key(key::kCtrl + key::kEnd);
            test::settle();
            topAtEnd = shown.field->topLine();
            input::key(c.key);
        };
        EXPECT_EQ(alertBox(nullptr, text, {"OK", "Abbrechen"}, "Hinweis"), c.answer);
        ASSERT_TRUE(shown.field);
        EXPECT_LE(shown.pos.y + shown.size.height, 240);
        EXPECT_GE(shown.pos.y, 0);
        EXPECT_LE(shown.pos.x + shown.size.width, 640);
        EXPECT_EQ(fieldText, joined(lines, "\r\n"));
        EXPECT_TRUE(shown.field->vertBar());
        EXPECT_GT(topAtEnd, 1) << "the last lines are scrolled into sight";
        EXPECT_TRUE(shown.lines.empty());
    }
}

// The box holds the whole program until it is answered, so nothing on its frame takes it out of
// sight or changes its shape: minimised, it vanished from the screen and left a program that took
// no input and showed no reason; maximised, it covered the screen with a few lines in a corner.
TEST_F(MessageBoxWindowTest, NothingOnItsFrameTakesTheBoxOutOfSight) {
    auto clickButton = [](Dialog::FrameButton which) {
        return [which](const std::shared_ptr<MessageBoxWindow>& box) {
            Rect r = box->frameButtonRect(which);
            if (!r.isEmpty())
                input::click(box, {double(r.x1 + 2), double(r.y1 + 2)});
        };
    };
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<MessageBoxWindow>&)> act;
    } cases[] = {
        {"the minimise button", clickButton(Dialog::FrameButton::minimize)},
        {"the maximise button", clickButton(Dialog::FrameButton::maximize)},
        {"a double click on the title bar",
         [](const std::shared_ptr<MessageBoxWindow>& box) {
             Rect bar = box->titleBarRect();
             input::doubleClick(box, {double(box->systemIconRect().x2 + 20), double(bar.y1 + 4)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool acted = false, showing = false;
        int state = 0;
        PointF posBefore, posAfter;
        SizeF sizeBefore, sizeAfter;
        idleAction() = [&] {
            auto box = MessageBoxWindow::current();
            if (!box || acted)
                return;
            acted = true;
            posBefore = box->currentPos();
            sizeBefore = box->currentSize();
            c.act(box);
            test::settle();
            showing = box->isShowing();
            state = box->getFrameState();
            posAfter = box->currentPos();
            sizeAfter = box->currentSize();
            box->answer(1);
        };
        EXPECT_EQ(alertBox(nullptr, "Die Indexdatei LIEF3.NTX fehlt.", {"OK"}, "Indexdateien"), 1);
        EXPECT_TRUE(showing);
        EXPECT_EQ(state, kFrameNormal);
        EXPECT_EQ(posAfter.x, posBefore.x);
        EXPECT_EQ(posAfter.y, posBefore.y);
        EXPECT_EQ(sizeAfter.width, sizeBefore.width);
        EXPECT_EQ(sizeAfter.height, sizeBefore.height);
    }
}

// A box taken down from outside (its owner's teardown) was closed, not answered: its loop must end
// and hand back the application instead of waiting for a button that is gone.
TEST_F(MessageBoxWindowTest, ABoxDestroyedFromOutsideAnswersClosedAndLeavesNoModalWindow) {
    auto d = dialog("d");
    bool modalInside = false;
    idleAction() = [&] {
        auto box = MessageBoxWindow::current();
        if (!box || box->status() != 1)
            return;
        modalInside = detail::modalWindow() == box;
        box->destroy();
        PostAppEvent(event::kUser + 1, Value(), Value(), d);
    };
    EXPECT_EQ(alertBox(d, "Weg?", {"Ja", "Nein"}), 0);
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(detail::modalWindow(), nullptr);
    EXPECT_EQ(MessageBoxWindow::current(), nullptr);
}

// A handler that fails while the box waits must not leave the rest of the application locked out.
TEST_F(MessageBoxWindowTest, AnErrorThrownWhileTheBoxWaitsLeavesNoModalWindow) {
    struct Failing : EventTarget {
        void handleEvent(int, const Value&, const Value&) override { throw std::runtime_error("failed"); }
    };
    auto failing = make<Failing>();
    std::shared_ptr<MessageBoxWindow> shownBox;
    idleAction() = [&] {
        if (auto box = MessageBoxWindow::current(); box && !shownBox) {
            shownBox = box;
            PostAppEvent(event::kUser + 1, Value(), Value(), failing);
        }
    };
    EXPECT_THROW(alertBox(nullptr, "Fehler?"), std::runtime_error);
    ASSERT_TRUE(shownBox);
    EXPECT_EQ(shownBox->getModalState(), kModeless);
    EXPECT_EQ(detail::modalWindow(), nullptr);
    shownBox->destroy();
}

// Drawn as the user sees it, the buttons stand clear of the frame's bottom edge: the rows between
// them and the edge show only the box's face.
TEST_F(MessageBoxWindowTest, TheButtonsStandClearOfTheBottomBorder) {
    qt::ensureApplication();
    detail::setCanvasFactory([](Size s) { return std::make_shared<qt::RasterCanvas>(s); });
    int gap = -1, ink = -1;
    idleAction() = [&] {
        auto box = MessageBoxWindow::current();
        if (!box)
            return;
        auto canvas = std::dynamic_pointer_cast<qt::RasterCanvas>(box->canvas());
        ASSERT_TRUE(canvas);
        canvas->savePng(std::string(TEST_BINARY_DIR) + "/message_box_screenshot.png");
        Rect area = box->drawingArea()->rectInTopLevel();
        Rgb face = canvas->pixel(area.x1 + 2, area.y1 + 1);
        ink = 0;
        for (const auto& child : box->drawingArea()->childList())
            if (std::dynamic_pointer_cast<PushButton>(child)) {
                Rect button = child->rectInTopLevel();
                gap = button.y1 - area.y1;
                for (int y = area.y1; y < button.y1; ++y)
                    for (int x = button.x1; x <= button.x2; ++x)
                        ink += canvas->pixel(x, y) != face;
            }
        box->answer(1);
    };
    EXPECT_EQ(alertBox(nullptr, "Die Datei ist gesperrt.;Bitte sp\x84ter erneut versuchen.",
                       {"OK", "Abbrechen"}, "Hinweis"),
              1);
    detail::setCanvasFactory({});
    EXPECT_GE(gap, 8) << "the buttons touch the bottom border";
    EXPECT_EQ(ink, 0);
}

}  // namespace
}  // namespace host::testing
