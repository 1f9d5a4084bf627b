#pragma once

#include "tools/artwork/Canvas.h"
#include "tools/artwork/EmblemPainter.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/Ornaments.h"

namespace artwork {

// The window's skin without the button faces: the title strip, the gold
// frame around the news panel, the stone band below it with its recessed
// status strip, the Play socket, the wordmark and the runes. The buttons'
// own pictures are painted over this, and so is the finished background.
class BackgroundPainter {
public:
    BackgroundPainter(const Layout& layout, const Ornaments& ornaments, const EmblemPainter& emblem,
                      const Font& serifBold);

    Canvas Paint() const;

private:
    void PaintStone(Canvas& canvas) const;
    void PaintTitleStrip(Canvas& canvas) const;
    void PaintNewsPanel(Canvas& canvas) const;
    void PaintFrame(Canvas& canvas) const;
    void PaintLowerBand(Canvas& canvas) const;
    void PaintSockets(Canvas& canvas) const;
    void PaintWordmark(Canvas& canvas) const;
    void PaintRunes(Canvas& canvas) const;

    const Layout& layout_;
    const Ornaments& ornaments_;
    const EmblemPainter& emblem_;
    const Font& serifBold_;
};

}  // namespace artwork
