#pragma once
// The scroll bar. User actions move the slider first and then evaluate the scroll slot with
// ({position, command}, nothing, bar): a click on an arrow sends 1 or 2, a click beside the
// slider 3 or 4, dragging the slider 5 while it moves and 6 on release; every action ends with 7
// and the final position, the one command on which content should move. setData() clamps to the
// range and never evaluates the slot.

#include <array>
#include <optional>

#include "platform/gui/window.h"

namespace host {

inline constexpr int kScrollHorizontal = 1;
inline constexpr int kScrollVertical = 2;

inline constexpr int kScrollLineBack = 1;
inline constexpr int kScrollLineForward = 2;
inline constexpr int kScrollPageBack = 3;
inline constexpr int kScrollPageForward = 4;
inline constexpr int kScrollSliderMoving = 5;
inline constexpr int kScrollSliderReleased = 6;
inline constexpr int kScrollEnded = 7;

namespace event {
// The scroll bar's notification (mp1 {position, command}); the runtime gives it no number of its
// own, so the platform picks one outside the others.
constexpr int kScroll = 1048672;
}  // namespace event

class ScrollBar : public Window {
public:
    const Class& classObject() const override;

    int type(std::optional<int> v = {});
    // {min, max}; answers the range before the call.
    std::array<double, 2> setRange(std::array<double, 2> range);
    std::array<double, 2> range() const { return range_; }
    // Moves the slider, clamped to the range; answers the position before.
    double setData(double position);
    double getData() const { return position_; }
    // Positions one page moves (and the slider's share of the track); 0: a tenth of the range.
    double pageSize(std::optional<double> v = {});

    void handleEvent(int code, const Value& mp1, const Value& mp2) override;
    bool nativeMouse(MouseAction action, int button, PointF local) override;

protected:
    // Whether an arrow or a click beside the slider moves the slider itself (a bar a host part
    // works with); the bars of the program leave that to the program, as the native bar does.
    virtual bool stepsItself() const { return false; }
    void drawLook(PS& ps) override;

private:
    // Track geometry along the bar's axis, from the "back" end: positions grow rightwards, and
    // downwards on a vertical bar.
    double along(PointF local) const;
    double length() const;
    double thickness() const;
    double page() const;
    double sliderLength() const;
    double sliderStart() const;
    void notify(int command);

    int type_ = kScrollVertical;
    std::array<double, 2> range_{0, 100};
    double position_ = 0;
    double pageSize_ = 0;
    bool dragging_ = false;
    double dragOffset_ = 0;
};

}  // namespace host
