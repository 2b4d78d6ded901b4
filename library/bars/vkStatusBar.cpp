/*
 * Lays status items out along an application window and shows messages that last for a time, until
 * replaced, or as the text to fall back on. Create places the bar, makes sure there is a message
 * item and calls Resize, which walks aItemStack from the right or from the left, depending on
 * whether the message item stands first, and creates item windows as they find room. SetMessage
 * stores a due time in restoreDue_ and starts or wakes the status thread, whose way back is
 * RestoreStandingText. Calls by name are resolved through the table at the end, then by vkStatic.
 */
#include "library/bars/vkStatusBar.h"

#include "library/bars/vkGrapItem.h"
#include "library/bars/vkStatusThread.h"
#include "library/bars/vkTextItem.h"
#include "library/base/tones.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/bar_places.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/core/clock.h"
#include "platform/core/literal.h"
#include "platform/gfx/ps.h"
#include "platform/gui/dialog.h"

namespace {

using host::Value;

// Null for anything but a vkDialog whose mode lies above kDialog, a null reference included. The
// pointer is borrowed: the caller's reference must outlive it.
vkDialog* appDialog(const host::ObjectRef& o) {
    auto* d = dynamic_cast<vkDialog*>(o.get());
    return d && d->AppMode() > app_mode::kDialog ? d : nullptr;
}

// Answers null for a value that is no window. The layout methods use the result unchecked, so
// whatever enters the stack has to be a window as well as a StatusItem.
host::Window* win(const Value& v) {
    return v.isObject() ? dynamic_cast<host::Window*>(v.object().get()) : nullptr;
}

// Every member of the item stack is a status item: AddItem takes nothing else.
StatusItem& statusItem(const Value& v) {
    return *dynamic_cast<StatusItem*>(v.object().get());
}

const Value& itemPP() {
    static const Value pp = Value::array({Value::array({4, 15})});
    return pp;
}

}  // namespace

const host::Class& VKSTATUSBAR() {
    static const host::Class c("vkStatusBar", {&VKSTATIC(), &VKTOOLTIP(), &VKCONTAINER()});
    return c;
}

const host::Class& vkStatusBar::classObject() const {
    return VKSTATUSBAR();
}

// Measures a sample with accents above and descenders below, so that the height suits both, and
// adds 4: a text box 16 high gives 20. Without a presentation space the answer is 28.
double vkStatusBar::measureHeight(const host::ObjectRef& parent) const {
    auto* w = dynamic_cast<host::Window*>(parent.get());
    auto ps = w ? w->lockPS() : nullptr;
    if (!ps)
        return 28;
    host::Font previous = ps->font();
    ps->setFontCompoundName("10.Arial");
    host::TextBox box = ps->queryTextBox("ÄÜWQqg&g~g"_cp);
    // The presentation space belongs to the parent window, so its font is put back before the
    // unlock.
    ps->setFont(previous);
    w->unlockPS(ps);
    return double(box[0].y - box[1].y) + 4;
}

// Falls back to the application window when no parent is given. With an unsuitable parent it
// returns before lInit is set, and Create then does nothing. The height is provisional, 28 if the
// dialog has no window yet, since Create measures again.
vkStatusBar::vkStatusBar(const Value& oParent) {
    host::ObjectRef parent = oParent.isObject() ? oParent.object() : GETAPP();
    vkDialog* dialog = appDialog(parent);
    if (!dialog)
        return;
    double height = dialog->status() == 1 ? measureHeight(parent) : 28;
    init(std::dynamic_pointer_cast<host::Window>(parent), {}, {0, 0}, {dialog->currentSize().width, height},
         Value::array({Value::array({4, 15}), Value::array({15, "10.Arial"})}), false);
    vkParent::oParent = parent;
    nHeight = currentSize().height;
    lInit = true;
}

vkStatusBar::~vkStatusBar() {
    if (oThread)
        oThread->Stop();
}

// Ignores its arguments, as the place comes from the dialog. On a bar that already exists it only
// lays the items out again and resets the standing text.
void vkStatusBar::Create(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&) {
    if (status() != 1) {
        host::ObjectRef parent = GetParent();
        vkDialog* dialog = appDialog(parent);
        if (!dialog || !lInit)
            return;
        double height = measureHeight(parent);
        BarPlace at = statusBarPlace(*dialog, height);
        vkStatic::Create(Value(), Value(), Value::array({at.pos.x, at.pos.y}),
                         Value::array({at.size.width, at.size.height}));
        ContainerCreate();
        nHeight = currentSize().height;
        BuildStatusMsg();
    }
    Repaint();
    // A time of 0 makes this the standing text, replacing an earlier one. It follows Repaint,
    // which creates the message item's window if there is room.
    SetMessage("", 0);
}

void vkStatusBar::Destroy() {
    // A restore after the bar is gone must find nothing to touch.
    restoreDue_.reset();
    // The thread is stopped while the window still exists. Dropping the pointer lets a later timed
    // message, after a new Create, make a fresh thread.
    if (oThread) {
        oThread->Stop();
        oThread.reset();
    }
    vkStatic::Destroy();
}

void vkStatusBar::BuildStatusMsg() {
    // Keeps an item set earlier through AddMessageItem, or one left from before a Destroy, which
    // does not clear oMsgItem.
    if (oMsgItem)
        return;
    auto item = host::make<vkTextItem>(Value(shared_from_this()), 200);
    item->SymName("StatusMsg");
    item->Style(3);
    item->Color(1);
    // shared_from_this needs an owning shared_ptr, so this method cannot be called from the
    // constructor.
    item->Statusbar(Value(shared_from_this()));
    item->ShowEndFirst(true);
    oMsgItem = item;
    // The front position is what makes Resize choose layoutFromRight.
    aItemStack.insert(aItemStack.begin(), Value(oMsgItem));
}

// Dereferences without a check, so callers first make sure that oMsgItem is set.
vkTextItem& vkStatusBar::messageItem() const {
    return *std::dynamic_pointer_cast<vkTextItem>(oMsgItem);
}

// Silently ignores anything that is not a status item. An item without a window gets one from a
// later Resize, provided it has room and its style is not hidden.
void vkStatusBar::AddItem(const Value& oItem) {
    if (!isInstance<StatusItem>(oItem))
        return;
    aItemStack.push_back(oItem);
    statusItem(oItem).joinStatusbar(shared_from_this());
}

void vkStatusBar::AddMessageItem(const Value& oItem) {
    if (!isInstance<vkTextItem>(oItem))
        return;
    if (auto* s = dynamic_cast<host::Static*>(oItem.object().get()))
        s->type(host::kStaticText);
    // Looks for the outgoing message item, so it must run before oMsgItem is changed below.
    auto found = std::find_if(aItemStack.begin(), aItemStack.end(), [&](const Value& v) {
        return oMsgItem && v.isObject() && v.object() == oMsgItem;
    });
    if (found != aItemStack.end()) {
        if (auto* old = win(*found); old && old->status() == 1) {
            old->hide();
            old->destroy();
        }
        aItemStack.erase(found);
        // The replacement goes to the end, not to the old place. With other items before it,
        // Resize therefore switches to layoutFromLeft; as the sole item it is still first and
        // layoutFromRight stays in use.
        aItemStack.push_back(oItem);
    } else {
        AddItem(oItem);
    }
    oMsgItem = oItem.object();
    messageItem().ShowEndFirst(true);
    // layoutFromLeft takes the message item's width from here instead of asking the item again.
    nMsgWidth = statusItem(oItem).statusWidth();
}

// Ignores blanks around the name and its case: " StatusMsg " is looked up as "STATUSMSG". The
// comparison is exact after that, so statusName() has to answer in upper case. The first match in
// stack order wins; a blank name or a non-text gives null.
host::ObjectRef vkStatusBar::GetItem(const Value& cName) const {
    if (!cName.isText())
        return nullptr;
    const std::string& s = cName.text();
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    if (b == std::string::npos)
        return nullptr;
    std::string name = host::cp850::upper(s.substr(b, e - b + 1));
    for (const Value& item : aItemStack) {
        if (statusItem(item).statusName() == name)
            return item.object();
    }
    return nullptr;
}

// Takes the sizes from the bar itself, not from its arguments. The grip is hidden during the
// layout and comes back only at the end, unless the frame is in state 1.
void vkStatusBar::Resize(const Value&, const Value&) {
    if (status() != 1)
        return;
    double W = currentSize().width, H = currentSize().height;
    if (oGrap)
        oGrap->hide();
    double h = H - 2;
    if (!aItemStack.empty() && aItemStack.front().isObject() && aItemStack.front().object() == oMsgItem)
        layoutFromRight(W, h);
    else
        layoutFromLeft(W, h);
    auto* frame = dynamic_cast<host::Dialog*>(GetParent().get());
    if (frame && frame->getFrameState() == 1)
        return;
    if (!oGrap) {
        oGrap = host::make<vkGrapItem>(Value(shared_from_this()));
        oGrap->Create(Value(shared_from_this()));
    } else {
        oGrap->setGrapPos();
    }
    oGrap->show();
}

// Places items from the last to the first and gives the message item at the front what is left.
// With W = 600, h = 20 and items of 100 and 80 behind the message, x starts at 580, the 80 goes to
// 495, the 100 to 390, and the message gets min(390 - 15, 400) = 375 at x = 2.
void vkStatusBar::layoutFromRight(double W, double h) {
    double x = W - h;
    bool hideRest = false, resize = false;
    for (std::size_t i = aItemStack.size(); i >= 1; --i) {
        const Value& item = aItemStack[i - 1];
        host::Window* w = win(item);
        StatusItem& status = statusItem(item);
        double width = status.statusWidth();
        if (hideRest) {
            w->hide();
            continue;
        }
        if (i == 1) {
            width = std::min(x - 15, nMsgMaxWidth);
            x = 2;
            if (width <= 0) {
                w->hide();
                return;
            }
            resize = true;
            status.lResize = true;
        } else if (x - (width + 5) <= 2) {
            // Once one item does not fit, it and everything before it in the stack are hidden, the
            // message item included.
            hideRest = true;
            w->hide();
            continue;
        } else {
            x -= width + 5;
        }
        // Its width has already been taken from x, so an item of the hidden style leaves a gap
        // instead of letting the others close up.
        if (status.statusStyle() == StatusItem::kHiddenStyle)
            continue;
        if (w->status() != 1) {
            status.createOnBar(shared_from_this(), Value::array({x, 0}), Value::array({width, h}), itemPP(),
                               {});
            if (resize)
                status.lResize = false;
            continue;
        }
        w->setPos({x, 0});
        if (resize) {
            w->setSize({width, w->currentSize().height});
            w->show();
            return;
        }
        // lResize marks a window that may have a width other than the item's own, such as one cut
        // by layoutFromLeft. The full width is restored once and the mark cleared.
        if (status.lResize) {
            status.lResize = false;
            w->setSize({width, w->currentSize().height});
        }
        w->show();
    }
}

// Places items in stack order with 5 between them and cuts the first that would reach the right
// edge. With W = 300 and widths 200 and 150, the first stands at 2, the second at 207 with 300 -
// 207 - 5 = 88, and later ones are hidden.
void vkStatusBar::layoutFromLeft(double W, double h) {
    double x = 2;
    for (std::size_t i = 0; i < aItemStack.size(); ++i) {
        const Value& item = aItemStack[i];
        host::Window* w = win(item);
        StatusItem& status = statusItem(item);
        double width = item.object() == oMsgItem ? nMsgWidth : status.statusWidth();
        bool cut = false;
        if (x + width + 5 >= W) {
            width = W - x - 5;
            cut = true;
            // Set before the window may be created, so an item first made at a cut width still
            // gets its full width when a later layout has room.
            status.lResize = true;
        }
        // An item cut to nothing, and every item after a cut one, has no room: it stays hidden
        // rather than be given a negative width.
        if (width <= 0) {
            for (std::size_t j = i; j < aItemStack.size(); ++j)
                win(aItemStack[j])->hide();
            return;
        }
        if (status.statusStyle() != StatusItem::kHiddenStyle) {
            if (w->status() != 1) {
                status.createOnBar(shared_from_this(), Value::array({x, 0}), Value::array({width, h}),
                                   itemPP(), true);
            } else {
                w->setPos({x, 0});
                if (cut || status.lResize) {
                    if (!cut)
                        status.lResize = false;
                    w->setSize({width, w->currentSize().height});
                }
                w->show();
            }
        }
        if (cut) {
            for (std::size_t j = i + 1; j < aItemStack.size(); ++j)
                win(aItemStack[j])->hide();
            return;
        }
        x += width + 5;
    }
}

void vkStatusBar::Show() {
    vkStatic::Show();
    // Items without a window are skipped; they get one from Resize, not from here.
    for (const Value& item : aItemStack)
        if (auto* w = win(item); w && w->status() == 1)
            statusItem(item).showOnBar();
}

void vkStatusBar::RestoreStandingText() {
    // SetMessage returns early when there is no message item, before its own reset. Clearing here
    // ensures that the due time is gone in that case too.
    restoreDue_.reset();
    SetMessage();
}

// The time is in hundredths of a second, 100 if not given. Above 0 the standing text returns
// afterwards, 0 makes the text the standing one, and below 0 it stays until the next message.
// Without a text the standing text is shown at once, with no tone.
void vkStatusBar::SetMessage(const Value& cText, const Value& nTime, const Value& lTone,
                             const Value& lKeepColor) {
    if (!oMsgItem)
        return;
    bool keep = lKeepColor.isLogical() && lKeepColor.logical();
    double time = nTime.isNumber() ? nTime.number() : 100;
    // Any new message (or the standing text) replaces what shows: a restore still pending for an
    // older timed message must not cut it short.
    restoreDue_.reset();
    if (!cText.isText()) {
        messageItem().SetCaption(cStaticMsg, keep);
        cCurrentMsg = cStaticMsg;
        return;
    }
    if (lTone.isLogical() && lTone.logical())
        VKTONE(880);
    std::string text = " " + cText.text();
    messageItem().SetCaption(text, keep);
    cCurrentMsg = text;
    if (time > 0) {
        // One hundredth is 10000 microseconds, so the default of 100 is due one second from now.
        // The due time is stored before the thread is started or woken, so that it finds the new
        // value.
        restoreDue_ =
            host::clock::elapsed() + std::chrono::microseconds(static_cast<long long>(time * 10000));
        if (!oThread)
            oThread = host::make<vkStatusThread>(std::static_pointer_cast<vkStatusBar>(shared_from_this()));
        if (!oThread->start())
            oThread->Wake();
    } else if (time == 0) {
        cStaticMsg = text;
        cCurrentMsg = text;
        // Sets the caption a second time so that a standing text does not keep the colour, even if
        // lKeepColor asked for it.
        messageItem().SetCaption(text, false);
    }
    // The message cancelled any pending restore, so a thread waiting for the old time is woken to
    // see that none is due.
    if (oThread && !restoreDue_)
        oThread->Wake();
}

// The colour is changed only around the SetMessage call. Without a numeric colour, old stays empty
// and nothing is put back.
void vkStatusBar::SetMessageEx(const Value& cText, const Value& nColor, const Value& nTime,
                               const Value& lTone) {
    Value old;
    if (nColor.isNumber())
        old = SetTextColor(nColor);
    SetMessage(cText, nTime, lTone, false);
    if (old.isNumber())
        SetTextColor(old);
}

Value vkStatusBar::SetTextColor(const Value& nColor) {
    if (!oMsgItem)
        return 0;
    return messageItem().SetTextColor(nColor);
}

// True if at least one item took the message. Names with no item on the bar and items that do not
// know the message are passed over.
bool vkStatusBar::SendCtrlGroup(const Value& nGroupID, const Value& cMessage, const Value& a1,
                                const Value& a2, const Value& a3) {
    if (!nGroupID.isNumber() || !cMessage.isText() || cMessage.text().empty())
        return false;
    Value members = GetCtrlGroup(nGroupID);
    bool sent = false;
    // Runs over a copy, so a handler that changes the group during the loop cannot invalidate the
    // iteration.
    for (const Value& name : host::Array(*members.array())) {
        Value item(GetItem(name));
        // The leading :: is needed because the members of the same names would hide the free
        // functions.
        if (item.isObject() && ::hasMessage(item, cMessage.text())) {
            ::sendMessage(item, cMessage.text(), {a1, a2, a3});
            sent = true;
        }
    }
    return sent;
}

namespace {

const MessageTable<vkStatusBar>& statusBarMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkStatusBar;
    auto resize = [](T& b, A) {
        b.Resize();
        return Value();
    };
    // Built once, on the first lookup, and shared by all bars, so the entries take the bar as a
    // parameter and must not capture one. Methods without a result answer an empty Value.
    static const MessageTable<vkStatusBar> kTable{
        {"Create",
         [](T& b, A) {
             b.Create();
             return Value();
         }},
        {"Resize", resize},
        {"Repaint", resize},
        {"SetMessage",
         [](T& b, A a) {
             b.SetMessage(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3));
             return Value();
         }},
        {"SetMessageEx",
         [](T& b, A a) {
             b.SetMessageEx(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3));
             return Value();
         }},
        {"AddItem",
         [](T& b, A a) {
             b.AddItem(arg(a, 0));
             return Value();
         }},
        {"AddMessageItem",
         [](T& b, A a) {
             b.AddMessageItem(arg(a, 0));
             return Value();
         }},
        {"GetItem", [](T& b, A a) { return Value(b.GetItem(arg(a, 0))); }},
        {"SetTextColor", [](T& b, A a) { return b.SetTextColor(arg(a, 0)); }},
        {"Height", [](T& b, A) { return Value(b.Height()); }},
        {"SendCtrlGroup",
         [](T& b, A a) {
             return Value(b.SendCtrlGroup(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
         }},
        {"AddCtrlGroup", [](T& b, A a) { return Value(b.AddCtrlGroup(arg(a, 0), arg(a, 1))); }},
        {"Destroy",
         [](T& b, A) {
             b.Destroy();
             return Value();
         }},
        {"Tooltip",
         [](T& b, A a) {
             Value text = arg(a, 0);
             // A non-text argument is passed on as nullopt, which keeps it distinct from an empty
             // text.
             return Value(b.Tooltip(text.isText() ? std::optional(text.text()) : std::nullopt));
         }},
    };
    return kTable;
}

}  // namespace

// Searches the same table and the same base as sendMessage; the two must stay in step, since
// SendCtrlGroup asks such a question before it sends.
bool vkStatusBar::hasMessage(std::string_view name) const {
    return statusBarMessages().find(name) || vkStatic::hasMessage(name);
}

Value vkStatusBar::sendMessage(std::string_view name, const host::Args& args) {
    // The table comes first, so its entries take precedence over messages of the same name in
    // vkStatic.
    if (const auto* method = statusBarMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
