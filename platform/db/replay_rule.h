#pragma once
// Which of a log's units are written again into the table's files (docs/database-files.md,
// "Recovery"): the one rule that every road writing units again asks, the first open after a station
// ended without closing the table, the next taker of the header lock that finds a unit unfinished, a
// checkpoint and the last close alike. Each asks it under the table's header lock.
//
// A unit is written again only where the files may lack its writes:
//  - its station did not finish it: the unit the table's header names while its incomplete mark is
//    set by a unit (not by a station that died writing units again) and the header lock free, or a
//    unit logged past the last one the header names whose station may have ended (its writer died
//    after logging it, before naming it; one alive or closed finished it, and another program wrote
//    back an older header; so did one its station noted finished, killed since or not, and one
//    followed by another unit, which the caller tells);
//  - its writer's machine may have lost its cache: the record names this machine in another run of
//    it (a restart since) and no other description holds its session lock for writing (a station
//    alive there is one of a machine cloned with this one's id: a restart ends every lock), or
//    another machine whose station died (its entry in the log's registry stands and no other
//    description holds its session lock for writing: a reader's read lock there makes no station
//    alive), or of whose station the registry cannot tell (a station that held no session lock; one
//    the registry has no entry of while its overflow mark is set and no other description holds its
//    session lock for writing);
//  - the record names no writer (a log of the build before), or this machine's run cannot be read:
//    nothing then tells that the writes lie in a cache still alive, but a session lock its station
//    still holds.
// A unit its station finished after flushing its writes to the disk (one that held no session lock,
// which nobody can tell alive or dead) lacks nothing for any machine's cache: it is written again only
// where it was not finished. A lock a reader can take then never makes its writes written again over
// another program's later edit, whoever's machine wrote them.
// On this machine in this run a finished unit is never written again, whoever died and whatever the
// registry says: the kernel holds every write its process made, and another program's later edit of
// those bytes stays. So, beside this rule, recovery leaves the units a station of this machine in this
// run wrote again whole before it was killed, where the rule names the same ones as it did then (the
// log's note of units written again: unit_log.cpp). A unit not written again is taken to be in the files:
// whatever a later unit or another program wrote over its bytes is what they hold.
//
// Inputs, all from the files and the kernel: the writer each record names (its machine, run and
// session lock), the table's header (its last unit's tag and incomplete mark), the log's registry,
// and who holds the session locks.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace host::db {

// The writer a unit's record names.
struct UnitWriter {
    uint64_t machine = 0;
    uint64_t run = 0;      // 0: its run could not be read
    uint64_t session = 0;  // its session lock in the table; 0: it held none
    // Held no session lock, and flushed each unit's writes to the table's and the indexes' disk
    // before the header that finishes it: a finished unit of it lies in no cache a crash can take.
    bool synced = false;
};

// What the log's registry says of the stations that wrote units into it since its checkpoint: the
// session locks of those whose entries stand (taken out at a clean close), and whether a station found
// no place left (the overflow mark).
struct LogRegistry {
    std::set<uint64_t> sessions;
    bool overflow = false;
    // The last unit each station without a session lock noted it finished (by tag).
    std::set<uint32_t> finished;
};

class ReplayRule {
public:
    // For the station on machine `machine` in run `run`; heldForWriting(session) tells whether
    // another description holds that session lock for writing (asked once a lock).
    ReplayRule(uint64_t machine, uint64_t run, LogRegistry registry,
               std::function<bool(uint64_t session)> heldForWriting);

    // Whether the unit whose record names writer (none: a record of the build before) is written
    // again; unfinished: its station did not finish it.
    bool writesAgain(const std::optional<UnitWriter>& writer, bool unfinished) const;

    // Whether the station that wrote a unit may have ended without finishing it: it holds its session
    // lock no more and did not take its entry out of the registry at a clean close, or nothing tells
    // (no writer named, no session lock and no note of the unit, a free one a registry that
    // overflowed has no entry of).
    // Asked under the header lock, which a station holds from a unit's record to its header: one
    // alive, or closed, finished it. A station without a session lock finished the unit `tag` where
    // its entry notes it so; any station finished it where its note follows the unit's record
    // (noted), killed since or not.
    bool stationMayHaveEnded(const std::optional<UnitWriter>& writer, uint32_t tag, bool noted = false) const;

    // Whether what this machine wrote in run `written` may be missing from its files in run `now`: a
    // restart came between, whose crash may have taken whatever no sync reached, or a run cannot be
    // read.
    static bool restartedSince(uint64_t written, uint64_t now);

private:
    // Whether the station of another machine holding session may have ended without closing the
    // table, or the registry cannot tell.
    bool mayHaveDied(uint64_t session) const;
    // Whether another description holds the session lock for writing (asked once a lock).
    bool heldForWriting(uint64_t session) const;

    uint64_t machine_;
    uint64_t run_;
    LogRegistry registry_;
    std::function<bool(uint64_t)> heldForWriting_;
    mutable std::map<uint64_t, bool> held_;
};

}  // namespace host::db
