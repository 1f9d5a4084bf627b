// What an exception that nothing catches leaves behind in the Windows
// program.
//
// GCC's C++ library ends such a program through its verbose terminate
// handler, which names the exception's type on the standard error, as the
// compiler spells it, and so links the library's whole demangler: about
// 45 KB of the program. A window program has no standard error a player
// could read, and the options that print (--update) write through
// WriteStandard: this handler says there in plain words what the exception
// said, without its type, and ends the program as the library's own does,
// with abort(). Only the launcher links it; the test programs keep the
// library's handler.
// https://gcc.gnu.org/onlinedocs/libstdc++/manual/termination.html
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/StandardOutput.h"

#if defined(__GLIBCXX__)
namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    // A handler that fails again would come back here.
    static bool terminating = false;
    if (!terminating) {
        terminating = true;
        using platform::StandardStream;
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                platform::WriteStandard(StandardStream::Error,
                                        std::string("The program ends: an error nothing handled: ") + error.what() +
                                            "\n");
            } catch (...) {
                platform::WriteStandard(StandardStream::Error, "The program ends: an error nothing handled.\n");
            }
        } else {
            platform::WriteStandard(StandardStream::Error, "The program ends: std::terminate was called.\n");
        }
    }
    std::abort();
}

}  // namespace __gnu_cxx
#endif
