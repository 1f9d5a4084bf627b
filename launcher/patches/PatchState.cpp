/*
 * Converts the folder's patch record between JSON text and a PatchState. ParseState checks every
 * key and type, and any mismatch gives an empty state. WriteState writes the same shape back with
 * its keys in a fixed order. ReadState loads the record file through PatchDisk, with a size cap,
 * and then parses it. Find looks a file up by exact path.
 */
#include "launcher/patches/PatchState.h"

#include <nlohmann/json.hpp>

#include "launcher/patches/PatchFolderNames.h"

namespace patches {

namespace {

// Room for the records of some hundred thousand files.
constexpr std::size_t kMaxStateBytes = 64 * 1024 * 1024;

}  // namespace

// A linear scan over every record: if a path is listed twice, the first record wins. An absent
// path gives nullptr, which callers treat as a file to look at anew.
const InstalledFile* PatchState::Find(std::string_view path) const
{
    for (const InstalledFile& file : files)
        if (file.path == path) return &file;
    return nullptr;
}

PatchState ParseState(std::string_view text)
{
    using nlohmann::json;
    // Exceptions are turned off here (the last argument), so malformed text gives a discarded
    // value instead of throwing.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    const auto format = root.find("format");
    const auto version = root.find("version");
    const auto files = root.find("files");
    // Only format 1 is read. A version that is negative, fractional or a string fails
    // is_number_unsigned, and that drops the whole state.
    if (format == root.end() || *format != 1 || version == root.end() || !version->is_number_unsigned() ||
        files == root.end() || !files->is_array())
        return {};
    PatchState state;
    state.version = version->get<std::uint64_t>();
    for (const json& entry : *files) {
        // One bad entry empties the whole state rather than skipping that entry, so the next check
        // looks at every file again.
        if (!entry.is_object()) return {};
        const auto path = entry.find("path"), size = entry.find("size"), sha = entry.find("sha256"),
                   modified = entry.find("modified");
        if (path == entry.end() || !path->is_string() || size == entry.end() || !size->is_number_unsigned() ||
            sha == entry.end() || !sha->is_string() || modified == entry.end() || !modified->is_number_integer())
            return {};
        state.files.push_back({path->get<std::string>(), size->get<std::uint64_t>(), sha->get<std::string>(),
                               modified->get<std::int64_t>()});
    }
    return state;
}

std::string WriteState(const PatchState& state)
{
    nlohmann::ordered_json root;
    root["format"] = 1;
    // A state with no version is written as 0.
    root["version"] = state.version.value_or(0);
    root["files"] = nlohmann::ordered_json::array();
    for (const InstalledFile& file : state.files) {
        nlohmann::ordered_json entry;
        entry["path"] = file.path;
        entry["size"] = file.size;
        entry["sha256"] = file.sha256;
        entry["modified"] = file.modifiedNs;
        root["files"].push_back(std::move(entry));
    }
    // Indents by one space and leaves non-ASCII text unescaped. Invalid UTF-8 in a path or hash is
    // replaced rather than thrown on, so writing cannot fail.
    return root.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

PatchState ReadState(platform::PatchDisk& disk)
{
    std::string text;
    // A missing file, a read error or a file over 64 MiB all give the same empty state as
    // unparsable text.
    if (!disk.ReadSmallFile(std::string(kStateFile), kMaxStateBytes, text).Ok()) return {};
    return ParseState(text);
}

}  // namespace patches
