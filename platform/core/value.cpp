/*
 * Implements the dynamic value on top of a variant whose index is also its type. The typed reads
 * test the alternative with get_if and fall back to a neutral value, so the emptiness test,
 * copying and comparison can use them without handling errors. Arrays, objects and block functions
 * are held by shared pointers, so copying a Value shares them and only deepCopy separates arrays.
 */
#include "platform/core/value.h"

#include <cmath>

namespace host {

namespace {

// The reads that return references need something that outlives the call when the type does not
// match; these constants serve for that.
const std::string kNoText;
const ArrayRef kNoArray;
const ObjectRef kNoObject;
const Block kNoBlock;
const Value kNothing;

}  // namespace

// An empty function is stored as a null pointer, which is what operator bool and call() test.
Block::Block(Function fn, Adopt) : fn_(fn ? std::make_shared<const Function>(std::move(fn)) : nullptr) {}

Value Block::call(const Args& args) const {
    return fn_ ? (*fn_)(args) : Value();
}

// 3.0 is shown with 0 decimals and 2.5 with 2; NaN equals nothing, so it gets 2 as well.
Value::Value(double n) : data_(Number{n, std::floor(n) == n ? 0 : kDefaultDecimals}) {}

Value Value::array(std::initializer_list<Value> items) {
    return Value(std::make_shared<Array>(items));
}

Value Value::array(Array items) {
    return Value(std::make_shared<Array>(std::move(items)));
}

// The letters follow the order of Type and of the variant's alternatives; all three must change
// together. A null array or object reference answers 'U', although type() still says Array or
// Object.
char Value::typeLetter() const {
    static constexpr char kLetters[] = {'U', 'C', 'N', 'D', 'L', 'A', 'O', 'B'};
    if (isArray() && !array())
        return 'U';
    if (isObject() && !object())
        return 'U';
    return kLetters[data_.index()];
}

const std::string& Value::text() const {
    auto* p = std::get_if<std::string>(&data_);
    return p ? *p : kNoText;
}

double Value::number() const {
    auto* p = std::get_if<Number>(&data_);
    return p ? p->value : 0.0;
}

int Value::decimals() const {
    auto* p = std::get_if<Number>(&data_);
    return p ? p->decimals : 0;
}

Number Value::numberWithDecimals() const {
    auto* p = std::get_if<Number>(&data_);
    return p ? *p : Number{};
}

Date Value::date() const {
    auto* p = std::get_if<Date>(&data_);
    return p ? *p : Date{};
}

bool Value::logical() const {
    auto* p = std::get_if<bool>(&data_);
    return p ? *p : false;
}

const ArrayRef& Value::array() const {
    auto* p = std::get_if<ArrayRef>(&data_);
    return p ? *p : kNoArray;
}

const ObjectRef& Value::object() const {
    auto* p = std::get_if<ObjectRef>(&data_);
    return p ? *p : kNoObject;
}

const Block& Value::block() const {
    auto* p = std::get_if<Block>(&data_);
    return p ? *p : kNoBlock;
}

bool Value::isEmpty() const {
    switch (type()) {
        case Type::Nil:
            return true;
        case Type::Text:
            // Tabs and line ends count as blank here, unlike in the trim functions; "" also gives
            // npos.
            return text().find_first_not_of(" \t\r\n") == std::string::npos;
        case Type::Number:
            return number() == 0;
        case Type::Date:
            return date().isEmpty();
        case Type::Logical:
            return !logical();
        case Type::Array:
            return !array() || array()->empty();
        case Type::Object:
            return !object();
        case Type::Block:
            return !block();
    }
    return true;
}

// Recurses into nested arrays, so an array must not contain itself. One array referenced twice
// becomes two separate copies, and a null array reference stays null.
Value Value::deepCopy() const {
    if (!isArray() || !array())
        return *this;
    Array copy;
    copy.reserve(array()->size());
    for (const Value& item : *array())
        copy.push_back(item.deepCopy());
    return Value::array(std::move(copy));
}

bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
        case Value::Type::Nil:
            return true;
        case Value::Type::Text:
            return a.text() == b.text();
        case Value::Type::Number:
            // Display decimals are ignored: 2 shown as "2" equals 2 shown as "2.00".
            return a.number() == b.number();
        case Value::Type::Date:
            return a.date() == b.date();
        case Value::Type::Logical:
            return a.logical() == b.logical();
        case Value::Type::Array:
            // Compares the pointers: two arrays with equal items differ unless they are the same
            // array.
            return a.array() == b.array();
        case Value::Type::Object:
            return a.object() == b.object();
        case Value::Type::Block:
            return a.block().sameAs(b.block());
    }
    return false;
}

bool nonExactEquals(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        const std::string& x = a.text();
        const std::string& y = b.text();
        // "Smith" against "Sm" is true, "Sm" against "Smith" is false.
        return y.size() <= x.size() && x.compare(0, y.size(), y) == 0;
    }
    return a == b;
}

const Value& arg(const Args& args, std::size_t i) {
    return i < args.size() ? args[i] : kNothing;
}

}  // namespace host
