#pragma once
// The files the data model consists of, as Perl's XBase describes them (describeDirectory), written
// down from the table and index lists independently of the program's own definitions.

#include <algorithm>
#include <string>
#include <vector>

#include "data_dir_fixture.h"

namespace vorovoz {

// Every field of every table as Perl's XBase reports it, in file order within each table: "field FILE NAME
// TYPE LEN DEC".
inline const char* const kFields[] = {
    "ANFRNR.DBF ANFRNR N 6 0",      "ANGEBOT.DBF ANFRNR C 6 0",     "ANGEBOT.DBF MATNR C 10 0",
    "ANGEBOT.DBF BEN C 40 0",       "ANGEBOT.DBF MENGE_VGL N 10 0", "ANGEBOT.DBF LIEFNAME C 10 0",
    "ANGEBOT.DBF DATUM D 8 0",      "ANGEBOT.DBF PREIS N 9 2",      "ANGEBOT.DBF MENGE N 10 0",
    "ANGEBOT.DBF WKZKOST N 10 2",   "ANGEBOT.DBF WKZFACH N 3 0",    "ANGEBOT.DBF BEDZAHL C 10 0",
    "ANGEBOT.DBF BEDLIEF C 10 0",   "ANGEBOT.DBF TERMIN D 8 0",     "ANGEBOT.DBF BEM C 40 0",
    "LIEF.DBF LIEFNAME C 10 0",     "LIEF.DBF NAME1 C 30 0",        "LIEF.DBF NAME2 C 30 0",
    "LIEF.DBF STRASSE C 30 0",      "LIEF.DBF LKZ C 3 0",           "LIEF.DBF PLZ C 5 0",
    "LIEF.DBF ORT C 20 0",          "LIEFGRP1.DBF CODE C 4 0",      "LIEFGRP1.DBF BEN1 C 30 0",
    "LIEFGRP1.DBF BEN2 C 30 0",     "LIEFGRP2.DBF CODE C 4 0",      "LIEFGRP2.DBF LIEFNAME C 10 0",
    "USER.DBF NAME C 20 0",         "USER.DBF ANREDE C 4 0",        "USER.DBF TELEFON C 20 0",
    "USER.DBF TELEFAX C 20 0",      "USER.DBF EMAIL C 30 0",        "VOROVOZ.DBF ANFRNR C 6 0",
    "VOROVOZ.DBF DATUM D 8 0",      "VOROVOZ.DBF NAME C 20 0",      "VOROVOZ.DBF PROJEKT C 10 0",
    "VOROVOZ.DBF TERMIN D 8 0",     "VOROVOZ.DBF MATNR C 10 0",     "VOROVOZ.DBF BEN C 40 0",
    "VOROVOZ.DBF ZEICHNUNG C 10 0", "VOROVOZ.DBF SERIE C 10 0",     "VOROVOZ.DBF MENGE_VGL N 10 0",
    "VOROVOZ.DBF CODE C 4 0",       "VOROVOZ.DBF BEM C 294 0",
};

// Every index file with its key length and key expression: "index FILE LEN EXPRESSION".
inline const char* const kIndexes[] = {
    "ANGEBOT1.NTX 16 MATNR + ANFRNR",
    "ANGEBOT2.NTX 16 ANFRNR + LIEFNAME",
    "ANGEBOT3.NTX 16 LIEFNAME + ANFRNR",
    "ANGEBOT4.NTX 14 dtos(DATUM) + ANFRNR",
    "ANGEBOT5.NTX 40 BEM",
    "ANGEBOT6.NTX 20 MATNR + LIEFNAME",
    "LGRP11.NTX 4 CODE",
    "LGRP12.NTX 34 BEN1 + CODE",
    "LGRP21.NTX 14 CODE + LIEFNAME",
    "LGRP22.NTX 10 LIEFNAME",
    "LIEF1.NTX 10 LIEFNAME",
    "LIEF2.NTX 30 NAME1",
    "LIEF3.NTX 15 PLZ + LIEFNAME",
    "LIEF4.NTX 30 ORT + LIEFNAME",
    "USER1.NTX 20 NAME",
    "VOROVOZ1.NTX 6 ANFRNR",
    "VOROVOZ2.NTX 16 MATNR + ANFRNR",
    "VOROVOZ3.NTX 14 dtos(DATUM) + ANFRNR",
    "VOROVOZ4.NTX 26 NAME + ANFRNR",
    "VOROVOZ5.NTX 10 CODE + ANFRNR",
};

inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

inline std::vector<std::string> prefixed(const char* prefix, const auto& items) {
    std::vector<std::string> out;
    for (const char* item : items)
        out.push_back(std::string(prefix) + item);
    return out;
}

// Every table with its fields and every index file with its key, as the description lists them.
inline void expectDataModel(const std::string& description) {
    EXPECT_EQ(linesStartingWith(description, "field "), prefixed("field ", kFields));
    EXPECT_EQ(sorted(linesStartingWith(description, "index ")), sorted(prefixed("index ", kIndexes)));
    EXPECT_EQ(linesStartingWith(description, "table ").size(), 7u);
}

}  // namespace vorovoz
