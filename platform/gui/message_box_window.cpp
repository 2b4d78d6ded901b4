#include "platform/gui/message_box_window.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/focus.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/push_button.h"
#include "platform/gui/static.h"
#include "platform/sys/message_box.h"

namespace host {
namespace {

constexpr double kButtonWidth = 80, kButtonHeight = 24, kMargin = 12, kLineHeight = 16;

BoxAnswerer& answerer() {
    static BoxAnswerer a;
    return a;
}

std::vector<std::weak_ptr<MessageBoxWindow>>& shown() {
    static std::vector<std::weak_ptr<MessageBoxWindow>> boxes;
    return boxes;
}

std::vector<std::string> lines(const std::string& text) {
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
    auto text = lines(request_.text);
    double textWidth = 0;
    for (auto& l : text)
        textWidth = std::max(textWidth, double(textExtent("8.Arial", l).width));
    double buttonsWidth = request_.buttons.size() * (kButtonWidth + kMargin) - kMargin;
    double innerW = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    double innerH = text.size() * kLineHeight + kButtonHeight + 3 * kMargin;
    auto frame = calcFrameRect({0, 0, innerW, innerH});
    SizeF size{frame[2], frame[3]};
    SizeF desk = AppDesktop()->currentSize();
    init({}, owner(), {(desk.width - size.width) / 2, (desk.height - size.height) / 2}, size);
    title(request_.title);
    border(4);
    create();
    auto area = drawingArea();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto s = make<Static>();
        s->init(area, {}, {kMargin, innerH - kMargin - (i + 1) * kLineHeight},
                {innerW - 2 * kMargin, kLineHeight});
        s->setCaption(Value(text[i]));
        s->create();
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
    Dialog::handleEvent(code, mp1, mp2);
}

}  // namespace host
