#pragma once
// One page of a tab control: a static laid over the control's page area, beside the control in the
// window that holds it. The page keeps what its rider shows (caption with shortcut mark, font,
// bitmap, fixed width, colours) and is shown only while it is the control's active page.

#include <memory>
#include <optional>
#include <string>

#include "library/dialogs/vkStatic.h"

class vkTabControl;
class vkTabRider;

// GUI thread only. Constructed with its tab control as first argument; created by the control when
// it lays out its riders.
class vkTabPage : public vkStatic {
public:
    vkTabPage(const host::Value& oTabCtrl = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;

    // A tab control given as parent becomes the page's control. The page takes the control's page
    // area; its own caption moves to the rider. An inactive page stays hidden.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Shows only a created, active page.
    void Show() override;

    // With the rider (anything but false) the tab control switches the rider and then the page;
    // with false only the page's own window, answering the host part's result.
    bool Enable(const host::Value& lWithRider = {});
    bool Disable(const host::Value& lWithRider = {});

    bool SetActive(std::optional<bool> lOn = {});
    bool IsActive() const { return lActive; }
    // A text sets the caption and the Alt hot key of its shortcut letter.
    void SetCaption(const host::Value& cText);
    const std::string& GetCaption() const { return cCaption; }
    // Answers the font before the call; stores a text that is not empty.
    std::string SetCaptionFont(const host::Value& cText);
    int SetBitmap(const host::Value& nId = {});

    // Properties: each answers the value before the call and stores only an argument of the kind
    // named.
    int Bitmap(const host::Value& nId = {});   // a number, before creation only
    int Hotkey(const host::Value& nKey = {});  // a number
    int FixWidth(const host::Value& n = {});   // a number of 0 or more
    host::Value PageRider(const host::Value& oRider = {});
    host::Value PageID(const host::Value& nId = {});  // a number, before creation only
    host::Value SetRiderColor(const host::Value& aPair = {});

    std::shared_ptr<vkTabControl> TabControl() const { return oTabCtrl.lock(); }
    const std::string& CaptionFont() const { return cFont; }
    host::Value OrgSize() const { return aOrgSize; }

protected:
    std::weak_ptr<vkTabControl> oTabCtrl;
    std::string cCaption;
    std::string cFont;
    int hBitmap = 0;
    bool lActive = false;
    int nFixWidth = 0;
    int nHotkey = 0;
    std::weak_ptr<vkTabRider> oRider;
    host::Value aRiderColor = host::Value::array({0, 0});
    host::Value nPageID;
    host::Value aOrgSize;
};

const host::Class& VKTABPAGE();
