#pragma once
// Whether every index of the program's tables in a data directory holds its table's last state: a
// writer of the program that opened a table without one of its indexes would have left that index
// behind (refused at the next open, and its keys of the writer's records missing). Opened as a
// station does, with the program ended.

#include <filesystem>
#include <string>

#include "platform/core/error.h"
#include "platform/db/database.h"
#include "program/services/tables.h"

// "" when every index of every table there was added without an error; else each refusal, one a line:
// the table, the index and what the engine said.
inline std::string indexesNotHoldingTheirTables(const std::string& dataDir) {
    std::string faults;
    int before = host::db::selected();
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& e) {
        faults += e.fileName + ": " + e.description + "\n";
        return false;
    });
    for (const vorovoz::TableDefinition& table : vorovoz::programTables()) {
        std::string file = dataDir + "/" + table.file;
        if (!std::filesystem::exists(file))
            continue;
        if (!host::db::open(file))
            continue;
        for (const vorovoz::IndexDefinition& index : table.indexes)
            host::db::area().addIndex(dataDir + "/" + index.file);
        host::db::close(host::db::selected());
    }
    host::setErrorHandler(previous);
    host::db::select(before);
    return faults;
}
