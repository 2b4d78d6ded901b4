/*
 * Keeps the table and index definitions as one constant list, answers lookups in it, and turns an
 * index expression into a record's key text. The list is put together by small helpers on first
 * use, and lookups hand out references or pointers into it instead of copies. Names asked for are
 * put in upper case before they are compared, so the definitions themselves must be spelled in
 * upper case. The key functions build on each other: the block calls the work area form, which
 * calls the form with a field callback, so a single parser decides what a key looks like.
 */
#include "program/services/tables.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "platform/db/database.h"

namespace vorovoz {
namespace {

using host::db::FieldDefinition;

FieldDefinition text(std::string name, uint32_t width) {
    return {std::move(name), 'C', width, 0};
}

FieldDefinition number(std::string name, uint32_t width, uint32_t decimals = 0) {
    return {std::move(name), 'N', width, decimals};
}

FieldDefinition date(std::string name) {
    return {std::move(name), 'D', 8, 0};
}

// The tag is copied into the file name and the tag, so "LIEF1" gives "LIEF1.NTX" with tag "LIEF1";
// only the expression is moved.
IndexDefinition index(std::string tag, std::string expression) {
    return {tag + ".NTX", tag, std::move(expression)};
}

TableDefinition table(std::string name, std::vector<FieldDefinition> fields,
                      std::vector<IndexDefinition> indexes) {
    // Built before the return moves `name` away; inside the braces it would depend on the order of
    // the members.
    std::string file = name + ".DBF";
    return {std::move(name), std::move(file), std::move(fields), std::move(indexes)};
}

// Key expressions may use only what indexKey parses: field names and dtos(field), joined by "+".
// Field widths shape the keys too: "MATNR + ANFRNR" joins 10 and 6 characters into a key of 16.
std::vector<TableDefinition> makeTables() {
    return {
        table("USER",
              {text("NAME", 20), text("ANREDE", 4), text("TELEFON", 20), text("TELEFAX", 20),
               text("EMAIL", 30)},
              {index("USER1", "NAME")}),
        table("LIEF",
              {text("LIEFNAME", 10), text("NAME1", 30), text("NAME2", 30), text("STRASSE", 30),
               text("LKZ", 3), text("PLZ", 5), text("ORT", 20)},
              {index("LIEF1", "LIEFNAME"), index("LIEF2", "NAME1"), index("LIEF3", "PLZ + LIEFNAME"),
               index("LIEF4", "ORT + LIEFNAME")}),
        table("LIEFGRP1", {text("CODE", 4), text("BEN1", 30), text("BEN2", 30)},
              {index("LGRP11", "CODE"), index("LGRP12", "BEN1 + CODE")}),
        table("LIEFGRP2", {text("CODE", 4), text("LIEFNAME", 10)},
              {index("LGRP21", "CODE + LIEFNAME"), index("LGRP22", "LIEFNAME")}),
        table("VOROVOZ",
              {text("ANFRNR", 6), date("DATUM"), text("NAME", 20), text("PROJEKT", 10), date("TERMIN"),
               text("MATNR", 10), text("BEN", 40), text("ZEICHNUNG", 10), text("SERIE", 10),
               number("MENGE_VGL", 10), text("CODE", 4), text("BEM", 294)},
              {index("VOROVOZ1", "ANFRNR"), index("VOROVOZ2", "MATNR + ANFRNR"),
               index("VOROVOZ3", "dtos(DATUM) + ANFRNR"), index("VOROVOZ4", "NAME + ANFRNR"),
               index("VOROVOZ5", "CODE + ANFRNR")}),
        table("ANFRNR", {number("ANFRNR", 6)}, {}),
        table("ANGEBOT",
              {text("ANFRNR", 6), text("MATNR", 10), text("BEN", 40), number("MENGE_VGL", 10),
               text("LIEFNAME", 10), date("DATUM"), number("PREIS", 9, 2), number("MENGE", 10),
               number("WKZKOST", 10, 2), number("WKZFACH", 3), text("BEDZAHL", 10), text("BEDLIEF", 10),
               date("TERMIN"), text("BEM", 40)},
              {index("ANGEBOT1", "MATNR + ANFRNR"), index("ANGEBOT2", "ANFRNR + LIEFNAME"),
               index("ANGEBOT3", "LIEFNAME + ANFRNR"), index("ANGEBOT4", "dtos(DATUM) + ANFRNR"),
               index("ANGEBOT5", "BEM"), index("ANGEBOT6", "MATNR + LIEFNAME")}),
    };
}

}  // namespace

const std::vector<TableDefinition>& programTables() {
    // Made once, at the first call, and never changed afterwards, so pointers and references to
    // its elements stay good until the program ends.
    static const std::vector<TableDefinition> tables = makeTables();
    return tables;
}

const TableDefinition& programTable(std::string_view name) {
    std::string wanted = host::cp850::upper(name);
    for (const TableDefinition& t : programTables())
        if (t.name == wanted)
            return t;
    throw std::out_of_range("no table " + wanted);
}

std::vector<std::string> tableIndexFiles(std::string_view tableFile, const std::vector<std::string>& first) {
    std::string name = host::cp850::upper(tableFile);
    // A name without the ending is taken as it is, so "ANGEBOT" works like "ANGEBOT.DBF".
    if (name.ends_with(".DBF"))
        name.resize(name.size() - 4);
    std::vector<std::string> files = first;
    // Compared exactly as spelled: a name in `first` keeps its place and is not added twice only
    // if it is written as in the definition.
    for (const IndexDefinition& index : programTable(name).indexes)
        if (std::find(files.begin(), files.end(), index.file) == files.end())
            files.push_back(index.file);
    return files;
}

const IndexDefinition* indexDefinition(std::string_view file) {
    const TableDefinition* table = indexTable(file);
    if (!table)
        return nullptr;
    std::string wanted = host::cp850::upper(file);
    // The search cannot run off the end: indexTable chose this table because one of its indexes
    // has this very name.
    return &*std::find_if(table->indexes.begin(), table->indexes.end(),
                          [&](const IndexDefinition& index) { return index.file == wanted; });
}

const TableDefinition* indexTable(std::string_view file) {
    std::string wanted = host::cp850::upper(file);
    for (const TableDefinition& table : programTables())
        for (const IndexDefinition& index : table.indexes)
            if (index.file == wanted)
                return &table;
    return nullptr;
}

std::string indexKey(const IndexDefinition& index, const std::function<host::Value(std::string_view)>& field) {
    std::string key;
    std::string_view rest = index.expression;
    while (!rest.empty()) {
        // For "dtos(DATUM) + ANFRNR" the first part is "dtos(DATUM)" and " ANFRNR" remains,
        // trimmed in the next round. Without a "+" the part is all that is left, and the loop
        // ends.
        size_t plus = rest.find('+');
        std::string part = host::text::trim(rest.substr(0, plus));
        rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
        // Drops the five characters of "dtos(" and the closing bracket: "dtos(DATUM)" has 11
        // characters, so 5 are taken from position 5, "DATUM".
        if (host::cp850::upper(part).starts_with("DTOS(") && part.ends_with(")"))
            key += host::dtos(field(host::text::trim(std::string_view(part).substr(5, part.size() - 6))).date());
        else
            key += field(part).text();
    }
    return key;
}

std::string indexKey(const IndexDefinition& index, int areaNumber) {
    host::db::WorkArea& area = host::db::area(areaNumber);
    return indexKey(index, [&](std::string_view name) { return area.fieldGet(name); });
}

host::Block indexKeyBlock(const IndexDefinition& index, int areaNumber) {
    // The block may outlive the caller's definition, so it holds a copy, and it looks the area up
    // by number at each call, giving the key of the record current then.
    return host::Block(
        [index, areaNumber](const host::Args&) { return host::Value(indexKey(index, areaNumber)); });
}

}  // namespace vorovoz
