#pragma once
// Objects a Value can hold, and the class descriptors the runtime keeps for them.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// A class of the runtime: its name and its direct bases. Descriptors live for the whole process;
// a class function (VKDIALOG()) makes its descriptor once, on first call.
class Class {
public:
    Class(std::string name, std::vector<const Class*> bases = {});

    const std::string& name() const { return name_; }
    const std::vector<const Class*>& bases() const { return bases_; }

    // True for the class itself and every class it derives from, by name, case-insensitive.
    bool isDerivedFrom(std::string_view name) const;

private:
    std::string name_;
    std::vector<const Class*> bases_;
};

// Base of everything a Value holds as an object. Objects live in std::shared_ptr (host::make).
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The runtime class of the object; classes that have a class function override this.
    virtual const Class& classObject() const;
    const std::string& className() const { return classObject().name(); }
};

// The descriptor of the plain Object class.
const Class& objectClass();

bool isDerivedFrom(const Object& object, std::string_view className);

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A shared_ptr to an object from inside one of its own methods.
template <class T>
std::shared_ptr<T> self(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

}  // namespace host
