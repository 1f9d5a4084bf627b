#pragma once

#include <string_view>

#include "tools/artwork/Canvas.h"

namespace artwork {

// Where the window's controls sit, in pixels from its top-left corner. They
// are read from the window's stored description (ui/MainForm.dfm), the same
// text the launcher lays its controls out from, so the pictures land exactly
// where the controls are.
struct Layout {
    int windowWidth = 0;
    int windowHeight = 0;
    Box titleText;  // the title label, drawn white over the strip at run time
    Box newsPanel;  // the embedded browser covers this area exactly
    Box system;
    Box minimize;
    Box exit;
    Box play;
    Box options;
    Box realm;
    Box support;
};

// Reads the layout from the text of a stored description; throws when the
// text does not parse or lacks one of the controls.
Layout ReadLayout(std::string_view formText);

// What only the pictures know: no control sits on these.
namespace layout {

// The window's outline cuts the top corners away in these first rows.
constexpr int kRoundedRows = 5;
constexpr float kCornerRadius = 7.5f;

constexpr Box kStatusStrip{10, 516, 661, 59};
constexpr Box kWordmark{302, 578, 368, 38};

}  // namespace layout

}  // namespace artwork
