#include "platform/gui/message_box_window.h"

#include <algorithm>
#include <string_view>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/focus.h"
#include "platform/gui/mle.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/push_button.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/static.h"
#include "platform/gui/text_wrap.h"
#include "platform/sys/message_box.h"

namespace host {
namespace {

constexpr double kButtonWidth = 80, kButtonHeight = 24, kMargin = 12, kLineHeight = 16;
constexpr const char* kFont = "8.Arial";
constexpr int kReadingChars = 65;

BoxAnswerer& answerer() {
    static BoxAnswerer a;
    return a;
}

std::vector<std::weak_ptr<MessageBoxWindow>>& shown() {
    static std::vector<std::weak_ptr<MessageBoxWindow>> boxes;
    return boxes;
}

// The lines the text itself breaks into: a ";" or a line feed ends one.
std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = text.find_first_of(";\n", at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return out;
        at = end + 1;
    }
}

double textWidthOf(std::string_view line) {
    return line.empty() ? 0 : textExtent(kFont, line).width;
}

// About 65 characters of ordinary text: what the eye takes in along one line.
double readingWidth() {
    static const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
    return kReadingChars * textWidthOf(kAlphabet) / double(kAlphabet.size());
}

// The text's own lines, each broken after its last blank that fits the width (inside a word only
// where the word alone is wider), the blanks at a break left out.
std::vector<std::string> wrappedLines(const std::string& text, double width) {
    std::vector<std::string> out;
    for (const std::string& paragraph : paragraphs(text)) {
        TextWrap wrap(paragraph, true, int(width), [](std::string_view s) { return int(textWidthOf(s)); });
        for (const TextWrap::Line& l : wrap.lines()) {
            std::string line = paragraph.substr(std::size_t(l.start - 1), std::size_t(l.length));
            line.erase(line.find_last_not_of(' ') + 1);
            // A break at a blank that did not fit leaves it at the next line's start.
            if (l.start > 1)
                line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
            out.push_back(line);
        }
    }
    return out;
}

std::string paragraphsAsLines(const std::string& text) {
    std::string joined;
    for (const std::string& paragraph : paragraphs(text))
        joined += (joined.empty() ? "" : "\r\n") + paragraph;
    return joined;
}

// The text of a box taller than the screen: read-only and scrolled. Enter and Esc stay the box's,
// so that the keys that answer it still do after a click into the text.
class BoxText : public Mle {
protected:
    bool useKey(int key) override { return key != key::kEnter && key != key::kEsc && Mle::useKey(key); }
};

}  // namespace

BoxAnswerer setBoxAnswerer(BoxAnswerer a) {
    BoxAnswerer old = std::move(answerer());
    answerer() = std::move(a);
    return old;
}

int alertBox(const std::shared_ptr<Window>& owner, const std::string& text,
             const std::vector<std::string>& buttons, const std::string& title) {
    BoxRequest request{title, text, buttons.empty() ? std::vector<std::string>{"OK"} : buttons};
    if (answerer())
        return answerer()(request);
    auto box = make<MessageBoxWindow>(request);
    box->setOwner(owner ? owner : SetAppWindow());
    return box->exec();
}

void installMessageBoxWindow() {
    setMessageBoxSink(
        [](const std::string& text, const std::string& title) { alertBox(nullptr, text, {"OK"}, title); });
}

MessageBoxWindow::MessageBoxWindow(BoxRequest request) : request_(std::move(request)) {}

const Class& MessageBoxWindow::classObject() const {
    static const Class c("HostMessageBox", {&Dialog::classObject()});
    return c;
}

std::shared_ptr<MessageBoxWindow> MessageBoxWindow::current() {
    auto& boxes = shown();
    while (!boxes.empty() && boxes.back().expired())
        boxes.pop_back();
    return boxes.empty() ? nullptr : boxes.back().lock();
}

void MessageBoxWindow::answer(int button) {
    if (answer_ >= 0)
        return;
    answer_ = button;
    // The box's loop may be waiting on an empty queue (an answer from outside, a test's idle hook);
    // an event for the box wakes it. Its default does nothing.
    if (status() == 1)
        PostAppEvent(event::kActivate, Value(), Value(), selfWindow());
}

int MessageBoxWindow::exec() {
    border(4);
    // The box holds the whole program until it is answered: minimised it would leave the screen and
    // the program taking no input with no reason shown; maximised, a few lines in a screen's corner.
    minButton(false);
    maxButton(false);
    // The work area of the monitor its window lies on: the box comes up where the user looks, and
    // no panel covers its buttons.
    ScreenRectF work = screenAreaOf(owner()).work;
    SizeF desk = work.size;
    auto frame = calcFrameRect({0, 0, 0, 0});
    SizeF frameExtra{frame[2], frame[3]};
    double buttonsWidth = request_.buttons.size() * (kButtonWidth + kMargin) - kMargin;
    // Never wider than the screen's work area, and no wider than a person reads at a glance.
    double room = std::min(readingWidth(), desk.width - frameExtra.width - 2 * kMargin);
    auto text = wrappedLines(request_.text, room);
    double textWidth = 0;
    for (auto& l : text)
        textWidth = std::max(textWidth, textWidthOf(l));
    double innerW = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    double textHeight = text.size() * kLineHeight;
    double otherHeight = kButtonHeight + 3 * kMargin;
    // A text taller than the screen scrolls in a field of its own, the buttons in sight below it.
    double tallest = desk.height - frameExtra.height - otherHeight;
    bool scrolled = textHeight > tallest;
    if (scrolled)
        textHeight = std::max(3 * kLineHeight, tallest);
    double innerH = textHeight + otherHeight;
    SizeF size{innerW + frameExtra.width, innerH + frameExtra.height};
    // Centred; one higher than the work area shows its title bar, one wider its left edge.
    init({}, owner(),
         {work.pos.x + std::max(0.0, (desk.width - size.width) / 2),
          work.top() - size.height - std::max(0.0, (desk.height - size.height) / 2)},
         size);
    title(request_.title);
    create();
    auto area = drawingArea();
    if (scrolled) {
        auto field = make<BoxText>();
        field->init(area, {}, {kMargin, innerH - kMargin - textHeight}, {innerW - 2 * kMargin, textHeight});
        field->setFontCompoundName(kFont);
        field->editable(false);
        field->wordWrap(true);
        field->vertScroll(true);
        field->create();
        field->setData(Value(paragraphsAsLines(request_.text)));
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto s = make<Static>();
            s->init(area, {}, {kMargin, innerH - kMargin - (i + 1) * kLineHeight},
                    {innerW - 2 * kMargin, kLineHeight});
            s->setFontCompoundName(kFont);
            s->setCaption(Value(text[i]));
            s->create();
        }
    }
    std::shared_ptr<PushButton> first;
    double x = (innerW - buttonsWidth) / 2;
    for (std::size_t i = 0; i < request_.buttons.size(); ++i) {
        auto b = make<PushButton>();
        b->init(area, {}, {x + i * (kButtonWidth + kMargin), kMargin}, {kButtonWidth, kButtonHeight});
        b->setCaption(Value(request_.buttons[i]));
        int number = int(i) + 1;
        b->setSlot(Slot::activate, Block([this, number](const Args&) {
                       answer(number);
                       return Value();
                   }));
        b->create();
        if (!first)
            first = b;
    }
    auto self = std::static_pointer_cast<MessageBoxWindow>(selfWindow());
    shown().push_back(self);
    auto focusBefore = SetAppFocus();
    {
        ModalLoop loop([this](int state) { setModalState(state); }, kApplicationModal);
        SetAppFocus(first);
        loop.run(*this, [this] { return answer_ >= 0; });
        // Keys typed while the box ends were typed at it: a second Return must not answer the box
        // the program shows next unread.
        ClearTypeAhead();
    }
    // A box destroyed from outside was closed, not answered.
    if (answer_ < 0)
        answer_ = 0;
    auto& boxes = shown();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [&](auto& w) { return w.lock() == self; }),
                boxes.end());
    destroy();
    if (focusBefore && focusBefore->status() == 1)
        SetAppFocus(focusBefore);
    return answer_;
}

void MessageBoxWindow::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kClose) {
        answer(0);
        return;
    }
    if (code == event::kKeyboard && int(mp1.number()) == key::kEsc) {
        answer(0);
        return;
    }
    // Only the text hands Enter on (a button presses itself): it presses the first button, where
    // the focus stood when the box came up.
    if (code == event::kKeyboard && int(mp1.number()) == key::kEnter) {
        answer(1);
        return;
    }
    Dialog::handleEvent(code, mp1, mp2);
}

}  // namespace host
