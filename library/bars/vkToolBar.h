#pragma once
// The tool bar of a window: one row of bitmap buttons and separators along the top of the main
// window or of a dialog, each tied to a command by its menu item id. When the buttons do not all
// fit, a contiguous part of them shows with two scroll buttons (ids 249, 250) at the right end.

#include <memory>

#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"

class vkTbButton;

// The rows aTbButton are {id, button, callable, bitmap, tooltip, switch mode}; -2 as id or bitmap
// (2024 once built) marks a separator. The bar owns its buttons (rows and window) and holds its menu;
// the menu links back to the bar weakly. GUI thread; the event-dispatch thread only reads the
// buttons.
class vkToolBar : public vkStatic, public vkContainer, public role::DialogBar {
public:
    vkToolBar(const host::Value& oParent = {}, const host::Value& oMenu = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    host::ObjectRef Menu() const { return oMenu; }
    double Height() const;
    host::Value GapSize(const host::Value& n = {});
    host::Value SeparatorSize(const host::Value& n = {});
    host::Value ButtonSize(const host::Value& a = {});

    // Creates the window and its edge line on a dialog or an application window, links the menu
    // and builds the buttons; does not show the bar.
    void Create(const host::Value& = {}, const host::Value& = {}, const host::Value& = {},
                const host::Value& = {}, const host::Value& = {}, const host::Value& = {}) override;
    // Makes room for the bar in a dialog not yet created: moves aPos down and grows aSize by the bar's
    // height, in the caller's arrays; answers the height.
    double CalcDlgSize(const host::Value& aPos, const host::Value& aSize);
    void BuildItems();
    void BuildPbItem(std::size_t nRow, double x);
    // Mode 1 (also any non-number, such as the old size of a resize) lays out from row 1; 249 and
    // 250 scroll by one button.
    void Resize(const host::Value& nMode = {}, const host::Value& = {}) override;
    void Repaint(const host::Value& nMode = {}) { Resize(nMode); }
    void Refresh();
    void Show() override;
    void createBar() override { Create(); }
    double barHeight() const override { return Height(); }
    double growDialog(const host::Value& aPos, const host::Value& aSize) override {
        return CalcDlgSize(aPos, aSize);
    }
    void Hide(const host::Value& = {}) override;
    void Destroy() override;

    void AddItem(const host::Value& wID, const host::Value& nBitmap, const host::Value& bBlock = {},
                 const host::Value& cTooltip = {}, const host::Value& nSwitchMode = {});
    void InsItem(const host::Value& wID, const host::Value& nPos, const host::Value& nBitmap,
                 const host::Value& bBlock = {}, const host::Value& cTooltip = {},
                 const host::Value& nSwitchMode = {});
    void DelItem(const host::Value& ids);
    void EnableItem(const host::Value& ids);
    void DisableItem(const host::Value& ids);
    void EnableAllItem();
    void DisableAllItem();
    bool SendCtrlGroup(const host::Value& nGroupID, const host::Value& cMessage, const host::Value& a1 = {},
                       const host::Value& a2 = {}, const host::Value& a3 = {}) override;
    void SetProperty(const host::Value& wID, const host::Value& nBitmap = {}, const host::Value& bBlock = {},
                     const host::Value& cTooltip = {}, const host::Value& nSwitchMode = {});
    double GetBitmap(const host::Value& wID) const;
    std::string GetToolTip(const host::Value& wID) const;
    host::Value GetActivate(const host::Value& wID) const;
    int ItemSwitchMode(const host::Value& nPromptID, const host::Value& nMode = {});

    // The two scroll buttons {left, right}; empty until built.
    std::shared_ptr<vkTbButton> ScrollButton(int i) const { return aTbScroll[i]; }
    int LeftVisible() const { return wLeftVisible; }
    int RightVisible() const { return wRightVisible; }
    bool Scrolling() const { return lScroll; }
    double ItemWidth() const { return wItemWidth; }
    double YPos() const { return wYPos; }

    host::ArrayRef aTbButton;

protected:
    // The row's button when it is built and not a separator; rows found by the first equal id.
    std::shared_ptr<vkTbButton> commandButton(const host::Value& wID) const;
    void enable(const host::Value& ids, bool on);
    void enableAll(bool on);
    static void switchButton(vkTbButton& button, bool on);
    void placeScrollButtons(double W);

    bool lDlgWin = false;
    int wPCnt = 0;
    double wItemWidth = 0;
    host::Value aButtonSize = host::Value::array({22, 22});
    double bw() const;
    double bh() const;
    std::shared_ptr<vkTbButton> aTbScroll[2];
    bool lScroll = false;
    bool lBuild = false;
    host::ObjectRef oMenu;
    std::shared_ptr<vkStatic> oLine;
    int wLeftVisible = 0, wRightVisible = 0;
    double wYPos = 2;
    double wGapSize = 0;
    double wSeparatorSize = 8;
};

const host::Class& VKTOOLBAR();
