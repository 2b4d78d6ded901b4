#include "program/output/group_members.h"

#include <optional>

#include "platform/db/database.h"
#include "program/output/list_frame.h"
#include "program/output/output_values.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

const std::string kMemberHeading =
    "Kurzname   Name                                                          Ort";

bool forEachMember(const OutputChoice& choice, const std::string& code, const std::function<void()>& first,
                   const std::function<void(const std::string& line)>& line) {
    int m = choice.memberArea, s = choice.supplierArea;
    if (m <= 0)
        return false;
    AreaFreeze members(m);
    std::optional<AreaFreeze> suppliers;
    if (s > 0)
        suppliers.emplace(s);
    auto& area = host::db::area(m);
    // Rows another program appended without their keys (an import) are not in the index: where the
    // area tells such a write, a seek that finds none is no answer, and the walk reads every row.
    if (!area.seek(host::Value(code), false) && !area.writtenByOthers())
        return false;
    bool any = false;
    walkInOrder(area, code, [&] { return fieldText("CODE", m) == code; }, [&] {
        if (!any)
            first();
        any = true;
        std::string name = fieldText("LIEFNAME", m);
        std::string text = name;
        // A supplier another program appended without its keys is found as well (seekKey).
        if (s > 0 && seekKey(host::db::area(s), host::Value(name)))
            text += " " + fieldText("NAME1", s) + " " + fieldText("NAME2", s) + " " + fieldText("LKZ", s) +
                    "-" + fieldText("PLZ", s) + " " + fieldText("ORT", s);
        line(text);
    });
    return any;
}

}  // namespace vorovoz::output
