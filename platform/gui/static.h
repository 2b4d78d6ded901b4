#pragma once
// The static: text, group frames, boxes, lines, system icons and bitmaps from the resources.

#include <optional>

#include "platform/gui/window.h"

namespace host {

inline constexpr int kStaticText = 1;
inline constexpr int kStaticGroupBox = 2;
inline constexpr int kStaticSystemIcon = 4;
inline constexpr int kStaticBitmap = 5;
inline constexpr int kStaticRaisedBox = 12;
inline constexpr int kStaticRecessedBox = 13;
inline constexpr int kStaticPushButtonBase = 14;
inline constexpr int kStaticLine = 16;
inline constexpr int kStaticRecessedLine = 17;

// Text options.
inline constexpr int kTextCenter = 1;         // centred horizontally
inline constexpr int kTextVCenter = 4;        // vertically centred
inline constexpr int kTextWordBreak = 16385;  // several lines, word wrap, CR starts a line
inline constexpr int kTextMultiLine = 16384;  // several lines from the top-left corner

class Static : public Window {
public:
    const Class& classObject() const override;

    // Each answers the value before the call; a change repaints.
    int type(std::optional<int> v = {});
    int options(std::optional<int> v = {});
    bool autoSize(std::optional<bool> v = {});
    // Text for text and group statics; a resource number for bitmaps and system icons. A "&X"
    // mark draws X underlined ("&&" draws "&"); "~" is drawn as it stands.
    Value caption() const { return caption_; }
    bool setCaption(const Value& caption);

    // A text or group static without mouse slots lets the mouse through to what lies below it.
    bool mouseTransparent() const override;

protected:
    void drawLook(PS& ps) override;
    void created() override;

private:
    void drawText(PS& ps, const Rect& area);
    // The looks of the kinds that draw more than a background.
    void drawGroupBox(PS& ps, const Rect& all);
    void drawPicture(PS& ps, Size size);
    void drawLine(PS& ps, Size size);
    void fillBackground(PS& ps, const Rect& all);
    // The background of an owner-drawn part, on its first paint only.
    void fillOwnerDrawnOnce(PS& ps, const Rect& all);
    void applyAutoSize();

    int type_ = kStaticText;
    int options_ = 0;
    bool autoSize_ = false;
    Value caption_;
    bool ownerDrawnFilled_ = false;
};

// The text of a caption as drawn, and the 0-based position of the marked (underlined)
// character, or -1: "&Sichern" -> "Sichern", 0; "A&&B" -> "A&B", -1.
struct MarkedText {
    std::string text;
    int marked = -1;
};
MarkedText stripMark(const std::string& caption);

}  // namespace host
