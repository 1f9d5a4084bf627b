/*
 * Reads the launcher's arguments against a fixed table of exact option strings. Help and Version
 * only set flags, and these are checked after every argument has been read. Any other option sets
 * the one action of the run: repeating the same option is accepted, while two different ones are
 * an error. An unknown argument ends the parse at once with an error, even when --help is also
 * given. HelpText and VersionText build the texts that the caller prints for those actions.
 */
#include "launcher/CommandLine.h"

namespace launcher {

namespace {

struct Option {
    const char* name;
    CommandLineAction action;
};

// Matching is on the whole argument, so forms such as "--update=x" or grouped short options are
// unknown.
constexpr Option kOptions[] = {
    {"--help", CommandLineAction::Help},
    {"-h", CommandLineAction::Help},
    {"--version", CommandLineAction::Version},
    {"--install-desktop-entry", CommandLineAction::InstallDesktopEntry},
    {"--remove-desktop-entry", CommandLineAction::RemoveDesktopEntry},
    {"--update", CommandLineAction::Update},
    {"--repair", CommandLineAction::Repair},
};

// Every error message gets " (see --help)" appended.
CommandLine Error(const std::string& text) { return {CommandLineAction::Error, text + " (see --help)"}; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    bool help = false;
    bool version = false;
    CommandLineAction entry = CommandLineAction::OpenWindow;
    const char* entryName = nullptr;
    for (const std::string& argument : arguments) {
        const Option* found = nullptr;
        for (const Option& option : kOptions)
            if (argument == option.name) found = &option;
        if (found == nullptr)
            return Error(argument.size() > 1 && argument[0] == '-' ? "unknown option '" + argument + "'"
                                                                   : "unexpected argument '" + argument + "'");
        if (found->action == CommandLineAction::Help) {
            help = true;
        } else if (found->action == CommandLineAction::Version) {
            version = true;
        } else {
            // "--update --update" passes, but "--update --repair" gives "--update and --repair
            // exclude each other (see --help)". entryName is set together with entry, so it names
            // the first option whenever entry is no longer OpenWindow.
            if (entry != CommandLineAction::OpenWindow && entry != found->action)
                return Error(std::string(entryName) + " and " + found->name + " exclude each other");
            entry = found->action;
            entryName = found->name;
        }
    }
    // Help wins over Version, and both win over an entry action. For example, "--repair --version"
    // prints the version only.
    if (help) return {CommandLineAction::Help, {}};
    if (version) return {CommandLineAction::Version, {}};
    return {entry, {}};
}

std::string HelpText(const std::string& program, bool desktopEntryOptions)
{
    // With desktopEntryOptions false, the two desktop entry lines are left out and the rest of the
    // text is unchanged.
    return "Usage: " + program +
           " [OPTION]\n"
           "Starts the game's launcher, which must be in the game's folder beside Wow.exe.\n"
           "Without an option it opens its window.\n"
           "\n" +
           std::string(desktopEntryOptions ? "  --install-desktop-entry  add the launcher with its icon to the desktop's\n"
                                             "                           application menu, for this user\n"
                                             "  --remove-desktop-entry   take out what --install-desktop-entry added\n"
                                           : "") +
           "  --update                 bring the game's patch files in step with the server's\n"
           "                           signed patch list, without a window; ends with 0 when\n"
           "                           the game is up to date, 1 with the reason otherwise\n"
           "  --repair                 the same, checking the content of every listed file\n"
           "  -h, --help               show this help and end\n"
           "      --version            show the version and end\n"
           "\n"
           "Settings are read from the INI file named after the program, beside it.\n";
}

std::string VersionText(const std::string& productName, const std::string& version)
{
    return productName + " " + version + "\n";
}

}  // namespace launcher
