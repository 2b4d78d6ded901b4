// The about box: its geometry with and without a picture, the picture's scaling, the ways it ends,
// and the modeless box.

#include "library/application/vkAbout.h"

#include <cmath>

#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/focus.h"
#include "platform/gui/push_button.h"
#include "platform/gui/static.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

using host::Value;

// Opens about boxes over an application window and checks them in two ways. A modal box blocks
// VKABOUTBOX, so its readings and the input that ends it run in a step queued beforehand, which
// finds the box through this search of the desktop's children. A box made with false as the last
// argument comes back at once, is read directly and is destroyed by the test. The search demands
// status 1, so a box that has ended, with status 0, is passed over.
std::shared_ptr<vkAbout> openAbout() {
    for (const auto& child : host::AppDesktop()->childList())
        if (auto box = std::dynamic_pointer_cast<vkAbout>(child); box && box->status() == 1)
            return box;
    return nullptr;
}

class AboutTest : public BoxTest {
protected:
    std::shared_ptr<host::Dialog> openBox() override { return openAbout(); }

    std::shared_ptr<host::Dialog> app = host::make<host::Dialog>();
    AboutTest() {
        app->init({}, {}, {40, 30}, {700, 500});
        app->create();
        GETAPP(Value(app));
    }
    ~AboutTest() override {
        app->destroy();
        __RESETAPP();
    }

    // The centre of the application's drawing area, where a box of that size stands.
    host::PointF centred(host::SizeF size) {
        // The drawing area's position is relative to the application window, so both positions are
        // added to reach desktop coordinates. Half the spare room is cut to a whole pixel: 443 to
        // spare gives 221.
        host::PointF a = app->currentPos(), p = app->drawingArea()->currentPos();
        host::SizeF s = app->drawingArea()->currentSize();
        return {a.x + p.x + std::trunc((s.width - size.width) / 2),
                a.y + p.y + std::trunc((s.height - size.height) / 2)};
    }
};

TEST_F(AboutTest, ABoxWithoutPictureEndsEveryWayAndGivesTheFocusBack) {
    auto field = host::make<host::PushButton>();
    field->init(app->drawingArea(), {}, {10, 10}, {80, 24});
    field->create();
    // The field takes the focus before the box opens, so that the last check of each case can tell
    // whether the focus came back to it.
    host::SetAppFocus(field);
    drain();
    struct Case {
        const char* name;
        std::function<void(vkAbout&)> end;
    } cases[] = {
        {"Enter", [](vkAbout&) { host::input::key(13); }},
        {"Esc", [](vkAbout&) { host::input::key(27); }},
        {"Ok",
         [](vkAbout& b) {
             host::input::click(b.OkButton(), {10, 10});
         }},
        {"close", [](vkAbout&) { host::input::close(openAbout()); }},
    };
    for (const Case& c : cases) {
        host::SizeF size;
        host::PointF pos;
        std::string version;
        // Starts as true so that the check for no frame fails if the step never ran.
        bool frame = true;
        then([&] {
            auto box = openAbout();
            size = box->currentSize();
            pos = box->currentPos();
            // Stays empty when the program line exists; otherwise it carries the message that the
            // comparison below prints.
            version = box->ProgramLine() ? "" : "no program line";
            frame = box->Frame() != nullptr;
            EXPECT_EQ(host::SetAppFocus(), std::static_pointer_cast<host::Window>(box->OkButton())) << c.name;
            c.end(*box);
        });
        auto box = VKABOUTBOX("Info", "Prog", "Version 1.0", "Zeile 1\rZeile 2", "", 0);
        EXPECT_EQ(box->status(), 0) << c.name;
        EXPECT_EQ(size.width, 250) << c.name;
        EXPECT_EQ(size.height, 280) << c.name;
        EXPECT_EQ(pos.x, centred(size).x) << c.name;
        EXPECT_EQ(pos.y, centred(size).y) << c.name;
        EXPECT_FALSE(frame) << c.name;
        EXPECT_EQ(version, "") << c.name;
        EXPECT_EQ(host::SetAppFocus(), std::static_pointer_cast<host::Window>(field)) << c.name;
        // Empties the queue so that the next case begins with its own step alone.
        steps.clear();
    }
}

TEST_F(AboutTest, AWideTextWidensTheBoxAndEveryStatic) {
    std::string wide(60, 'W');
    auto box = VKABOUTBOX("Info", "Prog", wide, "", "", {}, {}, false);
    host::PS ps;
    ps.setFontCompoundName("8.Helvetica");
    host::TextBox t = ps.queryTextBox(wide);
    // The text's width from two corners of its box, plus 2. It must be measured in the box's font,
    // or the widths below would not match.
    double tw = t[2].x - t[0].x + 2;
    ASSERT_GT(tw, 216);
    // Only the excess over 216 widens the box: a text measuring 300 here would give 250 + 300 -
    // 216 = 334.
    EXPECT_DOUBLE_EQ(box->currentSize().width, 250 + tw - 216);
    int statics = 0;
    for (const auto& child : box->drawingArea()->childList()) {
        if (auto s = std::dynamic_pointer_cast<host::Static>(child)) {
            EXPECT_DOUBLE_EQ(s->currentSize().width, tw);
            ++statics;
        }
    }
    EXPECT_EQ(statics, 5);  // program, version, copyright, the line under it and the further text
    // The button keeps its place in a widened box; it is not centred again.
    EXPECT_DOUBLE_EQ(box->OkButton()->currentPos().x, 86);
    EXPECT_DOUBLE_EQ(box->OkButton()->currentPos().y, 12);
    box->Destroy();
}

TEST_F(AboutTest, APictureMakesRoomAtTheLeftAndIsScaledIntoItsCanvas) {
    auto plain = VKABOUTBOX("Info", "Prog", "1.0", "", "", 0, "", false);
    auto box = VKABOUTBOX("Info", "Prog", "1.0", "", "", 2409, "Devavid.dll", false);
    EXPECT_DOUBLE_EQ(box->currentSize().width, plain->currentSize().width + 216);
    // The box moves left by half of the 212 its contents are shifted, not by half of the 216 it
    // grows.
    EXPECT_DOUBLE_EQ(box->currentPos().x, plain->currentPos().x - 106);
    EXPECT_DOUBLE_EQ(box->ProgramLine()->currentPos().x, 16 + 212);
    EXPECT_DOUBLE_EQ(box->OkButton()->currentPos().x, 86 + 212);
    host::PointF frame = box->Frame()->currentPos();
    EXPECT_DOUBLE_EQ(frame.x, 12);
    EXPECT_DOUBLE_EQ(frame.y + box->Frame()->currentSize().height, 204 + 24);  // level with the program line
    plain->Destroy();

    box->Show();
    drain();
    auto canvas = std::dynamic_pointer_cast<host::RecordingCanvas>(box->canvas());
    ASSERT_TRUE(canvas);
    // Clears the recorded operations first, so the image found belongs to this ShowBitmap call and
    // not to an earlier paint. Without an image the empty rectangle makes the size checks fail.
    auto pictureDrawn = [&] {
        canvas->clear();
        box->ShowBitmap();
        for (const host::CanvasOp& op : canvas->ops())
            if (op.kind == host::CanvasOp::Kind::image)
                return op.rect;
        return host::Rect{};
    };
    // 100 x 100 into a 198 x 204 room: as wide as the room, centred in its height.
    host::Rect scaled = pictureDrawn();
    // The rectangle's corners are both inside it, hence the 1 added to each difference.
    EXPECT_EQ(scaled.x2 - scaled.x1 + 1, 198);
    EXPECT_EQ(scaled.y2 - scaled.y1 + 1, 198);
    box->AutoScale(false);
    host::Rect natural = pictureDrawn();
    EXPECT_EQ(natural.x2 - natural.x1 + 1, 100);
    EXPECT_EQ(natural.y2 - natural.y1 + 1, 100);
    EXPECT_EQ(natural.x1 - scaled.x1, 49);  // (198 - 100) / 2
    EXPECT_EQ(natural.y1 - scaled.y1, 49);  // (204 - 100) / 2 - (204 - 198) / 2
    box->Destroy();
}

TEST_F(AboutTest, AModelessBoxStaysOpenAndReportsTheWishToClose) {
    auto box = VKABOUTBOX("Info", "Prog", "1.0", "", "", 0, "", false);
    box->Show();
    drain();
    EXPECT_EQ(box->status(), 1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->WantToClose());
    // In a modeless box Ok only sets the wish to close; the box stays at status 1 until its owner
    // destroys it.
    host::input::click(box->OkButton(), {10, 10});
    drain();
    EXPECT_TRUE(box->WantToClose());
    EXPECT_EQ(box->status(), 1);
    box->Destroy();
}

// Each property call returns the value held before it, so a change shows only in the next call:
// Bitmap(2101) still answers 0, then Bitmap() answers 2101. A value of the wrong type leaves the
// property as it was. The box needs no Create for this.
TEST_F(AboutTest, PropertiesIgnoreValuesOfAnotherType) {
    auto box = host::make<vkAbout>();
    EXPECT_EQ(box->Program("Vorovoz"), "");
    EXPECT_EQ(box->Program(5), "Vorovoz");
    EXPECT_EQ(box->Program(), "Vorovoz");
    EXPECT_EQ(box->Bitmap("2101"), 0);
    EXPECT_EQ(box->Bitmap(2101), 0);
    EXPECT_EQ(box->Bitmap(), 2101);
    EXPECT_TRUE(box->AutoScale("nein"));
    EXPECT_TRUE(box->AutoScale());
}

}  // namespace
