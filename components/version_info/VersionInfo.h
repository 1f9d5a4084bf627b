// TVersionInfo: a non-visual component that reads the version resource of an
// executable file and answers questions about it: the string values under one
// of the file's translations, the list of translations and the fixed record.
//
// Everything is read in one go when FileName is assigned; queries are
// answered from the kept data and never touch the file again. Failures are
// not reported: they show as empty results.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/Classes.h"
#include "platform/VersionStrings.h"

namespace components {

// The system's fixed version record, taken whole (52 bytes).
struct VS_FIXEDFILEINFO {
    std::uint32_t dwSignature = 0;
    std::uint32_t dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the record is copied whole from the version data");

class TVersionInfo : public forms::TComponent {
public:
    // The keys that GetStringByIndex takes by number.
    static constexpr std::array<const char*, 12> StandardKeys = {
        "Comments",        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
        "LegalTrademarks", "OriginalFileName", "PrivateBuild",    "ProductName", "ProductVersion", "SpecialBuild",
    };

    // At run time the new component describes the program's own executable
    // at once. It is in design mode when its owner is (as components placed
    // on a form being designed are), and then it loads nothing.
    explicit TVersionInfo(forms::TComponent* AOwner);
    ~TVersionInfo() override;

    const std::string& FileName() const { return fileName_; }
    // Stores the name and reads that file's version resource (the empty text
    // stands for the program's own executable). No comparison with the
    // previous name: assigning the same name reads the file again.
    void SetFileName(const std::string& value);

    virtual void Clear();
    virtual void Load();

    int TranslationIndex() const;
    void SetTranslationIndex(int value);
    // Eight upper-case hexadecimal digits, language first ("040904E4"); empty
    // when no translation is selected.
    std::string TranslationCode() const;

    std::string GetString(const std::string& key) const;
    // GetString of StandardKeys at `index` (0 to 11); the empty text outside.
    std::string GetStringByIndex(int index) const;

    int TranslationCount() const { return translationCount_; }
    const VS_FIXEDFILEINFO& FixedFileInfo() const { return fixedFileInfo_; }

private:
    // The system's value query takes its path from a buffer of this many
    // bytes; a longer path would be cut and could then name another key.
    static constexpr std::size_t kQueryPathBuffer = 256;

    bool ReadVersionData();
    void TakeFixedFileInfo();
    void TakeTranslations();

    std::string fileName_;
    bool valid_ = false;
    int translationCount_ = 0;
    int translationIndex_ = -1;
    VS_FIXEDFILEINFO fixedFileInfo_;
    // The file's whole version data as the platform read it.
    platform::VersionStrings versionData_;
    std::vector<std::uint32_t> translations_;
};

}  // namespace components
