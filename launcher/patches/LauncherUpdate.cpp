/*
 * Decides whether the patch list's launcher program is taken, and keeps in a small JSON file in
 * the game folder the version that last failed to start, which is what ChooseLauncher receives as
 * failedVersion.
 */
#include "launcher/patches/LauncherUpdate.h"

#include <nlohmann/json.hpp>

#include "launcher/patches/PatchFolderNames.h"

namespace patches {

LauncherDecision ChooseLauncher(const Manifest& manifest, const ThisLauncher& self, std::string_view failedVersion)
{
    if (manifest.brand.empty()) return {LauncherChoice::NoBrand};
    if (manifest.brand != self.brand) return {LauncherChoice::OtherBrand};
    const LauncherBuild* program = manifest.LauncherFor(self.build);
    if (!program) return {LauncherChoice::NotOffered};
    // Checked before the failure record, so an equal or lower version is NotNewer whatever failed
    // before.
    if (CompareLauncherVersions(program->version, self.version) <= 0) return {LauncherChoice::NotNewer};
    if (!failedVersion.empty() && CompareLauncherVersions(program->version, failedVersion) <= 0)
        return {LauncherChoice::FailedBefore};
    return {LauncherChoice::Take, program};
}

std::string ReadFailedLauncherVersion(platform::PatchDisk& disk)
{
    std::string text;
    if (!disk.ReadSmallFile(std::string(kLauncherStateFile), 4096, text).Ok()) return {};
    // Parsed without exceptions: unreadable text, a non-object, or a missing or non-string
    // "failed" all count as no recorded failure, and the empty result skips the FailedBefore test.
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    const auto failed = root.find("failed");
    if (failed == root.end() || !failed->is_string()) return {};
    return failed->get<std::string>();
}

platform::DiskStatus RecordFailedLauncherVersion(platform::PatchDisk& disk, const std::string& version)
{
    nlohmann::ordered_json root;
    root["format"] = 1;
    root["failed"] = version;
    // The whole file is rewritten each time, so only the latest failed version is kept.
    return disk.WriteFileAtomically(std::string(kLauncherStateFile), root.dump() + "\n");
}

}  // namespace patches
