// The push button inside a real dialog, driven through the input layer: clicks, the keyboard, switch
// modes, the default button, activate keys, and what it draws on a recording canvas.

#include <gmock/gmock.h>

#include <algorithm>

#include "library/controls/vkPbInnerStatic.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/window_geometry.h"
#include "platform/qt/application.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;

class PushButtonTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<host::RecordingCanvas> canvas = std::make_shared<host::RecordingCanvas>();
    int activations = 0;
    std::vector<int> passedOn;  // keys the dialog's keyboard manager left to the dialog

    void SetUp() override {
        dialog->EnableAutoScroll(false);
        dialog->Create(Value(), Value(), Value::array({10, 10}), Value::array({400, 300}));
        dialog->setCanvas(canvas);
        dialog->XKeyboard(host::Block([this](const host::Args& a) {
            passedOn.push_back(int(host::arg(a, 0).number()));
            return Value();
        }));
    }
    void TearDown() override {
        if (dialog->status() == 1)
            dialog->Destroy();
    }
    Value area() { return Value(std::static_pointer_cast<host::Object>(dialog->drawingArea())); }
    std::shared_ptr<vkPushButton> button(const char* caption, double x, double y, double w = 80,
                                         double h = 28) {
        auto b = host::make<vkPushButton>(area(), Value(), Value::array({x, y}), Value::array({w, h}));
        b->SetCaption(Value(caption));
        b->Activate(Value(host::Block([this](const host::Args&) {
            ++activations;
            return Value();
        })));
        return b;
    }
    void show() {
        dialog->Show();
        drain();
    }
    // Operations drawn inside the button, in the button's own coordinates.
    std::vector<std::string> drawnIn(const std::shared_ptr<host::Window>& w, host::CanvasOp::Kind kind) {
        host::Rect r = w->rectInTopLevel();
        std::vector<std::string> out;
        for (const host::CanvasOp& op : canvas->ops()) {
            if (op.kind != kind)
                continue;
            host::CanvasOp local = op;
            auto shift = [&](host::Point& p) {
                p.x -= r.x1;
                p.y -= r.y1;
            };
            shift(local.from);
            shift(local.to);
            local.rect = {op.rect.x1 - r.x1, op.rect.y1 - r.y1, op.rect.x2 - r.x1, op.rect.y2 - r.y1};
            if (op.kind == host::CanvasOp::Kind::line &&
                (op.from.x < r.x1 || op.from.x > r.x2 || op.from.y < r.y1 || op.from.y > r.y2))
                continue;
            if (op.kind != host::CanvasOp::Kind::line && (op.rect.x1 < r.x1 || op.rect.x1 > r.x2))
                continue;
            out.push_back(local.toString());
        }
        return out;
    }
};

TEST_F(PushButtonTest, InitCorrectsAStandAloneHeightOf24InTheCallersArrayOnly) {
    struct Case {
        double height;
        bool item;
        double expected;
    };
    for (Case c : {Case{24, false, 28}, Case{25, false, 25}, Case{24, true, 24}}) {
        Value size = Value::array({80, c.height});
        auto b = host::make<vkPushButton>(area(), Value(), Value::array({10, 10}), size, Value(), Value(),
                                          Value(c.item));
        EXPECT_EQ((*size.array())[1].number(), c.expected) << c.height << c.item;
        EXPECT_EQ(b->currentSize().height, c.expected);
        EXPECT_EQ(b->tabStop(), !c.item);
    }
    // An item takes the small font even when its caller gave other parameters.
    Value pp = Value::array({Value::array({15, "10.Arial"})});
    auto item = host::make<vkPushButton>(area(), Value(), Value::array({0, 0}), Value::array({40, 20}), pp,
                                         Value(), Value(true));
    item->Create();
    EXPECT_EQ(item->fontCompoundName(), "7.Helvetica");
}

TEST_F(PushButtonTest, CaptionRulesMarkTheShortcutAndBreakLines) {
    struct Case {
        const char* given;
        bool autoShortcut;
        const char* stored;
    };
    for (Case c : {Case{"Save", true, "&Save"}, Case{"~Print", true, "&Print"}, Case{"Sa&ve", true, "Sa&ve"},
                   Case{"~Print", false, "~Print"}, Case{"Line one;Line two", true, "&Line one;Line two"}}) {
        auto b = host::make<vkPushButton>(area());
        b->AutoAccelerator(c.autoShortcut);
        b->SetCaption(Value(c.given));
        EXPECT_EQ(b->GetCaption(), c.stored) << c.given;
    }
    auto b = button("Line one;Line two", 10, 10);
    EXPECT_EQ(b->XCaption(), "&Line one\rLine two");
    b->SetCaption(Value(5));
    EXPECT_EQ(b->GetCaption(), "&Line one;Line two");
    // A caption given only through the host property is taken over at creation.
    auto host = host::make<vkPushButton>(area(), Value(), Value::array({10, 50}), Value::array({80, 28}));
    host->setCaption("OK");
    host->Create();
    EXPECT_EQ(host->GetCaption(), "&OK");
}

TEST_F(PushButtonTest, AClickActivatesOnceOnlyWhenReleasedStrictlyInside) {
    auto b = button("OK", 50, 50);
    b->Create();
    show();
    host::input::click(b, {40, 14});
    drain();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(host::SetAppFocus(), b);
    EXPECT_FALSE(b->IsPressed());

    // Out and back in while pressed: still one activation at the release inside.
    host::input::press(b, {40, 14});
    drain();
    host::input::move(b, {120, 14});
    host::input::move(b, {40, 14});
    host::input::release(b, {40, 14});
    drain();
    EXPECT_EQ(activations, 2);

    // Released outside, or on the border row or column: no activation.
    for (host::PointF at :
         {host::PointF{120, 14}, host::PointF{0, 14}, host::PointF{40, 0}, host::PointF{80, 14}}) {
        host::input::press(b, {40, 14});
        drain();  // the press captures the mouse once the loop delivers it, as between real inputs
        host::input::move(b, at);
        host::input::release(b, at);
        drain();
        EXPECT_EQ(activations, 2) << at.x << "," << at.y;
        EXPECT_FALSE(b->IsPressed()) << at.x << "," << at.y;
    }
}

TEST_F(PushButtonTest, APressOnTheCaptionOrBitmapActsLikeOneOnTheFrame) {
    auto b = button("Suchen", 50, 50, 100, 28);
    b->SetBitmap(Value(2009));
    b->Create();
    b->SwitchOff();
    show();
    ASSERT_TRUE(b->TextArea());
    ASSERT_TRUE(b->BitmapArea());
    host::input::click(b->TextArea(), {10, 5});
    drain();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(b->SwitchMode(), 2);
    host::input::click(b->BitmapArea(), {5, 5});
    drain();
    EXPECT_EQ(b->SwitchMode(), 1);
    EXPECT_EQ(activations, 2);
}

// A press on the caption or the bitmap, slid off the button and released there, is no click, as
// from the frame: the release comes in the area's own coordinates, and a point past the button's
// right or top edge may still lie within the button's size there.
TEST_F(PushButtonTest, APressOnTheCaptionOrBitmapReleasedOffTheButtonIsNoClick) {
    auto b = button("Suchen", 50, 50, 100, 28);
    b->SetBitmap(Value(2009));
    b->Create();
    show();
    ASSERT_TRUE(b->TextArea());
    ASSERT_TRUE(b->BitmapArea());
    struct Case {
        std::shared_ptr<host::Window> area;
        const char* name;
    } cases[] = {{b->TextArea(), "caption"}, {b->BitmapArea(), "bitmap"}};
    for (const Case& c : cases) {
        host::Rect inner = c.area->rectInTopLevel(), face = b->rectInTopLevel();
        // Points beyond the button's right and top edges, and one inside it, in the area's terms.
        const double beyondRight = face.x2 - inner.x1 + 3, beyondTop = face.y2 - inner.y1 + 3;
        struct Release {
            host::PointF at;
            int activations;
        } releases[] = {{{beyondRight, 5}, 0}, {{5, beyondTop}, 0}, {{5, 5}, 1}};
        for (const Release& r : releases) {
            activations = 0;
            host::input::press(c.area, {5, 5});
            drain();
            host::input::move(c.area, r.at);
            host::input::release(c.area, r.at);
            drain();
            EXPECT_EQ(activations, r.activations) << c.name << " released at " << r.at.x << "," << r.at.y;
            EXPECT_FALSE(b->IsPressed()) << c.name;
        }
    }
}

TEST_F(PushButtonTest, SwitchTogglesAtThePressAndActivatesOnlyInside) {
    auto b = button("Fett", 50, 50);
    b->Create();
    show();
    EXPECT_EQ(b->SwitchMode(), 0);
    host::input::click(b, {40, 14});
    drain();
    EXPECT_EQ(b->SwitchMode(), 0);  // an ordinary button never becomes a switch by a click
    b->SwitchOff();
    host::input::click(b, {40, 14});
    drain();
    EXPECT_EQ(b->SwitchMode(), 2);
    EXPECT_EQ(activations, 2);
    host::input::press(b, {40, 14});
    drain();
    host::input::move(b, {200, 14});
    host::input::release(b, {200, 14});
    drain();
    EXPECT_EQ(b->SwitchMode(), 1);
    EXPECT_EQ(activations, 2);
}

TEST_F(PushButtonTest, EnterActivatesTheFocusedButtonAndSpaceIsNotItsKey) {
    auto b = button("OK", 50, 50);
    std::vector<int> hooked;
    b->Create();
    show();
    b->setSlot(host::Slot::keyboard, host::Block([&](const host::Args& a) {
                   hooked.push_back(int(host::arg(a, 0).number()));
                   return Value();
               }));
    b->SetFocus();
    drain();
    press(13);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(hooked.empty());  // Enter is the button's own: the hook never sees it
    press(' ');
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(hooked, std::vector<int>{' '});  // the hook taken from the host slot runs after the host
    EXPECT_EQ(passedOn, std::vector<int>{' '});
    b->XKeyboard(Value());
    press(' ');
    EXPECT_EQ(hooked.size(), 1u);
}

TEST_F(PushButtonTest, TheDefaultButtonTakesEnterFromOtherControlsAndIsFrozenAfterCreation) {
    auto entry = place<TestEntry>(dialog->drawingArea(), 50, 200, 120, 20);
    auto ok = button("OK", 50, 50);
    EXPECT_FALSE(ok->SetDefault(true));
    ok->Create();
    EXPECT_TRUE(ok->SetDefault(false));
    EXPECT_TRUE(ok->SetDefault());
    show();
    EXPECT_EQ(dialog->DefaultButton(), host::ObjectRef(ok));
    host::SetAppFocus(entry);
    drain();
    press(13);
    EXPECT_EQ(activations, 1);
    // The default look: a closed dark outline, the bitmap-free text area starts at x = 7.
    EXPECT_THAT(drawnIn(ok, host::CanvasOp::Kind::line), testing::Contains("line c1 (0,27)-(0,1)"));
}

TEST_F(PushButtonTest, ActivateKeysReachTheDialogsKeyboardManagerWithTheLatestBlock) {
    auto b = button("Neu", 50, 50);
    int other = 0;
    b->SetActivateKey(0x10071);  // F2
    b->SetActivateKey(0x10071, Value(host::Block([&](const host::Args&) {
                          ++other;
                          return Value();
                      })));
    b->Create();
    show();
    press(0x10071);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(activations, 0);
    // Before any block there is nothing to bind.
    auto bare = host::make<vkPushButton>(area(), Value(), Value::array({150, 50}), Value::array({80, 28}));
    bare->SetActivateKey(0x10072);
    bare->Create();
    press(0x10072);
    EXPECT_EQ(passedOn, std::vector<int>{0x10072});
}

TEST_F(PushButtonTest, EventsBeforeCreationAreDroppedAndOperationsOnlyStore) {
    auto b = button("OK", 50, 50);
    EXPECT_FALSE(b->Disable());
    EXPECT_FALSE(b->Enable());
    b->handleEvent(host::event::kActivate, {}, {});
    EXPECT_EQ(activations, 0);
    b->Create();
    EXPECT_TRUE(b->Disable());
    EXPECT_TRUE(b->Enable());
    EXPECT_EQ(b->SetTextColor(Value(4)).number(), 1);
}

TEST_F(PushButtonTest, PaintsTheRaisedAndPressedFramesAndTheDottedFocusRectangle) {
    auto b = button("OK", 50, 50, 80, 28);
    b->Create();
    show();
    canvas->clear();
    b->PaintFrame(Value(false));
    EXPECT_THAT(
        drawnIn(b, host::CanvasOp::Kind::line),
        testing::ElementsAre("line c15 (1,3)-(1,26)", "line c15 (1,26)-(77,26)", "line c1 (0,1)-(80,1)",
                             "line c1 (79,1)-(79,27)", "line c8 (1,2)-(78,2)", "line c8 (78,2)-(78,26)",
                             "line c0 (78,27)-(1,27)", "line c0 (0,27)-(0,2)"));
    canvas->clear();
    b->PaintFrame(Value(true));
    std::vector<std::string> pressed = drawnIn(b, host::CanvasOp::Kind::line);
    ASSERT_EQ(pressed.size(), 10u);
    EXPECT_EQ(pressed[9], "line c8 (1,26)-(1,2)");

    // The focus rectangle {2, 4, 77, 26}: bottom dots from x = 2, top dots from x = 3, one pixel each.
    canvas->clear();
    b->PaintFocusFrame(true);
    std::vector<std::string> dots = drawnIn(b, host::CanvasOp::Kind::line);
    EXPECT_THAT(dots, testing::Contains("line c1 (2,4)-(2,4)"));
    EXPECT_THAT(dots, testing::Contains("line c1 (3,25)-(3,25)"));
    EXPECT_THAT(dots, testing::Not(testing::Contains("line c1 (3,4)-(3,4)")));
    canvas->clear();
    b->PaintFocusFrame(false);
    EXPECT_THAT(drawnIn(b, host::CanvasOp::Kind::line),
                testing::ElementsAre("line c15 (2,4)-(76,4)", "line c15 (76,4)-(76,25)",
                                     "line c15 (2,25)-(76,25)", "line c15 (2,4)-(2,25)"));
}

TEST_F(PushButtonTest, TheBitmapIsCopiedWhileEnabledAndCombinedByOrWhileDisabled) {
    auto b = button("Suchen", 50, 50, 100, 28);
    b->SetBitmap(Value(2009));
    b->Create();
    show();
    EXPECT_EQ(toPoint(b->BmpPos()).x, 8);
    EXPECT_EQ(toPoint(b->BmpPos()).y, 4);
    EXPECT_EQ(toSize(b->BmpSize()).width, 20);
    EXPECT_EQ(toSize(b->BmpSize()).height, 20);
    canvas->clear();
    b->PaintBitmap();
    auto images = drawnIn(b->BitmapArea(), host::CanvasOp::Kind::image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_THAT(images[0], testing::HasSubstr("-> (0,0,20,19) copy"));
    canvas->clear();
    b->Disable();
    images = drawnIn(b->BitmapArea(), host::CanvasOp::Kind::image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_THAT(images[0], testing::HasSubstr(" or"));
    // Setting the id to 0 and laying out again removes the area.
    b->SetBitmap(Value(0), Value(true));
    EXPECT_FALSE(b->BitmapArea());
}

// Where a plain button puts its bitmap: a square of h - 8 at x = 8 up to a height of 28, 20 x 20
// above it unless the bitmap follows the height, one pixel lower and higher up for the default
// button, a size given for a button without caption cut to the button, and alone it is centred.
TEST_F(PushButtonTest, TheBitmapAreaFollowsTheButtonsHeightCaptionAndDefault) {
    struct Case {
        const char* caption;
        double w, h;
        bool isDefault, autoSize;
        std::vector<int> sizeSet;  // BitmapSize, when given
        int x, y, width, height;
    } cases[] = {
        {"Suchen", 100, 26, false, false, {}, 8, 4, 18, 18},
        {"Suchen", 100, 40, false, false, {}, 8, 10, 20, 20},
        {"Suchen", 100, 40, false, true, {}, 8, 4, 32, 32},
        {"Suchen", 100, 28, true, false, {}, 8, 5, 20, 19},
        {"", 30, 30, false, false, {40, 40}, 4, 4, 22, 22},
        {"", 60, 28, false, false, {}, 20, 4, 20, 20},
        {"Suchen", 100, 28, false, false, {40, 40}, 8, 4, 20, 20},
    };
    double y = 20;
    for (const Case& c : cases) {
        // A caption set empty still gets its shortcut mark; a bitmap button is one never given one.
        auto b = *c.caption ? button(c.caption, 20, y, c.w, c.h)
                            : host::make<vkPushButton>(area(), Value(), Value::array({20, y}),
                                                       Value::array({c.w, c.h}));
        y += c.h + 4;
        b->SetBitmap(Value(2009));
        if (c.isDefault)
            b->SetDefault(true);
        if (c.autoSize)
            b->BitmapAutosize(true);
        if (!c.sizeSet.empty())
            b->BitmapSize(Value::array({c.sizeSet[0], c.sizeSet[1]}));
        b->Create();
        const std::string what = std::string("\"") + c.caption + "\" " + std::to_string(int(c.w)) + "x" +
                                 std::to_string(int(c.h));
        ASSERT_TRUE(b->BitmapArea()) << what;
        EXPECT_EQ(toPoint(b->BmpPos()).x, c.x) << what;
        EXPECT_EQ(toPoint(b->BmpPos()).y, c.y) << what;
        EXPECT_EQ(toSize(b->BmpSize()).width, c.width) << what;
        EXPECT_EQ(toSize(b->BmpSize()).height, c.height) << what;
        host::Rect area = b->BitmapArea()->rectInTopLevel(), face = b->rectInTopLevel();
        EXPECT_EQ(area.x1 - face.x1, c.x) << what;
        EXPECT_EQ(area.width(), c.width) << what;
        EXPECT_EQ(area.height(), c.height) << what;
        b->Destroy();
    }
}

// Where a plain button without bitmap puts its caption: a strip from x = 7 over w - 12 pixels, as
// high as its lines and centred where the button has room for them, else the button less its
// borders from y = 6 (y = 7 for one line).
TEST_F(PushButtonTest, TheTextAreaIsCentredWhereItsLinesFitElseItFillsTheButton) {
    struct Case {
        const char* caption;
        double h;
    } cases[] = {{"Sichern", 28}, {"Sichern", 60}, {"Zeile eins;Zeile zwei", 28}, {"Zeile eins;Zeile zwei", 60}};
    double y = 20;
    for (const Case& c : cases) {
        auto b = button(c.caption, 20, y, 120, c.h);
        y += c.h + 4;
        b->Create();
        const int h = int(c.h), lines = std::string(c.caption).find(';') == std::string::npos ? 1 : 2;
        const int height = lines * b->FontHeight();
        ASSERT_GT(b->FontHeight(), 0);
        const bool fits = h - 12 > height;
        const int top = fits ? (h - height) / 2 : 6 + (lines == 1 ? 1 : 0);
        const std::string what = std::string(c.caption) + " in " + std::to_string(h);
        ASSERT_TRUE(b->TextArea()) << what;
        host::Rect area = b->TextArea()->rectInTopLevel(), face = b->rectInTopLevel();
        EXPECT_EQ(area.x1 - face.x1, 7) << what;
        EXPECT_EQ(area.y1 - face.y1, top) << what;
        EXPECT_EQ(area.width(), 120 - 12) << what;
        EXPECT_EQ(area.height(), fits ? height : h - 12) << what;
        EXPECT_EQ(b->TextArea()->caption(), Value(b->XCaption())) << what;
        b->Destroy();
    }
}

TEST_F(PushButtonTest, AWholeRepaintKeepsTheFocusDotsUnderTheBitmap) {
    host::qt::ensureApplication();
    auto b = button("Sichern", 50, 50, 100, 28);
    b->SetBitmap(Value(2009));
    b->Create();
    show();
    b->SetFocus();
    drain();
    ASSERT_TRUE(b->hasInputFocus());
    // The bitmap area {8, 4, 20 x 20} lies over the rectangle's bottom row (y = 4): the dots beneath
    // it must look like the one at x = 2, beside it.
    host::Image picture = host::qt::render(dialog)->toImage();
    host::Rect r = b->rectInTopLevel();
    std::uint32_t dot = picture.pixelAt(r.x1 + 2, r.y1 + 4);
    ASSERT_NE(dot, picture.pixelAt(r.x1 + 3, r.y1 + 4));
    std::vector<int> lost;
    for (int x = 8; x < 28; x += 2)
        if (picture.pixelAt(r.x1 + x, r.y1 + 4) != dot)
            lost.push_back(x);
    EXPECT_THAT(lost, testing::IsEmpty());
}

TEST(GradotLine, DotsStopBeforeTheEndAndWipingDrawsOneSolidLine) {
    host::HostLockGuard lock;
    struct Case {
        int edge;
        host::PointF from, to;
        std::vector<int> at;  // the stepping coordinate of each dot
    };
    for (const Case& c : {Case{1, {2, 4}, {9, 4}, {2, 4, 6, 8}}, Case{3, {2, 4}, {9, 4}, {3, 5, 7}},
                          Case{1, {9, 4}, {2, 4}, {9, 7, 5, 3}}, Case{2, {2, 4}, {2, 9}, {4, 6, 8}},
                          Case{1, {2, 4}, {2, 4}, {}}}) {
        auto canvas = std::make_shared<host::RecordingCanvas>(host::Size{20, 20});
        host::PS ps(std::make_shared<host::CanvasDevice>(canvas));
        GRADOTLINE(ps, c.edge, c.from, c.to, true);
        std::vector<int> at;
        for (const host::CanvasOp& op : canvas->ops()) {
            EXPECT_EQ(op.from.x, op.to.x);
            EXPECT_EQ(op.from.y, op.to.y);
            at.push_back(c.from.x != c.to.x ? op.from.x : op.from.y);
        }
        EXPECT_EQ(at, c.at) << c.edge << " " << c.from.x << "," << c.from.y;
    }
    auto canvas = std::make_shared<host::RecordingCanvas>(host::Size{20, 20});
    host::PS ps(std::make_shared<host::CanvasDevice>(canvas));
    GRADOTLINE(ps, 1, {2, 4}, {9, 4}, false);
    EXPECT_EQ(canvas->lines(), std::vector<std::string>{"line c15 (2,4)-(9,4)"});
}

}  // namespace
