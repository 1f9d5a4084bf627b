/*
 * Reads and writes the patch list as JSON and provides the helpers that go with it. ParseManifest
 * checks each field's type and form, returning the first problem as a ManifestError with a
 * message. WriteManifest emits the same fields in a fixed key order. UTC times are converted to
 * and from seconds since 1970 through a day count, and launcher versions are parsed and compared
 * as up to four numbers. ResolveUrl resolves an entry's url against the list's own address, and
 * SourcesOf builds each file's deduplicated download addresses, adding mirrors for
 * content-addressed paths.
 */
#include "launcher/patches/PatchManifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "platform/common/AsciiCase.h"

namespace patches {

namespace {

using nlohmann::json;

// Days since 1970-01-01 of a date of the Gregorian calendar, and back
// (H. Hinnant's algorithms, exact for every year of a 64-bit count).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at a year's end. For example 1970-01-01
    // becomes y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468=0.
    y -= m <= 2;
    // Floor division for negative years, so that each era covers whole 400-year cycles.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March 1 is 0 and February's last day is 365.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil; day 0 gives 1970-01-01.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days within the era so that yoe stays in 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // March-based month, 0 for March to 11 for February.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year in the March-based count.
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The caller must keep at+count within the text; ParseUtcTime checks the length of 20 first, and
// four digits cannot overflow.
bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// Uppercase digits are refused, so callers lower the text first.
bool IsLowerHex(std::string_view text, std::size_t length)
{
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

ManifestParse Bad(ManifestError error, std::string detail)
{
    ManifestParse parse;
    parse.error = error;
    parse.detail = std::move(detail);
    return parse;
}

// An unsigned whole number, as JSON writes it: never a fraction or a sign.
bool ReadCount(const json& object, const char* key, std::uint64_t& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned()) return false;
    out = it->get<std::uint64_t>();
    return true;
}

bool ReadText(const json& object, const char* key, std::string& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Scheme, "://", host: the part of an address before its path.
std::size_t OriginLength(std::string_view url)
{
    const std::size_t host = url.find("://") + 3;
    const std::size_t path = url.find_first_of("/?#", host);
    return path == std::string_view::npos ? url.size() : path;
}

}  // namespace

// Seconds since 1970-01-01T00:00:00Z; "1970-01-02T00:00:01Z" gives 86401. Only this exact
// 20-character form is accepted.
std::optional<std::int64_t> ParseUtcTime(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned year, month, day, hour, minute, second;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
        return std::nullopt;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    // February gets 29 days in leap years, so 2023-02-29 is refused and 2024-02-29 accepted.
    if (day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string FormatUtcTime(std::int64_t seconds)
{
    // Floors negative times: -1 gives day -1 and 86399 seconds, printed as 1969-12-31T23:59:59Z.
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    char text[64];
    // 64 bytes hold any 64-bit year with the rest of the form.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month, day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

ManifestParse ParseManifest(std::string_view text)
{
    // The size is checked before parsing, so an oversized list is never parsed.
    if (text.size() > kMaxManifestBytes) return Bad(ManifestError::NotJson, "the list is larger than 1 MiB");
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Bad(ManifestError::NotJson, "the list is not a JSON object");

    std::uint64_t format = 0;
    if (!ReadCount(root, "format", format)) return Bad(ManifestError::BadField, "'format' is not a whole number");
    // Any format other than kManifestFormat is reported as NewerFormat.
    if (format != static_cast<std::uint64_t>(kManifestFormat))
        return Bad(ManifestError::NewerFormat, "the list has format " + std::to_string(format) +
                                                   ", which this launcher cannot read; a newer launcher can");

    ManifestParse parse;
    Manifest& manifest = parse.manifest;
    if (!ReadCount(root, "version", manifest.version))
        return Bad(ManifestError::BadField, "'version' is not a whole number");
    std::string expires;
    if (!ReadText(root, "expires", expires)) return Bad(ManifestError::BadField, "'expires' is missing");
    const auto when = ParseUtcTime(expires);
    if (!when) return Bad(ManifestError::BadField, "'expires' is not a UTC time like 2027-01-16T00:00:00Z");
    manifest.expires = *when;
    // "required" is optional; when absent, the Manifest's default stays.
    if (const auto it = root.find("required"); it != root.end()) {
        if (!it->is_boolean()) return Bad(ManifestError::BadField, "'required' is not true or false");
        manifest.required = it->get<bool>();
    }

    const auto files = root.find("files");
    if (files == root.end() || !files->is_array()) return Bad(ManifestError::BadField, "'files' is not a list");
    for (const json& entry : *files) {
        // Counts accepted entries from 1, so the third entry is "file 3".
        const std::string which = "file " + std::to_string(manifest.files.size() + 1);
        if (!entry.is_object()) return Bad(ManifestError::BadField, which + " is not an object");
        ManifestFile file;
        if (!ReadText(entry, "path", file.path)) return Bad(ManifestError::BadField, which + " has no 'path'");
        if (!ReadCount(entry, "size", file.size))
            return Bad(ManifestError::BadField, which + ": 'size' is not a whole number");
        if (!ReadText(entry, "sha256", file.sha256)) return Bad(ManifestError::BadField, which + " has no 'sha256'");
        // Uppercase digests are accepted by lowering them before the check.
        file.sha256 = platform::ascii::ToLower(file.sha256);
        if (!IsLowerHex(file.sha256, 64))
            return Bad(ManifestError::BadField, which + ": 'sha256' is not 64 hexadecimal digits");
        // The url is only required to be non-empty here; it is resolved later by ResolveUrl.
        if (!ReadText(entry, "url", file.url) || file.url.empty())
            return Bad(ManifestError::BadField, which + " has no 'url'");
        manifest.files.push_back(std::move(file));
    }
    if (const auto it = root.find("delete"); it != root.end()) {
        if (!it->is_array()) return Bad(ManifestError::BadField, "'delete' is not a list");
        // Only the type is checked here; the paths themselves are not.
        for (const json& path : *it) {
            if (!path.is_string()) return Bad(ManifestError::BadField, "'delete' holds something else than paths");
            manifest.remove.push_back(path.get<std::string>());
        }
    }
    if (const auto it = root.find("brand"); it != root.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return Bad(ManifestError::BadField, "'brand' is not a launcher's application id");
        manifest.brand = it->get<std::string>();
    }
    if (const auto it = root.find("launchers"); it != root.end()) {
        if (!it->is_object()) return Bad(ManifestError::BadField, "'launchers' is not an object of builds");
        // nlohmann::json keeps object keys sorted, so the builds are read in key order.
        for (const auto& [build, entry] : it->items()) {
            const std::string which = "the launcher for '" + build + "'";
            if (!entry.is_object()) return Bad(ManifestError::BadField, which + " is not an object");
            LauncherBuild program;
            program.build = build;
            if (!ReadText(entry, "version", program.version) || !ParseLauncherVersion(program.version))
                return Bad(ManifestError::BadField, which + ": 'version' is not one to four numbers like 1.0.1");
            if (!ReadCount(entry, "size", program.size))
                return Bad(ManifestError::BadField, which + ": 'size' is not a whole number");
            if (!ReadText(entry, "sha256", program.sha256))
                return Bad(ManifestError::BadField, which + " has no 'sha256'");
            program.sha256 = platform::ascii::ToLower(program.sha256);
            if (!IsLowerHex(program.sha256, 64))
                return Bad(ManifestError::BadField, which + ": 'sha256' is not 64 hexadecimal digits");
            if (!ReadText(entry, "url", program.url) || program.url.empty())
                return Bad(ManifestError::BadField, which + " has no 'url'");
            manifest.launchers.push_back(std::move(program));
        }
    }
    return parse;
}

// Keys are written in the order ParseManifest reads them; "brand" and "launchers" are written only
// when non-empty.
std::string WriteManifest(const Manifest& manifest)
{
    // nlohmann's ordered_json keeps the keys in the order they are set.
    nlohmann::ordered_json root;
    root["format"] = manifest.format;
    root["version"] = manifest.version;
    root["expires"] = FormatUtcTime(manifest.expires);
    root["required"] = manifest.required;
    root["files"] = nlohmann::ordered_json::array();
    for (const ManifestFile& file : manifest.files) {
        nlohmann::ordered_json entry;
        entry["path"] = file.path;
        entry["size"] = file.size;
        entry["sha256"] = file.sha256;
        entry["url"] = file.url;
        root["files"].push_back(std::move(entry));
    }
    // Always written, as an empty array when nothing is removed.
    root["delete"] = manifest.remove;
    if (!manifest.brand.empty()) root["brand"] = manifest.brand;
    if (!manifest.launchers.empty()) {
        root["launchers"] = nlohmann::ordered_json::object();
        for (const LauncherBuild& program : manifest.launchers) {
            nlohmann::ordered_json entry;
            entry["version"] = program.version;
            entry["size"] = program.size;
            entry["sha256"] = program.sha256;
            entry["url"] = program.url;
            // Keyed by build, so a later entry with the same build replaces the earlier one.
            root["launchers"][program.build] = std::move(entry);
        }
    }
    // Paths reach the list unchanged: UTF-8 stays UTF-8, and a path that is
    // not (refused by the path rules anyway) shows as U+FFFD, never breaks
    // the writing.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Linear search; the first entry with the exact build wins, and null means there is none.
const LauncherBuild* Manifest::LauncherFor(std::string_view build) const
{
    for (const LauncherBuild& program : launchers)
        if (program.build == build) return &program;
    return nullptr;
}

// Each part is 1 to 9 digits, which fits in 32 bits, and there are 1 to 4 parts. "1.0.1" gives
// {1,0,1}; "1..2", "1.a" and "1.2.3.4.5" are refused.
std::optional<std::vector<std::uint32_t>> ParseLauncherVersion(std::string_view text)
{
    std::vector<std::uint32_t> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('.', at), text.size());
        const std::string_view part = text.substr(at, end - at);
        if (part.empty() || part.size() > 9) return std::nullopt;
        std::uint32_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        parts.push_back(value);
        if (parts.size() > 4) return std::nullopt;
        if (end == text.size()) return parts;
        at = end + 1;
    }
}

int CompareLauncherVersions(std::string_view a, std::string_view b)
{
    const auto left = ParseLauncherVersion(a), right = ParseLauncherVersion(b);
    // Text that does not parse ranks below any that does, and two such texts compare equal.
    if (!left || !right) return left ? 1 : (right ? -1 : 0);
    for (std::size_t i = 0; i < 4; ++i) {
        // Missing parts count as 0, so "1.0" equals "1.0.0" and "1.2" is below "1.10".
        const std::uint32_t x = i < left->size() ? (*left)[i] : 0, y = i < right->size() ? (*right)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool IsWebAddress(std::string_view url)
{
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (url.size() > scheme.size() && platform::ascii::EqualIgnoringCase(url.substr(0, scheme.size()), scheme)) {
            const char next = url[scheme.size()];
            return next != '/' && next != '?' && next != '#';
        }
    }
    return false;
}

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view url)
{
    if (IsWebAddress(url)) return std::string(url);
    // Any other scheme ("file:", "ftp:", "javascript:") before the first "/".
    const std::size_t colon = url.find(':');
    // A colon before the first "/", "?" or "#" marks a scheme, so "a/b:c" is kept as a relative
    // path while "file:x" is refused.
    if (colon != std::string_view::npos && colon < url.find_first_of("/?#")) return std::nullopt;
    if (!IsWebAddress(base)) return std::nullopt;
    std::string resolved;
    if (url.substr(0, 2) == "//") {
        resolved = std::string(base.substr(0, base.find("://") + 1)) + std::string(url);
    } else if (!url.empty() && url.front() == '/') {
        // Root-relative: the base's scheme and host followed by the url.
        resolved = std::string(base.substr(0, OriginLength(base))) + std::string(url);
    } else {
        // The list's folder: its address up to the last "/" of the path.
        const std::string_view address = base.substr(0, base.find_first_of("?#"));
        const std::size_t origin = OriginLength(address);
        const std::size_t slash = address.rfind('/');
        resolved = (slash == std::string_view::npos || slash < origin) ? std::string(address) + "/"
                                                                       : std::string(address.substr(0, slash + 1));
        resolved += url;
    }
    // The result must itself be a web address; anything else is refused.
    if (!IsWebAddress(resolved)) return std::nullopt;
    return resolved;
}

std::vector<std::string> SourcesOf(const ManifestFile& file, std::string_view listAddress,
                                   const std::vector<std::string>& mirrors)
{
    std::vector<std::string> sources;
    auto add = [&sources](std::optional<std::string> url) {
        if (url && std::find(sources.begin(), sources.end(), *url) == sources.end()) sources.push_back(*url);
    };
    add(ResolveUrl(listAddress, file.url));
    const std::string stored = "objects/" + file.sha256;
    if (file.url.size() >= stored.size() &&
        file.url.compare(file.url.size() - stored.size(), stored.size(), stored) == 0)
        for (const std::string& mirror : mirrors) add(ResolveUrl(mirror, stored));
    return sources;
}

}  // namespace patches
