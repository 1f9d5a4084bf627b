// The stored form text parser must refuse any text with EReadError and never
// crash, hang or run out of stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "forms/FormText.h"
#include "forms/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const forms::TStoredObject root = forms::ParseFormText(
            std::string_view(reinterpret_cast<const char*>(data), size));
        (void)root;
    } catch (const forms::EReadError&) {
    }
    return 0;
}
