/*
 * Ties an index file to the table it orders: the key expression stored in the file is parsed
 * against the table's fields, and the result turns a record's bytes into the key the index holds.
 * Both ways of opening pass through withExpression, which builds the Order once index and
 * expression are at hand. RecordKey then makes or compares keys, by copying field bytes where the
 * expression only joins character fields, otherwise by evaluating it.
 */
#include "platform/db/order.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/error.h"
#include "platform/db/db_error.h"

namespace host::db {

KeyExpression Order::parse(const std::string& expression, const DbfTable& table) {
    std::vector<FieldInfo> infos;
    infos.reserve(table.fields().size());
    for (const Field& f : table.fields())
        infos.push_back(FieldInfo{f.name, f.type, int(f.width), int(f.decimals)});
    return KeyExpression::parse(expression, infos);
}

namespace {

std::unique_ptr<Order> withExpression(std::unique_ptr<NtxIndex> index, const DbfTable& table) {
    // Copied first, because index is moved from by the time a failing Order constructor reaches
    // the handler.
    std::string path = index->path();
    try {
        KeyExpression expression = Order::parse(index->keyExpression(), table);
        return std::make_unique<Order>(std::move(index), std::move(expression), table);
    } catch (Error& e) {
        // An error that already names a file keeps that name.
        if (e.fileName.empty())
            e.fileName = path;
        throw;
    }
}

}  // namespace

std::unique_ptr<Order> Order::open(const std::string& path, const DbfTable& table, bool readOnly) {
    return withExpression(NtxIndex::open(path, readOnly), table);
}

std::unique_ptr<Order> Order::openForCheck(DbFile file, const DbfTable& table, CheckLock lock) {
    return withExpression(NtxIndex::openForCheck(std::move(file), lock), table);
}

RecordKey::RecordKey(const KeyExpression& expression, const std::vector<Field>& fields, int keyLength,
                     const CodePage& codePage)
    : expression_(&expression), fields_(&fields), keyLength_(size_t(keyLength)), codePage_(&codePage) {
    for (int i : expression.fieldsRead())
        read_.push_back(&fields[size_t(i)]);
    for (int i : expression.joinedFields()) {
        const Field& f = fields[size_t(i)];
        if (f.type != 'C') {
            // One field of another type rules out copying for the whole key; the empty list sends
            // every call to the evaluator.
            joined_.clear();
            return;
        }
        joined_.push_back(&f);
    }
}

bool RecordKey::same(std::string_view a, std::string_view b) const {
    if (joined_.empty()) {
        // Made of its fields' values alone: two records whose bytes agree in each give the same key,
        // told without making either (a change of a field no key reads, with many indexes open).
        if (std::all_of(read_.begin(), read_.end(), [&](const Field* f) {
                return a.compare(f->offset, f->width, b, f->offset, f->width) == 0;
            }))
            return true;
        // Differing bytes can still evaluate to equal keys, so only the finished keys decide.
        return (*this)(a) == (*this)(b);
    }
    // The key is the fields' bytes one after the other, cut to the key's length.
    size_t left = keyLength_;
    for (const Field* f : joined_) {
        // With a key length of 10 and fields 6 and 8 wide, this compares 6 bytes, then 4; a change
        // in the second field's last 4 bytes leaves the key the same.
        size_t n = std::min<size_t>(f->width, left);
        if (a.compare(f->offset, n, b, f->offset, n) != 0)
            return false;
        left -= n;
        if (left == 0)
            break;
    }
    return true;
}

std::string RecordKey::operator()(std::string_view record) const {
    std::string key;
    (*this)(record, key);
    return key;
}

void RecordKey::operator()(std::string_view record, std::string& key) const {
    if (!joined_.empty()) {
        key.clear();
        for (const Field* f : joined_)
            key.append(record.substr(f->offset, f->width));
    } else {
        key = expression_->evaluate([&](int i) {
            const Field& f = (*fields_)[size_t(i)];
            return decodeField(f, record.substr(f.offset, f.width));
        });
        // Evaluated on values in code page 850; the key is the table's bytes, as a joined one is.
        codePage_->from850(key);
    }
    key.resize(keyLength_, ' ');
}

// key_ points at this object's expression_ and the table's fields, so it must be initialized after
// expression_, and the table must outlive the Order.
Order::Order(std::unique_ptr<NtxIndex> index, KeyExpression expression, const DbfTable& table)
    : index_(std::move(index)),
      expression_(std::move(expression)),
      key_(expression_, table.fields(), index_->keyLength(), table.codePage()) {
    index_->useCodePage(table.codePage());
}

std::string Order::tag() const {
    std::string name = path();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Searched after the directory is gone, so a dot there cannot cut the name: /data.v2/cust.ntx
    // gives CUST.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return cp850::upper(name);
}

void Order::unfit(const std::string& what, int osCode) const {
    index_->unfit(what, osCode);
    throw Error(what, path(), gen::kCorruption, osCode);
}

std::string Order::keyOf(const std::string& record) const {
    return key_(record);
}

}  // namespace host::db
