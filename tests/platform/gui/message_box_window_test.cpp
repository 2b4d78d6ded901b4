#include "platform/gui/message_box_window.h"

#include <stdexcept>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/input_state.h"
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
