#include "program/services/record_window_functions.h"

#include <filesystem>
#include <memory>
#include <string>

#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/data/errors_noted.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "platform/db/database.h"
#include "program/services/action_registry.h"
#include "program/services/list_option_dialog.h"
#include "program/services/search_definitions.h"
#include "program/services/table_walk.h"
#include "program/services/tables.h"

namespace vorovoz {
namespace {

// Record window class → list option dialog class, compared exactly in this order.
constexpr std::pair<const char*, const char*> kListDialogs[] = {
    {"USER", "USLISTE"},    {"LIEF", "LILISTE"},    {"LIEFGRP", "LGLISTE"},
    {"VOROVOZ", "AFLISTE"}, {"ANGEBOT", "AGLISTE"},
};

// Keeps the work area's notifications off while it lives.
class QuietArea {
public:
    explicit QuietArea(host::db::WorkArea& area) : area_(area) { area_.suspendNotifications(); }
    ~QuietArea() { area_.resumeNotifications(); }
    QuietArea(const QuietArea&) = delete;
    QuietArea& operator=(const QuietArea&) = delete;

private:
    host::db::WorkArea& area_;
};

void showSortCaption(const std::string& caption) {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    if (auto item = bar ? std::dynamic_pointer_cast<vkTextItem>(bar->GetItem("TextMsg")) : nullptr)
        item->SetCaption(caption);
}

// Goes back to the record noted before a function moved the area, or to the end position when the
// area stood there (a new record being entered): the number of the end position may by now be a
// record another station appended, which the new record's save would then overwrite.
void goBack(host::db::WorkArea& area, uint32_t record, bool atEnd) {
    area.goTo(atEnd ? 0 : record);
}

}  // namespace

void SORTIERUNG(const host::ObjectRef& oWindow, const host::Value& cDirection) {
    auto search = std::dynamic_pointer_cast<SearchDefinitions>(oWindow);
    host::ArrayRef rows = search ? search->aSuchen() : nullptr;
    int count = rows ? int(rows->size()) : 0;
    host::db::WorkArea& area = host::db::area();
    uint32_t record = area.recno();
    bool atEnd = area.eof();
    int n = area.order();
    if (cDirection.isText()) {
        const std::string& d = cDirection.text();
        if (d == "1")
            n = 1;
        else if (d == "+")
            n = n < count ? n + 1 : 1;
        else if (d == "-")
            n = n > 1 ? n - 1 : count;
        area.setOrder(n);
        goBack(area, record, atEnd);
    }
    if (n >= 1 && n <= count) {
        const host::Value& row = (*rows)[size_t(n - 1)];
        if (row.isArray() && !row.array()->empty())
            showSortCaption(row.array()->front().text());
    }
}

void LISTE(const host::ObjectRef& oWindow) {
    if (!oWindow)
        return;
    const std::string& windowClass = oWindow->className();
    for (auto [recordClass, listClass] : kListDialogs) {
        if (windowClass != recordClass)
            continue;
        auto app = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
        host::Value parent = app ? host::Value(app->drawingArea()) : host::Value();
        auto dialog =
            runAction(listClass, {parent, host::Value(), host::Value::array({50, 50})}).objectAs<vkDialog>();
        if (!dialog)
            return;
        dialog->SetModal();
        dialog->border(2);
        dialog->Center();
        // The dialog's own create makes its controls; the plain dialog's would leave it empty.
        if (auto list = std::dynamic_pointer_cast<ListOptionDialog>(dialog)) {
            list->dataDialog(oWindow);
            list->create();
        } else {
            dialog->Create();
        }
        dialog->ShowModal();
        return;
    }
}

namespace {

}  // namespace

bool ISINDEXUNIQUE(int nOrder, const host::Value& xKey) {
    host::db::WorkArea& area = host::db::area();
    int order = area.order();
    uint32_t record = area.recno();
    bool atEnd = area.eof();
    bool free = true;
    {
        QuietArea quiet(area);
        // A seek that failed (an index another program wrote under this station, say) found nothing
        // for all anyone knows: the key is not free, or a second live record would take it. So is a
        // key of an order the area does not have (an index that could not be added): nothing tells.
        ErrorsNoted noted;
        bool ordered = area.setOrder(nOrder);
        // Another program that appended a record without its keys left the index without them:
        // the table is looked in as well (seekKey).
        free = ordered && !seekKey(area, xKey);
        area.setOrder(order);
        goBack(area, record, atEnd);
        free = free && !noted.failed();
    }
    if (!free)
        SETSTATUSMESSAGE("Kennung bereits vorhanden!", 10, 400, false);
    return free;
}

bool ISDBFEMPTY() {
    host::db::WorkArea& area = host::db::area();
    uint32_t record = area.recno();
    bool atEnd = area.eof();
    QuietArea quiet(area);
    area.goTop();
    bool empty = area.eof();
    goBack(area, record, atEnd);
    return empty;
}

}  // namespace vorovoz
