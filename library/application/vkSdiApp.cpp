/*
 * Manages a stack of views within one application window, with at most one of them current.
 * ShowView hides the others and sets the current view, while HideView, CloseView and RemoveView
 * clear it if it is the one affected. Views are looked up through find, by object or by numeric
 * id, and what is not found is ignored. The record and clipboard commands go through liveView to
 * whichever interface the view offers, and do nothing if it lacks that interface. Callers can
 * reach the same methods by name through the message table, which falls back to vkApp.
 */
#include "library/application/vkSdiApp.h"

#include "library/bars/vkMenu.h"
#include "library/base/conversions.h"
#include "library/data/stacked_view.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"

namespace {

constexpr int kCtrlF4 = 0x90073, kEsc = 27;
constexpr int kCloseViewCommand = host::event::kUser + 20;

// Answers null for an empty reference as well as for an object of another kind, so callers need
// only this one test.
StackedView* stacked(const host::ObjectRef& view) {
    return dynamic_cast<StackedView*>(view.get());
}

host::Value viewID(const host::ObjectRef& view) {
    StackedView* v = stacked(view);
    // A view without the StackedView interface gets an empty id and can then be found only by its
    // object.
    return v ? v->viewId() : host::Value();
}

}  // namespace

vkSdiApp::vkSdiApp(const host::Value& xPos, const host::Value& aSize, const host::Value& aPP,
                   const host::Value& nAppMode)
    : vkApp(xPos, aSize, aPP, nAppMode) {}

const host::Class& VKSDIAPP() {
    static const host::Class kClass("vkSdiApp", {&VKAPP()});
    return kClass;
}

const host::Class& vkSdiApp::classObject() const {
    return VKSDIAPP();
}

std::shared_ptr<vkSdiApp> INITSDIAPP(const host::Value& xPos, const host::Value& aSize,
                                     const host::Value& aPP) {
    auto app = host::make<vkSdiApp>(xPos, aSize, aPP, app_mode::kSdiApp);
    app->Init();
    return app;
}

// An object is matched by identity, a number by id, and the first match wins. Any other value,
// such as nil or a text, gives -1.
int vkSdiApp::find(const host::Value& xView) const {
    for (std::size_t i = 0; i < aViewStack.size(); ++i) {
        if (xView.isObject() && aViewStack[i].view == xView.object())
            return int(i);
        if (xView.isNumber() && aViewStack[i].id.isNumber() && aViewStack[i].id.number() == xView.number())
            return int(i);
    }
    return -1;
}

void vkSdiApp::AddView(const host::Value& oView) {
    if (!oView.isObject())
        return;
    ViewPair pair{viewID(oView.object()), oView.object()};
    for (ViewPair& p : aViewStack)
        if (p.view == pair.view) {
            // Adding a view again refreshes its stored id, which is otherwise read only once, and
            // keeps its place in the stack.
            p = pair;
            return;
        }
    aViewStack.push_back(pair);
}

host::ObjectRef vkSdiApp::GetView(const host::Value& nID) const {
    // An object is refused here although find would accept it: this lookup is by id only.
    if (!nID.isNumber())
        return {};
    int p = find(nID);
    return p < 0 ? host::ObjectRef() : aViewStack[std::size_t(p)].view;
}

void vkSdiApp::RemoveView(const host::Value& xView) {
    int p = find(xView);
    if (p < 0)
        return;
    // oCurrent is a strong reference of its own, so without this the removed view would be kept
    // alive.
    if (aViewStack[std::size_t(p)].view == oCurrent)
        oCurrent.reset();
    aViewStack.erase(aViewStack.begin() + p);
}

void vkSdiApp::ShowView(const host::Value& xView) {
    int p = find(xView);
    if (p < 0)
        return;
    // The others are hidden before the chosen one is shown, so two views are not on show together.
    for (std::size_t i = 0; i < aViewStack.size(); ++i)
        if (int(i) != p)
            if (StackedView* v = stacked(aViewStack[i].view))
                v->hideView();
    if (StackedView* v = stacked(aViewStack[std::size_t(p)].view))
        v->showView();
    // Set after showView, so code run from there still gets the former view from CurrentView.
    oCurrent = aViewStack[std::size_t(p)].view;
}

host::ObjectRef vkSdiApp::CurrentView() const {
    // Checked against the stack each time, so a view that has left it is not answered as current.
    return find(host::Value(oCurrent)) >= 0 ? oCurrent : host::ObjectRef();
}

void vkSdiApp::HideView(const host::Value& xView) {
    // Nil stands for the current view. If there is none, or the value is neither object nor
    // number, p becomes -1 and nothing happens.
    host::Value target = xView.isNil() ? host::Value(CurrentView()) : xView;
    int p = target.isObject() || target.isNumber() ? find(target) : -1;
    if (p < 0)
        return;
    host::ObjectRef view = aViewStack[std::size_t(p)].view;
    if (StackedView* v = stacked(view))
        v->hideView();
    // The view stays in the stack, so ShowView can bring it back by object or id.
    if (view == oCurrent)
        oCurrent.reset();
}

void vkSdiApp::CloseView(const host::Value& xView) {
    host::Value target = xView.isNil() ? host::Value(CurrentView()) : xView;
    int p = target.isObject() || target.isNumber() ? find(target) : -1;
    if (p < 0)
        return;
    // A reference of its own, not a position: closing removes the view's entry from the stack,
    // which shifts the later ones and could otherwise drop the last reference while closeView is
    // still running.
    host::ObjectRef view = aViewStack[std::size_t(p)].view;
    // Cleared before the closing starts, so that view commands arriving meanwhile do not reach a
    // view that is going away.
    if (view == oCurrent)
        oCurrent.reset();
    // The view takes itself off the stack in its Destroy.
    if (StackedView* v = stacked(view))
        v->closeView();
}

void vkSdiApp::Keyboard(int nKey) {
    // A disabled window drops the key together with those typed ahead, so they do not take effect
    // once it is enabled again.
    if (!isEnabled()) {
        clearTypeAhead();
        return;
    }
    // Esc closes a view only while EnableFormKeys() holds; Ctrl+F4 does so regardless. Without a
    // current view both keys go on to the dialog's own handling.
    if (nKey == kCtrlF4 || (nKey == kEsc && EnableFormKeys())) {
        host::ObjectRef view = CurrentView();
        if (view) {
            // With an application menu the close is sent to its procedure as a command, which
            // leaves the decision to that procedure. Only without a menu is the view closed
            // directly.
            if (host::ObjectRef menu = APPMENU()) {
                auto* vk = dynamic_cast<vkMenu*>(menu.get());
                host::Value proc = vk ? vk->MenuProcedure() : host::Value();
                if (proc.isBlock())
                    proc.block()(kCloseViewCommand, host::Value(menu));
            } else {
                CloseView(host::Value(view));
            }
            lEnableClose = false;
            // The key is used up whichever way was taken, even if the menu has no procedure block,
            // so it does not also reach the dialog's handling.
            return;
        }
    }
    vkDialog::Keyboard(nKey);
}

// The result may be empty; the casts in the commands below turn that into null, so they need no
// check of their own.
host::ObjectRef vkSdiApp::liveView() const {
    host::ObjectRef view = CurrentView();
    return view && ISOBJECTEX(host::Value(view)) ? view : host::ObjectRef();
}

void vkSdiApp::ViewGoBottom() {
    if (StackedView* v = stacked(liveView())) {
        // Moving the record pointer does not fill the view's fields; readData has to follow, here
        // and in the other moves.
        v->goBottom();
        v->readData();
    }
}

void vkSdiApp::ViewGoTop() {
    if (StackedView* v = stacked(liveView())) {
        v->goTop();
        v->readData();
    }
}

void vkSdiApp::ViewGoto(const host::Value& nRecord) {
    if (StackedView* v = stacked(liveView())) {
        v->goTo(nRecord);
        v->readData();
    }
}

void vkSdiApp::ViewSkip(const host::Value& nCount) {
    if (StackedView* v = stacked(liveView())) {
        v->skip(nCount);
        v->readData();
    }
}

void vkSdiApp::ViewAppend() {
    // The fields are read again only if a record was really appended.
    if (StackedView* v = stacked(liveView()); v && v->appendRecord())
        v->readData();
}

void vkSdiApp::ViewCopyMarked() {
    // Marked text is an interface separate from StackedView, so a view may take record commands
    // and still ignore these three.
    if (auto* v = dynamic_cast<MarkedText*>(liveView().get()))
        v->CopyMarked();
}

void vkSdiApp::ViewCutMarked() {
    if (auto* v = dynamic_cast<MarkedText*>(liveView().get()))
        v->CutMarked();
}

void vkSdiApp::ViewPasteMarked() {
    if (auto* v = dynamic_cast<MarkedText*>(liveView().get()))
        v->PasteMarked();
}

host::Value vkSdiApp::ViewStack() const {
    host::Array stack;
    for (const ViewPair& p : aViewStack)
        stack.push_back(host::Value::array({p.id, host::Value(p.view)}));
    return host::Value::array(std::move(stack));
}

namespace {

const MessageTable<vkSdiApp>& sdiAppMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkSdiApp;
    using Step = void (T::*)(const host::Value&);
    using Command = void (T::*)();
    // Steps and commands answer the application itself.
    auto step = [](Step method) {
        // The method pointer is captured by value because the static table outlives this
        // function's locals. Sending "ViewSkip" with 3 calls ViewSkip(3) and answers the
        // application, so calls can be chained.
        return [method](T& app, A a) {
            (app.*method)(arg(a, 0));
            return host::Value(app.shared_from_this());
        };
    };
    auto command = [](Command method) {
        return [method](T& app, A) {
            (app.*method)();
            return host::Value(app.shared_from_this());
        };
    };
    static const MessageTable<vkSdiApp> kTable{
        {"AddView", step(&T::AddView)},
        {"GetView", [](T& app, A a) { return host::Value(app.GetView(arg(a, 0))); }},
        {"RemoveView", step(&T::RemoveView)},
        {"ShowView", step(&T::ShowView)},
        {"CurrentView", [](T& app, A) { return host::Value(app.CurrentView()); }},
        {"HideView", step(&T::HideView)},
        {"CloseView", step(&T::CloseView)},
        {"ViewGoBottom", command(&T::ViewGoBottom)},
        {"ViewGoTop", command(&T::ViewGoTop)},
        {"ViewGoto", step(&T::ViewGoto)},
        {"ViewSkip", step(&T::ViewSkip)},
        {"ViewAppend", command(&T::ViewAppend)},
        {"ViewCopyMarked", command(&T::ViewCopyMarked)},
        {"ViewCutMarked", command(&T::ViewCutMarked)},
        {"ViewPasteMarked", command(&T::ViewPasteMarked)},
    };
    return kTable;
}

}  // namespace

bool vkSdiApp::hasMessage(std::string_view name) const {
    return sdiAppMessages().find(name) || vkApp::hasMessage(name);
}

host::Value vkSdiApp::sendMessage(std::string_view name, const host::Args& args) {
    // This table is asked first, so a name that vkApp also knows is handled here.
    if (const auto* method = sdiAppMessages().find(name))
        return (*method)(*this, args);
    return vkApp::sendMessage(name, args);
}
