#include "library/bars/vkProgressItem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/swap_setting.h"
#include "platform/core/text.h"
#include "platform/events/event_codes.h"
#include "platform/threads/sleep.h"

namespace {

using host::Value;

host::Block defaultWorker() {
    return host::Block([](const host::Args& args) { return __AUTORUNITEMPROGRESS(host::arg(args, 0)); });
}

}  // namespace

const host::Class& VKPROGRESSITEM() {
    static const host::Class kClass("vkProgressItem", {&VKITEM()});
    return kClass;
}

const host::Class& vkProgressItem::classObject() const {
    return VKPROGRESSITEM();
}

vkProgressItem::vkProgressItem(const Value& oParent, const Value& width)
    : vkItem(oParent, width), uProgressFunc(defaultWorker()) {
    nColor = 2;
    Style(3);
    options(0);
    SetTextColor(0);
}

vkProgressItem::~vkProgressItem() {
    // The thread object keeps itself alive while it runs; without a repetition it ends once the
    // worker returns, and the weak hold on the item keeps it from calling the worker again.
    lTerminated = true;
    if (oThread)
        oThread->setInterval(std::nullopt);
    if (oSignal)
        oSignal->signal();
}

void vkProgressItem::Create(const Value& oParent, const Value& oOwner, const Value& aPos, const Value& aSize,
                            const Value&, const Value&) {
    if (status() == 1)
        return;
    options(0);
    vkItem::Create(oParent, oOwner, aPos, aSize);
    if (!oThread) {
        oThread = host::make<host::Thread>();
        oThread->setInterval(0);
        oSignal = host::make<host::Signal>();
    }
}

void vkProgressItem::Destroy() {
    if (lRunning)
        Stop();
    vkItem::Destroy();
}

bool vkProgressItem::Start(const Value& uWorker, const host::Args& aArgs) {
    if (status() != 1 || !oThread)
        return false;
    host::SizeF S = currentSize();
    if (lRunning)
        return false;
    if (uWorker.isBlock())
        uProgressFunc = uWorker;
    if (!uProgressFunc.isBlock())
        uProgressFunc = defaultWorker();
    lTerminated = false;
    lRunning = true;
    // Each of these is a divisor later on: a field too low or too narrow, or a range smaller than
    // the number of blocks, would otherwise divide by zero.
    nSquare = std::max(1.0, std::trunc(S.height / 2));
    nSquareCnt = std::max(1.0, std::trunc((S.width - nDist - 1) / nSquare));
    nStepsize = std::max(1.0, std::trunc((nMaximum - nMinimum) / nSquareCnt));

    // A worker that did not return within Stop's wait still holds the old thread; the new run
    // gets a thread of its own.
    if (oThread->active())
        oThread = host::make<host::Thread>();
    // Stop ended the repetition of the previous run.
    oThread->setInterval(0);
    host::Args extra(aArgs.begin(), aArgs.begin() + std::ptrdiff_t(std::min<std::size_t>(aArgs.size(), 5)));
    std::weak_ptr<vkProgressItem> weak = std::static_pointer_cast<vkProgressItem>(shared_from_this());
    host::Block worker = uProgressFunc.block();
    oThread->start(host::Block([weak, worker, extra](const host::Args&) {
        auto item = weak.lock();
        if (!item || item->status() != 1 || item->lTerminated) {
            host::currentThread()->quit();
            return Value();
        }
        host::Args args{Value(std::static_pointer_cast<host::Object>(item))};
        args.insert(args.end(), extra.begin(), extra.end());
        return worker.call(args);
    }));
    oSignal->wait(nMaxWait);
    return true;
}

void vkProgressItem::Stop() {
    if (lTerminated)
        return;
    lTerminated = true;
    if (oThread) {
        oThread->setInterval(std::nullopt);
        if (oThread->active())
            oSignal->signal();
        if (host::currentThread() != oThread)
            oThread->synchronize(kStopWait);
    }
    nCurrent = 0;
    cMsg.clear();
    lRunning = false;
    Display();
    // The white trough belongs to a running item: a stopped one shows its face again, which
    // only its next paint draws.
    invalidateRect();
}

void vkProgressItem::Advance(const Value& nStep) {
    if (status() != 1)
        return;
    nCurrent += nStep.isNumber() ? nStep.number() : 1;
    if (std::trunc(std::fmod(nCurrent, std::max(1.0, nStepsize))) != 0 && oSignal)
        oSignal->signal();
    Display();
}

void vkProgressItem::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // The push button's paint lays the host's face over the whole field before its frame: the row
    // drawn before it would be covered, and the field would show an empty face while the worker
    // stands (a box at the start holds the work that stops it) though the item runs.
    vkItem::handleEvent(code, mp1, mp2);
    if (code == host::event::kPaint && lRunning)
        Display();
}

Value vkProgressItem::Range(const Value& nMin, const Value& nMax) {
    Value previous = Value::array({nMinimum, nMaximum});
    if (!nMin.isNumber() || !nMax.isNumber())
        return previous;
    double a = nMin.number(), b = nMax.number();
    if (a != b) {
        nMinimum = std::min(a, b);
        nMaximum = std::max(a, b);
    }
    nCurrent = nMinimum;
    return previous;
}

Value vkProgressItem::SetMessage(const Value& cText) {
    return host::swapSetting(cMsg, cText.isText(), cText.text());
}

Value vkProgressItem::Current(const Value& nValue) {
    return host::swapSetting(nCurrent,
                             nValue.isNumber() && nValue.number() >= nMinimum && nValue.number() <= nMaximum,
                             nValue.number());
}

Value vkProgressItem::ProgressFunc(const Value& uWorker) {
    Value previous = uProgressFunc;
    // Only a callable can be run by the worker thread.
    if (uWorker.isBlock())
        uProgressFunc = uWorker;
    return previous;
}

Value vkProgressItem::Speed(const Value& nPause) {
    return host::swapSetting(nSpeed, nPause.isNumber() && nPause.number() > 0, nPause.number());
}

namespace {

const MessageTable<vkProgressItem>& progressMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkProgressItem;
    auto done = [](T& p) { return Value(p.shared_from_this()); };
    static const MessageTable<vkProgressItem> kTable{
        {"Start",
         [](T& p, A a) {
             return Value(
                 p.Start(arg(a, 0), a.size() > 1 ? host::Args(a.begin() + 1, a.end()) : host::Args()));
         }},
        {"Stop",
         [=](T& p, A) {
             p.Stop();
             return done(p);
         }},
        {"Advance",
         [=](T& p, A a) {
             p.Advance(arg(a, 0));
             return done(p);
         }},
        {"Range", [](T& p, A a) { return p.Range(arg(a, 0), arg(a, 1)); }},
        {"SetMessage", [](T& p, A a) { return p.SetMessage(arg(a, 0)); }},
        {"Current", [](T& p, A a) { return p.Current(arg(a, 0)); }},
        {"ProgressFunc", [](T& p, A a) { return p.ProgressFunc(arg(a, 0)); }},
        {"Speed", [](T& p, A a) { return p.Speed(arg(a, 0)); }},
        {"Terminated", [](T& p, A) { return Value(p.Terminated()); }},
        {"Running", [](T& p, A) { return Value(p.Running()); }},
    };
    return kTable;
}

}  // namespace

bool vkProgressItem::hasMessage(std::string_view name) const {
    return progressMessages().find(name) || vkItem::hasMessage(name);
}

Value vkProgressItem::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = progressMessages().find(name))
        return (*method)(*this, args);
    return vkItem::sendMessage(name, args);
}

Value __AUTORUNITEMPROGRESS(const Value& oItem) {
    auto item = oItem.isObject() ? std::dynamic_pointer_cast<vkProgressItem>(oItem.object()) : nullptr;
    if (!item)
        return Value();
    while (!item->Terminated()) {
        if (item->status() != 1)
            break;
        item->Advance();
        double pause = item->Speed().number();
        if (item->oSignal)
            item->oSignal->wait(pause);
        else
            host::Sleep(pause);
    }
    return Value();
}
