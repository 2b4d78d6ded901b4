#pragma once
// The host combo box: an entry part above a list part. Type 1 (simple) shows the list always;
// type 2 (drop-down) and type 3 (drop-down list) show it only while it is open. The box's size
// includes the opened list; the entry and the drop button take the top strip. While the list is
// closed the area below the strip lets the mouse through to what lies under it.
//
// The box holds the focus itself (its parts pass clicks on to it). Keys it uses: Up and Down move
// the marked row (the entry shows it), Alt+Down and F4 open and close the list, Enter and Esc
// close an open list; types 1 and 2 also use their entry's editing keys, type 3 a typed character
// that begins a row (it marks the next such row). Every other key goes to
// the host parent. A change of the marked row the user makes queues the item-marked event
// (1048850) to the box after the entry shows the row.

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/list_box.h"
#include "platform/gui/sle.h"
#include "platform/gui/window.h"

namespace host {

inline constexpr int kComboSimple = 1;
inline constexpr int kComboDropDown = 2;
inline constexpr int kComboDropDownList = 3;

class ComboBox : public Window, public DataBinding {
public:
    ComboBox();
    const Class& classObject() const override;

    // type: set before create; answers the type held before.
    int type(std::optional<int> v = {});
    // The entry part (setData, getData, editBuffer) and the list part (insItem, setItem, delItem,
    // clear, setData({n}), getData); both exist before creation and keep what is set on them.
    const std::shared_ptr<Sle>& entry() const { return entry_; }
    const std::shared_ptr<ListBox>& list() const { return list_; }
    // addItem: appends a row to the list; answers its number.
    int addItem(const std::string& text) { return list_->addItem(text); }

    bool isListOpen() const { return type_ == kComboSimple || open_; }
    void openList(bool open);

    // Height of the strip the entry takes.
    static constexpr int kStripHeight = 24;

    bool mouseTransparent() const override { return !isListOpen(); }
    bool takesFocusOnClick() const override { return true; }
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

protected:
    void created() override;
    void sizeChanged(SizeF oldSize) override;
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(entry_->text()); }

private:
    void layout();

    int type_ = kComboDropDown;
    bool open_ = false;
    bool keyMove_ = false;
    std::shared_ptr<Sle> entry_;
    std::shared_ptr<ListBox> list_;
    std::shared_ptr<Window> button_;
};

}  // namespace host
