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
    HICON icon = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon) ::DestroyIcon(icon);
}

}  // namespace
