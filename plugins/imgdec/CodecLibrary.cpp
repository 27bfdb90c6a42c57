/*
 * Opens the JPEG or GIF shared object on demand and fills a static table with its functions, where
 * loaded() picks the fill() overload by the table's type.
 */
#include "plugins/imgdec/CodecLibrary.h"

#include <cstdio>
#include <string>

#include "platform/library/SystemLibrary.h"

namespace {

// Once a lookup fails, the && skips the remaining ones, so error keeps the first reason.
#define TREVANE_CODEC_RESOLVE(name) ok = ok && SystemLibrary_Find(library, file, #name, lib.name, error);

bool fill(void *library, const char *file, JpegLibrary &lib, std::string &error)
{
    bool ok = true;
    TREVANE_JPEG_FUNCTIONS(TREVANE_CODEC_RESOLVE)
    return ok;
}

bool fill(void *library, const char *file, GifLibrary &lib, std::string &error)
{
    bool ok = true;
    TREVANE_GIF_FUNCTIONS(TREVANE_CODEC_RESOLVE)
    return ok;
}

#undef TREVANE_CODEC_RESOLVE

// The table of one library, loaded on the first call.
template <typename Table>
const Table *loaded(const char *file)
{
    static Table lib{};
    // A failure is remembered too: ok stays false and later calls return null without another try.
    static const bool ok = [&] {
        std::string error;
        void *library = SystemLibrary_Open(file, error);
        bool done = library && fill(library, file, lib, error);
        if (!done)
            std::fprintf(stderr, "imgdec: %s\n", error.c_str());
        return done;
    }();
    return ok ? &lib : nullptr;
}

}  // namespace

const JpegLibrary *JpegLibrary_Get() { return loaded<JpegLibrary>(CODEC_JPEG_FILE); }

const GifLibrary *GifLibrary_Get() { return loaded<GifLibrary>(CODEC_GIF_FILE); }
