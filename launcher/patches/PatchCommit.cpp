/*
 * Installs a planned update and finishes a stopped one through a single JSON journal. Commit
 * checks the plan and the staged downloads, writes the journal and passes it to RunJournal.
 * RunJournal renames, flushes folders, deletes, writes the state file and removes the journal.
 * Recover reads that journal back through ParseJournal and calls the same RunJournal, so the
 * journal file is the only thing carried across a stop. Stopped turns any disk failure into the
 * player's one-line result, with a file in use always reported as InUse.
 */
#include "launcher/patches/PatchCommit.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "launcher/patches/PatchFolderNames.h"
#include "launcher/patches/PatchPaths.h"
#include "launcher/patches/PatchState.h"

namespace patches {

namespace {

using platform::DiskError;
using platform::DiskStatus;
using platform::PatchDisk;

// Cap handed to ReadSmallFile when Recover reads the journal back, 64 MiB.
constexpr std::size_t kMaxJournalBytes = 64 * 1024 * 1024;

// A staged path inside kStagingFolder and the final game path it is renamed to.
struct Rename {
    std::string from;
    std::string to;
};

// One entry of the new list, copied into the state file after the install when the disk matches
// its size.
struct RecordedFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

// What an install is to do, as the journal keeps it.
struct Journal {
    // The manifest's version, written into the state in step 4.
    std::uint64_t version = 0;
    std::vector<Rename> renames;
    std::vector<std::string> removals;
    // Every file of the new list, not only the downloaded ones, so that unchanged files stay
    // recorded in the state.
    std::vector<RecordedFile> files;  // the whole new set, for the state
};

// Keys come out in the order they are set. A path that is not valid UTF-8 becomes U+FFFD instead
// of making the dump throw.
std::string WriteJournal(const Journal& journal)
{
    nlohmann::ordered_json root;
    root["format"] = 1;
    root["version"] = journal.version;
    root["renames"] = nlohmann::ordered_json::array();
    for (const Rename& rename : journal.renames) root["renames"].push_back({{"from", rename.from}, {"to", rename.to}});
    root["delete"] = journal.removals;
    root["files"] = nlohmann::ordered_json::array();
    for (const RecordedFile& file : journal.files)
        root["files"].push_back({{"path", file.path}, {"size", file.size}, {"sha256", file.sha256}});
    // Indent -1 gives a single compact line, ended by a newline.
    return root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<Journal> ParseJournal(std::string_view text)
{
    using nlohmann::json;
    // With exceptions off, malformed text yields a discarded value rather than throwing.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    const auto version = root.find("version"), renames = root.find("renames"), removals = root.find("delete"),
               files = root.find("files");
    // All four keys are required with the right types; "format" is written but not read back.
    if (version == root.end() || !version->is_number_unsigned() || renames == root.end() || !renames->is_array() ||
        removals == root.end() || !removals->is_array() || files == root.end() || !files->is_array())
        return std::nullopt;
    Journal journal;
    journal.version = version->get<std::uint64_t>();
    // The journal lies in the game folder like any file: its paths pass the
    // same rules as a list's before anything is done with them.
    const std::string staging = std::string(kStagingFolder) + "/";
    for (const json& rename : *renames) {
        if (!rename.is_object() || !rename.contains("from") || !rename["from"].is_string() || !rename.contains("to") ||
            !rename["to"].is_string())
            return std::nullopt;
        Rename entry{rename["from"].get<std::string>(), rename["to"].get<std::string>()};
        // std::min keeps substr in range when "from" is shorter than the prefix, giving an empty
        // name that is refused below. For example "Launcher.patches-staging/a1" gives "a1", which
        // passes.
        const std::string stagedName = entry.from.substr(std::min(entry.from.size(), staging.size()));
        // "from" must be exactly one name directly inside the staging folder, and "to" must pass
        // the list's path rules.
        if (entry.from.compare(0, staging.size(), staging) != 0 || stagedName.empty() ||
            stagedName.find('/') != std::string::npos || CheckPath(stagedName) != PathProblem::None ||
            CheckPath(entry.to) != PathProblem::None)
            return std::nullopt;
        journal.renames.push_back(std::move(entry));
    }
    for (const json& path : *removals) {
        if (!path.is_string() || CheckPath(path.get<std::string>()) != PathProblem::None) return std::nullopt;
        journal.removals.push_back(path.get<std::string>());
    }
    // Only the types are checked here; these paths are only passed to Stat and copied into the
    // state, never renamed or removed.
    for (const json& file : *files) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string() || !file.contains("size") ||
            !file["size"].is_number_unsigned() || !file.contains("sha256") || !file["sha256"].is_string())
            return std::nullopt;
        journal.files.push_back(
            {file["path"].get<std::string>(), file["size"].get<std::uint64_t>(), file["sha256"].get<std::string>()});
    }
    return journal;
}

// Returns "" for a top-level name, which FlushFolder treats as the game folder itself;
// "data/a.pak" gives "data".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// For example, what "finish" with detail "disk full" gives "The update could not finish: disk
// full."; InUse ignores what and detail.
CommitResult Stopped(const DiskStatus& status, const std::string& what)
{
    if (status.error == DiskError::InUse) return {CommitOutcome::InUse, kCloseTheGame};
    std::string message = "The update could not " + what;
    if (!status.detail.empty()) message += ": " + status.detail;
    return {CommitOutcome::Failed, message + "."};
}

// Steps 2 to 5; each may be run again after a stop at any point.
CommitResult RunJournal(PatchDisk& disk, const Journal& journal)
{
    // A set, so that a folder shared by many renames is flushed once; both ends are collected
    // because a rename changes both folders.
    std::set<std::string> folders;
    for (const Rename& rename : journal.renames) {
        folders.insert(FolderOf(rename.to));
        folders.insert(FolderOf(rename.from));
        // Gone from the staging folder: renamed before a stop.
        if (!disk.Stat(rename.from)) continue;
        // The target's folder may be new in this version, so it is created before the rename.
        if (DiskStatus made = disk.MakeFolders(FolderOf(rename.to)); !made.Ok())
            return Stopped(made, "make the folder of '" + rename.to + "'");
        if (DiskStatus moved = disk.Rename(rename.from, rename.to); !moved.Ok())
            return Stopped(moved, "put '" + rename.to + "' in place");
    }
    // The renames are made durable before any removal starts.
    for (const std::string& folder : folders)
        if (DiskStatus flushed = disk.FlushFolder(folder); !flushed.Ok()) return Stopped(flushed, "write the folder");

    folders.clear();
    for (const std::string& path : journal.removals) {
        const DiskStatus removed = disk.Remove(path);
        // NotFound counts as done, so running the list again after a partial pass succeeds.
        if (!removed.Ok() && removed.error != DiskError::NotFound) return Stopped(removed, "remove '" + path + "'");
        folders.insert(FolderOf(path));
    }
    for (const std::string& folder : folders)
        if (DiskStatus flushed = disk.FlushFolder(folder); !flushed.Ok()) return Stopped(flushed, "write the folder");

    // A file is remembered as installed only when the disk holds it at its
    // listed size; one that is not (its staged copy vanished before the
    // rename) is fetched again by the next check.
    PatchState state;
    // The state is rebuilt from the disk, so a rerun after a stop writes the same state again.
    state.version = journal.version;
    for (const RecordedFile& file : journal.files) {
        const auto stat = disk.Stat(file.path);
        // The modification time comes from the disk as the file now is, for later checks.
        if (stat && stat->size == file.size) state.files.push_back({file.path, file.size, file.sha256, stat->modifiedNs});
    }
    // The state is written before the journal goes; a stop in between only reruns steps 2 to 5.
    if (DiskStatus written = disk.WriteFileAtomically(std::string(kStateFile), WriteState(state)); !written.Ok())
        return Stopped(written, "record what was installed");

    // NotFound is accepted, and the root flush that follows makes the removal durable; the empty
    // result is Done.
    if (DiskStatus removed = disk.Remove(std::string(kJournalFile)); !removed.Ok() && removed.error != DiskError::NotFound)
        return Stopped(removed, "finish");
    if (DiskStatus flushed = disk.FlushFolder(""); !flushed.Ok()) return Stopped(flushed, "finish");
    return {};
}

}  // namespace

CommitResult Commit(PatchDisk& disk, const Manifest& manifest, const Plan& plan)
{
    // A refused plan changes nothing on disk.
    if (!plan.refusal.empty()) return {CommitOutcome::Failed, plan.refusal};
    // A stop half-way of an earlier install is finished first.
    if (CommitPending(disk))
        if (CommitResult earlier = Recover(disk); !earlier.Done()) return earlier;

    Journal journal;
    journal.version = manifest.version;
    for (const ManifestFile& file : manifest.files) journal.files.push_back({file.path, file.size, file.sha256});
    journal.removals = plan.removals;

    // Step 0: nothing changes until all of this holds.
    for (const PlannedDownload& download : plan.downloads) {
        const auto staged = disk.Stat(download.stagedPath);
        // The size must match the manifest entry exactly; a missing or partial download stops the
        // install before any change.
        if (!staged || staged->size != download.file.size)
            return {CommitOutcome::Failed, "The update could not be installed: the download of '" +
                                               download.file.path + "' is missing."};
        // Checked on the final path, where the rename will land.
        if (disk.LeadsOutside(download.file.path))
            return {CommitOutcome::Failed,
                    "Update refused: '" + download.file.path + "' leads outside the game folder through a link."};
        journal.renames.push_back({download.stagedPath, download.file.path});
    }
    for (const std::string& path : plan.removals)
        if (disk.LeadsOutside(path))
            return {CommitOutcome::Failed, "Update refused: '" + path + "' leads outside the game folder through a link."};
    // A target or removal held by the game reaches Stopped as InUse, with kCloseTheGame.
    for (const Rename& rename : journal.renames)
        if (DiskStatus status = disk.CheckReplaceable(rename.to); !status.Ok())
            return Stopped(status, "replace '" + rename.to + "'");
    for (const std::string& path : plan.removals)
        if (DiskStatus status = disk.CheckReplaceable(path); !status.Ok()) return Stopped(status, "remove '" + path + "'");
    // Staged contents are flushed before the journal names them, so a rename after a crash moves
    // complete data.
    for (const Rename& rename : journal.renames)
        if (DiskStatus flushed = disk.FlushFile(rename.from); !flushed.Ok())
            return Stopped(flushed, "write '" + rename.from + "'");

    // Step 1: from here on the new set is decided.
    if (DiskStatus written = disk.WriteFileAtomically(std::string(kJournalFile), WriteJournal(journal)); !written.Ok())
        return Stopped(written, "start the install");
    // Errors from here on leave the journal in place for Recover.
    return RunJournal(disk, journal);
}

// The journal's existence alone marks an install as under way; its contents are not read here.
bool CommitPending(PatchDisk& disk) { return disk.Stat(std::string(kJournalFile)).has_value(); }

CommitResult Recover(PatchDisk& disk)
{
    if (!CommitPending(disk)) return {};
    std::string text;
    // A read failure keeps the journal, so a later call can try again.
    if (DiskStatus read = disk.ReadSmallFile(std::string(kJournalFile), kMaxJournalBytes, text); !read.Ok())
        return Stopped(read, "read its journal");
    const auto journal = ParseJournal(text);
    if (!journal) {
        // The journal is written in one step, so this is no stop half-way but
        // a damaged file. Without it nothing can be finished; the old state
        // makes the next check look at every file that changed.
        if (DiskStatus removed = disk.Remove(std::string(kJournalFile)); !removed.Ok())
            return Stopped(removed, "remove its damaged journal");
        return {CommitOutcome::Failed, "The journal of an interrupted update was damaged; the next check repairs the files."};
    }
    // Same executor as Commit; steps already done are skipped or tolerated inside it.
    return RunJournal(disk, *journal);
}

}  // namespace patches
