// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends. Paths are Windows paths ending without "\".
#pragma once

#include <windows.h>

#include <string>

namespace tolv::wintest {

class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH + 1] = {};
        ::GetTempPathA(sizeof base, base);
        static unsigned counter = 0;
        for (;;) {
            path_ = std::string(base) + "tolv-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(++counter);
            if (::CreateDirectoryA(path_.c_str(), nullptr)) break;
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

    static void Write(const std::string& path, const std::string& bytes)
    {
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD done = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        ::CloseHandle(file);
    }

    static std::string Read(const std::string& path)
    {
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes;
        char chunk[4096];
        DWORD done = 0;
        while (::ReadFile(file, chunk, sizeof chunk, &done, nullptr) && done > 0) bytes.append(chunk, done);
        ::CloseHandle(file);
        return bytes;
    }

private:
    static void RemoveTree(const std::string& folder)
    {
        WIN32_FIND_DATAA data{};
        HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = data.cFileName;
                if (name == "." || name == "..") continue;
                const std::string child = folder + "\\" + name;
                ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(child);
                else
                    ::DeleteFileA(child.c_str());
            } while (::FindNextFileA(search, &data));
            ::FindClose(search);
        }
        ::RemoveDirectoryA(folder.c_str());
    }

    std::string path_;
};

}  // namespace tolv::wintest
