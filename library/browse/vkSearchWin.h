#pragma once
// The search line of a data browse: a sunken strip on the browse's parent, directly under the grid,
// with the caption "Suche: " and an entry field that holds the search text. Enter in the field
// gives the focus back to the browse and then posts it the search event; Ctrl+Up only gives the
// focus back. GUI thread only.

#include <memory>
#include <string>

#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"

class vkBrowse;
class vkSLE;

class vkSearchWin : public vkStatic, public role::SearchLine {
public:
    // The strip for the browse: on the browse's parent, invisible until the browse shows it, pale
    // grey with the font "8.Arial" whatever presentation parameters are given.
    static std::shared_ptr<vkSearchWin> New(const std::shared_ptr<vkBrowse>& oBrowse,
                                            const host::Value& oOwner, const host::Value& aPos,
                                            const host::Value& aSize, const host::Value& aPP = {});

    const host::Class& classObject() const override;
    void Init(const std::shared_ptr<vkBrowse>& oBrowse, const host::Value& oOwner, const host::Value& aPos,
              const host::Value& aSize, const host::Value& aPP = {});
    // Builds the strip, its caption label and its entry field (text "").
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // The focus given to the strip goes on to the entry field.
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    void SetData(const std::string& cText);
    // The entry field's text, never written anywhere.
    std::string GetData() const;
    void DoKeyboard(int nKey);
    // The strip takes the size; the entry field follows its width; the label keeps its size.
    bool SetSize(const host::Value& aSize, const host::Value& lRepaint = {});

    std::shared_ptr<vkBrowse> Browse() const { return oBrowse.lock(); }
    std::shared_ptr<vkSLE> Entry() const { return oTxtBuffer; }
    std::shared_ptr<vkStatic> Label() const { return oTxt; }

    // Exported: the browse the line serves (weak: the browse holds the line).
    std::weak_ptr<vkBrowse> oBrowse;

protected:
    std::shared_ptr<vkStatic> oTxt;
    std::shared_ptr<vkSLE> oTxtBuffer;
    int nWidth = 0;
    // The text last given: the entry field shows it padded to its buffer, so a typed blank at the
    // end would be lost when read back.
    std::string cText;
};

const host::Class& VKSEARCHWIN();
