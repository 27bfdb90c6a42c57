#pragma once
// The text engine of Text.mui, buttons, lists and requesters: it turns a
// text with escape sequences into lines of styled runs, measures them with a
// font and draws them.
//
// Escapes (ESC is character 27, written "\e" in the program's texts):
//   \ec \el \er   centre, left- or right-align this line and the ones after
//   \eb \ei \eu   bold, italic, underlined (until \en)
//   \en           normal: no style, the text pen
//   \e0 .. \e9    draw with that palette pen (0..7 are the system colours)
//   \eI[spec]     an inline image (a standard image by spec, e.g. "6:13")
//   \eO[handle]   an inline object, by the hexadecimal handle a list got for
//                 it; only handles made by MUI_TextObjectHandle are taken
//   "\n"          a new line
// An unknown escape is dropped together with the character after ESC.
// Shortcut letters: with a marker (usually '_') the character after the
// first marker is underlined and the marker is not shown; with a hi-char
// the first such character (either case) is underlined.
//
// Literal mode (texts from pages, servers, files or the user): no escape
// is interpreted, ESC characters are not drawn, and there is no shortcut;
// every other character is shown as it is.
//
// Measuring does not depend on the style: the soft styles keep the font's
// advances. Main task for drawing; parsing and measuring use no shared
// state (any thread).

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/Object.h"

enum class TextAlign : UBYTE { Left, Centre, Right };

enum class TextRunKind : UBYTE { Characters, Image, Object };

struct TextRun {
    TextRunKind kind;
    UBYTE style;      // FSF_ bits
    LONG pen;         // palette pen, or -1 for the text pen
    size_t offset;    // Characters: where the run's characters start in TextLayout::chars
    size_t length;
    LONG underline;   // index in the run of the shortcut character, or -1
    std::string spec; // Image: the image spec
    Object *object;   // Object: the inline object
    LONG width;       // after TextEngine_Measure
    LONG height;
};

struct TextLine {
    TextAlign align;
    size_t firstRun;  // runs [firstRun, firstRun + runCount)
    size_t runCount;
    LONG width;       // after TextEngine_Measure
    LONG height;
};

struct TextLayout {
    std::string chars;  // the characters to draw, escapes removed
    std::vector<TextRun> runs;
    std::vector<TextLine> lines;
    char shortcut;      // the shortcut letter (lower case), or 0
    LONG width;         // the widest line, after TextEngine_Measure
    LONG height;        // all lines, after TextEngine_Measure
};

struct TextEngineOptions {
    bool literal = false;  // show escapes as text (see above)
    char marker = 0;       // shortcut marker ('_'), or 0
    char hiChar = 0;       // character to underline, or 0
    const char *preParse = nullptr;  // escapes put in front of the text (never literal)
};

// Parses text (NULL is empty) into layout. Previous contents of layout are
// replaced.
void TextEngine_Parse(const char *text, const TextEngineOptions &options, TextLayout &layout);

// Measures every run and line with font (NULL: every width is 0 and a line
// is 0 high). Inline images are a square of the font's height; inline
// objects take their minimum size (MUI_AskMinMax is run on them).
void TextEngine_Measure(TextLayout &layout, TextFont *font);

// Draws the measured layout into rp, its lines one under the other and the
// block centred vertically in the rectangle; each line aligned as it says.
// textPen is the pen of runs without their own pen; pens (NULL: the
// defaults) draw inline images. Clipping is the RastPort's.
void TextEngine_Draw(const TextLayout &layout, RastPort *rp, TextFont *font, LONG textPen, LONG left, LONG top,
                     LONG width, LONG height, const LONG *pens = nullptr);

extern "C" {

// The handle text may name an inline object by ("\eO[handle]"): obj is
// registered so the engine accepts it. MUI_ForgetTextObject drops it again
// (before the object is disposed). handle must hold 17 characters.
void MUI_TextObjectHandle(Object *obj, char *handle);
void MUI_ForgetTextObject(Object *obj);

}  // extern "C"
