#pragma once
// The runtime's dynamic value: nothing, text, number, date, logical, array, object or callable.
// Arrays and objects are shared references, as the runtime's are; a number keeps the count of
// decimals it is displayed with.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/object.h"

namespace host {

class Value;
using Array = std::vector<Value>;
using ArrayRef = std::shared_ptr<Array>;
using ObjectRef = std::shared_ptr<Object>;
using Args = std::vector<Value>;

// A number and the decimals it is shown with.
struct Number {
    double value = 0;
    int decimals = 0;
};

// A callable of the runtime: takes any number of values, answers a value. Copies share one
// function; two blocks are the same block when they share it.
class Block {
public:
    using Function = std::function<Value(const Args&)>;

    Block() = default;
    // Anything callable with the arguments; an empty function makes an empty block. A template,
    // so that asking whether a Block converts to a Function (as the variant's traits do while
    // Value is still incomplete) never has to look at a Block's own call.
    template <class F, class = std::enable_if_t<
                           std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<F>, Block>>,
                                              std::is_constructible<Function, F>>>>
    Block(F&& fn) : Block(Function(std::forward<F>(fn)), Adopt{}) {}

    explicit operator bool() const { return fn_ != nullptr; }
    bool sameAs(const Block& other) const { return fn_ == other.fn_; }

    // Calling an empty block answers nothing.
    Value call(const Args& args) const;
    template <class... T>
    Value operator()(T&&... args) const;

private:
    struct Adopt {};
    Block(Function fn, Adopt);

    std::shared_ptr<const Function> fn_;
};

class Value {
public:
    enum class Type { Nil, Text, Number, Date, Logical, Array, Object, Block };

    Value() = default;
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(int n) : data_(Number{double(n), 0}) {}
    Value(long n) : data_(Number{double(n), 0}) {}
    Value(long long n) : data_(Number{double(n), 0}) {}
    Value(unsigned n) : data_(Number{double(n), 0}) {}
    Value(unsigned long n) : data_(Number{double(n), 0}) {}
    // A double shows no decimals when it is whole and kDefaultDecimals otherwise; use Number to say.
    Value(double n);
    Value(Number n) : data_(n) {}
    Value(Date d) : data_(d) {}
    Value(bool b) : data_(b) {}
    Value(ArrayRef a) : data_(std::move(a)) {}
    Value(Block b) : data_(std::move(b)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : data_(ObjectRef(std::move(o))) {}

    // A new array holding the given values.
    static Value array(std::initializer_list<Value> items);
    static Value array(Array items);

    static constexpr int kDefaultDecimals = 2;

    Type type() const { return Type(data_.index()); }
    // The runtime's type letter: U C N D L A O B.
    char typeLetter() const;

    bool isNil() const { return type() == Type::Nil; }
    bool isText() const { return type() == Type::Text; }
    bool isNumber() const { return type() == Type::Number; }
    bool isDate() const { return type() == Type::Date; }
    bool isLogical() const { return type() == Type::Logical; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    bool isBlock() const { return type() == Type::Block; }

    // Typed reads. A value of another type answers the neutral value of the asked type
    // ("", 0, the empty date, false, no array, no object, an empty block), never an error.
    const std::string& text() const;
    double number() const;
    int decimals() const;
    Number numberWithDecimals() const;
    Date date() const;
    bool logical() const;
    const ArrayRef& array() const;
    const ObjectRef& object() const;
    const Block& block() const;

    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(object());
    }

    // The runtime's empty test: nothing, text of blanks only, 0, the empty date, false, an empty array.
    bool isEmpty() const;

    // Nested arrays are copied; objects and blocks stay shared.
    Value deepCopy() const;

    // Exact comparison (==): same type and equal; texts byte for byte with no trimming;
    // arrays, objects and blocks by identity.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, std::string, Number, Date, bool, ArrayRef, ObjectRef, Block> data_;
};

// Non-exact comparison (=): for texts, true when b is empty or a begins with b (b longer than a
// is unequal); other types as exact comparison. Not symmetric.
bool nonExactEquals(const Value& a, const Value& b);

// The argument at 0-based position i, or nothing when the caller passed fewer.
const Value& arg(const Args& args, std::size_t i);

template <class... T>
Value Block::operator()(T&&... args) const {
    return call(Args{Value(std::forward<T>(args))...});
}

}  // namespace host
