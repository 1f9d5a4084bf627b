#include "Picture.h"

#include <map>
#include <utility>

#include "Bitmap.h"
#include "JPEGImage.h"
#include "SysUtils.h"

namespace forms {

void TPicture::SetGraphic(const TGraphic* graphic)
{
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
    if (!graphic_) return;
    graphic_.reset();
    Changed();
}

namespace {

// Pictures decoded ahead, by where their bytes are and how many.
std::map<std::pair<const std::uint8_t*, std::size_t>, std::unique_ptr<TGraphic>>& DecodedAhead()
{
    static std::map<std::pair<const std::uint8_t*, std::size_t>, std::unique_ptr<TGraphic>> pictures;
    return pictures;
}

}  // namespace

std::unique_ptr<TGraphic> TPicture::Decode(std::span<const std::uint8_t> bytes)
{
    std::unique_ptr<TGraphic> loaded;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        loaded = std::make_unique<TBitmap>();
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        loaded = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture file format");
    loaded->LoadFromBytes(bytes);
    return loaded;
}

void TPicture::UseDecoded(std::span<const std::uint8_t> bytes, std::unique_ptr<TGraphic> graphic)
{
    if (graphic) DecodedAhead()[{bytes.data(), bytes.size()}] = std::move(graphic);
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    auto& ahead = DecodedAhead();
    const auto found = ahead.empty() ? ahead.end() : ahead.find({bytes.data(), bytes.size()});
    if (found != ahead.end()) {
        graphic_ = std::move(found->second);
        ahead.erase(found);
    } else {
        graphic_ = Decode(bytes);
    }
    Changed();
}

}  // namespace forms
