#pragma once
// The status line of an application window: the message item "StatusMsg" with timed messages and
// the standing text between them, further status items laid out by width, and the size grip.

#include <chrono>
#include <optional>

#include "library/dialogs/status_line.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/vkTooltip.h"
#include "library/dialogs/window_roles.h"

class vkStatusThread;
class vkGrapItem;
class vkTextItem;

// Owns its items (through its window), its grip and its status thread, which Destroy and the
// destructor stop and join. Runs under the host lock; the status thread restores the standing text
// only for the latest message.
class vkStatusBar : public vkStatic,
                    public vkTooltip,
                    public vkContainer,
                    public role::DialogBar,
                    public StatusLine {
public:
    explicit vkStatusBar(const host::Value& oParent = {});
    ~vkStatusBar() override;
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& = {}, const host::Value& = {}, const host::Value& = {},
                const host::Value& = {}, const host::Value& = {}, const host::Value& = {}) override;
    void Destroy() override;
    void Show() override;
    void createBar() override { Create(); }
    double barHeight() const override { return Height(); }
    void Resize(const host::Value& oldSize = {}, const host::Value& newSize = {}) override;
    void Repaint() { Resize(); }
    void SetMessage(const host::Value& cText = {}, const host::Value& nTime = {},
                    const host::Value& lTone = {}, const host::Value& lKeepColor = {}) override;
    void SetMessageEx(const host::Value& cText, const host::Value& nColor = {}, const host::Value& nTime = {},
                      const host::Value& lTone = {}) override;
    void AddItem(const host::Value& oItem);
    void AddMessageItem(const host::Value& oItem);
    host::ObjectRef GetItem(const host::Value& cName) const;
    host::Value SetTextColor(const host::Value& nColor);
    double Height() const { return nHeight; }
    bool SendCtrlGroup(const host::Value& nGroupID, const host::Value& cMessage, const host::Value& a1 = {},
                       const host::Value& a2 = {}, const host::Value& a3 = {}) override;
    bool Initialised() const { return lInit; }

    host::ObjectRef oMsgItem;
    const host::Array& Items() const { return aItemStack; }
    std::shared_ptr<vkGrapItem> Grip() const { return oGrap; }
    std::string StandingText() const { return cStaticMsg; }
    host::Value CurrentMessage() const { return cCurrentMsg; }

    // For the status thread: when the pending restore is due (elapsed clock), none when no timed
    // message waits; and the restore itself.
    std::optional<std::chrono::microseconds> RestoreDue() const { return restoreDue_; }
    void RestoreStandingText();

protected:
    void BuildStatusMsg();
    // The item that shows the messages, a text item whenever oMsgItem is set.
    vkTextItem& messageItem() const;
    double measureHeight(const host::ObjectRef& parent) const;
    void layoutFromRight(double W, double h);
    void layoutFromLeft(double W, double h);

    std::string cStaticMsg;
    host::Value cCurrentMsg;
    std::shared_ptr<vkStatusThread> oThread;
    std::shared_ptr<vkGrapItem> oGrap;
    host::Array aItemStack;
    double nMsgWidth = 200;
    double nMsgMaxWidth = 400;
    double nHeight = 28;
    bool lInit = false;
    std::optional<std::chrono::microseconds> restoreDue_;
};

const host::Class& VKSTATUSBAR();
