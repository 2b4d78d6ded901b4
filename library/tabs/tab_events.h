#pragma once
// The application events the tab classes post to each other.

#include "platform/events/event_codes.h"

constexpr int kRiderRedraw = host::event::kUser + 3;
constexpr int kPageShown = host::event::kUser + 4;
constexpr int kRiderDeactivate = host::event::kUser + 5;
constexpr int kRiderFocus = host::event::kUser + 6;
constexpr int kTabFocus = host::event::kUser + 9;
