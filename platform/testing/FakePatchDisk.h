// An in-memory game folder for the patch installer's tests, which can fail
// or stop at any step.
//
// Every call that changes the disk (or puts it on the disk) is one step,
// counted from 1. A test names one step at which the disk either answers
// with an error, or "dies": the call throws Killed without doing anything,
// as a launcher killed just before that call would leave the folder, and
// every later call throws too until Revive(). What a kill -9 leaves is what
// earlier calls did, so each completed call is kept at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PatchDisk.h"

namespace platform::testing {

class FakePatchDisk : public PatchDisk {
public:
    struct Killed : std::runtime_error {
        Killed() : std::runtime_error("killed") {}
    };
    struct File {
        std::string bytes;
        std::int64_t modifiedNs = 0;
    };

    // The folder's files by path; folders exist implicitly.
    std::map<std::string, File> files;
    // Paths held open by a running game.
    std::set<std::string> inUse;
    // Paths that lead outside through a link.
    std::set<std::string> outside;
    std::uint64_t freeSpace = UINT64_MAX / 2;
    // Every step, as "Rename a -> b", for the tests that look at the order.
    std::vector<std::string> steps;

    // Fails the n-th step (from 1) with `error`, or kills the launcher there.
    void FailAt(int step, DiskError error) { failAt_ = step, failWith_ = error, kill_ = false; }
    void KillAt(int step) { failAt_ = step, kill_ = true; }
    void Revive() { failAt_ = 0, dead_ = false; }
    int StepCount() const { return stepCount_; }

    void Put(const std::string& path, const std::string& bytes) { files[path] = {bytes, ++clock_}; }
    std::string Content(const std::string& path) const
    {
        const auto it = files.find(path);
        return it == files.end() ? std::string("<missing>") : it->second.bytes;
    }
    // The files outside the launcher's own entries, for comparing sets.
    std::map<std::string, std::string> GameFiles(const std::vector<std::string>& own) const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : files) {
            const std::string& path = entry.first;
            const bool isOwn = std::any_of(own.begin(), own.end(), [&path](const std::string& prefix) {
                return path == prefix || path.rfind(prefix + "/", 0) == 0;
            });
            if (!isOwn) out[path] = entry.second.bytes;
        }
        return out;
    }

    std::optional<PatchFileStat> Stat(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return PatchFileStat{it->second.bytes.size(), it->second.modifiedNs};
    }
    DiskStatus ReadSmallFile(const std::string& path, std::size_t cap, std::string& bytes) override
    {
        if (dead_) throw Killed();
        const auto it = files.find(path);
        if (it == files.end()) return {DiskError::NotFound, "no such file"};
        if (it->second.bytes.size() > cap) return {DiskError::Other, "too large"};
        bytes = it->second.bytes;
        return {};
    }
    DiskStatus WriteFileAtomically(const std::string& path, const std::string& bytes) override
    {
        if (DiskStatus s = Step("Write " + path); !s.Ok()) return s;
        Put(path, bytes);
        return {};
    }
    DiskStatus MakeFolders(const std::string& folder) override { return Step("MakeFolders " + folder); }
    DiskStatus FlushFile(const std::string& path) override { return Step("FlushFile " + path); }
    DiskStatus Rename(const std::string& from, const std::string& to) override
    {
        if (DiskStatus s = Step("Rename " + from + " -> " + to); !s.Ok()) return s;
        if (inUse.count(to)) return {DiskError::InUse, "in use"};
        const auto it = files.find(from);
        if (it == files.end()) return {DiskError::NotFound, "no such file"};
        files[to] = it->second;
        files.erase(from);
        return {};
    }
    DiskStatus Remove(const std::string& path) override
    {
        if (DiskStatus s = Step("Remove " + path); !s.Ok()) return s;
        if (inUse.count(path)) return {DiskError::InUse, "in use"};
        if (!files.erase(path)) return {DiskError::NotFound, "no such file"};
        return {};
    }
    DiskStatus FlushFolder(const std::string& folder) override { return Step("FlushFolder " + folder); }
    DiskStatus CheckReplaceable(const std::string& path) override
    {
        if (dead_) throw Killed();
        if (inUse.count(path)) return {DiskError::InUse, "in use"};
        return {};
    }
    std::vector<std::string> ListFiles(const std::string& folder) override
    {
        std::vector<std::string> names;
        const std::string prefix = folder.empty() ? folder : folder + "/";
        for (const auto& [path, file] : files)
            if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
                names.push_back(path.substr(prefix.size()));
        return names;
    }
    std::optional<std::uint64_t> FreeSpace(const std::string&) override { return freeSpace; }
    bool LeadsOutside(const std::string& path) override
    {
        for (const std::string& link : outside)
            if (path == link || path.rfind(link + "/", 0) == 0) return true;
        return false;
    }
    std::string Describe(const std::string& folder) override { return "/games/wow/" + folder; }

private:
    DiskStatus Step(const std::string& what)
    {
        if (dead_) throw Killed();
        ++stepCount_;
        if (stepCount_ == failAt_) {
            if (kill_) {
                dead_ = true;
                throw Killed();
            }
            return {failWith_, "injected failure"};
        }
        steps.push_back(what);
        return {};
    }

    int stepCount_ = 0;
    int failAt_ = 0;
    bool kill_ = false;
    bool dead_ = false;
    DiskError failWith_ = DiskError::Other;
    std::int64_t clock_ = 1000;
};

}  // namespace platform::testing
