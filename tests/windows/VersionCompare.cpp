// Reads the version resource of every file in the given folders twice, with
// the system's version library and with our own PE reader (both as raw value
// queries and as the whole reading the platform hands out), and reports every
// difference: whether a resource is there at all, the fixed record, the
// translation list and the twelve standard string values of the first
// translation: the raw values as the system's ANSI query gives them, the
// whole readings in UTF-8 as the launcher takes them.
//
// Usage: VersionCompare.exe <folder>...   Exit code 0 when all agree.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/PeVersionResource.h"
#include "platform/windows/WinPlatform.h"

namespace {

const char* const kStandardKeys[] = {
    "Comments",        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFileName", "PrivateBuild",    "ProductName", "ProductVersion", "SpecialBuild",
};

struct VersionReading {
    bool present = false;
    std::vector<unsigned char> fixed;
    std::vector<unsigned char> translations;
    std::vector<std::string> values;  // one per standard key, "<none>" when absent
};

using Query = bool (*)(void* block, const std::string& path, const void** value, std::uint32_t* length);

bool SystemQuery(void* block, const std::string& path, const void** value, std::uint32_t* length)
{
    void* found = nullptr;
    UINT foundLength = 0;
    if (!::VerQueryValueA(block, path.c_str(), &found, &foundLength)) return false;
    *value = found;
    *length = foundLength;
    return true;
}

// Our reader hands out UTF-8; the launcher on Windows would see the ANSI code
// page, with the system's replacement for what it cannot hold.
std::string Utf8ToAnsi(const char* text)
{
    const int wideSize = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (wideSize <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), wideSize);
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(size - 1));
    return narrow;
}

VersionReading Read(std::vector<unsigned char>& block, Query query, bool utf8)
{
    VersionReading reading;
    reading.present = true;
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (query(block.data(), "\\", &value, &length) && length >= 52) {
        const auto* bytes = static_cast<const unsigned char*>(value);
        reading.fixed.assign(bytes, bytes + 52);
    }
    std::string code;
    if (query(block.data(), "\\VarFileInfo\\Translation", &value, &length)) {
        const auto* bytes = static_cast<const unsigned char*>(value);
        reading.translations.assign(bytes, bytes + (length / 4) * 4);
        if (length >= 4) {
            std::uint32_t first = 0;
            std::memcpy(&first, bytes, 4);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04X%04X", first & 0xFFFF, first >> 16);
            code = buffer;
        }
    }
    for (const char* key : kStandardKeys) {
        if (code.empty()) {
            reading.values.push_back("<none>");
            continue;
        }
        const std::string path = "\\StringFileInfo\\" + code + "\\" + key;
        if (!query(block.data(), path, &value, &length)) {
            reading.values.push_back("<none>");
            continue;
        }
        const char* text = static_cast<const char*>(value);
        reading.values.push_back(utf8 ? Utf8ToAnsi(text) : std::string(text));
    }
    return reading;
}

VersionReading ReadWithSystem(const std::string& path)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return {};
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return {};
    return Read(block, SystemQuery, false);
}

VersionReading ReadWithOurs(const std::string& path)
{
    const std::uint32_t size = platform::pe::PeVersionInfoSize(path);
    if (size == 0) return {};
    std::vector<unsigned char> block(size);
    if (!platform::pe::PeReadVersionInfo(path, size, block.data())) return {};
    return Read(block, platform::pe::VersionBlockQuery, true);
}

struct Totals {
    int files = 0;
    int withVersion = 0;
    int valuesCompared = 0;
    int differences = 0;
};

void Report(const std::string& file, const std::string& what, const std::string& system, const std::string& ours,
            Totals& totals)
{
    ++totals.differences;
    std::printf("DIFFERS %s %s: system [%s] ours [%s]\n", file.c_str(), what.c_str(), system.c_str(), ours.c_str());
}

void Compare(const std::string& path, Totals& totals)
{
    ++totals.files;
    const VersionReading system = ReadWithSystem(path);
    const VersionReading ours = ReadWithOurs(path);
    if (system.present != ours.present) {
        Report(path, "presence", system.present ? "yes" : "no", ours.present ? "yes" : "no", totals);
        return;
    }
    if (!system.present) return;
    ++totals.withVersion;
    if (system.fixed != ours.fixed) Report(path, "fixed record", "", "", totals);
    if (system.translations != ours.translations) Report(path, "translations", "", "", totals);
    for (std::size_t i = 0; i < system.values.size(); ++i) {
        ++totals.valuesCompared;
        if (system.values[i] != ours.values[i])
            Report(path, kStandardKeys[i], system.values[i], ours.values[i], totals);
    }
}

// The same through the platform's whole reading, as the launcher takes it:
// the Windows platform (the system's library, queried in UTF-16) against the
// PE reader's, both in UTF-8.
void CompareWholeReadings(const std::string& path, Totals& totals)
{
    platform::windows::WinPlatform system;
    const auto theirs = system.ReadVersionStrings(path);
    const auto ours = platform::pe::ReadVersionStrings(path);
    if (theirs.has_value() != ours.has_value()) {
        Report(path, "whole reading: presence", theirs ? "yes" : "no", ours ? "yes" : "no", totals);
        return;
    }
    if (!theirs) return;
    if (theirs->fixedFileInfo != ours->fixedFileInfo) Report(path, "whole reading: fixed record", "", "", totals);
    if (theirs->translations != ours->translations) Report(path, "whole reading: translations", "", "", totals);
    if (theirs->translations.empty()) return;
    char code[16];
    std::snprintf(code, sizeof code, "%04X%04X", theirs->translations[0] & 0xFFFF, theirs->translations[0] >> 16);
    for (const char* key : kStandardKeys) {
        ++totals.valuesCompared;
        const std::string* a = theirs->Find(code, key);
        const std::string* b = ours->Find(code, key);
        const std::string systemText = a ? *a : "<none>";
        const std::string ourText = b ? *b : "<none>";
        if (systemText != ourText) Report(path, std::string("whole reading: ") + key, systemText, ourText, totals);
    }
}

void CompareFolder(const std::string& folder, Totals& totals)
{
    WIN32_FIND_DATAA data{};
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        Compare(folder + "\\" + data.cFileName, totals);
        CompareWholeReadings(folder + "\\" + data.cFileName, totals);
    } while (::FindNextFileA(search, &data));
    ::FindClose(search);
}

}  // namespace

int main(int argc, char** argv)
{
    Totals totals;
    for (int i = 1; i < argc; ++i) CompareFolder(argv[i], totals);
    std::printf("%d files, %d with a version resource, %d values compared, %d differences\n", totals.files,
                totals.withVersion, totals.valuesCompared, totals.differences);
    if (totals.withVersion == 0) {
        std::printf("no version resource found: nothing was compared\n");
        return 1;
    }
    return totals.differences == 0 ? 0 : 1;
}
