#include "tools/artwork/SkinBuilder.h"

#include "tools/artwork/BackgroundPainter.h"
#include "tools/artwork/ButtonPainter.h"
#include "tools/artwork/EmblemPainter.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/JpegCodec.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/Ornaments.h"

namespace artwork {

namespace {

constexpr int kJpegQuality = 92;

const char* Suffix(Look look)
{
    if (look == Look::Hover) return "_hover.bmp";
    if (look == Look::Down) return "_down.bmp";
    return "_normal.bmp";
}

}  // namespace

SkinBuilder::SkinBuilder(const Theme& theme, const Layout& layout)
    : theme_(theme), layout_(layout), serifBold_(std::make_unique<Font>(theme.fontFolder + "/DejaVuSerif-Bold.ttf"))
{
}

SkinBuilder::~SkinBuilder() = default;

Skin SkinBuilder::Build() const
{
    const Ornaments ornaments(theme_);
    const EmblemPainter emblem(ornaments, *serifBold_);
    const ButtonPainter painter(ornaments, *serifBold_);
    const Canvas backdrop = BackgroundPainter(layout_, ornaments, emblem, *serifBold_).Paint();

    Skin skin;
    const auto add = [&](const std::string& name, Box place, Look look, Canvas picture) {
        skin.buttons.push_back(ButtonPicture{name + Suffix(look), place, std::move(picture)});
    };
    for (Look look : {Look::Normal, Look::Hover, Look::Down}) {
        add("btnPlay", layout_.play, look, painter.Play(backdrop.Crop(layout_.play), look));
        add("btnExit", layout_.exit, look, painter.Caption(backdrop.Crop(layout_.exit), CaptionGlyph::Close, look));
        add("btnMinimize", layout_.minimize, look,
            painter.Caption(backdrop.Crop(layout_.minimize), CaptionGlyph::Minimize, look));
        add("btnOptions", layout_.options, look, painter.Labelled(backdrop.Crop(layout_.options), "Options", look));
        add("btnRealm", layout_.realm, look, painter.Labelled(backdrop.Crop(layout_.realm), "Realm", look));
        add("btnSupport", layout_.support, look, painter.Support(backdrop.Crop(layout_.support), look));
        if (look == Look::Down) continue;  // the emblem has no pressed look
        Canvas system = backdrop.Crop(layout_.system);
        const Box place = layout_.system;
        emblem.Paint(system, place.w * 0.5f, place.h * 0.5f, place.w * 0.5f, look == Look::Hover);
        add("btnSystem", layout_.system, look, std::move(system));
    }

    Canvas composed = backdrop;
    for (const ButtonPicture& button : skin.buttons) {
        if (button.fileName.ends_with("_normal.bmp")) composed.Draw(button.picture, button.place.x, button.place.y);
    }
    skin.backgroundJpeg = EncodeJpeg(composed, kJpegQuality);
    skin.background = DecodeJpeg(skin.backgroundJpeg);
    for (ButtonPicture& button : skin.buttons) {
        const bool captionButton = button.fileName == "btnExit_normal.bmp" ||
                                   button.fileName == "btnMinimize_normal.bmp";
        if (captionButton) button.picture = skin.background.Crop(button.place);
    }

    // The sizes desktops ask for, up to the app grids' 256 pixels. The small
    // ones also come at the old displays' depths. 256 pixels is a PNG, as
    // icon files keep it, and so is 128: as bitmaps the two would be a third
    // of a megabyte, twice over in the Windows program (its icon group and
    // the copy the window reads).
    for (int size : kIconSizes) {
        const Canvas picture = emblem.Icon(size);
        if (size >= 128) {
            skin.icon.push_back(IconEntry{picture, 32, true});
            continue;
        }
        for (int bits : {8, 24, 32})
            if (bits == 32 || size <= 48) skin.icon.push_back(IconEntry{picture, bits});
    }
    return skin;
}

}  // namespace artwork
