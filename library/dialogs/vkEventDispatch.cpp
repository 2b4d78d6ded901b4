#include "library/dialogs/vkEventDispatch.h"

#include <utility>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/tool_bar_button.h"
#include "library/dialogs/vkTooltip.h"
#include "library/dialogs/window_access.h"
#include "platform/core/clock.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/ps.h"
#include "platform/gui/focus.h"
#include "platform/gui/static.h"
#include "platform/threads/sleep.h"

namespace {

std::shared_ptr<vkEventDispatch>& instance() {
    // Never destroyed: its tip window must not be released by the exit handlers.
    static auto* dispatch = new std::shared_ptr<vkEventDispatch>;
    return *dispatch;
}

// Seconds on the platform clock; monotonic, so a pass across midnight does not stretch a delay.
double now() {
    return double(host::clock::elapsed().count()) / 1e6;
}

ToolBarButton* toolBarButton(const std::shared_ptr<host::Window>& w) {
    return dynamic_cast<ToolBarButton*>(w.get());
}

std::string tooltipOf(const std::shared_ptr<host::Window>& w) {
    if (auto* tip = dynamic_cast<vkTooltip*>(w.get()))
        return tip->shownTooltip();
    return {};
}

// The tip's look: a box in the background colour, a frame in colour 1 and the text in the tip's
// foreground colour 1 at (3, 3); the text in the default colour would vanish on a dark background.
void drawTip(host::PS& ps, double width, double height, int background, const std::string& text) {
    // The neutral colour is the device's: black where lines and text are drawn, but a tip on it is
    // the light face tips have on the screen; dark blue text on black could not be read.
    ps.setAreaColor(background == host::kColorNeutral ? host::kColorWhite : background);
    ps.box({0, 0}, {width, height}, host::kBoxFill);
    ps.setAreaColor(1);
    ps.setLineColor(1);
    ps.box({0, 0}, {width - 1, height - 1});
    ps.setTextColor(1);
    ps.drawText(host::PointF{3, 3}, text);
}

// The tip window paints the tip's look itself, so a repaint of it (its showing queues one) keeps
// the text that PaintTheTip drew instead of painting a bare static over it.
class TipBox : public host::Static {
public:
    void setTip(std::string text, int background) {
        text_ = std::move(text);
        background_ = background;
    }

protected:
    void drawLook(host::PS& ps) override {
        host::SizeF size = currentSize();
        drawTip(ps, size.width, size.height, background_, text_);
    }

private:
    std::string text_;
    int background_ = 0;
};

}  // namespace

vkEventDispatch::vkEventDispatch() : producerID(host::currentThreadId()) {}

vkEventDispatch::~vkEventDispatch() = default;

const host::Class& VKEVENTDISPATCH() {
    static const host::Class kClass("vkEventDispatch", {&host::Thread().classObject()});
    return kClass;
}

const host::Class& vkEventDispatch::classObject() const {
    return VKEVENTDISPATCH();
}

std::shared_ptr<vkEventDispatch> vkEventDispatch::Init() {
    lTooltip = false;
    nTipSensitivity = nTipDuration = 0;
    nTipBgColor = 0;
    lStopExecute = false;
    stopRequested = false;
    producerID = host::currentThreadId();
    auto self = std::static_pointer_cast<vkEventDispatch>(shared_from_this());
    std::shared_ptr<vkEventDispatch> older = std::exchange(instance(), self);
    if (older && older != self)
        older->StopExecute(true);
    return self;
}

std::shared_ptr<vkEventDispatch> STARTDISPATCH() {
    if (!instance())
        host::make<vkEventDispatch>()->Init()->start();
    return instance();
}

void __RESETDISPATCH() {
    if (auto dispatch = std::exchange(instance(), nullptr)) {
        dispatch->StopExecute(true);
        dispatch->synchronize();
    }
}

bool vkEventDispatch::StopExecute(std::optional<bool> lStop) {
    if (lStop) {
        lStopExecute = *lStop;
        stopRequested = *lStop;
        if (*lStop) {
            hideTip();
            host::WakeEventWatchers();
        }
    }
    return lStopExecute;
}

void vkEventDispatch::execute() {
    std::uint64_t seen = host::AppEventsBesidesPaint(producerID);
    int passesOnEvent = 0;
    while (!lStopExecute) {
        // Two passes over one event take every step it gives (the first records the window, the
        // second starts the rest); after that, with no delay or duration running, only another
        // event can change anything: wait for it instead of waking ten times a second for nothing.
        if (passesOnEvent >= 2 && restStart == kNotTiming && !(lTipIsShown && nTipDuration > 0))
            host::WaitForAppEventBesidesPaint(producerID, seen, [this] { return stopRequested.load(); });
        host::Sleep(10);
        if (lStopExecute)
            break;
        std::uint64_t fetched = host::AppEventsBesidesPaint(producerID);
        passesOnEvent = fetched == seen ? passesOnEvent + 1 : 1;
        seen = fetched;
        pass();
    }
}

void vkEventDispatch::removeHoverFrame() {
    if (ToolBarButton* last = toolBarButton(oLastTB.lock());
        last && last->takesHoverFrame() && last->hoverFramed())
        last->removeHoverFrame();
    oLastTB.reset();
}

void vkEventDispatch::pass() {
    // Paints are not the user's doing: the clock's, or the one a tip's own showing queues, would
    // otherwise stop the rest and duration timing of the motion that came before them.
    host::LastEvent event = host::LastAppEventBesidesPaint(producerID);
    // Nor is what showing the tip queues to the tip itself (its resize): the rest and the tip's
    // time go on from the event before it.
    if (auto target = event.target.lock(); target && oTip && target == oTip)
        event = lastUserEvent;
    else
        lastUserEvent = event;
    auto window = std::dynamic_pointer_cast<host::Window>(event.target.lock());
    if (window && isDrawingArea(window))
        window = window->parent();
    if (window && window == oBlockedWin.lock())
        return;
    if (event.code == host::event::kMotion) {
        oBlockedWin.reset();
        if (ToolBarButton* button = toolBarButton(window)) {
            if (oLastTB.lock() != window)
                removeHoverFrame();
            if (button->takesHoverFrame() && !button->hoverFramed())
                button->paintHoverFrame();
            oLastTB = window;
        } else if (!oLastTB.expired()) {
            removeHoverFrame();
        }
        if (!lTooltip) {
            if (!oLastTipWin.expired()) {
                hideTip();
                oLastTipWin.reset();
                restStart = showTime = kNotTiming;
            }
            return;
        }
        auto lastTip = oLastTipWin.lock();
        if (window && lastTip && window->parent() == lastTip)
            return;
        auto lastMotion = oLastMotionWin.lock();
        if (lastMotion && window == lastMotion && !tooltipOf(window).empty()) {
            if (window != lastTip) {
                if (restStart == kNotTiming && nTipSensitivity > 0) {
                    restStart = now();
                } else if (nTipSensitivity == 0 || now() - restStart > nTipSensitivity) {
                    aLastMotionPos = event.mp1.deepCopy();
                    showTip();
                    showTime = now();
                }
            } else {
                if (nTipDuration > 0 && showTime != kNotTiming && now() - showTime > nTipDuration) {
                    hideTip();
                    showTime = kNotTiming;
                }
                restStart = kNotTiming;
            }
            return;
        }
        oLastMotionWin = window;
        oLastTipWin.reset();
        restStart = showTime = kNotTiming;
        hideTip();
        return;
    }
    if (event.code != host::event::kPaint && event.code != 0 && lTooltip) {
        if (window && window == oLastTipWin.lock())
            oBlockedWin = window;
        oLastMotionWin.reset();
        restStart = showTime = kNotTiming;
        hideTip();
    }
}

void vkEventDispatch::showTip() {
    if (lTipIsShown)
        return;
    auto window = oLastMotionWin.lock();
    if (!window)
        return;
    DisplayToolTip(window);
    if (oTip)
        oTip->toFront();
    lTipIsShown = true;
    oLastTipWin = window;
    oBlockedWin.reset();
}

void vkEventDispatch::hideTip() {
    if (!lTipIsShown)
        return;
    if (oTip) {
        oTip->hide();
        oTip->destroy();
    }
    lTipIsShown = false;
}

void vkEventDispatch::DisplayToolTip(const std::shared_ptr<host::Window>& window) {
    host::Value pos = CALCABSOLUTEPOSITION(aLastMotionPos, window);
    host::PointF at = toPoint(pos);
    at.x += 20;
    at.y = std::max(0.0, at.y - 20);
    std::string text = tooltipOf(window);
    if (!oTip) {
        oTip = host::make<TipBox>();
        oTip->init(host::AppDesktop(), std::dynamic_pointer_cast<host::Window>(GETAPP()), {}, {},
                   host::Value::array({host::Value::array({4, nTipBgColor}), host::Value::array({2, 1}),
                                       host::Value::array({15, "7.MS Sans Serif"})}));
        oTip->type(1);
        oTip->options(4);
    }
    if (oTip->status() != 1)
        oTip->create(std::nullopt, std::nullopt, at, host::SizeF{0, 0});
    PaintTheTip(text);
}

void vkEventDispatch::PaintTheTip(const std::string& text) {
    host::SizeF desk = host::AppDesktop()->currentSize();
    host::PointF pos = oTip->currentPos();
    oTip->show();
    std::shared_ptr<host::PS> ps = oTip->lockPS();
    if (!ps)
        return;
    host::TextBox box = ps->queryTextBox(text);
    oTip->unlockPS(ps);
    double minX = box[0].x, maxX = box[0].x, minY = box[0].y, maxY = box[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min<double>(minX, box[i].x);
        maxX = std::max<double>(maxX, box[i].x);
        minY = std::min<double>(minY, box[i].y);
        maxY = std::max<double>(maxY, box[i].y);
    }
    double width = maxX - minX + 8, height = maxY - minY + 4;
    if (pos.x + width > desk.width)
        oTip->setPos({desk.width - width, pos.y}, host::Repaint::no);
    oTip->setSize({width, height}, host::Repaint::no);
    if (auto* tip = dynamic_cast<TipBox*>(oTip.get()))
        tip->setTip(text, nTipBgColor);
    ps = oTip->lockPS();
    if (!ps)
        return;
    drawTip(*ps, width, height, nTipBgColor, text);
    oTip->unlockPS(ps);
}

host::Value CALCABSOLUTEPOSITION(const host::Value& aPos, const std::shared_ptr<host::Window>& oWindow) {
    host::PointF result = toPoint(aPos);
    if (!oWindow)
        return host::Value::array({result.x, result.y});
    host::PointF own = oWindow->currentPos();
    bool final = false;
    if (result.y < 0) {
        result.y = host::AppDesktop()->currentSize().height + result.y - oWindow->currentSize().height;
        result.x -= 10;
        final = true;
    }
    if (toolBarButton(oWindow))
        result.y = -3;
    else if (!final)
        result.y += own.y;
    if (final)
        return host::Value::array({result.x, result.y});
    result.x += own.x;
    for (auto p = oWindow->parent(); p && p != host::AppDesktop(); p = p->parent()) {
        result.x += p->currentPos().x;
        result.y += p->currentPos().y;
    }
    return host::Value::array({result.x, result.y});
}
