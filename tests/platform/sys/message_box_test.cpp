/*
 * Checks where message boxes end up: a recorder takes them while it lives, the sink set before it
 * takes over again afterwards, and with no sink they go to standard error.
 */
#include "platform/sys/message_box.h"

#include <gtest/gtest.h>

#include "platform/core/literal.h"

TEST(MessageBox, ARecorderCapturesBoxesInOrderAndRestoresTheSinkBefore) {
    std::vector<std::string> outer;
    host::setMessageBoxSink([&](const std::string& text, const std::string&) { outer.push_back(text); });
    {
        host::MessageBoxRecorder recorder;
        host::messageBox("Kann Datei nicht finden! <A.TXT>", "Fehler");
        host::messageBox("zwei", "Titel");
        auto boxes = recorder.boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Kann Datei nicht finden! <A.TXT>");
        EXPECT_EQ(boxes[0].title, "Fehler");
        EXPECT_EQ(boxes[1].text, "zwei");
        recorder.clear();
        EXPECT_TRUE(recorder.boxes().empty());
    }
    host::messageBox("drei", "Titel");
    EXPECT_EQ(outer, std::vector<std::string>{"drei"});
    // The sink holds outer by reference, so it must be taken out before outer is destroyed; the
    // next test also relies on none being set.
    host::setMessageBoxSink({});
}

TEST(MessageBox, WithoutASinkTheBoxGoesToStandardErrorInUtf8) {
    testing::internal::CaptureStderr();
    host::messageBox("Kann Datei nicht öffnen!"_cp, "Fehler");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler: Kann Datei nicht öffnen!\n");
}
