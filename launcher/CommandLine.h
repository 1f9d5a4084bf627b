// The launcher's command line on systems that read one: a few options that
// act and end before any window opens; without an option the launcher starts
// as it always does.
#pragma once

#include <string>
#include <vector>

namespace launcher {

enum class CommandLineAction {
    OpenWindow,           // no option: the launcher as usual
    Help,                 // print the help, end with 0
    Version,              // print the version, end with 0
    InstallDesktopEntry,  // add the launcher to the desktop's menu for this user
    RemoveDesktopEntry,   // take out what the install added
    Update,               // bring the game folder in step with the server's patch list, no window
    Repair,               // the same, hashing every listed file to find what differs
    Error,                // print `error` on the error output, end with 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::OpenWindow;
    std::string error;  // one line, for Error
};

// Reads the arguments after the program's name. Any argument that is not a
// known option is an error; so are two different actions, except that
// --help and then --version win over everything else.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The texts printed for --help and --version; `program` is the name the
// program was started by. The desktop entry's options are for systems with
// a desktop menu of that kind (Linux); elsewhere the help leaves them out.
std::string HelpText(const std::string& program, bool desktopEntryOptions = true);
std::string VersionText(const std::string& productName, const std::string& version);

// The exit codes of the options.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

}  // namespace launcher
