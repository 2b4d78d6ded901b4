// Layout of the inner areas and everything the push button draws.

#include <algorithm>
#include <cmath>

#include "library/controls/vkPbInnerStatic.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/window_access.h"
#include "platform/core/literal.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/gui/static.h"

namespace {

// Lays out a button's bitmap area and text area and draws its bitmap, frame and focus rectangle.
// CalcBmpPos has to run before CalcTxtPos, because the text starts to the right of the stored
// bitmap position and size, and a tab rider may take a new width in either step. Both make their
// area when needed and destroy it when the bitmap or caption is gone. Frame, bitmap and focus
// drawing work on a locked presentation space that is unlocked after use. Coordinates start at the
// bottom left, so a larger y lies further up.
constexpr int kLight = 0, kDark = 1, kShadow = 8, kFace = 15;
constexpr int kOptionsCentred = 16389, kOptionsOneLine = 5, kOptionsLines = 16384;

// The value must be an array with more than i elements; neither is checked here.
double at(const host::Value& a, int i) {
    return (*a.array())[std::size_t(i)].number();
}

host::Value pair(double a, double b) {
    return host::Value::array({a, b});
}

// Int of the runtime: cuts towards zero.
double cut(double v) {
    return std::trunc(v);
}

// Sets the colour anew for each line, so the frame code can mix colours in any order. It holds the
// space by reference and must not outlive it.
struct Lines {
    host::PS& ps;
    void operator()(int color, host::PointF from, host::PointF to) const {
        ps.setLineAttributes({host::Value(color), {}, {}, host::Value(0)});
        ps.drawLine(from, to);
    }
};

}  // namespace

// Without a bitmap the area is dropped but aBmpPos and aBmpSize keep their old values, so later
// steps have to test hBitmap before they use them.
void vkPushButton::CalcBmpPos() {
    double m = dwRand + 2;
    if (hBitmap == 0) {
        if (oBmpArea) {
            oBmpArea->Hide();
            oBmpArea->Destroy();
            oBmpArea.reset();
        }
        return;
    }
    double w = currentSize().width, h = currentSize().height;
    bool noCaption = cCaption.empty();
    bool sizeSet = at(aBmpSizeSet, 0) > 0 && at(aBmpSizeSet, 1) > 0 && noCaption;
    if (lTabRider) {
        double xr = nXRand.number(), yr = nYRand.number();
        // The fixed width is tested first: such a rider keeps its width even without a caption,
        // while a free one becomes three times as wide as it is high.
        if (lFixWidth) {
            aBmpPos = pair(xr, yr - 1);
        } else if (noCaption) {
            setSize({3 * h, h});
            w = currentSize().width;
            h = currentSize().height;
            aBmpPos = pair(h, yr);
        } else {
            aBmpPos = pair(2 * xr, yr - 1);
        }
        // The y chosen above is replaced by a centred one. With a height of 24 and nYRand 2 the
        // bitmap is 18 by 16 and y is (24 - 16) / 2 = 4.
        aBmpSize = pair(h - 2 - 2 * yr, h - 4 - 2 * yr);
        (*aBmpPos.array())[1] = cut((h - at(aBmpSize, 1)) / 2);
    } else {
        if (dwStyle == 0) {
            // With dwRand at 6, m is 8: a button 28 or 40 high gets a 20 by 20 bitmap, unless
            // lBmpAutoSize makes it 32 by 32 at height 40.
            if (sizeSet)
                aBmpSize = pair(std::min(at(aBmpSizeSet, 0), w - m), std::min(at(aBmpSizeSet, 1), h - m));
            else if (!lBmpAutoSize && h > 28)
                aBmpSize = pair(28 - m, 28 - m);
            else
                aBmpSize = pair(h - m, h - m);
            // The default button's bitmap loses a row and starts one higher: at height 28 it is 19
            // high and y is cut(4.5) + 1 = 5.
            if (lDefault)
                (*aBmpSize.array())[1] = at(aBmpSize, 1) - 1;
        } else {
            if (sizeSet)
                aBmpSize = pair(std::min(at(aBmpSizeSet, 0), w - 2 * m), std::min(at(aBmpSizeSet, 1), h - m));
            else
                aBmpSize = pair(w - 2 * m, h - m);
        }
        aBmpPos = pair(m, cut((h - at(aBmpSize, 1)) / 2) + (lDefault ? 1 : 0));
        if (noCaption)
            (*aBmpPos.array())[0] = cut((w - at(aBmpSize, 0)) / 2);
    }
    if (oBmpArea) {
        oBmpArea->setPosAndSize(toPoint(aBmpPos), toSize(aBmpSize));
    } else {
        auto self = std::static_pointer_cast<vkPushButton>(shared_from_this());
        oBmpArea = host::make<vkPbInnerStatic>(self, aBmpPos, aBmpSize);
        // The area keeps this block and the button keeps the area, so a strong pointer here would
        // let the button keep itself alive.
        std::weak_ptr<vkPushButton> weak = self;
        oBmpArea->setSlot(host::Slot::paint, host::Block([weak](const host::Args&) {
                              if (auto button = weak.lock())
                                  button->paintBitmapArea();
                              return host::Value();
                          }));
        oBmpArea->Create();
    }
    PaintBitmap();
}

void vkPushButton::CalcTxtPos() {
    if (cCaption.empty()) {
        if (oTxtArea) {
            oTxtArea->Hide();
            oTxtArea->Destroy();
            oTxtArea.reset();
        }
        return;
    }
    if (lTabRider) {
        layoutRiderText();
        return;
    }
    // The line height must be known before placeTextArea multiplies it by the number of lines;
    // "Save;all" counts as 2.
    measureFontHeight();
    int lines = int(std::count(cCaption.begin(), cCaption.end(), ';')) + 1;
    if (!oTxtArea)
        makeTextArea(lines);
    placeTextArea(lines);
}

// Unless the width is fixed, the text decides how wide the rider is: with nXRand 4, no bitmap and
// a text 50 wide, the text starts at 8 and the rider becomes 8 + 50 + 4 = 62 wide.
void vkPushButton::layoutRiderText() {
    double w = currentSize().width, h = currentSize().height;
    double xr = nXRand.number(), yr = nYRand.number();
    host::Value p =
        hBitmap != 0 && oBmpArea ? pair(at(aBmpPos, 0) + at(aBmpSize, 0) + xr + 2, yr) : pair(xr + 4, yr);
    // A new layout replaces the area of the last one instead of stacking a second text over it.
    if (oTxtArea)
        oTxtArea->Destroy();
    auto self = std::static_pointer_cast<vkPushButton>(shared_from_this());
    oTxtArea = host::make<vkPbInnerStatic>(self, p, lFixWidth ? pair(w, h - 2 - 2 * yr) : host::Value(), aPP);
    if (!lFixWidth)
        oTxtArea->autoSize(true);
    oTxtArea->options(kOptionsCentred);
    oTxtArea->type(host::kStaticText);
    oTxtArea->setCaption(cCaption);
    oTxtArea->Create();
    keepTextAreaState();
    if (!cFont.empty())
        oTxtArea->setFontCompoundName(cFont);
    host::SizeF t = oTxtArea->currentSize();
    if (!lFixWidth)
        setSize({at(p, 0) + t.width + xr, h});
    aTxtPos = p;
    aTxtSize = pair(t.width, t.height);
    oTxtArea->Show();
}

// If no space can be locked the height stays 0 and the next layout tries again; once it is set, a
// new font is not measured while the value stands.
void vkPushButton::measureFontHeight() {
    if (nFontHeight != 0)
        return;
    std::string font = fontCompoundName();
    if (auto ps = lockPS()) {
        auto fontObject = host::make<host::FontObject>(ps);
        fontObject->create(font);
        host::PS::StateSaver saver(*ps);
        ps->setFont(fontObject);
        // The sample has umlauts for the highest strokes and g and q for the lowest. A box from 12
        // down to -4 gives 16 + 4 = 20 for each line.
        host::TextBox box = ps->queryTextBox("ÄÜWQqg&g~g"_cp);
        unlockPS(ps);
        nFontHeight = int(box[0].y - box[1].y) + 4;
        fontObject->destroy();
    }
}

// The caption stays empty and the place is provisional: CalcTxtPos calls placeTextArea next, which
// sets the final place and the text.
void vkPushButton::makeTextArea(int lines) {
    double w = currentSize().width, h = currentSize().height;
    bool bitmap = hBitmap != 0;
    double d = dwRand / 2;
    host::Value p = bitmap ? pair(at(aBmpPos, 0) + at(aBmpSize, 0) + d, d) : pair(d, d);
    auto self = std::static_pointer_cast<vkPushButton>(shared_from_this());
    oTxtArea = host::make<vkPbInnerStatic>(self, p, pair(w - d - at(p, 0) - 1, h - 2 * d), aPP);
    if (!cFont.empty())
        oTxtArea->setFontCompoundName(cFont);
    oTxtArea->options(bitmap ? (lines == 1 ? kOptionsOneLine : kOptionsLines) : kOptionsCentred);
    oTxtArea->type(host::kStaticText);
    oTxtArea->setCaption("");
    oTxtArea->Create();
    keepTextAreaState();
}

void vkPushButton::placeTextArea(int lines) {
    double w = currentSize().width, h = currentSize().height;
    double r = dwRand;
    bool bitmap = hBitmap != 0;
    double th = lines * nFontHeight;
    host::PointF p;
    host::SizeF size;
    // An item uses half the margin, and its area is not cut to the height of the text: from y it
    // reaches almost to the top edge.
    if (lItem) {
        double d = r / 2;
        double y = d + (lines == 1 ? 1 : 0);
        if (h - 2 * y > th)
            y = cut((h - th) / 2);
        if (bitmap) {
            p = {at(aBmpPos, 0) + at(aBmpSize, 0) + d, y};
            size = {w - d - p.x - 1, h - y - 3};
        } else {
            p = {d, y};
            size = {w - r, h - y - 2};
        }
    } else {
        // With dwRand 6 and height 40, one line of 16 fits into the free 28 and is centred at y
        // 12; two lines need 32, so the area is cut to 28 and y stays 6.
        double y = r + (lines == 1 ? 1 : 0);
        if (h - 2 * r > th)
            y = cut((h - th) / 2);
        else
            th = h - 2 * r;
        // A bitmap at 8 that is 20 wide puts the text at 34; in a button 100 wide that leaves 100
        // - 6 - 34 - 1 = 59.
        if (bitmap) {
            p = {at(aBmpPos, 0) + at(aBmpSize, 0) + r, y};
            size = {w - r - p.x - 1, th};
        } else {
            p = {r + 1, y};
            size = {w - 2 * r, th};
        }
    }
    if (!cFont.empty())
        oTxtArea->setFontCompoundName(cFont);
    oTxtArea->setPosAndSize(p, size, host::Repaint::no);
    oTxtArea->setCaption(cXCaption);
    oTxtArea->setColorFG(nTextColor);
    oTxtArea->Show();
}

// A text area made after the button was disabled (the first layout, or a new one for a changed
// caption) is disabled too, so that the caption shows the button takes no input.
void vkPushButton::keepTextAreaState() {
    if (oTxtArea && !isEnabled())
        oTxtArea->disable();
}

// The bitmap is loaded for each drawing and freed again, so a changed hBitmap shows at the next
// call. It is stretched to the area, one row short of its height.
void vkPushButton::PaintBitmap() {
    if (!oBmpArea || hBitmap == 0)
        return;
    auto ps = oBmpArea->lockPS();
    if (!ps)
        return;
    // A bitmap missing from the resources draws nothing rather than whatever the area held.
    host::Bitmap bitmap;
    if (bitmap.load("", hBitmap)) {
        host::RectF target{0, 0, at(aBmpSize, 0), at(aBmpSize, 1) - 1};
        host::RectF source{0, 0, double(bitmap.xSize()), double(bitmap.ySize())};
        if (isEnabled())
            bitmap.draw(*ps, target, source, host::kRopSourceCopy, 3);
        else
            bitmap.draw(*ps, target, source, host::kRopSourcePaint);
        bitmap.destroy();
    }
    oBmpArea->unlockPS(ps);
    oBmpArea->show();
}

// Only hands colour and caption to the area, which keeps the place that the last CalcTxtPos gave
// it.
void vkPushButton::PaintText() {
    if (!oTxtArea || cXCaption.empty())
        return;
    oTxtArea->setColorFG(nTextColor);
    oTxtArea->setCaption(cXCaption);
}

void vkPushButton::PaintFrame(const host::Value& lDown, const host::Value& lErase) {
    if (status() != 1 || dwStyle == 1 || lTabRider)
        return;
    double w = currentSize().width, h = currentSize().height;
    auto ps = lockPS();
    if (!ps)
        return;
    if (lErase.isLogical() && lErase.logical()) {
        ps->setAreaAttributes({host::Value(kFace), host::Value(kFace), {}, {}, {}});
        ps->box({0, 0}, {w, h}, host::kBoxFill);
    }
    Lines line{*ps};
    bool down = lDown.isLogical() ? lDown.logical() : lPressed;
    if (nSwitchMode == 1)
        down = false;
    else if (nSwitchMode == 2)
        down = true;
    // Styles 2 and 3 look the same pressed or not: 2 is raised, with light at the left and top,
    // and 3 is sunken, with the two colours exchanged.
    if (dwStyle == 2) {
        line(kShadow, {0, 1}, {w, 1});
        line(kShadow, {w - 1, 1}, {w - 1, h - 2});
        line(kLight, {0, 1}, {0, h - 1});
        line(kLight, {0, h - 1}, {w - 1, h - 1});
    } else if (dwStyle == 3) {
        line(kShadow, {0, 1}, {0, h - 1});
        line(kShadow, {0, h - 1}, {w - 1, h - 1});
        line(kLight, {0, 1}, {w, 1});
        line(kLight, {w - 1, 1}, {w - 1, h - 1});
    } else if (dwStyle == 0 && !down) {
        // On the default button 3 leaves room for the extra dark outline, so the light left column
        // moves from x 0 to x 1.
        double k = lDefault ? 3 : 2;
        // The face colour goes first to wipe the shadow that a pressed frame left in column 1 and
        // row h - 2, so a change of state needs no full erase.
        line(kFace, {1, 3}, {1, h - 2});
        line(kFace, {1, h - 2}, {w - 3, h - 2});
        line(kDark, {0, 1}, {w, 1});
        line(kDark, {w - 1, 1}, {w - 1, h - 1});
        if (lDefault) {
            line(kDark, {w - 1, h - 1}, {0, h - 1});
            line(kDark, {0, h - 1}, {0, 1});
            line(kDark, {1, 2}, {w - 1, 2});
            line(kDark, {w - 2, 2}, {w - 2, h - 2});
        }
        line(kShadow, {k - 1, k}, {w - k, k});
        line(kShadow, {w - k, k}, {w - k, h - k});
        line(kLight, {w - k, h - k + 1}, {k - 1, h - k + 1});
        line(kLight, {k - 2, h - k + 1}, {k - 2, k});
    } else if (dwStyle == 0 && nSwitchMode == 2) {
        // Wipes row 2 and column w - 2, where the raised frame has its shadow, before the sunken
        // edges are drawn.
        line(kFace, {1, 2}, {w - 2, 2});
        line(kFace, {w - 2, 2}, {w - 2, h - 2});
        line(kDark, {0, 1}, {0, h - 1});
        line(kDark, {0, h - 1}, {w - 1, h - 1});
        line(kShadow, {1, 3}, {1, h - 2});
        line(kShadow, {1, h - 2}, {w - 3, h - 2});
        line(kLight, {0, 1}, {w, 1});
        line(kLight, {w - 1, 1}, {w - 1, h + 1});
    } else if (dwStyle == 0) {
        double k = lDefault ? 3 : 2;
        // On the default button this wipes the raised shadow at row 3 and column w - 3; with k at
        // 2 the shadow ring below covers these lines again.
        line(kFace, {k - 1, k}, {w - k, k});
        line(kFace, {w - k, k}, {w - k, h - k});
        line(kDark, {0, 1}, {w, 1});
        line(kDark, {w - 1, 1}, {w - 1, h - 1});
        line(kDark, {w - 1, h - 1}, {0, h - 1});
        line(kDark, {0, h - 1}, {0, 1});
        line(kShadow, {1, 2}, {w - 2, 2});
        line(kShadow, {w - 2, 2}, {w - 2, h - 2});
        line(kShadow, {w - 2, h - 2}, {1, h - 2});
        line(kShadow, {1, h - 2}, {1, 2});
    }
    unlockPS(ps);
}

// The focus rectangle's bottom row runs under the bitmap area, a child that paints after the button:
// repainted alone, the area would cover the dots that the button's own paint drew before it.
void vkPushButton::paintBitmapArea() {
    PaintBitmap();
    if (status() == 1 && isPlain() && hasInputFocus())
        drawFocusRect(true, {});
}

void vkPushButton::PaintFocusFrame(bool lFocus, const std::shared_ptr<host::PS>& psArg) {
    if (status() != 1)
        return;
    drawFocusRect(lFocus, psArg);
    // The parent takes part only if it implements FocusFramePainter and lFocusFrame is set; it
    // gets element 0 of aFocusFrame for a gained focus and element 2 for a lost one.
    if (auto* painter = dynamic_cast<FocusFramePainter*>(GetParent().get()); painter && lFocusFrame)
        painter->PaintFocusFrame(shared_from_this(), (*aFocusFrame.array())[lFocus ? 0 : 2]);
}

// On a plain button of 100 by 28 with dwRand 6 the dots run from (2, 4) to (96, 25). On the
// default button they run from (3, 5) to (95, 24), one step further in to clear its extra outline.
void vkPushButton::drawFocusRect(bool lFocus, const std::shared_ptr<host::PS>& psArg) {
    double w = currentSize().width, h = currentSize().height, r = dwRand;
    double left, bottom, right, top;
    if (lTabRider) {
        left = r / 2 - 1, bottom = 1, right = w - r / 2, top = h - r / 2 + 1;
    } else if (!lDefault) {
        left = r / 2 - 1, bottom = r / 2 + 1, right = w - r / 2, top = h - r / 2 + 1;
    } else {
        left = r / 2, bottom = r / 2 + 2, right = w - r / 2 - 1, top = h - r / 2;
    }
    // Without a space there is nothing to draw on; the caller still asks the parent for its frame.
    std::shared_ptr<host::PS> ps = psArg ? psArg : lockPS();
    // Only a space locked here is unlocked here; one that was passed in stays with the caller.
    if (ps) {
        GRADOTLINE(*ps, 1, {left, bottom}, {right - 1, bottom}, lFocus);
        GRADOTLINE(*ps, 2, {right - 1, bottom}, {right - 1, top - 1}, lFocus);
        GRADOTLINE(*ps, 3, {left, top - 1}, {right - 1, top - 1}, lFocus);
        GRADOTLINE(*ps, 4, {left, bottom}, {left, top - 1}, lFocus);
        if (!psArg)
            unlockPS(ps);
    }
}
