#pragma once
// The host menu bar of a dialog: a row of prompts in the strip above the dialog's drawing area.
// Each prompt is an item of the bar, usually a sub menu ({menu, nothing}) whose title it shows;
// one menu object may hang in several bars. A click on a prompt, F10 or Alt with a prompt's hot
// key opens its pull-down; then the open menus take the keys (see Menu).

#include <memory>

#include "platform/gui/menu.h"

namespace host {

class Dialog;

class MenuBar : public Menu {
public:
    const Class& classObject() const override;

    // The dialog's menu bar, made (and created, when the dialog is) on the first call. The bar
    // takes its height from the dialog's client region at once.
    static std::shared_ptr<MenuBar> of(const std::shared_ptr<Dialog>& dialog);
    // Height of the bar's strip.
    static constexpr int kHeight = 20;

    // A key the dialog did not use: F10 opens the first prompt, Alt with a prompt's hot key opens
    // that prompt. Answers whether the bar took the key.
    bool frameKey(int key) override;
    // Opens the pull-down of prompt pos (an item without sub menu is chosen at once).
    void openPrompt(int pos, bool highlightFirst);
    // A key while a prompt is highlighted and its pull-down closed.
    bool barKey(int key);

    int itemAt(PointF local) const override;
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    // Places the bar in its dialog's strip, across the dialog's width.
    void frameResized() override;
    // The rectangle of prompt pos in the bar.
    Rect promptRect(int pos) const;

protected:
    void created() override;
    void destroying() override;
    void drawLook(PS& ps) override;
    void choose(int pos) override;
};

}  // namespace host
