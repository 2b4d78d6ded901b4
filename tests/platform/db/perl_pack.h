#pragma once
// Perl's XBase packing a table of suppliers the way a user's script does it: records not deleted
// moved up over deleted ones, the count set, the file cut after the end-of-file byte; or renaming one
// of them in place. Nothing of it touches an index.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {

// The suppliers the pack runs over, in the order they are appended.
inline const char* const kPackedSuppliers[] = {"MEIER", "ALPHA", "ZETA",  "BRAUN", "OTTO",
                                               "KRAUSE", "ENDE", "FISCH", "LANGE", "WOLF"};

// LIEF with kPackedSuppliers and BYNAME on LIEFNAME, committed and left open in the current work area.
inline void makePackedSuppliers(const std::vector<FieldDefinition>& fields) {
    ASSERT_TRUE(createTable("LIEF", fields));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    for (const char* name : kPackedSuppliers)
        ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)));
    ASSERT_TRUE(area().commit());
}

// BYNAME built again over LIEF (opened in the current work area) finds the supplier named, and files
// every record under the key it gives.
inline void expectByNameBuiltAgainFinds(const std::string& name) {
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_TRUE(area().seek(Value(name)));
    EXPECT_EQ(area().checkOrders(), "");
}

// The tables of another program's write start from LIEF and BYNAME made by the engine and closed: the
// record of the table's files names both.
class RecordedSuppliersTest : public DbTest {
protected:
    void makeSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(close());
        ASSERT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
    }
};

// perl -e kPerlPack TABLE: the records not deleted moved up over the deleted ones, the count set, the
// file cut after its end-of-file byte, as a user's script packs a table with Perl's XBase.
inline const char* const kPerlPack = R"PERL(
use strict; use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my $to = 0;
for my $i (0 .. $t->last_record) {
    my ($deleted, @fields) = $t->get_record($i);
    next if $deleted;
    $t->set_record($to, @fields) or die $t->errstr if $to != $i;
    $to++;
}
$t->update_last_record($to - 1);
my $end = $t->{'header_len'} + $to * $t->{'record_len'};
$t->write_to($end, "\x1a");
$t->close;
truncate($ARGV[0], $end + 1) or die "truncate: $!";
)PERL";

// perl -e kPerlAppendDeleteAndPack TABLE: appends ENDX (the first record's other fields), deletes
// record 3 and packs: the records after it move up, the count and the file's length are what they
// were before. With a second argument "shorter" it appends nothing: the file ends a record earlier.
inline const char* const kPerlAppendDeleteAndPack = R"PERL(
use strict; use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my (undef, @last) = $t->get_record(0);
$t->set_record($t->last_record + 1, 'ENDX', @last[1 .. $#last]) or die $t->errstr
    unless ($ARGV[1] // '') eq 'shorter';
$t->delete_record(2) or die $t->errstr;
my $to = 0;
for my $i (0 .. $t->last_record) {
    my ($deleted, @fields) = $t->get_record($i);
    next if $deleted;
    $t->set_record($to, @fields) or die $t->errstr if $to != $i;
    $to++;
}
$t->update_last_record($to - 1);
my $end = $t->{'header_len'} + $to * $t->{'record_len'};
$t->write_to($end, "\x1a");
$t->close;
truncate($ARGV[0], $end + 1) or die "truncate: $!";
)PERL";

// perl -e kPerlSwapFifthAndSixth TABLE: the fifth and the sixth record exchanged in place, as a tool
// that sorts a table does it; the count and the file's length stay.
inline const char* const kPerlSwapFifthAndSixth = R"PERL(
use strict; use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my (undef, @fifth) = $t->get_record(4);
my (undef, @sixth) = $t->get_record(5);
$t->set_record(4, @sixth) or die $t->errstr;
$t->set_record(5, @fifth) or die $t->errstr;
$t->close;
)PERL";

// Perl's XBase renames the fifth supplier of the table OMEGA in place; the table's header put back
// byte for byte as the engine left it, so that nothing in its bytes but the record tells.
inline void renameFifthByPerlKeepingTheHeader(const std::string& table) {
    const std::string header = readFile(table).substr(0, dbf::kHeaderSize);
    runProgram({"perl", "-e",
                "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                "$t->update_record_hash(4, LIEFNAME => 'OMEGA') or die $t->errstr; $t->close;",
                table});
    DbFile file = DbFile::open(table, OpenMode::ReadWrite);
    file.writeAt(0, header);
}

}  // namespace host::db::test
