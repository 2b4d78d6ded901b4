// The request window in the real program on a real X server (the display tests' Xvfb), driven by
// real input through xdotool: opened from the main menu, a material number and a remark with
// umlauts typed, saved, and the record read back by Perl's XBase, which nobody here wrote.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/literal.h"
#include "platform/sys/program_run.h"
#include "tests/program/program_under_x.h"

namespace {

class RequestRealDisplayTest : public ProgramUnderX {
protected:
    // The requests as Perl's XBase reads them (python3-dbf 0.96 refuses the 294-character remark
    // field, whose width needs the decimals byte): "ANFRNR|MATNR|BEM" per record in UTF-8, the
    // remark's inner line breaks shown as "/".
    std::string readRequests() {
        static const char kScript[] = R"PERL(
use strict; use XBase; use Encode;
binmode STDOUT;
my $t = XBase->new(shift) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my $r = $t->get_record_as_hash($i);
    next if $r->{_DELETED};
    my @f = map { my $v = $r->{$_}; $v =~ s/ +$//; $v } qw(ANFRNR MATNR BEM);
    $f[2] =~ s/\r\n/\//g;
    print encode('UTF-8', decode('cp850', join('|', @f))), "\n";
}
)PERL";
        host::ProgramResult r = host::runProgram({"perl", "-e", kScript, dir + "/data/VOROVOZ.DBF"});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
};

TEST_F(RequestRealDisplayTest, ARequestTypedInTheWindowIsStoredWithItsNumberAndRemark) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        p.key({"F10"});
        EXPECT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({"v"});
        // An empty table: the window opens for a new request.
        ASSERT_EQ(p.askUntil("record", "Vorovozn [neu]"), "Vorovozn [neu]");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        ASSERT_TRUE(p.click("Datum", 4, 4));
        p.type("010324");
        ASSERT_TRUE(p.click("Termin", 4, 4));
        p.type("150324");
        ASSERT_TRUE(p.click("Matnr", 4, 4));
        p.type("M-4711");
        ASSERT_TRUE(p.click("Menge_vgl", 4, 4));
        p.type("500");
        ASSERT_TRUE(p.click("mleBem", 4, 4));
        p.type("Prüfung der Größe übermorgen");
        EXPECT_EQ(p.askUntil("record", "Vorovozn [neu geändert]"_cp), "Vorovozn [neu geändert]"_cp);
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // Held down, the save button shows its press on the screen before anything is saved.
        display_test::ScreenRect save = p.where("PBSave");
        ASSERT_TRUE(save.valid());
        ASSERT_TRUE(p.waitInput("PBSave"));
        p.moveTo(save.x + 10, save.y + 10);
        p.mouseDown();
        EXPECT_EQ(p.askUntil("pressed PBSave", "yes"), "yes");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(p.ask("record"), "Vorovozn [neu geändert]"_cp);
        p.mouseUp();
        EXPECT_EQ(p.askUntil("record", "Vorovozn"), "Vorovozn");
        EXPECT_EQ(p.ask("pressed PBSave"), "no");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    }
    // XBase gives text fields without their trailing white space, the remark's last line end
    // included; the file's own bytes show it.
    EXPECT_EQ(readRequests(), "000001|M-4711|Prüfung der Größe übermorgen\n");
    std::ifstream in(dir + "/data/VOROVOZ.DBF", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find("Prüfung der Größe übermorgen\r\n"_cp), std::string::npos);
}

}  // namespace
