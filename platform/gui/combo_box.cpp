#include "platform/gui/combo_box.h"

#include <algorithm>

#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {

constexpr int kButtonWidth = 17;

// The arrow beside the entry of a drop-down box: a press opens or closes the list.
class DropButton : public Window {
public:
    explicit DropButton(ComboBox* box) : box_(box) {}
    bool nativeMouse(MouseAction action, int button, PointF) override {
        if (button == 1 && action == MouseAction::down) {
            SetAppFocus(std::static_pointer_cast<Window>(box_->shared_from_this()));
            box_->openList(!box_->isListOpen());
        }
        return false;
    }

protected:
    void drawLook(PS& ps) override {
        Size s = ps.size();
        // Pressed in while the list is open, as the user sees which state a click will change.
        bool open = box_->isListOpen();
        drawRaisedFace(ps, {0, 0, s.width - 1, s.height - 1}, open);
        ps.setLineColor(acceptsInput() ? kColorNeutral : kDisabledTextColor);
        int cx = s.width / 2 + (open ? 1 : 0), cy = s.height / 2 + 2 - (open ? 1 : 0);
        for (int k = 0; k < 4; ++k)
            ps.drawLine(PointF{double(cx - 3 + k), double(cy - k)},
                        PointF{double(cx + 3 - k), double(cy - k)});
    }

private:
    ComboBox* box_;  // the box owns the button
};

}  // namespace

ComboBox::ComboBox() : entry_(make<Sle>()), list_(make<ListBox>()) {
    tabStop(true);
    setColorBG(kColorNone);
    entry_->autoKeyboard(false);
    entry_->bufferLength(256);
}

const Class& ComboBox::classObject() const {
    static const Class c("HostComboBox", {&Window::classObject(), &dataBindingClass()});
    return c;
}

int ComboBox::type(std::optional<int> v) {
    return swapSetting(type_, v && *v >= kComboSimple && *v <= kComboDropDownList ? v : std::nullopt);
}

void ComboBox::created() {
    auto self = selfWindow();
    entry_->setFocusProxy(self);
    list_->setFocusProxy(self);
    entry_->editable(type_ != kComboDropDownList);
    list_->setUserMarkHook([this] {
        auto rows = list_->markedRows();
        if (!rows.empty())
            entry_->setText(list_->getItem(rows.front()));
        // A row picked with the mouse closes the drop-down; the arrows keep it open.
        if (!keyMove_)
            openList(false);
    });
    entry_->create(self, self, PointF{}, SizeF{}, presParams(), true);
    list_->create(self, self, PointF{}, SizeF{}, presParams(), true);
    if (type_ != kComboSimple) {
        button_ = make<DropButton>(this);
        button_->create(self, self, PointF{}, SizeF{}, Value(), true);
    }
    layout();
}

void ComboBox::sizeChanged(SizeF oldSize) {
    layout();
    Window::sizeChanged(oldSize);
}

void ComboBox::layout() {
    if (status() != 1)
        return;
    SizeF s = currentSize();
    double strip = std::min<double>(kStripHeight, s.height);
    double entryWidth = s.width - (button_ ? kButtonWidth : 0);
    entry_->setPosAndSize({0, s.height - strip}, {std::max(0.0, entryWidth), strip});
    if (button_)
        button_->setPosAndSize({entryWidth, s.height - strip}, {double(kButtonWidth), strip});
    list_->setPosAndSize({0, 0}, {s.width, std::max(0.0, s.height - strip)});
    isListOpen() ? list_->show() : list_->hide();
}

void ComboBox::openList(bool open) {
    if (type_ == kComboSimple || open == open_)
        return;
    open_ = open;
    // The list lies over the controls below the box, which the form may have made later.
    if (open)
        toFront();
    layout();
    invalidateRect();
    // What lay under the list shows again. The parts between the box and its dialog's drawing area
    // (a client area, a group frame) may paint no face of their own, so the drawing area repaints.
    if (!open)
        for (auto w = parent(); w && w->parent(); w = w->parent())
            if (auto d = std::dynamic_pointer_cast<Dialog>(w->parent()); d && d->drawingArea() == w) {
                w->invalidateRect();
                break;
            }
    if (button_)
        button_->invalidateRect();
}

void ComboBox::showValue(const Value& v) {
    entry_->setText(v.isText() ? v.text() : std::string());
}

bool ComboBox::useKey(int key) {
    if (key == key::altKey(key::kDown) || key == key::f(4)) {
        openList(!isListOpen());
        return true;
    }
    if ((key == key::kEnter || key == key::kEsc) && open_) {
        openList(false);
        return true;
    }
    if (key == key::kUp || key == key::kDown) {
        keyMove_ = true;
        // With no row marked yet, Down starts at the first row.
        bool none = list_->markedRows().empty();
        list_->listKey(none && key == key::kDown ? key::kHome : key);
        keyMove_ = false;
        return true;
    }
    if (type_ == kComboDropDownList) {
        // A drop-down list has no text to type into: a character picks the next row it begins.
        if (key < key::kSpace || key > 255)
            return false;
        keyMove_ = true;
        bool found = list_->jumpToInitial(static_cast<unsigned char>(key));
        keyMove_ = false;
        return found;
    }
    return entry_->editKey(key);
}

void ComboBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kFocusGained || code == event::kFocusLost) {
        entry_->invalidateRect();
        list_->invalidateRect();
        if (code == event::kFocusLost)
            openList(false);
    }
    Window::handleEvent(code, mp1, mp2);
}

void ComboBox::drawLook(PS&) {
    // The parts draw themselves; the area below a closed list belongs to what lies beneath.
}

}  // namespace host
