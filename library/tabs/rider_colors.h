#pragma once
// The colour pair {inactive, active} of rider texts, kept alike by the tab control, its pages and
// their riders.

#include "platform/core/value.h"

// A pair of exactly two elements sets each non-zero element in the receiver's own pair; anything
// else leaves it. Answers true when the inactive colour was replaced.
bool applyRiderColor(const host::Value& aOwn, const host::Value& aPair);
