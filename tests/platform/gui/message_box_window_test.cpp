#include "platform/gui/message_box_window.h"

#include "platform/gui/static.h"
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

}  // namespace
}  // namespace host::testing
