/*
 * Implements a status-bar button that can flash through a list of bitmaps. FlashOn shows the first
 * bitmap and starts a thread that calls SwitchBitmap after each pause; FlashOff, Destroy and the
 * destructor ask that thread to end. The thread holds the item weakly and the item holds the
 * thread strongly, so neither keeps the other alive in a circle. Settings such as Color and
 * SymName answer the previous value, and the message table makes all of this reachable by name.
 */
#include "library/bars/vkItem.h"

#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/core/text.h"
#include "platform/threads/sleep.h"

namespace {

using host::Value;

// Strips blanks only, no tabs; a text of nothing but blanks becomes empty.
std::string trimUpper(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : host::cp850::upper(s.substr(b, e - b + 1));
}

}  // namespace

const host::Class& VKFLASHTHREAD() {
    static const host::Class kClass("vkFlashThread", {&host::Thread().classObject()});
    return kClass;
}

// 100 is the shortest interval: 50 or no number gives 100, while 250 stays 250.
vkFlashThread::vkFlashThread(const std::shared_ptr<vkItem>& item, const Value& nSleep)
    : wSleep(nSleep.isNumber() && nSleep.number() > 100 ? nSleep.number() : 100), oItem(item) {}

const host::Class& vkFlashThread::classObject() const {
    return VKFLASHTHREAD();
}

void vkFlashThread::execute() {
    while (!lTerminate) {
        host::Sleep(wSleep);
        // Asked again after the pause, since a stop usually arrives while the thread sleeps.
        if (lTerminate)
            break;
        // Locked afresh in each pass and released at its end, so the sleeping thread does not keep
        // the item alive.
        auto item = oItem.lock();
        if (!item || item->status() != 1)
            break;
        item->SwitchBitmap();
    }
    lTerminate = true;
    if (auto item = oItem.lock(); item && item->status() == 1)
        item->SwitchBitmap(0);
}

// Does not wait for the thread, which sees the request at its next check.
void vkFlashThread::Stop() {
    lTerminate = true;
    if (auto item = oItem.lock())
        item->SwitchBitmap(0);
}

const host::Class& VKITEM() {
    static const host::Class kClass("vkItem", {&VKPUSHBUTTON()});
    return kClass;
}

const host::Class& vkItem::classObject() const {
    return VKITEM();
}

vkItem::vkItem(const Value& oParent, const Value& width)
    : vkPushButton(oParent, Value(), Value(), Value(), Value(), true, true), nWidth(width) {
    dwStyle = 3;
    options(16384);
    if (isInstance<vkStatusBar>(oParent))
        oStatusbar = oParent.object();
}

vkItem::~vkItem() {
    // Only the flag is set: the thread's weak pointer can no longer reach an item that is being
    // destroyed, so Stop could not restore its bitmap.
    if (oFlashThread)
        oFlashThread->lTerminate = true;
}

void vkItem::Create(const Value& oParent, const Value&, const Value& aPos, const Value& aSize,
                    const Value& aPP, const Value&) {
    if (status() == 1)
        return;
    // The window type has to be settled before the base class creates the window.
    if (dwStyle == 1)
        type(host::kStaticText);
    vkPushButton::Create(oParent, Value(), aPos, aSize, aPP);
    if (dwStyle == 0)
        SetPointer("", 2500, 1);
}

void vkItem::Destroy() {
    // Comes first because stopping configures the item once more with its standard bitmap.
    FlashOff();
    vkPushButton::Destroy();
}

void vkItem::SwitchBitmap(const Value& nPos) {
    const host::Array& list = *aBmp.array();
    double n = double(list.size());
    if (n == 0)
        return;
    if (nPos.isNumber()) {
        double p = nPos.number();
        if (p == 0) {
            hBitmap = hStdBitmap.isNumber() ? int(hStdBitmap.number()) : 0;
            Configure();
            return;
        }
        // A fraction is cut off, so 2.7 selects bitmap 2; a number outside the list leaves the
        // current position.
        if (p >= 1 && p <= n)
            nActBmp = std::trunc(p);
    } else {
        // With three bitmaps the steps run 1, 2, 3 and then 1 again.
        nActBmp = !nActBmp.isNumber() || nActBmp.number() >= n ? 1 : nActBmp.number() + 1;
    }
    // A position chosen outside the list before any was in turn starts at the first bitmap.
    if (!nActBmp.isNumber() || nActBmp.number() < 1 || nActBmp.number() > n)
        nActBmp = 1;
    const Value& next = list[std::size_t(nActBmp.number()) - 1];
    // A step that lands on the bitmap already set, as in a list of one, ends before Configure; a
    // position given by number always goes through it.
    if (!nPos.isNumber() && next == hFlashBmp)
        return;
    hFlashBmp = next;
    if (hFlashBmp.isNumber())
        hBitmap = int(hFlashBmp.number());
    Configure();
}

void vkItem::FlashOn() {
    if (aBmp.array()->empty())
        return;
    // An earlier thread is stopped before the first bitmap is shown, since stopping puts the
    // standard one back.
    FlashOff();
    SwitchBitmap(1);
    oFlashThread = host::make<vkFlashThread>(std::static_pointer_cast<vkItem>(shared_from_this()), 100);
    // Must be cleared before start, because execute ends at once while it is set. Nothing in
    // execute clears it, so a stop that comes early still holds.
    oFlashThread->lTerminate = false;
    oFlashThread->start();
}

void vkItem::FlashOff() {
    if (oFlashThread)
        oFlashThread->Stop();
    oFlashThread.reset();
}

Value vkItem::Style(const Value& nStyle) {
    return host::swapSetting(dwStyle, nStyle.isNumber(), int(nStyle.number()));
}

Value vkItem::Color(const Value& color) {
    Value previous = nColor;
    if (color.isNumber()) {
        nColor = color;
        // A progress item records the colour but does not use it as its text colour.
        if (!dynamic_cast<const vkProgressItem*>(this))
            SetTextColor(color);
    }
    return previous;
}

std::string vkItem::SymName(const Value& cName) {
    // Names are kept trimmed and in upper case, so " ok " becomes "OK"; a blank name does not
    // replace the current one.
    return host::swapSetting(cSymName, cName.isText() && !trimUpper(cName.text()).empty(),
                             trimUpper(cName.text()));
}

host::ObjectRef vkItem::Statusbar(const Value& oBar) {
    host::ObjectRef previous = oStatusbar.lock();
    if (oBar.isObject())
        oStatusbar = oBar.object();
    return previous;
}

Value vkItem::AlternateBitmap(const Value& aList) {
    return host::swapSetting(aBmp, aList.isArray(), aList);
}

std::string vkItem::ItemCaption(const Value& cText) {
    std::string previous = GetCaption();
    if (cText.isText())
        SetCaption(cText, true);
    return previous;
}

namespace {

const MessageTable<vkItem>& itemMessages() {
    using host::arg;
    using A = const host::Args&;
    // Messages without a value of their own answer the item, so that calls can be chained.
    auto done = [](vkItem& i) { return Value(i.shared_from_this()); };
    static const MessageTable<vkItem> kTable{
        {"FlashOn",
         [=](vkItem& i, A) {
             i.FlashOn();
             return done(i);
         }},
        {"FlashOff",
         [=](vkItem& i, A) {
             i.FlashOff();
             return done(i);
         }},
        {"SwitchBitmap",
         [=](vkItem& i, A a) {
             i.SwitchBitmap(arg(a, 0));
             return done(i);
         }},
        {"Style", [](vkItem& i, A a) { return i.Style(arg(a, 0)); }},
        {"Color", [](vkItem& i, A a) { return i.Color(arg(a, 0)); }},
        {"SymName", [](vkItem& i, A a) { return Value(i.SymName(arg(a, 0))); }},
        {"Statusbar", [](vkItem& i, A a) { return Value(i.Statusbar(arg(a, 0))); }},
        {"AlternateBitmap", [](vkItem& i, A a) { return i.AlternateBitmap(arg(a, 0)); }},
        {"ItemCaption", [](vkItem& i, A a) { return Value(i.ItemCaption(arg(a, 0))); }},
        {"Width", [](vkItem& i, A) { return i.Width(); }},
        {"lResize", [](vkItem& i, A a) { return Value(resizeMark(i, arg(a, 0))); }},
        {"Create",
         [=](vkItem& i, A a) {
             i.Create(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
             return done(i);
         }},
    };
    return kTable;
}

}  // namespace

bool vkItem::hasMessage(std::string_view name) const {
    return itemMessages().find(name) || vkPushButton::hasMessage(name);
}

Value vkItem::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = itemMessages().find(name))
        return (*method)(*this, args);
    return vkPushButton::sendMessage(name, args);
}
