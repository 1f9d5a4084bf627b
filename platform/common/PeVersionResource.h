// A reader of the version resource of Windows executables (PE32 and PE32+),
// for systems that have no version library of their own.
//
// The three path-based functions answer like Windows' GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA on the same file, with two
// differences that come from running elsewhere:
//  - texts are handed out in UTF-8 (the launcher's encoding on Linux), not
//    in an ANSI code page;
//  - a block smaller than the size asked for is refused instead of being
//    filled in part, because a cut block would let later queries run past it;
//  - of a resource held in several languages, the one for a U.S. English
//    user is read (there is no user language to go by);
//  - a string whose type says binary is still read as the text it is.
//
// The reader seeks to the few places it needs (headers, section table,
// resource directory, the resource itself) and never loads the whole file.
// Every offset and length taken from the file is checked against the file
// and against the structure that holds it; whatever does not fit reads as
// "no version resource".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/VersionStrings.h"

namespace platform::pe {

// The resource's own length field is 16-bit, so nothing larger is ever read.
constexpr std::uint32_t kMaxVersionResourceSize = 0xFFFF;

// The fixed record at "\": 13 words, the first one this signature.
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedFileInfoSize = 52;

// What the reader took from its source; for measurements.
struct ReadStats {
    std::uint64_t bytesRead = 0;
    std::uint32_t readCalls = 0;
};

// Random access to the bytes of an executable.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

// The block size needed for a resource of `resourceSize` bytes: the resource
// itself plus room for the converted texts.
std::uint32_t VersionBlockSize(std::size_t resourceSize);

// Lays out a block from resource bytes. False when `size` is too small.
bool FillVersionBlock(const std::vector<std::uint8_t>& resource, std::uint32_t size, void* block);

// --- Files -------------------------------------------------------------------

// Size of the block the caller must allocate; 0 when the file has no version
// resource or cannot be read.
std::uint32_t PeVersionInfoSize(const std::string& path);
std::uint32_t PeVersionInfoSize(const std::string& path, ReadStats& stats);

// Fills `block` (of `size` bytes) with the file's version data.
bool PeReadVersionInfo(const std::string& path, std::uint32_t size, void* block);
bool PeReadVersionInfo(const std::string& path, std::uint32_t size, void* block, ReadStats& stats);

// The machine a PE file is made for: the COFF header's field, as Windows'
// loader reads it (kMachineI386 for a 32-bit x86 program); nothing when the
// file is no PE file.
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
std::optional<std::uint16_t> PeMachine(const std::string& path);

// --- Memory (whole images already in memory; used by the fuzzer) -------------

std::uint32_t VersionInfoSizeFromMemory(const void* data, std::size_t size);
bool ReadVersionInfoFromMemory(const void* data, std::size_t size, std::uint32_t blockSize, void* block);

// --- Queries -----------------------------------------------------------------

// Locates a value in a block filled by one of the functions above:
//  "\"                              the 52-byte fixed record (signature checked);
//  "\VarFileInfo\Translation"       the raw array of 32-bit entries, length in bytes;
//  "\StringFileInfo\<code>\<key>"   a zero-terminated UTF-8 text (written into
//                                   the block's spare room), length in bytes
//                                   including the terminating zero.
// Names match without regard to letter case. A text ends at its first zero.
// `value` points into `block`.
bool VersionBlockQuery(void* block, const std::string& subBlock, const void** value, std::uint32_t* length);

// --- Whole readings ------------------------------------------------------------

// One table under "\StringFileInfo", in UTF-16 as the resource stores it.
struct StringTable16 {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> strings;  // key, text up to its first zero
};

// The tables under the first "StringFileInfo" of a 32-bit version resource
// that starts at `data` (a block filled above, or one of the system's), in
// the file's order. A damaged entry ends its list, as it ends a query's
// search there; nothing when the bytes do not start a version resource.
std::vector<StringTable16> ResourceStringTables(const void* data, std::size_t size);

// UTF-16 to UTF-8, a lone surrogate as U+FFFD: the texts a query hands out.
std::string Utf8Of(const std::u16string& text);

// The file's version resource, read whole in UTF-8 (what a system without a
// version library of its own offers as its reading); nothing when the file
// has none or cannot be read.
std::optional<VersionStrings> ReadVersionStrings(const std::string& path);

}  // namespace platform::pe
