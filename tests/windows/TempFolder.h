// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends. Paths are Windows paths in UTF-8, as the
// launcher's own, ending without "\".
#pragma once

#include <windows.h>

#include <string>

#include "platform/windows/WinText.h"

namespace tolv::wintest {

// Owns one folder for as long as the object lives; copying is deleted so that only one object ever
// removes it.
class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, base);
        // The counter is static and so shared by all instances in the process, while the process
        // id keeps other processes apart. If a folder such as "tolv-1234-1" is left from an
        // earlier run, creation fails and the loop tries "tolv-1234-2".
        static unsigned counter = 0;
        for (;;) {
            // GetTempPathW's result ends in "\", so the name is appended directly.
            path_ = Utf8(base) + "tolv-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
            if (::CreateDirectoryW(Wide(path_).c_str(), nullptr)) break;
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

    static std::wstring Wide(const std::string& path) { return platform::windows::WideFromUtf8(path); }
    static std::string Utf8(const std::wstring& path) { return platform::windows::Utf8FromWide(path); }

    static bool MakeFolder(const std::string& path) { return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

    static void Write(const std::string& path, const std::string& bytes)
    {
        // CREATE_ALWAYS truncates an existing file; if opening fails, nothing is written and no
        // error is reported.
        HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD done = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        ::CloseHandle(file);
    }

    static std::string Read(const std::string& path)
    {
        HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        // The marker lets a test compare against expected text without a separate flag.
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes;
        char chunk[4096];
        DWORD done = 0;
        while (::ReadFile(file, chunk, sizeof chunk, &done, nullptr) && done > 0) bytes.append(chunk, done);
        ::CloseHandle(file);
        return bytes;
    }

private:
    // Contents go first because RemoveDirectoryW only removes an empty folder.
    static void RemoveTree(const std::string& folder)
    {
        WIN32_FIND_DATAW data{};
        HANDLE search = ::FindFirstFileW(Wide(folder + "\\*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = Utf8(data.cFileName);
                // Skipping these entries keeps the recursion from re-entering the folder or
                // climbing to its parent.
                if (name == "." || name == "..") continue;
                const std::wstring child = Wide(folder + "\\" + name);
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(folder + "\\" + name);
                else
                    ::DeleteFileW(child.c_str());
            } while (::FindNextFileW(search, &data));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(Wide(folder).c_str());
    }

    std::string path_;
};

}  // namespace tolv::wintest
