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

using namespace layout;

constexpr int kJpegQuality = 92;

const char* Suffix(Look look) {
    if (look == Look::Hover) return "_hover.bmp";
    if (look == Look::Down) return "_down.bmp";
    return "_normal.bmp";
}

}  // namespace

SkinBuilder::SkinBuilder(const Theme& theme)
    : theme_(theme), serifBold_(std::make_unique<Font>(theme.fontFolder + "/DejaVuSerif-Bold.ttf")) {}

SkinBuilder::~SkinBuilder() = default;

Skin SkinBuilder::Build() const {
    const Ornaments ornaments(theme_);
    const EmblemPainter emblem(ornaments, *serifBold_);
    const ButtonPainter painter(ornaments, *serifBold_);
    const Canvas backdrop = BackgroundPainter(ornaments, emblem, *serifBold_).Paint();

    Skin skin;
    const auto add = [&](const std::string& name, Box place, Look look, Canvas picture) {
        skin.buttons.push_back(ButtonPicture{name + Suffix(look), place, std::move(picture)});
    };
    for (Look look : {Look::Normal, Look::Hover, Look::Down}) {
        add("btnPlay", kPlay, look, painter.Play(backdrop.Crop(kPlay), look));
        add("btnExit", kExit, look, painter.Caption(backdrop.Crop(kExit), CaptionGlyph::Close, look));
        add("btnMinimize", kMinimize, look, painter.Caption(backdrop.Crop(kMinimize), CaptionGlyph::Minimize, look));
        add("btnOptions", kOptions, look, painter.Labelled(backdrop.Crop(kOptions), "Options", look));
        add("btnRealm", kRealm, look, painter.Labelled(backdrop.Crop(kRealm), "Realm", look));
        add("btnSupport", kSupport, look, painter.Support(backdrop.Crop(kSupport), look));
        if (look == Look::Down) continue;  // the emblem has no pressed look
        Canvas system = backdrop.Crop(kSystem);
        emblem.Paint(system, kSystem.w * 0.5f, kSystem.h * 0.5f, kSystem.w * 0.5f, look == Look::Hover);
        add("btnSystem", kSystem, look, std::move(system));
    }

    Canvas composed = backdrop;
    for (const ButtonPicture& button : skin.buttons) {
        if (button.fileName.ends_with("_normal.bmp")) composed.Draw(button.picture, button.place.x, button.place.y);
    }
    skin.backgroundJpeg = EncodeJpeg(composed, kJpegQuality);
    skin.background = DecodeJpeg(skin.backgroundJpeg);
    for (ButtonPicture& button : skin.buttons) {
        const bool captionButton = button.fileName == "btnExit_normal.bmp" || button.fileName == "btnMinimize_normal.bmp";
        if (captionButton) button.picture = skin.background.Crop(button.place);
    }

    for (int size : {48, 32, 16}) {
        const Canvas picture = emblem.Icon(size);
        for (int bits : {8, 24, 32}) skin.icon.push_back(IconEntry{picture, bits});
    }
    return skin;
}

}  // namespace artwork
