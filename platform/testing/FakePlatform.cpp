/*
 * Answers the fake platform's calls from in-memory tables. Each path is normalised by Key, and
 * where a call takes relative paths it is first joined to the current directory, then looked up in
 * entries_. order_ lists the same keys in creation order, so directory listings come out in a
 * fixed order. AddFolder and AddFile create any missing parent folders, so a test can add a deep
 * file in one call. Named objects go through one registry shared by every FakePlatform in the
 * process, so a second open of a name sees the first.
 */
#include "platform/testing/FakePlatform.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/common/AsciiCase.h"

namespace platform::testing {

namespace {

std::string Upper(std::string s) { return ascii::ToUpper(std::move(s)); }

class FakeNamedObject;

// Names held by any fake in this process, with their holders, so two
// "copies" see each other.
std::map<std::string, FakeNamedObject*>& Holders()
{
    // A function-local static, so it is built on first use and shared by all fakes. It holds raw
    // pointers, and each owner erases its own name when it is destroyed.
    static std::map<std::string, FakeNamedObject*> holders;
    return holders;
}

class FakeNamedObject : public NamedObject {
public:
    explicit FakeNamedObject(std::string name) : name_(std::move(name)) {}
    ~FakeNamedObject() override
    {
        // Only the owner erases, so destroying a non-owning object leaves the holder registered.
        if (owner_) Holders().erase(name_);
    }
    void MakeOwner()
    {
        owner_ = true;
        // Replaces any earlier holder of the same name; OpenNamedObject calls this only when no
        // holder existed.
        Holders()[name_] = this;
    }

    void AnswerCalls(std::function<void()> call) override
    {
        // A non-owner's answer is dropped, because CallHolder only ever runs the registered
        // owner's answer.
        if (owner_) answer_ = std::move(call);
    }
    // Both copies live in this process: the holder answers at once.
    bool CallHolder() override
    {
        auto it = Holders().find(name_);
        // The owner calling itself, or a name with no live holder, reports false; otherwise it
        // returns true even when the holder never set an answer.
        if (owner_ || it == Holders().end()) return false;
        if (it->second->answer_) it->second->answer_();
        return true;
    }

private:
    std::string name_;
    bool owner_ = false;
    std::function<void()> answer_;
};

}  // namespace

// The drive root exists from the start, so Find on the initial cwd_ of "C:\" succeeds.
FakePlatform::FakePlatform() { AddFolder("C:\\"); }
FakePlatform::~FakePlatform() = default;

// For example "c:/Games//wow/" becomes "C:\GAMES\WOW": '/' turns into '\', a separator right after
// another is skipped, letters go upper case, and one trailing separator is dropped unless that
// would shorten "C:\".
std::string FakePlatform::Key(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '/') c = '\\';
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += ascii::ToUpper(c);
    }
    if (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

std::string FakePlatform::ParentKey(const std::string& key)
{
    // The parent is cut at the last separator, except when that separator sits right after the
    // drive letter, where it is kept: "C:\GAMES" has parent "C:\", and "C:\" is its own parent. A
    // key without a separator has no parent.
    auto pos = key.find_last_of('\\');
    if (pos == std::string::npos) return {};
    if (pos == 2) return key.substr(0, 3);  // "C:\"
    return key.substr(0, pos);
}

std::string FakePlatform::Absolute(const std::string& path) const
{
    // A ':' as the second character marks a drive path; anything else is joined to cwd_, with a
    // separator added unless cwd_ already ends in one, as the root does.
    if (path.size() >= 2 && path[1] == ':') return path;
    return cwd_ + (cwd_.back() == '\\' ? "" : "\\") + path;
}

const FakePlatform::Entry* FakePlatform::Find(const std::string& path) const
{
    auto it = entries_.find(Key(Absolute(path)));
    return it == entries_.end() ? nullptr : &it->second;
}

void FakePlatform::AddFolder(const std::string& path, std::uint32_t extraAttributes)
{
    std::string key = Key(path);
    std::string parent = ParentKey(key);
    // Parents are added first, recursively, so every folder's parent exists; the parent != key
    // test stops the recursion at the drive root.
    if (!parent.empty() && parent != key && !entries_.count(parent)) AddFolder(parent);
    auto pos = key.find_last_of('\\');
    // The entry's own name keeps the caller's spelling: the last path component once trailing
    // separators are dropped.
    std::string name = path;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    auto npos = name.find_last_of("\\/");
    name = npos == std::string::npos ? name : name.substr(npos + 1);
    (void)pos;
    // Re-adding an existing key replaces its entry but keeps its first place in the listing order.
    if (!entries_.count(key)) order_.push_back(key);
    entries_[key] = Entry{name, faDirectory | extraAttributes, {}};
}

void FakePlatform::AddFile(const std::string& path, const std::string& bytes, std::uint32_t attributes)
{
    std::string key = Key(path);
    std::string parent = ParentKey(key);
    if (!entries_.count(parent)) AddFolder(parent);
    auto npos = path.find_last_of("\\/");
    if (!entries_.count(key)) order_.push_back(key);
    entries_[key] = Entry{npos == std::string::npos ? path : path.substr(npos + 1), attributes, bytes};
}

void FakePlatform::Remove(const std::string& path)
{
    const std::string key = Key(path);
    // Removes the entry and everything under it; the "\" suffix keeps a sibling such as
    // "C:\GAMES2" from matching "C:\GAMES".
    auto gone = [&](const std::string& k) { return k == key || k.rfind(key + "\\", 0) == 0; };
    std::erase_if(entries_, [&](const auto& item) { return gone(item.first); });
    std::erase_if(order_, gone);
}

// Exists and FileContent do not join a relative path to the current directory.
bool FakePlatform::Exists(const std::string& path) const { return entries_.count(Key(path)) != 0; }

std::optional<std::string> FakePlatform::FileContent(const std::string& path) const
{
    auto it = entries_.find(Key(path));
    if (it == entries_.end() || (it->second.attributes & faDirectory)) return std::nullopt;
    return it->second.bytes;
}

void FakePlatform::SetProfileValue(const std::string& path, const std::string& section, const std::string& key,
                                   const std::string& value)
{
    // Section and key are upper-cased and joined by a newline into one map key, which
    // ReadProfileString builds the same way.
    profiles_[Key(path)][Upper(section) + "\n" + Upper(key)] = value;
}

std::optional<std::uint32_t> FakePlatform::FindEntry(const std::string& path)
{
    const Entry* e = Find(path);
    if (!e) return std::nullopt;
    return e->attributes;
}

std::optional<std::uint32_t> FakePlatform::AttributesOf(const std::string& path) { return FindEntry(path); }

bool FakePlatform::ChangeDirectory(const std::string& path)
{
    // Every attempt is recorded, including ones that fail.
    directoryChanges.push_back(path);
    const Entry* e = Find(path);
    if (!e || !(e->attributes & faDirectory)) return false;
    std::string abs = Absolute(path);
    // Keep the caller's spelling, without a trailing separator (but "C:\").
    while (abs.size() > 3 && (abs.back() == '\\' || abs.back() == '/')) abs.pop_back();
    cwd_ = abs;
    return true;
}

std::vector<DirectoryEntry> FakePlatform::ListCurrentDirectory()
{
    std::vector<DirectoryEntry> out;
    std::string here = Key(cwd_);
    // Only below a drive root are "." and ".." listed, and they come first.
    if (here.size() > 3) {
        out.push_back({".", faDirectory});
        out.push_back({"..", faDirectory});
    }
    for (const std::string& key : order_) {
        // Skipping here itself matters at the root, whose ParentKey is itself.
        if (key == here || ParentKey(key) != here) continue;
        const Entry& e = entries_.at(key);
        out.push_back({e.name, e.attributes});
    }
    return out;
}

std::string FakePlatform::ReadProfileString(const std::string& section, const std::string& key,
                                            const std::string& fallback, const std::string& path)
{
    profileReads.push_back(path + "|" + section + "|" + key);
    auto file = profiles_.find(Key(Absolute(path)));
    const Entry* e = Find(path);
    // Values are answered only while a file (not a folder) exists at the path, so removing the
    // file hides its profile values.
    if (file == profiles_.end() || !e || (e->attributes & faDirectory)) return fallback;
    auto value = file->second.find(Upper(section) + "\n" + Upper(key));
    if (value == file->second.end()) return fallback;
    return value->second.substr(0, 2047);
}

int FakePlatform::ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    // An injected failure is used once and cleared before anything is written.
    if (failNextWrite_) {
        int code = failNextWrite_;
        failNextWrite_ = 0;
        return code;
    }
    std::string key = Key(Absolute(path));
    std::string parent = ParentKey(key);
    auto folder = entries_.find(parent);
    // The parent must already be a folder; unlike AddFile, no parents are created here.
    if (folder == entries_.end() || !(folder->second.attributes & faDirectory)) return ioInvalidFilename;
    if (protectedFolders_.count(parent)) return ioAccessDenied;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // An existing entry is rewritten in place only if it has none of these attributes; its
        // attributes and listing place stay.
        if (it->second.attributes & (faDirectory | faReadOnly | faHidden | faSystem)) return ioAccessDenied;
        it->second.bytes = bytes;
        return ioOk;
    }
    AddFile(Absolute(path), bytes);
    return ioOk;
}

ProcessStart FakePlatform::StartProcess(const std::string& applicationPath, const std::string& commandLine,
                                        const GameLaunchOptions& options)
{
    startedProcesses.push_back({applicationPath, commandLine, cwd_, options});
    const Entry* e = Find(applicationPath);
    // Only an existing file starts; each success gets a new FakeProgram, kept in programs so a
    // test can end it later.
    if (e && !(e->attributes & faDirectory)) {
        programs.push_back(std::make_shared<FakeProgram>());
        ProcessStart started{true, ProcessStart::Step::Game, applicationPath, {}};
        started.program = programs.back();
        return started;
    }
    // A failed start answers a copy of failedStart, naming the application unless the test already
    // set a command.
    ProcessStart failure = failedStart;
    if (failure.command.empty()) failure.command = applicationPath;
    return failure;
}

int FakePlatform::ShellOpenDefault(const std::string& file, const std::string& parameters, const std::string& directory,
                                   int showCommand)
{
    shellCalls.push_back({file, parameters, directory, showCommand});
    return 42;
}

NamedObjectResult FakePlatform::OpenNamedObject(const std::string& name)
{
    NamedObjectResult result;
    // With failNamedObjects set, the result is returned as default-constructed, without an object.
    if (failNamedObjects) return result;
    auto object = std::make_unique<FakeNamedObject>(name);
    // The first opener of a name becomes its owner; later opens get a non-owning object whose
    // CallHolder reaches that owner.
    result.alreadyExisted = Holders().count(name) != 0;
    if (!result.alreadyExisted) object->MakeOwner();
    result.object = std::move(object);
    return result;
}

// The fake's version "block" holds only a pointer to a copy of the FakeVersion.
std::optional<VersionStrings> FakePlatform::ReadVersionStrings(const std::string& path)
{
    // A path with no entry, or with no version set, answers nothing; only reads that succeed are
    // recorded in versionReads.
    if (!Find(path)) return std::nullopt;
    auto it = versions_.find(Key(Absolute(path)));
    if (it == versions_.end()) return std::nullopt;
    versionReads.push_back(path);
    const FakeVersion& version = it->second;
    VersionStrings reading;
    // Empty fixed info is passed as null, and each translation code takes 4 bytes, hence the size
    // times 4.
    reading.TakeFixedFileInfo(version.fixedInfo.empty() ? nullptr : version.fixedInfo.data(), version.fixedInfo.size());
    reading.TakeTranslations(version.translations.data(), version.translations.size() * 4);
    for (const auto& [code, strings] : version.strings)
        reading.tables.push_back({code, {strings.begin(), strings.end()}});
    return reading;
}

}  // namespace platform::testing
