#pragma once
// One page of a tab control: a static laid over the control's page area, beside the control in the
// window that holds it. The page keeps what its rider shows (caption with shortcut mark, font,
// bitmap, fixed width, colours) and is shown only while it is the control's active page.

#include <memory>
#include <optional>
#include <string>

#include "library/dialogs/vkStatic.h"

class vkTabControl;
class vkTabDrawArea;
class vkTabRider;

// GUI thread only. Constructed with its tab control as first argument; created by the control when
// it lays out its riders.
class vkTabPage : public vkStatic {
public:
    vkTabPage(const host::Value& oTabCtrl = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // A tab control given as parent becomes the page's control. The page takes the control's page
    // area; its own caption moves to the rider. An inactive page stays hidden.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Shows only a created, active page. The first display shows the drawing area with the
    // page's controls; later ones show again the controls the program has not hidden itself.
    void Show() override;
    // Hides the page and, for the moment, its controls.
    void Hide(const host::Value& lTemporary = {}) override;
    void Destroy() override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;

    // Focus memory: the control that last had the focus (the page itself when none did, or when it
    // is gone). SetFocusTo records the control and, unless lFocus is false, gives it the focus; an
    // unusable control is replaced by the one remembered or the first one of the page.
    void SetFocusTo(const host::Value& oCtrl = {}, const host::Value& lFocus = {});
    void SetLastFocusCtrl(const host::Value& oCtrl);
    host::Value GetLastFocusCtrl();
    // The first enabled, visible control of the page that takes the focus by Tab; the page itself
    // when there is none.
    host::Value GetFirstEditCtrl();
    void PaintFocusFrame(const host::ObjectRef& oCtrl, int nColor);
    // The window that holds the page's controls: the parent to create them with.
    std::shared_ptr<vkTabDrawArea> drawingArea();
    bool IsBuild() const { return lBuild; }
    // Switches the tab control to this page.
    void Activate();
    // Property: the callable evaluated with the page on every display; exactly one argument that is
    // nothing clears it.
    host::Value ActivateBlock(std::optional<host::Value> bBlock = {});
    // Property: centre the drawing area in the page on the first display.
    bool Center(const host::Value& lOn = {});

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
    std::shared_ptr<vkTabDrawArea> oDrawingArea;
    host::Value aAreaSize;
    host::Value aAreaPP;
    host::Value oLastFocusCtrl;
    bool lBuild = false;
    bool lCenter = false;
    host::Value bActivate;

    // Centres the drawing area on each axis on which the page is at least as large.
    void CenterPage();
};

const host::Class& VKTABPAGE();
