// Plain text (text/plain documents): each line one run in the fixed font,
// a line break after it.
#include "document/HTMLElement.h"
#include "document/HTMLParse_private.h"

namespace {

constexpr LONG tab_width = 8;
constexpr LONG plain_side_margin = 10;
constexpr LONG plain_top_margin = 15;

bool make_plain_body(HTMLDoc *doc)
{
    Object *body = HTMLElement_NewGroup(doc, MA_Layout_LeftMargin, plain_side_margin, MA_Layout_RightMargin,
                                        plain_side_margin, MA_Layout_TopMargin, plain_top_margin,
                                        MA_Layout_BottomMargin, plain_top_margin, MA_Layout_BgColor,
                                        doc->backgroundColor);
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
    entry->face = "(Fixed)";
    entry->size = HTMLFONT_NORMALSIZE;
    entry->color = doc->textColor;
    AddTailMinList(&doc->fontStack, &entry->node);
    doc->currentFont = entry;
    HTMLParse_OpenFont(doc);
    HTMLParse_SetBorderShades(0xFFFFFF, doc);
    return true;
}

// The pending text as a run that never breaks.
void flush_line(HTMLDoc *doc)
{
    ULONG style = doc->currentFont->style;
    doc->currentFont->style = style | HTMLSTYLE_NOBREAK;
    HTMLParse_FlushText(doc);
    doc->currentFont->style = style;
}

void end_line(HTMLDoc *doc)
{
    flush_line(doc);
    HTMLParse_AddBreak(doc, 3, HTMLParse_FontHeight(doc), HTMLPARSE_NOALIGN);
}

}  // namespace

ULONG HTMLParse_PlainText(HTMLDoc *doc, CONST_STRPTR data, ULONG length, ULONG start, LONG mode)
{
    if (!doc || doc->abort || start > length)
        return start;
    if (!doc->body && !make_plain_body(doc))
        return start;
    auto *p = reinterpret_cast<const UBYTE *>(data) + start;
    auto *end = reinterpret_cast<const UBYTE *>(data) + length;
    for (; p < end && !doc->abort; ++p) {
        UBYTE c = *p;
        if (c == '\r')
            continue;
        if (c == '\n') {
            end_line(doc);
            doc->column = 0;
            continue;
        }
        if (c == 0) {
            if (mode == HTMLPARSE_MORE)
                break;
            if (doc->textLength == 0) {
                ++p;
                break;
            }
            end_line(doc);
            doc->column = 0;
            continue;
        }
        if (c == '\t') {
            LONG blanks = tab_width - static_cast<LONG>(doc->column % tab_width);
            for (LONG i = 0; i < blanks; ++i)
                HTMLParse_AppendChar(doc, ' ');
            doc->column += static_cast<ULONG>(blanks);
            continue;
        }
        HTMLParse_AppendChar(doc, c < 32 ? ' ' : c);
        ++doc->column;
    }
    if (!doc->abort)
        flush_line(doc);
    return static_cast<ULONG>(p - reinterpret_cast<const UBYTE *>(data));
}
