#pragma once
// An index of a work area's order list: the NTX file and the key expression it stores, which
// computes the key of any record of the table.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/index_memory.h"
#include "platform/db/key_expression.h"
#include "platform/db/ntx_index.h"

namespace host::db {

// The key of a record from its bytes. An expression that only joins character fields is the
// fields' bytes one after the other, copied without evaluating the expression.
class RecordKey {
public:
    // codePage: the table's; an expression evaluated on field values gives its key in it.
    RecordKey(const KeyExpression& expression, const std::vector<Field>& fields, int keyLength,
              const CodePage& codePage);
    // The key of keyLength bytes (cut or blank-padded: a file written by another tool may store a
    // key length other than the expression's).
    std::string operator()(std::string_view record) const;
    // The same into key, whose memory is kept: a load makes a key of every record it appends.
    void operator()(std::string_view record, std::string& key) const;
    // Whether two records give the same key; for a join of fields without making either key.
    bool same(std::string_view a, std::string_view b) const;

private:
    const KeyExpression* expression_;
    const std::vector<Field>* fields_;
    size_t keyLength_;
    std::vector<const Field*> joined_;  // the character fields the key joins; empty: evaluate
    std::vector<const Field*> read_;    // every field the key is made of
    const CodePage* codePage_;
};

class Order : public KeptWithIndex {
public:
    // Opens the index file and parses its stored key expression against the table's fields.
    // Throws host::Error for a missing or damaged file and for an expression the evaluator does not
    // know (the table cannot keep such an index up to date).
    static std::unique_ptr<Order> open(const std::string& path, const DbfTable& table, bool readOnly);
    // The same on the index file already opened, for the index's quickCheck next (see
    // NtxIndex::openForCheck).
    static std::unique_ptr<Order> openForCheck(DbFile file, const DbfTable& table, CheckLock lock);

    // The key expression parsed against the table's fields; throws as open does.
    static KeyExpression parse(const std::string& expression, const DbfTable& table);

    Order(std::unique_ptr<NtxIndex> index, KeyExpression expression, const DbfTable& table);
    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;

    NtxIndex& index() { return *index_; }
    const std::string& path() const { return index_->path(); }
    // The file name without directory and extension, upper case.
    std::string tag() const;
    const KeyExpression& expression() const { return expression_; }

    // Found unfit for its table (what: the damage error's description, osCode its OS code): the
    // index refuses every later operation and is noted to be built again (NtxIndex::unfit); throws
    // the damage error.
    [[noreturn]] void unfit(const std::string& what, int osCode = 0) const;

    // The key of a record given by its bytes (deletion flag first).
    std::string keyOf(const std::string& record) const;
    void keyOf(const std::string& record, std::string& key) const { key_(record, key); }
    bool sameKey(std::string_view a, std::string_view b) const { return key_.same(a, b); }

private:
    std::unique_ptr<NtxIndex> index_;
    KeyExpression expression_;
    RecordKey key_;
};

}  // namespace host::db
