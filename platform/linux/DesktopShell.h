// Handing a web address or a file to the desktop's default application.
#pragma once

#include <string>

namespace platform::linux_os {

// Results in the manner of the Windows shell: above 32 on success.
inline constexpr int kShellOpened = 33;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellNoAssociation = 31;

// Opens `target` with the default application for its kind: an address with
// a scheme goes to the handler of that scheme (the browser for http and
// https), anything else is taken as a file path, relative to `directory`
// when that is given. When GIO knows no handler for it, xdg-open gets it,
// and failing that the first command of $BROWSER that starts. The target
// travels as one argument of the handler's command, never through a shell,
// and nothing waits for the handler.
int OpenWithDefaultApplication(const std::string& target, const std::string& directory);

}  // namespace platform::linux_os
