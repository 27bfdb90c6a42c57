#pragma once
// Internal: what a TextFont carries besides its public fields, and the
// rendered-glyph cache that Text draws from.

#include "platform/graphics/TextFont.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// One rendered character: 8-bit coverage, placed relative to the pen
// position on the baseline (left: right of it, top: above it).
struct Glyph {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> coverage;  // width * height, NULL when empty
};

// Soft-style variants of the glyph cache.
constexpr int glyph_soft_bold = 1;
constexpr int glyph_soft_italic = 2;
constexpr int glyph_variants = 4;

struct FontPrivate {
    std::string key;   // cache key: lower-case face name, size, style
    std::string name;  // tf_Node.ln_Name storage
    std::string family;
    std::string file;
    // FT_Face of the font, shared by every font of the same file, and this
    // font's FT_Size of it (activated before each use).
    void *face = nullptr;
    void *size = nullptr;
    void *italic_face = nullptr;  // FT_Face for the soft italic, NULL: slant the outlines
    void *italic_size = nullptr;
    bool italic_pending = false;  // italic_face not looked for yet
    int kind = 0;                 // FamilyKind of the face, for that look-up
    bool bold = false;            // the face itself is bold
    int height = 0;
    WORD space[256] = {};
    WORD kern[256] = {};
    int32_t underline_offset = 1;    // rows below the baseline
    int32_t underline_thickness = 1;
    std::atomic<Glyph *> glyphs[glyph_variants][256] = {};
    // FT_Glyph: the hinted outline of a character whose plain or soft bold
    // glyph was rendered and the other not yet (lock held).
    void *outlines[256] = {};
};

// The glyph of character c in a variant, rendered on first use; never NULL.
const Glyph *Font_Glyph(TextFont *font, int variant, UBYTE c);
