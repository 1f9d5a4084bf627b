/*
 * Reduces pixel colours to a palette by median cut and finds the closest palette entry for a
 * colour. The constructor either keeps the sorted distinct colours or repeatedly splits the box
 * with the widest channel spread at its median. It stops when maxColors boxes exist or no box can
 * be split, and each box's rounded mean becomes one palette entry. Nearest then searches that
 * palette by squared RGB distance.
 */
#include "tools/artwork/ColorQuantizer.h"

#include <algorithm>
#include <limits>

namespace artwork {

namespace {

struct ColorBox {
    std::vector<Rgb8> colors;  // with repeats, so busy colours weigh more

    // Picks the channel with the largest max-minus-min spread; on a tie the lower channel wins,
    // red before green before blue.
    int Channel() const
    {
        int best = 0;
        int bestRange = -1;
        for (int c = 0; c < 3; ++c) {
            const auto [lo, hi] = std::minmax_element(colors.begin(), colors.end(),
                                                      [c](const Rgb8& a, const Rgb8& b) { return a[c] < b[c]; });
            const int range = (*hi)[c] - (*lo)[c];
            if (range > bestRange) {
                bestRange = range;
                best = c;
            }
        }
        return best;
    }

    int Range() const
    {
        const int c = Channel();
        const auto [lo, hi] = std::minmax_element(colors.begin(), colors.end(),
                                                  [c](const Rgb8& a, const Rgb8& b) { return a[c] < b[c]; });
        return (*hi)[c] - (*lo)[c];
    }

    Rgb8 Mean() const
    {
        unsigned long sum[3] = {0, 0, 0};
        for (const Rgb8& color : colors) {
            for (int c = 0; c < 3; ++c) sum[c] += color[c];
        }
        Rgb8 mean{};
        // Adding half the count before dividing rounds to nearest, so values 1 and 2 average to 2.
        for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint8_t>((sum[c] + colors.size() / 2) / colors.size());
        return mean;
    }
};

}  // namespace

ColorQuantizer::ColorQuantizer(const std::vector<Rgb8>& pixels, size_t maxColors)
{
    std::vector<Rgb8> distinct = pixels;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // When there are few enough colours they are kept exactly, in sorted order.
    if (distinct.size() <= maxColors) {
        palette_ = distinct;
        return;
    }

    std::vector<ColorBox> boxes{ColorBox{pixels}};
    while (boxes.size() < maxColors) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const ColorBox& a, const ColorBox& b) { return a.Range() < b.Range(); });
        // A widest range of 0 means every box holds a single colour, so further splits cannot
        // separate anything.
        if (widest->Range() == 0) break;
        const int c = widest->Channel();
        std::vector<Rgb8> colors = std::move(widest->colors);
        // Colours that tie in the chosen channel are ordered by the whole colour, so the split,
        // and with it the palette, is reproducible.
        std::sort(colors.begin(), colors.end(), [c](const Rgb8& a, const Rgb8& b) {
            if (a[c] != b[c]) return a[c] < b[c];
            return a < b;
        });
        // Split at the median, moved off a run of equal values so that both
        // halves differ in the chosen channel.
        size_t split = colors.size() / 2;
        while (split < colors.size() && colors[split][c] == colors[split - 1][c]) ++split;
        // If the forward search ran off the end, the cut moves backward instead. For example,
        // channel values 10, 20, 20, 20 move the cut from 2 to 1. A range above 0 means one of the
        // two searches finds a change.
        if (split == colors.size()) {
            split = colors.size() / 2;
            while (split > 0 && colors[split][c] == colors[split - 1][c]) --split;
        }
        widest->colors.assign(colors.begin(), colors.begin() + split);
        boxes.push_back(ColorBox{std::vector<Rgb8>(colors.begin() + split, colors.end())});
    }
    for (const ColorBox& box : boxes) palette_.push_back(box.Mean());
}

size_t ColorQuantizer::Nearest(const Rgb8& color) const
{
    size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette_.size(); ++i) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = static_cast<int>(color[c]) - palette_[i][c];
            distance += d * d;
        }
        // The strict comparison sends ties to the earliest palette entry.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace artwork
