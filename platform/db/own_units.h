#pragma once
// The units this process wrote into the logs, in this run: which of a log's records a replay finds
// are its own. A record claims a unit by its log's salt and its tag; someone who may write the log
// can make a record claim one of this process's units, so a claim only ever lets a replay leave a
// file alone (the process wrote that unit's bytes in place already), never write one.

#include <cstdint>

namespace host::db {

// A unit this process wrote a record for, into the log of this salt.
void noteOwnUnit(uint64_t salt, uint32_t tag);
// The unit was taken out again (its record voided; the next unit takes its tag).
void forgetOwnUnit(uint64_t salt, uint32_t tag);
// The log of this salt was emptied: its records are void.
void forgetOwnUnits(uint64_t salt);
bool ownUnit(uint64_t salt, uint32_t tag);

}  // namespace host::db
