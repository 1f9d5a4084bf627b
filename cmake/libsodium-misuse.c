/* libsodium's answer to a caller's misuse (a length or a parameter out of
   its range), for the Windows builds' part of the library
   (cmake/LibsodiumWindows.cmake). Its own sodium_misuse sits in core.c
   beside sodium_init, which would bring the whole library with it; this is
   what that one does when no handler is set, and none is. */
#include <stdlib.h>

#include <sodium/core.h>

void sodium_misuse(void)
{
    abort();
}
