/*
 * Shows a recessed box with a caption and an edit field, and holds the text a browse searches for.
 * Enter in the field gives the focus back to the browse and posts it an event, on which the browse
 * fetches the text with GetData, searches, and writes the outcome back with SetData. Init prepares
 * the window and Create builds the two children; until then the text lives in cText alone. The
 * field's handlers reach this window weakly and do nothing once it or its browse is gone.
 */
#include "library/browse/vkSearchWin.h"

#include "library/base/messages.h"
#include "library/browse/vkBrowse.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/focus.h"

namespace {

constexpr int kCaptionMessage = 21;
// Used both to draw and to measure the caption, so the width reserved for it fits.
const char* const kFont = "8.Arial";

host::Value searchLinePP() {
    return host::Value::array(
        {host::Value::array({host::kPPBackground, 15}), host::Value::array({host::kPPFont, kFont})});
}

// Reads a missing element, or a value that is no array, as 0.
double at(const host::Value& array, std::size_t i) {
    return array.isArray() && array.array()->size() > i ? (*array.array())[i].number() : 0;
}

}  // namespace

const host::Class& VKSEARCHWIN() {
    static const host::Class kClass("vkSearchWin", {&VKSTATIC()});
    return kClass;
}

const host::Class& vkSearchWin::classObject() const {
    return VKSEARCHWIN();
}

std::shared_ptr<vkSearchWin> vkSearchWin::New(const std::shared_ptr<vkBrowse>& browse,
                                              const host::Value& oOwner, const host::Value& aPos,
                                              const host::Value& aSize, const host::Value& aPP) {
    auto line = host::make<vkSearchWin>();
    line->Init(browse, oOwner, aPos, aSize, aPP);
    return line;
}

// The last argument, the caller's presentation list, is ignored in favour of searchLinePP.
void vkSearchWin::Init(const std::shared_ptr<vkBrowse>& browse, const host::Value& oOwner,
                       const host::Value& aPos, const host::Value& aSize, const host::Value&) {
    oBrowse = browse;
    // The line is placed in the browse's parent, beside the browse and not inside it.
    host::Value parentWindow =
        browse ? host::Value(std::static_pointer_cast<host::Object>(browse->parent())) : host::Value();
    initWindow(*this, parentWindow, oOwner, aPos, aSize, searchLinePP(), false);
    vkParent::ParentCreate(parentWindow, oOwner);
    lHidden = false;
}

void vkSearchWin::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                         const host::Value& aSize, const host::Value&, const host::Value& lVisible) {
    // A second call would build the caption and the field again.
    if (status() == 1)
        return;
    type(host::kStaticRecessedBox);
    vkStatic::Create(oParent, oOwner, aPos, aSize, searchLinePP(), lVisible);
    std::string caption = GETRESMSG(kCaptionMessage).text();
    // SetSize needs this width too. At width 300 with nWidth 60, the field starts at 64 and is 234
    // wide, ending 2 short of the edge.
    nWidth = host::textExtent(kFont, caption).width + 2;
    host::SizeF size = currentSize();
    double h = size.height - 4;
    host::Value self = host::Value(shared_from_this());
    oTxt = host::make<vkStatic>(self, host::Value(), host::Value::array({4, 2}),
                                host::Value::array({nWidth, h}));
    oTxt->type(host::kStaticText);
    oTxt->options(host::kTextVCenter);
    oTxt->setCaption(caption);
    oTxt->Create();
    oTxtBuffer = vkSLE::New(self, host::Value(), host::Value::array({nWidth + 4, 2}),
                            host::Value::array({size.width - 6 - nWidth, h}));
    // The field belongs to this window and holds these blocks, so a strong reference would be a
    // cycle that keeps both alive.
    std::weak_ptr<vkSearchWin> weak = std::static_pointer_cast<vkSearchWin>(shared_from_this());
    oTxtBuffer->setSlot(host::Slot::keyboard, host::Block([weak](const host::Args& args) {
                            if (auto line = weak.lock())
                                line->DoKeyboard(int(host::arg(args, 0).number()));
                            return host::Value();
                        }));
    auto frame = [weak](bool on) {
        return host::Block([weak, on](const host::Args&) {
            if (auto line = weak.lock())
                if (auto browse = line->Browse())
                    browse->ShowFocusFrame(on);
            return host::Value();
        });
    };
    oTxtBuffer->setSlot(host::Slot::focusGained, frame(true));
    oTxtBuffer->setSlot(host::Slot::focusLost, frame(false));
    oTxtBuffer->Create();
    SetData("");
}

void vkSearchWin::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    // The browse gives the focus to this window on Ctrl+Down; it is passed on to the field, where
    // typing takes place.
    if (nEvent == host::event::kFocusGained && oTxtBuffer && oTxtBuffer->status() == 1)
        host::SetAppFocus(oTxtBuffer);
    vkStatic::handleEvent(nEvent, mp1, mp2);
}

void vkSearchWin::SetData(const std::string& text) {
    // Kept exactly as given, because GetData compares the field with it.
    cText = text;
    if (oTxtBuffer)
        oTxtBuffer->SetData(host::Value(text));
}

std::string vkSearchWin::GetData() const {
    if (!oTxtBuffer)
        return cText;
    std::string shown = oTxtBuffer->GetData(host::Value(false)).text();
    // What the user edited in the field counts; a text that only gained the field's padding is
    // the one last given.
    std::string trimmed = shown.substr(0, shown.find_last_not_of(' ') + 1);
    std::string given = cText.substr(0, cText.find_last_not_of(' ') + 1);
    if (cText.find_last_not_of(' ') == std::string::npos)
        given.clear();
    if (shown.find_last_not_of(' ') == std::string::npos)
        trimmed.clear();
    // Given "AB " and shown as "AB" with padding, both trim to "AB" and the answer is "AB " with
    // its typed space, so a following C makes "AB C". Edited to "ABX", the field's own text is the
    // answer.
    return trimmed == given ? cText : trimmed;
}

void vkSearchWin::DoKeyboard(int nKey) {
    auto browse = Browse();
    if (!browse)
        return;
    if (nKey == host::key::kEnter) {
        // The focus moves first, and the search runs later, when the posted event reaches the
        // browse's Keyboard.
        host::SetAppFocus(browse);
        host::PostAppEvent(vkBrowse::kSearchEnterEvent, host::Value(0), host::Value(), browse);
    } else if (nKey == host::key::ctrl(host::key::kUp)) {
        host::SetAppFocus(browse);
    }
}

bool vkSearchWin::SetSize(const host::Value& aSize, const host::Value& lRepaint) {
    // Only an explicit false suppresses the repaint; nil repaints.
    host::Repaint repaint =
        lRepaint.isLogical() && !lRepaint.logical() ? host::Repaint::no : host::Repaint::yes;
    bool done = setSize({at(aSize, 0), at(aSize, 1)}, repaint);
    // Repeats the arithmetic of Create, so the field takes up the change in size while the caption
    // keeps its own.
    if (oTxtBuffer)
        oTxtBuffer->setSize({at(aSize, 0) - 6 - nWidth, at(aSize, 1) - 4}, repaint);
    return done;
}
