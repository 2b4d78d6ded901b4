#pragma once
// A text item that shows the time of day and renews it every second from a thread of its own.

#include "library/bars/vkTextItem.h"
#include "platform/threads/thread.h"

// The clock thread holds the item weakly and is stopped and joined by Destroy and by the item's
// destructor, so it never touches an item that is gone.
class vkTimeItem : public vkTextItem {
public:
    vkTimeItem(const host::Value& oParent = {}, const host::Value& nWidth = {});
    ~vkTimeItem() override;
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void Destroy() override;
    void DisplayTime(const host::Value& lForce = {});
    std::string TimeFormat(const host::Value& cFormat = {});
    std::shared_ptr<host::Thread> ClockThread() const { return oThread; }

private:
    void stopThread();

    std::string cTFormat;
    std::shared_ptr<host::Thread> oThread;
};

const host::Class& VKTIMEITEM();
