/*
 * Builds the texts for a game that did not start or ended at once, and drives Play. GamePlay::Play
 * starts the game through the platform and keeps the process in start_, which makes Watching()
 * true and makes a second press do nothing. It then watches the process with two message-loop
 * timers: a frequent poll and a single deadline, and both call Look. Look stops both timers once
 * the process has ended or the deadline fires. A process still running, or one that ended without
 * failure, makes the launcher quit; a failure fills an error box from GameEndedText and the tail
 * of the error output, and lets Play go. ShellOpen and StartGame hand straight to
 * platform::Current().
 */
#include "launcher/Actions.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/WindowSystem.h"

namespace launcher {

int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory, int showCommand)
{
    return platform::Current().ShellOpenDefault(fileName, parameters, directory, showCommand);
}

namespace {

using Step = platform::ProcessStart::Step;

std::string Sentence(std::string text)
{
    // An empty text becomes "." and a text that already ends in a full stop is left as it is, so
    // reasons that carry their own stop do not end with "..".
    if (text.empty() || text.back() != '.') text += '.';
    return text;
}

std::string Where(const std::string& settingsFileName)
{
    // Ends with its own full stop, so callers put it last in a sentence.
    return " in the [Linux] section of " + settingsFileName + ".";
}

std::string Wine32Text(const platform::ProcessStart& failure, const std::string& settingsFileName)
{
    return "The game is a 32-bit program, and the Wine command \"" + failure.command +
           "\" runs 64-bit programs only.\n\n"
           "Install the 32-bit part of Wine:\n"
           "Debian, Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32\n"
           "Arch: enable the multilib repository, then install wine.\n"
           "Fedora: sudo dnf install wine (it brings the i686 packages).\n\n"
           "Or set another Wine command with the key Wine" +
           Where(settingsFileName);
}

// Windows' status codes (0xC0000135) read as such; small ones as numbers.
std::string CodeText(std::uint32_t code)
{
    char text[16];
    // Above 0xFFFF the code is printed as eight hex digits, and below that as a decimal. For
    // example, 65535 gives "65535" and 65536 gives "0x00010000".
    std::snprintf(text, sizeof text, code > 0xFFFF ? "0x%08X" : "%u", static_cast<unsigned>(code));
    return text;
}

std::string HowItEnded(const platform::ProcessEnd& end)
{
    // Gives, for example, "ended with exit code 1", and adds the platform's meaning in parentheses
    // only when it is not empty.
    std::string how = end.bySignal ? "was stopped by signal " + CodeText(end.code)
                                   : "ended with exit code " + CodeText(end.code);
    if (!end.meaning.empty()) how += " (" + end.meaning + ")";
    return how;
}

// True for a UTF-8 continuation byte (10xxxxxx). LastErrorLines uses it so a text cut at its front
// does not begin inside a multi-byte character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Control characters (colour codes, carriage returns) mean nothing in a box;
// tabs become blanks.
std::string Printable(const std::string& line)
{
    std::string out;
    // Bytes below 0x20 and the byte 0x7F are dropped, bytes from 0x80 up are kept so UTF-8 text
    // survives, and trailing blanks, including former tabs, are trimmed afterwards.
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t')
            out += ' ';
        else if (u >= 0x20 && u != 0x7F)
            out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string GameStartFailureText(const platform::ProcessStart& failure, const std::string& settingsFileName)
{
    // The recorded problem is checked before failedStep, so a missing 32-bit Wine or a declined
    // elevation gets its own text whichever step failed.
    if (failure.problem == platform::ProcessStart::Problem::WineLacks32Bit)
        return Wine32Text(failure, settingsFileName);
    if (failure.problem == platform::ProcessStart::Problem::ElevationDeclined)
        return "The game \"" + failure.command +
               "\" needs administrator rights, and the request for them was declined, so it did not start.\n\n"
               "Press Play again and answer Yes when Windows asks, or ask whoever looks after this computer.";
    // The failed step picks which command is named and which [Linux] key the player is told to
    // change; Step::Game falls through to the plain text below, which names no key.
    switch (failure.failedStep) {
    case Step::Wine:
        return Sentence("The game could not be started with the Wine command \"" + failure.command +
                        "\": " + failure.reason) +
               "\n\nInstall Wine, or set the Wine command with the key Wine" + Where(settingsFileName);
    case Step::Wrapper:
        return Sentence("The game could not be started with the wrapper command \"" + failure.command +
                        "\": " + failure.reason) +
               "\n\nInstall it, or correct the key Wrapper" + Where(settingsFileName);
    case Step::Game: break;
    }
    return Sentence("The game could not be started from \"" + failure.command + "\": " + failure.reason);
}

std::string LastErrorLines(const std::string& errorOutputTail)
{
    // Splits on '\n'. Because the loop runs while at <= size, a text ending in '\n' yields a last
    // empty line and an empty text yields one empty line; the loop after it drops both.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= errorOutputTail.size()) {
        std::size_t end = errorOutputTail.find('\n', at);
        if (end == std::string::npos) end = errorOutputTail.size();
        lines.push_back(Printable(errorOutputTail.substr(at, end - at)));
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();

    std::string text;
    int taken = 0;
    // Walks from the last line backwards and puts each line in front of what was kept, taking at
    // most kErrorLines lines. It stops early when the byte limit is reached.
    for (auto line = lines.rbegin(); line != lines.rend() && taken < kErrorLines; ++line, ++taken) {
        // Counts the '\n' that will join the next line to the text already kept.
        const std::size_t used = text.size() + (text.empty() ? 0 : 1);
        if (used >= kErrorBytes) break;
        const std::size_t room = kErrorBytes - used;
        // Suppose the last line alone is 3000 bytes and room is 2048: its final 2048 bytes are
        // kept, less any leading continuation bytes. A long earlier line is not cut; it just ends
        // the collection.
        if (line->size() > room) {
            // Only the first line taken may be cut, at its front; the box
            // shows the end of what was printed.
            if (!text.empty()) break;
            std::string cut = line->substr(line->size() - room);
            std::size_t skip = 0;
            while (skip < cut.size() && IsContinuation(cut[skip])) ++skip;
            text = cut.substr(skip);
            break;
        }
        // Prepending keeps the lines in their printed order.
        text = text.empty() ? *line : *line + "\n" + text;
    }
    // Blank lines at the top of what was kept say nothing.
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

std::string GameEndedText(const platform::ProcessStart& start, const platform::ProcessEnd& end,
                          const std::string& errorOutputTail, const std::string& settingsFileName)
{
    std::string who;
    std::string advice;
    // The step recorded at the start picks both how the command is named in the sentence and the
    // advice that follows it.
    switch (start.failedStep) {
    case Step::Wine:
        who = "the Wine command \"" + start.command + "\"";
        advice = "Check that this Wine works, or set another one with the key Wine" + Where(settingsFileName);
        break;
    case Step::Wrapper:
        who = "the wrapper command \"" + start.command + "\"";
        advice = "Check the key Wrapper" + Where(settingsFileName);
        break;
    case Step::Game:
        who = "\"" + start.command + "\"";
        advice = "Check that the game's files are complete, then press Play again.";
        break;
    }
    // For a wrapper, this reads, for example, "The game stopped right after it started: the
    // wrapper command "…" ended with exit code 1."
    std::string text = Sentence("The game stopped right after it started: " + who + " " + HowItEnded(end));
    const std::string lines = LastErrorLines(errorOutputTail);
    // The "It printed last" part appears only when something printable is left of the error
    // output.
    if (!lines.empty()) text += "\n\nIt printed last:\n" + lines;
    return text + "\n\n" + advice;
}

platform::ProcessStart StartGame(const std::string& gameExePath, const platform::GameLaunchOptions& options)
{
    // The command line is the path in double quotes, so a path with spaces stays one argument.
    return platform::Current().StartProcess(gameExePath, "\"" + gameExePath + "\"", options);
}

void GamePlay::Play(const std::string& gameExePath, const platform::GameLaunchOptions& options,
                    const std::string& settingsFileName)
{
    // Ignores the press while a started game is still being watched.
    if (Watching()) return;
    platform::ProcessStart start = StartGame(gameExePath, options);
    if (!start.started) {
        // The launcher stays for the player to mend the settings and try
        // again.
        window_.ShowPlayError(GameStartFailureText(start, settingsFileName));
        return;
    }
    // A start that succeeded but gives no program object to watch ends the launcher at once, just
    // as a watched game that keeps running does.
    if (!start.program) {
        window_.RequestQuit();
        return;
    }
    // start_ must be set before the timers start, because Look reads start_.program.
    start_ = std::move(start);
    settingsFileName_ = settingsFileName;
    window_.ShowPlayHeld(true);
    auto& windowSystem = platform::CurrentWindowSystem();
    // Both timers capture this. Look resets them, which stops either one from calling again: the
    // poll runs every kGamePollMilliseconds and the deadline fires after kGameWatchMilliseconds.
    poll_ = windowSystem.StartTimer(kGamePollMilliseconds, [this] { Look(false); });
    deadline_ = windowSystem.StartTimer(kGameWatchMilliseconds, [this] { Look(true); });
}

void GamePlay::Look(bool timeIsUp)
{
    // Poll gives a value only once the process has ended; while it is running, only the deadline
    // gets past the check below.
    const std::optional<platform::ProcessEnd> end = start_.program->Poll();
    if (!end && !timeIsUp) return;
    poll_.reset();
    deadline_.reset();
    // Emptying start_ makes Watching() false again, so Play can be pressed after an error box.
    platform::ProcessStart start = std::exchange(start_, {});
    if (!end || !end->Failed()) {
        // Still running, or handed on with success: the launcher's work is
        // done, and the game goes on without it. Play stays held until the
        // window goes.
        start.program.reset();
        window_.RequestQuit();
        return;
    }
    // The error output tail is read before start.program is reset, which drops the process object
    // it comes from.
    const std::string text = GameEndedText(start, *end, start.program->ErrorOutputTail(), settingsFileName_);
    start.program.reset();
    window_.ShowPlayHeld(false);
    window_.ShowPlayError(text);
}

}  // namespace launcher
