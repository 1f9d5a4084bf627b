// The canvas: origin and clip, fills, outlines with solid and dashed pens,
// text cells and pictures at their natural size.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/Canvas.h"

namespace forms {
namespace {

using testing::Rgb;

// The colour is kept without alpha so it can be compared with Rgb. Board ORs in 0xFF000000 to fill
// the surface opaque.
constexpr std::uint32_t kBackground = 0x102030;

// A surface filled with kBackground and one canvas that is bound again on each Canvas call, so
// each test chooses its own origin and clip.
struct Board {
    explicit Board(int w = 40, int h = 30) : surface(w, h, 0xFF000000u | kBackground) {}
    // Binds with an origin and a clip given in surface pixels.
    TCanvas& Canvas(TPoint origin = {0, 0}, TRect clip = TRect{0, 0, 1000, 1000})
    {
        // The default 1000 x 1000 clip is larger than any board; the canvas cuts it to the
        // surface, as the "clip past the surface" case shows.
        canvas.Bind(&surface, origin, clip);
        return canvas;
    }
    // The bounding box of the pixels that differ from the background.
    TRect Painted() const
    {
        // Starts as an empty rect, so a board that nothing touched yields {}, as the "empty fill"
        // case expects.
        TRect box{};
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (Rgb(surface, x, y) != kBackground) box = UnionRects(box, TRect{x, y, x + 1, y + 1});
        return box;
    }
    TSurface surface;
    TCanvas canvas;
};

TEST(CanvasFill, OriginAndClipDecideWhereTheBrushLands)
{
    struct Case {
        const char* what;
        TPoint origin;
        TRect clip;
        TRect fill;
        TRect expected;
    };
    // The origin shifts logical coordinates onto the surface, while the clip stays in surface
    // pixels. With origin {10,10}, the fill {-3,-2,1,1} lands on {7,8,11,11}. With origin {10,5},
    // the fill {-5,-5,20,20} becomes {5,0,30,25} and is cut to the clip {10,5,12,7}. A zero-width
    // fill paints nothing.
    const Case cases[] = {
        {"plain", {0, 0}, {0, 0, 40, 30}, {2, 3, 6, 8}, {2, 3, 6, 8}},
        {"origin moves the fill", {10, 5}, {0, 0, 40, 30}, {0, 0, 4, 4}, {10, 5, 14, 9}},
        {"clip cuts the fill", {10, 5}, {10, 5, 12, 7}, {-5, -5, 20, 20}, {10, 5, 12, 7}},
        {"negative logical coordinates", {10, 10}, {0, 0, 40, 30}, {-3, -2, 1, 1}, {7, 8, 11, 11}},
        {"clip past the surface", {0, 0}, {30, 20, 100, 100}, {0, 0, 100, 100}, {30, 20, 40, 30}},
        {"empty fill", {0, 0}, {0, 0, 40, 30}, {5, 5, 5, 9}, {}},
    };
    for (const Case& c : cases) {
        Board board;
        TCanvas& canvas = board.Canvas(c.origin, c.clip);
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect(c.fill);
        EXPECT_EQ(board.Painted(), c.expected) << c.what;
    }
}

TEST(CanvasFill, ClearBrushAndUnboundCanvasDrawNothing)
{
    // With a clear brush and a clear pen, neither a fill nor a rectangle touches a pixel.
    Board board;
    TCanvas& canvas = board.Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psClear);
    canvas.FillRect({0, 0, 40, 30});
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_TRUE(board.Painted().Empty());

    // A canvas with no surface must ignore every drawing call without failing, and Pixel reads 0.
    TCanvas unbound;
    unbound.FillRect({0, 0, 10, 10});
    unbound.Rectangle(0, 0, 10, 10);
    unbound.TextOut(0, 0, "x");
    unbound.Draw(0, 0, *testing::SolidBitmap(3, 3, 0xFF0000));
    EXPECT_EQ(unbound.Pixel(0, 0), 0u);
}

TEST(CanvasFill, SystemColoursResolve)
{
    // System colours such as clBtnFace resolve to fixed RGB values. ColorToPixel also adds the
    // opaque alpha byte.
    EXPECT_EQ(ColorToRGB(clWhite), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clGray), 0x808080);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
    // TColor is blue-green-red; a surface pixel is red-green-blue.
    EXPECT_EQ(ColorToPixel(clRed), 0xFFFF0000u);
    EXPECT_EQ(PixelToColor(0xFF0000FFu), clBlue);
}

TEST(CanvasRectangle, SolidPenOutlinesAndBrushFillsInside)
{
    Board board;
    TCanvas& canvas = board.Canvas();
    canvas.Pen().SetColor(clWhite);
    canvas.Brush().SetColor(clRed);
    // The pen paints the outermost columns 2 and 7 and rows 2 and 5; the brush fills only the
    // pixels inside them.
    canvas.Rectangle(2, 2, 8, 6);  // right and bottom exclusive
    EXPECT_EQ(board.Painted(), (TRect{2, 2, 8, 6}));
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(Rgb(board.surface, x, 2), 0xFFFFFFu);
        EXPECT_EQ(Rgb(board.surface, x, 5), 0xFFFFFFu);
    }
    EXPECT_EQ(Rgb(board.surface, 2, 4), 0xFFFFFFu);
    EXPECT_EQ(Rgb(board.surface, 7, 4), 0xFFFFFFu);
    EXPECT_EQ(Rgb(board.surface, 3, 3), 0xFF0000u);
    EXPECT_EQ(Rgb(board.surface, 6, 4), 0xFF0000u);
}

TEST(CanvasRectangle, DashedPenLeavesGapsInTheBrushColourOrUntouched)
{
    // The dash starts at x = 0 with 18 pen pixels and then 6 gap pixels. A solid brush paints the
    // gaps and the interior grey; a clear brush leaves both as the background.
    for (bool solidBrush : {true, false}) {
        Board board(60, 10);
        TCanvas& canvas = board.Canvas();
        canvas.Pen().SetStyle(psDash);
        canvas.Pen().SetColor(clWhite);
        canvas.Brush().SetColor(clGray);
        canvas.Brush().SetStyle(solidBrush ? bsSolid : bsClear);
        canvas.Rectangle(0, 0, 60, 10);
        // Along the top edge: 18 pen pixels, 6 gap pixels, and again.
        std::string top;
        for (int x = 0; x < 30; ++x) {
            const std::uint32_t p = Rgb(board.surface, x, 0);
            top += p == 0xFFFFFFu ? 'W' : p == 0x808080u ? 'g' : '.';
        }
        const std::string gap = solidBrush ? "gggggg" : "......";
        EXPECT_EQ(top, std::string(18, 'W') + gap + std::string(6, 'W')) << "solid brush " << solidBrush;
        EXPECT_EQ(Rgb(board.surface, 5, 5), solidBrush ? 0x808080u : kBackground);
    }
}

TEST(CanvasLines, LineToLeavesOutTheEndPoint)
{
    Board board;
    TCanvas& canvas = board.Canvas();
    canvas.Pen().SetColor(clWhite);
    // From (1,1) to (6,1) only x = 1 to 5 are painted. The pen position still moves to (6,1), so
    // the next LineTo starts there.
    canvas.MoveTo(1, 1);
    canvas.LineTo(6, 1);
    EXPECT_EQ(board.Painted(), (TRect{1, 1, 6, 2}));
    EXPECT_EQ(canvas.PenPos(), (TPoint{6, 1}));
}

TEST(CanvasText, TextCellStartsAtThePointAndFillsWithASolidBrush)
{
    Board board(80, 30);
    // The origin is {10,5}, so the text cell starts at surface (10,5). The ink may reach one pixel
    // past the measured width.
    TCanvas& canvas = board.Canvas({10, 5}, {0, 0, 80, 30});
    canvas.Font().SetColor(clWhite);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(0, 0, "Hg");
    const TRect ink = board.Painted();
    const int height = canvas.TextHeight("Hg");
    const int width = canvas.TextWidth("Hg");
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + width + 1);
    EXPECT_LE(ink.bottom, 5 + height);
    EXPECT_GT(ink.Height(), 8) << "capital and descender span most of the cell";
    // PenPos stays in logical coordinates and moves right by the text width after TextOut.
    EXPECT_EQ(canvas.PenPos(), (TPoint{width, 0}));

    Board opaque(80, 30);
    TCanvas& c2 = opaque.Canvas();
    c2.Brush().SetColor(clRed);
    c2.TextOut(3, 4, "Hg");
    // A solid brush fills exactly the measured TextWidth x TextHeight cell at (3,4), with the
    // glyphs inside it.
    EXPECT_EQ(opaque.Painted(), (TRect{3, 4, 3 + width, 4 + height}));
}

TEST(CanvasText, ClipCutsGlyphs)
{
    Board board(80, 30);
    TCanvas& canvas = board.Canvas({0, 0}, {0, 0, 12, 30});
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(clWhite);
    // Eight wide glyphs run past the clip, and the ink must stop at column 11, cutting a glyph
    // partway.
    canvas.TextOut(0, 0, "WWWWWWWW");
    EXPECT_EQ(board.Painted().right, 12);
}

TEST(CanvasText, BoldAndSizeChooseTheBakedFace)
{
    TCanvas canvas;
    // A height of -11 regular, then bold, then bold at -12: each step must widen the same text.
    // The cell height for the last face is 15.
    canvas.Font().SetHeight(-11);
    const int regular = canvas.TextWidth("Tolvendrik");
    canvas.Font().SetStyle(fsBold);
    const int bold = canvas.TextWidth("Tolvendrik");
    canvas.Font().SetHeight(-12);
    const int bold12 = canvas.TextWidth("Tolvendrik");
    EXPECT_LT(regular, bold);
    EXPECT_LT(bold, bold12);
    EXPECT_EQ(canvas.TextHeight("x"), 15);
}

TEST(CanvasDraw, PictureAtNaturalSizeCutByTheClip)
{
    Board board;
    // The origin {5,5} plus Draw(3,3) puts the 10 x 10 picture at surface {8,8,18,18}, unscaled.
    // The clip {5,5,12,12} leaves {8,8,12,12}.
    TCanvas& canvas = board.Canvas({5, 5}, {5, 5, 12, 12});
    canvas.Draw(3, 3, *testing::SolidBitmap(10, 10, 0x00FF00));
    EXPECT_EQ(board.Painted(), (TRect{8, 8, 12, 12}));
    EXPECT_EQ(Rgb(board.surface, 8, 8), 0x00FF00u);
}

}  // namespace
}  // namespace forms
