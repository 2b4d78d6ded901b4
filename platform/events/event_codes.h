#pragma once
// The runtime's event numbers: host events are 0x100000 plus an offset, the library's own events
// the first user event number plus an offset.

namespace host::event {

constexpr int kKeyboard = 1048580;         // mp1 key code, mp2 nothing
constexpr int kLeftDown = 1048583;         // mp1 {x, y} in the receiver
constexpr int kRightDown = 1048585;        // mp1 {x, y}
constexpr int kLeftUp = 1048586;           // mp1 {x, y}
constexpr int kRightUp = 1048588;          // mp1 {x, y}
constexpr int kLeftClick = 1048589;        // after down and up
constexpr int kLeftDoubleClick = 1048592;  // mp1 {x, y}
constexpr int kMotion = 1048598;           // mp1 {x, y}
constexpr int kActivate = 1048609;
constexpr int kResize = 1048625;  // mp1 old size, mp2 new size
constexpr int kPaint = 1048626;
constexpr int kFocusGained = 1048628;
constexpr int kFocusLost = 1048629;
constexpr int kDisplayFocusGained = 1048630;
constexpr int kDisplayFocusLost = 1048631;
constexpr int kClose = 1048632;
constexpr int kItemSelected = 1048848;
constexpr int kItemMarked = 1048850;
constexpr int kSelection = 1048912;
constexpr int kSpinUp = 1048928;
constexpr int kSpinDown = 1048929;
constexpr int kDatabase = 1049600;

// The first user event number; the library numbers its own events from it.
constexpr int kUser = 134217728;

}  // namespace host::event
