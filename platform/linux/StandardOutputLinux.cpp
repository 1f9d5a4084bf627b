// The standard streams on Linux (StandardOutput.h): the C library's, which
// a terminal reads as UTF-8.
#include <cstdio>

#include "platform/StandardOutput.h"

namespace platform {

void WriteStandard(StandardStream stream, std::string_view text)
{
    std::FILE* file = stream == StandardStream::Error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace platform
