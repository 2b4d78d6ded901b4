/*
 * Places push buttons on a console window's text grid and binds keys for the whole application so
 * that pressing one activates the button. A button goes through Init, then Create, which binds the
 * hot key, then AddEvent for further keys. Each binding step first records what the key did
 * before, and the destroying hook uses those records to hand the keys back. The free functions at
 * the end turn rows and columns into pixels and run that sequence for the caller.
 */
#include "library/textmode/vkCrtPushButton.h"

#include <cmath>

#include "platform/core/cp850.h"
#include "platform/events/app_keys.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"

namespace {

// Alt plus a character: 327680 + the character's code.
constexpr int kAltBase = 327680;

// Makes one button on the first call just to reach the host class object, then keeps the
// reference, so the class object has to outlive that temporary button.
const host::Class& hostPushButtonClass() {
    static const host::Class& kClass = host::make<host::PushButton>()->classObject();
    return kClass;
}

}  // namespace

const host::Class& VKCRTPUSHBUTTON() {
    static const host::Class kClass("vkCrtPushButton", {&hostPushButtonClass()});
    return kClass;
}

const host::Class& vkCrtPushButton::classObject() const {
    return VKCRTPUSHBUTTON();
}

// Clears the key lists without unbinding anything, so call it before any key is bound;
// destroying() can give back only the keys still listed in aEvent.
std::shared_ptr<vkCrtPushButton> vkCrtPushButton::Init(std::shared_ptr<host::Window> oParent,
                                                       std::shared_ptr<host::Window> oOwner,
                                                       host::PointF aPos, host::SizeF aSize, host::Value aPP,
                                                       bool lVisible) {
    init(std::move(oParent), std::move(oOwner), aPos, aSize, std::move(aPP), lVisible);
    nHotkey = {};
    aEvent.clear();
    aOldEvent.clear();
    lWasVisible = true;
    lWasEnabled = true;
    nPosition = 0;
    return std::static_pointer_cast<vkCrtPushButton>(shared_from_this());
}

// A hot key set beforehand wins; when it is missing or 0, the caption's mark supplies it. With
// neither, nothing is bound and the button still gets created.
std::shared_ptr<vkCrtPushButton> vkCrtPushButton::Create() {
    create();
    if (!nHotkey.isNumber() || nHotkey.number() == 0)
        nHotkey = GetShortCut();
    if (nHotkey.isNumber()) {
        int key = int(nHotkey.number());
        aEvent.push_back(key);
        // Saving has to come before binding, otherwise the button's own block would be recorded as
        // the earlier binding.
        SaveEvent(key);
        bindToSelf(key);
    }
    return std::static_pointer_cast<vkCrtPushButton>(shared_from_this());
}

void vkCrtPushButton::Destroy() {
    destroy();
}

void vkCrtPushButton::destroying() {
    // Every way down (Destroy, the console window closing) gives the keys back.
    for (int key : aEvent) {
        // Clears the key first because RestEvent does nothing for a key that had no binding
        // before; without this the button's block would stay bound.
        host::SetAppEvent(key, host::Value());
        RestEvent(key);
    }
    host::PushButton::destroying();
}

// Array elements that are not numbers are skipped, and a value that is neither number nor array
// adds nothing, so CRTPUSHBUTTON can pass aKeys on when it was left out.
std::shared_ptr<vkCrtPushButton> vkCrtPushButton::AddEvent(const host::Value& keys) {
    auto add = [this](int key) {
        aEvent.push_back(key);
        SaveEvent(key);
        bindToSelf(key);
    };
    if (keys.isNumber())
        add(int(keys.number()));
    else if (keys.isArray())
        for (const host::Value& key : *keys.array())
            if (key.isNumber())
                add(int(key.number()));
    return std::static_pointer_cast<vkCrtPushButton>(shared_from_this());
}

// The first "~" is looked for before "&", so "&" counts only in a caption without "~". A mark at
// the very end yields nothing. For "~Save" the letter is S, code 83, and the result is 327680 + 83
// = 327763.
host::Value vkCrtPushButton::GetShortCut() const {
    host::Value c = caption();
    if (!c.isText())
        return {};
    const std::string& text = c.text();
    auto mark = text.find('~');
    if (mark == std::string::npos)
        mark = text.find('&');
    if (mark == std::string::npos || mark + 1 >= text.size())
        return {};
    std::string upper = host::cp850::upper(text.substr(mark + 1, 1));
    return host::Value(kAltBase + static_cast<unsigned char>(upper[0]));
}

// Nil is not recorded, so a missing entry means the key was free.
void vkCrtPushButton::SaveEvent(int key) {
    host::Value present = host::SetAppEvent(key);
    if (!present.isNil())
        aOldEvent.emplace_back(key, present);
}

void vkCrtPushButton::RestEvent(int key) {
    // Stops at the first match. If a key that was already bound is added twice, the second record
    // holds this button's own block, and the first one holds the binding to put back.
    for (const auto& [saved, binding] : aOldEvent)
        if (saved == key) {
            host::SetAppEvent(key, binding);
            return;
        }
}

// Only stores the number. Binding happens in Create, so set the key before that call.
host::Value vkCrtPushButton::Hotkey(const host::Value& nKey) {
    if (nKey.isNumber())
        nHotkey = nKey;
    return nHotkey;
}

void vkCrtPushButton::bindToSelf(int key) {
    // The binding holds the button weakly: a key left bound must not keep a destroyed button alive.
    std::weak_ptr<host::Window> self = selfWindow();
    host::SetAppEvent(key, host::Value(host::Block([self](const host::Args&) {
                          // Posts an activate event instead of running the button's action inside
                          // the key's block.
                          host::PostAppEvent(host::event::kActivate, {}, {}, self.lock());
                          return host::Value();
                      })));
}

std::shared_ptr<vkCrtPushButton> CRTPUSHBUTTON(const std::shared_ptr<host::ConsoleWindow>& oCrt,
                                               const host::Value& nRow, const host::Value& nCol,
                                               const host::Value& nWidth, const host::Value& nHeight,
                                               const host::Value& cCaption, const host::Value& bActivate,
                                               const host::Value& aKeys, const host::Value& lShow) {
    double maxCol = oCrt->maxCol(), maxRow = oCrt->maxRow();
    double height = nHeight.isNumber() ? nHeight.number() : 1.5;
    // The default width is one column per byte of the caption, including the shortcut mark.
    double width = nWidth.isNumber() ? nWidth.number() : double(cCaption.text().size());
    double row = nRow.isNumber() ? nRow.number() : maxRow - 0.5;
    double col = nCol.isNumber() ? nCol.number() : 0;
    bool show = lShow.isLogical() ? lShow.logical() : true;

    double cw = oCrt->xSize() / maxCol, rh = oCrt->ySize() / maxRow, fh = oCrt->fontHeight();
    // Rows count down from the top but y is measured from the bottom, hence the subtraction. With
    // 25 rows of 16 pixels, the default row 24.5 gives 0.5 * 16 = 8.
    double y = std::trunc((maxRow - row) * rh), x = std::trunc(col * cw);
    // A row is as tall as the grid row if the font is lower than it, else the font height plus 4.
    // For rows of 16 pixels, the default 1.5 rows give 24 pixels with a font of 14 and 30 with a
    // font of 16.
    double pixelHeight = height * (fh < rh ? rh : fh + 4);
    double pixelWidth = oCrt->fontWidth() * width;

    auto button =
        host::make<vkCrtPushButton>()->Init(oCrt, nullptr, {x, y}, {pixelWidth, pixelHeight}, {}, show);
    button->setCaption(cCaption);
    button->pointerFocus(false);
    button->hide();  // the visible flag before creation
    if (bActivate.isBlock())
        button->setSlot(host::Slot::activate, bActivate.block());
    button->Hotkey(button->GetShortCut());
    button->Create();
    button->AddEvent(aKeys);
    button->tabStop(false);
    button->setFontCompoundName("8.Helv");
    if (show)
        button->show();
    return button;
}

std::shared_ptr<vkCrtPushButton> CRTBUTTON(const std::shared_ptr<host::ConsoleWindow>& oCrt,
                                           const host::Value& cCaption, const host::Value& bActivate,
                                           const host::Value& aKeys) {
    return CRTPUSHBUTTON(oCrt, {}, {}, {}, {}, cCaption, bActivate, aKeys, host::Value(false));
}
