#pragma once
// The HTML parse dispatcher: turns HTML text into the page's objects. It
// reads tokens (HTMLTokenizer.h), collects text into runs that go to the
// current layout group (MM_Layout_AddText), and for each tag either makes an
// element object that goes to the current container (MM_Layout_AddObject) or
// changes the builder state of the HTMLDoc (fonts, lists, alignments, table
// frames, the open form). There is no document tree: nesting lives only in
// those stacks, and nothing here recurses with the page's nesting.
//
// A document arrives in pieces, so parsing resumes: a call stops at the start
// of a construct it cannot finish yet and returns the offset the next call
// starts at; everything needed to go on is in the HTMLDoc.
//
// Elements whose classes are built elsewhere (images, forms, tables, frames,
// embedded objects, list markers, image maps) are made through a factory per
// family (HTMLParse_SetFactory). A family without one adds nothing and writes
// one error-log entry per document saying it is not built yet.
//
// Main task only.

#include "document/HTMLDoc.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct JSRuntime;
struct NetRequest;

// Modes of a parse call.
enum HTMLParseMode : LONG {
    HTMLPARSE_MORE = 0,      // more data may follow (a progress notification)
    HTMLPARSE_COMPLETE = 1,  // the data is complete (the transfer is done)
    HTMLPARSE_WRITTEN = 2,   // text a script wrote, parsed in place
};

// Nested script-written parses that may run inside each other; a script
// that writes deeper gets a script error and its text is dropped.
constexpr LONG HTMLPARSE_MAXWRITEDEPTH = 16;

// Parses data (length bytes, zero-terminated at its end) from offset start.
// Result: the offset where the next call must start (length when all was
// read). Returns start at once when the document is aborted or an external
// script is still loading.
ULONG HTMLParse_Document(HTMLDoc *doc, CONST_STRPTR data, ULONG length, ULONG start, LONG mode);

// Shows the bytes as plain text (text/plain documents): one run per line in
// the fixed font, a line break after each. Result as HTMLParse_Document.
ULONG HTMLParse_PlainText(HTMLDoc *doc, CONST_STRPTR data, ULONG length, ULONG start, LONG mode);

// The vertical-align kind of the current tag's VALIGN: BASELINE 0,
// ABSMIDDLE 1, ABSBOTTOM 2, BOTTOM 3, MIDDLE or CENTER 4, TEXTTOP 5, TOP 6,
// anything else def.
LONG HTMLParse_GetVAlign(HTMLDoc *doc, LONG def);

// The flow kind of an inline element (IMG, EMBED) by the current tag's
// ALIGN: LEFT and RIGHT float to that side, anything else stays inline.
LONG HTMLParse_GetFloatKind(HTMLDoc *doc);

// Compiles the ON* attributes of the current tag into function properties of
// object (those its class declares as functions); scripts on only.
void HTMLParse_AttachEventHandlers(HTMLDoc *doc, Object *object);

// Builds a frameset and its frames from the tokens at *cursor (behind a
// FRAMESET tag, whose attributes are the tokenizer's now) up to its
// /FRAMESET or the end of the data, through the FRAMESET and FRAME
// factories; nested framesets go into their enclosing one (at most 256
// deep, without recursion). frameBorder and border are the defaults of the
// outermost one. *cursor ends behind what was read.
void HTMLParse_Frameset(Object *parent, HTMLDoc *doc, CONST_STRPTR *cursor, CONST_STRPTR end, BOOL frameBorder,
                        LONG border);

// The finished request of the external script at url (resolved), or NULL
// while it loads (a new URL starts its transfer, owned by the page view).
NetRequest *HTMLParse_FetchScript(HTMLDoc *doc, CONST_STRPTR url);
// TRUE while an external script of the document is still loading.
BOOL HTMLParse_ScriptsPending(HTMLDoc *doc);

// --- Builder-state helpers.
// Border shades from a colour: dark each component - 90 (not below 0), light
// + 90 (not above 255); black gives dark 0x252525, white light 0xDDDDDD.
void HTMLParse_SetBorderShades(ULONG color, HTMLDoc *doc);
// Appends a copy of the current font entry and makes it current; NULL when
// memory fails (the document is then over).
FontStackEntry *HTMLParse_PushFont(HTMLDoc *doc);
// Removes the last font entry; the bottom one stays.
void HTMLParse_PopFont(HTMLDoc *doc);
// Opens the current entry's face at its size index (Font_OpenFaceList).
void HTMLParse_OpenFont(HTMLDoc *doc);
// Saves currentAlign on the stack (while it holds fewer than 255) and sets
// align as currentAlign in any case.
void HTMLParse_PushAlign(HTMLDoc *doc, LONG align, ULONG stack);
// A non-empty stack gives its last saved alignment back as currentAlign;
// answers currentAlign.
LONG HTMLParse_PopAlign(HTMLDoc *doc, ULONG stack);
// Closes the innermost table: the state saved when it opened comes back.
void HTMLParse_EndTable(HTMLDoc *doc);
// Makes the container before an open BUTTON current again.
void HTMLParse_RestoreContainer(HTMLDoc *doc);

// The current font's line height in pixels.
LONG HTMLParse_FontHeight(HTMLDoc *doc);
// A pool copy of url resolved against the base URL; NULL for NULL (or when
// memory fails).
STRPTR HTMLParse_ResolveURL(HTMLDoc *doc, CONST_STRPTR url);
// Sends object to the current container (MM_Layout_AddObject); a NULL object
// is skipped.
void HTMLParse_AddObject(HTMLDoc *doc, Object *object);
// A break (BreakClass) of kind 3, 4 or 5 with a line height (-1: none) and an
// alignment (LAYOUT_ALIGN_NONE - 1, i.e. -2: none) added to the container.
void HTMLParse_AddBreak(HTMLDoc *doc, LONG kind, LONG height, LONG align);
constexpr LONG HTMLPARSE_NOHEIGHT = -1;
constexpr LONG HTMLPARSE_NOALIGN = -2;
// Hands text to the container as a run in the current font, style and link.
void HTMLParse_AddText(HTMLDoc *doc, CONST_STRPTR text, ULONG length);

// --- Factories of the element families built elsewhere.
enum HTMLFactory : ULONG {
    HTMLFACTORY_IMAGE,       // IMG, IMAGE, INPUT TYPE=IMAGE
    HTMLFACTORY_MAP,         // MAP (answers the map; it becomes currentMap)
    HTMLFACTORY_AREA,        // AREA inside a MAP
    HTMLFACTORY_EMBED,       // EMBED
    HTMLFACTORY_FORM,        // FORM (answers the form; it becomes currentForm)
    HTMLFACTORY_INPUT,       // INPUT but TYPE=IMAGE
    HTMLFACTORY_BUTTON,      // BUTTON (answers the button group; it becomes the container)
    HTMLFACTORY_SELECT,      // SELECT inside a FORM (it becomes currentSelect)
    HTMLFACTORY_TEXTAREA,    // TEXTAREA inside a FORM, with its text read
    HTMLFACTORY_ISINDEX,     // ISINDEX: the whole search form, added by the factory
    HTMLFACTORY_TABLE,       // TABLE (answers the table object; the frame is ours)
    HTMLFACTORY_FRAMESET,    // a FRAMESET of a complete document, also nested ones
    HTMLFACTORY_LISTMARKER,  // LI
    HTMLFACTORY_FRAME,       // a FRAME inside a FRAMESET (its browser object)
    HTMLFACTORY_COUNT,
};

// What TABLE hands its factory: the figures the table frame keeps too.
struct HTMLTableSpec {
    LONG border;         // absent 0, empty 1, else the number (at least 0)
    LONG cellPadding;    // CELLPADDING (1)
    LONG cellSpacing;    // CELLSPACING (2)
    ULONG darkColor;     // BORDERCOLORDARK or the document's dark shade
    ULONG lightColor;    // BORDERCOLORLIGHT, BORDERCOLOR or the light shade
    LONG flowKind;       // ALIGN LEFT 1, RIGHT 2, else 4
    LONG vAlign;         // 7 for a float, else 0
    LONG lineAlign;      // ALIGN CENTER or MIDDLE 2, else -1
};

// What a FRAMESET hands its factory.
struct HTMLFramesetSpec {
    CONST_STRPTR cols;   // COLS, "*" when absent
    CONST_STRPTR rows;   // ROWS, "*" when absent
    BOOL frameBorder;    // FRAMEBORDER, else the enclosing frameset's (1 at the top)
    ULONG borderColor;   // BORDERCOLOR (0x999999)
    LONG border;         // BORDER, else FRAMESPACING, else the enclosing one's (4 at the top)
};

// What a FRAME hands its factory; the texts are the factory's to copy.
struct HTMLFrameSpec {
    CONST_STRPTR name;   // NAME, "_unnamed" when absent
    CONST_STRPTR url;    // SRC resolved against the base URL ("" without SRC)
    LONG scrolling;      // SCROLLING YES 1, NO 2, else 0
    BOOL frameBorder;    // FRAMEBORDER, else the frameset's
    LONG marginWidth;    // MARGINWIDTH (10)
    LONG marginHeight;   // MARGINHEIGHT (15)
};

// What a factory gets: the document (its tokenizer holds the tag's slots)
// and the tag. A factory answers the object it made (not yet added: the
// dispatcher adds it where its rule says), or NULL.
struct HTMLFactoryCall {
    HTMLDoc *doc;
    LONG tag;
    CONST_STRPTR text;            // TEXTAREA: its decoded text; else NULL
    const HTMLTableSpec *table;   // TABLE: its figures; else NULL
    const HTMLFramesetSpec *frameset;  // FRAMESET: its figures; else NULL
    const HTMLFrameSpec *frame;        // FRAME: its figures; else NULL
    Object *parent;                    // FRAMESET, FRAME: what it goes into (may be NULL)
};
using HTMLElementFactory = Object *(*)(const HTMLFactoryCall *call);

// Installs the factory of a family (NULL: not built). Start-up of the issue
// that builds the family installs it.
void HTMLParse_SetFactory(HTMLFactory family, HTMLElementFactory factory);
// The family's name in the "not built yet" entry ("images", "forms", ...).
CONST_STRPTR HTMLParse_FactoryName(HTMLFactory family);
