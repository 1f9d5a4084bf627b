/*
 * Checks that ParseCommandLine turns an argument list into exactly one action or a single-line
 * usage error, and that HelpText and VersionText build the texts those actions print. The parse
 * table fixes the precedence: no arguments opens the window, repeating an option is harmless, and
 * a later --help or --version replaces an operating option. Two different operating options are a
 * conflict, and any argument that does not match a known spelling exactly is rejected.
 */
#include "launcher/CommandLine.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

using Action = CommandLineAction;

// Per the table, only exact spellings are options, so "--HELP" and "--help=1" are unknown options.
// Words without a leading dash, a lone "-" and the empty string are unexpected arguments. An
// unknown option is still an error after --help, and the conflict message names both options in
// the order they were given.
TEST(ParseCommandLine, KnownOptionsActOthersAreUsageErrors)
{
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        const char* error;
    } cases[] = {
        {{}, Action::OpenWindow, ""},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--install-desktop-entry"}, Action::InstallDesktopEntry, ""},
        {{"--remove-desktop-entry"}, Action::RemoveDesktopEntry, ""},
        {{"--update"}, Action::Update, ""},
        {{"--repair"}, Action::Repair, ""},
        {{"--update", "--update"}, Action::Update, ""},
        {{"--update", "--help"}, Action::Help, ""},
        {{"--update", "--repair"}, Action::Error, "--update and --repair exclude each other (see --help)"},
        {{"--repair", "--install-desktop-entry"},
         Action::Error,
         "--repair and --install-desktop-entry exclude each other (see --help)"},
        {{"--install-desktop-entry", "--install-desktop-entry"}, Action::InstallDesktopEntry, ""},
        {{"--version", "--help"}, Action::Help, ""},
        {{"--remove-desktop-entry", "--version"}, Action::Version, ""},
        {{"--bogus"}, Action::Error, "unknown option '--bogus' (see --help)"},
        {{"--help", "--bogus"}, Action::Error, "unknown option '--bogus' (see --help)"},
        {{"--HELP"}, Action::Error, "unknown option '--HELP' (see --help)"},
        {{"--help=1"}, Action::Error, "unknown option '--help=1' (see --help)"},
        {{"Wow.exe"}, Action::Error, "unexpected argument 'Wow.exe' (see --help)"},
        {{"-"}, Action::Error, "unexpected argument '-' (see --help)"},
        {{""}, Action::Error, "unexpected argument '' (see --help)"},
        {{"--install-desktop-entry", "--remove-desktop-entry"},
         Action::Error,
         "--install-desktop-entry and --remove-desktop-entry exclude each other (see --help)"},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.arguments);
        // Only the first argument labels a failure, and "(none)" stands in for the empty list, so
        // the message is never empty.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(parsed.action, c.action) << shown;
        EXPECT_EQ(parsed.error, c.error) << shown;
        // The error must fit on one line, whatever the case.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(HelpText, NamesTheProgramAndEveryOption)
{
    const std::string help = HelpText("MyLauncher");
    // rfind with start position 0 can only match at the front, so a result of 0 means the help
    // begins with this usage line.
    EXPECT_EQ(help.rfind("Usage: MyLauncher [OPTION]\n", 0), 0u) << help;
    for (const char* option : {"--install-desktop-entry", "--remove-desktop-entry", "--update", "--repair", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The version text is the name, one space and the version, ending in a newline.
    EXPECT_EQ(VersionText("Tolvendrik Launcher", "1.2.3"), "Tolvendrik Launcher 1.2.3\n");
}

TEST(HelpText, WithoutADesktopMenuLeavesOutOnlyTheDesktopEntry)
{
    const std::string help = HelpText("Launcher.exe", false);
    EXPECT_EQ(help.rfind("Usage: Launcher.exe [OPTION]\n", 0), 0u) << help;
    for (const char* option : {"--update", "--repair", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Searching for "desktop-entry" covers both the install and the remove option at once.
    EXPECT_EQ(help.find("desktop-entry"), std::string::npos) << help;
}

}  // namespace
}  // namespace launcher
