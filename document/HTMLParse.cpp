// The parse call: its entry, the token loop, text runs and the end of the
// call. The tags are handled in HTMLParseTags.cpp and HTMLParseFamilies.cpp.
#include "document/HTMLParse.h"

#include <cstring>

#include "core/Prefs.h"
#include "document/HTMLElement.h"
#include "document/HTMLParse_private.h"
#include "document/HTMLTokenizer.h"
#include "include/BrowserIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"

namespace {

constexpr ULONG text_step = 8192;
constexpr LONG tab_width = 8;

// A text character of the token loop (1..255), PRE tabs and newlines,
// collapsing outside PRE and XMP.
void text_character(HTMLParseCall *call, UBYTE c)
{
    HTMLDoc *doc = call->doc;
    if (doc->inPre) {
        // Tabs stop every 8 columns of the line, whatever runs it is made of.
        if (c == '\n') {
            HTMLParse_FlushText(doc);
            HTMLParse_Break(doc, false, false);
            doc->column = 0;
        } else if (c == '\t') {
            LONG blanks = tab_width - static_cast<LONG>(doc->column % tab_width);
            for (LONG i = 0; i < blanks; ++i)
                HTMLParse_AppendChar(doc, ' ');
            doc->column += static_cast<ULONG>(blanks);
        } else {
            HTMLParse_AppendChar(doc, c);
            ++doc->column;
        }
        return;
    }
    if (doc->inXmp) {
        HTMLParse_AppendChar(doc, c);
        return;
    }
    if (HTMLTok_IsSpace(c)) {
        if (doc->blankPending)
            return;
        doc->blankPending = TRUE;
        HTMLParse_AppendChar(doc, ' ');
        return;
    }
    doc->blankPending = FALSE;
    HTMLParse_AppendChar(doc, c);
}

// The body and the first font entry, made by the first call.
bool make_body(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    const LONG margins[4] = {doc->leftMargin, doc->rightMargin, doc->topMargin, doc->bottomMargin};
    if (!HTMLParse_MakeBody(doc, margins, "(Default)", doc->backgroundColor))
        return false;
    SetAttrs(doc->pageView, MA_PageView_IgnoreFixedWidth, 0);
    return true;
}

// In XMP mode: the end tag, or one raw byte. FALSE when the token loop
// reads on (the end tag, or a stop where the data may end inside it).
bool xmp_byte(HTMLParseCall *call)
{
    static const char end_tag[] = "</xmp>";
    size_t left = static_cast<size_t>(call->end - call->cursor);
    size_t compared = left < 6 ? left : 6;
    if (Strnicmp(reinterpret_cast<CONST_STRPTR>(call->cursor), end_tag, static_cast<LONG>(compared)) == 0 &&
        call->cursor[0] == '<') {
        if (compared == 6) {
            call->doc->inXmp = FALSE;
            return false;
        }
        if (!HTMLParse_Final(call)) {
            HTMLParse_Stop(call);  // the end tag may be arriving
            return true;
        }
    }
    UBYTE c = *call->cursor++;
    if (c == '\n')
        ++call->doc->line;
    text_character(call, c);
    return true;
}

// Bytes the tokenizer would hand over as they are: printable ASCII and
// white space, but '<' and '&'.
struct PlainBytes {
    bool plain[256] = {};
    PlainBytes()
    {
        for (int c = 32; c < 127; ++c)
            plain[c] = c != '<' && c != '&';
        for (int c = 9; c <= 13; ++c)
            plain[c] = true;
    }
};
const PlainBytes plain_bytes;

// A stretch of plain text outside PRE and XMP, collapsed straight into the
// run: the same as one token per character, without the calls.
void plain_text(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    const UBYTE *p = call->cursor;
    const UBYTE *end = call->end;
    while (p < end && plain_bytes.plain[*p]) {
        if (!HTMLParse_MakeRoom(doc, 1))
            break;  // memory failed: the document is over
        UBYTE *out = doc->textBuffer + doc->textLength;
        UBYTE *limit = doc->textBuffer + doc->textCapacity;
        BOOL blank = doc->blankPending;
        LONG lines = 0;
        for (; p < end && out < limit && plain_bytes.plain[*p]; ++p) {
            UBYTE c = *p;
            if (HTMLTok_IsSpace(c)) {
                lines += c == '\n';
                if (!blank)
                    *out++ = ' ';
                blank = TRUE;
            } else {
                *out++ = c;
                blank = FALSE;
            }
        }
        doc->blankPending = blank;
        doc->line += lines;
        doc->textLength = static_cast<ULONG>(out - doc->textBuffer);
    }
    call->cursor = p;
}

void run_tokens(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    while (!call->stopped && !doc->abort && call->cursor < call->end) {
        call->tokenStart = call->cursor;
        call->tokenLine = doc->line;
        if (doc->inXmp && xmp_byte(call))
            continue;
        if (!doc->inPre && !doc->inXmp && plain_bytes.plain[*call->cursor]) {
            plain_text(call);
            continue;
        }
        CONST_STRPTR cursor = reinterpret_cast<CONST_STRPTR>(call->cursor);
        LONG token = HTMLTok_NextToken(call->tok, &cursor, &doc->line, HTMLParse_Final(call) ? FALSE : TRUE);
        call->cursor = reinterpret_cast<const UBYTE *>(cursor);
        if (token == 0) {
            if (call->tokenStart < call->end && *call->tokenStart == 0) {
                // A zero byte inside the data: dropped.
                call->cursor = call->tokenStart + 1;
                continue;
            }
            if (!HTMLParse_Final(call))
                HTMLParse_Stop(call);
            // A complete document: the tokenizer has read to the end.
            continue;
        }
        if (token < 256) {
            text_character(call, static_cast<UBYTE>(token));
            continue;
        }
        HTMLParse_FlushText(doc);
        HTMLParse_Tag(call, token);
    }
}

}  // namespace

bool HTMLParse_MakeRoom(HTMLDoc *doc, ULONG needed)
{
    while (doc->textCapacity - doc->textLength < needed) {
        // Steps of 8192, or of the size itself for long runs, so a huge run
        // costs linear time.
        ULONG step = doc->textCapacity > text_step ? doc->textCapacity : text_step;
        if (doc->textCapacity > 0xFFFFFFFFu - step)
            return false;
        auto *grown = static_cast<UBYTE *>(l_realloc(doc, doc->textBuffer, doc->textCapacity + step));
        if (!grown)
            return false;
        doc->textBuffer = grown;
        doc->textCapacity += step;
    }
    return true;
}

bool HTMLParse_AppendChar(HTMLDoc *doc, UBYTE c)
{
    if (!HTMLParse_MakeRoom(doc, 1))
        return false;
    doc->textBuffer[doc->textLength++] = c;
    return true;
}

bool HTMLParse_MakeBody(HTMLDoc *doc, const LONG margins[4], CONST_STRPTR face, ULONG shadeColor)
{
    Object *body = HTMLElement_NewGroup(doc, MA_Layout_LeftMargin, margins[0], MA_Layout_RightMargin, margins[1],
                                        MA_Layout_TopMargin, margins[2], MA_Layout_BottomMargin, margins[3],
                                        MA_Layout_BgColor, doc->backgroundColor);
    if (!body) {
        HTMLDoc_Fail(doc, "can't create body object");
        return false;
    }
    doc->body = body;
    HTMLDoc_AddObject(doc, body);
    doc->container = body;
    doc->blankPending = TRUE;
    auto *entry = static_cast<FontStackEntry *>(l_calloc(doc, sizeof(FontStackEntry)));
    if (!entry)
        return false;
    entry->face = face;
    entry->size = HTMLFONT_NORMALSIZE;
    entry->color = doc->textColor;
    AddTailMinList(&doc->fontStack, &entry->node);
    doc->currentFont = entry;
    HTMLParse_OpenFont(doc);
    HTMLParse_SetBorderShades(shadeColor, doc);
    return true;
}

void HTMLParse_Stop(HTMLParseCall *call)
{
    call->stopped = TRUE;
    call->cursor = call->tokenStart;
    call->doc->line = call->tokenLine;
}

void HTMLParse_FlushText(HTMLDoc *doc)
{
    if (doc->textLength == 0)
        return;
    ULONG length = doc->textLength;
    doc->textLength = 0;
    if (!doc->abort)
        HTMLParse_AddText(doc, reinterpret_cast<CONST_STRPTR>(doc->textBuffer), length);
}

void HTMLParse_AddText(HTMLDoc *doc, CONST_STRPTR text, ULONG length)
{
    FontStackEntry *font = doc->currentFont;
    if (!doc->container || !font || length == 0)
        return;
    ULONG style = font->style;
    if (doc->inPre || doc->noBreak)
        style |= LAYOUT_STYLE_NOBREAK;
    DoMethod(doc->container, MM_Layout_AddText, text, length, font->font, font->widths, font->color, style,
             doc->currentLink);
}

void HTMLParse_AddObject(HTMLDoc *doc, Object *object)
{
    if (object && doc->container)
        DoMethod(doc->container, MM_Layout_AddObject, object);
}

void HTMLParse_AddBreak(HTMLDoc *doc, LONG kind, LONG height, LONG align)
{
    Object *item = HTMLElement_NewBreak(doc, kind, height, align, FALSE, FALSE);
    HTMLParse_AddObject(doc, item);
}

LONG HTMLParse_FontHeight(HTMLDoc *doc)
{
    FontStackEntry *font = doc->currentFont;
    return font && font->font ? font->font->tf_YSize : 0;
}

STRPTR HTMLParse_ResolveURL(HTMLDoc *doc, CONST_STRPTR url)
{
    if (!url)
        return nullptr;
    std::string joined = URL_Join(doc->baseURL ? doc->baseURL : "", url);
    return l_strndup(doc, joined.data(), joined.size());
}

bool HTMLParse_Is(CONST_STRPTR value, CONST_STRPTR upper) { return value && Stricmp(value, upper) == 0; }

LONG HTMLParse_Align(CONST_STRPTR value, LONG def)
{
    if (HTMLParse_Is(value, "LEFT"))
        return LAYOUT_ALIGN_LEFT;
    if (HTMLParse_Is(value, "RIGHT"))
        return LAYOUT_ALIGN_RIGHT;
    if (HTMLParse_Is(value, "CENTER") || HTMLParse_Is(value, "MIDDLE"))
        return LAYOUT_ALIGN_CENTER;
    return def;
}

LONG HTMLParse_GetFloatKind(HTMLDoc *doc)
{
    CONST_STRPTR align = HTMLTok_GetAttrString(doc->tokenizer, "ALIGN");
    if (HTMLParse_Is(align, "LEFT"))
        return LAYOUT_FLOW_LEFTFLOAT;
    if (HTMLParse_Is(align, "RIGHT"))
        return LAYOUT_FLOW_RIGHTFLOAT;
    return LAYOUT_FLOW_INLINE;
}

LONG HTMLParse_GetVAlign(HTMLDoc *doc, LONG def)
{
    static const struct {
        const char *name;
        LONG kind;
    } kinds[] = {{"BASELINE", 0}, {"ABSMIDDLE", 1}, {"ABSBOTTOM", 2}, {"BOTTOM", 3},
                 {"MIDDLE", 4},   {"CENTER", 4},    {"TEXTTOP", 5},   {"TOP", 6}};
    CONST_STRPTR value = HTMLTok_GetAttrString(doc->tokenizer, "VALIGN");
    for (const auto &row : kinds) {
        if (HTMLParse_Is(value, row.name))
            return row.kind;
    }
    return def;
}

ULONG HTMLParse_Document(HTMLDoc *doc, CONST_STRPTR data, ULONG length, ULONG start, LONG mode)
{
    if (!doc || doc->abort || start > length || HTMLParse_ScriptsPending(doc))
        return start;
    HTMLParseCall call = {};
    call.doc = doc;
    call.tok = doc->tokenizer;
    call.base = reinterpret_cast<const UBYTE *>(data);
    call.end = call.base + length;
    call.cursor = call.base + start;
    call.tokenStart = call.cursor;
    call.tokenLine = doc->line;
    call.mode = mode;
    call.runtime = nullptr;
    if (doc->browser)
        GetAttr(MA_Browser_Runtime, doc->browser, reinterpret_cast<IPTR *>(&call.runtime));
    if (!doc->body && !make_body(&call))
        return start;

    run_tokens(&call);

    // Text at the end of what has arrived may go on in the next bytes: it
    // waits, so that a run cut by a feed stays one run (and one word).
    if (mode != HTMLPARSE_MORE || HTMLParse_ScriptsPending(doc))
        HTMLParse_FlushText(doc);
    if (mode == HTMLPARSE_COMPLETE && !call.stopped && !doc->abort) {
        while (doc->currentTable)
            HTMLParse_EndTable(doc);
        if (doc->buttonSave)
            HTMLParse_RestoreContainer(doc);
    }
    const UBYTE *reached = call.stopped ? call.tokenStart : call.cursor;
    if (reached > call.end)
        reached = call.end;
    return static_cast<ULONG>(reached - call.base);
}
