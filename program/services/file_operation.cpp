#include "program/services/file_operation.h"

namespace vorovoz {
namespace {

FileOperation* innermost = nullptr;
// The error the handlers of the scopes are passing on now: an outer scope's handler, reached through
// an inner one's, must not note it a second time.
const host::Error* passingOn = nullptr;

}  // namespace

FileOperation::FileOperation(Kind kind)
    : kind_(kind == Kind::look && innermost ? innermost->kind_ : kind), outer_(innermost) {
    innermost = this;
    previous_ = host::setErrorHandler([this](const host::Error& error) {
        bool noting = passingOn != &error;
        if (noting) {
            if (innermost)
                innermost->errors_.push_back(error);
            passingOn = &error;
        }
        struct Passed {
            bool noting;
            ~Passed() {
                if (noting)
                    passingOn = nullptr;
            }
        } passed{noting};
        // Without a handler the engine throws the error to its caller; so does the scope.
        if (!previous_)
            throw error;
        return previous_(error);
    });
}

FileOperation::~FileOperation() {
    host::setErrorHandler(std::move(previous_));
    innermost = outer_;
    if (outer_)
        outer_->errors_.insert(outer_->errors_.end(), errors_.begin(), errors_.end());
}

bool FileOperation::takeBox() {
    bool first = !boxTaken_;
    boxTaken_ = true;
    return first;
}

FileOperation* FileOperation::current() {
    return innermost;
}

}  // namespace vorovoz
