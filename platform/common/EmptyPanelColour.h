// The colour of the news panel while it has no page, on every system: dark
// like the frame around the panel, so that a page still loading, or a server
// that cannot be reached, leaves a quiet empty panel rather than a white
// block.
#pragma once

namespace platform {

struct PanelColour {
    int red, green, blue;
};
inline constexpr PanelColour kEmptyPanelColour{15, 13, 10};

}  // namespace platform
