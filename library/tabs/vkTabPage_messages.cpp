// The messages a tab page answers by name: those its controls, its drawing area, its tab control
// and the other library classes send it without knowing its class.

#include "library/dialogs/message_table.h"
#include "library/tabs/vkTabPage.h"

namespace {

using A = const host::Args&;
using P = vkTabPage;

// Maps message names to small adapters that unpack the arguments, call the page's method and wrap
// its result in a host::Value. The table is built on the first call and shared by all pages, so
// the adapters get the page as a parameter and hold no state. Methods without a result answer with
// an empty value. hasMessage and sendMessage both look here first and then in vkStatic, so a new
// message needs just one entry.
const MessageTable<vkTabPage>& pageMessages() {
    static const MessageTable<vkTabPage> kTable{
        {"SetFocus", [](P& p, A a) { return host::Value(p.SetFocus(host::arg(a, 0))); }},
        {"SetFocusTo", [](P& p, A a) { return host::Value(p.SetFocusTo(host::arg(a, 0), host::arg(a, 1))); }},
        {"SetLastFocusCtrl", [](P& p, A a) { return p.SetLastFocusCtrl(host::arg(a, 0)), host::Value(); }},
        {"GetLastFocusCtrl", [](P& p, A) { return p.GetLastFocusCtrl(); }},
        {"SetFirstFocusCtrl", [](P& p, A a) { return p.SetFirstFocusCtrl(host::arg(a, 0)), host::Value(); }},
        {"GetFirstFocusCtrl", [](P& p, A) { return p.GetFirstFocusCtrl(); }},
        {"GetFirstEditCtrl", [](P& p, A) { return p.GetFirstEditCtrl(); }},
        {"PaintFocusFrame",
         [](P& p, A a) {
             // The target is checked here because the method takes a bare reference; the colour
             // stays a value, as the method itself ignores one that is not a number.
             host::Value control = host::arg(a, 0);
             if (control.isObject())
                 p.PaintFocusFrame(control.object(), host::arg(a, 1));
             return host::Value();
         }},
        {"DefaultButton", [](P& p, A a) { return p.DefaultButton(host::arg(a, 0)); }},
        {"XKeyboard", [](P& p, A a) { return a.empty() ? p.XKeyboard() : p.XKeyboard(a[0]); }},
        {"CopyMarked", [](P& p, A) { return p.CopyMarked(), host::Value(); }},
        {"CutMarked", [](P& p, A) { return p.CutMarked(), host::Value(); }},
        {"PasteMarked", [](P& p, A) { return p.PasteMarked(), host::Value(); }},
        {"SetChangeState",
         [](P& p, A a) {
             p.SetChangeState(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2));
             // Answers with the state the control host now holds, not the one asked for: with
             // lNotify off nothing was reported, and without a host the answer is kUnchanged.
             return host::Value(p.GetChangeState());
         }},
        {"GetChangeState", [](P& p, A) { return host::Value(p.GetChangeState()); }},
        {"Show", [](P& p, A) { return p.Show(), host::Value(); }},
        {"Hide", [](P& p, A a) { return p.Hide(host::arg(a, 0)), host::Value(); }},
        {"Refresh", [](P& p, A) { return p.Refresh(), host::Value(); }},
        {"Activate", [](P& p, A) { return p.Activate(), host::Value(); }},
        {"SetActive",
         [](P& p, A a) {
             // Anything but a logical becomes nullopt, so a missing argument is not taken for
             // false.
             host::Value on = host::arg(a, 0);
             return host::Value(
                 p.SetActive(on.isLogical() ? std::optional<bool>(on.logical()) : std::nullopt));
         }},
        {"IsActive", [](P& p, A) { return host::Value(p.IsActive()); }},
        {"GetCaption", [](P& p, A) { return host::Value(p.GetCaption()); }},
        {"Hotkey", [](P& p, A a) { return host::Value(p.Hotkey(host::arg(a, 0))); }},
        {"PageID", [](P& p, A a) { return p.PageID(host::arg(a, 0)); }},
    };
    return kTable;
}

}  // namespace

bool vkTabPage::hasMessage(std::string_view name) const {
    // Must search the same tables as sendMessage, or a caller would be told of messages that go
    // unanswered.
    return pageMessages().find(name) != nullptr || vkStatic::hasMessage(name);
}

host::Value vkTabPage::sendMessage(std::string_view name, const host::Args& args) {
    // An entry here hides a vkStatic message of the same name; names not found are left to the
    // base class.
    if (const auto* method = pageMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
