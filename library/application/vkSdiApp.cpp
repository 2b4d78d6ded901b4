#include "library/application/vkSdiApp.h"

#include "library/application/app_functions.h"
#include "library/bars/vkMenu.h"
#include "library/base/conversions.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"

namespace {

constexpr int kCtrlF4 = 0x90073, kEsc = 27;
constexpr int kCloseViewCommand = host::event::kUser + 20;

host::Value viewID(const host::ObjectRef& view) {
    return ::sendMessage(host::Value(view), "ViewID");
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
    auto app = host::make<vkSdiApp>(xPos, aSize, aPP, 2);
    app->Init();
    return app;
}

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
            p = pair;
            return;
        }
    aViewStack.push_back(pair);
}

host::ObjectRef vkSdiApp::GetView(const host::Value& nID) const {
    if (!nID.isNumber())
        return {};
    int p = find(nID);
    return p < 0 ? host::ObjectRef() : aViewStack[std::size_t(p)].view;
}

void vkSdiApp::RemoveView(const host::Value& xView) {
    int p = find(xView);
    if (p < 0)
        return;
    if (aViewStack[std::size_t(p)].view == oCurrent)
        oCurrent.reset();
    aViewStack.erase(aViewStack.begin() + p);
}

void vkSdiApp::ShowView(const host::Value& xView) {
    int p = find(xView);
    if (p < 0)
        return;
    for (std::size_t i = 0; i < aViewStack.size(); ++i)
        if (int(i) != p)
            ::sendMessage(host::Value(aViewStack[i].view), "Hide");
    ::sendMessage(host::Value(aViewStack[std::size_t(p)].view), "Show");
    oCurrent = aViewStack[std::size_t(p)].view;
}

host::ObjectRef vkSdiApp::CurrentView() const {
    return find(host::Value(oCurrent)) >= 0 ? oCurrent : host::ObjectRef();
}

void vkSdiApp::HideView(const host::Value& xView) {
    host::Value target = xView.isNil() ? host::Value(CurrentView()) : xView;
    int p = target.isObject() || target.isNumber() ? find(target) : -1;
    if (p < 0)
        return;
    host::ObjectRef view = aViewStack[std::size_t(p)].view;
    ::sendMessage(host::Value(view), "Hide");
    if (view == oCurrent)
        oCurrent.reset();
}

void vkSdiApp::CloseView(const host::Value& xView) {
    host::Value target = xView.isNil() ? host::Value(CurrentView()) : xView;
    int p = target.isObject() || target.isNumber() ? find(target) : -1;
    if (p < 0)
        return;
    host::ObjectRef view = aViewStack[std::size_t(p)].view;
    if (view == oCurrent)
        oCurrent.reset();
    // The view takes itself off the stack in its Destroy.
    ::sendMessage(host::Value(view), "Destroy");
}

void vkSdiApp::Keyboard(int nKey) {
    if (!isEnabled()) {
        clearTypeAhead();
        return;
    }
    if (nKey == kCtrlF4 || (nKey == kEsc && EnableFormKeys())) {
        host::ObjectRef view = CurrentView();
        if (view) {
            if (host::ObjectRef menu = APPMENU()) {
                auto* vk = dynamic_cast<vkMenu*>(menu.get());
                host::Value proc = vk ? vk->MenuProcedure() : host::Value();
                if (proc.isBlock())
                    proc.block()(kCloseViewCommand, host::Value(menu));
            } else {
                CloseView(host::Value(view));
            }
            lEnableClose = false;
            return;
        }
    }
    vkDialog::Keyboard(nKey);
}

host::ObjectRef vkSdiApp::liveView() const {
    host::ObjectRef view = CurrentView();
    return view && ISOBJECTEX(host::Value(view)) ? view : host::ObjectRef();
}

void vkSdiApp::ViewGoBottom() {
    if (host::ObjectRef v = liveView()) {
        ::sendMessage(host::Value(v), "GoBottom");
        ::sendMessage(host::Value(v), "ReadData");
    }
}

void vkSdiApp::ViewGoTop() {
    if (host::ObjectRef v = liveView()) {
        ::sendMessage(host::Value(v), "GoTop");
        ::sendMessage(host::Value(v), "ReadData");
    }
}

void vkSdiApp::ViewGoto(const host::Value& nRecord) {
    if (host::ObjectRef v = liveView()) {
        ::sendMessage(host::Value(v), "Goto", {nRecord});
        ::sendMessage(host::Value(v), "ReadData");
    }
}

void vkSdiApp::ViewSkip(const host::Value& nCount) {
    if (host::ObjectRef v = liveView()) {
        ::sendMessage(host::Value(v), "Skip", {nCount});
        ::sendMessage(host::Value(v), "ReadData");
    }
}

void vkSdiApp::ViewAppend() {
    host::ObjectRef v = liveView();
    if (!v)
        return;
    // A view's record cycle appends with Append; NewRecord is kept for views that answer it.
    host::Value view(v);
    if (::hasMessage(view, "NewRecord"))
        ::sendMessage(view, "NewRecord");
    else if (::hasMessage(view, "Append"))
        ::sendMessage(view, "Append");
    else
        return;
    ::sendMessage(view, "ReadData");
}

void vkSdiApp::ViewCopyMarked() {
    if (host::ObjectRef v = liveView())
        ::sendMessage(host::Value(v), "CopyMarked");
}

void vkSdiApp::ViewCutMarked() {
    if (host::ObjectRef v = liveView())
        ::sendMessage(host::Value(v), "CutMarked");
}

void vkSdiApp::ViewPasteMarked() {
    if (host::ObjectRef v = liveView())
        ::sendMessage(host::Value(v), "PasteMarked");
}

host::Value vkSdiApp::ViewStack() const {
    host::Array stack;
    for (const ViewPair& p : aViewStack)
        stack.push_back(host::Value::array({p.id, host::Value(p.view)}));
    return host::Value::array(std::move(stack));
}

bool vkSdiApp::hasMessage(std::string_view name) const {
    static const char* kNames[] = {"AddView",        "GetView",       "RemoveView",     "ShowView",
                                   "CurrentView",    "HideView",      "CloseView",      "ViewGoBottom",
                                   "ViewGoTop",      "ViewGoto",      "ViewSkip",       "ViewAppend",
                                   "ViewCopyMarked", "ViewCutMarked", "ViewPasteMarked"};
    std::string n = host::cp850::upper(name);
    for (const char* k : kNames)
        if (n == host::cp850::upper(k))
            return true;
    return vkApp::hasMessage(name);
}

host::Value vkSdiApp::sendMessage(std::string_view name, const host::Args& args) {
    std::string n = host::cp850::upper(name);
    const host::Value& a = host::arg(args, 0);
    if (n == "ADDVIEW")
        AddView(a);
    else if (n == "GETVIEW")
        return host::Value(GetView(a));
    else if (n == "REMOVEVIEW")
        RemoveView(a);
    else if (n == "SHOWVIEW")
        ShowView(a);
    else if (n == "CURRENTVIEW")
        return host::Value(CurrentView());
    else if (n == "HIDEVIEW")
        HideView(a);
    else if (n == "CLOSEVIEW")
        CloseView(a);
    else if (n == "VIEWGOBOTTOM")
        ViewGoBottom();
    else if (n == "VIEWGOTOP")
        ViewGoTop();
    else if (n == "VIEWGOTO")
        ViewGoto(a);
    else if (n == "VIEWSKIP")
        ViewSkip(a);
    else if (n == "VIEWAPPEND")
        ViewAppend();
    else if (n == "VIEWCOPYMARKED")
        ViewCopyMarked();
    else if (n == "VIEWCUTMARKED")
        ViewCutMarked();
    else if (n == "VIEWPASTEMARKED")
        ViewPasteMarked();
    else
        return vkApp::sendMessage(name, args);
    return host::Value(shared_from_this());
}
