// The confirmation box: its arguments, buttons and hot keys, its modal loop and its answer.

#include "library/application/vkConfirmBox.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "library/application/vkConfirmBox_layout.h"
#include "library/base/messages.h"
#include "library/base/native_functions.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/message_box_window.h"
#include "platform/gui/mle.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/static.h"

namespace {

constexpr const char* kFont = "8.Helvetica";
constexpr int kAltKey = 0x50000;
constexpr double kGap = 5;
constexpr double kMargin = 18;
// The longest line the box shows as it is given. The texts written for it lay their lines out by
// hand at up to about this many characters (the product information), and keep them; a longer line
// (a list of names, a path, a sentence of 190 characters) is more than the eye follows in one go.
constexpr int kReadingChars = 100;
// Beside a scrolled text: its scroll bar and the field's margins.
constexpr double kScrollBarRoom = 24;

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

namespace {

// The text of a box taller than the screen, read-only and scrolled. Enter and Esc typed in it
// answer the box as they do on its buttons: Enter presses the default button, Esc closes the box.
class BoxText : public host::Mle {
public:
    std::weak_ptr<host::Window> defaultButton;

protected:
    bool useKey(int key) override {
        if (key != host::key::kEnter && key != host::key::kEsc)
            return host::Mle::useKey(key);
        KEYHANDLER(key, defaultButton.lock());
        return true;
    }
};

// The arguments as the box uses them, every default applied.
struct ConfirmRequest {
    host::ObjectRef owner;
    host::Value text;
    std::string title;
    host::Value style;  // the numeric style, nothing for a caption list
    std::vector<ButtonEntry> entries;
    int defaultButton = 1;  // 1-based
    host::Value icon;       // as given: a number shows that icon, anything but nothing aligns the text left
    bool frame = false;
};

ConfirmRequest readArguments(const host::Value& oOwnerArg, const host::Value& xText,
                             const host::Value& cTitle, const host::Value& xButtons, const host::Value& nIcon,
                             const host::Value& nDefault, const host::Value& lFrame) {
    ConfirmRequest request;
    request.owner = oOwnerArg.isObject() ? oOwnerArg.object() : GETACTIVEDIALOG();
    request.text = xText.isNil() ? host::Value("") : xText;
    request.title = cTitle.isText() ? cTitle.text() : std::string();
    host::Value buttons = xButtons.isNil() ? host::Value(confirm_box::kStyleOk) : xButtons;
    normaliseButtons(buttons, request.style);
    for (const host::Value& entry : *buttons.array())
        request.entries.push_back(entryOf(entry));
    int count = int(request.entries.size());
    request.defaultButton = TRANSDEFBUTTON(nDefault.isNumber() ? int(nDefault.number()) : 1);
    if (request.defaultButton > count || request.defaultButton < 1)
        request.defaultButton = 1;
    request.icon = nIcon;
    request.frame = lFrame.isLogical() && lFrame.logical();
    return request;
}

int answerWithoutWindow(const host::BoxAnswerer& answerer, const ConfirmRequest& request) {
    host::BoxRequest asked{request.title, joinedText(request.text), {}};
    for (const ButtonEntry& e : request.entries)
        asked.buttons.push_back(e.caption);
    int answer = answerer(asked);
    int count = int(request.entries.size());
    return TRANSRETURN(answer >= 1 && answer <= count ? answer : 0, request.style);
}

// The window the box is centred over: the owner dialog, else the application window; an owner
// already destroyed has no place on the screen, so the desktop serves.
std::shared_ptr<host::Window> boxOwnerOf(const host::ObjectRef& owner) {
    std::shared_ptr<host::Window> boxOwner = std::dynamic_pointer_cast<host::Dialog>(owner);
    if (!boxOwner)
        boxOwner = std::dynamic_pointer_cast<host::Window>(GETAPP());
    if (boxOwner && boxOwner->status() != 1)
        boxOwner = nullptr;
    return boxOwner;
}

// One shown box: built, laid out, given its buttons, run and taken down in that order.
class ConfirmWindow {
public:
    explicit ConfirmWindow(const ConfirmRequest& request) : request_(request) {}

    // The box window with its drawing area and icon, created and not shown yet.
    void build() {
        box_ = host::make<host::Dialog>();
        box_->init(host::AppDesktop(), boxOwnerOf(request_.owner), {}, {100, 100}, {}, false);
        box_->minButton(false);
        box_->maxButton(false);
        box_->title(request_.title);
        box_->border(4);
        std::weak_ptr<host::Dialog> weakBox = box_;
        std::weak_ptr<BoxState> weakState = state_;
        box_->setSlot(host::Slot::close, host::Block([weakBox, weakState](const host::Args&) {
                          if (auto b = weakBox.lock())
                              b->hide();
                          if (auto s = weakState.lock())
                              s->exit = true;
                          return host::Value();
                      }));
        box_->create();
        area_ = box_->drawingArea();
        area_->setColorBG(15);
        area_->setFontCompoundName(kFont);
        if (request_.icon.isNumber()) {
            icon_ = host::make<host::Static>();
            icon_->type(host::kStaticSystemIcon);
            icon_->setCaption(TRANSICON(int(request_.icon.number())));
            icon_->init(area_, {}, {0, 0}, {30, 30});
            icon_->create();
            iconSize_ = icon_->currentSize();
        }
    }

    // Buttons sized by the longest caption, the box cut to text and button row and centred over
    // its owner, the text and the icon placed.
    void layOut() {
        // The monitor of the window the box belongs to, less its panels: the box is read there.
        work_ = host::screenAreaOf(box_->owner()).work;
        ps_ = host::make<host::PS>(area_->device());
        ps_->setFontCompoundName(kFont);
        scan_ = scanCaptions(request_.entries);
        int count = int(request_.entries.size());
        host::SizeF caption = measureText(*ps_, scan_.longest);
        buttonSize_ = {1.5 * caption.width, 1.8 * caption.height};
        double bh = buttonSize_.height;
        if (scan_.pictures)
            buttonSize_.width += bh;
        double rw = count * (buttonSize_.width + kGap);
        ps_->setFontCompoundName(kFont);
        host::SizeF textSize = PREPARETEXT(ps_, *record_, request_.text);
        // A line longer than a person reads, or than the screen holds (a list of names, a path),
        // breaks, so that the box lies whole on the screen and every word of it can be read.
        if (double room = textRoom(); textSize.width > room)
            textSize = fitLines(*record_, room);
        double tw = textSize.width;
        double th = textSize.height;
        // A text taller than the screen scrolls in a read-only field above the buttons, which stay
        // in sight.
        double tallest = work_.size.height - box_->calcFrameRect({0, 0, 0, 0})[3] - 2 * bh - kMargin;
        bool scrolled = th > tallest;
        if (scrolled) {
            double line = record_->lines.empty() ? 0 : record_->lines.front().height + 2;
            th = std::max(3 * line, tallest);
            tw += kScrollBarRoom;
        }
        host::SizeF field{tw, th};
        if (icon_)
            tw += 1.75 * iconSize_.width;
        double w = std::max(rw + kMargin, tw + kMargin);
        double h = th + 2 * bh + kMargin;
        std::array<double, 4> outer = box_->calcFrameRect({0, 0, w, h});
        box_->setSize({outer[2], outer[3]});
        MOVETOOWNER(box_);
        // Centred over an owner near the screen's edge, or larger than it, the box would reach past
        // the edge, or under a panel.
        keepOnDesktop(box_, work_);
        host::SizeF drawn = area_->currentSize();

        host::PointF origin;
        if (!request_.icon.isNil())
            origin.x = 1.75 * iconSize_.width;
        else if (rw >= tw)
            origin.x = CENTERPOS({rw, 2 * bh}, drawn).x + kGap / 2;
        else
            origin.x = (w - tw) / 2;
        origin.y = 2.25 * bh;
        ADJUSTPOS(origin, {tw, th}, *record_, request_.icon);
        if (icon_)
            icon_->setPos({iconSize_.width / 3, drawn.height - 1.5 * iconSize_.height});
        if (scrolled)
            makeTextField(origin, field);
        std::weak_ptr<ConfirmText> weakRecord = record_;
        area_->setSlot(host::Slot::paint, host::Block([weakRecord](const host::Args&) {
                           if (auto r = weakRecord.lock())
                               REPAINT(*r);
                           return host::Value();
                       }));

        row_ = CENTERPOS({rw, 2 * bh}, rw < tw ? host::SizeF{tw, th} : drawn);
        row_.x += kGap / 2;
        row_.y = bh / 2;
    }

    // The push buttons along the row, one tab group; a plain host dialog does not move the focus
    // itself, so the box's keyboard slot does.
    void addButtons() {
        std::weak_ptr<BoxState> weakState = state_;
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
        int count = int(request_.entries.size());
        for (int i = 1; i <= count; ++i) {
            const ButtonEntry& entry = request_.entries[std::size_t(i - 1)];
            host::Value pos = host::Value::array({row_.x + (i - 1) * (buttonSize_.width + kGap), row_.y});
            auto button =
                host::make<vkPushButton>(host::Value(area_), host::Value(), pos,
                                         host::Value::array({buttonSize_.width, buttonSize_.height}));
            button->AutoAccelerator(false);
            button->setCaption(entry.caption);
            if (entry.picture.isNumber())
                button->Bitmap(entry.picture);
            button->cargo(host::Value(i));
            button->tabStop(true);
            button->Activate(host::Value(activate));
            button->XKeyboard(host::Value(keyboard));
            button->EnableFocusFrame(request_.frame);
            if (count > 1)
                button->group(i == 1 ? 1 : i == count ? 3 : 2);
            button->Create();
            if (!entry.enabled)
                button->Disable();
            buttons_.push_back(button);
        }
        if (field_)
            field_->defaultButton = buttons_[std::size_t(request_.defaultButton - 1)];
        std::vector<std::weak_ptr<host::Window>> ring(buttons_.begin(), buttons_.end());
        box_->setSlot(host::Slot::keyboard, host::Block([ring](const host::Args& args) {
                          moveInGroup(ring, int(host::arg(args, 0).number()));
                          return host::Value();
                      }));
    }

    // Shows the box application-modal with the focus on the default button and runs its loop until
    // a button is chosen or the box is closed; the hot keys of the captions press their buttons.
    // Answers the chosen position, 0 for closed.
    int run() {
        openBoxes().push_back({box_, record_});
        {
            host::ModalLoop loop([this](int modal) { box_->setModalState(modal); }, host::kApplicationModal);
            box_->show();
            host::SetAppFocus(buttons_[std::size_t(request_.defaultButton - 1)]);
            state_->exit = false;
            loop.run(
                *box_, [this] { return state_->exit; },
                [this](const host::Event& event) { pressHotKey(event); });
            // Still application-modal: keys typed while the box ends were typed at it, and the next
            // box must wait for its own answer instead of taking a second Return meant for this one.
            host::ClearTypeAhead();
        }
        std::erase_if(openBoxes(), [this](const OpenBox& b) { return b.box.lock() == box_; });
        return state_->chosen;
    }

    // Drops the recorded text and the window.
    void close() {
        if (record_->segment)
            ps_->releaseSegment(record_->segment);
        record_->ps.reset();
        ps_.reset();
        box_->destroy();
    }

private:
    // The text's own lines in a read-only field that scrolls, instead of drawn lines.
    void makeTextField(host::PointF pos, host::SizeF size) {
        std::string text;
        for (const std::string& line : record_->textLines)
            text += (text.empty() ? "" : "\r\n") + line;
        record_->lines.clear();
        field_ = host::make<BoxText>();
        field_->init(area_, {}, pos, size);
        field_->setFontCompoundName(kFont);
        field_->editable(false);
        field_->wordWrap(true);
        field_->vertScroll(true);
        field_->create();
        field_->setData(host::Value(text));
    }

    // The widest the text may be: the longest line a person follows, and no wider than the screen
    // leaves beside the box's frame, margin and icon.
    double textRoom() const {
        static const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
        double reading = kReadingChars * measureText(*ps_, kAlphabet).width / double(kAlphabet.size());
        std::array<double, 4> frame = box_->calcFrameRect({0, 0, 0, 0});
        double screen = work_.size.width - frame[2] - kMargin -
                        (icon_ ? 1.75 * iconSize_.width : 0);
        // On a screen too narrow even for that, a few words a line still read.
        return std::max(std::min(reading, screen), reading / 4);
    }

    void pressHotKey(const host::Event& event) {
        if (event.code != host::event::kKeyboard || !event.mp1.isNumber())
            return;
        double key = event.mp1.number();
        auto hit = std::find_if(scan_.hotKeys.begin(), scan_.hotKeys.end(),
                                [key](const std::pair<int, int>& k) { return double(k.first) == key; });
        // A disabled button is not the user's to choose, by mouse or by key.
        if (hit != scan_.hotKeys.end() && buttons_[std::size_t(hit->second - 1)]->isEnabled())
            host::PostAppEvent(host::event::kActivate, {}, {}, buttons_[std::size_t(hit->second - 1)]);
    }

    const ConfirmRequest& request_;
    std::shared_ptr<BoxState> state_ = std::make_shared<BoxState>();
    std::shared_ptr<ConfirmText> record_ = std::make_shared<ConfirmText>();
    std::shared_ptr<host::Dialog> box_;
    host::ScreenRectF work_;
    std::shared_ptr<host::DrawingArea> area_;
    std::shared_ptr<host::Static> icon_;
    host::SizeF iconSize_{0, 0};
    std::shared_ptr<host::PS> ps_;
    CaptionScan scan_;
    host::SizeF buttonSize_{0, 0};
    host::PointF row_;
    std::vector<std::shared_ptr<vkPushButton>> buttons_;
    std::shared_ptr<BoxText> field_;  // only for a text taller than the screen
};

}  // namespace

int VKCONFIRMBOX(const host::Value& oOwnerArg, const host::Value& xText, const host::Value& cTitle,
                 const host::Value& xButtons, const host::Value& nIcon, const host::Value& nDefault,
                 const host::Value&, const host::Value&, const host::Value& lFrame) {
    std::shared_ptr<host::Window> focusBefore = host::SetAppFocus();
    ConfirmRequest request = readArguments(oOwnerArg, xText, cTitle, xButtons, nIcon, nDefault, lFrame);

    host::BoxAnswerer answerer = host::setBoxAnswerer({});
    host::setBoxAnswerer(answerer);
    if (answerer)
        return answerWithoutWindow(answerer, request);

    ConfirmWindow window(request);
    window.build();
    window.layOut();
    window.addButtons();
    int chosen = window.run();
    window.close();
    giveFocusBack(focusBefore);
    return TRANSRETURN(chosen, request.style);
}
