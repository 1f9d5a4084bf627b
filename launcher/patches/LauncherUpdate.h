// Whether the patch list's launcher replaces this one. A verified list
// offers the launcher's own program per build; this copy takes it only when
// the list is made for its brand, offers its build, and the version is
// higher than its own: never the same or a lower one, so that a list served
// again or a mistake of the admin cannot take players back. A version that
// was put in place here and did not start is remembered in the game folder
// (kLauncherStateFile) and not tried again until the list offers a higher
// one: a launcher that cannot start on this machine would otherwise be
// fetched and tried at every start.
#pragma once

#include <string>
#include <string_view>

#include "launcher/patches/PatchManifest.h"
#include "platform/PatchDisk.h"

namespace patches {

// What this copy of the launcher is.
struct ThisLauncher {
    std::string brand;    // its application id
    std::string build;    // platform::ProgramBuildName()
    std::string version;  // its own version
    bool operator==(const ThisLauncher&) const = default;
};

enum class LauncherChoice {
    Take,          // a higher version for this build of this brand
    NoBrand,       // the list names no brand: its launchers are nobody's
    OtherBrand,    // refused with the whole list before this is asked
    NotOffered,    // no program for this build
    NotNewer,      // the same version or a lower one
    FailedBefore,  // this version, or a higher one, did not start here
};

struct LauncherDecision {
    LauncherChoice choice = LauncherChoice::NotOffered;
    const LauncherBuild* program = nullptr;  // when Take
};

LauncherDecision ChooseLauncher(const Manifest& manifest, const ThisLauncher& self, std::string_view failedVersion);

// The version that last failed to start here; empty when none did.
std::string ReadFailedLauncherVersion(platform::PatchDisk& disk);
platform::DiskStatus RecordFailedLauncherVersion(platform::PatchDisk& disk, const std::string& version);

}  // namespace patches
