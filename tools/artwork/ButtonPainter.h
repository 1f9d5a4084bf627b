#pragma once

#include <string>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/Ornaments.h"

namespace artwork {

// The three looks of a picture button.
enum class Look { Normal, Hover, Down };

enum class CaptionGlyph { Close, Minimize };

// Draws the faces of the launcher's buttons. Each face is painted over the
// piece of background that lies under the button (`backdrop`), because the
// button pictures are opaque and their rounded corners must show the window
// around them.
class ButtonPainter {
public:
    ButtonPainter(const Ornaments& ornaments, const Font& serifBold);

    Canvas Play(const Canvas& backdrop, Look look) const;
    // Options and Realm: a word in a gold-framed strip.
    Canvas Labelled(const Canvas& backdrop, const std::string& label, Look look) const;
    Canvas Support(const Canvas& backdrop, Look look) const;
    // Minimise and close: a glyph on a red square.
    Canvas Caption(const Canvas& backdrop, CaptionGlyph glyph, Look look) const;

private:
    // The gold frame and blue face shared by Options, Realm and Support.
    void PaintPlaque(Canvas& canvas, Look look) const;

    const Ornaments& ornaments_;
    const Font& serifBold_;
};

}  // namespace artwork
