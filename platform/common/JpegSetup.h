// The libjpeg set-up that every coder here shares. Include it only where
// libjpeg is linked (JPEG::JPEG).
//
// libjpeg's own error manager prints the message and ends the process on a
// fatal error. Here a fatal error jumps back to the caller instead: install
// the jump on the codec, then call TOLV_JPEG_SETJMP(errors.jump) in the caller's own
// frame (it cannot be wrapped in a function), and there destroy the codec
// and report errors.message the caller's way. No C++ object with a
// destructor may be created between the setjmp and the last libjpeg call:
// the jump would skip its destructor.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

// The jump's landing, in place of setjmp: TOLV_JPEG_SETJMP(errors.jump).
// On 64-bit Windows MinGW-w64's setjmp hands the caller's frame to the C
// library, whose longjmp then unwinds every frame in between with their
// unwind tables, as C++ exceptions do (seen with Debian 12's MinGW-w64 10
// and GCC 12, setjmp.h where __SEH__ is defined;
// https://learn.microsoft.com/en-us/cpp/c-runtime-library/reference/longjmp).
// The frames in between are libjpeg-turbo's C code and the error callback
// below, which have nothing to clean up, and libjpeg-turbo is built without
// unwind tables (cmake/MingwCommon.cmake): without a frame the jump is a
// plain one, which needs none.
#if defined(_WIN64) && defined(__MINGW32__)
#define TOLV_JPEG_SETJMP(buffer) _setjmp((buffer), nullptr)
#else
#define TOLV_JPEG_SETJMP(buffer) setjmp(buffer)
#endif

namespace platform::jpeg {

struct ErrorJump {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// Whether libjpeg's warnings (damaged but readable data) go to stderr as
// libjpeg prints them, or nowhere.
enum class Warnings { Printed, Ignored };

// Installs `errors` as the error manager of `codec` (a compress or
// decompress struct, before jpeg_create_*).
template <class Codec>
void InstallErrorJump(Codec& codec, ErrorJump& errors, Warnings warnings = Warnings::Printed)
{
    codec.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr info) {
        auto* self = reinterpret_cast<ErrorJump*>(info->err);
        (*info->err->format_message)(info, self->message);
        std::longjmp(self->jump, 1);
    };
    if (warnings == Warnings::Ignored) errors.manager.emit_message = [](j_common_ptr, int) {};
}

struct NoTuning {
    void operator()(jpeg_compress_struct&) const {}
};

// Encodes a picture of `width` × `height` pixels with `components` samples
// each (1: grey, 3: RGB) into JPEG bytes in memory, with libjpeg's defaults
// at `quality` and every component sampled at full size (no chroma
// subsampling). `fill(y, samples)` writes row y's samples; `tune(codec)` may
// change more settings before the compression starts. A fatal libjpeg error
// throws std::runtime_error with libjpeg's message.
template <class Fill, class Tune = NoTuning>
std::vector<std::uint8_t> EncodeInMemory(int width, int height, int components, int quality, Fill fill, Tune tune = {})
{
    jpeg_compress_struct codec{};
    ErrorJump errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> line(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    InstallErrorJump(codec, errors);
    if (TOLV_JPEG_SETJMP(errors.jump) != 0) {
        jpeg_destroy_compress(&codec);
        std::free(buffer);
        throw std::runtime_error(errors.message);
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = components;
    codec.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    for (int c = 0; c < codec.num_components; ++c) {
        codec.comp_info[c].h_samp_factor = 1;
        codec.comp_info[c].v_samp_factor = 1;
    }
    tune(codec);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        fill(static_cast<int>(codec.next_scanline), line.data());
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&codec);
    std::free(buffer);
    return bytes;
}

// A decoded picture: `width` × `height` pixels of three samples (R, G, B),
// top row first.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Decodes JPEG bytes in memory to RGB with libjpeg's accurate integer DCT,
// as the launcher shows them. A fatal libjpeg error throws
// std::runtime_error with libjpeg's message; warnings go to stderr.
inline RgbPicture DecodeRgbInMemory(const std::vector<std::uint8_t>& bytes)
{
    jpeg_decompress_struct codec{};
    ErrorJump errors;
    InstallErrorJump(codec, errors);
    // Sized only after the header is read; the vector lives outside the jump.
    RgbPicture picture;
    if (TOLV_JPEG_SETJMP(errors.jump) != 0) {
        jpeg_destroy_decompress(&codec);
        throw std::runtime_error(errors.message);
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&codec, TRUE);
    codec.out_color_space = JCS_RGB;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&codec);
    picture.width = static_cast<int>(codec.output_width);
    picture.height = static_cast<int>(codec.output_height);
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = picture.rgb.data() + static_cast<std::size_t>(codec.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return picture;
}

}  // namespace platform::jpeg
