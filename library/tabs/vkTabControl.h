#pragma once
// The self-drawn tab control: a static that holds a list of pages and, once created, one rider per
// page laid out in rows above or below the page area. The pages live beside the control in its
// parent window; the riders are children of the control.

#include <memory>
#include <optional>

#include "library/dialogs/control_host.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_roles.h"

class vkTabPage;
class vkTabRider;

// A page address names a page by PageID (a number), by place {row, column} in the rider rows, as a
// page or as a rider; nothing names all pages or the control itself.
//
// GUI thread only. Before Create pages are collected and disabling is remembered per page; the
// control owns its pages and riders and destroys them with itself.
class vkTabControl : public vkStatic,
                     public vkContainer,
                     public ControlHost,
                     public Focusable,
                     public role::TabControl {
public:
    // Without presentation parameters the control takes face colour 15 and the font "8.Helvetica".
    vkTabControl(const host::Value& oParent = {}, const host::Value& oOwner = {},
                 const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                 const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Creates the static and lays out the riders; on a created control only the riders are built
    // again, as Refresh does.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // The lists keep their entries; pages and riders are destroyed.
    void Destroy() override;

    // Page list. A page is taken once; RemovePage leaves an empty slot so that no rider moves, and
    // SetPage fills a slot. Answers the former position (1-based), 0 when absent.
    void AddPage(const host::Value& oPage);
    int RemovePage(const host::Value& oPage);
    void SetPage(const host::Value& nPos, const host::Value& oPage);
    void Refresh();
    // Moves the control and all its pages to a new parent; answers the parent before the call.
    host::Value SetParent(const host::Value& oParent = {});

    // Lookups (see the page address above).
    host::Value GetPage(const host::Value& uVal = {});
    host::Value GetPagePosition(const host::Value& oPage);
    host::Value GetActivePage() const { return oActivePage; }
    host::ObjectRef activePage() const override {
        return oActivePage.isObject() ? oActivePage.object() : nullptr;
    }
    host::Value GetPageRider(const host::Value& oPage) const;
    host::Value GetRiderPage(const host::Value& oRider) const;
    bool IsEnabled(const host::Value& oItem = {});
    bool IsVisible(const host::Value& oItem = {});

    // False before creation. Disabling all pages spares the active one and disables the control.
    bool Disable(const host::Value& address = {});
    // Enabling any page of a disabled control enables the control as well.
    bool Enable(const host::Value& address = {});
    bool DisablePage(const host::Value& oItem = {});
    bool EnablePage(const host::Value& oItem = {});

    // The control's colour pair {inactive, active}; answers it as it is after the call.
    host::Value SetRiderColor(const host::Value& aPair = {});

    // Builds the riders and rows, computes the page area, creates the pages, applies the disabled
    // lists and activates the first item.
    void CreateTabRider();
    // The next (previous) enabled rider after (before) the active one, going round; the active rider
    // itself when no other is enabled.
    host::Value GetNextRider() const;
    host::Value GetPreviousRider() const;
    // The right end of the front row, in the control's coordinates.
    double GetRightX() const;
    // The raised frame around the page area on the parent window, then the rider line.
    void PaintPageFrame();
    // The page frame's edge on the strip, right of the front row.
    void PaintRiderLine();
    // Brings row nRow next to the page area; the rows before it move one place away.
    void SetActiveRow(int nRow);
    // Makes the rider and its page the active ones; the rider active before is told and shrinks.
    // Answers the rider active before the call.
    host::Value SetActiveRider(const host::Value& oRider = {});
    // Posts the activation to the rider of the page addressed (with lFocus also the focus gained
    // event); the switch runs when the rider gains the focus. Before creation the address is kept
    // for the moment of creation.
    void Activate(const host::Value& address = {}, const host::Value& lFocus = {});
    // Ctrl+Right and Ctrl+Left go to the next and previous enabled rider, Alt hot keys to the page
    // marked with them, Tab into the active page.
    void Keyboard(int nKey) override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // The focus is passed on to the active rider when it arrives.
    void SetFocus();
    void focusControl() override { SetFocus(); }
    // Focus memory: kept by the logical parent when it keeps one, else by the control.
    void SetLastFocusCtrl(const host::Value& oCtrl);
    host::Value GetLastFocusCtrl();
    void rememberFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(host::Value(oCtrl)); }
    bool rememberTabFocus(const host::ObjectRef& oCtrl) override { return rememberFocus(oCtrl), true; }
    std::optional<host::Value> recallTabFocus() override { return GetLastFocusCtrl(); }

    // Saves the changed controls of all pages as one: every page with changes is checked for another
    // user's change and validated first, then all their records are locked (or appended), written,
    // committed and released, and every page reads its record again. Nothing is written on any page
    // when one refuses; a page whose control failed validation is shown with that control focused,
    // also when a new record's key was found taken again under the table's lock. The locked part is
    // the record cycle's own. bAfterWrite runs with (page, append mode) for every page. True when
    // written or nothing changed.
    bool WriteData(const host::Value& lValidate = {}, const host::Value& = {}, const host::Value& = {},
                   const host::Value& bAfterWrite = {});
    // Starts a new record on the page with that PageID, on that page, or on the first page.
    void AppendData(const host::Value& xPage = {});
    // Discards the edits of every page.
    void UndoAll();

    // Properties: each answers the value before the call and ignores an argument of the wrong kind.
    int RowCount() const { return nRowCnt; }
    host::Value PageSize() const;
    host::Value PagePos() const;
    host::Value ActivePage() const { return oActivePage; }
    host::Value ActiveRider() const { return oActiveRider; }
    bool RightAlign(const host::Value& lOn = {});
    // 4 riders on top, 2 below; settable before creation only.
    int RiderPosition(const host::Value& nPos = {});
    int RiderHeight(const host::Value& nHeight = {});
    host::Value PageActivate(const host::Value& bBlock = {});

    // Read access for the riders, the pages and tests.
    const host::Value& TabPages() const { return aTabPage; }
    const host::Value& TabRows() const { return aTabRow; }
    const host::Value& TabRiders() const { return aTabRider; }
    const host::Value& DisabledRiders() const { return aDisable; }
    const host::Value& PreDisabledPages() const { return aPreDisable; }
    const host::Value& PresentationParameters() const { return aPP; }

protected:
    // The phases of CreateTabRider. The old riders go (answers the pages whose riders were
    // disabled); a rider is made for each page and the riders are laid out in rows (answers the y
    // of the last row); the last row is stretched to the width; the control shrinks to its rider
    // strip with the page area beside it; the pages are created and one of them is shown.
    host::Value removeRiders();
    double makeRiderRows(double riderHeight);
    std::shared_ptr<vkTabRider> makeRider(const host::Value& pageValue, double x, double y,
                                          double riderHeight);
    // Closes a full row: below the riders the rows before move down, and the riders of the row
    // share the width left (all but the fixed-width ones, of which the row has `fixed`).
    void closeRiderRow(int row, int fixed, double x, double riderHeight);
    void stretchLastRow();
    void fitRiderStrip(double rowY, double riderHeight);
    void createPages(const host::Value& disabledPages);

    // Shows the page with the control that failed validation focused.
    void showFailedControl(const std::shared_ptr<vkTabPage>& page, const host::ObjectRef& failed);
    // The page with that PageID, or nothing.
    host::Value pageById(const host::Value& nId) const;
    // The rider an address names for enabling and disabling: a page of the control or a rider; a
    // page is given back in `page` when it has no rider yet. False for any other address.
    bool riderOf(const host::Value& oItem, host::Value& rider, host::Value& page) const;

    host::Value aTabPage = host::Value::array({});
    host::Value aTabRider = host::Value::array({});
    host::Value aTabRow = host::Value::array({});
    host::Value aTabY = host::Value::array({});
    host::Value aPageSize;
    host::Value aPagePos = host::Value::array({0, 0});
    host::Value aDisable = host::Value::array({});
    host::Value aRiderColor = host::Value::array({1, 2});
    bool lTopPosition = true;
    bool lRightAlign = false;
    host::Value oActiveRider;
    host::Value oActivePage;
    int nRowCnt = 0;
    int nRiderHeight = 0;
    host::Value aFirstItem = host::Value::array({1, 1});
    host::Value aPP;
    host::Value aPreDisable = host::Value::array({});
    host::Value oLastFocusCtrl;
    host::Value bPageActivate;
    // The rectangle the control had before its first layout made it the rider strip, moved along
    // with the control since; and where the last layout put the strip.
    host::PointF aWholePos;
    host::SizeF aWholeSize;
    host::PointF aStripPos;
    bool lLaidOut = false;
};

const host::Class& VKTABCONTROL();
