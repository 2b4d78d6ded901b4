/*
 * Compiles the text of an index key expression into a tree of nodes once, then walks the tree to
 * build the key of a record. Parser looks one token ahead and descends from sum to term to field
 * or function, fixing each node's type and length on the way, so the key length is known before a
 * record is read. A bare number or date field goes through encodeKey; everything else is text,
 * built by evalText and padded to the key length. Field values come through the caller's reader.
 */
#include "platform/db/key_expression.h"

#include <algorithm>
#include <cctype>

#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"
#include "platform/db/index_memory.h"
#include "platform/db/key_encoding.h"
#include "platform/db/ntx_format.h"

namespace host::db {

// Only a Field node can have a type other than 'C'; the other kinds yield text. evaluate, evalText
// and parse rely on this when they take a field number straight from the root or from the child of
// dtos() or str(). The nodes lie in index memory, while the buffers of literal and children come
// from the ordinary heap.
struct KeyExpression::Node : KeptWithIndex {
    enum class Kind { Field, Literal, Dtos, Upper, Str, Substr, Left, Trim, Concat };
    Kind kind = Kind::Literal;
    char type = 'C';  // of the node's result
    int length = 0;   // of the result (the longest, for trim)
    int decimals = 0;
    // Index into the field list given to parse, passed to the reader as it is; stays -1 on the
    // other kinds.
    int field = -1;
    int start = 0;  // substr: 0-based
    std::string literal;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = KeyExpression::Node;
using Kind = Node::Kind;

std::unique_ptr<Node> makeNode(Kind kind) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    return node;
}

struct Token {
    enum class Type { End, Name, Number, Text, Symbol };
    Type type = Type::End;
    std::string text;  // names upper case; symbols "(", ")", ",", "+", "->"
    int number = 0;
};

// Keeps a view of the text and a reference to the fields, so both must outlive it. token_ is the
// next token not yet used: each parsing method starts on the first token of its part and leaves
// token_ on the first one after it.
class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldInfo>& fields) : text_(text), fields_(fields) {
        advance();
    }

    std::unique_ptr<Node> parse() {
        auto node = sum();
        if (token_.type != Token::Type::End)
            fail("unexpected \"" + token_.text + "\"");
        return node;
    }

private:
    [[noreturn]] void fail(const std::string& why) {
        throw Error("unknown index key expression \"" + std::string(text_) + "\": " + why, {},
                    gen::kExpression);
    }

    // Replaces token_ with the next token, or with End once only blanks are left; calling it again
    // there gives End again.
    void advance() {
        while (pos_ < text_.size() && std::isspace(uint8_t(text_[pos_])))
            ++pos_;
        token_ = Token{};
        if (pos_ >= text_.size())
            return;
        char c = text_[pos_];
        if (std::isalpha(uint8_t(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(uint8_t(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            token_ = {Token::Type::Name, cp850::upper(text_.substr(start, pos_ - start)), 0};
        } else if (std::isdigit(uint8_t(c))) {
            size_t start = pos_;
            long value = 0;
            while (pos_ < text_.size() && std::isdigit(uint8_t(text_[pos_]))) {
                value = value * 10 + (text_[pos_] - '0');
                // Checked after each digit, so value is at most 100000 before it is multiplied: it
                // never passes 1000009 and cannot overflow.
                if (value > 100000)
                    fail("number too large");
                ++pos_;
            }
            token_ = {Token::Type::Number, std::string(text_.substr(start, pos_ - start)), int(value)};
        } else if (c == '"' || c == '\'') {
            // The text runs to the next quote of the kind that opened it, so "it's" may hold an
            // apostrophe. There is no escape for the opening quote itself.
            size_t end = text_.find(c, pos_ + 1);
            if (end == std::string_view::npos)
                fail("text without its closing quote");
            token_ = {Token::Type::Text, std::string(text_.substr(pos_ + 1, end - pos_ - 1)), 0};
            pos_ = end + 1;
        } else if (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
            // A '-' is accepted only as part of "->", so number() never answers a negative value
            // and its callers need not check for one.
            token_ = {Token::Type::Symbol, "->", 0};
            pos_ += 2;
        } else if (c == '(' || c == ')' || c == ',' || c == '+') {
            token_ = {Token::Type::Symbol, std::string(1, c), 0};
            ++pos_;
        } else {
            fail("unexpected \"" + std::string(1, c) + "\"");
        }
    }

    bool isSymbol(const char* s) const { return token_.type == Token::Type::Symbol && token_.text == s; }

    void expect(const char* s) {
        if (!isSymbol(s))
            fail(std::string("\"") + s + "\" expected");
        advance();
    }

    // A single term comes back as it is, without a Concat around it, so a lone number or date
    // field keeps its type, even in parentheses. Two or more terms must all be text and their
    // lengths add up: a NAME of 20 + dtos(DAY) makes 28.
    std::unique_ptr<Node> sum() {
        auto first = term();
        if (!isSymbol("+"))
            return first;
        auto concat = makeNode(Kind::Concat);
        concat->children.push_back(std::move(first));
        while (isSymbol("+")) {
            advance();
            concat->children.push_back(term());
        }
        for (auto& part : concat->children) {
            if (part->type != 'C')
                fail("\"+\" joins only text; use dtos() or str()");
            concat->length += part->length;
        }
        return concat;
    }

    std::unique_ptr<Node> text() {
        auto node = sum();
        if (node->type != 'C')
            fail("text expected");
        return node;
    }

    int number() {
        if (token_.type != Token::Type::Number)
            fail("number expected");
        int n = token_.number;
        advance();
        return n;
    }

    std::unique_ptr<Node> term() {
        if (token_.type == Token::Type::Text) {
            auto node = makeNode(Kind::Literal);
            node->literal = token_.text;
            node->length = int(token_.text.size());
            advance();
            return node;
        }
        if (token_.type == Token::Type::Symbol && token_.text == "(") {
            advance();
            auto node = sum();
            expect(")");
            return node;
        }
        if (token_.type != Token::Type::Name)
            fail(token_.type == Token::Type::End ? "expression ends too soon"
                                                 : "unexpected \"" + token_.text + "\"");
        // Copied, because advance overwrites token_.
        std::string name = token_.text;
        advance();
        if (isSymbol("->")) {
            // An alias before a field name (FIELD->NAME) names the table being indexed.
            advance();
            if (token_.type != Token::Type::Name)
                fail("field name expected after \"->\"");
            // The field's name takes the place of the alias, which is accepted whatever it says.
            name = token_.text;
            advance();
            return field(name);
        }
        if (!isSymbol("("))
            return field(name);
        advance();
        auto node = function(name);
        expect(")");
        return node;
    }

    // name is already in upper case from advance, so only the field's side is converted. The first
    // field with the name is taken.
    std::unique_ptr<Node> field(const std::string& name) {
        // Compared letter by letter: an upper-cased copy of every field name made a string each.
        auto named = [&](const std::string& field) {
            return field.size() == name.size() &&
                   std::equal(field.begin(), field.end(), name.begin(),
                              [](char f, char n) { return char(cp850::toUpper(uint8_t(f))) == n; });
        };
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (!named(fields_[i].name))
                continue;
            const FieldInfo& f = fields_[i];
            if (f.type != 'C' && f.type != 'N' && f.type != 'D')
                fail("field " + name + " of type " + std::string(1, f.type) + " cannot be part of a key");
            auto node = makeNode(Kind::Field);
            node->field = int(i);
            node->type = f.type;
            // A date counts as the 8 characters of its DTOS text, whatever width the field states.
            node->length = f.type == 'D' ? 8 : f.width;
            node->decimals = f.type == 'N' ? f.decimals : 0;
            return node;
        }
        fail("no field " + name);
    }

    // Entered with token_ on the first argument; term has taken the "(" and takes the ")"
    // afterwards. The Literal kind is only a placeholder until a name matches, while the type
    // stays 'C' for every function.
    std::unique_ptr<Node> function(const std::string& name) {
        auto node = makeNode(Kind::Literal);
        if (name == "DTOS") {
            node->kind = Kind::Dtos;
            node->children.push_back(sum());
            if (node->children[0]->type != 'D')
                fail("dtos() takes a date");
            node->length = 8;
        } else if (name == "UPPER") {
            node->kind = Kind::Upper;
            node->children.push_back(text());
            node->length = node->children[0]->length;
        } else if (name == "TRIM" || name == "RTRIM") {
            node->kind = Kind::Trim;
            node->children.push_back(text());
            node->length = node->children[0]->length;
        } else if (name == "STR") {
            node->kind = Kind::Str;
            node->children.push_back(sum());
            if (node->children[0]->type != 'N')
                fail("str() takes a number");
            node->length = kDefaultWidth;
            if (isSymbol(",")) {
                advance();
                node->length = number();
                if (isSymbol(",")) {
                    advance();
                    node->decimals = number();
                }
            }
            // The width must exceed the decimals: str(N,5,4) passes, str(N,5,5) does not.
            if (node->length < 1 || node->decimals >= node->length)
                fail("str() width and decimals out of range");
        } else if (name == "SUBSTR") {
            node->kind = Kind::Substr;
            node->children.push_back(text());
            expect(",");
            int start = number();
            if (start < 1)
                fail("substr() starts at 1 or later");
            int whole = node->children[0]->length;
            int count = whole - start + 1;
            if (isSymbol(",")) {
                advance();
                count = number();
            }
            node->start = start - 1;
            // For a text of 10, substr(NAME,4,20) gives start 3 and length min(20, 7) = 7. A start
            // of 12 would give -1, which is raised to 0, so the part adds nothing to the key.
            node->length = std::max(0, std::min(count, whole - node->start));
        } else if (name == "LEFT") {
            node->kind = Kind::Left;
            node->children.push_back(text());
            expect(",");
            // A count beyond the text is cut back, so that the key length does not include
            // characters the text cannot supply.
            node->length = std::min(number(), node->children[0]->length);
        } else {
            fail("unknown function " + name + "()");
        }
        return node;
    }

    static constexpr int kDefaultWidth = 10;

    std::string_view text_;
    const std::vector<FieldInfo>& fields_;
    size_t pos_ = 0;
    Token token_;
};

std::string padded(std::string text, int length) {
    text.resize(size_t(length), ' ');
    return text;
}

// Handles text nodes only: evaluate sends a number or date root to encodeKey, and dtos() and str()
// read their child's field themselves instead of descending into it. A value of the wrong type
// counts as empty text, the empty date or 0.
std::string evalText(const Node& node, const KeyExpression::FieldReader& read) {
    switch (node.kind) {
        case Kind::Field: {
            Value v = read(node.field);
            return padded(v.isText() ? v.text() : std::string(), node.length);
        }
        case Kind::Literal:
            return node.literal;
        case Kind::Dtos: {
            Value v = read(node.children[0]->field);
            return dtos(v.isDate() ? v.date() : Date{});
        }
        case Kind::Upper:
            return cp850::upper(evalText(*node.children[0], read));
        case Kind::Trim: {
            std::string s = evalText(*node.children[0], read);
            // For a text of blanks only, find_last_not_of answers npos, and npos + 1 wraps to 0,
            // so everything is erased.
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        }
        case Kind::Str: {
            Value v = read(node.children[0]->field);
            // STR's text is used unchanged: the zero filling and the 92 - c rule apply only to a
            // key that is a bare number field.
            return str(v.isNumber() ? v.number() : 0.0, node.length, node.decimals);
        }
        case Kind::Substr: {
            std::string s = evalText(*node.children[0], read);
            // std::string::substr throws when the start lies past the end, which can happen after
            // trim() although parse checked the lengths: substr(trim(NAME),4) on "AB" would start
            // at 3 in two characters.
            return size_t(node.start) < s.size() ? s.substr(size_t(node.start), size_t(node.length))
                                                 : std::string();
        }
        case Kind::Left:
            return evalText(*node.children[0], read).substr(0, size_t(node.length));
        case Kind::Concat: {
            std::string s;
            // What follows a trimmed part moves up to it: trim(A)+B with "AB   " and "XYZ" gives
            // "ABXYZ", and evaluate then adds the three missing blanks at the end.
            for (const auto& part : node.children)
                s += evalText(*part, read);
            return s;
        }
    }
    return {};
}

}  // namespace

// Defaulted here, where Node is a complete type, because destroying a std::unique_ptr<Node> needs
// its full definition.
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;
KeyExpression::~KeyExpression() = default;

KeyExpression KeyExpression::parse(std::string_view text, const std::vector<FieldInfo>& fields) {
    KeyExpression e;
    e.text_ = std::string(text);
    e.root_ = Parser(text, fields).parse();
    e.type_ = e.root_->kind == Node::Kind::Field ? e.root_->type : 'C';
    e.length_ = e.root_->length;
    e.decimals_ = e.type_ == 'N' ? e.root_->decimals : 0;
    // The length checked is the longest the expression can give, before any trimming. An empty
    // literal standing alone passes the parser and is refused here.
    if (e.length_ < ntx::kMinKeyLength || e.length_ > ntx::kMaxKeyLength)
        throw Error("unknown index key expression \"" + e.text_ + "\": key length " +
                        std::to_string(e.length_) + " outside 1-" + std::to_string(ntx::kMaxKeyLength),
                    {}, gen::kExpression);
    return e;
}

// The reader must number the fields as the list given to parse did. It is asked once for every
// place a field stands, so a field used twice is read twice.
std::string KeyExpression::evaluate(const FieldReader& read) const {
    if (type_ == 'N' || type_ == 'D')
        return encodeKey(read(root_->field), type_, length_, decimals_);
    return padded(evalText(*root_, read), length_);
}

// Field numbers in key order, repeats included, when the key is one field or fields joined
// directly by "+". Empty means the key has another form, not that it reads no field: upper(A)
// gives empty, and so does A+(B+C), whose parentheses leave a Concat inside the outer one.
std::vector<int> KeyExpression::joinedFields() const {
    std::vector<int> fields;
    if (root_->kind == Kind::Field) {
        fields.push_back(root_->field);
    } else if (root_->kind == Kind::Concat) {
        for (const auto& part : root_->children) {
            if (part->kind != Kind::Field)
                return {};
            fields.push_back(part->field);
        }
    }
    return fields;
}

namespace {

// Goes through the tree depth first and from left to right, adding a field only where it first
// appears: B+upper(A)+B gives B, A. An expression of literals alone adds nothing.
void collectFields(const Node& node, std::vector<int>& fields) {
    if (node.kind == Kind::Field && std::find(fields.begin(), fields.end(), node.field) == fields.end())
        fields.push_back(node.field);
    for (const auto& child : node.children)
        collectFields(*child, fields);
}

}  // namespace

std::vector<int> KeyExpression::fieldsRead() const {
    std::vector<int> fields;
    collectFields(*root_, fields);
    return fields;
}

}  // namespace host::db
