// Control messages: a record of four fields handed to a control's Dispatch.
// LParam is wide enough to carry a control pointer.
#pragma once

#include <cstdint>

namespace forms {

struct TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

constexpr std::uint32_t CM_BASE = 0xB000;
// The pointer came onto / went off a control (parameters unused; forwarded to
// the parent with LParam = the control).
constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 0x13;  // 0xB013
constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 0x14;  // 0xB014
// An image button of a check group changed: WParam = the group, LParam = the
// button.
constexpr std::uint32_t CM_BUTTONPRESSED = CM_BASE + 0x18;  // 0xB018

static_assert(CM_MOUSEENTER == 0xB013 && CM_MOUSELEAVE == 0xB014 && CM_BUTTONPRESSED == 0xB018);

}  // namespace forms
