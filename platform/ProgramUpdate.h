// The launcher's own program replaced by a newer one from the patch list,
// and the hand-over between the two copies.
//
// The old copy downloads and verifies the new program (like any patch
// file), puts it under the program's name while keeping itself aside as
// "<program>.old", and starts it with the arguments it was started with and
// a hand-over. The new copy takes the single-copy guard's object over from
// the old one (so that it is never refused as a second copy, and a third
// start during the swap still finds the name taken), and creates the
// hand-over's marker file once its window is up. Until then the old copy
// keeps its window and its kept copy: when the marker does not come within
// the time limit, or the new copy ends first, the old copy stops the new
// one and puts itself back.
//
// Each system gives its own (platform/linux, platform/windows); the unit
// tests use a fake (platform/testing).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/PatchDisk.h"
#include "platform/Platform.h"

namespace platform {

// The name under which the patch list offers this build of the program:
// "linux-x86_64", "windows-x64" or "windows-x86".
const char* ProgramBuildName();

// The running program's file, and the copy of it kept aside while a newer
// one proves that it starts.
class ProgramFile {
public:
    virtual ~ProgramFile() = default;
    // Puts the verified new program `staged` (a full path on the same disk)
    // under the program's name and keeps the old one as "<program>.old".
    // On Linux the old file is first linked to the kept name and the new one
    // then renamed over the program, so the program's name never lacks a
    // program; Windows cannot replace a running program's file, so the
    // running one is renamed aside first and the new one moved to its name.
    // On an error, the program's name holds the old program as before.
    virtual DiskStatus PutInPlace(const std::string& staged) = 0;
    // The kept copy back under the program's name (the new one must not
    // run any more). The new one is removed.
    virtual DiskStatus PutBack() = 0;
    // Whether a kept copy lies beside the program.
    virtual bool HasOldCopy() = 0;
    // Removes the kept copy. Fails on Windows while the old copy still runs:
    // there the next start removes it.
    virtual DiskStatus RemoveOldCopy() = 0;
    // The program's full path, and the kept copy's.
    virtual std::string Path() = 0;
    virtual std::string OldCopyPath() = 0;
};

// The running program's file (ModuleFileName).
std::unique_ptr<ProgramFile> OpenProgramFile(const std::string& programPath);

// What the old copy hands the new one.
struct Handover {
    // The new copy creates this file once its window is up.
    std::string markerPath;
    // Where the old window stands, for the new one to take its place.
    int windowLeft = 0;
    int windowTop = 0;
    bool operator==(const Handover&) const = default;
};

// The new copy, as the old one watches it.
class HandedOverProgram {
public:
    virtual ~HandedOverProgram() = default;
    // How it ended, without waiting; nothing while it runs.
    virtual std::optional<ProcessEnd> Poll() = 0;
    // Ends it at once (the marker did not come in time).
    virtual void Stop() = 0;
};

// Starts `programPath` with the arguments this copy was started with and
// the hand-over, passing it this copy's single-copy guard object. Null, with
// the system's words in `error`, when it could not be started.
std::unique_ptr<HandedOverProgram> StartHandedOver(const std::string& programPath, const Handover& handover,
                                                   std::string& error);

// In the new copy: the hand-over it was started with, if any. Read once,
// at the first call, and then cleared from what the game and the browser
// would inherit. While it is there, OpenNamedObject takes the old copy's
// guard object as this copy's own (alreadyExisted false).
const std::optional<Handover>& StartedByHandover();

// Creates the marker file (empty); false when it could not be created.
bool CreateHandoverMarker(const std::string& markerPath);

}  // namespace platform
