#pragma once
// The rider of one tab page: an owner-drawn push button that knows its page and its place in the
// rider rows. It does not act like a push button: a click or the activate event only gives it the
// focus, and gaining the focus is what brings its page forward.

#include <memory>

#include "library/controls/vkPushButton.h"
#include "library/dialogs/window_roles.h"

class vkTabPage;

// GUI thread only. Events that arrive before Create are dropped, not passed to the push button.
class vkTabRider : public vkPushButton, public role::TabRider {
public:
    vkTabRider(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
               const host::Value& aSize = {}, const host::Value& aPP = {});

    const host::Class& classObject() const override;

    // No tab stop and no sibling clipping, then the push button's creation.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // A rider takes every press on it, also where it shows only its caption.
    bool mouseTransparent() const override { return false; }

    // The setters answer the value before the call and change it only for an argument of the
    // right kind, so that a call without argument reads.
    host::Value ConnectPage(const host::Value& oNewPage = {});
    bool SetFixWidth(std::optional<bool> lOn = {});
    int RowPos(std::optional<int> n = {});
    int ColPos(std::optional<int> n = {});
    bool SetActive(std::optional<bool> lOn = {});
    // Gives the rider the input focus once it is created.
    void SetFocus();
    // Posts the activate event to the rider: the rider then takes the focus and shows its page.
    void Activate();
    // The switch proper: the rider and its page become the active ones, the page shown before is
    // hidden, the rider's row moves next to the page area and the control's PageActivate is told.
    void ShowPage();
    // Passes the input focus into the rider's page.
    void ActivatePage();
    // The rider's outline on its own presentation space, for riders above or below the page.
    void PaintFrame();
    // Centres the bitmap and caption areas in the rider's width.
    void CenterChilds();
    // The rider's own colour pair {inactive, active}; a non-zero inactive colour also becomes the
    // text colour at once. Answers the pair as it is after the call.
    host::Value SetRiderColor(const host::Value& aPair = {});

    host::ObjectRef TabControl() const { return GetParent(); }
    std::shared_ptr<vkTabPage> TabPage() const { return oPage.lock(); }
    bool IsActive() const { return lActive; }
    bool isActiveRider() const override { return lActive; }
    bool TopPos() const { return lTopPos; }
    bool FixWidth() const { return lFixWidth; }

protected:
    // A placeholder page is replaced by the real page its PageInitBlock builds, in the same place of
    // the control's page list and under this rider. A result that is not a new page of the control
    // is refused: the placeholder stays and shows as the empty page it is.
    void Check4DynamicPage();

    std::weak_ptr<vkTabPage> oPage;
    int nRow = 0;
    int nCol = 0;
    bool lActive = false;
    bool lTopPos = true;
    host::Value aRiderColor = host::Value::array({1, 2});

private:
    void fitCaption();
    void keepCaptionInside();
    // Fills the whole rider with its face colour when its size changed since its last paint. The
    // host fills an owner-drawn part only on its first paint, but a rider changes its size on every
    // switch: the outline drawn for the old size would stay inside the new one. Called at the start
    // of a paint, before the outline and the caption. A rider of unchanged size leaves alone the
    // edge of the active rider that lies over it.
    void clearFaceAfterResize();

    host::SizeF paintedSize;  // at the last paint of the window itself, not of a picture of it
};

const host::Class& VKTABRIDER();
