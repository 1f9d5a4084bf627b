// Pictures: the kind is told by the file's first bytes, a copy is
// independent of its source, a change is reported, and a picture decoded
// ahead is taken for its bytes.
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "forms/Bitmap.h"
#include "forms/JPEGImage.h"
#include "forms/Picture.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using testing::PixelRows;

TEST(PictureLoading, KindFollowsTheFirstBytes)
{
    const PixelRows rows(8, std::vector<std::uint32_t>(8, 0x336699));
    TPicture picture;
    picture.LoadFromBytes(testing::MakeBmp(rows));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    picture.LoadFromBytes(testing::MakeJpeg(rows));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 8);

    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_THROW(picture.LoadFromBytes(gif), EInvalidGraphic);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr) << "the held picture stays";
}

TEST(PictureCopies, AssignCopiesAndTheCopyIsIndependent)
{
    TPicture source;
    source.SetGraphic(testing::SolidBitmap(4, 3, 0xFF0000).get());
    TPicture copy;
    int changes = 0;
    copy.OnChange = [&] { ++changes; };
    copy.Assign(source);
    EXPECT_EQ(changes, 1);
    ASSERT_NE(copy.Graphic(), nullptr);
    EXPECT_NE(copy.Graphic(), source.Graphic());
    EXPECT_EQ(copy.Width(), 4);

    source.Clear();
    EXPECT_EQ(copy.Width(), 4);
    copy.Assign(copy);
    EXPECT_EQ(changes, 1) << "assigning a picture to itself changes nothing";
    copy.Assign(source);
    EXPECT_EQ(copy.Graphic(), nullptr);
    EXPECT_EQ(changes, 2);
}

// A picture decoded ahead (on another thread, while the window system
// starts) is taken by the one load of exactly those bytes; a copy of the
// bytes elsewhere, and every later load, decode as usual.
TEST(PictureDecodedAhead, TakenOnceForTheSameBytesOnly)
{
    const std::vector<std::uint8_t> bytes = testing::MakeJpeg(PixelRows(16, std::vector<std::uint32_t>(16, 0x336699)));
    const std::vector<std::uint8_t> copyOfBytes = bytes;
    std::unique_ptr<TGraphic> ahead;
    std::thread([&] { ahead = TPicture::Decode(bytes); }).join();
    ASSERT_EQ(ahead->Width(), 16);
    // Something that decoding the bytes could not give, to see which is held.
    TPicture::UseDecoded(bytes, testing::SolidBitmap(3, 2, 0xFF0000));

    TPicture other;
    other.LoadFromBytes(copyOfBytes);
    EXPECT_EQ(other.Width(), 16) << "same content at another place: decoded";

    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromBytes(bytes);
    EXPECT_EQ(picture.Width(), 3) << "the picture handed over";
    EXPECT_EQ(changes, 1);
    picture.LoadFromBytes(bytes);
    EXPECT_EQ(picture.Width(), 16) << "handed over once, then decoded";

    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_THROW(TPicture::Decode(gif), EInvalidGraphic);
    TPicture::UseDecoded(gif, nullptr);
    EXPECT_THROW(picture.LoadFromBytes(gif), EInvalidGraphic) << "nothing handed over: decoded and refused";
    EXPECT_EQ(picture.Width(), 16);
}

}  // namespace
}  // namespace forms
