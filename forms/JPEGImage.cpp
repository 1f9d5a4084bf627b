#include "JPEGImage.h"

#include <string>

#include "Canvas.h"
#include "SysUtils.h"
#include "platform/common/JpegSetup.h"

namespace forms {

namespace {

// Larger pictures than this are taken for damaged files rather than
// allocated.
constexpr JDIMENSION kMaxSide = 16384;

// Decodes into `out`; returns false with `error` filled on failure.
bool Decode(std::span<const std::uint8_t> bytes, TSurface& out, std::string& error)
{
    // A fatal error jumps back here and the load then throws; no C++ object
    // with a destructor lives between the setjmp and the jump. Warnings are
    // not shown anywhere.
    jpeg_decompress_struct info{};
    platform::jpeg::ErrorJump errors;
    platform::jpeg::InstallErrorJump(info, errors, platform::jpeg::Warnings::Ignored);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        error = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (info.image_width > kMaxSide || info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        error = "picture too large";
        return false;
    }
    jpeg_start_decompress(&info);
    out.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    // The row buffer belongs to the decoder and goes with it, also on a jump.
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                  info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, buffer, 1);
        std::uint32_t* dst = out.Row(y);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const JSAMPLE* p = buffer[0] + x * 3;
            dst[x] = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) throw EInvalidGraphic("JPEG error: empty input");
    TSurface decoded;
    std::string error;
    if (!Decode(bytes, decoded, error)) throw EInvalidGraphic("JPEG error: " + error);
    pixels_ = std::move(decoded);
}

void TJPEGImage::DrawAt(TCanvas& canvas, int x, int y) const
{
    if (Empty()) return;
    canvas.CopyPixels(x, y, pixels_);
}

}  // namespace forms
