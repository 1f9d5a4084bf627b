#include <webkit2/webkit2.h>

#include "platform/linux/WebKitLibrary.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace platform::linux_gtk {

namespace {

struct Loaded {
    WebKitCalls calls;
    bool complete = false;
    std::string error;
};

Loaded Load()
{
    Loaded loaded;
    // Kept for the life of the process: GTK holds on to the engine's types.
    void* library = dlopen(kWebKitLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        loaded.error = why != nullptr ? why : kWebKitLibrary;
        return loaded;
    }
    auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        if (call == nullptr && loaded.error.empty()) loaded.error = std::string(kWebKitLibrary) + " has no " + name;
    };
#define TOLV_WEBKIT_FIND(name) find(loaded.calls.name, #name);
    TOLV_WEBKIT_CALLS(TOLV_WEBKIT_FIND)
#undef TOLV_WEBKIT_FIND
    loaded.complete = loaded.error.empty();
    return loaded;
}

}  // namespace

const WebKitCalls* LoadWebKit(std::string& error)
{
    // Loaded on the window's thread only; the static is there for the once.
    static const Loaded loaded = Load();
    error = loaded.error;
    return loaded.complete ? &loaded.calls : nullptr;
}

}  // namespace platform::linux_gtk
