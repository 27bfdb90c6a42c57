#include "platform/display/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// Both resolve to the copies SDL's own video driver uses.
constexpr const char *sdl_file = "libSDL2-2.0.so.0";
constexpr const char *x11_file = "libX11.so.6";

template <typename Pointer>
bool resolve(void *library, const char *name, Pointer &out)
{
    out = reinterpret_cast<Pointer>(dlsym(library, name));
    if (!out)
        std::fprintf(stderr, "display: the SDL or X11 library lacks %s\n", name);
    return out != nullptr;
}

bool load(SdlLibrary &lib)
{
    void *sdl = dlopen(sdl_file, RTLD_NOW | RTLD_GLOBAL);
    void *x11 = sdl ? dlopen(x11_file, RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!sdl || !x11) {
        std::fprintf(stderr, "display: cannot load %s: %s\n", sdl ? x11_file : sdl_file, dlerror());
        return false;
    }
    bool ok = true;
#define TREVANE_SDL_RESOLVE(name) ok = resolve(sdl, #name, lib.name) && ok;
#define TREVANE_X11_RESOLVE(name) ok = resolve(x11, #name, lib.name) && ok;
    TREVANE_SDL_FUNCTIONS(TREVANE_SDL_RESOLVE)
    TREVANE_X11_FUNCTIONS(TREVANE_X11_RESOLVE)
#undef TREVANE_SDL_RESOLVE
#undef TREVANE_X11_RESOLVE
    return ok;
}

}  // namespace

const SdlLibrary *SdlLibrary_Get()
{
    static SdlLibrary lib{};
    static const bool loaded = load(lib);
    return loaded ? &lib : nullptr;
}
