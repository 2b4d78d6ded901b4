#pragma once
// Where a station of a test runs, played through the engine's seam: this machine in its run, another
// machine, or this machine in a run before a restart (docs/database-files.md, "Recovery": which units
// are written again depends on it).

#include <string>

#include "platform/db/machine_run.h"

namespace host::db::test {

struct Machine {
    std::string name;  // empty: this machine
    std::string run;   // empty: this machine's run now
};

inline Machine thisMachineNow() {
    return {};
}
inline Machine anotherMachine(const std::string& name) {
    return {name, name + ", its run"};
}
inline Machine thisMachineBeforeARestart() {
    return {"", "the run before the restart"};
}
// This machine with a run that cannot be read (no boot id): every run looks alike.
inline Machine thisMachineWithoutABootId() {
    return {"", kUnreadableRun};
}

// Makes this process run on machine.
inline void runOn(const Machine& machine) {
    setMachine(machine.name);
    setMachineRun(machine.run);
}

}  // namespace host::db::test
