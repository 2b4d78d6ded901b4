#pragma once
// The program's data model: seven tables and their twenty index files, side by side in the data
// directory. Names are plain file names; the database engine finds them in the default path.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf_table.h"

namespace vorovoz {

struct IndexDefinition {
    std::string file;        // "VOROVOZ3.NTX"
    std::string tag;         // the file name without ".NTX"
    std::string expression;  // the key text the index file keeps: "dtos(DATUM) + ANFRNR"
};

struct TableDefinition {
    std::string name;  // "VOROVOZ"
    std::string file;  // "VOROVOZ.DBF"
    std::vector<host::db::FieldDefinition> fields;
    // In the order of their number: a record window adds them so, and its order n is file n.
    std::vector<IndexDefinition> indexes;
};

// USER, LIEF, LIEFGRP1, LIEFGRP2, VOROVOZ, ANFRNR, ANGEBOT: the order in which missing files are made.
const std::vector<TableDefinition>& programTables();
// The table of that name ("LIEF", any case); an unknown name is a programming error (std::out_of_range).
const TableDefinition& programTable(std::string_view name);

// The index files of the table kept in that file ("ANGEBOT.DBF", any case), those named in `first`
// ahead in that order, then the others in the order of their number. The engine keeps current
// only the indexes a work area has added: every area that may write a table adds all of its files,
// so that no index goes stale whichever window writes. An unknown table is a programming error
// (std::out_of_range).
std::vector<std::string> tableIndexFiles(std::string_view tableFile,
                                         const std::vector<std::string>& first = {});
// The definition of an index file of the program's tables ("LIEF1.NTX", any case), else null.
const IndexDefinition* indexDefinition(std::string_view file);
// The table such an index file belongs to ("LIEF1.NTX": LIEF), else null.
const TableDefinition* indexTable(std::string_view file);

// The key of an index expression for the current record of work area `areaNumber`: the named fields'
// raw values joined (text keeps its trailing blanks), a date through dtos (eight blanks when empty).
std::string indexKey(const IndexDefinition& index, int areaNumber);
// The same of a record given by its fields' values, `field` answering a field's value by its name.
std::string indexKey(const IndexDefinition& index, const std::function<host::Value(std::string_view)>& field);
// The same as a callable for the engine's index creation.
host::Block indexKeyBlock(const IndexDefinition& index, int areaNumber);

}  // namespace vorovoz
