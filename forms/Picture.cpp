/*
 * Owns one picture and tells its listener through OnChange whenever the picture held is replaced.
 */
#include "Picture.h"

#include "Bitmap.h"
#include "JPEGImage.h"
#include "SysUtils.h"

namespace forms {

void TPicture::SetGraphic(const TGraphic* graphic)
{
    // Handing back the graphic already held would otherwise clone it and then destroy the
    // original.
    if (graphic == graphic_.get()) return;
    graphic_ = graphic ? graphic->Clone() : nullptr;
    Changed();
}

void TPicture::Assign(const TPicture& source)
{
    if (&source == this) return;
    SetGraphic(source.Graphic());
}

void TPicture::Clear()
{
    // Clearing an empty picture does not fire OnChange.
    if (!graphic_) return;
    graphic_.reset();
    Changed();
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    std::unique_ptr<TGraphic> loaded;
    // A BMP begins with "BM"; a JPEG with the bytes FF D8 FF.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        loaded = std::make_unique<TBitmap>();
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        loaded = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture file format");
    // The new graphic is loaded first, so when it throws, graphic_ and its listener stay
    // untouched.
    loaded->LoadFromBytes(bytes);
    graphic_ = std::move(loaded);
    Changed();
}

}  // namespace forms
