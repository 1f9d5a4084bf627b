#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace artwork {

using Rgb8 = std::array<uint8_t, 3>;

// Chooses at most `maxColors` colours for a set of pixels by median cut and
// maps each pixel to its nearest palette entry. When the pixels hold no more
// colours than that, the palette is exactly those colours. The result depends
// only on the input, never on the order of hashing or memory addresses.
class ColorQuantizer {
public:
    ColorQuantizer(const std::vector<Rgb8>& pixels, std::size_t maxColors);

    const std::vector<Rgb8>& Palette() const { return palette_; }
    std::size_t Nearest(const Rgb8& color) const;

private:
    std::vector<Rgb8> palette_;
};

}  // namespace artwork
