// The new copy's side of the hand-over (ProgramUpdate.h) on Windows: the
// hand-over it was started with, read from its environment, and the marker
// that tells the old copy its window is up. Apart from the swap itself, as
// every start asks for the hand-over (the single-copy guard does).
#include <windows.h>

#include <optional>
#include <string>

#include "platform/ProgramUpdate.h"
#include "platform/common/HandoverText.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinText.h"

namespace platform {

namespace {

// The variable's value, whole, or nothing when it is not set.
std::optional<std::wstring> EnvironmentValue(const std::wstring& name)
{
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

}  // namespace

const std::optional<Handover>& StartedByHandover()
{
    static const std::optional<Handover> startedWith = [] {
        const std::wstring name = windows::WideFromUtf8(handover::kVariable);
        const std::optional<std::wstring> value = EnvironmentValue(name);
        if (!value) return std::optional<Handover>();
        // Gone from what this copy's children inherit: the game, and a copy
        // this one starts, are no hand-over.
        ::SetEnvironmentVariableW(name.c_str(), nullptr);
        // The guard's inherited handle is left open: it lives as long as
        // this copy, as the guard it opens again by name (WinNamedMutex).
        const auto read = handover::Parse(windows::Utf8FromWide(*value));
        return read ? std::optional<Handover>(read->handover) : std::nullopt;
    }();
    return startedWith;
}

bool CreateHandoverMarker(const std::string& markerPath)
{
    windows::WinHandle marker(::CreateFileW(windows::WideFromUtf8(markerPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return marker.Valid() && marker.Close();
}

}  // namespace platform
