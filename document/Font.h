#pragma once
// Fonts of pages: fonts opened from name/size texts ("helvetica/13") and
// kept for the program's lifetime, FACE lists of FONT tags resolved against
// the font classes of the settings, and a width table for every opened font
// so that the layout measures text by table look-ups alone (document/Text.h)
// and never calls the graphics library.
//
// Font classes of the settings: PREF_FONT_FACECOUNT classes (3 when unset);
// class k is named at PREF_FONT_FACE + 1000 k ("(Default)" is class 0,
// "(Fixed)" class 1, "(Template)" class 2), and its font text for size index
// b (0..6, the HTML sizes 1..7) is at PREF_FONT_FACE + 1000 k + 1 + b.
//
// Both caches are bounded: a page can name any number of faces, and each
// distinct font name costs a face of the font service. At most
// FONT_CACHE_LIMIT fonts are opened for faces derived from pages; past that
// a face not opened yet counts as unknown (the next piece of its list, or
// the default class, is taken). Fonts of the settings' classes are always
// opened. A FACE list that is not cached once the face cache is full is
// resolved without being remembered. A FACE
// piece is a plain family name: pieces with '/', ':', '\\', "..", or control
// characters never name a font (they are skipped).
//
// Pointers handed out (fonts and width tables) stay valid until
// Font_CloseAll at exit. Main task only.

#include "platform/base/Types.h"

struct TextFont;

// The width table of one opened font. Entries 0..255 are the advance in
// pixels of each Latin-1 code; entry 256 is half the font height, rounded
// up ((tf_YSize + 1) / 2). 16-bit entries, so large fonts do not wrap.
struct WidthTable {
    UWORD entries[257];
};

// The HTML sizes 1..7 as size indexes; 2 is the normal size.
constexpr LONG FONT_SIZE_INDEXES = 7;
constexpr LONG FONT_NORMAL_SIZE_INDEX = 2;

// At most this many fonts of page faces and FACE resolutions are kept.
constexpr ULONG FONT_CACHE_LIMIT = 512;
constexpr ULONG FONT_FACE_CACHE_LIMIT = 1024;

/// Makes both caches empty (start-up; again after Font_CloseAll).
void Font_InitCache();

/// Closes every opened font and empties both caches (exit). Fonts and width
/// tables handed out before are invalid afterwards.
void Font_CloseAll();

/// The font named by a name/size text ("name/size", the size after the
/// last '/', 8 without one; ".font" appended to a name of 4 characters or
/// less or one not ending in ".font"), from the cache or newly opened.
/// Never NULL while the system has any font: an unknown name falls back to
/// "topaz.font" at 8 pixels, and with no font at all a NULL font comes with
/// a usable width table (8 pixels a character). *widths (may be NULL) gets
/// the font's width table.
TextFont *Font_Open(const char *text, const WidthTable **widths);

/// The font of a face name at a size index (clamped to 0..6): the font of
/// the settings class of that name (compared without regard to case), else,
/// with `derive`, a font of that face name at the size of the "(Template)"
/// class for the index. NULL when the class is unknown and deriving is off
/// or fails.
TextFont *Font_OpenFace(LONG sizeIndex, const char *face, const WidthTable **widths, BOOL derive);

/// Resolves a FACE list ("Arial, Helvetica"): each comma-separated piece,
/// trimmed, as a class name and then derived; the "(Default)" class when no
/// piece gives a font. The caller's text is not changed. *widths is always
/// set to a usable table; the font is NULL only when the system has none.
TextFont *Font_OpenFaceList(const char *faces, LONG sizeIndex, const WidthTable **widths);

/// Fills a width table from a font (NULL: the fallback table of 8-pixel
/// characters and height 8).
void Font_BuildWidthTable(const TextFont *font, WidthTable *table);

/// Counts of the caches, for tests.
[[nodiscard]] ULONG Font_CacheCount();
[[nodiscard]] ULONG Font_FaceCacheCount();
[[nodiscard]] ULONG Font_PageFontCount();
