#pragma once
// Tables written, read and indexes checked by Perl's XBase, which nobody here wrote: a data directory
// prepared before the program starts, what the program stored, and an index compared key by key with
// its table afterwards.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/program_run.h"

namespace xbase {

// The fields of the program's request table (VOROVOZ.DBF), for writeTable.
inline const std::vector<std::string> kRequestFields = {
    "ANFRNR C 6", "DATUM D 8",      "NAME C 20",  "PROJEKT C 10",   "TERMIN D 8", "MATNR C 10",
    "BEN C 40",   "ZEICHNUNG C 10", "SERIE C 10", "MENGE_VGL N 10", "CODE C 4",   "BEM C 294"};

// The fields of the program's supplier table (LIEF.DBF), for writeTable.
inline const std::vector<std::string> kSupplierFields = {
    "LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"};

// Writes a new table: fields as "NAME C 10" (name, type, length, decimals optional), rows of
// values in UTF-8, stored in code page 850.
inline void writeTable(const std::string& file, const std::vector<std::string>& fields,
                       const std::vector<std::vector<std::string>>& rows) {
    static const char kScript[] = R"PERL(
use strict; use XBase; use Encode;
my $file = shift;
my (@names, @types, @lengths, @decimals);
while (@ARGV && $ARGV[0] ne '--') {
    my ($n, $t, $l, $d) = split / /, shift;
    push @names, $n; push @types, $t; push @lengths, $l; push @decimals, $d || 0;
}
shift;
unlink $file;
# XBase names the file it makes itself: the name without extension, plus ".dbf".
(my $base = $file) =~ s/\.dbf$//i;
my $t = XBase->create(name => $base, field_names => \@names, field_types => \@types,
                      field_lengths => \@lengths, field_decimals => \@decimals) or die XBase->errstr;
my $i = 0;
while (@ARGV) {
    my @row = map { encode('cp850', decode('UTF-8', $_)) } splice(@ARGV, 0, scalar @names);
    $t->set_record($i++, @row) or die $t->errstr;
}
$t->close;
rename("$base.dbf", $file) or die "$file: $!" unless "$base.dbf" eq $file;
)PERL";
    std::vector<std::string> args{"perl", "-e", kScript, file};
    args.insert(args.end(), fields.begin(), fields.end());
    args.push_back("--");
    for (const auto& row : rows)
        args.insert(args.end(), row.begin(), row.end());
    host::ProgramResult r = host::runProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
}

// Every record of the table as XBase reads it, one line each: "*" before a deleted one, the named
// fields with their trailing blanks cut, separated by "|".
inline std::vector<std::string> records(const std::string& table, const std::vector<std::string>& fields) {
    static const char kScript[] = R"PERL(
use strict; use XBase;
my ($file, @fields) = @ARGV;
my $t = XBase->new($file) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($deleted, @values) = $t->get_record($i, @fields);
    s/\s+$// for @values;
    print(($deleted ? '*' : '') . join('|', @values) . "\n");
}
)PERL";
    std::vector<std::string> args{"perl", "-e", kScript, table};
    args.insert(args.end(), fields.begin(), fields.end());
    host::ProgramResult r = host::runProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    std::vector<std::string> lines;
    std::istringstream out(r.output);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

// Compares an index with its table: one entry per record, deleted ones included, under the key
// its record gives (the named text fields joined), in key order. Answers "sound" or what differs.
inline std::string indexAgreement(const std::string& table, const std::string& index,
                                  const std::vector<std::string>& keyFields) {
    static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($table, $index, @fields) = @ARGV;
my $t = XBase->new($table) or die XBase->errstr;
my %want;
for my $i (0 .. $t->last_record) {
    my $r = $t->get_record_as_hash($i);
    my $key = join('', map { my $f = $_; sprintf('%-*s', $t->field_length($f), $r->{$f}) } @fields);
    $key =~ s/ +$//;
    $want{$i + 1} = $key;
}
my $x = XBase::Index->new($index, type => 'C') or die XBase::Index->errstr;
$x->prepare_select or die $x->errstr;
my (@faults, %seen, $last);
while (my ($k, $n) = $x->fetch) {
    $k =~ s/ +$//;
    push @faults, "record $n twice" if $seen{$n}++;
    push @faults, "record $n under '$k', its record gives '" . ($want{$n} // 'no record') . "'"
        if !defined $want{$n} || $want{$n} ne $k;
    push @faults, "'$k' after '$last'" if defined $last && $k lt $last;
    $last = $k;
}
for my $n (sort { $a <=> $b } keys %want) { push @faults, "record $n missing" unless $seen{$n}; }
print @faults ? join("; ", @faults) : "sound";
)PERL";
    std::vector<std::string> args{"perl", "-e", kScript, table, index};
    args.insert(args.end(), keyFields.begin(), keyFields.end());
    host::ProgramResult r = host::runProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    return r.output;
}

// Appends a record with Perl's XBase, as an import does while the program works: the table's
// indexes get no key of it. fields: the items of a Perl hash ("LIEFNAME => 'DELTA', NAME1 => 'Delta'").
inline void appendWithoutKeys(const std::string& table, const std::string& fields) {
    host::ProgramResult appended = host::runProgram({"perl", "-MXBase", "-e",
                                                     "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
                                                     "$t->set_record_hash($t->last_record + 1, " +
                                                         fields + ") or die $t->errstr; $t->close;",
                                                     table});
    ASSERT_EQ(appended.exitCode, 0) << appended.errors;
}

}  // namespace xbase
