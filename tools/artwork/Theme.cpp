/*
 * Derives shades from the theme's colours: Gold blends five stops built from the accent, and Stone
 * scales the base colour.
 */
#include "tools/artwork/Theme.h"

#include <algorithm>

namespace artwork {

Color Theme::Gold(float t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    struct Stop {
        float at;
        Color color;
    };
    const Stop stops[] = {
        {0.00f, Scale(accent, 0.22f)},   {0.35f, Scale(accent, 0.62f)},   {0.62f, accent},
        {0.82f, Lighten(accent, 0.38f)}, {1.00f, Lighten(accent, 0.78f)},
    };
    for (size_t i = 1; i < std::size(stops); ++i) {
        if (t <= stops[i].at) {
            // Example: t = 0.5 lies between 0.35 and 0.62, so local = 0.15 / 0.27 ≈ 0.56 toward
            // the plain accent.
            const float local = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(stops[i - 1].color, stops[i].color, local);
        }
    }
    return stops[std::size(stops) - 1].color;
}

Color Theme::Stone(float light) const { return Scale(base, light); }

}  // namespace artwork
