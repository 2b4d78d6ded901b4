#pragma once
// The text-mode push button: a host push button placed in the rows and columns of a console
// window, whose Alt hot key (from the caption's "~" or "&" mark) and further keys are bound
// application-wide: the key pressed anywhere in the application activates the button. Each key's
// binding from before is bound again when the button is destroyed.

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/console_window.h"
#include "platform/gui/push_button.h"

class vkCrtPushButton : public host::PushButton {
public:
    const host::Class& classObject() const override;

    // The host push button's init; the fields to their first values.
    std::shared_ptr<vkCrtPushButton> Init(std::shared_ptr<host::Window> oParent,
                                          std::shared_ptr<host::Window> oOwner, host::PointF aPos,
                                          host::SizeF aSize, host::Value aPP = {}, bool lVisible = true);
    // The host creation, then the hot key bound.
    std::shared_ptr<vkCrtPushButton> Create();
    // Destroys the host button, which gives every key back.
    void Destroy();
    // A key code or an array of key codes, each bound to the button.
    std::shared_ptr<vkCrtPushButton> AddEvent(const host::Value& keys);
    // The Alt key of the caption's shortcut mark, or nothing.
    host::Value GetShortCut() const;
    // Records the key's present binding; binds the key again to the first binding recorded for it.
    void SaveEvent(int key);
    void RestEvent(int key);
    // The hot key: reading answers it; a number sets it.
    host::Value Hotkey(const host::Value& nKey = {});

    bool lWasVisible = true;
    bool lWasEnabled = true;
    double nPosition = 0;

    // For tests: the keys bound, in binding order, and the saved bindings.
    const std::vector<int>& boundKeys() const { return aEvent; }

protected:
    void destroying() override;

private:
    void bindToSelf(int key);

    host::Value nHotkey;
    std::vector<int> aEvent;
    std::vector<std::pair<int, host::Value>> aOldEvent;
};

const host::Class& VKCRTPUSHBUTTON();

// A button at a text row (its lower edge, from the top) and column, width in columns, height in
// rows, with caption, activate callable and further keys; shown unless lShow is false.
std::shared_ptr<vkCrtPushButton> CRTPUSHBUTTON(const std::shared_ptr<host::ConsoleWindow>& oCrt,
                                               const host::Value& nRow = {}, const host::Value& nCol = {},
                                               const host::Value& nWidth = {},
                                               const host::Value& nHeight = {},
                                               const host::Value& cCaption = {},
                                               const host::Value& bActivate = {},
                                               const host::Value& aKeys = {}, const host::Value& lShow = {});
// A hidden button with the default geometry.
std::shared_ptr<vkCrtPushButton> CRTBUTTON(const std::shared_ptr<host::ConsoleWindow>& oCrt,
                                           const host::Value& cCaption = {},
                                           const host::Value& bActivate = {}, const host::Value& aKeys = {});
