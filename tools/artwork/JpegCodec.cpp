#include "tools/artwork/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <stdexcept>
#include <string>

#include "platform/common/JpegSetup.h"

namespace artwork {

// libjpeg's errors become exceptions outside its C frames.
std::vector<uint8_t> EncodeJpeg(const Canvas& picture, int quality)
{
    const std::vector<uint8_t> rgb = picture.ToRgb8();
    const size_t stride = static_cast<size_t>(picture.Width()) * 3;
    try {
        return platform::jpeg::EncodeInMemory(
            picture.Width(), picture.Height(), 3, quality,
            [&](int y, JSAMPLE* row) { std::copy_n(rgb.data() + static_cast<size_t>(y) * stride, stride, row); },
            [](jpeg_compress_struct& info) {
                info.optimize_coding = TRUE;
                info.dct_method = JDCT_ISLOW;
                info.density_unit = 1;  // pixels per inch
                info.X_density = 96;
                info.Y_density = 96;
            });
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("JPEG encoding failed: ") + error.what());
    }
}

Canvas DecodeJpeg(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info{};
    platform::jpeg::ErrorJump error;
    platform::jpeg::InstallErrorJump(info, error);
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(std::string("JPEG decoding failed: ") + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Canvas::FromRgb8(width, height, rgb);
}

}  // namespace artwork
