// The desktop entry and its icons: the text, the files, writing them and
// taking exactly them out again.
#include "platform/linux/DesktopEntry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/PngFile.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ReadFile;
using testing::TempFolder;

IconImage Square(int size, std::uint32_t colour)
{
    return {size, size, std::vector<std::uint32_t>(std::size_t(size) * size, colour)};
}

DesktopEntry Entry()
{
    return {"tolvendrik-launcher",
            "Tolvendrik",
            "/games/wow/Launcher",
            "/games/wow",
            {Square(48, 0xFF102030), Square(32, 0x80FFFFFF), Square(48, 0), Square(16, 0)}};
}

std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(std::filesystem::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DesktopEntryText, StartsTheLauncherInItsFolderWithItsIcon)
{
    EXPECT_EQ(DesktopEntryText(Entry()),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tolvendrik\nComment=Starts World of Warcraft\n"
              "Exec=\"/games/wow/Launcher\"\nPath=/games/wow\nIcon=tolvendrik-launcher\nTerminal=false\n"
              "Categories=Game;\n");
}

// Quoting for Exec first, then the escapes of every string value.
TEST(DesktopEntryText, EscapesWhatTheFormatReserves)
{
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/games/World of Warcraft/Launcher", "Exec=\"/games/World of Warcraft/Launcher\""},
        {"/games/100%/Launcher", "Exec=\"/games/100%%/Launcher\""},
        {"/games/$HOME/`x`/\"q\"", "Exec=\"/games/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"\""},
        {"/games/back\\slash", "Exec=\"/games/back\\\\\\\\slash\""},
    };
    for (const auto& c : cases) {
        DesktopEntry entry = Entry();
        entry.program = c.program;
        EXPECT_NE(DesktopEntryText(entry).find(std::string(c.exec) + "\n"), std::string::npos) << c.program;
    }
    DesktopEntry entry = Entry();
    entry.name = " Two\tlines\nhere\\";
    entry.folder = "/games/a\\b";
    const std::string text = DesktopEntryText(entry);
    EXPECT_NE(text.find("Name=\\sTwo\\tlines\\nhere\\\\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=/games/a\\\\b\n"), std::string::npos) << text;
    entry.name = "T\xFCrk";  // the old Windows code page of the title label
    EXPECT_NE(DesktopEntryText(entry).find("Name=T\xC3\xBCrk\n"), std::string::npos);
}

TEST(DesktopEntry, InstallWritesTheEntryAndOneIconPerSizeRemoveTakesExactlyThemOut)
{
    TempFolder data;
    data.Write("applications/other.desktop", "[Desktop Entry]\n");
    const DesktopEntry entry = Entry();
    EXPECT_EQ(DesktopEntryFiles(entry, data.Path()),
              (std::vector<std::string>{data / "applications/tolvendrik-launcher.desktop",
                                        data / "icons/hicolor/48x48/apps/tolvendrik-launcher.png",
                                        data / "icons/hicolor/32x32/apps/tolvendrik-launcher.png",
                                        data / "icons/hicolor/16x16/apps/tolvendrik-launcher.png"}));

    ASSERT_EQ(InstallDesktopEntry(entry, data.Path()), "");
    EXPECT_EQ(ReadFile(data / "applications/tolvendrik-launcher.desktop"), DesktopEntryText(entry));
    EXPECT_EQ(ReadFile(data / "icons/hicolor/48x48/apps/tolvendrik-launcher.png"), EncodePng(entry.icons[0]))
        << "the first image of a size";
    EXPECT_EQ(ReadFile(data / "icons/hicolor/16x16/apps/tolvendrik-launcher.png"), EncodePng(entry.icons[3]));
    ASSERT_EQ(InstallDesktopEntry(entry, data.Path()), "") << "a second install writes over the first";

    int removed = -1;
    ASSERT_EQ(RemoveDesktopEntry(entry, data.Path(), removed), "");
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(FilesUnder(data.Path()), (std::vector<std::string>{"applications/", "applications/other.desktop"}))
        << "the folders it emptied go, what was there before stays";
    ASSERT_EQ(RemoveDesktopEntry(entry, data.Path(), removed), "");
    EXPECT_EQ(removed, 0) << "nothing left to remove";
}

TEST(DesktopEntry, AFolderThatCannotBeMadeIsReported)
{
    TempFolder data;
    data.Write("icons", "a file where a folder belongs");
    EXPECT_NE(InstallDesktopEntry(Entry(), data.Path()), "");
}

TEST(UserDataFolder, IsXdgDataHomeWhenAbsoluteElseTheDefault)
{
    testing::ScopedEnvironment home("HOME", "/home/player");
    {
        testing::ScopedEnvironment data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(UserDataFolder(), "/data");
    }
    {
        testing::ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(UserDataFolder(), "/home/player/.local/share");
    }
    testing::ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(UserDataFolder(), "/home/player/.local/share");
}

// The PNG's structure, checked byte by byte where it is fixed; gdk-pixbuf
// reads it in the end-to-end test.
TEST(EncodePng, WritesSignatureHeaderAndStoredRows)
{
    const IconImage image{2, 1, {0xFF112233, 0x00445566}};
    const std::string png = EncodePng(image);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(8, 8), std::string("\0\0\0\x0dIHDR", 8));
    EXPECT_EQ(png.substr(16, 13), std::string("\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0", 13));
    // The rows as stored: filter byte, then R G B A per pixel.
    EXPECT_NE(png.find(std::string("\0\x11\x22\x33\xFF\x44\x55\x66\x00", 9)), std::string::npos);
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
}

}  // namespace
}  // namespace platform::linux_os
