/*
 * Keeps a list of named work areas that are locked, extended or closed together with a main
 * record. LockDbContainer walks the list and notes each record it locks in aLock, and each one it
 * appends in appended_ as well. UnlockDbContainer ends that phase after a write; TakeBackAppended,
 * called before the release, withdraws appended records when the write is given up. An entry's
 * area is either a number, handled through the engine, or an object asked through DbSelectable and
 * DbClosable.
 */
#include "library/data/vkDbContainer.h"

#include "library/data/record_functions.h"
#include "platform/core/cp850.h"
#include "platform/core/object.h"
#include "platform/db/database.h"

namespace {

// Positions within an entry; they must match the order in which AddDbContainer builds the array,
// which callers also see.
enum Element { kName = 0, kArea = 1, kClose = 2, kLock = 3, kAppend = 4 };

bool flag(const host::Value& v) {
    return v.isLogical() && v.logical();
}

// The work-area number an entry stands for; 0 when its object cannot answer one.
int areaOf(const host::Array& entry) {
    // An object without DbSelectable gives 0, as an unbound one may, and the lock and unlock walks
    // pass over both.
    const host::Value& area = entry[kArea];
    if (area.isNumber())
        return int(area.number());
    auto selectable = std::dynamic_pointer_cast<DbSelectable>(area.object());
    return selectable ? selectable->dbSelect() : 0;
}

// Selects a work area for the time of one operation on it.
class SelectedFor {
public:
    // Remembers the old selection before changing it. Copying is ruled out because each copy's
    // destructor would select the old area once more.
    explicit SelectedFor(int number) : before_(host::db::selected()) { host::db::select(number); }
    ~SelectedFor() { host::db::select(before_); }
    SelectedFor(const SelectedFor&) = delete;
    SelectedFor& operator=(const SelectedFor&) = delete;

private:
    int before_;
};

void closeEntry(const host::Array& entry) {
    const host::Value& area = entry[kArea];
    // The engine's close acts on the selected area, hence the temporary selection. An object that
    // is not DbClosable is left untouched.
    if (area.isNumber()) {
        SelectedFor selected(int(area.number()));
        host::db::close();
    } else if (auto closable = std::dynamic_pointer_cast<DbClosable>(area.object())) {
        closable->Close();
    }
}

// Each pair names its own area, so {3, 120} releases record 120 in area 3 without selecting it.
// Emptying the list keeps a later release from unlocking the same records again.
void releaseRecorded(host::Array& locks) {
    for (const host::Value& pair : locks) {
        const host::Array& p = *pair.array();
        host::db::area(int(p[0].number())).unlockRecord(uint32_t(p[1].number()));
    }
    locks.clear();
}

}  // namespace

vkDbContainer::vkDbContainer()
    : aDbContainer(std::make_shared<host::Array>()), aLock(std::make_shared<host::Array>()) {}

int vkDbContainer::find(const host::Value& cName) const {
    if (!cName.isText())
        return -1;
    // Stored names are already in capitals, so only the wanted name is converted: "orders" finds
    // "ORDERS".
    std::string name = host::cp850::upper(cName.text());
    for (size_t i = 0; i < aDbContainer->size(); ++i)
        if ((*(*aDbContainer)[i].array())[kName].text() == name)
            return int(i);
    return -1;
}

void vkDbContainer::AddDbContainer(const host::Value& cName, const host::Value& xArea,
                                   const host::Value& lClose, const host::Value& lLock,
                                   const host::Value& lAppend) {
    if (!cName.isText() || cName.text().empty() || !(xArea.isNumber() || xArea.isObject()))
        return;
    aDbContainer->push_back(host::Value::array(
        {host::cp850::upper(cName.text()), xArea, flag(lClose), flag(lLock), flag(lAppend)}));
}

void vkDbContainer::CloseDbContainer(const host::Value& cName) {
    if (cName.isText() && !cName.text().empty()) {
        int at = find(cName);
        if (at < 0)
            return;
        // Held here and removed from the list before closing, so an object whose Close calls back
        // into this container meets a list without the entry.
        host::Value entry = (*aDbContainer)[size_t(at)];
        aDbContainer->erase(aDbContainer->begin() + at);
        closeEntry(*entry.array());
        return;
    }
    host::Array entries;
    // Empties the list before anything is closed, for the same reason. Entries without the close
    // flag are dropped with their tables left open.
    entries.swap(*aDbContainer);
    for (const host::Value& entry : entries)
        if (flag((*entry.array())[kClose]))
            closeEntry(*entry.array());
}

void vkDbContainer::CopyDbContainer(const host::Value& oSource, const host::Value& lClose,
                                    const host::Value& lLock, const host::Value& lAppend) {
    auto source = std::dynamic_pointer_cast<vkDbContainer>(oSource.object());
    // GetDbContainer answers a deep copy, so the flags set below do not reach the source's
    // entries.
    aDbContainer = source ? source->GetDbContainer().array() : std::make_shared<host::Array>();
    for (host::Value& entry : *aDbContainer) {
        host::Array& e = *entry.array();
        if (lClose.isLogical())
            e[kClose] = lClose;
        if (lLock.isLogical())
            e[kLock] = lLock;
        if (lAppend.isLogical())
            e[kAppend] = lAppend;
    }
}

host::Value vkDbContainer::GetDbContainer() const {
    return host::Value(aDbContainer).deepCopy();
}

host::Value vkDbContainer::GetDbContainer(const host::Value& cName) const {
    int at = find(cName);
    return at < 0 ? host::Value() : (*(*aDbContainer)[size_t(at)].array())[kArea];
}

host::Value vkDbContainer::SetDbContainer(const host::Value& cName, const host::Value& lClose,
                                          const host::Value& lLock, const host::Value& lAppend) {
    int at = find(cName);
    if (at < 0)
        return {};
    host::Value& entry = (*aDbContainer)[size_t(at)];
    // Has to be a deep copy: the flags below are changed in place, and a shared array would show
    // the new values in the answer.
    host::Value before = entry.deepCopy();
    host::Array& e = *entry.array();
    if (lClose.isLogical())
        e[kClose] = lClose;
    if (lLock.isLogical())
        e[kLock] = lLock;
    if (lAppend.isLogical())
        e[kAppend] = lAppend;
    return before;
}

bool vkDbContainer::LockDbContainer(const host::Value& lOnlyFlagged, const host::Value& nWait,
                                    const host::Value& lAsk, const host::Value& lAppend) {
    bool onlyFlagged = flag(lOnlyFlagged);
    bool append = flag(lAppend);
    // A copy: a callable run by a box inside the walk must not pull entries from under it.
    host::Array entries = *aDbContainer;
    for (const host::Value& value : entries) {
        const host::Array& entry = *value.array();
        // This test also governs appending: with lOnlyFlagged true, an entry that has only the
        // append flag is skipped.
        if (onlyFlagged && !flag(entry[kLock]))
            continue;
        int number = areaOf(entry);
        if (number <= 0)
            continue;  // an object not bound to a work area has no record to lock
        SelectedFor selected(number);
        // A failed append stops the walk as a failed lock does: the record written next must not
        // go without its related record.
        bool appending = append && flag(entry[kAppend]);
        bool done = appending ? DBRECAPPEND() : DBRECLOCK({}, nWait, lAsk);
        if (!done) {
            // Runs before the release because marking a record deleted needs its lock. If the
            // second of three entries fails, the first is taken back or released and the third is
            // never tried.
            TakeBackAppended();
            releaseRecorded(*aLock);
            return false;
        }
        // Read after the lock or append, so for an appended entry this is the number of the new
        // record.
        aLock->push_back(host::Value::array({number, host::db::area().recno()}));
        if (appending)
            appended_.emplace_back(number, host::db::area().recno());
    }
    return true;
}

void vkDbContainer::TakeBackAppended() {
    // Only appended records are listed here; existing ones that were merely locked appear in aLock
    // alone and are not deleted.
    for (const auto& [number, recno] : appended_) {
        SelectedFor selected(number);
        host::db::WorkArea& area = host::db::area();
        // Each step depends on the one before: the table must still be open, the record reachable
        // and the mark set before anything is committed. The area's pointer stays on that record.
        if (area.used() && area.goTo(recno) && area.deleteMark())
            area.commit();
    }
    appended_.clear();
}

void vkDbContainer::UnlockDbContainer(const host::Value& lOnlyRecorded) {
    // From the release on, the appended records count as kept, so a later TakeBackAppended cannot
    // delete them.
    appended_.clear();
    if (flag(lOnlyRecorded)) {
        releaseRecorded(*aLock);
        return;
    }
    for (const host::Value& entry : *aDbContainer) {
        int number = areaOf(*entry.array());
        // Goes by area rather than by aLock, so it also releases record locks that were taken
        // there by other code.
        if (number > 0)
            host::db::area(number).unlockAll();
    }
    aLock->clear();
}

const host::Class& VKDBCONTAINER() {
    static const host::Class kClass("vkDbContainer");
    return kClass;
}
