// The launcher's actions: start the game, open an address in the desktop's
// default browser.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/WindowSystem.h"

namespace launcher {

// The shell's default action on a file or address; the result (greater than
// 32 on success) is the shell's, and no caller looks at it.
int ShellOpen(const std::string& fileName, const std::string& parameters, const std::string& directory,
              int showCommand);

// Starts the game from its full path, quoted on its command line, in the
// launcher's current directory, as `options` ask where it runs through Wine;
// waits for nothing. The result says whether its process was created and, when
// it was not, which command failed and why.
platform::ProcessStart StartGame(const std::string& gameExePath, const platform::GameLaunchOptions& options);

// The text of the box that reports a game that did not start: the command that was tried and the system's reason;
// for a Wine or wrapper command, the [Linux] key of `settingsFileName` that
// sets it.
std::string GameStartFailureText(const platform::ProcessStart& failure, const std::string& settingsFileName);

// The text of the box that reports a game whose command ended with a failure
// right after it started: the command, how it ended, the last lines it
// printed (`errorOutputTail` as the system kept it) and what to do.
std::string GameEndedText(const platform::ProcessStart& start, const platform::ProcessEnd& end,
                          const std::string& errorOutputTail, const std::string& settingsFileName);

// The last lines of a program's error output, as a box shows them: at most
// kErrorLines lines and kErrorBytes bytes, control characters and trailing
// blanks taken out, blank lines at either end dropped; a text cut inside a
// line or a character starts after the cut.
std::string LastErrorLines(const std::string& errorOutputTail);
inline constexpr int kErrorLines = 10;
inline constexpr std::size_t kErrorBytes = 2048;

// How long the launcher stays after starting the game, and how often it looks
// at it meanwhile. A Wine that cannot run the game (no 32-bit support, a
// broken prefix) ends within a second or two; a game that runs this long has
// started.
inline constexpr unsigned kGameWatchMilliseconds = 3000;
inline constexpr unsigned kGamePollMilliseconds = 100;

// What Play needs of the window around it.
class PlayWindow {
public:
    virtual ~PlayWindow() = default;
    // Shows Play held down while the game starts, or lets it go.
    virtual void ShowPlayHeld(bool held) = 0;
    // A modal error box with the application's title.
    virtual void ShowPlayError(const std::string& text) = 0;
    // Asks the application to end: the message loop stops once the current
    // handler returns.
    virtual void RequestQuit() = 0;
};

// Play. The game is started and the launcher stays, Play held, until the game
// has run for kGameWatchMilliseconds: a Wine or wrapper that fails at once
// would otherwise fail with nobody to see it. Then the launcher ends and the
// game runs on. A command that ends with a failure before that is reported in
// a box, and Play can be pressed again; one that ends with success (a wrapper
// that hands the game on and returns) counts as started. The waiting runs
// from timers of the message loop, which stays free for the window.
class GamePlay {
public:
    explicit GamePlay(PlayWindow& window) : window_(window) {}
    GamePlay(const GamePlay&) = delete;
    GamePlay& operator=(const GamePlay&) = delete;

    // Play was pressed. While a started game is watched, Play is held and a
    // further press does nothing.
    void Play(const std::string& gameExePath, const platform::GameLaunchOptions& options,
              const std::string& settingsFileName);
    bool Watching() const { return start_.program != nullptr; }

private:
    // One look at the game; `timeIsUp` at the end of the watch.
    void Look(bool timeIsUp);

    PlayWindow& window_;
    platform::ProcessStart start_;
    std::string settingsFileName_;
    std::unique_ptr<platform::Timer> poll_;
    std::unique_ptr<platform::Timer> deadline_;
};

// Show command handed to the shell with every address: the browser decides
// how to show the page.
inline constexpr int kShowHidden = 0;

}  // namespace launcher
