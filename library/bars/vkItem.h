#pragma once
// The push-button kind of status-bar field: caption, bitmap, width, symbolic name, frame style and
// colour, and flashing through a list of alternate bitmaps driven by a thread of its own.

#include <memory>
#include <optional>

#include "library/bars/status_item.h"
#include "library/controls/vkPushButton.h"
#include "platform/threads/thread.h"

class vkItem;

// Switches its item to the next alternate bitmap once per interval until told to stop, then shows
// the standard bitmap once more. Holds the item weakly: a destroyed item is simply left alone.
class vkFlashThread : public host::Thread {
public:
    vkFlashThread(const std::shared_ptr<vkItem>& oItem, const host::Value& nSleep = {});
    const host::Class& classObject() const override;
    void execute() override;
    // Sets the stop request and shows the standard bitmap at once, in the caller's thread.
    void Stop();

    // Set from the start on and cleared only by FlashOn before the thread runs, so a stop that
    // comes before the first pass is not lost. Written and read under the host lock.
    bool lTerminate = true;
    double Interval() const { return wSleep; }

private:
    double wSleep = 100;
    std::weak_ptr<vkItem> oItem;
};

// Answers the status-item protocol. Runs under the host lock (GUI thread and its flash thread).
class vkItem : public vkPushButton, public StatusItem {
public:
    vkItem(const host::Value& oParent = {}, const host::Value& nWidth = {});
    ~vkItem() override;
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Stops a flash before the window goes.
    void Destroy() override;
    // A running flash is stopped first: only one thread switches the bitmaps.
    void FlashOn();
    void FlashOff();
    // 0 the standard bitmap; 1..N that alternate bitmap; nothing (or no number) the next one.
    void SwitchBitmap(const host::Value& nPos = {});

    host::Value Style(const host::Value& nStyle = {});
    host::Value Color(const host::Value& nColor = {});
    std::string SymName(const host::Value& cName = {});
    host::ObjectRef Statusbar(const host::Value& oBar = {});
    host::Value AlternateBitmap(const host::Value& aList = {});
    std::string ItemCaption(const host::Value& cText = {});
    host::Value Width() const { return nWidth; }
    std::shared_ptr<vkFlashThread> FlashThread() const { return oFlashThread; }

    double statusWidth() const override { return nWidth.isNumber() ? nWidth.number() : 0; }
    std::string statusName() override { return SymName(); }
    int statusStyle() override { return int(Style().number()); }
    void joinStatusbar(const host::ObjectRef& oBar) override { Statusbar(host::Value(oBar)); }
    // The picture item takes no visible flag: it shows when the bar shows it.
    void createOnBar(const host::ObjectRef& oBar, const host::Value& aPos, const host::Value& aSize,
                     const host::Value& aPP, const host::Value&) override {
        Create(host::Value(oBar), {}, aPos, aSize, aPP);
    }
    void showOnBar() override { Show(); }

protected:
    host::Value nColor;
    std::string cSymName;
    host::Value nWidth;
    std::weak_ptr<host::Object> oStatusbar;
    std::shared_ptr<vkFlashThread> oFlashThread;
    host::Value hFlashBmp;
    host::Value aBmp = host::Value::array({});
    host::Value nActBmp;
};

const host::Class& VKITEM();
