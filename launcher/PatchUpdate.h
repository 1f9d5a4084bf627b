// The update beside the window. The patch session (launcher/patches) runs
// on a worker thread, so that the window maps, repaints and answers while
// lists are fetched and files hashed; what it does comes back to the GUI
// thread as a status for the strip left of Play, at most a few times a
// second. Play waits only while verified files are put in place, and, for a
// list published as required, also while its files download: a press is
// then kept and starts the game once the session has ended, whatever its
// outcome.
//
// When the list offers a newer launcher, the session stops once it is
// verified, and the window puts it in place and hands over to it
// (ProgramSwap.h); the new copy then updates the game's files. When the new
// one fails to start, this copy runs the session again, which passes over
// the failed version, and the strip keeps saying why the launcher was not
// updated once nothing else is to say.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/ProgramSwap.h"
#include "launcher/patches/PatchSession.h"
#include "platform/WindowSystem.h"

namespace launcher {

// What the strip shows.
struct UpdateStatus {
    enum class Kind {
        Hidden,        // no patch list configured, or nothing started yet
        Checking,      // fetching and checking the list
        Downloading,   // with the file, bytes, speed and time left
        Installing,    // putting verified files in place (or finishing an interrupted install)
        UpToDate,      // the folder matches the list
        Installed,     // the new set is in place
        NotInstalled,  // nothing was installed: offline, refused, expired, failed, in use
    };
    Kind kind = Kind::Hidden;
    std::string line;        // the strip's text
    std::string file;        // while downloading: the listed path
    std::uint64_t done = 0;  // while downloading: bytes of all downloads
    std::uint64_t total = 0;
    double bytesPerSecond = 0;   // 0 while not yet known
    long long secondsLeft = -1;  // -1 while not yet known
    bool playWaits = false;      // a press of Play is kept until the update ends

    bool operator==(const UpdateStatus&) const = default;
};

// What the update needs of the window.
class UpdateWindow {
public:
    virtual ~UpdateWindow() = default;
    virtual void ShowUpdate(const UpdateStatus& status) = 0;
    // A press of Play kept while the update put files in place may start
    // the game now.
    virtual void StartKeptPlay() = 0;
    // Where the window stands, for a new launcher's window to take its
    // place.
    virtual void WindowPlace(int& left, int& top)
    {
        left = 0;
        top = 0;
    }
    // The new launcher's window is up: this copy ends.
    virtual void LeaveForNewLauncher() {}
};

using UpdateProgress = std::function<void(const patches::PatchProgress&)>;
// One whole session, blocking; runs on the worker thread. `mayTakeLauncher`
// is false once this window has tried a newer launcher: the session after a
// failed swap updates the game's files only, and never fetches the launcher
// again (one that cannot even be put in place would otherwise be fetched
// and tried for ever).
using UpdateRunner = std::function<patches::SessionResult(const UpdateProgress&, bool mayTakeLauncher)>;

// The session for the launcher's settings (LauncherState's patch list and
// key), made by the program's entry where the system has its parts for
// patches; empty where it has none, and then the window has no update.
extern std::function<UpdateRunner()> MakeUpdateRunner;

class PatchUpdate {
public:
    // Seconds on a steady clock; tests bring their own.
    using Clock = std::function<double()>;

    PatchUpdate(UpdateWindow& window, platform::WindowSystem& windowSystem, Clock clock = {},
                const ProgramSwapSystem& swapSystem = SystemProgramSwap);
    // The worker is left to end on its own: what it hands over afterwards
    // is dropped, and a commit it leaves half-done is finished from the
    // journal at the next start.
    ~PatchUpdate();
    PatchUpdate(const PatchUpdate&) = delete;
    PatchUpdate& operator=(const PatchUpdate&) = delete;

    // Starts the session on a worker; once per window.
    void Start(UpdateRunner runner);
    bool Running() const { return running_; }

    // Play was pressed. True: start the game now. False: the update is
    // putting files in place (or downloading a required list); the press
    // is kept and StartKeptPlay follows when the session ends.
    bool PlayPressed();

    const UpdateStatus& Status() const { return status_; }

    // Downloads report progress this often at most; a new stage or file at
    // once.
    static constexpr double kProgressInterval = 0.25;

private:
    // The worker's way back: the GUI thread alone reads `owner`, which the
    // update clears as it goes; the worker reads `open` before each
    // hand-over.
    struct Link {
        PatchUpdate* owner = nullptr;
        std::atomic<bool> open = true;
    };

    void Run();
    void Progress(const patches::PatchProgress& progress);
    void Finished(const patches::SessionResult& result);
    void SwapLauncher(const patches::SessionResult& result);
    void SwapDone(ProgramSwap::Outcome outcome, const std::string& line);
    bool PlayMustWait() const;
    void Show();

    UpdateWindow& window_;
    platform::WindowSystem& windowSystem_;
    Clock clock_;
    const ProgramSwapSystem& swapSystem_;
    UpdateRunner runner_;
    std::unique_ptr<ProgramSwap> swap_;
    bool swapping_ = false;
    bool launcherTried_ = false;
    // Why the launcher was not updated, shown when the game's files leave
    // nothing else to say.
    std::string launcherNote_;
    std::shared_ptr<Link> link_;
    bool running_ = false;
    patches::PatchProgress progress_;
    bool playKept_ = false;
    // The first progress of the downloads seen here, for the speed.
    double downloadStartTime_ = -1;
    std::uint64_t downloadStartBytes_ = 0;
    UpdateStatus status_;
};

// "12.3 MB" (decimal megabytes, as disks and networks count them).
std::string MegabytesText(std::uint64_t bytes);
// "12.3 of 45.6 MB, 2.1 MB/s, 0:16 left": the strip's download line, with
// the speed and time left as far as they are known.
std::string DownloadLine(const UpdateStatus& status);

}  // namespace launcher
