// Web servers in memory, for the tests of the patch session and of the
// window's update: what each address answers, and the ways a server or a
// line can fail, downloading into the fake game folder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PatchTestSupport.h"
#include "launcher/patches/PatchFetcher.h"
#include "platform/testing/FakePatchDisk.h"

namespace patches::testing {

class FakeServers : public PatchFetcher {
public:
    platform::testing::FakePatchDisk& disk;
    std::map<std::string, std::string> content;  // by address
    std::set<std::string> down;                  // addresses that do not answer
    std::set<std::string> noRanges;              // addresses that ignore range requests
    std::map<std::string, std::uint64_t> cutAfter;  // the line drops after this many bytes of a download
    // The game's disk fills up after this many bytes of a download (another
    // program took the room the free-space check saw).
    std::map<std::string, std::uint64_t> diskFullAfter;
    std::vector<std::string> requests;
    std::uint64_t bytesServed = 0;

    explicit FakeServers(platform::testing::FakePatchDisk& d) : disk(d) {}

    FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) override
    {
        requests.push_back(url);
        if (down.count(url) || !content.count(url)) return {FetchError::Unreachable, "no answer"};
        if (content[url].size() > cap) return {FetchError::TooLarge, "too large"};
        body = content[url];
        return {};
    }

    FetchResult Download(const std::string& url, const std::string& staged, std::uint64_t size,
                         const DownloadProgress& progress, std::string& sha256) override
    {
        requests.push_back(url);
        if (down.count(url) || !content.count(url)) return {FetchError::Unreachable, "no answer"};
        const std::string& body = content[url];
        std::string have = disk.Stat(staged) ? disk.Content(staged) : std::string();
        if (noRanges.count(url)) have.clear();  // a 200 with the whole file: started anew
        std::uint64_t from = have.size();
        std::uint64_t until = body.size();
        bool cut = false;
        if (const auto it = cutAfter.find(url); it != cutAfter.end() && from + it->second < until) {
            until = from + it->second;
            cut = true;
            cutAfter.erase(it);  // the line comes back for the next try
        }
        bool full = false;
        if (const auto it = diskFullAfter.find(url); it != diskFullAfter.end() && from + it->second < until) {
            until = from + it->second;
            full = true;
            diskFullAfter.erase(it);  // room is made before the next try
        }
        bool tooLarge = false;
        if (until > size) until = size, tooLarge = true;
        have += body.substr(from, until - from);
        bytesServed += until - from;
        disk.Put(staged, have);
        if (progress) progress(have.size());
        if (tooLarge) return {FetchError::TooLarge, "the server sent more than the listed size"};
        if (cut) return {FetchError::Unreachable, "the line dropped"};
        if (full) return {FetchError::DiskFull, "No space left on device"};
        sha256 = File(staged, have).sha256;
        return {};
    }
};

}  // namespace patches::testing
