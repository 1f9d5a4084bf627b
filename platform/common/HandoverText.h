// The hand-over (ProgramUpdate.h) as one line of text, for the environment
// variable that carries it from the old copy to the new one on every
// system: "<left> <top> <guard> <marker path>". The guard is the system's
// number of the single-copy guard's object that the new copy inherited (a
// descriptor on Linux, a handle on Windows), -1 for none. The path comes
// last and runs to the end of the text, so that blanks and any other
// character of a folder's name pass unchanged.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProgramUpdate.h"

namespace platform::handover {

// The environment variable's name.
inline constexpr char kVariable[] = "TOLVENDRIK_HANDOVER";

struct HandoverText {
    Handover handover;
    std::int64_t guard = -1;
    bool operator==(const HandoverText&) const = default;
};

inline std::string Format(const Handover& handover, std::int64_t guard)
{
    return std::to_string(handover.windowLeft) + ' ' + std::to_string(handover.windowTop) + ' ' +
           std::to_string(guard) + ' ' + handover.markerPath;
}

// Nothing for a text that is not a whole hand-over (a value set by hand, a
// cut one): a copy that cannot read it starts as any copy would, and the
// old copy, which waits for a marker that never comes, puts itself back.
inline std::optional<HandoverText> Parse(std::string_view text)
{
    HandoverText read;
    const auto number = [&text](auto& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
        return true;
    };
    if (!number(read.handover.windowLeft) || !number(read.handover.windowTop) || !number(read.guard) || text.empty())
        return std::nullopt;
    read.handover.markerPath = std::string(text);
    return read;
}

}  // namespace platform::handover
