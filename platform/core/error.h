#pragma once
// Run-time errors of the runtime, and recovery points.

#include <cstdint>
#include <exception>
#include <string>

#include "platform/core/value.h"

namespace host {

// An error the runtime raises: what failed, on which file, the runtime's generic code and the
// operating system's code. Generic code 71 marks a sharing or lock condition that may be retried.
class Error : public std::exception {
public:
    static constexpr int kSharingViolation = 71;

    Error() = default;
    Error(std::string description, std::string fileName = {}, int genCode = 0, int osCode = 0)
        : description(std::move(description)),
          fileName(std::move(fileName)),
          genCode(genCode),
          osCode(osCode) {}

    const char* what() const noexcept override { return description.c_str(); }

    std::string description;  // code page 850
    std::string fileName;
    std::string operation;
    // The field a refused field write was for; empty for every other error.
    std::string field;
    // How many the condition concerns, where its generic code says so (the changes a log holds that
    // a table lacks, the records a replay wrote over, the indexes refused under moved records); 0 for
    // every other error.
    uint32_t count = 0;
    int genCode = 0;
    int osCode = 0;
    bool canRetry = false;
};

// Leaves a recovery point (a BEGIN SEQUENCE ... RECOVER of the runtime) with a value.
struct Break {
    Value value;
};

}  // namespace host
