/*
 * Draws a tool bar cell and turns a mouse click on it into a command. Events arrive in
 * handleEvent: a press and the release after it change the frame and, for a switch, its mode, and
 * the release ends in Activate, which looks up the cell's id among the bar's rows. Drawing goes
 * through a ps locked for each call; PaintFrame and RemoveFrame both end in frameLines, which also
 * keeps lFramed. The message table at the end offers the methods by name and leaves other names to
 * vkStatic.
 */
#include "library/bars/vkTbButton.h"

#include "library/bars/vkMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/ps.h"

namespace {

using host::Value;

// kFace is also the mark by which frameLines tells taking a frame away from drawing one.
constexpr int kLight = 0, kDark = 8, kFace = 15;

}  // namespace

const host::Class& VKTBBUTTON() {
    static const host::Class kClass("vkTbButton", {&VKSTATIC(), &VKTOOLTIP()});
    return kClass;
}

const host::Class& vkTbButton::classObject() const {
    return VKTBBUTTON();
}

vkTbButton::vkTbButton(const Value& toolbar, const Value& id, const Value& aPos, const Value& aSize,
                       const Value& cTooltip, const Value& separator)
    : vkStatic(toolbar, Value(), aPos, aSize, Value(), false) {
    type(host::kStaticText);
    // A toolbar that is no object leaves the weak pointer empty, and Activate then does nothing.
    if (toolbar.isObject())
        oToolbar = toolbar.object();
    wID = id.isNumber() ? int(id.number()) : 0;
    if (cTooltip.isText())
        vkTooltip::Tooltip(cTooltip.text());
    lSeparator = separator.isLogical() && separator.logical();
}

void vkTbButton::Create(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&) {
    vkStatic::Create();
    if (!lSeparator)
        setPointer("", 2500, 1);
    // The bar sets a switch's mode before it calls Create, so the starting frame is drawn here.
    if (nSwitchMode == 1 || nSwitchMode == 2)
        PaintFrame(nSwitchMode);
}

void vkTbButton::Activate() {
    if (lSeparator)
        return;
    auto bar = std::dynamic_pointer_cast<vkToolBar>(oToolbar.lock());
    if (!bar)
        return;
    // The bar makes its scroll buttons with ids 249 and 250 and keeps no row for them, so they are
    // dealt with before the rows are searched.
    if (wID == 249 || wID == 250) {
        bar->Repaint(wID);
        return;
    }
    // The first row with this id decides. If it has no callable the search ends, and the bar's
    // menu, if there is one, gets the id instead.
    for (const Value& row : *bar->aTbButton) {
        const host::Array& r = *row.array();
        if (r[0].isNumber() && r[0].number() == wID) {
            if (r[2].isBlock()) {
                // The row may be replaced by the action itself; hold the callable while it runs.
                host::Block action = r[2].block();
                action(Value(wID), Value(nSwitchMode));
                return;
            }
            break;
        }
    }
    if (auto* menu = dynamic_cast<vkMenu*>(bar->Menu().get()))
        menu->Activate(Value(wID));
}

void vkTbButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // Keeps the button alive to the end of the call: the command run by Activate may drop the
    // bar's row, and vkStatic::handleEvent still uses this object afterwards.
    auto keep = shared_from_this();
    if (!lSeparator && code == host::event::kLeftDown) {
        lPressed = true;
        // Only an ordinary button sinks on the press; a switch waits for the release to change its
        // frame.
        if (nSwitchMode == 0)
            PaintFrame(2);
    } else if (!lSeparator && code == host::event::kLeftUp && lPressed) {
        lPressed = false;
        // A switch flips between 1 and 2 before Activate runs, so the callable gets the new mode:
        // a click in mode 1 paints the sunken frame and passes 2.
        if (nSwitchMode == 1) {
            PaintFrame(2);
            nSwitchMode = 2;
        } else if (nSwitchMode == 2) {
            PaintFrame(1);
            nSwitchMode = 1;
        } else {
            PaintFrame(2);
        }
        Activate();
    } else if (code == host::event::kPaint && status() == 1 && isShowing()) {
        PaintBitmap();
        if (!lSeparator && (nSwitchMode == 1 || nSwitchMode == 2))
            PaintFrame(nSwitchMode);
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

void vkTbButton::Hide(const Value&) {
    vkStatic::Hide();
    if (nSwitchMode != 0)
        RemoveFrame();
}

// Draws the four edges of the cell. The first colour goes to the left edge and the one at h - 1,
// the second to the right edge and the one at y 0; kFace as the first paints all four alike.
// Without a ps nothing is drawn and lFramed keeps its value.
void vkTbButton::frameLines(int first, int second) {
    auto ps = lockPS();
    if (!ps)
        return;
    host::SizeF s = currentSize();
    double w = s.width, h = s.height;
    auto line = [&](int color, host::PointF from, host::PointF to) {
        ps->setLineAttributes({Value(color), {}, {}, {}});
        ps->drawLine(from, to);
    };
    if (first == kFace) {
        line(kFace, {0, 0}, {w, 0});
        line(kFace, {w - 1, 0}, {w - 1, h});
        line(kFace, {0, 0}, {0, h - 1});
        line(kFace, {0, h - 1}, {w - 1, h - 1});
    } else {
        line(first, {0, 1}, {0, h - 1});
        line(first, {0, h - 1}, {w - 1, h - 1});
        line(second, {0, 0}, {w, 0});
        line(second, {w - 1, 0}, {w - 1, h});
    }
    unlockPS(ps);
    lFramed = first != kFace;
}

void vkTbButton::PaintFrame(const Value& nKind) {
    if (lSeparator)
        return;
    bool sunken = nKind.isNumber() && nKind.number() == 2;
    sunken ? frameLines(kDark, kLight) : frameLines(kLight, kDark);
}

void vkTbButton::RemoveFrame() {
    if (lSeparator)
        return;
    frameLines(kFace, kFace);
}

Value vkTbButton::SetCaption(const Value& nBitmap) {
    return host::swapSetting(hBmp, nBitmap.isNumber(), nBitmap);
}

std::string vkTbButton::SetTooltip(const Value& cText) {
    return vkTooltip::Tooltip(cText.isText() ? std::optional(cText.text()) : std::nullopt);
}

void vkTbButton::PaintBitmap() {
    auto ps = lockPS();
    if (!ps)
        return;
    host::SizeF s = currentSize();
    // A cell 30 wide has its bitmap drawn from 2 to 26, or to 28 for a separator.
    double inset = lSeparator ? 2 : 4;
    host::Bitmap bitmap;
    // With no number set, or a bitmap that does not load, nothing is drawn, but the ps is still
    // unlocked below.
    if (hBmp.isNumber() && bitmap.load("", int(hBmp.number()))) {
        host::RectF target{2, 2, s.width - inset, s.height - inset};
        host::RectF source{0, 0, double(bitmap.xSize()), double(bitmap.ySize())};
        // A disabled separator keeps its look; only commands grey out.
        if (isEnabled() || lSeparator)
            bitmap.draw(*ps, target, source, host::kRopSourceCopy, 3);
        else
            bitmap.draw(*ps, target, source, host::kRopSourcePaint);
        bitmap.destroy();
    }
    unlockPS(ps);
}

int vkTbButton::SwitchMode(const Value& nMode) {
    if (nMode.isNumber()) {
        double m = nMode.number();
        // A fraction such as 1.5 fails the comparison with its int, and the range is tested before
        // any conversion. Giving the current mode again does not repaint.
        if (m >= 0 && m <= 2 && m == int(m) && int(m) != nSwitchMode) {
            nSwitchMode = int(m);
            PaintFrame(nSwitchMode);
        }
    }
    return nSwitchMode;
}

namespace {

const MessageTable<vkTbButton>& buttonMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkTbButton;
    // Methods without an answer of their own return the button, so messages can be chained.
    auto done = [](T& b) { return Value(b.shared_from_this()); };
    auto tooltip = [](T& b, A a) { return Value(b.SetTooltip(arg(a, 0))); };
    static const MessageTable<vkTbButton> kTable{
        {"Activate",
         [=](T& b, A) {
             b.Activate();
             return done(b);
         }},
        {"PaintFrame",
         [=](T& b, A a) {
             b.PaintFrame(arg(a, 0));
             return done(b);
         }},
        {"RemoveFrame",
         [=](T& b, A) {
             b.RemoveFrame();
             return done(b);
         }},
        {"SetCaption", [](T& b, A a) { return b.SetCaption(arg(a, 0)); }},
        {"SetTooltip", tooltip},
        {"Tooltip", tooltip},
        {"PaintBitmap",
         [=](T& b, A) {
             b.PaintBitmap();
             return done(b);
         }},
        {"Framed", [](T& b, A) { return Value(b.Framed()); }},
        {"SwitchMode", [](T& b, A a) { return Value(b.SwitchMode(arg(a, 0))); }},
        {"Create",
         [=](T& b, A) {
             b.Create();
             return done(b);
         }},
        {"Hide",
         [=](T& b, A) {
             b.Hide();
             return done(b);
         }},
    };
    return kTable;
}

}  // namespace

bool vkTbButton::hasMessage(std::string_view name) const {
    return buttonMessages().find(name) || vkStatic::hasMessage(name);
}

Value vkTbButton::sendMessage(std::string_view name, const host::Args& args) {
    // The button's own table is searched before vkStatic's, in the same order as hasMessage.
    if (const auto* method = buttonMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
