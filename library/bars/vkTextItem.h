#pragma once
// A status-bar field that shows one line of text in a sunken or raised frame, through an inner
// plain text static.

#include <optional>

#include "library/bars/status_item.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/vkTooltip.h"

// Answers the status-item protocol (Width, SymName, Style, Color, Statusbar, ItemCaption, Tooltip,
// lResize). A colour set through Color or SetTextColor shows from the next caption change that
// does not keep the colour. GUI thread, or a thread holding the host lock.
class vkTextItem : public vkStatic, public vkTooltip, public StatusItem {
public:
    vkTextItem(const host::Value& oParent = {}, const host::Value& nWidth = {});
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void Resize(const host::Value& oldSize, const host::Value& newSize) override;
    std::string SetCaption(const host::Value& cText, const host::Value& lKeepColor = {});
    std::string ItemCaption(const host::Value& cText = {});
    int Style(const host::Value& nStyle = {});
    int Color(const host::Value& nColor = {});
    std::string SymName(const host::Value& cName = {});
    host::ObjectRef Statusbar(const host::Value& oBar = {});
    int SetTextColor(const host::Value& nColor);
    double Width() const { return nWidth; }
    // The inner static that shows the text; nothing before Create.
    std::shared_ptr<host::Static> TextStatic() const { return oText; }

    double statusWidth() const override { return nWidth; }
    std::string statusName() override { return SymName(); }
    int statusStyle() override { return Style(); }
    void joinStatusbar(const host::ObjectRef& oBar) override { Statusbar(host::Value(oBar)); }
    void createOnBar(const host::ObjectRef& oBar, const host::Value& aPos, const host::Value& aSize,
                     const host::Value& aPP, const host::Value& lVisible) override {
        Create(host::Value(oBar), {}, aPos, aSize, aPP, lVisible);
    }
    void showOnBar() override { Show(); }

    // A field whose texts say what matters at their end, as the status bar's message field does
    // (the folder a printout went to comes last): a caption too long for it shows its end after
    // "...". Any other text item shows its caption as it is, from the start. Answers the setting
    // before the call.
    bool ShowEndFirst(std::optional<bool> lOn = {});
    // The item's own tooltip; without one, the whole caption while the field shows only its end.
    std::string shownTooltip() override;

protected:
    int nColor = 1;
    int dwStyle = 3;
    std::string cSymName;
    std::string cCaption;
    double nWidth = 0;
    std::weak_ptr<host::Object> oStatusbar;
    std::shared_ptr<host::Static> oText;
    bool lBuild = false;

private:
    // Hands the inner static the caption, in a field that shows the end first as it fits the field,
    // and notes whether it had to be cut.
    void showCaption();
    bool endFirst_ = false;
    bool captionCut_ = false;
};

const host::Class& VKTEXTITEM();
