/* arc4random for the C++ runtime carried inside the program to hand out
 * (cmake/PortableLinux.cmake).
 *
 * GCC 12's libstdc++.a on Debian 12 was configured against glibc 2.36, the
 * first with arc4random, and its std::random_device calls it. That code comes
 * into every program that throws a std::logic_error (the library's copy-on-
 * write string instantiations reach random_device's constructor), so the
 * program would ask for GLIBC_2.36 and not start on Ubuntu 22.04 (glibc 2.35).
 * This definition, hidden in the program, satisfies the library's call before
 * the linker looks at libc.so.6; it draws from getrandom (glibc 2.25).
 * Seen with GCC 12.2 and glibc 2.36 (Debian 12); not needed once the oldest
 * glibc the program supports is 2.36.
 * https://sourceware.org/git/?p=glibc.git;a=blob;f=NEWS;hb=glibc-2.36
 */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

__attribute__((visibility("hidden"))) uint32_t arc4random(void)
{
    uint32_t value;
    for (;;) {
        ssize_t got = getrandom(&value, sizeof value, 0);
        if (got == (ssize_t)sizeof value) return value;
        /* Like glibc's own: no randomness at all is not a state to go on in. */
        if (got < 0 && errno != EINTR) abort();
    }
}
