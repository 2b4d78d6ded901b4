// Laying the riders out in rows and computing the page area.

#include <vector>

#include "library/tabs/object_lists.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/core/literal.h"
#include "platform/gfx/ps.h"

namespace {

using RiderList = std::vector<std::shared_ptr<vkTabRider>>;

std::shared_ptr<vkTabRider> riderIn(const host::Value& v) {
    return v.isObject() ? v.objectAs<vkTabRider>() : nullptr;
}

// The riders of one row, in the order in which they were made.
RiderList rowOf(const host::Value& aTabRider, int row) {
    RiderList out;
    for (const host::Value& r : *aTabRider.array())
        if (auto rider = riderIn(r); rider && rider->RowPos() == row)
            out.push_back(rider);
    return out;
}

// Height and y stay as they are. The move is not painted because the resize that follows paints
// the rider once, and the children are centred last, on the new width.
void placeRider(vkTabRider& rider, double x, double width) {
    rider.setPos({x, rider.currentPos().y}, host::Repaint::no);
    rider.setSize({width, rider.currentSize().height}, host::Repaint::yes);
    rider.CenterChilds();
}

// The page-side edge of a front-row rider in the face colour, before the rider leaves the front row.
void paintOverPageSide(vkTabRider& rider, bool lTopPosition) {
    auto ps = rider.lockPS();
    if (!ps)
        return;
    const double w = rider.currentSize().width, h = rider.currentSize().height;
    ps->setLineColor(15);
    // The y axis points up, so riders on top meet the page area at y = 0. Riders below meet it at
    // their upper edge, where two lines are covered: 19 and 18 for a height of 20.
    if (lTopPosition) {
        ps->drawLine(host::PointF{0, 0}, {w, 0});
    } else {
        ps->drawLine(host::PointF{0, h - 1}, {w, h - 1});
        ps->drawLine(host::PointF{0, h - 2}, {w, h - 2});
    }
    rider.unlockPS(ps);
}

}  // namespace

// Riders are as high as the tallest text of the font with room for the frame.
static double riderHeightFor(vkTabControl& control, int nRiderHeight) {
    if (nRiderHeight > 0)
        return nRiderHeight;
    auto ps = control.lockPS();
    // Without a presentation space nothing can be measured, and only the room for the frame is
    // left.
    if (!ps)
        return 8;
    host::Font previous = ps->font();
    ps->setFontCompoundName(control.fontCompoundName());
    // Capitals with dots above and letters reaching below the baseline give the full height of the
    // font. A box from 12 down to -4 gives 16 + 8 = 24.
    host::TextBox box = ps->queryTextBox("ÄÜWQqg&g~g"_cp);
    ps->setFont(previous);
    control.unlockPS(ps);
    return double(box[0].y - box[1].y) + 8;
}

void vkTabControl::CreateTabRider() {
    // The first layout shrinks the control to its rider strip; a later one (Refresh) starts again
    // from the whole rectangle the control was given, or the page area would come out negative.
    // That rectangle goes where the control was moved since.
    if (!lLaidOut) {
        aWholePos = currentPos();
        aWholeSize = currentSize();
        lLaidOut = true;
    } else {
        // The whole rectangle is shifted by as much as the strip moved since the last layout: a
        // strip put at x = 10 and now found at 30 moves aWholePos.x from 10 to 30.
        aWholePos.x += currentPos().x - aStripPos.x;
        aWholePos.y += currentPos().y - aStripPos.y;
    }
    host::Value disabledPages = removeRiders();
    const double H = riderHeightFor(*this, nRiderHeight);
    double rowY = makeRiderRows(H);
    stretchLastRow();
    // A waiting page that is still in the list has its rider by now, so DisablePage disables it
    // instead of listing it again. No rider is active yet, so no focus moves.
    host::Value pending = aPreDisable;
    for (const host::Value& page : *pending.array())
        DisablePage(page);
    aPreDisable = host::Value::array({});
    fitRiderStrip(rowY, H);
    createPages(disabledPages);
}

// The new riders replace the old ones, which would stay alive and clickable beneath them; a
// disabled page stays disabled on its new rider.
host::Value vkTabControl::removeRiders() {
    // The disabled state is carried over by page, since the riders in aDisable are about to be
    // destroyed; createPages finds the new riders through these pages.
    host::Value disabledPages = host::Value::array({});
    for (const host::Value& r : *aDisable.array())
        if (auto old = riderIn(r); old && old->TabPage())
            appendTo(disabledPages, host::Value(std::static_pointer_cast<host::Object>(old->TabPage())));
    for (const host::Value& r : *aTabRider.array())
        if (auto old = riderIn(r))
            old->Destroy();
    aDisable = host::Value::array({});
    // oActivePage is left alone on purpose: createPages reads it to show the same page again.
    oActiveRider = host::Value();
    return disabledPages;
}

// Fills rows from the left in page order; slots without a page take no column. With W = 300 and
// riders 120 wide, the third would end at 360, so it opens row 2. The width is read after
// makeRider has created the rider.
double vkTabControl::makeRiderRows(double H) {
    const double W = aWholeSize.width;
    double x = 0, y = 0;
    int row = 1, column = 0, fixed = 0;
    aTabRow = host::Value::array({host::Value::array({})});
    aTabY = host::Value::array({0});
    aTabRider = host::Value::array({});
    for (const host::Value& pageValue : *aTabPage.array()) {
        auto page = pageValue.isObject() ? pageValue.objectAs<vkTabPage>() : nullptr;
        if (!page)
            continue;
        ++column;
        auto rider = makeRider(pageValue, x, y, H);
        host::SizeF S = rider->currentSize();
        // A rider wider than the control starts its row all the same: closing the empty row before
        // it would leave the front row without a rider, and no page could be activated.
        if (rider->currentPos().x + S.width > W && column > 1) {
            // The new rider is not in aTabRider yet, so closing the old row neither stretches nor
            // moves it.
            closeRiderRow(row, fixed, x, H);
            x = 0;
            // Row 1 always lies next to the page area. On top each new row starts H higher; below,
            // the new row starts at 0 and closeRiderRow lifts the earlier ones. Three rows of 24
            // give aTabY {0, 24, 48} on top and {48, 24, 0} below.
            if (lTopPosition)
                y += H;
            ++row;
            column = 1;
            appendTo(aTabRow, host::Value::array({}));
            appendTo(aTabY, host::Value(y));
            fixed = 0;
            rider->setPos({0, y}, host::Repaint::yes);
        }
        rider->RowPos(row);
        rider->ColPos(column);
        appendTo(aTabRider, host::Value(rider));
        appendTo(entryAt(aTabRow, row), host::Value(rider));
        x += S.width;
        if (rider->FixWidth())
            ++fixed;
    }
    return y;
}

std::shared_ptr<vkTabRider> vkTabControl::makeRider(const host::Value& pageValue, double x, double y,
                                                    double H) {
    auto page = pageValue.objectAs<vkTabPage>();
    bool fixedWidth = page->FixWidth() > 0;
    double width = fixedWidth ? page->FixWidth() : 100;
    host::Value pair = page->SetRiderColor();
    // Zero stands for the control's own colour: a page pair {0, 5} with the control's {1, 2}
    // becomes {1, 5}.
    for (size_t i = 0; i < 2; ++i)
        if ((*pair.array())[i].isNumber() && (*pair.array())[i].number() == 0)
            (*pair.array())[i] = (*aRiderColor.array())[i];

    auto rider = host::make<vkTabRider>(host::Value(shared_from_this()), host::Value(),
                                        host::Value::array({x, y}), host::Value::array({width, H}), aPP);
    rider->tabStop(false);
    rider->SetCaption(host::Value(page->GetCaption()), host::Value(false));
    rider->SetFixWidth(fixedWidth);
    rider->SetBitmap(host::Value(page->SetBitmap()), host::Value(false));
    // The link is made in both directions, here from rider to page and below with PageRider from
    // page to rider; enabling and disabling follow both.
    rider->ConnectPage(pageValue);
    rider->SetRiderColor(pair);
    rider->Create();
    if (!page->CaptionFont().empty())
        rider->SetFontCompoundName(host::Value(page->CaptionFont()));
    page->PageRider(host::Value(rider));
    return rider;
}

void vkTabControl::closeRiderRow(int row, int fixed, double x, double H) {
    const double W = aWholeSize.width;
    RiderList closing;
    for (const host::Value& r : *aTabRider.array()) {
        auto earlier = riderIn(r);
        // Riders of all rows made so far are lifted, not just those of the closing row, and aTabY
        // below must move by the same amount.
        if (!lTopPosition)
            earlier->setPos({earlier->currentPos().x, earlier->currentPos().y + H}, host::Repaint::yes);
        if (earlier->RowPos() == row)
            closing.push_back(earlier);
    }
    if (!lTopPosition)
        for (host::Value& entry : *aTabY.array())
            entry = host::Value(entry.number() + H);
    int count = int(closing.size());
    // The test keeps a row of fixed-width riders from dividing by zero. Two pixels stay free at
    // the right end.
    double extra = count > fixed ? int((W - x - 2) / (count - fixed)) : 0;
    double xr = 0;
    for (size_t i = 0; i < closing.size(); ++i) {
        vkTabRider& r = *closing[i];
        if (r.FixWidth()) {
            r.setPos({xr, r.currentPos().y}, host::Repaint::yes);
        } else {
            // The last rider takes what rounding left over. With W = 300 and three riders of 90,
            // extra is int(28 / 3) = 9, so the widths become 99, 99 and 100.
            double w = i + 1 == closing.size() ? W - xr - 2 : r.currentSize().width + extra;
            placeRider(r, xr, w);
        }
        xr += r.currentSize().width;
    }
}

void vkTabControl::stretchLastRow() {
    if (lengthOf(aTabRider) == 0) {
        nRowCnt = 0;
        return;
    }
    const double W = aWholeSize.width;
    // Holds only right after the rows are made, when the last rider made stands in the last row;
    // SetActiveRow later changes row numbers but not the order of aTabRider.
    nRowCnt = riderIn(entryAt(aTabRider, lengthOf(aTabRider)))->RowPos();
    aTabRow.array()->resize(size_t(nRowCnt));
    aTabY.array()->resize(size_t(nRowCnt));
    if (nRowCnt == 1 && !lRightAlign)
        return;
    RiderList last = rowOf(aTabRider, nRowCnt);
    const vkTabRider& end = *last.back();
    // For W = 300 and two riders of 100 this is 98 / 2 = 49, giving two riders of 149. A single
    // rider wider than the control is cut to W - 2 by the last-rider case below.
    double extra = int((W - (end.currentPos().x + end.currentSize().width) - 2) / double(last.size()));
    double xr = 0;
    for (size_t i = 0; i < last.size(); ++i) {
        vkTabRider& r = *last[i];
        double w = i + 1 == last.size() ? W - xr - 2 : r.currentSize().width + extra;
        placeRider(r, xr, w);
        xr += w;
    }
}

// Splits the whole rectangle into strip and page area. For a rectangle at {10, 10} of 300 by 200
// with one row of 24 on top, T is 24, the strip goes to y = 186 with height 26, and the page area
// becomes {13, 12} with size {295, 171}.
void vkTabControl::fitRiderStrip(double y, double H) {
    const double W = aWholeSize.width, Hc = aWholeSize.height;
    const double X = aWholePos.x, Y = aWholePos.y;
    double pageX = X, pageY = Y, pageH = 0, T = 0;
    if (lTopPosition) {
        T = y + H;
        setPos({X, Y + Hc - T}, host::Repaint::no);
        setSize({W, nRowCnt == 1 ? T + 2 : T}, host::Repaint::yes);
        pageH = Hc - T;
    } else {
        // Below the page area the first row has the greatest y, so its upper edge is the height of
        // the strip.
        T = entryAt(aTabY, 1).isNumber() ? entryAt(aTabY, 1).number() + H : H;
        if (nRowCnt == 1) {
            T += 2;
            // A single row gets two pixels beneath it; aTabY has to follow, because SetActiveRow
            // places riders from it.
            for (const host::Value& r : *aTabRider.array())
                riderIn(r)->setPos({riderIn(r)->currentPos().x, riderIn(r)->currentPos().y + 2});
            for (host::Value& entry : *aTabY.array())
                entry = host::Value(entry.number() + 2);
        }
        setSize({W, T}, host::Repaint::yes);
        pageY = Y + T;
        pageH = Hc - T;
    }
    // Kept so that the next layout can tell how far the control was moved in between.
    aStripPos = currentPos();
    aPagePos = host::Value::array({pageX + 3, pageY + 2});
    aPageSize = host::Value::array({W - 5, pageH - 5});
}

void vkTabControl::createPages(const host::Value& disabledPages) {
    for (const host::Value& page : *aTabPage.array())
        if (auto p = page.isObject() ? page.objectAs<vkTabPage>() : nullptr)
            p->Create();
    // Puts the disabled state on the new riders of pages disabled before the rebuild; a rider that
    // refuses is not listed.
    for (const host::Value& r : *aTabRider.array())
        if (auto rider = riderIn(r);
            rider &&
            findObject(disabledPages, host::Value(std::static_pointer_cast<host::Object>(rider->TabPage()))) >
                0 &&
            rider->Disable())
            appendTo(aDisable, r);
    // A rebuild keeps the page the user was on.
    bool keepPage = oActivePage.isObject() && findObject(aTabPage, oActivePage) > 0;
    // Without a page to keep, the first rider of the first row is addressed.
    Activate(keepPage ? oActivePage : aFirstItem);
}

// The rows change places while the y of each place in aTabY stays. Riders get a new row number and
// y but keep their x and column. A row number out of range is ignored.
void vkTabControl::SetActiveRow(int nRow) {
    if (nRow < 1 || nRow > lengthOf(aTabRow))
        return;
    // Has to happen before the rows are exchanged, while entry 1 is still the old front row.
    for (const host::Value& r : *entryAt(aTabRow, 1).array())
        if (auto rider = riderIn(r))
            paintOverPageSide(*rider, lTopPosition);
    host::Array& rows = *aTabRow.array();
    // The chosen row is copied first because the loop overwrites its slot. With rows {A, B, C} and
    // nRow = 3 the result is {C, A, B}.
    host::Value front = host::Value::array(host::Array(*rows[size_t(nRow - 1)].array()));
    for (int k = nRow; k > 1; --k)
        rows[size_t(k - 1)] = host::Value::array(host::Array(*rows[size_t(k - 2)].array()));
    rows[0] = front;
    // All riders are hidden during the move, so that no half-moved rows are seen, and shown again
    // at the end.
    for (const host::Value& r : *aTabRider.array())
        riderIn(r)->Hide();
    for (int k = nRowCnt; k >= 1; --k) {
        for (const host::Value& r : *entryAt(aTabRow, k).array()) {
            auto rider = riderIn(r);
            rider->RowPos(k);
            rider->setPos({rider->currentPos().x, entryAt(aTabY, k).number()});
        }
    }
    for (const host::Value& r : *aTabRider.array())
        riderIn(r)->Show();
}
