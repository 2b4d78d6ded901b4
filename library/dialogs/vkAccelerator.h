#pragma once
// The keyboard manager of a window that holds controls: Alt shortcuts from the captions of its
// controls, keys bound to callables, the form keys and the tab-stop order.

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/value.h"

// Mix-in of the windows that own controls (vkDialog, the single-document view, the tab page), called
// the owner below. The owner is the object itself; the manager's parent link answers the owner,
// apart from the owner's own parent link to its real parent window. The tables refer to the owner's
// controls and never destroy them. GUI thread only.
//
// Names that the owner has too are spelt with "Accelerator" here: AcceleratorCreate,
// AcceleratorStatus, AcceleratorDestroy, AcceleratorKeyboard.
class vkAccelerator {
public:
    vkAccelerator();
    virtual ~vkAccelerator() = default;

    // The owner: the object this manager is part of.
    host::ObjectRef AcceleratorParent();

    // Collects the shortcuts from the owner's windows, unless the owner builds its own registry (a
    // vkDialog or vkSdiView hands its controls over through AddAccelerator); then status 1.
    void AcceleratorCreate();
    int AcceleratorStatus() const { return nStatus; }
    // Empties every table and forgets the owner's controls; the status stays.
    void AcceleratorDestroy();

    // Collects the shortcuts again after the owner registered a single control; nothing before create.
    void Configure();
    // Drops the shortcuts and the tab-stop order. The bound event keys stay: they are bound by code
    // (the application's hot keys, the push buttons' keys), not collected from the controls.
    void Reset();

    virtual bool EnableAccelerator(std::optional<bool> lOn = {});
    bool AutoAccelerator(std::optional<bool> lOn = {});
    bool EnableFormKeys(std::optional<bool> lOn = {});

    // Binds a key to a callable evaluated with (key, nothing, owner); a bound key keeps its place.
    void AddEventKey(int nKey, const host::Block& bBlock);
    // AddShortCut while shortcut collection is on.
    void AddAccelerator(const host::Value& nKey, const host::ObjectRef& oCtrl);
    // Adds the control to the shortcut table and the tab-stop order; with no key, the control's own.
    void AddShortCut(const host::Value& nKey, const host::ObjectRef& oCtrl);
    // Renews the first entry of a control after its caption changed; nothing before create.
    void ChangeShortCut(const host::ObjectRef& oCtrl, const host::Value& cCaption,
                        const host::Value& lMarked);

    // Handles a key that the owner's controls did not use: true when it was used.
    bool AcceleratorKeyboard(int nKeyCode);
    // Moves the focus along the tab-stop order: 0 previous, 1 next, 2 first, 3 last (others as 1),
    // from oCtrl or the focus window. False for an empty order or a start outside it.
    bool ShiftFocus(const host::Value& nMode = {}, const host::ObjectRef& oCtrl = {});
    // The focus window; for a member of a vkGroup the group.
    virtual host::ObjectRef GetCurrentCtrl();
    host::ObjectRef GetFirstTabstop() const;
    host::ObjectRef GetLastTabstop() const;
    host::ObjectRef GetNextTabstop(const host::ObjectRef& oCtrl) const;
    host::ObjectRef GetPreviousTabstop(const host::ObjectRef& oCtrl) const;

    // Read access for the owner's tests and tools.
    struct ShortCut {
        host::Value key;  // an Alt key code, or nothing for a control without one
        host::ObjectRef control;
    };
    const std::vector<ShortCut>& ShortCutTable() const { return aShortCutControls; }
    const std::vector<host::ObjectRef>& TabStopOrder() const { return aTabStop; }

protected:
    // Walks the children of the window (the owner's area when none) and adds their shortcuts.
    void InitShortCuts(const host::ObjectRef& oParent = {});
    // The Alt key of a caption's mark (or, for a control with automatic shortcuts, its first letter);
    // nothing when there is none.
    host::Value GetShortCut(const host::Value& xSource, const host::Value& lAutoArg,
                            const host::Value& cCaption = {});
    // The shortcut of a control by its kind; 0 when it has none.
    host::Value GetCtrlShortCut(const host::ObjectRef& oCtrl);

    // What the manager asks of its owner. The defaults serve an owner without registry.
    virtual void AcceleratorOwnerRegistry() {}
    virtual void AcceleratorSetLastFocus(const host::ObjectRef&) {}
    virtual host::ObjectRef AcceleratorDefaultButton() { return {}; }
    virtual host::ObjectRef AcceleratorDrawingArea();
    // Where InitShortCuts starts without an argument.
    virtual host::ObjectRef AcceleratorArea();
    // The window a tab stop hands the focus to when the walk arrives at it (forward or backward);
    // none when it has nothing to take the focus now. A stop that holds other stops, such as a tab
    // control, answers one of those.
    virtual host::ObjectRef AcceleratorEntry(const host::ObjectRef& oStop, bool lForward);

    std::vector<ShortCut> aShortCutControls;
    std::vector<std::pair<int, std::function<host::Value()>>> aFormKeys;
    std::vector<std::pair<int, host::Block>> aEventKeys;
    std::vector<host::ObjectRef> aTabStop;
    bool lFormKeys = true;
    bool lAuto = true;
    bool lAccelerator = true;
    int nStatus = 0;

private:
    struct Positions {
        int previous, current, next;  // 1-based positions in the shortcut table
    };
    Positions GetPrevNextPos(host::ObjectRef oCtrl) const;
    // The control an Alt key takes, or none.
    host::ObjectRef searchShortCut(int nKey, const host::ObjectRef& current);
    void joinTabStops(const host::ObjectRef& oCtrl);

    host::Value nLastHotkey = 0;  // shortcut of a text label, waiting for the next control
};

const host::Class& VKACCELERATOR();
