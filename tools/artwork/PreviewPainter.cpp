/*
 * Paints one preview picture. The top shows the skin's window: its background, the normal button
 * pictures and a sample title, clipped to the window outline, on a gradient with a shadow. Below
 * it come groups of button looks and icon sizes, each captioned. Paint collects the groups and
 * lays them into rows as wide as the window, which fixes the height, before it draws anything. The
 * fonts are loaded from the theme's folder on each call.
 */
#include "tools/artwork/PreviewPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/artwork/Font.h"
#include "tools/artwork/Geometry.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/Ornaments.h"

namespace artwork {

namespace {

using namespace layout;

constexpr int kMargin = 28;
constexpr int kGap = 22;
constexpr int kPictureGap = 8;
constexpr int kCaptionHeight = 22;

// One group of pictures shown side by side with a caption under them.
struct Group {
    std::string caption;
    std::vector<const Canvas*> pictures;
    int Width() const
    {
        int w = 0;
        for (const Canvas* p : pictures) w += p->Width() + kPictureGap;
        // The pictures' widths plus the gaps between them; a group with no pictures gives -8.
        return w - kPictureGap;
    }
    int Height() const
    {
        int h = 0;
        for (const Canvas* p : pictures) h = std::max(h, p->Height());
        return h;
    }
};

// The launcher's window outline: a rounded rectangle one pixel wider than
// the window with a 15 × 15 corner ellipse, joined with the full-width
// rectangle from row 5 down.
bool InsideWindow(int x, int y, int windowWidth)
{
    // Only the first kRoundedRows rows can fall outside.
    if (y >= kRoundedRows) return true;
    const float radius = kCornerRadius;
    const float px = x + 0.5f;
    const float py = y + 0.5f;
    const float right = windowWidth + 1.0f;
    float cx = px;
    // Clamping cx makes each corner a circle of radius 7.5 at (7.5, 7.5) or its mirror. Pixel (0,
    // 0) is 7 away each way, and 98 > 56.25, so it is outside.
    if (px < radius) cx = radius;
    if (px > right - radius) cx = right - radius;
    const float dx = px - cx;
    const float dy = py - radius;
    return py >= radius || dx * dx + dy * dy <= radius * radius;
}

}  // namespace

PreviewPainter::PreviewPainter(const Theme& theme, const Layout& layout, std::string sampleTitle)
    : theme_(theme), layout_(layout), sampleTitle_(std::move(sampleTitle))
{
}

Canvas PreviewPainter::Paint(const Skin& skin) const
{
    const Font sans(theme_.fontFolder + "/DejaVuSans.ttf");
    const Font sansBold(theme_.fontFolder + "/DejaVuSans-Bold.ttf");

    const auto find = [&](const std::string& name) -> const Canvas* {
        for (const ButtonPicture& b : skin.buttons) {
            if (b.fileName == name) return &b.picture;
        }
        return nullptr;
    };
    std::vector<Group> groups;
    for (const char* name :
         {"btnPlay", "btnOptions", "btnRealm", "btnSupport", "btnMinimize", "btnExit", "btnSystem"}) {
        // `name + 3` drops the "btn" prefix: "btnPlay" gives "Play: normal, hover, pressed".
        Group group{std::string(name + 3) + ": normal, hover, pressed", {}};
        for (const char* look : {"_normal.bmp", "_hover.bmp", "_down.bmp"}) {
            if (const Canvas* p = find(std::string(name) + look)) group.pictures.push_back(p);
        }
        // Missing looks are skipped; a group with two pictures is retitled.
        if (group.pictures.size() == 2) group.caption = std::string(name + 3) + ": normal, hover";
        groups.push_back(group);
    }
    // Each size once, at full colour.
    Group icons{"Icon: 256, 128, 64, 48, 32, 24, 16", {}};
    for (const IconEntry& entry : skin.icon)
        if (entry.bitsPerPixel == 32) icons.pictures.push_back(&entry.picture);
    groups.push_back(icons);

    // Lay the groups out in rows under the window.
    const int contentWidth = layout_.windowWidth;
    struct Spot {
        int x, y;
    };
    std::vector<Spot> spots;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const Group& g : groups) {
        // A group is as wide as its pictures or its 11-pixel caption, whichever is wider.
        const int w = std::max(g.Width(), sans.Render(g.caption, 11.0f, 0.0f, 0).mask.Width());
        // Starts a new row when the group would pass the window width, unless it is first in its
        // row, so an oversized group is still placed.
        if (x > 0 && x + w > contentWidth) {
            x = 0;
            // The next row starts below the tallest pictures of this row, their captions and a
            // gap.
            y += rowHeight + kCaptionHeight + kGap;
            rowHeight = 0;
        }
        spots.push_back(Spot{x, y});
        x += w + kGap;
        rowHeight = std::max(rowHeight, g.Height());
    }
    // Leaves 34 pixels below the window for the heading.
    const int groupsTop = kMargin + layout_.windowHeight + 34;
    const int height = groupsTop + y + rowHeight + kCaptionHeight + kMargin;
    const int width = layout_.windowWidth + 2 * kMargin;

    Canvas preview(width, height, Color{0, 0, 0, 1});
    preview.Fill(
        Box{0, 0, width, height}, [](float, float) { return 1.0f; },
        [&](float, float py) { return Mix(Rgb(0x26262d), Rgb(0x141418), py / height); });
    const Ornaments ornaments(theme_);
    ornaments.Shadow(preview,
                     Frame{kMargin, kMargin, static_cast<float>(kMargin + layout_.windowWidth),
                           static_cast<float>(kMargin + layout_.windowHeight)},
                     8.0f, 14.0f, 0.7f, 5.0f);

    Canvas window = skin.background;
    for (const ButtonPicture& b : skin.buttons) {
        // Only the normal look of each button goes on the window, at its place from the skin.
        if (b.fileName.ends_with("_normal.bmp")) window.Draw(b.picture, b.place.x, b.place.y);
    }
    // The title as the launcher draws it at run time: white, bold, 12 pixels.
    const TextMask title = sansBold.Render(sampleTitle_, 12.0f, 0.0f, 0);
    const Box titleText = layout_.titleText;
    // The title's left edge goes one pixel inside the label box, with its baseline 12 pixels below
    // the label's top.
    title.mask.PaintOnto(window, titleText.x - title.originX + 1, titleText.y + 12 - title.baselineY, [](float, float) {
        return Color{1, 1, 1, 1};
    });
    // Pixels outside the window outline become transparent black before the window is drawn into
    // the preview.
    window.Apply([this](Color c, int wx, int wy) {
        return InsideWindow(wx, wy, layout_.windowWidth) ? c : Color{0, 0, 0, 0};
    });
    preview.Draw(window, kMargin, kMargin);

    const TextMask heading = sansBold.Render("Hover and pressed looks", 12.0f, 0.0f, 0);
    // The heading's baseline sits 6 pixels above the first row of groups.
    heading.mask.PaintOnto(preview, kMargin - heading.originX, groupsTop - 12 - heading.baselineY + 6,
                           [](float, float) { return Rgb(0xb8b8c4); });
    for (size_t i = 0; i < groups.size(); ++i) {
        int px = kMargin + spots[i].x;
        const int py = groupsTop + spots[i].y;
        for (const Canvas* p : groups[i].pictures) {
            preview.Draw(*p, px, py);
            px += p->Width() + kPictureGap;
        }
        const TextMask caption = sans.Render(groups[i].caption, 11.0f, 0.0f, 0);
        // Each caption's baseline is 15 pixels below the tallest picture of its group.
        caption.mask.PaintOnto(preview, kMargin + spots[i].x - caption.originX,
                               py + groups[i].Height() + 15 - caption.baselineY,
                               [](float, float) { return Rgb(0x9a9aa8); });
    }
    return preview;
}

}  // namespace artwork
