#pragma once

#include "tools/artwork/Canvas.h"

// Where everything sits on the launcher window, in pixels from its top-left
// corner. The window lays its controls out at these same places, so the
// pictures must match them exactly.
namespace artwork::layout {

constexpr int kWindowWidth = 806;
constexpr int kWindowHeight = 633;
// The window's outline cuts the top corners away in these first rows.
constexpr int kRoundedRows = 5;
constexpr float kCornerRadius = 7.5f;

constexpr Box kTitleStrip{0, 0, 806, 30};
constexpr Box kTitleText{35, 10, 720, 16};
// The embedded browser covers this area exactly.
constexpr Box kNewsPanel{3, 30, 800, 480};
constexpr Box kStatusStrip{10, 516, 661, 59};
constexpr Box kWordmark{302, 578, 368, 38};

constexpr Box kSystem{11, 6, 19, 20};
constexpr Box kMinimize{756, 4, 21, 21};
constexpr Box kExit{779, 4, 21, 21};
constexpr Box kPlay{679, 533, 105, 76};
constexpr Box kOptions{22, 580, 111, 33};
constexpr Box kRealm{139, 580, 111, 33};
constexpr Box kSupport{255, 580, 39, 33};

}  // namespace artwork::layout
