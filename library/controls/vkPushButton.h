#pragma once
// The library's push button: a static that draws its own three-dimensional frame, shows a bitmap and
// a caption in two inner areas, follows the left mouse button itself and signals a click by posting
// the activate event to itself. Switch buttons, the default-button look, activate keys bound at the
// dialog's keyboard manager and a keyboard hook come on top.

#include <memory>
#include <optional>
#include <string>

#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/value.h"

namespace host {
class PS;
}
class vkPbInnerStatic;

// GUI thread only. Before Create the button only stores its settings; events are dropped and no
// key is registered until then. The inner areas are children of the button and die with it.
class vkPushButton : public vkStatic, public vkEdit, public Focusable, public role::PushButton {
public:
    // Init. aSize {w, 24} of a stand-alone button becomes {w, 28} in the caller's array. An item
    // (status-bar item, tab rider) gets the font "7.Helvetica", no tab stop and no focus frame.
    vkPushButton(const host::Value& oParent = {}, const host::Value& oOwner = {},
                 const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                 const host::Value& lVisible = {}, const host::Value& lItem = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Joins a parent group, creates the static, lays out the areas, hands queued activate keys to
    // the keyboard manager and takes the focus when preselected. On a created button only the
    // caption given through the host property is taken over.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // False before creation; the bitmap is repainted greyed.
    bool Disable();
    // False before creation; repaints nothing itself.
    bool Enable();
    void enableControl(bool lOn) override { lOn ? Enable() : Disable(); }
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    void Destroy() override;
    void SetFocus();
    void focusControl() override { SetFocus(); }
    void Show() override;
    void Hide(const host::Value& lTemporary = {}) override;
    void Refresh();
    void Configure();
    void Keyboard(int key) override;
    // Answers the font before the call; a text sets the font of the button and its text area.
    std::string SetFontCompoundName(const host::Value& cFont);
    // Binds nKey at the dialog's keyboard manager to the activate block (given or already held). A
    // key is never bound without a block: the manager would evaluate nothing when it is pressed.
    void SetActivateKey(int nKey, const host::Value& bBlock = {});
    void SetPointer(const std::string& module, int id, int kind);
    void SwitchOn();
    void SwitchOff();
    // Caption rules: "~" becomes "&", an unmarked caption gets "&" in front (automatic shortcuts),
    // ";" breaks lines. A value that is not text changes nothing.
    void SetCaption(const host::Value& cCaption, const host::Value& lReconfigure = {});
    std::string GetCaption() const { return cCaption; }
    std::string buttonCaption() const override { return GetCaption(); }
    void setButtonCaption(const std::string& text) override { SetCaption(host::Value(text)); }
    // Properties: each answers the value before the call; a value of the wrong type is ignored.
    host::Value Activate(const host::Value& bBlock = {});
    host::Value Bitmap(const host::Value& nId = {});
    host::Value BitmapSize(const host::Value& aSize = {});
    // Frozen once the button is created.
    bool SetDefault(std::optional<bool> lOn = {});
    bool isDefaultButton() override { return SetDefault(); }
    host::Value SetTextColor(const host::Value& nColor);
    host::Value TextColor(const host::Value& nColor = {}) { return SetTextColor(nColor); }
    void SetBitmap(const host::Value& nId, const host::Value& lReconfigure = {});
    int GetBitmap() const { return hBitmap; }
    bool PreSelect(std::optional<bool> lOn = {});
    // Read only: an assignment has no effect.
    int SwitchMode() const { return nSwitchMode; }
    std::string Tooltip(std::optional<std::string> cText = {});
    bool BitmapAutosize(std::optional<bool> lOn = {});
    // Without argument reads; nothing clears the hook; a callable replaces it; others are ignored.
    host::Value XKeyboard(std::optional<host::Value> bBlock = {});
    std::shared_ptr<vkPbInnerStatic> TextArea() const { return oTxtArea; }
    std::shared_ptr<vkPbInnerStatic> BitmapArea() const { return oBmpArea; }

    // Drawing, in vkPushButton_paint.cpp.
    void PaintBitmap();
    void PaintText();
    // Frame for the state: without a logical down flag the press state decides, a switch always
    // shows its mode; a true erase flag first fills the button with the face colour.
    void PaintFrame(const host::Value& lDown = {}, const host::Value& lErase = {});
    // Draws or wipes the dotted focus rectangle and has the parent paint its frame around the
    // button. Without ps the button's own space is locked for the drawing.
    void PaintFocusFrame(bool lFocus, const std::shared_ptr<host::PS>& ps = {});

    // Read access for tests and subclasses.
    bool IsPressed() const { return lPressed; }
    bool IsBuild() const { return lBuild; }
    const std::string& XCaption() const { return cXCaption; }
    host::Value BmpPos() const { return aBmpPos; }
    host::Value BmpSize() const { return aBmpSize; }
    int FontHeight() const { return nFontHeight; }

protected:
    // For the tab rider: counts as an item with the rider's own layout branches.
    struct RiderTag {};
    vkPushButton(RiderTag, const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                 const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible,
                 const host::Value& lItem);

    void CalcBmpPos();
    void CalcTxtPos();
    bool isPlain() const { return dwStyle == 0 && !lTabRider; }
    host::Value activateBlock() const { return bActivate ? host::Value(bActivate) : host::Value(); }

    bool lPreSelect = false;
    bool lDefault = false;
    bool lFixWidth = false;
    bool lItem = false;
    bool lPressed = false;
    bool lOutOfSize = false;
    bool lBuild = false;
    bool lTabRider = false;
    bool lBmpAutoSize = false;
    host::Block bXKeyboard;
    int hBitmap = 0;
    host::Value hStdBitmap;
    host::Value aBmpSizeSet = host::Value::array({0, 0});
    std::string cCaption;
    std::string cXCaption;
    std::string cFont;
    int nTextColor = 1;
    int nFontHeight = 0;
    int dwStyle = 0;
    int nSwitchMode = 0;
    std::shared_ptr<vkPbInnerStatic> oBmpArea;
    std::shared_ptr<vkPbInnerStatic> oTxtArea;
    host::Value aPP;
    std::vector<int> aEvKey;
    std::string cTooltip;
    host::Value nXRand;
    host::Value nYRand;
    host::Value aBmpPos = host::Value::array({0, 0});
    host::Value aBmpSize = host::Value::array({0, 0});
    host::Value aTxtPos = host::Value::array({0, 0});
    host::Value aTxtSize = host::Value::array({0, 0});
    host::Block bActivate;

private:
    vkPushButton(bool rider, const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                 const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible,
                 const host::Value& lItem);
    void registerKey(int nKey);
    void keepTextAreaState();
    // The phases of CalcTxtPos: a rider's text area, made anew and sized to its caption; the
    // caption font's line height, measured once; the text area of another button, made once and
    // placed for the caption's lines at every layout.
    // The bitmap area's own repaint, and the dotted focus rectangle without the parent's frame.
    void paintBitmapArea();
    void drawFocusRect(bool lFocus, const std::shared_ptr<host::PS>& ps);
    void layoutRiderText();
    void measureFontHeight();
    void makeTextArea(int lines);
    void placeTextArea(int lines);
    // The phases of handleEvent: a plain button's own answer to the mouse, the activation and the
    // focus (true when the activate block ran: the button may be gone); the press followed to its
    // release inside or outside the button; the button drawn over the host's look.
    bool plainButtonEvent(int code, const host::Value& mp1, const host::ObjectRef& keep,
                          const host::ObjectRef& parent);
    void followPointer(int code, const host::Value& mp1, const host::ObjectRef& keep);
    void paintOverHostLook(const host::ObjectRef& keep, const host::ObjectRef& parent);
    double dwRand = 6;
};

const host::Class& VKPUSHBUTTON();
