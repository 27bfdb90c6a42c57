/*
 * Opens SDL2 and Xlib at run time and fills one table of function pointers, all or nothing: after
 * the first failure no further name is looked up, and that failure is the one printed.
 */
#include "platform/display/SdlLibrary.h"

#include <cstdio>
#include <string>

namespace {

// Both resolve to the copies SDL's own video driver uses.
constexpr const char *sdl_file = "libSDL2-2.0.so.0";
constexpr const char *x11_file = "libX11.so.6";

bool load(SdlLibrary &lib)
{
    std::string error;
    void *sdl = SystemLibrary_Open(sdl_file, error, true);
    void *x11 = sdl ? SystemLibrary_Open(x11_file, error, true) : nullptr;
    bool ok = x11 != nullptr;
#define TREVANE_SDL_RESOLVE(name) ok = ok && SystemLibrary_Find(sdl, sdl_file, #name, lib.name, error);
#define TREVANE_X11_RESOLVE(name) ok = ok && SystemLibrary_Find(x11, x11_file, #name, lib.name, error);
    TREVANE_SDL_FUNCTIONS(TREVANE_SDL_RESOLVE)
    TREVANE_X11_FUNCTIONS(TREVANE_X11_RESOLVE)
#undef TREVANE_SDL_RESOLVE
#undef TREVANE_X11_RESOLVE
    if (!ok)
        std::fprintf(stderr, "display: %s\n", error.c_str());
    return ok;
}

}  // namespace

const SdlLibrary *SdlLibrary_Get()
{
    // The static initialiser runs load() once, so a failed load is not tried again later.
    static SdlLibrary lib{};
    static const bool loaded = load(lib);
    return loaded ? &lib : nullptr;
}
