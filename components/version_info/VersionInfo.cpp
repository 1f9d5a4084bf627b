#include "components/version_info/VersionInfo.h"

#include <cstdio>
#include <cstring>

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

// The platform reads the file whole; a failed read leaves the component not
// valid.
bool TVersionInfo::ReadVersionData()
{
    auto reading = platform::Current().ReadVersionStrings(fileName_);
    if (!reading) return false;
    versionData_ = std::move(*reading);
    return true;
}

void TVersionInfo::TakeFixedFileInfo()
{
    if (!versionData_.fixedFileInfo) return;
    static_assert(sizeof fixedFileInfo_ == sizeof *versionData_.fixedFileInfo, "the record is taken whole");
    std::memcpy(static_cast<void*>(&fixedFileInfo_), versionData_.fixedFileInfo->data(), sizeof fixedFileInfo_);
}

void TVersionInfo::TakeTranslations()
{
    translations_ = versionData_.translations;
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
    const std::string code = TranslationCode();
    // With no translation selected the query path would hold two backslashes
    // in a row and find nothing.
    if (code.empty()) return {};
    const std::string path = "\\StringFileInfo\\" + code + "\\" + key;
    // A path that does not fit the query buffer would be cut and could then
    // name a different, shorter key; it finds nothing instead.
    if (path.size() >= kQueryPathBuffer) return {};
    const std::string* text = versionData_.Find(code, key);
    if (!text) return {};
    return text->substr(0, text->find('\0'));
}

std::string TVersionInfo::GetStringByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(StandardKeys.size())) return {};
    return GetString(StandardKeys[static_cast<std::size_t>(index)]);
}

}  // namespace components
