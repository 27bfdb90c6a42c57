#pragma once
// Fonts by name and size. A name "helvetica.font" (the ".font" is optional)
// picks a face by its family kind: names of serif faces (times, georgia,
// serif, ...) give DejaVu Serif, fixed faces (topaz, courier, monospace, ...)
// DejaVu Sans Mono, anything else DejaVu Sans; fontconfig's own family rules
// decide for names not listed here. A name is only ever a font name, never a
// file path: any directory part is ignored. The size is the font height in
// pixels (tf_YSize). Text is ISO-8859-1: characters 0..255 are the Unicode
// code points 0..255.
//
// Opened fonts are shared and counted: each OpenFont/OpenDiskFont needs one
// CloseFont. Any thread may open and close fonts (the cache has its own
// lock); a TextFont is read-only for callers.

#include "platform/base/List.h"
#include "platform/base/Types.h"

struct RastPort;
struct FontPrivate;

// Style bits (TextAttr.ta_Style, TextFont.tf_Style, soft styles).
constexpr ULONG FS_NORMAL = 0x00;
constexpr ULONG FSF_UNDERLINED = 0x01;
constexpr ULONG FSF_BOLD = 0x02;
constexpr ULONG FSF_ITALIC = 0x04;

// Font flags (TextAttr.ta_Flags, TextFont.tf_Flags).
constexpr UBYTE FPF_ROMFONT = 0x01;       // reported for the built-in fallback
constexpr UBYTE FPF_DISKFONT = 0x02;      // reported for fonts from OpenDiskFont
constexpr UBYTE FPF_DESIGNED = 0x40;      // reported: the face was made at this size
constexpr UBYTE FPF_PROPORTIONAL = 0x20;  // characters have their own widths

struct TextAttr {
    CONST_STRPTR ta_Name;  // "name.font"; the caller's
    UWORD ta_YSize;        // height in pixels; 0 means 8
    UBYTE ta_Style;        // FSF_BOLD / FSF_ITALIC pick the real bold / oblique face
    UBYTE ta_Flags;
};

struct TextFont {
    Node tf_Node;         // ln_Name: the font's name as opened ("helvetica.font")
    UWORD tf_YSize;       // line height in pixels
    UBYTE tf_Style;       // styles built into the face
    UBYTE tf_Flags;       // FPF_ bits
    UWORD tf_XSize;       // nominal width (the advance of fixed fonts, of 'n' otherwise)
    UWORD tf_Baseline;    // pixels from the top of the cell to the baseline
    UWORD tf_BoldSmear;   // extra pixels of the soft bold (1)
    UWORD tf_Accessors;   // open count
    UBYTE tf_LoChar;      // 0
    UBYTE tf_HiChar;      // 255
    const WORD *tf_CharSpace;  // advance widths of tf_LoChar..tf_HiChar (integer pixels)
    const WORD *tf_CharKern;   // kerning before each character (all 0)
    FontPrivate *priv;
};

// Opens a font, or NULL when the name is empty or no face can be loaded.
// OpenDiskFont loads a face for any name; OpenFont does so too (fonts are not
// split into memory and disk fonts here), and both give the same shared
// TextFont for the same name (case-insensitive), size and style.
[[nodiscard]] TextFont *OpenDiskFont(const TextAttr *attr);
[[nodiscard]] TextFont *OpenFont(const TextAttr *attr);
// Drops one reference; NULL is ignored. Fonts and their glyphs stay cached
// until the program ends, so a TextFont pointer never dangles.
void CloseFont(TextFont *font);

// Sets rp's font (NULL is ignored) and its text height/width/baseline.
void SetFont(RastPort *rp, TextFont *font);
// Fills attr with the RastPort's font (name owned by the font).
void AskFont(RastPort *rp, TextAttr *attr);

// Soft styles drawn by Text on top of the font's own style: FSF_UNDERLINED
// (a line under the baseline), FSF_BOLD (thickened by one pixel, same
// advances), FSF_ITALIC (slanted, same advances). Only bits in enable change.
// Returns the new soft style.
ULONG SetSoftStyle(RastPort *rp, ULONG style, ULONG enable);
// The style bits that SetSoftStyle can add for the current font.
ULONG AskSoftStyle(RastPort *rp);

// The family name of the face a font was made from ("DejaVu Sans") and its
// file, for tests and diagnostics; "" without a font.
CONST_STRPTR Graphics_FontFamily(const TextFont *font);
