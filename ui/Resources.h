// The pictures, icon and window description built into the program. Nothing
// of the skin is read from disk: on Linux the files are linked in as data, on
// Windows they are the executable's resources.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// The bytes of a built-in file by its name ("background.jpg",
// "btnPlay_normal.bmp", "MAINICON.ico", "MainForm.dfm"); empty when there is
// none.
std::span<const std::uint8_t> FindResource(std::string_view name);

}  // namespace ui
