/*
 * Turns a window into plain choice values, and a choice into the list body to make. A null window
 * gives a default choice, whose empty class name listBody answers with Body::none.
 */
#include "program/output/output_choice.h"

#include "platform/core/numbers.h"
#include "platform/gui/dialog.h"
#include "program/output/group_work_areas.h"

namespace vorovoz::output {

OutputChoice recordChoice(const host::ObjectRef& window) {
    OutputChoice c;
    if (!window)
        return c;
    c.className = window->className();
    // The title shown on screen wins; the dialog's own title is used only when that is empty.
    if (auto d = std::dynamic_pointer_cast<host::Dialog>(window))
        c.title = d->shownTitle().empty() ? d->title() : d->shownTitle();
    takeGroupAreas(window, c);
    return c;
}

void takeGroupAreas(const host::ObjectRef& window, OutputChoice& choice) {
    if (auto areas = std::dynamic_pointer_cast<GroupWorkAreas>(window)) {
        choice.memberArea = areas->nLG2();
        choice.supplierArea = areas->nLI();
    }
}

Body listBody(const OutputChoice& c) {
    const std::string& n = c.className;
    if (n == "USLISTE")
        return Body::users;
    if (n == "LILISTE")
        return Body::suppliers;
    if (n == "LGLISTE")
        return Body::groups;
    if (n == "AFLISTE")
        return c.supplierLetter ? Body::letter : Body::requestList;
    // Either comparison mark is enough; with neither set, the plain offer list is made.
    if (n == "AGLISTE")
        return c.byRequest || c.byMaterial ? Body::comparison : Body::offerList;
    return Body::none;
}

double comparisonQuantity(const host::Value& quantity) {
    if (quantity.isNumber())
        return quantity.number();
    if (!quantity.isText())
        return 0;
    std::string text;
    // "2.500 kg" becomes "2500 kg", which is read as 2500; with the point left in, it would not
    // be.
    for (char ch : quantity.text())
        if (ch != '.')
            text += ch;
    return host::val(text).value;
}

}  // namespace vorovoz::output
