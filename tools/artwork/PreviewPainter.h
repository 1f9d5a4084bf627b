#pragma once

#include <string>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/SkinBuilder.h"
#include "tools/artwork/Theme.h"

namespace artwork {

// A picture for people, not for the launcher: the window as it will look
// (background, normal buttons, the rounded top corners and a sample title),
// and below it every button's hover and pressed looks and the icon sizes.
class PreviewPainter {
public:
    PreviewPainter(const Theme& theme, const Layout& layout, std::string sampleTitle);

    Canvas Paint(const Skin& skin) const;

private:
    const Theme& theme_;
    const Layout& layout_;
    std::string sampleTitle_;
};

}  // namespace artwork
