// The patch list the admin publishes (scripts/publish.sh), as JSON:
//
//   {
//     "format": 1,
//     "version": 7,
//     "expires": "2027-01-16T00:00:00Z",
//     "required": false,
//     "files": [
//       {"path": "Data/patch-4.MPQ", "size": 1048576,
//        "sha256": "9f86d0...", "url": "https://patches.example/objects/9f86d0..."}
//     ],
//     "delete": ["Data/patch-3.MPQ"],
//     "brand": "tolvendrik-launcher",
//     "launchers": {
//       "linux-x86_64": {"version": "1.0.1", "size": 9876543,
//                        "sha256": "5e8848...", "url": "objects/5e8848..."}
//     }
//   }
//
// `version` grows with every publish; a launcher refuses a list older than
// the last one its game folder accepted. `expires` is UTC. `files` is the
// whole set the game folder should hold (paths relative to it, "/" between
// parts); each file's content lies once on the server under its SHA-256, so a
// resumed download can never join two versions of a file. A relative `url`
// is taken from the list's own address. `delete` names files of older
// publishes to remove; a file never listed is never touched. `brand` is
// the application id of the launcher the list is made for: a launcher of
// another brand refuses the list whole, and a list without one updates the
// game's files but never the launcher itself. `launchers` offers the
// launcher's own program, per build (windows-x86, windows-x64,
// linux-x86_64), stored like a patch file. Keys this
// launcher does not know are passed over, so later launchers can add their
// own (the launcher's own update) without breaking this one; a higher
// `format` means a list this launcher cannot read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patches {

inline constexpr int kManifestFormat = 1;
// What a launcher reads of a list and of its signature, at most.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
inline constexpr std::size_t kMaxSignatureBytes = 1024 * 1024;

struct ManifestFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
    std::string url;     // as written in the list
};

// The launcher's own program for one build, as the list offers it.
struct LauncherBuild {
    std::string build;    // "linux-x86_64", "windows-x64", "windows-x86"
    std::string version;  // dotted numbers, "1.0.1"
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
    std::string url;     // as written in the list

    // The same download as a patch file, for the fetching and its checks.
    ManifestFile AsFile() const { return {"launcher " + version, size, sha256, url}; }
};

struct Manifest {
    int format = kManifestFormat;
    std::uint64_t version = 0;
    std::int64_t expires = 0;  // seconds since 1970 UTC
    bool required = false;
    std::vector<ManifestFile> files;
    std::vector<std::string> remove;       // "delete"
    std::string brand;                     // empty: the list names none
    std::vector<LauncherBuild> launchers;  // in the order of their build names

    const LauncherBuild* LauncherFor(std::string_view build) const;
};

enum class ManifestError { None, NotJson, NewerFormat, BadField };

struct ManifestParse {
    ManifestError error = ManifestError::None;
    std::string detail;  // which field, in one line
    Manifest manifest;
};

ManifestParse ParseManifest(std::string_view json);
// The list as the admin's tool writes it: keys in the order above, two
// blanks of indent, every text escaped as JSON needs, ending in a new line.
std::string WriteManifest(const Manifest& manifest);

// A launcher's version: one to four dotted numbers ("1.0.1"); nothing for
// any other text.
std::optional<std::vector<std::uint32_t>> ParseLauncherVersion(std::string_view text);
// -1, 0 or 1 as `a` is lower than, the same as or higher than `b`, number by
// number ("1.10" is above "1.9", "1.0" is "1.0.0"). A text that is no
// version is lower than any version.
int CompareLauncherVersions(std::string_view a, std::string_view b);

// "2027-01-16T00:00:00Z" and back; nothing for any other form.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);
std::string FormatUtcTime(std::int64_t seconds);

// Whether a text is a web address the launcher may fetch: http:// or
// https:// (in any letter case) and a host.
bool IsWebAddress(std::string_view url);
// A file's address: `url` as it stands when it is a web address, else taken
// from the list's address `base` (a path from the host's root with "/", a
// sibling of the list otherwise). Nothing when the result is no web address
// ("file:", "ftp:" and the like are never fetched).
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view url);

// Where to fetch a file, in order: its own address; then, for content
// stored under its hash ("objects/<sha256>"), the same name beside each
// mirror's copy of the list. `mirrors` are the lists' addresses, in order.
std::vector<std::string> SourcesOf(const ManifestFile& file, std::string_view listAddress,
                                   const std::vector<std::string>& mirrors);

}  // namespace patches
