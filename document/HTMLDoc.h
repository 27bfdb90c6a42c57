#pragma once
// HTMLDoc: the builder record of one HTML document, from its first bytes
// until the page view drops it. The parse dispatcher (HTMLParse.h) keeps all
// of its state here between calls, since a document is parsed in several
// calls as data arrives; page elements keep a pointer to it (MA_Layout_Doc)
// for pens, the base URL and their browser object.
//
// Memory: everything of one parse comes from the document's own pool (the
// l_malloc family) and dies with HTMLDoc_Dispose in one step. A failed
// allocation (memory short, or the document's memory limit reached) never
// ends the program: it answers NULL, sets the document's abort flag and
// writes one error-log entry, so that document alone ends and every later
// parse call on it returns at once. Callers check for NULL.
//
// Main task only; no locks.

#include <cstddef>
#include <cstdint>

#include "document/Layout.h"
#include "platform/base/List.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct ColorMap;
struct NetRequest;
struct TextFont;
struct HTMLTokState;
struct WidthTable;

// Style flags (LAYOUT_STYLE_*) and alignments (LAYOUT_ALIGN_*) are those of
// the layout protocol (document/Layout.h).

// The four alignment stacks.
enum HTMLAlignStack : ULONG {
    HTMLALIGNSTACK_DIV = 0,
    HTMLALIGNSTACK_P = 1,
    HTMLALIGNSTACK_CENTER = 2,
    HTMLALIGNSTACK_HEADING = 3,
    HTMLALIGNSTACK_COUNT = 4,
};
constexpr ULONG HTMLDOC_ALIGNDEPTH = 255;  // saved alignments per stack

// Size index 0..6 of a font entry; 2 is the normal size.
constexpr LONG HTMLFONT_NORMALSIZE = 2;
constexpr LONG HTMLFONT_LARGESTSIZE = 6;

// Open TABLEs and lists a document may nest; deeper ones open nothing new
// (and their end tags close nothing).
constexpr ULONG HTMLDOC_MAXNESTING = 256;

// The pool bytes one document may hold before its allocations fail.
constexpr size_t HTMLDOC_MEMORYLIMIT = size_t{64} << 20;

// One entry of the font stack (pool block).
struct FontStackEntry {
    MinNode node;
    TextFont *font;       // opened with Font_OpenFaceList (never NULL once opened)
    const WidthTable *widths;  // that font's width table
    CONST_STRPTR face;    // "(Default)", "(Fixed)" or a FACE list (pool text, shared by copies)
    LONG size;            // size index 0..6
    ULONG color;          // 0xRRGGBB
    ULONG style;          // LAYOUT_STYLE_* (without LAYOUT_STYLE_NOBREAK)
};

// One open UL or OL (pool block).
struct ListLevel {
    MinNode node;
    BOOL numbered;      // OL
    LONG depth;         // enclosing lists when it was opened (the bullet shape)
    LONG nextNumber;    // starts at 1
    LONG listData;      // the depth again, handed to the marker
};

// One pen the document obtained (pool block).
struct PenCacheEntry {
    MinNode node;
    ULONG color;  // 0xRRGGBB
    LONG pen;
};

// One SCRIPT SRC transfer (pool block).
struct ExternalScript {
    MinNode node;
    BOOL loading;
    NetRequest *request;  // closed by HTMLDoc_Dispose
    STRPTR url;           // pool copy
};

// What a TABLE saves when it opens and gets back when it closes (pool block,
// zero-filled).
struct TableParseState {
    MinNode node;
    MinList fontStack;   // the document's whole font stack at the TABLE
    MinList listStack;   // its list stack
    Object *table;       // the table object
    Object *container;   // saved container, current link, blankPending
    Object *currentLink;
    ULONG currentLinkVisited;
    BOOL blankPending;
    LONG alignStacks[HTMLALIGNSTACK_COUNT][HTMLDOC_ALIGNDEPTH];
    ULONG alignDepth[HTMLALIGNSTACK_COUNT];
    LONG currentAlign;
    BOOL inPre, inXmp, paragraphOpen, divOpen, noBreak;
    LONG cellPadding, cellSpacing, border;
    ULONG darkColor, lightColor;   // the table's border colours
    LONG rowCount;                 // rows opened so far
    BOOL rowOpen;
    // The current row's texts (general-heap copies, or NULL).
    STRPTR rowBgColor, rowBackground, rowVAlign, rowAlign;
};

struct HTMLDoc {
    BOOL attached;           // the element objects are members of attachedView
    Object *attachedView;
    Object *browser;         // the browser object (window or frame) the document belongs to
    Object *pageView;        // the page view it is built for (script document, script owner)
    MinList pendingObjects;  // objects made while not attached (HTMLDocPending), in order
    STRPTR refreshURL;       // META refresh target (pool copy) or NULL
    LONG refreshDelay;       // seconds; -1 no refresh
    MinList tableFrames;     // TableParseState, innermost last
    TableParseState *currentTable;
    MinList listStack;       // ListLevel, innermost last
    ListLevel *currentList;
    Object **buttonSave;     // pool cell: the container before an open BUTTON
    Object *currentForm;
    Object *currentSelect;
    MinList fontStack;       // FontStackEntry, innermost last; never empty while parsing
    FontStackEntry *currentFont;
    MinList penCache;        // PenCacheEntry
    ColorMap *colorMap;
    APTR pool;               // owns the record and every l_malloc block
    STRPTR title;            // the TITLE text (pool copy), NULL before one
    LONG line;               // current source line, from 1
    Object *body;            // the outermost layout group
    Object *container;       // the group that gets text runs and elements now
    BOOL bodySeen;
    Object *currentLink;     // the link (A with HREF) text belongs to now
    ULONG currentLinkVisited;  // its visit time, 0 not visited
    Object *currentMap;
    BOOL inXmp, inPre, noBreak;
    BOOL blankPending;       // further white space is dropped
    LONG alignStacks[HTMLALIGNSTACK_COUNT][HTMLDOC_ALIGNDEPTH];
    ULONG alignDepth[HTMLALIGNSTACK_COUNT];
    LONG currentAlign;       // LAYOUT_ALIGN_*
    BOOL paragraphOpen, divOpen;
    UBYTE *textBuffer;       // the pending text run (pool block)
    ULONG textCapacity;
    ULONG textLength;
    BOOL abort;              // parsing is over (failed, or handed to a frameset)
    STRPTR baseURL;          // pool copy or NULL
    STRPTR defaultTarget;    // pool copy or NULL
    ULONG backgroundColor, textColor, linkColor, activeLinkColor, visitedLinkColor;
    ULONG darkShade, lightShade;
    LONG leftMargin, topMargin, rightMargin, bottomMargin;
    LONG formCounter;
    LONG elementCounter;
    MinList externalScripts; // ExternalScript
    BOOL noCache;            // META PRAGMA NO-CACHE

    // Ours, beside the record's fields:
    HTMLTokState *tokenizer; // this document's attribute slots (general heap)
    size_t poolBytes;        // held in the pool now, and the limit
    size_t memoryLimit;
    ULONG ignoredTables;     // opens beyond HTMLDOC_MAXNESTING, so their ends close nothing
    ULONG ignoredLists;
    ULONG tableDepth, listDepth;
    ULONG unbuiltLogged;     // element families already reported as not built (bit per family)
    LONG writeDepth;         // nested script-written parses running now
    BOOL ownColors;          // BODY gave colours of its own: a re-attach keeps them
    ULONG column;            // characters since the last line break (PRE and plain-text tabs)
    STRPTR pageURL;          // the URL the owner gave (HTMLDoc_SetBaseURL), never BASE's: the form memory's key
};

// A pending element object (pool block).
struct HTMLDocPending {
    MinNode node;
    Object *object;
};

// --- Record lifecycle (the page view calls them in this order: dispose the
// old document, New, SetColorMap, Attach, SetOwner, SetMargins, SetBaseURL).

// A new, empty, detached document: refreshDelay -1, line 1, a 1024-byte
// text buffer. NULL when memory is short.
[[nodiscard]] HTMLDoc *HTMLDoc_New();
void HTMLDoc_SetColorMap(HTMLDoc *doc, ColorMap *colorMap);
// Inside one group change of view: detaches from an earlier view, moves every
// pending object into view in order, and takes the page colours from the
// settings (unless the page set its own with BODY).
void HTMLDoc_Attach(HTMLDoc *doc, Object *view);
// Moves every child of the view but its first (the view's filler) back to the
// pending list.
void HTMLDoc_Detach(HTMLDoc *doc);
// Attached: into the view; else onto the pending list.
void HTMLDoc_AddObject(HTMLDoc *doc, Object *object);
// Detaches, releases the pens, closes the external scripts' requests,
// disposes the pending objects (but those the script collector owns:
// MM_JsGetContext non-zero) and deletes the pool. NULL is ignored.
void HTMLDoc_Dispose(HTMLDoc *doc);

// The exec pool (AllocPooled/FreePooled) the document's element objects may
// keep their records in, bypassing the document's memory limit: it goes
// with HTMLDoc_Dispose, after the document has disposed of its objects.
[[nodiscard]] APTR HTMLDoc_ElementPool(HTMLDoc *doc);
void HTMLDoc_SetOwner(HTMLDoc *doc, Object *browser, Object *pageView);
void HTMLDoc_SetMargins(HTMLDoc *doc, LONG left, LONG right, LONG top, LONG bottom);
// The old pool copy is freed and a new one stored (NULL clears); also the
// page URL, which a BASE element does not change.
void HTMLDoc_SetBaseURL(HTMLDoc *doc, CONST_STRPTR url);
void HTMLDoc_SetDefaultTarget(HTMLDoc *doc, CONST_STRPTR target);

// The pool bytes the document may hold (HTMLDOC_MEMORYLIMIT at first).
void HTMLDoc_SetMemoryLimit(HTMLDoc *doc, size_t bytes);

// Ends the document: sets the abort flag and writes an error-log entry
// (HTML, error) with the message and the base URL, once per document.
void HTMLDoc_Fail(HTMLDoc *doc, CONST_STRPTR message);

// --- Memory on the document's pool. Every block remembers its size. On
// failure each answers NULL and ends the document (HTMLDoc_Fail with the
// text "l_malloc(<size>) failed" and the like; no addresses).
[[nodiscard]] APTR l_malloc(HTMLDoc *doc, size_t size);
[[nodiscard]] APTR l_calloc(HTMLDoc *doc, size_t size);
// Size 0 frees the block and answers NULL. Else a new block with the first
// min(size, old size) bytes of the old one, which is freed; on failure the
// old block stays as it was.
[[nodiscard]] APTR l_realloc(HTMLDoc *doc, APTR block, size_t size);
// A pool copy of text (NULL gives NULL without failing).
[[nodiscard]] STRPTR l_strdup(HTMLDoc *doc, CONST_STRPTR text);
// The same for length characters of text, zero-terminated.
[[nodiscard]] STRPTR l_strndup(HTMLDoc *doc, CONST_STRPTR text, size_t length);
// NULL is ignored.
void l_free(HTMLDoc *doc, APTR block);

// Frees *field (general heap) and stores a general-heap copy of the tag's
// string (NULL stays NULL). For the string attributes of element classes.
void Tag_ReplaceString(const TagItem *tag, STRPTR *field);

// --- Pens.
// The pen of colour 0xRRGGBB, obtained once per colour from the colour map
// (exact), kept until HTMLDoc_ReleasePens. A pen that cannot be had gives
// the fixed black pen (1), which is not cached.
LONG HTMLDoc_ObtainPen(HTMLDoc *doc, ULONG color);
void HTMLDoc_ReleasePens(HTMLDoc *doc);
