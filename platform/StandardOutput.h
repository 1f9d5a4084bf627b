// Where the options that run without a window (Launcher --update, --repair)
// print their lines: the program's standard output and error, as the
// system gives them to a program started from a terminal, a script or
// another program. Texts are UTF-8, as every text of the launcher.
#pragma once

#include <string_view>

namespace platform {

enum class StandardStream { Output, Error };

// Writes `text` at once, unbuffered, so that a terminal or a log shows
// each line as it comes, also when the program is stopped half-way.
void WriteStandard(StandardStream stream, std::string_view text);

}  // namespace platform
