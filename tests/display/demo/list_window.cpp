#include "tests/display/demo/list_window.h"

#include "library/controls/vkComboBox.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkListBox.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/vkDialog.h"
#include "platform/gui/scroll_bar.h"
#include "tests/display/demo/child_window.h"
#include "tests/display/probe/display_probe.h"

namespace demo {
namespace {

using host::Value;

Value rows(const std::string& prefix, int count) {
    host::Array texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(Value(prefix + std::to_string(i)));
    return Value::array(std::move(texts));
}

}  // namespace

std::string openListWindow() {
    auto d = childWindow<vkDialog>("Listen");
    // On the dialog's client area, as the program's forms are: a static that paints its face once
    // and leaves the rest to what lies on it.
    auto area = std::dynamic_pointer_cast<host::Window>(d->ClientArea());
    Value parent(std::static_pointer_cast<host::Object>(area));

    // The combo's opened list covers the entry below it, which the form makes later, and the top
    // edge of a group frame beneath it (made last, so that the combo keeps the first focus, and put
    // to the back), which paints only its frame and caption.
    label(area, "&Farbe:", 10, 260);
    auto farbe = vkComboBox::New(parent, {}, at(90, 130), Value::array({160, 152}));
    farbe->type(3);
    farbe->AddItem(rows("Farbe ", kColourRows));
    farbe->Create();
    label(area, "&Menge:", 10, 220);
    auto menge = vkSLE::New(parent, {}, at(90, 220), Value::array({160, 22}));
    menge->Create();
    auto zeilen = vkListBox::New(parent, {}, at(290, 60), Value::array({120, 222}));
    zeilen->AddItem(rows("Zeile ", kListRows));
    zeilen->Create();
    auto ok = host::make<vkPushButton>(parent, Value(), at(10, 8), Value::array({90, 24}));
    ok->SetCaption(Value("OK"));
    ok->Create();
    auto rahmen = host::make<vkGroup>(parent, Value(), at(20, 140), Value::array({250, 70}));
    rahmen->setCaption(Value("Rahmen"));
    rahmen->Create();
    rahmen->toBack();
    display_probe::name(farbe, "farbe");
    display_probe::name(menge, "menge");
    display_probe::name(rahmen, "rahmen");
    display_probe::name(zeilen, "zeilen");
    for (auto& part : zeilen->childList())
        if (std::dynamic_pointer_cast<host::ScrollBar>(part))
            display_probe::name(part, "zeilenbar");
    display_probe::name(ok, "ok");
    d->Show();
    return "Listen";
}

}  // namespace demo
