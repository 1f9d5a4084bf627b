// Holds one picture of any kind (a bitmap or a JPEG image), owned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "Graphic.h"

namespace forms {

class TBitmap;

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The picture held, or null.
    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of `graphic` (nothing for null).
    void SetGraphic(const TGraphic* graphic);
    // Holds a copy of what `source` holds.
    void Assign(const TPicture& source);
    void Clear();

    // Reads a BMP or a JPEG file's bytes, told apart by their first bytes.
    // Throws EInvalidGraphic for anything else or for damaged bytes; the
    // picture held before stays then.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Called whenever the picture held is replaced.
    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }

    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace forms
