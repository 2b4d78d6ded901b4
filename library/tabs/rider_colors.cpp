/*
 * Copies the non-zero numbers of a two-entry colour pair over a rider's own colours, leaving the
 * other entry as it was.
 */
#include "library/tabs/rider_colors.h"

namespace {

bool nonZeroNumber(const host::Value& v) {
    return v.isNumber() && v.number() != 0;
}

}  // namespace

bool applyRiderColor(const host::Value& aOwn, const host::Value& aPair) {
    if (!aPair.isArray() || aPair.array()->size() != 2 || !aOwn.isArray())
        return false;
    host::Array& own = *aOwn.array();
    const host::Array& pair = *aPair.array();
    bool inactive = nonZeroNumber(pair[0]);
    if (inactive)
        own[0] = pair[0];
    if (nonZeroNumber(pair[1]))
        own[1] = pair[1];
    // Reports the first entry only: {0, 5} changes own[1] yet answers false.
    return inactive;
}
