#pragma once

#include <string>
#include <string_view>

#include "tools/artwork/Mask.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace artwork {

// Rendered text: a coverage mask and where the pen started on the baseline.
struct TextMask {
    Mask mask;
    int originX = 0;
    int baselineY = 0;
};

// One TrueType font file, rendered with FreeType. Owns its FreeType library
// and face; neither can be shared, so copying is not allowed.
class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Renders UTF-8 text at `pixelSize` (the em size in pixels) with
    // `tracking` extra pixels between letters, leaving `padding` empty pixels
    // around it for glows and shadows.
    TextMask Render(std::string_view utf8, float pixelSize, float tracking = 0.0f, int padding = 6) const;
    // The height of a capital letter at `pixelSize`, for centring by the caps.
    int CapHeight(float pixelSize) const;

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};

// Capitals for the wordmark and the emblem (tools/artwork/Capitals.h).
std::string ToUpper(std::string_view utf8);

}  // namespace artwork
