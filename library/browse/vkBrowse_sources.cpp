// The data browse's sources (a work area, a navigation object, an array), the navigation blocks it
// gives the grid for each, its columns with their pictures and cargo, and the column-property queue.

#include "library/base/conversions.h"
#include "library/browse/vkBrowse.h"
#include "library/browse/vkSearchWin.h"
#include "library/data/area_bracket.h"
#include "platform/core/swap_setting.h"
#include "platform/db/database.h"

namespace {

// Cargo slots are counted from 1 through cargoAt. Slot 2 takes the picture and slot 8 the
// cell-edit setting; array columns also fill slot 1 with the type letter, slot 3 with the element
// and slot 4 with the type code.
constexpr int kCargoSize = 12;
constexpr int kTypeNumeric = 4;
constexpr int kTypeLogical = 8;
constexpr int kTypeDate = 16;
constexpr int kTypeOther = 2;

// "@K 99999.99" for length 8 with 2 decimals: l nines, the one at l - d a point.
std::string numericPicture(int nLen, int nDec) {
    // A negative length converted to size_t would ask for an enormous string, so zero and below
    // end here with the bare "@K ".
    if (nLen <= 0)
        return "@K ";
    std::string nines(std::size_t(nLen), '9');
    // The point replaces a nine, so the picture keeps its length: 8 and 2 put it at index 5. With
    // length 2 and 2 decimals no place is left for it, and the test keeps the index from falling
    // below zero: the result is "@K 99".
    if (nDec > 0 && nLen - nDec >= 1)
        nines[std::size_t(nLen - nDec - 1)] = '.';
    return "@K " + nines;
}

// Only numbers use nDec. Codes other than numeric, date and logical are treated as text, which
// gets one X per character when characterAsX is set and no picture otherwise.
std::string pictureFor(int nTypeCode, int nLen, int nDec, bool characterAsX) {
    switch (nTypeCode) {
        case kTypeNumeric:
            return numericPicture(nLen, nDec);
        case kTypeDate:
            return "@D";
        case kTypeLogical:
            return "L";
        default:
            return characterAsX ? std::string(std::size_t(std::max(0, nLen)), 'X') : "";
    }
}

// A navigation block that reaches its browse weakly: the grid holds the block, and the block must
// not keep the browse alive.
host::Block boundTo(const std::weak_ptr<vkBrowse>& weak,
                    std::function<host::Value(vkBrowse&, const host::Args&)> fn) {
    // The lock keeps the browse alive while fn runs. Once the browse is gone the block answers
    // nil, so a late call from the grid does no harm.
    return host::Block([weak, fn = std::move(fn)](const host::Args& args) -> host::Value {
        auto b = weak.lock();
        return b ? fn(*b, args) : host::Value();
    });
}

// The answer refers into the cargo array itself, so assigning to it changes the column's cargo. n
// must lie between 1 and the array's size; nothing is checked here.
host::Value& cargoAt(host::Value& cargo, int n) {
    return (*cargo.array())[std::size_t(n - 1)];
}

}  // namespace

// Makes a fresh array at each call, so two columns do not share their slots. The cell-edit setting
// is the one in force when the column is made.
host::Value vkBrowse::newCargo() const {
    host::Array cargo(kCargoSize);
    cargo[7] = lCellEdit;
    return host::Value::array(std::move(cargo));
}

// --- Connections ---------------------------------------------------------------------------------

int vkBrowse::ConnectDB(const host::Value& nArea) {
    // Answers the area connected before the call, so a first successful connection answers 0. A
    // browse that already has an area keeps it, whatever nArea says.
    int before = nDBF;
    if (nDBF > 0)
        return before;
    if (nArea.isNumber() && nArea.number() > 0) {
        nDBF = int(nArea.number());
        // The blocks are built the first time and again when an array's blocks are in place, so
        // this test has to come before nMode becomes 1.
        if (lPrepare || nMode == 2)
            PrepareDbBrowse();
        nMode = 1;
        if (oSearchWin)
            oSearchWin->SetData("");
        // The browse becomes a client of its area, so that moves made by others reach notify and
        // repaint the rows.
        follow(dbSelect());
        invalidateRows();
    }
    if (status() == 1)
        takeOverDialog();
    return before;
}

// The first connection wins: an area already connected answers its number, an object already
// connected answers itself. Nil means that xServer could not be used, and the browse is then
// unchanged.
host::Value vkBrowse::ConnectServer(const host::Value& xServer) {
    if (nDBF > 0)
        return nDBF;
    if (server_)
        return oServer;
    if (!xServer.isObject())
        return {};
    std::shared_ptr<vkBrowseServer> server = browseServerOf(xServer.object());
    if (!server)
        return {};
    nDBF = 0;
    oServer = xServer;
    // Has to be set before PrepareDbBrowse, which looks at server_ to choose between the object's
    // blocks and those of a work area, and before dbSelect is asked for the area to follow.
    server_ = server;
    if (lPrepare || nMode == 2)
        PrepareDbBrowse();
    nMode = 1;
    if (oSearchWin)
        oSearchWin->SetData("");
    follow(dbSelect());
    invalidateRows();
    return oServer;
}

// Unlike the database connections, this one may be repeated: each array given replaces the last.
// Anything else changes nothing, and the call just answers the current data.
host::Value vkBrowse::ConnectArray(const host::Value& xData) {
    if (xData.isArray()) {
        aData = xData;
        // ASkipper stops at this count, not at the array's real size. Rows added to the array
        // later are reached once goBottom or lastPosition has counted again.
        nLastRec = long(aData.array()->size());
        if (lPrepare || nMode != 2)
            PrepareABrowse();
        nMode = 2;
        // A new array shorter than the current row would leave the blocks reading outside it.
        clampArrayRow();
        if (oSearchWin)
            oSearchWin->SetData("");
        invalidateRows();
    }
    return aData;
}

// Row 8 becomes 5 when the new array has 5 rows. An empty array leaves the row at 1, which does
// not exist; arrayRow and ASkipper both allow for that.
void vkBrowse::clampArrayRow() {
    nRecno = nLastRec <= 0 ? 1 : std::clamp(nRecno, 1L, nLastRec);
}

// Checks against the array's real size and not nLastRec, since the array may have shrunk since it
// was counted. Without a row to stand on the answer is nil.
host::Value vkBrowse::arrayRow() const {
    const host::ArrayRef& rows = aData.array();
    if (!rows || nRecno < 1 || nRecno > long(rows->size()))
        return {};
    return (*rows)[std::size_t(nRecno - 1)];
}

// --- Navigation blocks ---------------------------------------------------------------------------

void vkBrowse::PrepareDbBrowse() {
    // From here on a reconnection keeps these blocks unless the mode changes.
    lPrepare = false;
    auto with = [weak = std::weak_ptr<vkBrowse>(self())](auto fn) { return boundTo(weak, fn); };
    host::BrowseNavigation nav;
    nav.skip = with([](vkBrowse& b, const host::Args& a) {
        // DbSkipper moves the current work area, and skipThrough asks that area whether the table
        // is empty, so the source's own area must be selected before the skip.
        AreaBracket area(b.dbSelect());
        return host::Value(b.vkSkipBlock(long(host::arg(a, 0).number())));
    });
    nav.firstPosition = host::Block([](const host::Args&) { return host::Value(1); });
    // The choice is made once, when the blocks are built. The object's blocks use server_ without
    // a test and so rely on it staying set while they are installed.
    if (server_) {
        nav.goTop = with([](vkBrowse& b, const host::Args&) { return b.server_->GoTop(), host::Value(); });
        nav.goBottom =
            with([](vkBrowse& b, const host::Args&) { return b.server_->GoBottom(), host::Value(); });
        nav.physicalPosition =
            with([](vkBrowse& b, const host::Args&) { return host::Value(b.server_->Recno()); });
        nav.position =
            with([](vkBrowse& b, const host::Args&) { return host::Value(b.server_->OrdKeyNo()); });
        nav.lastPosition =
            with([](vkBrowse& b, const host::Args&) { return host::Value(b.server_->LastRec()); });
    } else {
        // The area number is read from nDBF at each call and not captured in the block.
        nav.goTop = with(
            [](vkBrowse& b, const host::Args&) { return host::db::area(b.nDBF).goTop(), host::Value(); });
        nav.goBottom = with(
            [](vkBrowse& b, const host::Args&) { return host::db::area(b.nDBF).goBottom(), host::Value(); });
        // The physical position is the record number, while position below is the place in the
        // active order: with an index, record 7 may well be key 1.
        nav.physicalPosition = with(
            [](vkBrowse& b, const host::Args&) { return host::Value(long(host::db::area(b.nDBF).recno())); });
        nav.position = with(
            [](vkBrowse& b, const host::Args&) { return host::Value(long(host::db::area(b.nDBF).keyNo())); });
        nav.lastPosition = with([](vkBrowse& b, const host::Args&) {
            return host::Value(long(host::db::area(b.nDBF).lastRec()));
        });
    }
    setNavigation(std::move(nav));
}

void vkBrowse::PrepareABrowse() {
    lPrepare = false;
    auto with = [weak = std::weak_ptr<vkBrowse>(self())](auto fn) { return boundTo(weak, fn); };
    host::BrowseNavigation nav;
    // No area is selected here, because ASkipper works on nRecno and nLastRec alone.
    nav.skip = with([](vkBrowse& b, const host::Args& a) {
        return host::Value(b.vkSkipBlock(long(host::arg(a, 0).number())));
    });
    nav.goTop = with([](vkBrowse& b, const host::Args&) { return b.nRecno = 1, host::Value(); });
    nav.goBottom = with([](vkBrowse& b, const host::Args&) {
        // The array may have grown or shrunk since it was connected. With 5 rows counted and 8
        // present, the count becomes 8 and so does the row; an empty array gives row 1.
        b.nLastRec = long(b.aData.array()->size());
        b.nRecno = std::max(1L, b.nLastRec);
        return host::Value();
    });
    nav.physicalPosition = with([](vkBrowse& b, const host::Args&) { return host::Value(b.nRecno); });
    nav.position = with([](vkBrowse& b, const host::Args&) { return host::Value(b.nRecno); });
    // Asking for the last position also renews nLastRec, the limit the next skip goes by.
    nav.lastPosition = with([](vkBrowse& b, const host::Args&) {
        b.nLastRec = long(b.aData.array()->size());
        return host::Value(b.nLastRec);
    });
    nav.firstPosition = host::Block([](const host::Args&) { return host::Value(1); });
    setNavigation(std::move(nav));
}

// --- Accessors -----------------------------------------------------------------------------------

long vkBrowse::Recno(std::optional<long> nNew) {
    // A new number is used only for an array row. With a navigation object or a work area nNew is
    // ignored, and the pointer is moved through Goto.
    if (server_)
        return server_->Recno();
    if (nDBF > 0)
        return long(host::db::area(nDBF).recno());
    return host::swapSetting(nRecno, nNew);
}

long vkBrowse::LastRec(std::optional<long> nLast) {
    return host::swapSetting(nLastRec, nLast);
}

// The object's own area goes first, since nDBF is 0 while one is connected. Without a database
// source the answer is 0, which suspend, resume and DefaultSearch test for.
int vkBrowse::dbSelect() const {
    return server_ ? server_->dbSelect() : nDBF;
}

// --- Columns -------------------------------------------------------------------------------------

host::Value vkBrowse::AddColumn(const host::Value& xData, const host::Value& a2, const host::Value& cHeading,
                                const host::Value& a4, const host::Value& xType) {
    auto column = addColumn(xData, a2, cHeading, a4, xType.isNil() ? host::Value(4) : xType);
    // Every column gets its cargo here, so AddColumnA can fill slots without creating the array.
    column->cargo = newCargo();
    return host::Value(column);
}

// Answers the array of new columns in the order they were added. In array mode nothing is added
// and the browse itself is the answer.
host::Value vkBrowse::AddColumnDB(const host::Value& aColumns) {
    if (nMode == 2)
        return host::Value(self());
    int area = 0;
    if (server_) {
        area = server_->dbSelect();
    } else if (nDBF == 0) {
        // Without a source the browse adopts the work area selected at this moment.
        nMode = 1;
        nDBF = host::db::selected();
        area = nDBF;
    } else {
        area = nDBF;
    }
    host::Array result;
    // The picture is passed on in cargo slot 2 only; the column itself is made without one.
    auto add = [&](const host::Block& data, const host::Value& heading, const std::string& picture) {
        host::Value column = AddColumn(data, host::Value(), heading);
        host::Value cargo = newCargo();
        cargoAt(cargo, 2) = picture;
        column.objectAs<host::BrowseColumn>()->cargo = cargo;
        result.push_back(column);
    };
    if (aColumns.isArray()) {
        // These three live across the whole list, so a shorter element keeps what an earlier one
        // set: after {"Name", "NAME", 3}, {"City", "CITY"} is also read from area 3.
        host::Value heading, field;
        int fieldArea = area;
        for (const host::Value& element : *aColumns.array()) {
            if (element.isArray()) {
                const host::Array& e = *element.array();
                if (e.size() >= 1)
                    heading = e[0];
                if (e.size() >= 2)
                    field = e[1];
                if (e.size() >= 3)
                    fieldArea = int(e[2].number());
            } else {
                // A bare field name serves as its own heading.
                field = element;
                heading = element;
            }
            if (field.isBlock()) {
                // A block has no field definition to ask, so it is evaluated once and this first
                // value settles type and width: text of 12 characters gives twelve X, even if
                // later rows are longer.
                host::Value v = field.block()();
                int code = v.isNumber()    ? kTypeNumeric
                           : v.isLogical() ? kTypeLogical
                           : v.isDate()    ? kTypeDate
                                           : kTypeOther;
                add(field.block(), heading, pictureFor(code, int(ASSTRING(v).size()), 0, true));
            } else {
                AreaBracket selected(fieldArea);
                host::db::WorkArea& wa = host::db::area(fieldArea);
                int pos = wa.fieldPos(field.text());
                add(host::db::fieldBlock(field.text(), fieldArea), heading,
                    pictureFor(wa.fieldTypeCode(pos), wa.fieldWidth(pos), wa.fieldDecimals(pos), true));
            }
        }
    } else {
        // Without a list every field becomes a column headed by its name. Text fields get an empty
        // picture here, where the list form gives them X's.
        AreaBracket selected(area);
        host::db::WorkArea& wa = host::db::area(area);
        for (int i = 1; i <= wa.fieldCount(); ++i) {
            std::string name = wa.fieldName(i);
            add(host::db::fieldBlock(name, area), host::Value(name),
                pictureFor(wa.fieldTypeCode(i), wa.fieldWidth(i), wa.fieldDecimals(i), false));
        }
    }
    invalidateRows();
    return host::Value::array(std::move(result));
}

host::Value vkBrowse::AddColumnA(const host::Value& cType, const host::Value& nElement,
                                 const host::Value& nNumber, const host::Value& cHeading,
                                 const host::Value& cText, const host::Value& nTypeCode,
                                 const host::Value& nLen, const host::Value& nDec, const host::Value& aPP) {
    if (nMode != 2)
        return host::Value(self());
    // The default is numeric whatever cType says; the letter does not decide the code.
    host::Value typeCode = nTypeCode.isNumber() ? nTypeCode : host::Value(kTypeNumeric);
    std::weak_ptr<vkBrowse> weak = self();
    // Elements count from 1. Raising smaller numbers to 1 keeps element - 1 from wrapping around.
    std::size_t element = std::size_t(std::max(1.0, nElement.number()));
    bool wholeRow = nElement.isNil();
    // One block both reads and writes: without an argument, or with nil, it answers the cell,
    // otherwise it stores the argument and answers it. Nil can therefore not be stored through it.
    host::Block data([weak, element, wholeRow](const host::Args& args) -> host::Value {
        auto b = weak.lock();
        if (!b)
            return {};
        host::Value row = b->arrayRow();
        // The whole row is replaced in aData itself, because row is a local value and assigning to
        // it would leave the array as it was.
        if (wholeRow && !args.empty() && !host::arg(args, 0).isNil() && b->nRecno >= 1 &&
            b->nRecno <= long(b->aData.array()->size())) {
            (*b->aData.array())[std::size_t(b->nRecno - 1)] = host::arg(args, 0);
            return host::arg(args, 0);
        }
        host::Value* cell = &row;
        if (!wholeRow) {
            // Element 3 of a row with two elements, or of a row that is no array, reads as nil,
            // and a value meant for it is dropped.
            if (!row.isArray() || row.array()->size() < element)
                return {};
            cell = &(*row.array())[element - 1];
        }
        if (args.empty() || host::arg(args, 0).isNil())
            return *cell;
        return *cell = host::arg(args, 0);
    });
    host::Value column;
    if (aPP.isArray()) {
        // The caller's array stays as it was: a list reused for several columns would otherwise
        // collect the headings and widths of every column added with it.
        host::Value pp = aPP.deepCopy();
        host::Array& rows = *pp.array();
        // Numbers get alignment 2 unless the list already names one. An alignment entry whose
        // value is nil is completed rather than doubled.
        if (cType.isText() && cType.text() == "N") {
            auto it = std::find_if(rows.begin(), rows.end(), [](const host::Value& r) {
                return r.isArray() && !r.array()->empty() &&
                       (*r.array())[0] == host::Value(host::kColumnAlign);
            });
            if (it == rows.end())
                rows.push_back(host::Value::array({host::kColumnAlign, 2}));
            else if (it->array()->size() >= 2 && (*it->array())[1].isNil())
                (*it->array())[1] = 2;
        }
        // Each argument of the fitting type is added behind the caller's own entries; one left nil
        // adds nothing.
        if (nNumber.isNumber())
            rows.push_back(host::Value::array({host::kColumnWidth, nNumber}));
        if (cHeading.isText())
            rows.push_back(host::Value::array({host::kColumnHeading, cHeading}));
        if (cText.isText())
            rows.push_back(host::Value::array({host::kColumnPicture, cText}));
        column = AddColumn(host::Value(host::make<host::BrowseColumn>(data, pp, typeCode)));
    } else {
        column = AddColumn(data, nNumber, cHeading, cText, typeCode);
    }
    std::string picture;
    std::string letter = cType.isText() ? cType.text() : "";
    // This picture goes to the cargo and is independent of cText. "N" with 8 and 2 gives "@K
    // 99999.99", "C" with 5 gives "XXXXX"; either letter without a length leaves it empty.
    if (letter == "N" && nLen.isNumber())
        picture =
            numericPicture(int(nLen.number()), nDec.isNumber() && nDec.number() > 0 ? int(nDec.number()) : 0);
    else if (letter == "D")
        picture = "@D";
    else if (letter == "L")
        picture = "L";
    else if (letter == "C" && nLen.isNumber())
        picture = std::string(std::size_t(std::max(0.0, nLen.number())), 'X');
    auto col = column.objectAs<host::BrowseColumn>();
    host::Value& cargo = col->cargo;
    cargoAt(cargo, 1) = cType;
    // Element 0 marks a column that shows the whole row.
    cargoAt(cargo, 3) = wholeRow ? host::Value(0) : nElement;
    cargoAt(cargo, 4) = typeCode;
    cargoAt(cargo, 2) = picture;
    invalidateRows();
    return column;
}

host::Value vkBrowse::AddColumnA1(const host::Value& cType, const host::Value& nNumber,
                                  const host::Value& cHeading, const host::Value& cText,
                                  const host::Value& nTypeCode, const host::Value& nLen,
                                  const host::Value& nDec, const host::Value& aPP) {
    // The nil element makes a whole-row column, for arrays whose entries are the values to show
    // and not arrays themselves.
    return AddColumnA(cType, host::Value(), nNumber, cHeading, cText, nTypeCode, nLen, nDec, aPP);
}

// --- Column properties ---------------------------------------------------------------------------

void vkBrowse::SetHeadColorFG(int nColumn, const host::Value& nColor) {
    // The setters for heading colour and caption wrap their value as a list with one property, so
    // they too wait in the queue until the browse is created.
    SetColumnProperty(nColumn,
                      host::Value::array({host::Value::array({host::kColumnHeadForeground, nColor})}));
}

void vkBrowse::SetHeadColorBG(int nColumn, const host::Value& nColor) {
    SetColumnProperty(nColumn,
                      host::Value::array({host::Value::array({host::kColumnHeadBackground, nColor})}));
}

void vkBrowse::SetHeadCaption(int nColumn, const host::Value& cCaption) {
    SetColumnProperty(nColumn, host::Value::array({host::Value::array({host::kColumnHeading, cCaption})}));
}

void vkBrowse::SetColumnProperty(const host::Value& nColumn, const host::Value& aPP) {
    // Called with two nils, this applies the queue in the order it was filled, so a later entry
    // for a column comes after an earlier one. The queue is not emptied.
    if (nColumn.isNil() && aPP.isNil()) {
        for (const host::Value& entry : *aColProperty.array()) {
            const host::Array& e = *entry.array();
            int n = int(e[0].number());
            // An entry for column 9 of a browse with 5 columns is passed over silently.
            if (n <= columnCount())
                configureColumn(n, e[1]);
        }
        return;
    }
    if (status() == 1) {
        int n = int(nColumn.number());
        if (n <= columnCount())
            configureColumn(n, aPP);
        return;
    }
    // The column number is not checked yet, so properties may be set before the column they belong
    // to is added.
    aColProperty.array()->push_back(host::Value::array({nColumn, aPP}));
}
