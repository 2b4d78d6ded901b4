#pragma once
// Functions on the runtime's arrays (positions from 1, elements of any type).
//
// The AMAX/AMIN family looks at the positions nStart to nEnd, both included: a missing end, or one
// beyond the array, is the array's length; a missing start, or one below 1, is 1. Elements of
// other types than the function looks at are skipped. Every member starts from a fixed best value
// (AMAX 0, AMIN 65000, longest length 0, shortest length 65000) that takes part in the result:
// AMAX over negative numbers gives 0, AMIN over numbers above 65000 gives 65000, and a text of
// 65000 characters or more is never the shortest. Ties go to the first. A value that is not an
// array, or a range that visits nothing, gives the starting result: AMAX 0, AMIN 65000, a
// position or length 0, a text "".

#include <string>

#include "platform/core/value.h"

// Removes the element at nPos from the array itself (the later elements move up) and answers the
// same array. A position that is not a number, below 1 or beyond the end changes nothing;
// a fraction counts by its whole part.
host::Value ADELEX(const host::Value& aArray, const host::Value& nPos);

// The largest / smallest number, with its decimals.
host::Number AMAX(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
host::Number AMIN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});

// Position of the largest / smallest number; 0 for none.
int AMAXN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
int AMINN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});

// The longest / shortest text; "" for none.
std::string AMAXSTR(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
std::string AMINSTR(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});

// Length of the longest / shortest text; 0 for none.
int AMAXSTRLEN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
int AMINSTRLEN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});

// Position of the longest / shortest text; 0 for none.
int AMAXSTRN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
int AMINSTRN(const host::Value& aArray, const host::Value& nStart = {}, const host::Value& nEnd = {});
