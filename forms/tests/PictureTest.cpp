// Pictures: the kind is told by the file's first bytes, a copy is
// independent of its source, and a change is reported.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/Bitmap.h"
#include "forms/JPEGImage.h"
#include "forms/Picture.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using testing::PixelRows;

// Tests drive TPicture through LoadFromBytes, SetGraphic, Assign and Clear, and check the held
// graphic's kind with dynamic_cast and its size through Width. Input bytes come from the
// TestSupport helpers, so every picture is built in memory.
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
    // The bytes start as a GIF file does, which is neither BMP nor JPEG, so the load must throw
    // EInvalidGraphic and keep the JPEG from the previous load.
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
    // Different pointers show that the copy holds its own graphic, so clearing the source
    // afterwards still leaves the copy 4 wide.
    EXPECT_NE(copy.Graphic(), source.Graphic());
    EXPECT_EQ(copy.Width(), 4);

    source.Clear();
    EXPECT_EQ(copy.Width(), 4);
    // Assigning a picture to itself must not fire OnChange.
    copy.Assign(copy);
    EXPECT_EQ(changes, 1) << "assigning a picture to itself changes nothing";
    // Assigning the now empty source empties the copy and fires OnChange a second time.
    copy.Assign(source);
    EXPECT_EQ(copy.Graphic(), nullptr);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace forms
