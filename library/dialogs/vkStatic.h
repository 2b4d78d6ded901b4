#pragma once
// The library's static: labels of the forms and the base of every self-drawn window of the library.

#include <optional>

#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkParent.h"
#include "platform/gui/static.h"

// A host static with the parent link, a hidden mark (containers re-show the members not hidden on
// their own account), automatic shortcuts, registration with a parent group and right clicks
// forwarded to the dialog. GUI thread only.
class vkStatic : public host::Static,
                 public vkParent,
                 public HideQuery,
                 public Showable,
                 public Switchable,
                 public MessageReceiver {
public:
    vkStatic(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
             const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Nothing when already created. Joins a parent vkGroup before the host part exists, creates it,
    // resolves the parent link and, on a dialog, records the resize anchors.
    virtual void Create(const host::Value& oParent = {}, const host::Value& oOwner = {},
                        const host::Value& aPos = {}, const host::Value& aSize = {},
                        const host::Value& aPP = {}, const host::Value& lVisible = {});
    virtual void Destroy();
    void Show() override;
    // Hides; unless lTemporary is true the static is marked hidden.
    void Hide(const host::Value& lTemporary = {}) override;
    bool IsHidden() override { return lHidden; }
    // The window itself; the statics with an Enable of their own switch through it.
    void enableControl(bool lOn) override { lOn ? enable() : disable(); }
    bool AutoAccelerator(std::optional<bool> lOn = {});
    // The right button went down at aPos in the static: posted to the dialog's client area in the
    // coordinates of the static's host parent.
    void RbDown(const host::Value& aPos) override;

    host::Value Cargo;

protected:
    bool lHidden = false;
    bool lAutoShortcut = true;
};

const host::Class& VKSTATIC();
