#pragma once
// The library's scroll bar: the host scroll bar with the parent link and the hidden mark that
// containers read. It carries no field value and answers no edit-control protocol.

#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/make_initialized.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkParent.h"
#include "platform/gui/scroll_bar.h"

class vkScrollBar : public host::ScrollBar,
                    public vkParent,
                    public HideQuery,
                    public Showable,
                    public MessageReceiver,
                    public MadeWithNew<vkScrollBar> {
public:
    const host::Class& classObject() const override;
    // The hidden mark starts false whatever the visibility given.
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    void Show() override;
    // Hidden for good unless lTemporary is true.
    void Hide(const host::Value& lTemporary = {}) override;
    bool IsHidden() override { return lHidden; }

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    host::Value Cargo;

protected:
    bool lHidden = false;
};

const host::Class& VKSCROLLBAR();
