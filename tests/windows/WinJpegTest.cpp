// libjpeg-turbo's fatal errors as the Windows programs meet them: the jump
// back out of the library (TOLV_JPEG_SETJMP) lands in the caller, which
// cleans up and throws, and the library works on as before. On 64-bit
// Windows that jump must not unwind: the library has no unwind tables there.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "forms/JPEGImage.h"
#include "forms/SysUtils.h"
#include "platform/common/JpegSetup.h"

namespace {

std::vector<std::uint8_t> Gradient()
{
    return platform::jpeg::EncodeInMemory(16, 16, 3, 90, [](int y, JSAMPLE* line) {
        for (int i = 0; i < 16 * 3; ++i) line[i] = static_cast<JSAMPLE>(i * 5 + y);
    });
}

TEST(WinJpeg, ADamagedPictureThrowsAndTheNextOneDecodes)
{
    const std::vector<std::uint8_t> good = Gradient();
    const std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 20);
    const std::vector<std::uint8_t> notJpeg{0xFF, 0xD8, 0xFF, 0x00, 'x', 'y'};
    for (const auto* bad : {&headerOnly, &notJpeg}) {
        forms::TJPEGImage image;
        EXPECT_THROW(image.LoadFromBytes(*bad), forms::EInvalidGraphic);
        image.LoadFromBytes(good);
        EXPECT_EQ(image.Width(), 16);
        EXPECT_EQ(image.Height(), 16);
    }
}

TEST(WinJpeg, AnEncoderErrorThrowsAndTheEncoderWorksOn)
{
    // No lines: libjpeg refuses an empty picture with a fatal error.
    EXPECT_THROW(platform::jpeg::EncodeInMemory(0, 16, 3, 90, [](int, JSAMPLE*) {}), std::runtime_error);
    EXPECT_GT(Gradient().size(), 100u);
}

}  // namespace
