/*
 * Wraps the platform's in-memory libjpeg helpers to turn a Canvas into JPEG bytes and back. Any
 * std::runtime_error from them is rethrown with a message naming which direction failed.
 */
#include "tools/artwork/JpegCodec.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/common/JpegSetup.h"

namespace artwork {

// libjpeg's errors become exceptions outside its C frames.
std::vector<uint8_t> EncodeJpeg(const Canvas& picture, int quality)
{
    // The picture is converted to packed RGB once; the row callback copies row y, width × 3 bytes,
    // into libjpeg's buffer.
    const std::vector<uint8_t> rgb = picture.ToRgb8();
    const size_t stride = static_cast<size_t>(picture.Width()) * 3;
    try {
        return platform::jpeg::EncodeInMemory(
            picture.Width(), picture.Height(), 3, quality,
            [&](int y, JSAMPLE* row) { std::copy_n(rgb.data() + static_cast<size_t>(y) * stride, stride, row); },
            [](jpeg_compress_struct& info) {
                // Optimised coding builds Huffman tables from the picture; JDCT_ISLOW selects the
                // accurate integer DCT.
                info.optimize_coding = TRUE;
                info.dct_method = JDCT_ISLOW;
                // Records a density of 96 pixels per inch in the file header.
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
    try {
        const platform::jpeg::RgbPicture picture = platform::jpeg::DecodeRgbInMemory(bytes);
        return Canvas::FromRgb8(picture.width, picture.height, picture.rgb);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("JPEG decoding failed: ") + e.what());
    }
}

}  // namespace artwork
