// The caret at the real display: it blinks in the entry and the multi-line entry with the focus
// while the pointer rests, stops blinking, shown, after its time-out, and blinks again at a key.

#include <cctype>
#include <chrono>

#include "tests/display/demo_fixture.h"
#include "tests/display/driver/poll_pause.h"

namespace {

// Black, the caret's colour.
constexpr int kCaretColour = 7;

struct Blink {
    int shownPixels = -1;
    int hiddenPixels = -1;
    int changes = 0;
};

// Reads the black pixels of a field from the screen until they went down and up again (the caret
// hidden and shown), within the driver's bound.
Blink watchBlink(display_test::Program& demo, const std::string& field) {
    Blink seen;
    int last = -1;
    auto end = std::chrono::steady_clock::now() + display_test::faultBound();
    display_test::PollPause pause;
    while (seen.changes < 3 && std::chrono::steady_clock::now() < end) {
        pause.wait(-1, end);
        std::string answer = demo.ask("pixels " + std::to_string(kCaretColour) + " " + field);
        if (answer.empty() || !std::isdigit(static_cast<unsigned char>(answer[0])))
            continue;  // not on the screen yet
        int now = std::atoi(answer.c_str());
        if (last >= 0 && now != last)
            ++seen.changes;
        seen.shownPixels = std::max(seen.shownPixels, now);
        seen.hiddenPixels = seen.hiddenPixels < 0 ? now : std::min(seen.hiddenPixels, now);
        last = now;
    }
    return seen;
}

TEST_F(DemoTest, TheCaretBlinksWhileThePointerRestsAndStopsShownAfterItsTimeOut) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    struct Field {
        const char* key;  // what moves the focus there, "" for the first field
        const char* name;
    } fields[] = {{"", "Artikel 1/name"}, {"alt+t", "Artikel 1/notiz"}};
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        if (*field.key)
            demo->key({field.key});
        ASSERT_EQ(focusOn(field.name)["focus"], field.name);
        // A window just mapped may not be on the screen yet: only then are its pixels read.
        demo->waitUntil([&](const display_test::State&) { return demo->where(field.name).valid(); });
        // A short blink keeps the case short. The time-out is as long as the driver's bound while the
        // blink is watched, however slowly a busy machine answers, and short afterwards; each
        // setting starts it anew.
        const std::string watching = std::to_string(display_test::faultBound().count());
        ASSERT_EQ(demo->ask("caret 200 " + watching), "blinking=1 shown=1");
        Blink blink = watchBlink(*demo, field.name);
        EXPECT_GE(blink.changes, 3) << "the caret does not blink";
        // The caret is a line as tall as the text; a few pixels of difference would be noise.
        EXPECT_GE(blink.shownPixels - blink.hiddenPixels, 10);
        ASSERT_EQ(demo->ask("caret 200 1000"), "blinking=1 shown=1");
        EXPECT_EQ(demo->askUntil("caret", "blinking=0 shown=1"), "blinking=0 shown=1")
            << "the blink does not stop after its time-out";
        EXPECT_EQ(demo->ask("pixels " + std::to_string(kCaretColour) + " " + field.name),
                  std::to_string(blink.shownPixels))
            << "the caret is not shown after the blink stopped";
        EXPECT_EQ(demo->waitScreenMatches(), "same");
        demo->key({"End"});
        EXPECT_EQ(demo->askUntil("caret", "blinking=1 shown=1"), "blinking=1 shown=1")
            << "a key does not start the blink again";
    }
}

}  // namespace
