// An index's binding to its table's last state, as the units write it (index_binding.h,
// docs/database-files.md, "Index (NTX)").

#include <cerrno>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/mapped_read.h"
#include "platform/db/ntx_page_store.h"

namespace host::db {

using namespace ntx;

void NtxPageStore::bindUnit(UnitLog& log, IndexBinding binding, const TableMark& before) {
    bool changed = unitLogFile_ >= 0;
    int file = std::exchange(unitLogFile_, -1);
    bindingDue_ = false;
    bindingAhead_ = false;
    if (refusal_) {
        if (changed)
            throw *refusal_;
        // Left out, the refused file stays as it is, noted to be built again; a build holds the
        // table's file lock, so it comes before or after this unit, never between. One built since
        // would lack this unit's tag and be refused in turn, a second build for one fault: the unit
        // is refused instead, until the table is opened again with the file now at the name.
        if (!file_.stillNamedByPath())
            throw Error("the index was built again after this station found it unfit; open the table again",
                        file_.path(), gen::kRead, ESTALE);
        return;
    }
    // As the file holds it: another station's unit wrote the binding since this one read the header
    // last, without moving the mark. From the mapping, made at the second unit of an index this
    // station does not read: no call a unit from there on. A table opened for one save (a record
    // window's) reads and writes the binding with a call each instead: a mapping made for one store
    // costs more to take down again (the processors' address caches flushed), with 20 indexes most
    // of such a close.
    char h[kChangeCountAt + 4];
    if (!mapTried_ && unmappedBindings_++ > 0)
        mapFile();
    auto readHeader = [&] {
        if (!map_ || !copyFromMapping(h, map_, sizeof h))
            if (file_.readAt(0, {h, sizeof h}) < sizeof h)
                damaged("shorter than its header");
    };
    readHeader();
    // A file built again in place of this one (its retirement moved the old file's counts) would miss
    // the unit's binding, written into the old file, and be refused for it: taken up first. Its name
    // is asked only when the file changed since this station knew it, and once for each header other
    // stations' changes leave: an index this station does not read would be asked at every unit.
    if (HeaderMark now = markOf(h); !changed && now != known_ && now != stillNamedAt_) {
        bool tookUp;
        try {
            tookUp = followReplacement();
        } catch (...) {
            tellBuildAgain();
            throw;
        }
        if (tookUp)
            readHeader();
        else
            stillNamedAt_ = now;
    }
    bool own = ownIdentity(h) != 0;
    if (!own && !changed)
        return;
    IndexBinding now = IndexBinding::of(h);
    if (std::string fault = db::tableStateFault(now, before, before); own && !fault.empty()) {
        // Written into, it would pass for holding the table's last state from then on.
        latch(notTheTablesState(fault), true);
        tellBuildAgain();
        if (changed)
            throw *refusal_;
        return;
    }
    // A unit that changes no key here keeps the file's marks, as one that is not synced does: the
    // checkpoint does not flush a binding alone, so the marks a crash of the machine leaves must
    // still be those the log's units know.
    const bool marksKept = (binding.mark == 0 || !changed) && now.mark != 0;
    if (marksKept) {
        binding.mark = now.mark;
        binding.previous = now.previous;
    } else {
        binding.mark = binding.mark != 0 ? binding.mark : newUnitMark();
        binding.previous = now.mark;
    }
    binding.putAt(binding_);
    // The header the unit writes (logged already, not copied) carries it: nothing more to log or
    // write. The header written stays the header kept for a rollback.
    if (changed)
        std::memcpy(header_ + kBindingAt, binding_, kBindingSize);
    if (changed && unitHeader_)
        return;
    if (!changed)
        file = log.addFile(file_, LogFile::Index, UINT64_MAX, LogWrites::BindingOnly);
    log.keep(file, kBindingAt, {h + kBindingAt, kBindingSize});
    log.add(file, kBindingAt, {binding_, kBindingSize});
    bindingDue_ = true;
    // Only the tag moves, the marks kept, as for a unit that is not synced.
    bindingAhead_ = !changed && marksKept;
}

bool NtxPageStore::writeBindingAhead() {
    if (!std::exchange(bindingAhead_, false) || !bindingDue_)
        return false;
    writeBinding();
    return true;
}

void NtxPageStore::writeBinding() {
    if (!std::exchange(bindingDue_, false))
        return;
    // Into the mapping with one store, as a write call would put them: a writer killed at any instant
    // has stored all 16 bytes or none. A unit binds every index of its area, and a call for each was
    // most of a one-record commit's cost with many indexes open. A file that shrank under the mapping
    // is left to the write call.
    static_assert(kBindingSize == 16 && kBindingAt % 16 == 0);
    if (kStoresAtOnce && writable_ && kBindingAt + kBindingSize <= mapLength_) {
        file_.writingThroughMapping();
        if (storeAtOnce(writable_ + kBindingAt, binding_))
            return;
    }
    file_.writeAt(kBindingAt, {binding_, kBindingSize});
}

void NtxPageStore::bind(const IndexBinding& binding) {
    binding.put(header_);
    file_.writeAt(kBindingAt, {header_ + kBindingAt, kBindingSize});
}

bool NtxPageStore::lagsBehind(const TableMark& table) {
    char h[kChangeCountAt + 4];
    if (file_.readAt(0, {h, sizeof h}) < sizeof h)
        damaged("shorter than its header");
    IndexBinding binding = IndexBinding::of(h);
    return ownIdentity(h) != 0 && table.identity != 0 && binding.table == table.identity &&
           int32_t(binding.tag - table.tag) < 0;
}

void NtxPageStore::catchUp(const TableMark& table) {
    if (!mapTried_)
        mapFile();
    char h[kChangeCountAt + 4];
    if (!map_ || !copyFromMapping(h, map_, sizeof h))
        if (file_.readAt(0, {h, sizeof h}) < sizeof h)
            damaged("shorter than its header");
    IndexBinding binding = IndexBinding::of(h);
    binding.tag = table.tag;
    binding.putAt(binding_);
    std::memcpy(header_ + kBindingAt, binding_, kBindingSize);
    bindingDue_ = true;
    writeBinding();
}

Error NtxPageStore::notTheTablesState(const std::string& fault) const {
    // Told as a file another program wrote in place: the table is to be opened again.
    return Error("the index no longer holds the table's last state: " + fault + "; open the table again",
                 file_.path(), gen::kRead, ESTALE);
}

std::string NtxPageStore::tableStateFault(const TableMark& before, const TableMark& after, bool afresh) {
    char h[kChangeCountAt + 4];
    const char* header = header_;
    if (afresh) {
        if (file_.readAt(0, {h, sizeof h}) < sizeof h)
            damaged("shorter than its header");
        header = h;
    }
    IndexBinding binding = IndexBinding::of(header);
    // Only a header this engine wrote carries a binding it keeps up.
    bool holds = db::holdsTableState(binding, before, after) || ownIdentity(header) == 0;
    tableStateSeen_ = holds && !afresh;
    return holds ? std::string() : db::tableStateFault(binding, before, after);
}

}  // namespace host::db
