#pragma once
// The request counter ANFRNR.DBF: one record whose numeric ANFRNR holds the last request number
// given. Several stations draw from it; its record lock serialises them.

#include <optional>
#include <string>

#include "platform/db/work_area.h"

namespace vorovoz {

// The last number six digits can hold.
inline constexpr int kLastRequestNumber = 999999;

// A number drawn, or why none was: the message and title to show the user.
struct CounterDraw {
    std::optional<int> number;
    std::string message;
    std::string title;
};

// The highest request number of the requests open in `requests`, deleted requests included (offers
// may still name them); 0 for none. In the order of their numbers (VOROVOZ1.NTX controlling) it reads
// the last key's record alone, whatever the number of requests; with no order, every record. Moves
// that area's pointer.
int highestRequestNumber(host::db::WorkArea& requests);

// Draws the next request number from the counter open in `counter`: finds the highest number in
// `requests` (as highestRequestNumber), then locks the counter's record without waiting, reads it
// again under the lock (the value read when the table was opened may be one another station has
// drawn since), takes one more than the larger of the counter and that highest number (a counter
// restored from an older copy lies behind the numbers given since), and commits it before the lock
// goes. A number another station draws between the two reads is in the counter. A counter without
// a visible record, locked elsewhere, exhausted or not writable is left as it was.
CounterDraw drawFromCounter(host::db::WorkArea& counter, host::db::WorkArea& requests);

}  // namespace vorovoz
