// The confirmation box: its arguments, buttons and hot keys, its modal loop and its answer.

#include "library/application/vkConfirmBox.h"

#include <algorithm>
#include <vector>

#include "library/application/app_functions.h"
#include "library/application/vkConfirmBox_layout.h"
#include "library/base/messages.h"
#include "library/base/native_functions.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/modal_loop.h"
#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/message_box_window.h"
#include "platform/gui/static.h"

namespace {

constexpr const char* kFont = "8.Helvetica";
constexpr int kAltKey = 0x50000;
constexpr double kGap = 5;
constexpr double kMargin = 18;

// The state one call shares with the callables of its box.
struct BoxState {
    bool exit = false;
    int chosen = 0;
};

struct OpenBox {
    std::weak_ptr<host::Dialog> box;
    std::weak_ptr<const ConfirmText> text;
};

// The boxes whose loops run now, innermost last.
std::vector<OpenBox>& openBoxes() {
    static std::vector<OpenBox> boxes;
    return boxes;
}

// One entry of the caption list, taken apart.
struct ButtonEntry {
    std::string caption;
    host::Value picture;
    bool enabled = true;
};

ButtonEntry entryOf(const host::Value& entry) {
    ButtonEntry b;
    if (entry.isArray()) {
        const host::Array& a = *entry.array();
        if (a.size() > 1 && a[1].isText())
            b.caption = a[1].text();
        if (!a.empty() && a[0].isNumber())
            b.picture = a[0];
        if (a.size() == 3 && a[2].isLogical())
            b.enabled = a[2].logical();
    } else if (entry.isText()) {
        b.caption = entry.text();
    }
    return b;
}

// Result of the caption scan: the hot keys, the caption the buttons are measured by, and whether
// any button shows a picture.
struct CaptionScan {
    std::vector<std::pair<int, int>> hotKeys;  // {key code, position}
    std::string longest = "Abbrechen";
    bool pictures = false;
};

CaptionScan scanCaptions(const std::vector<ButtonEntry>& entries) {
    CaptionScan scan;
    std::size_t longestCount = scan.longest.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int position = int(i + 1);
        std::string caption = entries[i].caption;
        if (entries[i].picture.isNumber())
            scan.pictures = true;
        std::size_t count = caption.size();
        std::size_t marker = caption.find('&');
        if (marker == std::string::npos)
            marker = caption.find('~');
        int keyCode = 0;
        int letterCode = 0;
        if (marker != std::string::npos && marker + 1 < caption.size()) {
            unsigned char c = static_cast<unsigned char>(caption[marker + 1]);
            keyCode = kAltKey + host::cp850::toUpper(c);
            letterCode = host::cp850::toLower(c);
        } else if (marker == std::string::npos && !caption.empty()) {
            keyCode = host::cp850::toLower(static_cast<unsigned char>(caption[0]));
        }
        if (keyCode != 0) {
            caption = _CHRSWAP(caption, "&", "");
            --count;
        }
        scan.hotKeys.push_back({keyCode, position});
        scan.hotKeys.push_back({letterCode, position});
        if (count > longestCount) {
            longestCount = count;
            scan.longest = caption;
        }
    }
    return scan;
}

// A style the box can show: 0 to 4 as given; any other style, an empty caption list or a value of
// another type would leave the box without a button to end it, so it becomes style 0.
void normaliseButtons(host::Value& buttons, host::Value& style) {
    if (buttons.isNumber()) {
        style = buttons;
        buttons = TRANSBUTTON(style);
    }
    if (!buttons.isArray() || buttons.array()->empty()) {
        style = confirm_box::kStyleOk;
        buttons = TRANSBUTTON(style);
    }
}

std::string joinedText(const host::Value& text) {
    if (text.isText())
        return text.text();
    std::string joined;
    if (text.isArray())
        for (const host::Value& line : *text.array())
            joined += (joined.empty() ? "" : ";") + (line.isText() ? line.text() : std::string());
    return joined;
}

// Tab and the arrow keys move the focus to the next (Shift+Tab, left and up: the previous) enabled
// button, round the row.
void moveInGroup(const std::vector<std::weak_ptr<host::Window>>& ring, int key) {
    int step = key == host::key::kTab || key == host::key::kRight || key == host::key::kDown     ? 1
               : key == host::key::kShiftTab || key == host::key::kLeft || key == host::key::kUp ? -1
                                                                                                 : 0;
    int n = int(ring.size());
    if (step == 0 || n == 0)
        return;
    auto focus = host::SetAppFocus();
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (ring[std::size_t(i)].lock() == focus)
            at = i;
    for (int k = 1; k < n; ++k) {
        auto next = ring[std::size_t(((at + step * k) % n + n) % n)].lock();
        if (next && next->isEnabled()) {
            host::SetAppFocus(next);
            return;
        }
    }
}

void giveFocusBack(const std::shared_ptr<host::Window>& before) {
    // The window may have been destroyed by an event the box's loop dispatched.
    if (!before || before->status() != 1)
        return;
    if (auto dialog = std::dynamic_pointer_cast<host::Window>(GETPARENTDIALOG(before));
        dialog && dialog->status() == 1)
        host::SetAppFocus(dialog);
    host::SetAppFocus(before);
}

}  // namespace

host::Value TRANSBUTTON(const host::Value& nStyle) {
    if (!nStyle.isNumber())
        return nStyle;
    double style = nStyle.number();
    int message = style == 0 ? 23 : style == 1 ? 25 : style == 2 ? 26 : style == 3 ? 28 : style == 4 ? 27 : 0;
    return message ? GETRESMSG(message) : host::Value::array(host::Array{});
}

int TRANSRETURN(int nPos, const host::Value& nStyle) {
    if (!nStyle.isNumber())
        return nPos;
    double style = nStyle.number();
    if (style == confirm_box::kStyleOk)
        return confirm_box::kCancel;
    if (style == confirm_box::kStyleRetryCancel)
        return nPos == 1 ? confirm_box::kRetry : confirm_box::kCancel;
    if (style == confirm_box::kStyleAbortRetryIgnore)
        return nPos == 0 ? confirm_box::kCancel : nPos + 2;
    if (style == confirm_box::kStyleYesNoCancel)
        // Closing a box that offers Cancel is a cancel, not the "ignore" of a Yes/No box.
        return nPos == 3 || nPos == 0 ? confirm_box::kCancel : nPos + 5;
    if (style == confirm_box::kStyleYesNo)
        return nPos + 5;
    return nPos;
}

int TRANSDEFBUTTON(int nCode) {
    switch (nCode) {
        case 0:
            return 1;
        case 256:
            return 2;
        case 512:
            return 3;
        default:
            return nCode;
    }
}

int TRANSICON(int nIcon) {
    switch (nIcon) {
        case confirm_box::kIconStop:
            return 13;
        case confirm_box::kIconQuestion:
            return 12;
        case confirm_box::kIconExclamation:
            return 14;
        case confirm_box::kIconInformation:
            return 11;
        default:
            return nIcon;
    }
}

void KEYHANDLER(int nKey, const std::shared_ptr<host::Window>& oButton) {
    if (!oButton)
        return;
    if (nKey == host::key::kEsc) {
        if (auto area = oButton->parent())
            host::PostAppEvent(host::event::kClose, {}, {}, area->parent());
    } else if (nKey == host::key::kEnter) {
        host::PostAppEvent(host::event::kActivate, {}, {}, oButton);
    }
}

std::string CUTSTR(const std::string& cDelimiter, const std::string& cText, std::string* pRest) {
    std::string first = _STREXTRACT(cText, cDelimiter, 1);
    if (pRest)
        *pRest = _STREXTRACT(cText, cDelimiter, 2);
    return first;
}

std::shared_ptr<host::Dialog> ConfirmBoxWindow() {
    auto& boxes = openBoxes();
    return boxes.empty() ? nullptr : boxes.back().box.lock();
}

std::shared_ptr<const ConfirmText> ConfirmBoxText() {
    auto& boxes = openBoxes();
    return boxes.empty() ? nullptr : boxes.back().text.lock();
}

int VKCONFIRMBOX(const host::Value& oOwnerArg, const host::Value& xText, const host::Value& cTitle,
                 const host::Value& xButtons, const host::Value& nIcon, const host::Value& nDefault,
                 const host::Value&, const host::Value&, const host::Value& lFrame) {
    std::shared_ptr<host::Window> focusBefore = host::SetAppFocus();

    host::ObjectRef owner = oOwnerArg.isObject() ? oOwnerArg.object() : GETACTIVEDIALOG();
    host::Value text = xText.isNil() ? host::Value("") : xText;
    std::string title = cTitle.isText() ? cTitle.text() : std::string();
    host::Value buttons = xButtons.isNil() ? host::Value(confirm_box::kStyleOk) : xButtons;
    bool frame = lFrame.isLogical() && lFrame.logical();

    host::Value style;
    normaliseButtons(buttons, style);
    std::vector<ButtonEntry> entries;
    for (const host::Value& entry : *buttons.array())
        entries.push_back(entryOf(entry));
    int count = int(entries.size());
    int defaultButton = TRANSDEFBUTTON(nDefault.isNumber() ? int(nDefault.number()) : 1);
    if (defaultButton > count || defaultButton < 1)
        defaultButton = 1;

    host::BoxAnswerer answerer = host::setBoxAnswerer({});
    host::setBoxAnswerer(answerer);
    if (answerer) {
        host::BoxRequest request{title, joinedText(text), {}};
        for (const ButtonEntry& e : entries)
            request.buttons.push_back(e.caption);
        int answer = answerer(request);
        return TRANSRETURN(answer >= 1 && answer <= count ? answer : 0, style);
    }

    auto ownerWindow = std::dynamic_pointer_cast<host::Dialog>(owner);
    std::shared_ptr<host::Window> boxOwner = ownerWindow;
    if (!ownerWindow)
        boxOwner = std::dynamic_pointer_cast<host::Window>(GETAPP());
    // An owner already destroyed has no place on the screen to centre over: the desktop serves.
    if (boxOwner && boxOwner->status() != 1)
        boxOwner = nullptr;

    auto state = std::make_shared<BoxState>();
    std::weak_ptr<BoxState> weakState = state;

    auto box = host::make<host::Dialog>();
    box->init(host::AppDesktop(), boxOwner, {}, {100, 100}, {}, false);
    box->minButton(false);
    box->maxButton(false);
    box->title(title);
    box->border(4);
    std::weak_ptr<host::Dialog> weakBox = box;
    box->setSlot(host::Slot::close, host::Block([weakBox, weakState](const host::Args&) {
                     if (auto b = weakBox.lock())
                         b->hide();
                     if (auto s = weakState.lock())
                         s->exit = true;
                     return host::Value();
                 }));
    box->create();
    auto area = box->drawingArea();
    area->setColorBG(15);
    area->setFontCompoundName(kFont);

    host::SizeF iconSize{0, 0};
    std::shared_ptr<host::Static> icon;
    if (nIcon.isNumber()) {
        icon = host::make<host::Static>();
        icon->type(host::kStaticSystemIcon);
        icon->setCaption(TRANSICON(int(nIcon.number())));
        icon->init(area, {}, {0, 0}, {30, 30});
        icon->create();
        iconSize = icon->currentSize();
    }

    auto ps = host::make<host::PS>(area->device());
    ps->setFontCompoundName(kFont);
    CaptionScan scan = scanCaptions(entries);

    // The layout: buttons sized by the longest caption, the box cut to text and button row.
    host::SizeF caption = measureText(*ps, scan.longest);
    double bw = 1.5 * caption.width;
    double bh = 1.8 * caption.height;
    if (scan.pictures)
        bw += bh;
    double rw = count * (bw + kGap);
    ps->setFontCompoundName(kFont);
    auto record = std::make_shared<ConfirmText>();
    host::SizeF textSize = PREPARETEXT(ps, *record, text);
    double tw = textSize.width;
    double th = textSize.height;
    if (nIcon.isNumber())
        tw += 1.75 * iconSize.width;
    double w = std::max(rw + kMargin, tw + kMargin);
    double h = th + 2 * bh + kMargin;
    std::array<double, 4> outer = box->calcFrameRect({0, 0, w, h});
    box->setSize({outer[2], outer[3]});
    MOVETOOWNER(box);
    host::SizeF drawn = area->currentSize();

    host::PointF origin;
    if (!nIcon.isNil())
        origin.x = 1.75 * iconSize.width;
    else if (rw >= tw)
        origin.x = CENTERPOS({rw, 2 * bh}, drawn).x + kGap / 2;
    else
        origin.x = (w - tw) / 2;
    origin.y = 2.25 * bh;
    ADJUSTPOS(origin, {tw, th}, *record, nIcon);
    if (icon)
        icon->setPos({iconSize.width / 3, drawn.height - 1.5 * iconSize.height});
    std::weak_ptr<ConfirmText> weakRecord = record;
    area->setSlot(host::Slot::paint, host::Block([weakRecord](const host::Args&) {
                      if (auto r = weakRecord.lock())
                          REPAINT(*r);
                      return host::Value();
                  }));

    host::PointF row = CENTERPOS({rw, 2 * bh}, rw < tw ? host::SizeF{tw, th} : drawn);
    row.x += kGap / 2;
    row.y = bh / 2;

    std::vector<std::shared_ptr<vkPushButton>> pushButtons;
    host::Block activate([weakState](const host::Args& args) {
        auto s = weakState.lock();
        auto button = host::arg(args, 2).objectAs<host::Window>();
        if (s && button) {
            host::Value cargo = button->cargo();
            s->chosen = cargo.isNumber() ? int(cargo.number()) : 0;
            s->exit = true;
        }
        return host::Value();
    });
    host::Block keyboard([](const host::Args& args) {
        host::Value key = host::arg(args, 0);
        if (key.isNumber())
            KEYHANDLER(int(key.number()), host::arg(args, 2).objectAs<host::Window>());
        return host::Value();
    });
    for (int i = 1; i <= count; ++i) {
        const ButtonEntry& entry = entries[std::size_t(i - 1)];
        host::Value pos = host::Value::array({row.x + (i - 1) * (bw + kGap), row.y});
        auto button =
            host::make<vkPushButton>(host::Value(area), host::Value(), pos, host::Value::array({bw, bh}));
        button->AutoAccelerator(false);
        button->setCaption(entry.caption);
        if (entry.picture.isNumber())
            button->Bitmap(entry.picture);
        button->cargo(host::Value(i));
        button->tabStop(true);
        button->Activate(host::Value(activate));
        button->XKeyboard(host::Value(keyboard));
        button->EnableFocusFrame(frame);
        if (count > 1)
            button->group(i == 1 ? 1 : i == count ? 3 : 2);
        button->Create();
        if (!entry.enabled)
            button->Disable();
        pushButtons.push_back(button);
    }

    // The buttons form one tab group; a plain host dialog does not move the focus itself.
    std::vector<std::weak_ptr<host::Window>> ring(pushButtons.begin(), pushButtons.end());
    box->setSlot(host::Slot::keyboard, host::Block([ring](const host::Args& args) {
                     moveInGroup(ring, int(host::arg(args, 0).number()));
                     return host::Value();
                 }));

    openBoxes().push_back({box, record});
    {
        ModalLoop loop([&box](int modal) { box->setModalState(modal); }, host::kApplicationModal);
        box->show();
        host::SetAppFocus(pushButtons[std::size_t(defaultButton - 1)]);
        state->exit = false;
        loop.run(
            *box, [&state] { return state->exit; },
            [&](const host::Event& event) {
                if (event.code != host::event::kKeyboard || !event.mp1.isNumber())
                    return;
                double key = event.mp1.number();
                auto hit =
                    std::find_if(scan.hotKeys.begin(), scan.hotKeys.end(),
                                 [key](const std::pair<int, int>& k) { return double(k.first) == key; });
                // A disabled button is not the user's to choose, by mouse or by key.
                if (hit != scan.hotKeys.end() && pushButtons[std::size_t(hit->second - 1)]->isEnabled())
                    host::PostAppEvent(host::event::kActivate, {}, {},
                                       pushButtons[std::size_t(hit->second - 1)]);
            });
    }
    std::erase_if(openBoxes(), [&](const OpenBox& b) { return b.box.lock() == box; });
    host::ClearTypeAhead();
    if (record->segment)
        ps->releaseSegment(record->segment);
    record->ps.reset();
    ps.reset();
    box->destroy();
    giveFocusBack(focusBefore);

    return TRANSRETURN(state->chosen, style);
}
