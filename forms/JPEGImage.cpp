#include "JPEGImage.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Canvas.h"
#include "SysUtils.h"
#include "platform/common/JpegSetup.h"

namespace forms {

namespace {

// Larger pictures than these are taken for damaged files rather than
// allocated. A few hundred bytes of JPEG can claim any size, and libjpeg
// fills what the data leaves out, so the size alone decides what a file
// costs: the area cap keeps one picture under 64 MiB of pixels, many times
// the window's own 806 x 633.
constexpr JDIMENSION kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 4096u * 4096u;

// A progressive file is decoded scan by scan over the whole picture, and a
// scan can be a few bytes long. Real encoders write about ten; a file with
// many more is refused before its scans add up to minutes.
constexpr int kMaxScans = 100;

// Watches the scans as libjpeg reads them and jumps out of a file that has
// too many. Lives beside the error jump, inside the decoder's frame.
struct ScanWatch {
    jpeg_progress_mgr manager{};
    platform::jpeg::ErrorJump* errors = nullptr;
};

void WatchScans(j_common_ptr codec)
{
    auto* self = reinterpret_cast<ScanWatch*>(codec->progress);
    auto* info = reinterpret_cast<j_decompress_ptr>(codec);
    if (info->input_scan_number > kMaxScans) {
        std::snprintf(self->errors->message, sizeof self->errors->message, "more than %d scans", kMaxScans);
        std::longjmp(self->errors->jump, 1);
    }
}

// A surface pixel is 0xAARRGGBB, on a little-endian machine the bytes B, G,
// R, A: libjpeg-turbo (both targets build with it) writes that layout itself,
// straight into the surface's rows.
#ifndef JCS_EXTENSIONS
#error "the pictures are decoded with libjpeg-turbo's extended colour spaces"
#endif
static_assert(std::endian::native == std::endian::little, "surface pixels are read as B, G, R, A bytes");

// Decodes into `out`; returns false with `error` filled on failure.
bool Decode(std::span<const std::uint8_t> bytes, TSurface& out, std::string& error)
{
    // A fatal error jumps back here and the load then throws; no C++ object
    // with a destructor lives between the setjmp and the jump. Warnings are
    // not shown anywhere.
    jpeg_decompress_struct info{};
    platform::jpeg::ErrorJump errors;
    platform::jpeg::InstallErrorJump(info, errors, platform::jpeg::Warnings::Ignored);
    ScanWatch scans;
    scans.manager.progress_monitor = WatchScans;
    scans.errors = &errors;
    if (TOLV_JPEG_SETJMP(errors.jump)) {
        jpeg_destroy_decompress(&info);
        error = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &scans.manager;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    if (info.image_width > kMaxSide || info.image_height > kMaxSide ||
        std::uint64_t(info.image_width) * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        error = "picture too large";
        return false;
    }
    jpeg_start_decompress(&info);
    out.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    // Each row straight into the surface, its alpha set opaque by libjpeg.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.Row(static_cast<int>(info.output_scanline)));
        jpeg_read_scanlines(&info, &row, 1);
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
