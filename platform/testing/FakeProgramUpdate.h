// The launcher's program file and the copy it starts, in memory, for the
// tests of the launcher's own update (platform/ProgramUpdate.h): what is
// under the program's name and beside it, each step taken, and a started
// copy that a test ends, or lets create its marker, when it likes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProgramUpdate.h"

namespace platform::testing {

// The program's folder: what the program's name and the kept name hold
// (a program's content stands for the program), and the staged files.
struct FakeProgramFolder {
    std::string program = "old";
    std::optional<std::string> oldCopy;
    // What PutInPlace takes, by full path.
    std::vector<std::pair<std::string, std::string>> staged;
    std::vector<std::string> steps;
    // The next PutInPlace, or PutBack, fails with this.
    std::optional<DiskStatus> failPutInPlace, failPutBack;
};

class FakeProgramFile : public ProgramFile {
public:
    explicit FakeProgramFile(FakeProgramFolder& folder) : folder_(folder) {}

    DiskStatus PutInPlace(const std::string& staged) override
    {
        folder_.steps.push_back("PutInPlace " + staged);
        if (folder_.failPutInPlace) return *std::exchange(folder_.failPutInPlace, std::nullopt);
        for (auto it = folder_.staged.begin(); it != folder_.staged.end(); ++it) {
            if (it->first != staged) continue;
            folder_.oldCopy = folder_.program;
            folder_.program = it->second;
            folder_.staged.erase(it);
            return {};
        }
        return {DiskError::NotFound, "no such file"};
    }
    DiskStatus PutBack() override
    {
        folder_.steps.push_back("PutBack");
        if (folder_.failPutBack) return *std::exchange(folder_.failPutBack, std::nullopt);
        if (!folder_.oldCopy) return {DiskError::NotFound, "no kept copy"};
        folder_.program = *std::exchange(folder_.oldCopy, std::nullopt);
        return {};
    }
    bool HasOldCopy() override { return folder_.oldCopy.has_value(); }
    DiskStatus RemoveOldCopy() override
    {
        folder_.steps.push_back("RemoveOldCopy");
        if (!folder_.oldCopy) return {DiskError::NotFound, "no kept copy"};
        folder_.oldCopy.reset();
        return {};
    }
    std::string Path() override { return "/games/wow/Launcher"; }
    std::string OldCopyPath() override { return "/games/wow/Launcher.old"; }

private:
    FakeProgramFolder& folder_;
};

// A started copy: it runs until the test ends it; Stop ends it as a kill.
struct FakeHandedOverProgram : HandedOverProgram {
    std::optional<ProcessEnd> Poll() override { return end; }
    void Stop() override
    {
        ++stops;
        if (!end) end = ProcessEnd{true, 9, "Killed"};
    }
    std::optional<ProcessEnd> end;
    int stops = 0;
};

}  // namespace platform::testing
