/* Loaded with LD_PRELOAD, it stands in for a desktop without WebKitGTK: the
 * engine's library cannot be loaded, as when it is not installed; every other
 * library loads as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

void* dlopen(const char* file, int mode)
{
    static void* (*real)(const char*, int);
    if (real == NULL) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    if (file != NULL && strstr(file, "libwebkit2gtk") != NULL) return NULL;
    return real(file, mode);
}
