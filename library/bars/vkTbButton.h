#pragma once
// One cell of a tool bar: a bitmap button, a separator, or one of the bar's two scroll buttons. It
// draws its bitmap on every paint and a thin raised or sunken frame that shows the hover (drawn by
// the event-dispatch thread), the press and the state of a two-state switch.

#include <memory>
#include <optional>
#include <string>

#include "library/dialogs/tool_bar_button.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/vkTooltip.h"

// Made, created and shown by its tool bar, which is also its parent; holds the bar weakly. The GUI
// thread and the event-dispatch thread both draw frames; both run under the host lock.
class vkTbButton : public vkStatic, public vkTooltip, public ToolBarButton {
public:
    vkTbButton(const host::Value& oToolbar, const host::Value& wID, const host::Value& aPos,
               const host::Value& aSize, const host::Value& cTooltip = {},
               const host::Value& lSeparator = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& = {}, const host::Value& = {}, const host::Value& = {},
                const host::Value& = {}, const host::Value& = {}, const host::Value& = {}) override;
    // Runs the command: the scroll buttons move the bar, others evaluate their row's callable with
    // (id, switch mode), or activate the bar menu's item of the same id.
    void Activate();
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // A switch also loses its frame; an ordinary button keeps its hover frame flag.
    void Hide(const host::Value& lTemporary = {}) override;
    // Kind 1 raised (also for any other value), 2 sunken. Nothing for a separator.
    void PaintFrame(const host::Value& nKind = {});
    void RemoveFrame();
    // Answers the bitmap before the call; a number replaces it from the next paint.
    host::Value SetCaption(const host::Value& nBitmap = {});
    std::string SetTooltip(const host::Value& cText = {});
    void PaintBitmap();
    bool Framed() const { return lFramed; }
    // A number from 0 to 2 other than the current mode becomes the mode and draws that frame kind
    // (0 the raised one); answers the mode after the call.
    int SwitchMode(const host::Value& nMode = {});
    int ID() const { return wID; }

    // The hover frame the event-dispatch thread draws: a raised frame on a button that is no switch.
    bool takesHoverFrame() override { return SwitchMode() == 0; }
    bool hoverFramed() const override { return Framed(); }
    void paintHoverFrame() override { PaintFrame(); }
    void removeHoverFrame() override { RemoveFrame(); }

    // The cell follows the mouse itself, although it is a plain static.
    bool mouseTransparent() const override { return false; }

    bool lSeparator = false;

protected:
    // Self-drawn: the host must not paint over the bitmap and frame drawn before it.
    void drawLook(host::PS&) override {}

private:
    void frameLines(int first, int second);

    std::weak_ptr<host::Object> oToolbar;
    int wID = 0;
    host::Value hBmp;
    int nSwitchMode = 0;
    bool lFramed = false;
    // A release activates only after a press on this same button.
    bool lPressed = false;
};

const host::Class& VKTBBUTTON();
