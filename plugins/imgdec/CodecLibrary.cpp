#include "plugins/imgdec/CodecLibrary.h"

#include <cstdio>
#include <string>

#include "platform/library/SystemLibrary.h"

namespace {

void report(const std::string &error) { std::fprintf(stderr, "imgdec: %s\n", error.c_str()); }

bool load(JpegLibrary &lib)
{
    std::string error;
    void *library = SystemLibrary_Open(CODEC_JPEG_FILE, error);
    bool ok = library != nullptr;
#define TREVANE_CODEC_RESOLVE(name) ok = ok && SystemLibrary_Find(library, CODEC_JPEG_FILE, #name, lib.name, error);
    TREVANE_JPEG_FUNCTIONS(TREVANE_CODEC_RESOLVE)
#undef TREVANE_CODEC_RESOLVE
    if (!ok)
        report(error);
    return ok;
}

bool load(GifLibrary &lib)
{
    std::string error;
    void *library = SystemLibrary_Open(CODEC_GIF_FILE, error);
    bool ok = library != nullptr;
#define TREVANE_CODEC_RESOLVE(name) ok = ok && SystemLibrary_Find(library, CODEC_GIF_FILE, #name, lib.name, error);
    TREVANE_GIF_FUNCTIONS(TREVANE_CODEC_RESOLVE)
#undef TREVANE_CODEC_RESOLVE
    if (!ok)
        report(error);
    return ok;
}

}  // namespace

const JpegLibrary *JpegLibrary_Get()
{
    static JpegLibrary lib{};
    static const bool loaded = load(lib);
    return loaded ? &lib : nullptr;
}

const GifLibrary *GifLibrary_Get()
{
    static GifLibrary lib{};
    static const bool loaded = load(lib);
    return loaded ? &lib : nullptr;
}
