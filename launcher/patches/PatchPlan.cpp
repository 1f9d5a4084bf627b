/*
 * Turns an accepted list, the remembered state and what the disk shows into a plan of downloads
 * and removals, and works out the disk room that plan needs. MakePlan first refuses the whole list
 * when any install or delete path leads outside through a link. It then decides, file by file,
 * whether each listed file is already in place, and gives each remaining one a staging name under
 * its hash. SpaceNeeded and FreeSpaceProblem read the plan together with what the staging folder
 * already holds, and DescribeBytes renders sizes for the player.
 */
#include "launcher/patches/PatchPlan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "launcher/patches/PatchFolderNames.h"

namespace patches {

namespace {

// Sizes come from the list: a sum that would wrap round is taken as
// "more than any disk holds".
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

// A record holds only when the state, the list and the disk agree on size and hash, and the disk's
// modification time is the remembered one; no byte of the file is read.
bool Matches(const InstalledFile& record, const ManifestFile& file, const platform::PatchFileStat& stat)
{
    return record.sha256 == file.sha256 && record.size == file.size && stat.size == file.size &&
           stat.modifiedNs == record.modifiedNs;
}

}  // namespace

Plan MakePlan(const Manifest& manifest, const PatchState& state, platform::PatchDisk& disk, PlanMode mode,
              const FileHasher& hasher)
{
    Plan plan;
    // Every path is checked for a link before anything else; on a refusal the plan holds nothing
    // but the refusal line.
    for (const ManifestFile& file : manifest.files)
        if (disk.LeadsOutside(file.path)) {
            plan.refusal = "Update refused: '" + file.path + "' leads outside the game folder through a link.";
            return plan;
        }
    for (const std::string& path : manifest.remove)
        if (disk.LeadsOutside(path)) {
            plan.refusal = "Update refused: '" + path + "' leads outside the game folder through a link.";
            return plan;
        }

    // Records are looked up by the exact path as written, with no case folding.
    std::unordered_map<std::string, const InstalledFile*> records;
    for (const InstalledFile& record : state.files) records.emplace(record.path, &record);
    // A new version or a different count of files changes the state even when every file is in
    // place.
    plan.stateChanges = state.version != manifest.version || state.files.size() != manifest.files.size();

    std::map<std::string, int> stagedNames;
    for (const ManifestFile& file : manifest.files) {
        const auto stat = disk.Stat(file.path);
        const auto found = records.find(file.path);
        const InstalledFile* record = found == records.end() ? nullptr : found->second;
        // Repair never trusts a record, so every listed file of the right size goes to the hasher.
        bool installed = mode == PlanMode::Quick && record && stat && Matches(*record, file, *stat);
        // A file whose size on the disk differs from the listed size is never hashed and is
        // downloaded.
        if (!installed && stat && stat->size == file.size && hasher) {
            const auto hash = hasher(file.path);
            installed = hash && *hash == file.sha256;
            // Found right, but not as remembered: the record is renewed.
            if (installed && !(record && Matches(*record, file, *stat))) plan.stateChanges = true;
        }
        if (installed) continue;

        plan.stateChanges = true;
        // Files that share one content get distinct staging names: the first is
        // "<staging>/<sha256>", the second "<staging>/<sha256>.2", and so on.
        const int copies = ++stagedNames[file.sha256];
        std::string staged = std::string(kStagingFolder) + "/" + file.sha256;
        if (copies > 1) staged += "." + std::to_string(copies);
        plan.downloads.push_back({file, std::move(staged)});
        plan.downloadBytes = SaturatingAdd(plan.downloadBytes, file.size);
        // Only files that exist on the disk count towards largestReplaced.
        if (stat && stat->size > plan.largestReplaced) plan.largestReplaced = stat->size;
    }
    // Only delete paths that exist on the disk become removals.
    for (const std::string& path : manifest.remove)
        if (disk.Stat(path)) plan.removals.push_back(path);
    if (!plan.removals.empty()) plan.stateChanges = true;
    return plan;
}

std::uint64_t SpaceNeeded(const Plan& plan, platform::PatchDisk& disk)
{
    std::uint64_t needed = plan.largestReplaced;
    for (const PlannedDownload& download : plan.downloads) {
        const auto staged = disk.Stat(download.stagedPath);
        // A staged file longer than the listed size counts as the whole size, so the subtraction
        // never wraps. For example, a 100 MB file with 40 MB already staged needs 60 MB more.
        const std::uint64_t done = staged ? std::min(staged->size, download.file.size) : 0;
        needed = SaturatingAdd(needed, download.file.size - done);
    }
    return needed;
}

std::optional<std::string> FreeSpaceProblem(const Plan& plan, platform::PatchDisk& disk)
{
    if (plan.downloads.empty()) return std::nullopt;
    const std::uint64_t needed = SpaceNeeded(plan, disk);
    // When the free space cannot be determined, no problem is reported.
    const auto free = disk.FreeSpace("");
    if (!free || *free >= needed) return std::nullopt;
    return "Not enough free space for the update in " + disk.Describe("") + ": it needs " + DescribeBytes(needed) +
           ", " + DescribeBytes(*free) + " are free.";
}

std::string DescribeBytes(std::uint64_t bytes)
{
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    while (value >= 999.95 && unit < 4) value /= 1000, ++unit;
    char text[32];
    // One decimal below 10 and none from 10 up, as in "1.5 GB" and "640 KB".
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

}  // namespace patches
