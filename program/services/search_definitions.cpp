/*
 * Builds search definitions as nested arrays whose readers find each value by position, so the
 * sequence of a row's elements and of the rows themselves is part of the contract.
 */
#include "program/services/search_definitions.h"

namespace vorovoz {

host::Value searchRow(const std::string& caption, int order, const std::vector<std::string>& fields,
                      const std::string& prompt) {
    host::Array names;
    for (const std::string& f : fields)
        names.push_back(f);
    // The empty third value holds the transform's place; without it the field names and prompt
    // would move up.
    return host::Value::array({caption, order, host::Value(), host::Value::array(names), prompt});
}

// SORTIERUNG takes row n - 1 for order n: order 3 shows "Postleitzahl".
host::ArrayRef supplierSearchDefinitions() {
    return host::Value::array(
               {
                   searchRow("Kurzname", 1, {"LIEFNAME", "NAME1", "NAME2", "ORT"}, "Kurzname suchen"),
                   searchRow("Lieferantenname", 2, {"NAME1", "NAME2", "ORT"}, "Lieferantenname suchen"),
                   searchRow("Postleitzahl", 3, {"PLZ", "ORT", "NAME1", "NAME2"}, "Postleitzahl suchen"),
                   searchRow("Ort", 4, {"ORT", "NAME1", "NAME2"}, "Ort suchen"),
               })
        .array();
}

}  // namespace vorovoz
