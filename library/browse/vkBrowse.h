#pragma once
// The library's data browse: the host browse joined with vkParent and vkEdit, over a work area, a
// navigation object of the application or an array of rows, with an optional search line under the
// grid (vkSearchWin) for an incremental search.
//
// Towards its parent the browse is one outer rectangle: the grid, and below it a strip of
// nSeekHeight pixels (23 with a search line, else 0) that holds the search line.
//
// Records and observers. While the browse moves the work area's record pointer (filling rows,
// following a key, a refresh) the area's notifications are suspended; once the operation is over,
// and only when it left the area on another record, the record is read again once, so that the
// area's other clients see where the browse stands and nothing in between. The browse is itself a
// client of its work area: a move made by someone else is shown at the next paint. A record dialog
// that the browse takes off its own work area's clients hears every such final move through the
// browse instead, and is a client again once the browse is destroyed.
//
// Must live in a shared_ptr (host::make or New). GUI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "library/browse/vkBrowseServer.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkParent.h"
#include "platform/db/work_area.h"
#include "platform/gui/browse.h"

class vkSearchWin;

class vkBrowse : public host::Browse,
                 public vkParent,
                 public vkEdit,
                 public HideQuery,
                 public Showable,
                 public Switchable,
                 public RecordList,
                 public ChangeTracked,
                 public OuterRectangle,
                 public MessageReceiver,
                 public host::db::NotificationClient {
public:
    // The search callable: gets the browse and the search text, which it may change (the line is
    // refreshed from it); answers true (found and positioned), false, or anything else (the line
    // stays as it is).
    using SearchFunction = std::function<host::Value(vkBrowse&, std::string&)>;
    // Marks an explicit "nothing" for XKeyboard, which then removes the hook.
    enum class Clear { Hook };

    static constexpr int kItemRbDownEvent = 134217738;   // user event 10
    static constexpr int kSearchEnterEvent = 134217749;  // user event 21
    static constexpr int kSeekStrip = 23;

    static std::shared_ptr<vkBrowse> New(const host::Value& oParent = {}, const host::Value& oOwner = {},
                                         const host::Value& aPos = {}, const host::Value& aSize = {},
                                         const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // --- Class, creation, display and events ---
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // Creates the grid, the search line (when enabled) and the anchoring; a second Create changes
    // nothing.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // HandleEvent: drops every event before Create.
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    // A right click on a cell: posts the item right-click event with the position moved into the
    // parent's coordinates; the browse forwards it to the dialog's context menu.
    void ItemRbDown(const host::Value& aPos, const host::Value& xValue);
    void vkDoResize(const host::Value& aOldSize = {}, const host::Value& aNewSize = {}) override;
    // The outer rectangle (grid and search strip), as new {x, y} and {width, height} arrays.
    host::Value currentPos() const;
    host::Value currentSize() const;
    std::array<double, 4> outerRectangle() const override;
    // Place and size the outer rectangle; false (nothing moves) when the first argument is no array.
    bool setPos(const host::Value& aPos, const host::Value& lRepaint = {});
    bool setSize(const host::Value& aSize, const host::Value& lRepaint = {});
    void Show() override;
    // Hide(): hidden for good (IsHidden true); Hide(true): until a container shows it.
    void Hide(const host::Value& lTemporary = {}) override;
    void enableControl(bool lOn) override { lOn ? enable() : disable(); }
    bool IsHidden() override { return lHidden; }
    // Answers the background colour before the call; a number replaces it.
    int SetColorBG(const host::Value& nColor = {});
    void ShowFocusFrame(bool lFocus);

    // --- Data sources and columns ---
    // Answers nDBF as it was; a number above 0 connects that work area unless one is connected.
    int ConnectDB(const host::Value& nArea = {});
    host::Value ConnectServer(const host::Value& oServer);
    host::Value ConnectArray(const host::Value& aData);
    host::Value AddColumn(const host::Value& xData, const host::Value& a2 = {},
                          const host::Value& cHeading = {}, const host::Value& a4 = {},
                          const host::Value& xType = {});
    host::Value AddColumnDB(const host::Value& aColumns = {});
    host::Value AddColumnA(const host::Value& cType, const host::Value& nElement, const host::Value& nNumber,
                           const host::Value& cHeading, const host::Value& cText,
                           const host::Value& nTypeCode, const host::Value& nLen, const host::Value& nDec,
                           const host::Value& aPP);
    host::Value AddColumnA1(const host::Value& cType, const host::Value& nNumber, const host::Value& cHeading,
                            const host::Value& cText, const host::Value& nTypeCode, const host::Value& nLen,
                            const host::Value& nDec, const host::Value& aPP);
    void SetHeadColorFG(int nColumn, const host::Value& nColor);
    void SetHeadColorBG(int nColumn, const host::Value& nColor);
    void SetHeadCaption(int nColumn, const host::Value& cCaption);
    // Without arguments applies the queued properties; with them configures or queues.
    void SetColumnProperty(const host::Value& nColumn = {}, const host::Value& aPP = {});
    host::Value Data() const { return aData; }
    // Access/assign: each answers the value before the call.
    long Recno(std::optional<long> nRecno = {});
    long LastRec(std::optional<long> nLast = {});
    int dbSelect() const;
    host::Value dbServer() const { return oServer; }
    int Mode() const { return nMode; }

    // --- Navigation ---
    long vkSkipBlock(long nWanted);
    long DbSkipper(long nWanted);
    long DboSkipper(long nWanted);
    long ASkipper(long nWanted);
    // Skip(n): n cursor steps (a non-number counts as 1), database sources only.
    void Skip(const host::Value& nRows = {});
    void Goto(long nRecno);
    void GoTop();
    void GoBottom();
    void Append();
    void RefreshAll() override;

    // --- Keyboard and search ---
    void Keyboard(int nKey) override;
    void ResetSearch();
    bool DefaultSearch(const std::string& cText);
    std::string SeekExp() const;

    // --- Properties (each answers the value before the call) ---
    host::Block SkipblockEx(std::optional<host::Block> bBlock = {});
    SearchFunction SearchBlock(std::optional<SearchFunction> bBlock = {});
    bool EnableSearch(std::optional<bool> lOn = {});
    bool EnableAppend(std::optional<bool> lOn = {});
    bool IsAppendMode(std::optional<bool> lOn = {});
    std::string PreSearch(std::optional<std::string> cText = {});
    bool EnableCellEdit(std::optional<bool> lOn = {});
    bool Changed() override { return lChanged; }
    bool Changed(bool lOn);
    host::Block XKeyboard() const { return bXKeyboard; }
    host::Block XKeyboard(const host::Block& bBlock);
    host::Block XKeyboard(Clear);

    std::shared_ptr<vkSearchWin> SearchWin() const { return oSearchWin; }

    // The engine's notification of a move in the browse's work area.
    void notify(int event, int code) override;

    host::Value Cargo;
    host::Value vkHelpLink;

protected:
    void PrepareDbBrowse();
    void PrepareABrowse();
    void itemRbDown(const host::Value& pos, const host::Value& value) override;
    void beginMoves() override;
    void endMoves() override;
    void destroying() override;

    host::Value oServer;
    int nDBF = 0;
    bool lBuild = false;
    bool lPrepare = true;
    bool lHidden = false;
    bool lChanged = false;
    bool lCellEdit = false;
    host::Block bSkipperEx;
    SearchFunction bSearchBlock;
    host::Block bXKeyboard;
    bool lEnableSearch = false;
    bool lEnableAppend = false;
    bool lAppendMode = false;
    std::shared_ptr<vkSearchWin> oSearchWin;
    int nSeekHeight = 0;
    host::Value aData = host::Value::array({});
    host::Value aColProperty = host::Value::array({});
    long nRecno = 1;
    long nLastRec = 1;
    int nMode = 0;
    std::string cPreSearch;

private:
    std::shared_ptr<vkBrowse> self() { return std::static_pointer_cast<vkBrowse>(shared_from_this()); }
    bool hasDatabase() const { return nDBF > 0 || server_ != nullptr; }
    // The work area of the database source selected for the operation, the caller's again after.
    int areaNumber() const { return dbSelect(); }
    void suspend();
    void resume();
    // The database source's current record read again (its skip by 0); ownReread tells the clients
    // but not the browse itself.
    void rereadRecord();
    void ownReread();
    // GoTop (top) or GoBottom: the clients quiet during the move and the refresh, told once after.
    void toEnd(bool top);
    long physicalRecno();
    // The array row the data blocks read: the current row when it lies in the array, else none.
    host::Value arrayRow() const;
    void clampArrayRow();
    // Takes the parent record dialog off the work area's clients when it works on nDBF.
    void takeOverDialog();
    void follow(int nArea);
    void runSearch(int nKey);
    host::Value evalSearch(std::string& cText);
    host::Value newCargo() const;

    std::shared_ptr<vkBrowseServer> server_;
    int followed_ = 0;  // the work area whose notifications the browse hears
    std::weak_ptr<host::db::NotificationClient> dialog_;  // the record dialog taken off the clients
    int dialogArea_ = 0;
    int moveDepth_ = 0;
    long recnoBefore_ = 0;
};

const host::Class& VKBROWSE();
