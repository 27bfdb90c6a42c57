#pragma once
// libjpeg and giflib, loaded at the first picture of their kind rather than
// linked: a page without JPEG or GIF pictures never maps them. libpng stays
// linked (FreeType maps it anyway). Calls go through JpegLibrary_Get()->
// name(...); libjpeg's jpeg_create_decompress macro expands to a call
// through the table as well.
//
// Any thread (the decoder task); the first call loads, the others wait.

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <gif_lib.h>

#include "platform/library/SystemLibrary.h"

#define TREVANE_JPEG_FUNCTIONS(F)                                                                             \
    F(jpeg_CreateDecompress) F(jpeg_consume_input) F(jpeg_destroy_decompress) F(jpeg_finish_decompress)       \
    F(jpeg_finish_output) F(jpeg_has_multiple_scans) F(jpeg_input_complete) F(jpeg_read_header)               \
    F(jpeg_read_scanlines) F(jpeg_resync_to_restart) F(jpeg_start_decompress) F(jpeg_start_output)            \
    F(jpeg_std_error)

#define TREVANE_GIF_FUNCTIONS(F)                                                                              \
    F(DGifCloseFile) F(DGifGetExtension) F(DGifGetExtensionNext) F(DGifGetImageDesc) F(DGifGetLine)           \
    F(DGifGetRecordType) F(DGifOpen)

struct JpegLibrary {
    TREVANE_JPEG_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
};
struct GifLibrary {
    TREVANE_GIF_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
};

// The shared objects loaded.
constexpr const char *CODEC_JPEG_FILE = "libjpeg.so.62";
constexpr const char *CODEC_GIF_FILE = "libgif.so.7";

// Load on the first call; NULL when the file is missing or lacks a function
// (the reason went to standard error, once). The libraries stay loaded.
const JpegLibrary *JpegLibrary_Get();
const GifLibrary *GifLibrary_Get();
