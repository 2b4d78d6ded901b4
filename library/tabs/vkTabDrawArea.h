#pragma once
// The inner window of a tab page that parents the page's controls. It passes focus calls on to its
// page, hands the focus it gains to the page's last focus control and paints the focus frame of
// a control of the page.

#include "library/dialogs/control_host.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"

class vkTabPage;

// GUI thread only. Its logical parent is the page that made it.
class vkTabDrawArea : public vkStatic, public ControlHost, public role::TabDrawArea {
public:
    vkTabDrawArea(const host::Value& oParent = {}, const host::Value& oOwner = {},
                  const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                  const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // No tab stop of its own, then the static's creation.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // A right click goes to the callable its page put in the slot (the dialog's context menu); the
    // area reports no right click of its own.
    void RbDown(const host::Value& aPos) override;
    // A two-pixel frame in nColor just outside the control; around a combo box only its top 25
    // pixels, open at the bottom; around a browse one pixel further out.
    void PaintFocusFrame(const host::ObjectRef& oCtrl, int nColor);
    // The page that made it; nothing once the page is gone.
    vkTabPage* Page() const;
    host::Value SetFocusTo(const host::Value& oCtrl);
    host::Value SetLastFocusCtrl(const host::Value& oCtrl);
    void rememberFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(host::Value(oCtrl)); }
    bool rememberTabFocus(const host::ObjectRef& oCtrl) override { return rememberFocus(oCtrl), true; }
    // A number sets the background colour; answers the colour after the call.
    int ColorBG(const host::Value& nColor = {});
};

const host::Class& VKTABDRAWAREA();
