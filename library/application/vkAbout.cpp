// The about box: its parts, geometry, picture and modal loop.

#include "library/application/vkAbout.h"

#include <algorithm>
#include <cmath>

#include "library/application/vkConfirmBox_layout.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/ps.h"
#include "platform/gui/focus.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/push_button.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/static.h"

namespace {

// The host's national-language texts the box takes its fonts from: 119 and 108 joined name the
// program line's font, 118 the box's.
constexpr const char* kNationText108 = "Helvetica";
constexpr const char* kNationText118 = "8.Helvetica";
constexpr const char* kNationText119 = "12.";

// The text column that fits the box at its first width of 250; Create widens the box by whatever a
// text needs beyond it.
constexpr double kMinTextWidth = 216;
constexpr int kFace = 15;
constexpr int kTextCentred = 5;
constexpr int kTextWrapped = 16385;

// Size and face joined: "12." and "Helvetica" give "12.Helvetica".
std::string programFont() {
    return std::string(kNationText119) + kNationText108;
}

// Measures in a presentation space of its own, so the width is known before any static exists.
double textWidth(const std::string& font, const std::string& text) {
    host::PS ps;
    ps.setFontCompoundName(font);
    host::TextBox box = ps.queryTextBox(text);
    // Upper right minus upper left, and a pixel each side.
    return box[2].x - box[0].x + 2;
}

// The static is initialised but not created; the caller does that. A caption is passed on for text
// statics only.
std::shared_ptr<host::Static> makeStatic(const std::shared_ptr<host::Window>& parent, host::PointF pos,
                                         host::SizeF size, int type, const std::string& caption,
                                         int options) {
    auto s = host::make<host::Static>();
    s->type(type);
    if (type == host::kStaticText)
        s->setCaption(caption);
    s->options(options);
    s->init(parent, {}, pos, size);
    return s;
}

}  // namespace

const host::Class& VKABOUT() {
    static const host::Class kClass("vkAbout", {&hostDialogClass()});
    return kClass;
}

const host::Class& vkAbout::classObject() const {
    return VKABOUT();
}

vkAbout::vkAbout() {
    init(host::AppDesktop(), host::SetAppWindow(), {0, 0}, {250, 280}, {}, false);
    taskList(false);
    minButton(false);
    maxButton(false);
    border(4);
}

// Here and in the accessors below, an argument of another type leaves the setting alone. So
// VKABOUTBOX can pass its arguments on unchecked, and a call without one just reads.
std::string vkAbout::Program(const host::Value& v) {
    return host::swapSetting(cProgram, v.isText(), v.text());
}
std::string vkAbout::Version(const host::Value& v) {
    return host::swapSetting(cVersion, v.isText(), v.text());
}
std::string vkAbout::Copyright(const host::Value& v) {
    return host::swapSetting(cCopyright, v.isText(), v.text());
}
std::string vkAbout::Misc(const host::Value& v) {
    return host::swapSetting(cMisc, v.isText(), v.text());
}
int vkAbout::Bitmap(const host::Value& v) {
    return host::swapSetting(nBitmap, v.isNumber(), int(v.number()));
}
std::string vkAbout::ResourceDll(const host::Value& v) {
    return host::swapSetting(cDll, v.isText(), v.text());
}
bool vkAbout::AsModal(const host::Value& v) {
    return host::swapSetting(lModal, v.isLogical(), v.logical());
}
bool vkAbout::WantToClose(const host::Value& v) {
    return host::swapSetting(lExit, v.isLogical(), v.logical());
}
bool vkAbout::AutoScale(const host::Value& v) {
    return host::swapSetting(lAutoScale, v.isLogical(), v.logical());
}

// The texts and the picture number must be set before this call, as they are measured and copied
// into the parts here. A second call on a created box does nothing.
void vkAbout::Create() {
    if (status() == 1)
        return;
    create();
    setFontCompoundName(programFont());
    double tw = textWidth(programFont(), cProgram);
    setFontCompoundName(kNationText118);
    for (const std::string* text : {&cVersion, &cCopyright, &cMisc})
        tw = std::max(tw, textWidth(kNationText118, *text));
    // With a widest text of 300, the box grows by 300 - 216 = 84, from 250 to 334, and every text
    // static becomes 300 wide. Narrower texts keep the 216 column.
    if (tw > kMinTextWidth)
        setSize({currentSize().width + tw - kMinTextWidth, currentSize().height});
    else
        tw = kMinTextWidth;

    auto area = drawingArea();
    // Positions count from the lower left corner: the program line at 204 is the top part, the
    // button at 12 the bottom one.
    oProg = makeStatic(area, {16, 204}, {tw, 24}, host::kStaticText, cProgram, kTextCentred);
    oProg->setFontCompoundName(programFont());
    oVersion = makeStatic(area, {16, 185}, {tw, 12}, host::kStaticText, cVersion, kTextCentred);
    oCRight = makeStatic(area, {16, 122}, {tw, 54}, host::kStaticText, cCopyright, kTextWrapped);
    oLine = makeStatic(area, {16, 120}, {tw, 2}, host::kStaticLine, "", 0);
    oMisc = makeStatic(area, {16, 60}, {tw, 48}, host::kStaticText, cMisc, kTextWrapped);
    pbCancel = host::make<host::PushButton>();
    pbCancel->setCaption("Ok");
    pbCancel->init(area, {}, {86, 12}, {67, 24});
    // The button belongs to the box and holds these blocks. A strong pointer in them would keep
    // the box alive through its own child.
    std::weak_ptr<host::Window> weak = selfWindow();
    auto self = [weak] { return std::dynamic_pointer_cast<vkAbout>(weak.lock()); };
    pbCancel->setSlot(host::Slot::activate, host::Block([self](const host::Args&) {
                          if (auto box = self())
                              box->lExit = true;
                          return host::Value();
                      }));
    pbCancel->setSlot(host::Slot::keyboard, host::Block([self](const host::Args& args) {
                          double key = host::arg(args, 0).number();
                          if (auto box = self(); box && (key == host::key::kEnter || key == host::key::kEsc))
                              box->lExit = true;
                          return host::Value();
                      }));
    // Comes before the picture is added: CalcBmpPos widens the box evenly around the position
    // found here.
    Center();
    for (const auto& part : {oProg, oVersion, oCRight, oLine, oMisc})
        part->create();
    pbCancel->create();
    if (nBitmap > 0)
        CalcBmpPos();
    // Centred over a main window that stands low, past the screen's edge or on the second monitor,
    // it would come up under a task bar or off the monitor the user looks at, its button out of
    // reach: it keeps to the free part of the main window's monitor.
    keepOnDesktop(std::static_pointer_cast<host::Dialog>(selfWindow()),
                  host::screenAreaOf(std::dynamic_pointer_cast<host::Window>(GETAPP())).work);
}

// Centres on the main window's drawing area, or on the whole window if it is no dialog. With the
// window at x 100, its area at 4 and 800 wide, a box of 250 goes to 100 + 4 + 275 = 379. Without a
// main window the box stays where it is.
void vkAbout::Center() {
    auto app = std::dynamic_pointer_cast<host::Window>(GETAPP());
    if (!app)
        return;
    host::PointF a = app->currentPos();
    host::PointF p{0, 0};
    host::SizeF s = app->currentSize();
    if (auto* dialog = dynamic_cast<host::Dialog*>(app.get())) {
        p = dialog->drawingArea()->currentPos();
        s = dialog->drawingArea()->currentSize();
    }
    host::SizeF b = currentSize();
    setPos(
        {a.x + p.x + std::trunc((s.width - b.width) / 2), a.y + p.y + std::trunc((s.height - b.height) / 2)});
}

// Moves only the direct children of the drawing area; the canvas lies in the frame and goes along
// with it.
void vkAbout::ChangePos(host::PointF offset) {
    for (const auto& child : drawingArea()->childList()) {
        host::PointF p = child->currentPos();
        child->setPos({p.x + offset.x, p.y + offset.y});
    }
}

// Makes room for the picture on the left. For a canvas 200 wide, fw is 212: the box moves left by
// 106, grows by 216, and the texts shift from x 16 to 228. Needs the parts that Create has made.
void vkAbout::CalcBmpPos() {
    auto area = drawingArea();
    oFrame = makeStatic(area, {12, 0}, {204, 210}, host::kStaticRaisedBox, "", 0);
    oFrame->create();
    oCanvas = makeStatic(oFrame, {2, 2}, {200, 206}, host::kStaticText, "", 0);
    oCanvas->create();
    host::SizeF c = oCanvas->currentSize();
    double fw = c.width + 12;
    host::PointF pos = currentPos();
    setPos({pos.x - fw / 2, pos.y}, host::Repaint::no);
    setSize({currentSize().width + fw + 4, currentSize().height}, host::Repaint::yes);
    // This shifts the frame too, which is why it is set back to x 12 below.
    ChangePos({fw, 0});
    oFrame->setSize({c.width + 4, c.height + 4});
    host::PointF prog = oProg->currentPos();
    // Lines up the frame's top edge with that of the program line: 204 + 24 - 210 puts its bottom
    // at 18.
    oFrame->setPos({12, prog.y + oProg->currentSize().height - (c.height + 4)});

    // Kept as a member, with the bitmap, because ShowBitmap draws from both at each paint.
    oPS = host::make<host::PS>(oCanvas->device());
    oPS->setAreaColor(kFace);
    oBitmap = host::make<host::Bitmap>();
    oBitmap->load(cDll, nBitmap);
    std::weak_ptr<host::Window> weak = selfWindow();
    oCanvas->setSlot(host::Slot::paint, host::Block([weak](const host::Args&) {
                         if (auto box = std::dynamic_pointer_cast<vkAbout>(weak.lock()))
                             box->ShowBitmap();
                         return host::Value();
                     }));
}

void vkAbout::ShowBitmap() {
    // Destroy lets go of the bitmap and the presentation space, so a paint arriving after it ends
    // here.
    if (!oCanvas || !oBitmap || !oPS)
        return;
    host::SizeF c = oCanvas->currentSize();
    // Filled first, so the margin and the room beside the picture get the face colour, even when
    // the bitmap has no size.
    oPS->box({0, 0}, {c.width, c.height}, host::kBoxFill);
    double xw = oBitmap->xSize(), yh = oBitmap->ySize();
    if (xw <= 0 || yh <= 0)
        return;
    // The room inside a one-pixel margin. Fitting by the smaller of the two scales keeps every
    // picture inside the canvas, square ones included.
    double roomW = c.width - 2, roomH = c.height - 2;
    double w = xw, h = yh;
    if (lAutoScale) {
        // In a canvas of 200 by 206 the room is 198 by 204. A picture of 100 by 50 gets the
        // smaller of 1.98 and 4.08, becomes 198 by 99 and is drawn at x 1, y 53.5.
        double scale = std::min(roomW / xw, roomH / yh);
        w = xw * scale;
        h = yh * scale;
    }
    // An unscaled picture larger than the room starts at the margin instead of at a negative
    // offset.
    double x = 1 + (w < roomW ? (roomW - w) / 2 : 0);
    double y = 1 + (h < roomH ? (roomH - h) / 2 : 0);
    oBitmap->draw(*oPS, host::RectF{x, y, x + w - 1, y + h - 1}, host::RectF{0, 0, xw, yh}, {}, 3);
}

void vkAbout::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    // The modal loop in Show watches this flag, so closing the window ends the loop just as the
    // button does.
    if (code == host::event::kClose)
        lExit = true;
    host::Dialog::handleEvent(code, mp1, mp2);
}

void vkAbout::Show() {
    if (status() != 1)
        return;
    // Holds the box until the end of the call, since Destroy may drop the last other reference to
    // it.
    auto keep = std::static_pointer_cast<vkAbout>(shared_from_this());
    if (!lModal) {
        show();
        host::SetAppFocus(keep);
        host::SetAppFocus(pbCancel);
        return;
    }
    std::shared_ptr<host::Window> before;
    {
        // The inner block ends the modal state before the box is destroyed and the focus handed
        // back.
        host::ModalLoop loop([this](int state) { setModalState(state); }, host::kApplicationModal);
        show();
        before = host::SetAppFocus(pbCancel);
        // Cleared so that a flag left from an earlier click or close does not end the loop at
        // once.
        lExit = false;
        // The loop also ends when the box is destroyed from outside, which sets no flag.
        loop.run(*this, [this] { return lExit; });
    }
    Destroy();
    // Lets waiting events be handled before the focus goes back.
    YIELDEVENTLOOP();
    // The window that had the focus may have gone while the box ran.
    if (before && before->status() == 1)
        host::SetAppFocus(before);
}

void vkAbout::Destroy() {
    if (oBitmap) {
        oBitmap->destroy();
        oBitmap.reset();
    }
    oPS.reset();
    destroy();
}

// A modal box is already closed and destroyed when it is returned. Any other comes back created
// but not yet shown, and the caller has to call Show.
std::shared_ptr<vkAbout> VKABOUTBOX(const host::Value& cTitle, const host::Value& cProgram,
                                    const host::Value& cVersion, const host::Value& cCopyright,
                                    const host::Value& cMisc, const host::Value& nBitmap,
                                    const host::Value& cDll, const host::Value& lModal) {
    auto box = host::make<vkAbout>();
    box->title(cTitle.isText() ? cTitle.text() : std::string());
    box->Program(cProgram);
    box->Version(cVersion);
    box->Copyright(cCopyright);
    box->Misc(cMisc);
    box->Bitmap(nBitmap);
    box->ResourceDll(cDll);
    box->AsModal(lModal);
    box->Create();
    if (box->AsModal())
        box->Show();
    return box;
}
