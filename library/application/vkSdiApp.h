#pragma once
// The main window of a single-document application: an application window that holds record-bound
// views inside itself and shows one at a time. Views enter its view stack when they are created
// (AddView) and leave it when they are destroyed (RemoveView); the view commands of the menu go to
// the current view, and the close keys close that view before they can close the application.

#include "library/application/vkApp.h"
#include "library/data/view_holder.h"

// The stack holds its views strongly (they are windows of the application window anyway); the
// current view is kept by reference, so that it stays the same view when another leaves the stack.
// GUI thread only.
class vkSdiApp : public vkApp, public ViewHolder {
public:
    explicit vkSdiApp(const host::Value& xPos = {}, const host::Value& aSize = {},
                      const host::Value& aPP = {}, const host::Value& nAppMode = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void AddView(const host::Value& oView) override;
    host::ObjectRef GetView(const host::Value& nID) const;
    void RemoveView(const host::Value& xView) override;
    void ShowView(const host::Value& xView);
    host::ObjectRef CurrentView() const;
    void HideView(const host::Value& xView = {});
    void CloseView(const host::Value& xView = {});
    void Keyboard(int nKey) override;

    void ViewGoBottom();
    void ViewGoTop();
    void ViewGoto(const host::Value& nRecord);
    void ViewSkip(const host::Value& nCount);
    void ViewAppend();
    void ViewCopyMarked();
    void ViewCutMarked();
    void ViewPasteMarked();

    // The {view id, view} pairs in the order added.
    host::Value ViewStack() const;

protected:
    struct ViewPair {
        host::Value id;
        host::ObjectRef view;
    };
    // 0-based position of the view or id, or -1.
    int find(const host::Value& xView) const;
    // The current view when it is a created object, else nothing.
    host::ObjectRef liveView() const;

    std::vector<ViewPair> aViewStack;
    host::ObjectRef oCurrent;
};

// A new, registered vkSdiApp in application mode 2.
std::shared_ptr<vkSdiApp> INITSDIAPP(const host::Value& xPos = {}, const host::Value& aSize = {},
                                     const host::Value& aPP = {});
const host::Class& VKSDIAPP();
