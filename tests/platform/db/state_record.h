#pragma once
// What the record of a table's files (platform/db/state_file.h) holds, for assertions as one string.

#include <cstdint>
#include <filesystem>
#include <string>
#include <strings.h>

#include "platform/db/db_file.h"
#include "platform/db/state_file.h"

namespace host::db::test {

// The files the last close recorded, as a station that may write finds them: "" when no record
// stands (a session open or killed, the table found written by another program, no file), else the
// table's name and each index's, in the order recorded.
inline std::string recordedFiles(const std::string& table) {
    DbFile file = DbFile::open(table, OpenMode::ReadOnly);
    StateFile state = StateFile::openFor(table, file, false);
    std::optional<StateRecord> record = state.isOpen() ? state.record() : std::nullopt;
    if (!record)
        return "";
    std::string names = record->table.name;
    for (const StateRecord::Entry& e : record->indexes)
        names += " " + e.name;
    return names;
}

// Where a record of the last close names the file (a table's or an index's, in the file's folder), its
// entry takes the file as it is now, and so does the live part of stations at work: damage a test
// lays into an index then passes for what the disk did under a record that still fits it (a flipped
// bit moves no change time), found only by what reads the damaged bytes; another program's write to a
// table passes for one whose change time a power cut lost. The record counts as taken long after,
// certain.
inline void keepRecordOver(const std::string& file) {
    const std::filesystem::path at(file);
    for (const auto& e : std::filesystem::directory_iterator(at.parent_path())) {
        const std::string state = e.path().string();
        if (!state.ends_with("-state"))
            continue;
        const std::string table = state.substr(0, state.size() - 6);
        DbFile tableFile = DbFile::open(table, OpenMode::ReadOnly);
        StateFile kept = StateFile::openFor(table, tableFile, false);
        if (!kept.isOpen())
            continue;
        // Stations at work: the live part takes the file's change time as the stations' own.
        if (StateSlot* slot = kept.find(at.filename().string()))
            slot->lastWrittenRef().store(factsAt(file.c_str()).changeTime);
        std::optional<StateRecord> record = kept.record();
        if (!record)
            continue;
        auto keep = [&](StateRecord::Entry& entry) {
            if (::strcasecmp(entry.name.c_str(), at.filename().c_str()) != 0)
                return;
            entry.facts = factsAt(file.c_str());
            record->takenAt = INT64_MAX / 2;
            kept.writeRecord(*record);
        };
        keep(record->table);
        for (StateRecord::Entry& entry : record->indexes)
            keep(entry);
    }
}

}  // namespace host::db::test
