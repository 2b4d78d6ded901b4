#pragma once
// The text an output builds in memory, in code page 850, every line ended by CR LF.

#include <string>
#include <string_view>

#include "program/output/list_frame.h"

namespace vorovoz::output {

struct TextList {
    std::string text;
    Progress* progress = nullptr;

    void line(std::string_view cp850Line = {}) {
        text += cp850Line;
        text += "\r\n";
    }
    void record() {
        if (progress)
            progress->record();
    }
};

}  // namespace vorovoz::output
