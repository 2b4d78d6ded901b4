#pragma once
// What the shared functions and the record search need of a record window besides its class name
// ("USER", "LIEF", "LIEFGRP", "VOROVOZ", "ANGEBOT"): its search definitions. The record windows
// implement it; the functions test for it with dynamic_cast.

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vorovoz {

// A record window's search definitions: one row per sort order, in the order of the window's index
// files, {caption, order number, transform callable or nothing, field names, prompt}.
class SearchDefinitions {
public:
    virtual ~SearchDefinitions() = default;
    virtual host::ArrayRef aSuchen() const = 0;
};

// A row of search definitions {caption, order, nothing, field names, prompt}.
host::Value searchRow(const std::string& caption, int order, const std::vector<std::string>& fields,
                      const std::string& prompt);

// The four rows of LIEF.DBF, one per index order: the supplier window's and the offer window's
// supplier search.
host::ArrayRef supplierSearchDefinitions();

}  // namespace vorovoz
