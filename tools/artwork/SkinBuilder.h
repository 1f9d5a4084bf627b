#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/IconEncoder.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/Theme.h"

namespace artwork {

// One button picture and where its button sits on the window.
struct ButtonPicture {
    std::string fileName;
    Box place;
    Canvas picture;
};

// The sizes of the program icon, largest first: the window's and the
// desktop's (16 to 256 pixels in the icon theme).
inline constexpr int kIconSizes[] = {256, 128, 64, 48, 32, 24, 16};

// Everything the launcher's skin is made of.
struct Skin {
    std::vector<uint8_t> backgroundJpeg;
    Canvas background;  // the JPEG as the launcher will decode it
    std::vector<ButtonPicture> buttons;
    std::vector<IconEntry> icon;
};

class Font;

// Paints the skin for a theme. The background is painted with every
// button's normal face in place, so the window looks whole under and around
// its buttons; the close and minimise buttons' normal pictures are then cut
// from the decoded JPEG, so they match the background to the pixel.
class SkinBuilder {
public:
    SkinBuilder(const Theme& theme, const Layout& layout);
    ~SkinBuilder();

    Skin Build() const;

private:
    const Theme& theme_;
    const Layout& layout_;
    std::unique_ptr<Font> serifBold_;
};

}  // namespace artwork
