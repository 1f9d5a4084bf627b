#include "launcher/RealmList.h"

#include <array>
#include <string_view>

#include "forms/SysUtils.h"
#include "launcher/TextRoutines.h"
#include "platform/Platform.h"

namespace launcher {

namespace {
constexpr std::array<std::string_view, 2> kLocales{"enGB", "enUS"};
constexpr std::array<const char*, 2> kPortals{"eu", "us"};
}  // namespace

std::string PortalForLocale(const std::string& localeFolderName)
{
    std::int32_t index = IndexOfText(localeFolderName, kLocales);
    return index < 0 ? std::string() : kPortals[static_cast<std::size_t>(index)];
}

namespace {
// The client reads the file line by line: a line end inside a value would
// add a command of the value's choosing, and a NUL ends the client's reading
// of the line. The settings reader gives no such value; this keeps whatever
// reaches the file to its four lines even so. The value is cut where the
// reader itself would have cut it: at its first CR, LF or NUL.
std::string OneLine(const std::string& value)
{
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}
}  // namespace

std::string RealmListBytes(const std::string& realmListHost, const std::string& portal)
{
    const std::string host = OneLine(realmListHost);
    return "set realmlist " + host + "\r\n" + "set patchlist " + host + "\r\n" + "set realmlistbn \"\"\r\n" +
           "set portal " + OneLine(portal) + "\r\n";
}

std::string FindLocaleFolder()
{
    constexpr std::uint32_t kPassedOver = platform::faHidden | platform::faSystem | platform::faVolumeLabel;
    std::string locale;
    for (const auto& entry : platform::Current().ListCurrentDirectory()) {
        if (entry.attributes & kPassedOver) continue;
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.attributes & platform::faDirectory) locale = entry.name;
    }
    return locale;
}

RealmListTarget LocateRealmList(const std::string& launcherFolder, const std::string& dataFolder)
{
    auto& os = platform::Current();
    os.ChangeDirectory(dataFolder);
    const std::string locale = FindLocaleFolder();
    os.ChangeDirectory(launcherFolder);

    RealmListTarget target;
    target.path = locale.empty() ? launcherFolder + "/realmlist.wtf" : dataFolder + "/" + locale + "/realmlist.wtf";
    target.portal = PortalForLocale(locale);
    return target;
}

void WriteRealmList(const RealmListTarget& target, const std::string& realmListHost)
{
    const int result = platform::Current().ReplaceFileContent(target.path,
                                                              RealmListBytes(realmListHost, target.portal));
    if (result != platform::ioOk) throw forms::EInOutError(result, target.path);
}

}  // namespace launcher
