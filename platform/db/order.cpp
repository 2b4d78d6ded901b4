#include "platform/db/order.h"

#include "platform/core/cp850.h"
#include "platform/core/error.h"

namespace host::db {

KeyExpression Order::parse(const std::string& expression, const DbfTable& table) {
    std::vector<FieldInfo> infos;
    infos.reserve(table.fields().size());
    for (const Field& f : table.fields())
        infos.push_back(FieldInfo{f.name, f.type, int(f.width), int(f.decimals)});
    return KeyExpression::parse(expression, infos);
}

std::unique_ptr<Order> Order::open(const std::string& path, const DbfTable& table, bool readOnly) {
    std::unique_ptr<NtxIndex> index = NtxIndex::open(path, readOnly);
    try {
        KeyExpression expression = parse(index->keyExpression(), table);
        return std::make_unique<Order>(std::move(index), std::move(expression), table);
    } catch (Error& e) {
        if (e.fileName.empty())
            e.fileName = path;
        throw;
    }
}

Order::Order(std::unique_ptr<NtxIndex> index, KeyExpression expression, const DbfTable& table)
    : index_(std::move(index)), expression_(std::move(expression)), fields_(&table.fields()) {}

std::string Order::tag() const {
    std::string name = path();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return cp850::upper(name);
}

std::string Order::keyOf(const std::string& record) const {
    std::string key = expression_.evaluate([&](int i) {
        const Field& f = (*fields_)[size_t(i)];
        return decodeField(f, std::string_view(record).substr(f.offset, f.width));
    });
    // A file written by another tool may store a key length other than the expression's.
    key.resize(size_t(index_->keyLength()), ' ');
    return key;
}

}  // namespace host::db
