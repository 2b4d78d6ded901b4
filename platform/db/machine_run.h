#pragma once
// The machine a station runs on and the run of that machine since it last started, as each unit's
// record in a table's log names them (docs/database-files.md, "Recovery"). A unit written in this
// machine's run is in this kernel's cache, whatever became of its process: a kill loses nothing of
// it. One of another run of this machine may have been lost with the restart between; one of another
// machine with that machine, where its station did not close the table.
//
// Both are hashes: of the kernel's boot id (new at every start of the machine), and of the
// machine's id (else its host name). Machines that share an id or a host name are taken for one
// machine, which only ever has more written again (but for a station of it that still holds its
// session lock, which no process of a run before a restart does).

#include <cstdint>
#include <string>

namespace host::db {

// This machine's run; 0 where the kernel's boot id cannot be read (a container without /proc): then
// no unit counts as one of this run, and nothing tells that a writer's writes are in a cache still
// alive.
uint64_t machineRun();
// The same run in 32 bits, as the record of a table's files names it; 0 where it cannot be read.
uint32_t runTag();
// This machine.
uint64_t thisMachine();

// A process of this machine, as a note in a file can name it where no lock of its own tells whether it
// lives (a station without a session lock, one that let go of the table): its id, where it runs (a
// hash of the machine, its run and the process's pid namespace, 0 where the run cannot be read) and
// when it started (a hash of the kernel's start time, which a later process given the same id does
// not share).
struct ProcessName {
    uint32_t pid = 0;
    uint32_t place = 0;
    uint32_t start = 0;
    bool operator==(const ProcessName&) const = default;
};
// This process (place 0 where it cannot be named so).
ProcessName thisProcess();
// Whether the process named lives, as this machine's kernel knows it: Unknown where it runs elsewhere
// (another machine, another run of this one, another pid namespace) or its start cannot be read.
enum class ProcessLife { Alive, Ended, Unknown };
ProcessLife lifeOf(const ProcessName& process);

// For tests that play another machine or a restart: gives this process another run (or, with
// kUnreadableRun, none that can be read), "" the kernel's again; answers the identity it replaces.
std::string setMachineRun(std::string identity);
inline const std::string kUnreadableRun(1, '\0');
// The same for the machine: "" the system's again.
std::string setMachine(std::string identity);

}  // namespace host::db
