// The hand-over (ProgramUpdate.h) as one line of text, for the environment
// variable that carries it from the old copy to the new one on every
// system: "<left> <top> <marker path>". The path comes last and runs to the
// end of the text, so that blanks and any other character of a folder's
// name pass unchanged.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProgramUpdate.h"

namespace platform::handover {

// The environment variable's name.
inline constexpr char kVariable[] = "TOLVENDRIK_HANDOVER";

inline std::string Format(const Handover& handover)
{
    return std::to_string(handover.windowLeft) + ' ' + std::to_string(handover.windowTop) + ' ' + handover.markerPath;
}

// Nothing for a text that is not a whole hand-over (a value set by hand, a
// cut one): a copy that cannot read it starts as any copy would, and the
// old copy, which waits for a marker that never comes, puts itself back.
inline std::optional<Handover> Parse(std::string_view text)
{
    Handover handover;
    const auto number = [&text](int& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
        return true;
    };
    if (!number(handover.windowLeft) || !number(handover.windowTop) || text.empty()) return std::nullopt;
    handover.markerPath = std::string(text);
    return handover;
}

}  // namespace platform::handover
