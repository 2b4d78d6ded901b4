#pragma once
// Key expressions stored in index files, evaluated on a table's records: field names, "+" between
// text parts, dtos(), upper(), str(number [, width [, decimals]]), substr(text, start [, count]),
// left(text, count) and trim() (also rtrim()), in any case, with blanks anywhere between tokens.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/db_error.h"

namespace host::db {

struct FieldInfo {
    std::string name;  // upper case
    char type = 'C';   // 'C', 'N', 'D', 'L', 'M'
    int width = 0;
    int decimals = 0;
};

class KeyExpression {
public:
    // Parses the expression against the table's fields. Throws host::Error naming the expression
    // when it has a form this evaluator does not know, names an unknown field, mixes types or
    // gives a key of more than 250 bytes.
    static KeyExpression parse(std::string_view text, const std::vector<FieldInfo>& fields);

    KeyExpression(KeyExpression&&) noexcept;
    KeyExpression& operator=(KeyExpression&&) noexcept;
    ~KeyExpression();

    const std::string& text() const { return text_; }
    // 'C', 'N' or 'D': a single numeric or date field keeps its type; everything else is text.
    char type() const { return type_; }
    int length() const { return length_; }
    int decimals() const { return decimals_; }

    // Reads field i (0-based, in the order of the fields given to parse) of the current record.
    using FieldReader = std::function<Value(int field)>;
    // The key bytes of the record (exactly length() bytes, encoded as key_encoding.h says).
    std::string evaluate(const FieldReader& read) const;
    // The fields (0-based) whose texts, one after the other, are the key: when the expression is a
    // field or fields joined by "+" and nothing else; empty otherwise.
    std::vector<int> joinedFields() const;
    // Every field (0-based) the expression reads, each once: the key is a function of their values
    // alone.
    std::vector<int> fieldsRead() const;

    struct Node;

private:
    KeyExpression() = default;

    std::string text_;
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
    std::unique_ptr<Node> root_;
};

}  // namespace host::db
