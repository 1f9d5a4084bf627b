#include "components/version_info/VersionInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/Platform.h"

namespace components {

TVersionInfo::TVersionInfo(forms::TComponent* AOwner) : forms::TComponent(AOwner)
{
    // Our component base does not hand the owner's design mode down to new
    // components; a component placed on a form being designed is designed too.
    if (AOwner && AOwner->InState(forms::csDesigning)) SetDesigning(true);
    // Runs this class's Clear and Load: a derived class is not constructed yet.
    SetFileName("");
}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::SetFileName(const std::string& value)
{
    if (InState(forms::csDesigning)) {
        fileName_ = value;
        return;
    }
    fileName_ = value.empty() ? platform::Current().ModuleFileName() : value;
    Clear();
    Load();
}

void TVersionInfo::Clear() { valid_ = false; }

void TVersionInfo::Load()
{
    valid_ = false;
    fixedFileInfo_ = VS_FIXEDFILEINFO{};
    translationCount_ = 0;
    if (!ReadVersionData()) return;
    valid_ = true;
    TakeFixedFileInfo();
    TakeTranslations();
    SetTranslationIndex(0);
}

// A fresh block of the size the platform asks for, filled by it. The block
// stays allocated when the read fails.
bool TVersionInfo::ReadVersionData()
{
    platform::Platform& system = platform::Current();
    std::uint32_t handle = 0;
    const std::uint32_t size = system.VersionInfoSize(fileName_, handle);
    if (size == 0) return false;
    versionData_ = std::vector<std::uint8_t>(size);
    return system.ReadVersionInfo(fileName_, handle, size, versionData_.data());
}

void TVersionInfo::TakeFixedFileInfo()
{
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!platform::Current().QueryVersionValue(versionData_.data(), "\\", &value, &length)) return;
    if (length < sizeof fixedFileInfo_) return;
    std::memcpy(&fixedFileInfo_, value, sizeof fixedFileInfo_);
}

void TVersionInfo::TakeTranslations()
{
    translations_.clear();
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!platform::Current().QueryVersionValue(versionData_.data(), "\\VarFileInfo\\Translation", &value, &length))
        return;
    translations_.resize(length / 4);
    if (!translations_.empty()) std::memcpy(translations_.data(), value, translations_.size() * 4);
    translationCount_ = static_cast<int>(translations_.size());
}

int TVersionInfo::TranslationIndex() const { return valid_ ? translationIndex_ : -1; }

void TVersionInfo::SetTranslationIndex(int value)
{
    translationIndex_ = (value >= 0 && value < translationCount_) ? value : -1;
}

std::string TVersionInfo::TranslationCode() const
{
    const int index = TranslationIndex();
    if (index < 0) return {};
    const std::uint32_t entry = translations_[static_cast<std::size_t>(index)];
    char code[9];
    std::snprintf(code, sizeof code, "%4.4X%4.4X", entry & 0xFFFFu, entry >> 16);
    return code;
}

std::string TVersionInfo::GetString(const std::string& key) const
{
    if (!valid_) return {};
    const std::string path = "\\StringFileInfo\\" + TranslationCode() + "\\" + key;
    // A path that does not fit the query buffer would be cut and could then
    // name a different, shorter key; it finds nothing instead.
    if (path.size() >= kQueryPathBuffer) return {};
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!platform::Current().QueryVersionValue(versionData_.data(), path, &value, &length)) return {};
    return TextAt(value);
}

std::string TVersionInfo::GetStringByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(StandardKeys.size())) return {};
    return GetString(StandardKeys[static_cast<std::size_t>(index)]);
}

// The text at a value pointer, up to its first zero byte. When the pointer
// lies in our block the scan stops at the block's end, so a damaged block
// without a terminating zero cannot lead it astray.
std::string TVersionInfo::TextAt(const void* value) const
{
    if (!value) return {};
    const auto* text = static_cast<const char*>(value);
    const auto* begin = reinterpret_cast<const char*>(versionData_.data());
    const auto* end = begin + versionData_.size();
    const std::less<const char*> before;
    if (!before(text, begin) && before(text, end)) return std::string(text, std::find(text, end, '\0'));
    return std::string(text);
}

}  // namespace components
