#pragma once
// Shared by the files of the parse dispatcher (HTMLParse*.cpp) only.

#include <algorithm>
#include <cstring>

#include "document/HTMLParse.h"
#include "document/HTMLTagTable.h"
#include "document/HTMLTokAttr.h"
#include "include/DocumentIds.h"
#include "platform/graphics/TextFont.h"

struct JSRuntime;

// One parse call: where it reads and how it ends.
struct HTMLParseCall {
    HTMLDoc *doc;
    HTMLTokState *tok;       // the document's attribute slots
    const UBYTE *base;       // the data
    const UBYTE *end;        // its terminating zero
    const UBYTE *cursor;
    const UBYTE *tokenStart; // where the current token began
    LONG tokenLine;          // the line count there
    LONG mode;               // HTMLPARSE_*
    BOOL stopped;            // the call ends at tokenStart
    JSRuntime *runtime;      // the browser object's script runtime, or NULL
};

// The data is complete (nothing more arrives behind the end).
inline bool HTMLParse_Final(const HTMLParseCall *call) { return call->mode != HTMLPARSE_MORE; }

// Ends the call at the start of the current token; the next call starts
// there (with the line count it had).
void HTMLParse_Stop(HTMLParseCall *call);

// Makes the body (margins left, right, top, bottom) with the first font
// entry in the face, and the border shades from shadeColor; false when it
// cannot be made (the document is then over).
bool HTMLParse_MakeBody(HTMLDoc *doc, const LONG margins[4], CONST_STRPTR face, ULONG shadeColor);

// Grows the pending run's buffer for needed more characters; false when
// memory failed (the document is then over).
bool HTMLParse_MakeRoom(HTMLDoc *doc, ULONG needed);

// Appends a character to the pending text run; false when memory failed
// (the document is then over).
bool HTMLParse_AppendChar(HTMLDoc *doc, UBYTE c);

// Flushes the pending text run to the container.
void HTMLParse_FlushText(HTMLDoc *doc);

// A line break (BR): kind 5, the font height unless it clears; blank.
void HTMLParse_Break(HTMLDoc *doc, bool clearLeft, bool clearRight);

// Handles one tag token (any value above 255).
void HTMLParse_Tag(HTMLParseCall *call, LONG token);
// The tags of tables, forms, images, maps, embedded objects, list items and
// framesets (HTMLParseFamilies.cpp); FALSE when the token is none of them.
bool HTMLParse_FamilyTag(HTMLParseCall *call, LONG token);
// SCRIPT (HTMLParseScript.cpp).
void HTMLParse_Script(HTMLParseCall *call);
// The factory of a family, or NULL after writing the document's one "not
// built yet" entry for it.
HTMLElementFactory HTMLParse_Factory(HTMLDoc *doc, HTMLFactory family);

// Element readers, from the cursor (behind the tag just read). Each answers
// TRUE when the data ends before the element does while more may follow;
// the cursor and line are then as they were and nothing changed. In a
// complete document the end of the data ends the element.
BOOL HTMLParse_ReadTitle(HTMLParseCall *call);
BOOL HTMLParse_ReadOption(HTMLParseCall *call);
BOOL HTMLParse_SkipToEndTag(HTMLParseCall *call, CONST_STRPTR endText);
// The raw text up to '<' + endText goes into *out (a pool block, zero-ended;
// NULL when memory failed). quotes: SCRIPT quoting rules.
BOOL HTMLParse_ReadRawText(HTMLParseCall *call, STRPTR *out, ULONG *outLength, CONST_STRPTR endText, bool quotes);
BOOL HTMLParse_Textarea(HTMLParseCall *call);

// The builder state a TABLE saves and gets back when it closes: the fields
// HTMLDoc and TableParseState share, copied from one to the other.
template <typename From, typename To>
void HTMLParse_CopyBlockState(const From &from, To &to)
{
    to.container = from.container;
    to.currentLink = from.currentLink;
    to.currentLinkVisited = from.currentLinkVisited;
    to.blankPending = from.blankPending;
    // Only the saved part of each alignment stack: nothing above it is read.
    std::memcpy(to.alignDepth, from.alignDepth, sizeof to.alignDepth);
    for (size_t i = 0; i < HTMLALIGNSTACK_COUNT; ++i)
        std::memcpy(to.alignStacks[i], from.alignStacks[i],
                    std::min<size_t>(from.alignDepth[i], HTMLDOC_ALIGNDEPTH) * sizeof(LONG));
    to.currentAlign = from.currentAlign;
    to.paragraphOpen = from.paragraphOpen;
    to.divOpen = from.divOpen;
    to.inPre = from.inPre;
    to.inXmp = from.inXmp;
    to.noBreak = from.noBreak;
}

// Upper-cased comparison helpers on attribute values.
bool HTMLParse_Is(CONST_STRPTR value, CONST_STRPTR upper);
// LEFT 0, RIGHT 1, CENTER or MIDDLE 2, else def.
LONG HTMLParse_Align(CONST_STRPTR value, LONG def);
