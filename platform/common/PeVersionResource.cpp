#include "platform/common/PeVersionResource.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/common/AsciiCase.h"
#include "platform/common/Utf8.h"
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/windows/WinText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform::pe {

namespace {

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Dword(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint32_t Align4(std::uint32_t n) { return (n + 3u) & ~3u; }

char16_t FoldCase(char16_t c) { return ascii::ToLower(c); }

// --- Byte sources ------------------------------------------------------------

#ifdef _WIN32
// The system's file calls, not a file stream: a stream would bring the C++
// library's locales and formatting into every program that links the reader,
// which is most of a release program's size.
class FileSource : public ByteSource {
public:
    FileSource(const std::string& path, ReadStats* stats) : stats_(stats)
    {
        // The path is UTF-8, as every text of the launcher.
        file_ = ::CreateFileW(windows::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return;
        // Only regular files are executables: a device or a pipe opens too,
        // and then reports a meaningless size or waits on a read.
        LARGE_INTEGER size;
        if (::GetFileType(file_) != FILE_TYPE_DISK || !::GetFileSizeEx(file_, &size)) {
            ::CloseHandle(file_);
            file_ = INVALID_HANDLE_VALUE;
            return;
        }
        if (size.QuadPart > 0) size_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    ~FileSource() override
    {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }

    // Each read asks the system for just the bytes wanted.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (file_ == INVALID_HANDLE_VALUE || offset > size_ || count > size_ - offset) return false;
        std::size_t got = 0;
        while (got < count) {
            const std::uint64_t at = offset + got;
            OVERLAPPED place{};
            place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
            place.OffsetHigh = static_cast<DWORD>(at >> 32);
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
            DWORD n = 0;
            if (!::ReadFile(file_, static_cast<char*>(buffer) + got, want, &n, &place) || n == 0) break;
            got += n;
        }
        if (stats_) {
            stats_->bytesRead += got;
            ++stats_->readCalls;
        }
        return got == count;
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::uint64_t size_ = 0;
    ReadStats* stats_;
};
#else
class FileSource : public ByteSource {
public:
    FileSource(const std::string& path, ReadStats* stats) : stats_(stats)
    {
        // Opening a pipe or a device for reading can wait forever: the file is
        // opened without waiting, and read only when it is a regular file.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return;
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (st.st_size > 0) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileSource() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return size_; }

    // Each read asks the system for just the bytes wanted.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + got, count - got,
                                      static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (stats_) {
            stats_->bytesRead += got;
            ++stats_->readCalls;
        }
        return got == count;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    ReadStats* stats_;
};
#endif

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (offset > size_ || count > size_ - offset) return false;
        if (count) std::memcpy(buffer, data_ + offset, count);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// --- The executable's headers and resource directory -----------------------

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

// Bytes of the image that the file holds, from a relative virtual address on.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
};

class PeImage {
public:
    explicit PeImage(ByteSource& source) : source_(source) {}

    // Where the version resource's bytes lie in the file.
    std::optional<FileRange> VersionResource()
    {
        if (!ReadHeaders()) return std::nullopt;
        auto typeDirectory = FindEntry(0, kResourceTypeVersion);
        if (!typeDirectory || !(*typeDirectory & kHighBit)) return std::nullopt;
        auto nameDirectory = FindEntry(*typeDirectory & ~kHighBit, std::nullopt);
        if (!nameDirectory || !(*nameDirectory & kHighBit)) return std::nullopt;
        auto language = ChooseLanguage(*nameDirectory & ~kHighBit);
        if (!language || (*language & kHighBit)) return std::nullopt;
        return DataOf(*language);
    }

private:
    bool ReadHeaders()
    {
        std::uint8_t dos[64];
        if (!source_.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
        const std::uint64_t peOffset = Dword(dos + 0x3C);

        std::uint8_t coff[24];
        if (!source_.ReadAt(peOffset, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) return false;
        const std::uint16_t sectionCount = Word(coff + 6);
        const std::uint16_t optionalSize = Word(coff + 20);

        if (!ReadResourceDirectoryRva(peOffset + sizeof coff, optionalSize)) return false;
        return ReadSections(peOffset + sizeof coff + optionalSize, sectionCount);
    }

    // The optional header differs between PE32 and PE32+ only in where the
    // data directories start.
    bool ReadResourceDirectoryRva(std::uint64_t offset, std::uint16_t optionalSize)
    {
        std::uint8_t optional[136] = {};
        const std::size_t wanted = std::min<std::size_t>(optionalSize, sizeof optional);
        if (wanted < 2 || !source_.ReadAt(offset, optional, wanted)) return false;
        std::size_t countAt = 0;
        switch (Word(optional)) {
        case 0x10B: countAt = 92; break;   // PE32
        case 0x20B: countAt = 108; break;  // PE32+
        default: return false;
        }
        const std::size_t resourceEntryAt = countAt + 4 + 2 * 8;
        if (wanted < resourceEntryAt + 8 || Dword(optional + countAt) <= 2) return false;
        resourceRva_ = Dword(optional + resourceEntryAt);
        return resourceRva_ != 0;
    }

    bool ReadSections(std::uint64_t offset, std::uint16_t count)
    {
        // The table is bounded by the 16-bit count (at most 2.6 MB) and must
        // lie inside the file before anything is allocated for it.
        const std::uint64_t tableSize = std::uint64_t(count) * 40;
        if (count == 0 || offset > source_.Size() || tableSize > source_.Size() - offset) return false;
        std::vector<std::uint8_t> table(tableSize);
        if (!source_.ReadAt(offset, table.data(), table.size())) return false;
        sections_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* s = table.data() + i * 40;
            sections_[i] = Section{Dword(s + 12), Dword(s + 8), Dword(s + 16), Dword(s + 20)};
        }
        return true;
    }

    // Maps an address of the loaded image to the file. Some linkers leave the
    // virtual size at zero, so the raw size counts as well; bytes past the raw
    // data exist only in memory (zero filled) and are not in the file.
    std::optional<FileRange> Map(std::uint64_t rva) const
    {
        for (const Section& s : sections_) {
            const std::uint64_t extent = std::max(s.virtualSize, s.rawSize);
            if (rva < s.virtualAddress || rva - s.virtualAddress >= extent) continue;
            const std::uint64_t delta = rva - s.virtualAddress;
            if (delta >= s.rawSize) return std::nullopt;
            const std::uint64_t offset = std::uint64_t(s.rawPointer) + delta;
            if (offset >= source_.Size()) return std::nullopt;
            return FileRange{offset, std::min<std::uint64_t>(s.rawSize - delta, source_.Size() - offset)};
        }
        return std::nullopt;
    }

    bool ReadImage(std::uint64_t rva, void* buffer, std::size_t count)
    {
        auto range = Map(rva);
        return range && range->available >= count && source_.ReadAt(range->offset, buffer, count);
    }

    // Calls `visit(id, data)` for each entry of the directory, in order,
    // until it returns true. Directory offsets count from the start of the
    // resource directory. False when the directory cannot be read.
    template <class Visit>
    bool ScanDirectory(std::uint32_t directoryOffset, Visit visit)
    {
        const std::uint64_t directory = std::uint64_t(resourceRva_) + directoryOffset;
        std::uint8_t header[16];
        if (!ReadImage(directory, header, sizeof header)) return false;
        const std::uint32_t count = std::uint32_t(Word(header + 12)) + Word(header + 14);

        // Entries are read in small batches: the one wanted is usually among
        // the first few, and a bogus count costs no large buffer.
        constexpr std::uint32_t kBatch = 64;
        std::uint8_t entries[kBatch * 8];
        for (std::uint32_t first = 0; first < count; first += kBatch) {
            const std::uint32_t n = std::min(kBatch, count - first);
            if (!ReadImage(directory + 16 + std::uint64_t(first) * 8, entries, n * 8)) return false;
            for (std::uint32_t i = 0; i < n; ++i)
                if (visit(Dword(entries + i * 8), Dword(entries + i * 8 + 4))) return true;
        }
        return true;
    }

    // The data field of the entry whose numeric id is `wantedId`, or of the
    // first entry when no id is wanted.
    std::optional<std::uint32_t> FindEntry(std::uint32_t directoryOffset, std::optional<std::uint32_t> wantedId)
    {
        std::optional<std::uint32_t> found;
        ScanDirectory(directoryOffset, [&](std::uint32_t id, std::uint32_t data) {
            if (wantedId && id != *wantedId) return false;
            found = data;
            return true;
        });
        return found;
    }

    // A file may hold its version resource in several languages. Windows
    // then takes the one that suits the user: language-neutral first, then
    // the user's language, then English, and the first one only when none of
    // these is there. This reader answers as Windows set to U.S. English does.
    std::optional<std::uint32_t> ChooseLanguage(std::uint32_t directoryOffset)
    {
        static constexpr std::uint32_t kPreferred[] = {
            0x0000,  // neutral
            0x0400,  // neutral, the user's default
            0x0409,  // the user's language: U.S. English
            0x0009,  // English, no sublanguage
        };
        constexpr std::size_t kNotPreferred = std::size(kPreferred);
        std::optional<std::uint32_t> chosen;
        std::size_t chosenRank = kNotPreferred + 1;
        ScanDirectory(directoryOffset, [&](std::uint32_t id, std::uint32_t data) {
            const std::size_t rank = std::find(std::begin(kPreferred), std::end(kPreferred), id) - kPreferred;
            if (rank < chosenRank) chosen = data, chosenRank = rank;
            return chosenRank == 0;
        });
        return chosen;
    }

    std::optional<FileRange> DataOf(std::uint32_t dataEntryOffset)
    {
        std::uint8_t entry[16];
        if (!ReadImage(std::uint64_t(resourceRva_) + dataEntryOffset, entry, sizeof entry)) return std::nullopt;
        // All of the resource must be in the file: a cut file has none.
        const std::uint32_t size = std::min(Dword(entry + 4), kMaxVersionResourceSize);
        auto range = Map(Dword(entry));
        if (!range || range->available < size) return std::nullopt;
        range->available = size;
        return range;
    }

    ByteSource& source_;
    std::uint32_t resourceRva_ = 0;
    std::vector<Section> sections_;
};

// --- The version resource ---------------------------------------------------

constexpr std::uint32_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
constexpr std::uint32_t kRootKeyUnits = 15;

// The root's header and key: its length, or 0 when the bytes do not start a
// (32-bit, UTF-16) version resource. Old 16-bit resources of NE files have
// an 8-bit key at offset 4 and are not taken.
std::uint32_t RootLength(const std::uint8_t* bytes, std::size_t available)
{
    constexpr std::uint32_t kRootHeader = kNodeHeaderSize + 2 * (kRootKeyUnits + 1);
    if (available < kRootHeader) return 0;
    for (std::uint32_t i = 0; i <= kRootKeyUnits; ++i)
        if (FoldCase(Word(bytes + kNodeHeaderSize + 2 * i)) != FoldCase(kRootKey[i])) return 0;
    // A length beyond the data is cut to the data; the walk checks the rest.
    const std::uint32_t length = std::min<std::uint32_t>(Word(bytes), static_cast<std::uint32_t>(available));
    return length >= kRootHeader ? length : 0;
}

std::optional<FileRange> LocateResource(ByteSource& source) { return PeImage(source).VersionResource(); }

std::optional<std::vector<std::uint8_t>> ReadResource(ByteSource& source)
{
    auto range = LocateResource(source);
    if (!range) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range->available));
    if (!source.ReadAt(range->offset, bytes.data(), bytes.size())) return std::nullopt;
    const std::uint32_t length = RootLength(bytes.data(), bytes.size());
    if (length == 0) return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The size query reads only the root's header and key, not the whole resource.
std::uint32_t SizeOfResource(ByteSource& source)
{
    auto range = LocateResource(source);
    if (!range) return 0;
    std::uint8_t header[kNodeHeaderSize + 2 * (kRootKeyUnits + 1)];
    const std::size_t wanted = std::min<std::uint64_t>(sizeof header, range->available);
    if (!source.ReadAt(range->offset, header, wanted)) return 0;
    const std::uint32_t length = std::min<std::uint64_t>(Word(header), range->available);
    if (RootLength(header, wanted) == 0) return 0;
    return VersionBlockSize(length);
}

// --- The block -----------------------------------------------------------------
//
// [0, R)              the resource, its root length patched to R
// [align4(R), +4)     a marker that says the block was laid out here
// [align4(R)+4, ...)  room for texts converted to UTF-8: the text of the
//                     value at resource offset p goes to 3 * (p / 2), so a
//                     query writes the same bytes each time and texts never
//                     overlap (one UTF-16 unit gives at most 3 bytes).

constexpr std::uint8_t kBlockMarker[4] = {'U', 'T', 'F', '8'};

std::uint32_t SpareOffset(std::uint32_t resourceSize) { return Align4(resourceSize) + 4; }
std::uint32_t SpareSize(std::uint32_t resourceSize) { return 3 * ((resourceSize + 1) / 2) + 4; }

struct Node {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;  // 1: text, 0: binary
    std::uint32_t keyUnits = 0;
    std::uint32_t valueBegin = 0;
    std::uint32_t childrenBegin = 0;
};

class BlockWalker {
public:
    BlockWalker(const std::uint8_t* resource, std::uint32_t size) : data_(resource), size_(size) {}

    std::optional<Node> Root() const { return NodeAt(0, size_); }

    // The first child whose key matches `name` without regard to case.
    std::optional<Node> Child(const Node& parent, const std::u16string& name) const
    {
        std::uint32_t at = parent.childrenBegin;
        while (at < parent.end && parent.end - at >= kNodeHeaderSize) {
            auto child = NodeAt(at, parent.end);
            if (!child) return std::nullopt;
            if (KeyEquals(*child, name)) return child;
            at = Align4(child->end);
        }
        return std::nullopt;
    }

    // The UTF-16 units of a text value, up to its first zero. The value
    // length is meant in characters, but some compilers count bytes; when
    // the character count runs past the node, the node's end bounds it.
    std::u16string Text(const Node& node) const
    {
        std::u16string text;
        if (node.valueLength == 0 || node.valueBegin >= node.end) return text;
        std::uint64_t limit = std::uint64_t(node.valueBegin) + 2u * node.valueLength;
        if (limit > node.end) limit = node.end;
        for (std::uint64_t at = node.valueBegin; at + 2 <= limit; at += 2) {
            const char16_t unit = Word(data_ + at);
            if (unit == 0) break;
            text.push_back(unit);
        }
        return text;
    }

    std::uint32_t BinaryLength(const Node& node) const
    {
        if (node.valueBegin >= node.end) return 0;
        return std::min<std::uint32_t>(node.valueLength, node.end - node.valueBegin);
    }

private:
    // A node that starts at `at` inside [.., limit). A length that runs past
    // the parent is cut to it, so that one wrong length spoils no more than
    // its own node; the header and a terminated key must fit.
    std::optional<Node> NodeAt(std::uint32_t at, std::uint32_t limit) const
    {
        if (at >= limit || limit - at < kNodeHeaderSize) return std::nullopt;
        const std::uint16_t length = Word(data_ + at);
        if (length < kNodeHeaderSize) return std::nullopt;
        Node node;
        node.begin = at;
        node.end = std::min<std::uint32_t>(at + length, limit);
        node.valueLength = Word(data_ + at + 2);
        node.type = Word(data_ + at + 4);
        std::uint32_t key = at + kNodeHeaderSize;
        while (key + 2 <= node.end && Word(data_ + key) != 0) key += 2;
        if (key + 2 > node.end) return std::nullopt;
        node.keyUnits = (key - at - kNodeHeaderSize) / 2;
        node.valueBegin = Align4(key + 2);
        const std::uint64_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
        const auto valueEnd = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(node.valueBegin + valueBytes, node.end));
        node.childrenBegin = std::min(Align4(valueEnd), node.end);
        return node;
    }

public:
    // The node's key, as stored.
    std::u16string Key(const Node& node) const
    {
        std::u16string key;
        for (std::uint32_t i = 0; i < node.keyUnits; ++i)
            key.push_back(Word(data_ + node.begin + kNodeHeaderSize + 2 * i));
        return key;
    }

    // Calls `visit(child)` for each child in order; stops at the first one
    // that cannot be read, where Child stops too.
    template <class Visit>
    void Children(const Node& parent, Visit visit) const
    {
        std::uint32_t at = parent.childrenBegin;
        while (at < parent.end && parent.end - at >= kNodeHeaderSize) {
            auto child = NodeAt(at, parent.end);
            if (!child) return;
            visit(*child);
            at = Align4(child->end);
        }
    }

private:
    bool KeyEquals(const Node& node, const std::u16string& name) const
    {
        if (node.keyUnits != name.size()) return false;
        for (std::uint32_t i = 0; i < node.keyUnits; ++i)
            if (FoldCase(Word(data_ + node.begin + kNodeHeaderSize + 2 * i)) != FoldCase(name[i])) return false;
        return true;
    }

    const std::uint8_t* data_;
    std::uint32_t size_;
};

// UTF-8 (the launcher's texts) to UTF-16 (the stored keys). A byte that does
// not start well-formed UTF-8 stands for itself (as Latin-1), so any 8-bit
// name can still be compared.
std::u16string Utf16Of(const std::string& text)
{
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t used = utf8::DecodeOne(std::string_view(text).substr(at), code);
        if (used == 0) {
            out.push_back(static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        at += used;
    }
    return out;
}

// UTF-16 to UTF-8 followed by a zero; a lone surrogate becomes U+FFFD. At
// most 3 bytes per unit.
std::size_t WriteUtf8(const std::u16string& text, std::uint8_t* out)
{
    const std::string converted = Utf8Of(text);
    std::memcpy(out, converted.c_str(), converted.size() + 1);
    return converted.size() + 1;
}

// The path's names: leading backslashes skipped, then split at each
// backslash. An empty name (two backslashes in a row, a trailing one) matches
// nothing, so such a path finds nothing.
std::optional<std::vector<std::u16string>> SplitPath(const std::string& subBlock)
{
    std::vector<std::u16string> names;
    std::size_t at = subBlock.find_first_not_of('\\');
    if (at == std::string::npos) return names;
    while (true) {
        const std::size_t slash = subBlock.find('\\', at);
        const std::string name = subBlock.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (name.empty()) return std::nullopt;
        names.push_back(Utf16Of(name));
        if (slash == std::string::npos) return names;
        at = slash + 1;
    }
}

bool HasLoneSurrogate(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            return true;
        }
    }
    return false;
}

bool IsStringFileInfo(const std::u16string& name)
{
    static const std::u16string kName = u"stringfileinfo";
    if (name.size() != kName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (FoldCase(name[i]) != kName[i]) return false;
    return true;
}

}  // namespace

// --- Public functions -----------------------------------------------------------

std::uint32_t VersionBlockSize(std::size_t resourceSize)
{
    const auto r = static_cast<std::uint32_t>(std::min<std::size_t>(resourceSize, kMaxVersionResourceSize));
    return Align4(SpareOffset(r) + SpareSize(r));
}

bool FillVersionBlock(const std::vector<std::uint8_t>& resource, std::uint32_t size, void* block)
{
    const std::uint32_t length = RootLength(resource.data(), resource.size());
    if (length == 0 || !block || size < VersionBlockSize(length)) return false;
    auto* out = static_cast<std::uint8_t*>(block);
    std::memset(out, 0, VersionBlockSize(length));
    std::memcpy(out, resource.data(), length);
    out[0] = static_cast<std::uint8_t>(length & 0xFF);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    std::memcpy(out + Align4(length), kBlockMarker, sizeof kBlockMarker);
    return true;
}

std::uint32_t PeVersionInfoSize(const std::string& path)
{
    FileSource source(path, nullptr);
    return SizeOfResource(source);
}

std::uint32_t PeVersionInfoSize(const std::string& path, ReadStats& stats)
{
    FileSource source(path, &stats);
    return SizeOfResource(source);
}

bool PeReadVersionInfo(const std::string& path, std::uint32_t size, void* block)
{
    FileSource source(path, nullptr);
    auto resource = ReadResource(source);
    return resource && FillVersionBlock(*resource, size, block);
}

bool PeReadVersionInfo(const std::string& path, std::uint32_t size, void* block, ReadStats& stats)
{
    FileSource source(path, &stats);
    auto resource = ReadResource(source);
    return resource && FillVersionBlock(*resource, size, block);
}

std::optional<std::uint16_t> PeMachine(const std::string& path)
{
    FileSource source(path, nullptr);
    std::uint8_t dos[64];
    if (!source.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    std::uint8_t coff[6];
    if (!source.ReadAt(Dword(dos + 0x3C), coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
        return std::nullopt;
    return Word(coff + 4);
}

std::uint32_t VersionInfoSizeFromMemory(const void* data, std::size_t size)
{
    MemorySource source(data, size);
    return SizeOfResource(source);
}

bool ReadVersionInfoFromMemory(const void* data, std::size_t size, std::uint32_t blockSize, void* block)
{
    MemorySource source(data, size);
    auto resource = ReadResource(source);
    return resource && FillVersionBlock(*resource, blockSize, block);
}

bool VersionBlockQuery(void* block, const std::string& subBlock, const void** value, std::uint32_t* length)
{
    if (!block || !value || !length) return false;
    auto* bytes = static_cast<std::uint8_t*>(block);
    const std::uint32_t size = Word(bytes);
    if (std::memcmp(bytes + Align4(size), kBlockMarker, sizeof kBlockMarker) != 0) return false;

    auto names = SplitPath(subBlock);
    if (!names) return false;
    BlockWalker walker(bytes, size);
    auto node = walker.Root();
    if (!node) return false;

    if (names->empty()) {
        if (walker.BinaryLength(*node) < kFixedFileInfoSize) return false;
        if (Dword(bytes + node->valueBegin) != kFixedFileInfoSignature) return false;
        *value = bytes + node->valueBegin;
        *length = walker.BinaryLength(*node);
        return true;
    }
    for (const std::u16string& name : *names) {
        node = walker.Child(*node, name);
        if (!node) return false;
    }

    // Strings are texts whatever their type field says. Windows hands a
    // string marked binary (type 0) out as raw bytes, so its UTF-16 reads as
    // one character in 8 bits; the text it holds is more use to the caller.
    const bool isString = names->size() == 3 && IsStringFileInfo(names->front());
    if (node->type != 1 && !isString) {
        *value = bytes + node->valueBegin;
        *length = walker.BinaryLength(*node);
        return true;
    }
    const std::u16string text = walker.Text(*node);
    const std::uint32_t target = 3 * (node->valueBegin / 2);
    // Cannot fail for a block laid out by FillVersionBlock (see the layout).
    if (target + 3 * text.size() + 1 > SpareSize(size)) return false;
    std::uint8_t* out = bytes + SpareOffset(size) + target;
    *length = static_cast<std::uint32_t>(WriteUtf8(text, out));
    *value = out;
    return true;
}

std::vector<StringTable16> ResourceStringTables(const void* data, std::size_t size)
{
    std::vector<StringTable16> tables;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint32_t length = data ? RootLength(bytes, std::min<std::size_t>(size, kMaxVersionResourceSize)) : 0;
    if (length == 0) return tables;
    BlockWalker walker(bytes, length);
    auto root = walker.Root();
    if (!root) return tables;
    auto info = walker.Child(*root, u"StringFileInfo");
    if (!info) return tables;
    walker.Children(*info, [&](const Node& table) {
        StringTable16 entry{walker.Key(table), {}};
        walker.Children(
            table, [&](const Node& string) { entry.strings.emplace_back(walker.Key(string), walker.Text(string)); });
        tables.push_back(std::move(entry));
    });
    return tables;
}

std::string Utf8Of(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            utf8::Append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            utf8::Append(out, 0xFFFD);
        } else {
            utf8::Append(out, u);
        }
    }
    return out;
}

std::optional<VersionStrings> ReadVersionStrings(const std::string& path)
{
    const std::uint32_t size = PeVersionInfoSize(path);
    if (size == 0) return std::nullopt;
    std::vector<std::uint8_t> block(size);
    if (!PeReadVersionInfo(path, size, block.data())) return std::nullopt;

    VersionStrings reading;
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (VersionBlockQuery(block.data(), "\\", &value, &length)) reading.TakeFixedFileInfo(value, length);
    if (VersionBlockQuery(block.data(), "\\VarFileInfo\\Translation", &value, &length))
        reading.TakeTranslations(value, length);
    for (const StringTable16& table : ResourceStringTables(block.data(), block.size())) {
        VersionStrings::Table converted{Utf8Of(table.name), {}};
        for (const auto& [key, text] : table.strings) {
            // No query names a key with a lone surrogate: a query's UTF-8
            // never decodes to one.
            if (HasLoneSurrogate(key)) continue;
            converted.values.emplace_back(Utf8Of(key), Utf8Of(text));
        }
        reading.tables.push_back(std::move(converted));
    }
    return reading;
}

}  // namespace platform::pe
