/*
 * Keeps a text item's caption at the time of day. Create shows the time once and starts a thread
 * whose block calls DisplayTime at each interval; DisplayTime reads the clock, applies the format
 * if one is set and passes the text to SetCaption. Destroy and the destructor both end the thread
 * through stopThread.
 */
#include "library/bars/vkTimeItem.h"

#include "platform/core/clock.h"
#include "platform/core/swap_setting.h"

namespace {

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement is not itself searched again.
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
}

}  // namespace

const host::Class& VKTIMEITEM() {
    static const host::Class c("vkTimeItem", {&VKTEXTITEM()});
    return c;
}

const host::Class& vkTimeItem::classObject() const {
    return VKTIMEITEM();
}

vkTimeItem::vkTimeItem(const host::Value& oParent, const host::Value& nWidth) : vkTextItem(oParent, nWidth) {
    options(host::kTextCenter | host::kTextVCenter);
}

vkTimeItem::~vkTimeItem() {
    stopThread();
}

void vkTimeItem::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                        const host::Value& aSize, const host::Value&, const host::Value&) {
    if (status() == 1)
        return;
    vkTextItem::Create(oParent, oOwner, aPos, aSize);
    DisplayTime(true);
    // Ends a thread left from an earlier Create before oThread is overwritten.
    stopThread();
    oThread = host::make<host::Thread>();
    oThread->setInterval(100);
    std::weak_ptr<host::Object> self = weak_from_this();
    oThread->start(host::Block([self](const host::Args&) {
        if (auto item = std::dynamic_pointer_cast<vkTimeItem>(self.lock()))
            item->DisplayTime();
        return host::Value();
    }));
}

void vkTimeItem::Destroy() {
    // The thread ends first, so no tick writes a caption while the window is being destroyed.
    stopThread();
    vkTextItem::Destroy();
}

void vkTimeItem::stopThread() {
    if (!oThread)
        return;
    // The interval is cleared and the end requested before the wait; the thread object is let go
    // only after that.
    oThread->setInterval(std::nullopt);
    oThread->quit();
    oThread->synchronize();
    oThread.reset();
}

void vkTimeItem::DisplayTime(const host::Value& lForce) {
    if (!(lForce.isLogical() && lForce.logical()) && !lBuild)
        return;
    std::string t = host::clock::timeOfDay();
    if (!cTFormat.empty()) {
        // The parts are taken by position: 14:05:09 with the format "hh.mm" gives "14.05".
        std::string h = t.substr(0, 2), m = t.substr(3, 2), s = t.substr(6, 2);
        t = cTFormat;
        replaceAll(t, "hh", h);
        replaceAll(t, "mm", m);
        replaceAll(t, "ss", s);
    }
    SetCaption(t);
}

std::string vkTimeItem::TimeFormat(const host::Value& cFormat) {
    // Stored in lower case, so "HH:MM" works like "hh:mm". Empty or non-text input leaves the
    // format as it is.
    return host::swapSetting(cTFormat, cFormat.isText() && !cFormat.text().empty(),
                             host::cp850::lower(cFormat.text()));
}

namespace {

const MessageTable<vkTimeItem>& timeItemMessages() {
    using A = const host::Args&;
    static const MessageTable<vkTimeItem> kTable{
        {"DisplayTime",
         [](vkTimeItem& t, A a) {
             t.DisplayTime(host::arg(a, 0));
             return host::Value();
         }},
        {"TimeFormat", [](vkTimeItem& t, A a) { return host::Value(t.TimeFormat(host::arg(a, 0))); }},
    };
    return kTable;
}

}  // namespace

bool vkTimeItem::hasMessage(std::string_view name) const {
    return timeItemMessages().find(name) || vkTextItem::hasMessage(name);
}

host::Value vkTimeItem::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = timeItemMessages().find(name))
        return (*method)(*this, args);
    return vkTextItem::sendMessage(name, args);
}
