// The push-button status item: its protocol properties, stepping through the alternate bitmaps,
// and the flash thread on the manual clock, stopped by FlashOff and by Destroy.

#include "library/bars/vkItem.h"
#include "library/bars/vkStatusBar.h"
#include "platform/threads/sleep.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

// Puts one item on a created and shown bar. Its own picture is 2002 and its alternates are 2006,
// 2007 and 2009 in that order; the bitmap numbers expected in the cases all come from here.
class ItemTest : public BarsTest {
protected:
    std::shared_ptr<vkStatusBar> bar;
    std::shared_ptr<vkItem> item;

    void SetUp() override {
        auto app = dialog(2);
        app->Create();
        bar = std::dynamic_pointer_cast<vkStatusBar>(app->CreateStatusbar());
        ASSERT_TRUE(bar);
        item = host::make<vkItem>(Value(bar), 80);
        item->SetBitmap(2002);
        item->AlternateBitmap(Value::array({2006, 2007, 2009}));
        bar->AddItem(Value(item));
        bar->Create();
        bar->Show();
        drain();
        ASSERT_EQ(item->status(), 1);
    }
};

TEST_F(ItemTest, ProtocolProperties) {
    EXPECT_EQ(item->Statusbar(), bar);
    EXPECT_EQ(item->Width().number(), 80);
    EXPECT_EQ(item->Style().number(), 3);
    item->SymName("  progressbar ");
    // An empty text, a number and blanks alone are refused, so these calls answer the name already
    // kept, trimmed and in capitals.
    for (const Value& v : {Value(""), Value(5), Value("   ")})
        EXPECT_EQ(item->SymName(v), "PROGRESSBAR");
    EXPECT_EQ(bar->GetItem("ProgressBar"), item);
    item->Style("3");
    // A setter answers the value it replaces: 3 here, and 4 only on the next read.
    EXPECT_EQ(item->Style(4).number(), 3);
    EXPECT_EQ(item->Style().number(), 4);
    item->Color(9);
    EXPECT_EQ(item->TextColor().number(), 9);
}

TEST_F(ItemTest, SwitchBitmapStepsThroughTheAlternates) {
    item->SwitchBitmap(2);
    EXPECT_EQ(item->GetBitmap(), 2007);
    // There are three alternates, so position 7 names none and the picture stays at 2007.
    item->SwitchBitmap(7);
    EXPECT_EQ(item->GetBitmap(), 2007);
    // Without a position the item moves on from the alternate on show: 2007 to 2009, then round to
    // 2006.
    item->SwitchBitmap();
    EXPECT_EQ(item->GetBitmap(), 2009);
    item->SwitchBitmap();
    EXPECT_EQ(item->GetBitmap(), 2006);
    // Position 0 is the item's own picture, not an alternate.
    item->SwitchBitmap(0);
    EXPECT_EQ(item->GetBitmap(), 2002);
}

TEST_F(ItemTest, FlashesOncePerSecondUntilFlashOff) {
    item->FlashOn();
    auto thread = item->FlashThread();
    ASSERT_TRUE(thread);
    EXPECT_EQ(item->GetBitmap(), 2006);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        // Sleep counts hundredths of a second, so this is one flash. FlashOn has already shown
        // 2006, so the first picture seen is 2007, and the third wraps round to 2006.
        host::Sleep(100);
        seen.push_back(item->GetBitmap());
    }
    EXPECT_EQ(seen, (std::vector<int>{2007, 2009, 2006}));
    item->FlashOff();
    EXPECT_EQ(item->GetBitmap(), 2002);
    // Gives the thread the second in which it would have flashed again; once it has ended, the
    // picture must still be 2002.
    host::Sleep(100);
    EXPECT_TRUE(thread->synchronize());
    EXPECT_EQ(item->GetBitmap(), 2002);
}

TEST_F(ItemTest, ASecondFlashOnLeavesOneThreadAndDestroyStopsIt) {
    item->FlashOn();
    auto first = item->FlashThread();
    item->FlashOn();
    auto second = item->FlashThread();
    EXPECT_NE(first, second);
    // The second FlashOn tells the first thread to end, or two threads would step the same
    // picture. Both are held here so that their end can be checked after Destroy.
    EXPECT_TRUE(first->lTerminate);
    item->Destroy();
    host::Sleep(100);
    EXPECT_TRUE(first->synchronize());
    EXPECT_TRUE(second->synchronize());
    EXPECT_EQ(item->GetBitmap(), 2002);
}

TEST_F(ItemTest, FlashOnWithoutAlternatesDoesNothing) {
    item->AlternateBitmap(Value::array({}));
    item->FlashOn();
    EXPECT_FALSE(item->FlashThread());
    EXPECT_EQ(item->GetBitmap(), 2002);
}

}  // namespace
