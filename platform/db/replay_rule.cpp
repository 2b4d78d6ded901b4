#include "platform/db/replay_rule.h"

#include <utility>

namespace host::db {

ReplayRule::ReplayRule(uint64_t machine, uint64_t run, LogRegistry registry,
                       std::function<bool(uint64_t session)> heldForWriting)
    : machine_(machine),
      run_(run),
      registry_(std::move(registry)),
      heldForWriting_(std::move(heldForWriting)) {}

bool ReplayRule::writesAgain(const std::optional<UnitWriter>& writer, bool unfinished) const {
    if (unfinished || !writer)
        return true;
    if (writer->synced)
        return false;
    // Another run of this machine's id whose station holds its session lock is no run before a
    // restart, whose processes and locks ended with it, but a machine cloned with the same id, alive.
    if (writer->machine == machine_)
        return restartedSince(writer->run, run_) &&
               (writer->session == 0 || !heldForWriting(writer->session));
    return mayHaveDied(writer->session);
}

bool ReplayRule::stationMayHaveEnded(const std::optional<UnitWriter>& writer, uint32_t tag, bool noted) const {
    // A note names a unit only once its own station wrote every byte of it but the header that ends
    // it, under the header lock it held from the unit's record on: a header before the unit is
    // another program's, written back (a unit that needed its mark keeps it until its header).
    // Whether the unit is written again for its machine's cache is still writesAgain's to say.
    if (writer && (noted || (writer->session == 0 && registry_.finished.contains(tag))))
        return false;
    return !writer || mayHaveDied(writer->session);
}

bool ReplayRule::restartedSince(uint64_t written, uint64_t now) {
    return now == 0 || written != now;
}

bool ReplayRule::heldForWriting(uint64_t session) const {
    auto [at, added] = held_.try_emplace(session, false);
    if (added)
        at->second = heldForWriting_(session);
    return at->second;
}

bool ReplayRule::mayHaveDied(uint64_t session) const {
    if (session == 0)
        return true;
    // Without an entry, a station took it out at a clean close; where the registry overflowed, one may
    // never have had one, and only a free lock leaves it unknown: a held one is a station alive, whose
    // writes are in the files as a registered one's are.
    if (!registry_.sessions.contains(session) && !registry_.overflow)
        return false;
    return !heldForWriting(session);
}

}  // namespace host::db
