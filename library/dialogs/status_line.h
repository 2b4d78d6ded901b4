#pragma once
// The status bar (bars/vkStatusBar.h) as the dialogs and controls below it show a message on it: it
// derives from this, and they ask through it.

#include "platform/core/value.h"

class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Shows the text for nTime hundredths (the bar's default when none), with the tone; lKeepColor
    // keeps the colour the message area has. Without a text the standing text shows again.
    virtual void SetMessage(const host::Value& cText, const host::Value& nTime, const host::Value& lTone,
                            const host::Value& lKeepColor) = 0;
    // SetMessage in the colour nColor.
    virtual void SetMessageEx(const host::Value& cText, const host::Value& nColor, const host::Value& nTime,
                              const host::Value& lTone) = 0;
};
