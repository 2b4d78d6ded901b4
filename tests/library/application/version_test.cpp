// The library's version and its version box.

#include "library/application/version.h"

#include "library/application/vkAbout.h"
#include "platform/gui/static.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

using host::Value;

// Checks the version text whole and by part, then reads the version box while it is open. A
// numeric part picks from "1.4.0": 1 gives "1", 2 gives the remaining "4.0", 0 and 3 give an empty
// text; no value, or the text "1", gives the whole. The box test queues its readings before the
// blocking call and compares them afterwards.
TEST(VKVERSION, WholeAndParts) {
    struct Case {
        Value part;
        std::string expected;
    } cases[] = {{{}, "1.4.0"}, {1, "1"}, {2, "4.0"}, {3, ""}, {0, ""}, {"1", "1.4.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(VKVERSION(c.part), c.expected);
}

class VersionBoxTest : public BoxTest {
protected:
    std::shared_ptr<host::Dialog> openBox() override {
        for (const auto& child : host::AppDesktop()->childList())
            if (auto box = std::dynamic_pointer_cast<vkAbout>(child); box && box->status() == 1)
                return box;
        return nullptr;
    }
};

TEST_F(VersionBoxTest, ShowsTheVersionLineAndTheLibrarysPicture) {
    std::string title, version;
    int bitmap = 0;
    std::string file;
    bool framed = false;
    // Queued first because VKVERSIONINFO returns only after the box has ended; the Enter at the
    // end of the step lets it return.
    then([&] {
        auto box = std::dynamic_pointer_cast<vkAbout>(openBox());
        title = box->shownTitle();
        version = box->Version();
        bitmap = box->Bitmap();
        file = box->ResourceDll();
        framed = box->Frame() != nullptr;
        host::input::key(13);
    });
    VKVERSIONINFO();
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(title, "Devavid Version Information");
    EXPECT_EQ(version, "Version 1.4.0");
    EXPECT_EQ(bitmap, 2409);
    EXPECT_EQ(file, "Devavid.dll");
    EXPECT_TRUE(framed);
}

}  // namespace
