// The admin's side of the patch list, built from the launcher's own patch
// core so that a list is written by the same rules a launcher reads it by:
//
//   patch_manifest write --base-url URL [--valid-days N] [--required]
//                        [--previous OLD_MANIFEST] --out MANIFEST
//       Reads the files of the publish on standard input, three fields each
//       ending in a zero byte: SHA-256 (hex), size, path (relative, "/").
//       Refuses a path a launcher would refuse. The version is the previous
//       list's plus one (1 without one); `delete` holds the files of the
//       previous list (and its delete list) that are no longer published.
//       With --brand ID, the list names the launcher it is made for; each
//       --launcher BUILD VERSION SHA256 SIZE offers that launcher's program
//       for BUILD (windows-x86, windows-x64, linux-x86_64), stored under
//       objects/SHA256 like the files.
//
//   patch_manifest verify --key KEY [--last-version N] [--now SECONDS]
//                         MANIFEST SIGNATURE
//       Checks a list as a launcher does and prints what it holds. KEY is
//       the "RW..." line or a minisign.pub file.
//
// scripts/publish.sh calls the first; the tests call both.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/patches/ManifestCheck.h"
#include "launcher/patches/PatchManifest.h"
#include "launcher/patches/PatchPaths.h"

namespace {

using namespace patches;

// Prints the message with the tool's prefix on standard error and returns 1, so a caller can
// return the result directly as the exit code.
int Fail(const std::string& message)
{
    std::cerr << "patch_manifest: " << message << "\n";
    return 1;
}

// Reads the file as raw bytes. It returns false when the file cannot be opened or a read error
// sets badbit. An empty file gives an empty string and true.
bool ReadWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Accepts only plain decimal digits, at most 19 of them. So stoull never sees a sign, a space or a
// value above 9,999,999,999,999,999,999, which fits in 64 bits. "007" reads as 7, and "" or "-1"
// are refused.
bool ParseCount(const std::string& text, std::uint64_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
    value = std::stoull(text);
    return true;
}

// Builds the next list from the options, the previous list and the file records on standard input.
// It writes nothing until every check has passed.
int Write(const std::vector<std::string>& args)
{
    std::string baseUrl, previousPath, outPath, brand;
    std::uint64_t validDays = 30;
    bool required = false;
    std::vector<LauncherBuild> launchers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last falls through to the final branch and is
        // reported as an unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--base-url" && hasValue) {
            baseUrl = args[++i];
        } else if (arg == "--previous" && hasValue) {
            previousPath = args[++i];
        } else if (arg == "--out" && hasValue) {
            outPath = args[++i];
        } else if (arg == "--valid-days" && hasValue) {
            // Zero, anything above 3650 and anything that is not plain digits are all refused.
            // Without this option the list stays valid for 30 days.
            if (!ParseCount(args[++i], validDays) || validDays == 0 || validDays > 3650)
                return Fail("--valid-days: '" + args[i] + "' is not a number of days from 1 to 3650");
        } else if (arg == "--required") {
            required = true;
        } else if (arg == "--brand" && hasValue) {
            brand = args[++i];
        } else if (arg == "--launcher" && i + 4 < args.size()) {
            LauncherBuild program;
            program.build = args[++i];
            program.version = args[++i];
            program.sha256 = args[++i];
            if (!ParseCount(args[++i], program.size)) return Fail("bad size '" + args[i] + "' of a launcher");
            if (!ParseLauncherVersion(program.version))
                return Fail("the launcher for " + program.build + " has version '" + program.version +
                            "', not one to four numbers like 1.0.1");
            if (program.sha256.size() != 64 || program.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
                return Fail("bad SHA-256 '" + program.sha256 + "' of the launcher for " + program.build);
            for (const LauncherBuild& other : launchers)
                if (other.build == program.build) return Fail("two launchers for " + program.build);
            launchers.push_back(std::move(program));
        } else {
            return Fail("unknown argument '" + arg + "'");
        }
    }
    if (!IsWebAddress(baseUrl)) return Fail("--base-url: '" + baseUrl + "' is not an http:// or https:// address");
    if (outPath.empty()) return Fail("--out is missing");
    if (baseUrl.find_first_of("?#") != std::string::npos)
        return Fail("--base-url: '" + baseUrl + "' holds a query or a fragment");
    if (baseUrl.back() != '/') baseUrl += '/';
    // Launcher builds are accepted only with --brand.
    if (!launchers.empty() && brand.empty()) return Fail("launchers need --brand: a list without one never updates them");

    Manifest previous;
    bool hasPrevious = false;
    // A --previous path that does not exist counts as a first publish, giving version 1 and an
    // empty delete list. A list that exists but cannot be parsed stops the run.
    if (!previousPath.empty() && std::filesystem::exists(previousPath)) {
        std::string text;
        if (!ReadWhole(previousPath, text)) return Fail("cannot read the previous list " + previousPath);
        ManifestParse parse = ParseManifest(text);
        if (parse.error != ManifestError::None)
            return Fail("the previous list " + previousPath + " cannot be read: " + parse.detail);
        previous = std::move(parse.manifest);
        hasPrevious = true;
    }

    // Refused here so that previous.version + 1 cannot wrap round to 0.
    if (hasPrevious && previous.version == UINT64_MAX) return Fail("the previous list's version cannot grow any more");
    Manifest manifest;
    manifest.version = hasPrevious ? previous.version + 1 : 1;
    manifest.required = required;
    manifest.brand = brand;
    for (LauncherBuild& program : launchers) {
        program.url = baseUrl + "objects/" + program.sha256;
        manifest.launchers.push_back(std::move(program));
    }
    // The expiry is the current time plus the days in seconds, for example 30 days adds 2,592,000
    // seconds.
    manifest.expires = static_cast<std::int64_t>(std::time(nullptr)) + static_cast<std::int64_t>(validDays) * 86400;

    std::vector<std::string> fields;
    // Each field ends at a zero byte. getline also returns a last field that has no zero byte
    // after it, so such a field is still counted.
    for (std::string field; std::getline(std::cin, field, '\0');) fields.push_back(field);
    // Records are hash, size and path in turn. Seven fields, for example, leave the last record
    // short and the whole input is refused.
    if (fields.size() % 3 != 0) return Fail("the file records on standard input are incomplete");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < fields.size(); i += 3) {
        ManifestFile file;
        file.sha256 = fields[i];
        if (!ParseCount(fields[i + 1], file.size)) return Fail("bad size '" + fields[i + 1] + "'");
        file.path = fields[i + 2];
        // Only lower-case hex is accepted, so "ABC…" with upper-case letters is refused.
        if (file.sha256.size() != 64 || file.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
            return Fail("bad SHA-256 '" + file.sha256 + "' for " + file.path);
        file.url = baseUrl + "objects/" + file.sha256;
        paths.push_back(file.path);
        manifest.files.push_back(std::move(file));
    }

    // Retired: what earlier publishes installed (or were still retiring)
    // and this one no longer holds, by any letter case, since on Windows
    // removing "data/x" would remove the new "Data/x".
    std::set<std::string> published;
    // A previous path counts as still published when its case-folded key matches any new path's
    // key.
    for (const std::string& path : paths) published.insert(CaseFoldKey(path));
    std::set<std::string> retired;
    // Old paths are taken first from the previous files, then from the previous delete list. A
    // path with the same spelling in both is listed once.
    auto retire = [&](const std::string& path) {
        if (!published.count(CaseFoldKey(path)) && retired.insert(path).second) manifest.remove.push_back(path);
    };
    for (const ManifestFile& file : previous.files) retire(file.path);
    for (const std::string& path : previous.remove) retire(path);

    // Checks the new paths and the delete list together by the launcher's path rules, before
    // anything is written.
    const PathVerdict verdict = CheckPaths(paths, manifest.remove);
    if (!verdict.Ok()) return Fail("a launcher would refuse this publish: " + DescribePathProblem(verdict));

    const std::string text = WriteManifest(manifest);
    // Checked before the output is opened, so a list that is too large leaves any existing file at
    // --out untouched.
    if (text.size() > kMaxManifestBytes) return Fail("the list would be larger than 1 MiB; publish fewer files");
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the stream, so the check below also catches a write that failed during the
    // flush.
    out.close();
    if (!out) return Fail("cannot write " + outPath);
    std::cout << "version " << manifest.version << ", " << manifest.files.size() << " files, "
              << manifest.remove.size() << " to delete, ";
    for (const LauncherBuild& program : manifest.launchers)
        std::cout << "the launcher " << program.version << " for " << program.build << ", ";
    std::cout << "expires " << FormatUtcTime(manifest.expires) << "\n";
    return 0;
}

// Every argument that is not a recognised option is taken as a file. Exactly two are needed: the
// list first, then its signature.
int Verify(const std::vector<std::string>& args)
{
    std::string key;
    std::optional<std::uint64_t> lastVersion;
    // Defaults to the current time. --now sets any fixed time for the expiry check.
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        std::uint64_t number = 0;
        if (arg == "--key" && hasValue) {
            key = args[++i];
            // --key takes either the key text itself or the path of a key file. When a regular
            // file by that name exists, its contents replace the argument.
            if (std::filesystem::is_regular_file(key) && !ReadWhole(key, key)) return Fail("cannot read the key file");
        } else if (arg == "--last-version" && hasValue) {
            if (!ParseCount(args[++i], number)) return Fail("--last-version: not a number");
            lastVersion = number;
        } else if (arg == "--now" && hasValue) {
            if (!ParseCount(args[++i], number)) return Fail("--now: not a number");
            now = static_cast<std::int64_t>(number);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return Fail("verify needs the list and its signature");
    std::string list, signature;
    if (!ReadWhole(files[0], list)) return Fail("cannot read " + files[0]);
    if (!ReadWhole(files[1], signature)) return Fail("cannot read " + files[1]);
    // Runs the same check a launcher runs, on the list, the signature, the key, the optional last
    // version and the time. Refusal prints the check's message and exits with 1.
    const ManifestCheck check = CheckManifest({list, signature, key, lastVersion, now, {}});
    if (!check.Accepted()) {
        std::cerr << check.message << "\n";
        return 1;
    }
    const Manifest& manifest = check.manifest;
    std::cout << "version " << manifest.version << "\n"
              << "expires " << FormatUtcTime(manifest.expires) << "\n"
              << "required " << (manifest.required ? "yes" : "no") << "\n"
              << "trusted " << check.trustedComment << "\n";
    for (const ManifestFile& file : manifest.files)
        std::cout << "file " << file.sha256 << " " << file.size << " " << file.url << " " << file.path << "\n";
    for (const std::string& path : manifest.remove) std::cout << "delete " << path << "\n";
    if (!manifest.brand.empty()) std::cout << "brand " << manifest.brand << "\n";
    for (const LauncherBuild& program : manifest.launchers)
        std::cout << "launcher " << program.build << " " << program.version << " " << program.sha256 << " "
                  << program.size << " " << program.url << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drops the program name and the command. std::min keeps the range valid when argc is 0 or 1,
    // giving an empty list.
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write") return Write(args);
    if (command == "verify") return Verify(args);
    // Any other command, or no command at all, prints the usage and exits with 2.
    std::cerr << "usage: patch_manifest write --base-url URL [--valid-days N] [--required] [--previous OLD]\n"
                 "                            [--brand ID [--launcher BUILD VERSION SHA256 SIZE]...] --out NEW\n"
                 "       patch_manifest verify --key KEY [--last-version N] [--now SECONDS] MANIFEST SIGNATURE\n";
    return 2;
}
