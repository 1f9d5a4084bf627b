// The built-in files as Windows resources: every file the window needs is
// found by its name and holds exactly the bytes of the committed file, and the
// program icon is the Turkish icon group MAINICON.
#include <windows.h>

#undef FindResource
#include "ui/Resources.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/TempFolder.h"

namespace {

struct BuiltinFile {
    const char* name;
    const char* path;  // the committed file, through Wine's Z: drive
};

constexpr BuiltinFile kBuiltinFiles[] = {
#include "BuiltinFiles.inc"
};

TEST(WinResources, EveryBuiltinFileIsFoundByItsNameWithItsBytes)
{
    for (const BuiltinFile& file : kBuiltinFiles) {
        SCOPED_TRACE(file.name);
        const auto bytes = ui::FindResource(file.name);
        const std::string expected = tolv::wintest::TempFolder::Read(file.path);
        ASSERT_NE(expected, "<missing>") << file.path;
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), expected);
    }
}

TEST(WinResources, NamesAreMatchedWithoutRegardToCaseAndUnknownNamesAreEmpty)
{
    EXPECT_EQ(ui::FindResource("BACKGROUND.JPG").size(), ui::FindResource("background.jpg").size());
    EXPECT_TRUE(ui::FindResource("missing.bmp").empty());
    EXPECT_TRUE(ui::FindResource("").empty());
}

TEST(WinResources, TheProgramIconIsTheTurkishGroupMainicon)
{
    const WORD turkish = MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT);
    ASSERT_EQ(turkish, 1055);
    EXPECT_NE(::FindResourceExA(nullptr, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, "MAINICON", turkish), nullptr);
    // Every size the group holds loads at that size, the PNG-stored large
    // ones included.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        HICON icon = static_cast<HICON>(
            ::LoadImageA(::GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info)) << size;
        BITMAP colour{};
        EXPECT_NE(info.hbmColor, nullptr) << size << " px: a colour image, not a mask alone";
        if (info.hbmColor) ::GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

}  // namespace
