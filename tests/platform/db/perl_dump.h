#pragma once
// What Perl's XBase reads of a table of suppliers and its indexes, for the tests that check the
// engine's files with an independent reader after a crash.

namespace host::db::test {

// perl -e kPerlDump TABLE [INDEX...]: every record ("R|recno|deleted|LIEFNAME|PLZ|DATUM") and every
// key of each index in its order ("I|key|recno"), one line each.
inline const char* const kPerlDump = R"(
use XBase;
use XBase::Index;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, $name, $plz, $datum) = $t->get_record($i, "LIEFNAME", "PLZ", "DATUM");
    print join("|", "R", $i + 1, $del ? 1 : 0, map { defined $_ ? $_ : "" } $name, $plz, $datum), "\n";
}
for my $file (@ARGV[1 .. $#ARGV]) {
    my $index = XBase::Index->new($file, type => "C") or die XBase::Index->errstr;
    $index->prepare_select;
    while (my ($key, $recno) = $index->fetch) { print "I|$key|$recno\n"; }
}
)";

}  // namespace host::db::test
