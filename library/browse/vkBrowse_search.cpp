// The data browse's keys and its incremental search: typed characters extend the search line's
// text and move the browse to the first record or row that matches it.

#include "library/browse/vkBrowse.h"
#include "library/browse/vkSearchWin.h"
#include "library/data/area_bracket.h"
#include "platform/core/cp850.h"
#include "platform/db/database.h"
#include "platform/events/key_codes.h"
#include "platform/gui/focus.h"

void vkBrowse::Keyboard(int nKey) {
    bool searchEnter = nKey == kSearchEnterEvent;
    // Only the browse's own search line posts the search event; without one there is no text.
    if (searchEnter && !oSearchWin)
        return;
    bool takes = searchEnter || (oSearchWin && lEnableSearch && bSearchBlock);
    if (takes) {
        if (nKey == host::key::ctrl(host::key::kDown)) {
            host::SetAppFocus(oSearchWin);
            return;
        }
        if (searchEnter || (nKey >= 32 && nKey <= 255)) {
            runSearch(nKey);
            return;
        }
        if (nKey == host::key::kBackspace) {
            std::string line = oSearchWin->GetData();
            if (!line.empty())
                line.pop_back();
            std::string search = cPreSearch + line;
            evalSearch(search);
            oSearchWin->SetData(search.substr(std::min(cPreSearch.size(), search.size())));
            return;
        }
        if (nKey == host::key::kDelete) {
            oSearchWin->SetData("");
            return;
        }
    }
    host::Browse::Keyboard(nKey);
    if (bXKeyboard)
        bXKeyboard(nKey, host::Value(), host::Value(self()));
}

void vkBrowse::runSearch(int nKey) {
    bool searchEnter = nKey == kSearchEnterEvent;
    std::string line = oSearchWin->GetData();
    if (!searchEnter)
        line += char(nKey);
    std::string search = cPreSearch + line;
    host::Value found = evalSearch(search);
    if (!found.isLogical())
        return;
    if (found.logical())
        oSearchWin->SetData(search.substr(std::min(cPreSearch.size(), search.size())));
    else if (searchEnter)
        oSearchWin->SetData("");
}

host::Value vkBrowse::evalSearch(std::string& cText) {
    if (!bSearchBlock)
        return {};
    if (nMode == 1) {
        AreaBracket area(dbSelect());
        return bSearchBlock(*this, cText);
    }
    return bSearchBlock(*this, cText);
}

bool vkBrowse::DefaultSearch(const std::string& cText) {
    if (nMode == 1) {
        int number = dbSelect();
        if (number <= 0)
            return false;
        AreaBracket selected(number);
        host::db::WorkArea& area = host::db::area(number);
        if (area.order() == 0)
            return false;
        uint32_t before = area.recno();
        bool found = false;
        {
            // A failed search goes back to where it started: the clients need not hear of either move.
            area.suspendNotifications();
            struct Resume {
                host::db::WorkArea& a;
                ~Resume() { a.resumeNotifications(); }
            } resume{area};
            found = area.seek(host::Value(cText), false) && area.found();
            if (!found)
                area.goTo(before);
        }
        if (found && area.recno() != before) {
            RefreshAll();
            ownReread();
        }
        return found;
    }
    if (nMode == 2) {
        // Only the row is put in capitals: a search block that wants the typed text in capitals
        // converts it itself (and so shows it that way in the line).
        const std::string& wanted = cText;
        const host::Array& rows = *aData.array();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const host::Value& row = rows[i];
            if (!row.isArray() || row.array()->empty() || !(*row.array())[0].isText())
                continue;
            if (host::cp850::upper((*row.array())[0].text()).starts_with(wanted)) {
                nRecno = long(i) + 1;
                RefreshAll();
                return true;
            }
        }
    }
    return false;
}

std::string vkBrowse::SeekExp() const {
    return oSearchWin ? cPreSearch + oSearchWin->GetData() : std::string();
}

void vkBrowse::ResetSearch() {
    if (oSearchWin)
        oSearchWin->SetData("");
}
