// A printout's file in a folder others share and on a disk that fills: the file written is the one
// the printer made, a printout cut short is a failed print, and the earlier file of that name stays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/literal.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/print/printer.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/print/print_test_support.h"

namespace host::testing {
namespace {

using ::testing::HasSubstr;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PrintoutFileTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pdf_ = system_.dir() / "out.pdf";
        setDefaultPdfFile(pdf_.string());
    }
    void TearDown() override {
        setDefaultPdfFile({});
        UiTest::TearDown();
    }

    // Draws `pages` pages of text on the open document.
    static bool drawPages(Printer& printer, int pages) {
        auto ps = printer.presentationSpace();
        auto font = make<FontObject>(ps);
        font->create("12.Courier New");
        ps->setFont(font);
        for (int i = 0; i < pages; ++i) {
            if (i > 0 && !printer.newPage())
                return false;
            for (int line = 0; line < 50; ++line)
                ps->drawText(PointF{200, 2800.0 - line * 50},
                             "Seite " + std::to_string(i + 1) + " Zeile " + std::to_string(line));
        }
        return true;
    }

    // The earlier printout of the output file's name, whose place the next one takes.
    std::string printEarlier() {
        Printer first("PDF");
        EXPECT_TRUE(first.startDoc("erster Druck") && drawPages(first, 1) && first.endDoc())
            << first.lastError();
        return contents(pdf_);
    }

    // Names beside the output file other than the ones the test laid there.
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(system_.dir()))
            if (e.path().filename() != "bin")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FakePrintSystem system_;
    std::filesystem::path pdf_;
};

// Someone who may remove names in the folder swaps the printer's new file, as soon as it appears,
// for a link to a private file of the user's. Neither the private file nor the earlier printout
// may change, and the print is a failed one.
TEST_F(PrintoutFileTest, AFileSwappedForALinkWhilePrintingIsNeitherWrittenNorPutInPlace) {
    std::string earlier = printEarlier();
    const std::filesystem::path secret = system_.dir() / "secret.txt";
    std::ofstream(secret) << "private";

    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, system_.dir().c_str(), IN_CREATE), 0);
    std::filesystem::path swapped;
    std::thread intruder([&] {
        alignas(inotify_event) char buffer[4096];
        while (swapped.empty()) {
            ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (char* at = buffer; at < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(at);
                std::string name = e->len ? e->name : "";
                if (swapped.empty() && name.starts_with(".out.pdf.")) {
                    swapped = system_.dir() / name;
                    std::filesystem::remove(swapped);
                    std::filesystem::create_symlink(secret, swapped);
                }
                at += sizeof(inotify_event) + e->len;
            }
        }
    });

    Printer printer("PDF");
    bool started = printer.startDoc("Preisvergleich");
    intruder.join();
    ::close(watch);
    ASSERT_FALSE(swapped.empty());
    bool printed = started && drawPages(printer, 2) && printer.endDoc();

    EXPECT_FALSE(printed);
    EXPECT_THAT(printer.lastError(), HasSubstr("ersetzt"));
    EXPECT_EQ(contents(secret), "private") << "the private file was written";
    EXPECT_FALSE(std::filesystem::is_symlink(pdf_));
    EXPECT_TRUE(contents(pdf_) == earlier) << "the earlier printout changed";
    // The intruder's link is not the printer's to remove; nothing of the printer's is left.
    EXPECT_THAT(namesInFolder(),
                ::testing::UnorderedElementsAre("out.pdf", "secret.txt", swapped.filename()));
}

// The disk fills while the printout is written (a file size limit plays the full disk): the print
// fails, says so, and the earlier file stays as it was, with nothing half-written beside it.
TEST_F(PrintoutFileTest, APrintoutCutShortByAFullDiskFailsAndKeepsTheEarlierFile) {
    std::string earlier = printEarlier();
    ASSERT_GT(earlier.size(), 4096u);

    struct sigaction ignore {};
    struct sigaction kept {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &kept);
    rlimit normal{};
    ::getrlimit(RLIMIT_FSIZE, &normal);
    rlimit small = normal;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Printer printer("PDF");
    bool printed = printer.startDoc("Preisvergleich") && drawPages(printer, 6) && printer.endDoc();
    ::setrlimit(RLIMIT_FSIZE, &normal);
    ::sigaction(SIGXFSZ, &kept, nullptr);

    EXPECT_FALSE(printed);
    EXPECT_THAT(printer.lastError(), HasSubstr("nicht vollständig geschrieben"_cp));
    EXPECT_EQ(printer.lastOutput(), "");
    EXPECT_TRUE(contents(pdf_) == earlier) << "the earlier printout changed";
    EXPECT_THAT(namesInFolder(), ::testing::ElementsAre("out.pdf"));
}

}  // namespace
}  // namespace host::testing
