/*
 * Holds the process-wide values behind the focus frame, frame colour and insert mode functions,
 * beside helpers for hot keys, line drawing, window positions and resource strings. The frame
 * switches store an argument that is given and answer the resulting value. The insert mode itself
 * is kept by the runtime settings; only its notification and a mark for the first query are held
 * here. The tooltip values belong to the object that STARTDISPATCH answers and are reached through
 * it on each call.
 */
#include "library/dialogs/app_switches.h"

#include <algorithm>

#include "library/base/windows_api.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "platform/core/cp850.h"
#include "platform/core/settings.h"
#include "platform/core/swap_setting.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/ps.h"

namespace {

bool focusFrame = true;
bool buttonFocusFrame = false;
host::Value frameColors = host::Value::array({5, 7, 15});
host::Block insertNotify;
// Set by the first query without a mode, so that later queries read the mode and do not switch it
// on again.
bool insertModeTouched = false;

}  // namespace

bool ENABLEFOCUSFRAME(std::optional<bool> lOn) {
    if (lOn)
        focusFrame = *lOn;
    return focusFrame;
}

bool ENABLEBUTTONFOCUSFRAME(std::optional<bool> lOn) {
    if (lOn)
        buttonFocusFrame = *lOn;
    return buttonFocusFrame;
}

host::Value SETFRAMECOLOR(const host::Value& aColors) {
    if (aColors.isArray()) {
        const host::Array& given = *aColors.array();
        // The bound of three keeps a longer array from writing past the stored entries. A shorter
        // one leaves the rest: {1} turns {5, 7, 15} into {1, 7, 15}.
        for (std::size_t i = 0; i < given.size() && i < 3; ++i)
            (*frameColors.array())[i] = given[i];
    }
    // A deep copy, so that a caller changing the answer does not change the stored colours.
    return frameColors.deepCopy();
}

bool SETINSERTMODE(std::optional<bool> lMode, const host::Block& bNotify) {
    // Stored before the mode is set, so a block given together with a mode is already notified by
    // this same call.
    if (bNotify)
        insertNotify = bNotify;
    if (lMode) {
        bool previous = host::settings::setInsertMode(*lMode);
        if (insertNotify)
            insertNotify();
        return previous;
    }
    if (!insertModeTouched) {
        insertModeTouched = true;
        host::settings::setInsertMode(true);
    }
    return host::settings::insertMode();
}

void __RESETINSERTMODE() {
    insertModeTouched = false;
    insertNotify = {};
}

host::Value GETALTHOTKEY(const host::Value& cCaption) {
    if (!cCaption.isText())
        return 0;
    const std::string& text = cCaption.text();
    if (text.empty())
        return {};
    // "&" wins wherever it stands; "~" is looked for only in a caption without any "&".
    std::size_t mark = text.find('&');
    if (mark == std::string::npos)
        mark = text.find('~');
    if (mark == std::string::npos)
        return {};
    // The mark is the last character, so no key follows it and the bare base code is answered.
    if (mark + 1 >= text.size())
        return 0x50000;
    // Only letters and digits: the codes of other characters are those of named keys (a "-" would
    // take Alt+Insert, a "(" Alt+Down), which a caption must not bind.
    unsigned char upper = host::cp850::toUpper(static_cast<unsigned char>(text[mark + 1]));
    // Above 0x7F a character counts as a letter when it has a lower-case form that differs from
    // it; signs without case fall through to 0.
    bool letter = (upper >= 'A' && upper <= 'Z') || (upper >= 0x80 && host::cp850::toLower(upper) != upper);
    bool digit = upper >= '0' && upper <= '9';
    if (!letter && !digit)
        return 0;
    // The upper-case code is added to the base, so "E&xit" and "E&Xit" both give 0x50000 + 0x58 =
    // 0x50058.
    return 0x50000 + int(upper);
}

void DRAWLINE(const host::Value& oPS, const host::Value& nColor, const host::Value& aStart,
              const host::Value& aEnd) {
    auto* ps = oPS.isObject() ? dynamic_cast<host::PS*>(oPS.object().get()) : nullptr;
    if (!ps)
        return;
    // Only the colour is given: the other line attributes stay as the space has them.
    host::Array attributes(4);
    attributes[0] = nColor;
    ps->setLineAttributes(attributes);
    ps->drawLine(toPoint(aStart), toPoint(aEnd));
}

host::Value CLIENTTOSCREEN(const host::ObjectRef& oWindow, const host::Value& aPos) {
    host::ObjectRef desk = desktop();
    host::ObjectRef app = GETAPP();
    if (oWindow == desk)
        return host::Value::array({0, 0});
    host::PointF given = aPos.isArray() ? toPoint(aPos) : host::PointF{};
    host::PointF own = toPoint(windowPos(oWindow));
    double x = own.x + given.x, y = own.y + given.y;
    // Each position is relative to the parent, so the sum climbs the chain. A window at {10, 20}
    // in an application window at {100, 50} with aPos {1, 2} gives {111, 72}. The application
    // window's own position is added before the loop ends.
    for (host::ObjectRef p = hostParent(oWindow); p && p != desk; p = hostParent(p)) {
        host::PointF at = toPoint(windowPos(p));
        x += at.x;
        y += at.y;
        if (p == app)
            break;
    }
    return host::Value::array({x, y});
}

std::string GETRESSTRING(int nId, const host::Value& nLength) {
    long length = nLength.isNumber() ? long(nLength.number()) : 101;
    std::string buffer(std::size_t(std::max(0L, length)), ' ');
    APILOADSTRING(0, nId, buffer, length);
    // Cuts at the first zero character, so the padding behind a loaded string is not answered.
    if (std::size_t zero = buffer.find('\0'); zero != std::string::npos)
        buffer.resize(zero);
    return buffer;
}

int OSVERSION() {
    // This system runs on Linux only: neither of the two named classes.
    return 1;
}

bool ENABLETOOLTIP(std::optional<bool> lOn) {
    auto dispatch = STARTDISPATCH();
    if (!dispatch)
        return false;
    return host::swapSetting(dispatch->lTooltip, lOn);
}

host::Value SETTOOLTIP(const host::Value& nSensitivity, const host::Value& nDuration,
                       const host::Value& nColor) {
    auto dispatch = STARTDISPATCH();
    if (!dispatch)
        return host::Value::array({});
    host::Value previous =
        host::Value::array({dispatch->nTipSensitivity, dispatch->nTipDuration, dispatch->nTipBgColor});
    // Hundredths become seconds: 50 is stored as 0.5. An argument that is no number leaves its
    // value alone.
    if (nSensitivity.isNumber())
        dispatch->nTipSensitivity = nSensitivity.number() / 100;
    if (nDuration.isNumber())
        dispatch->nTipDuration = nDuration.number();
    if (nColor.isNumber())
        dispatch->nTipBgColor = int(nColor.number());
    return previous;
}
