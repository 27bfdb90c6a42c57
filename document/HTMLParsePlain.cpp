// Plain text (text/plain documents): each line one run in the fixed font,
// a line break after it. Control characters, a zero byte too, are blanks.
#include "document/HTMLParse_private.h"

namespace {

constexpr LONG tab_width = 8;
constexpr LONG plain_side_margin = 10;
constexpr LONG plain_top_margin = 15;

// The pending text as a run that never breaks.
void flush_line(HTMLDoc *doc)
{
    ULONG style = doc->currentFont->style;
    doc->currentFont->style = style | LAYOUT_STYLE_NOBREAK;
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
    // The page's margins are not used: plain text has its own.
    const LONG margins[4] = {plain_side_margin, plain_side_margin, plain_top_margin, plain_top_margin};
    if (!doc->body && !HTMLParse_MakeBody(doc, margins, "(Fixed)", 0xFFFFFF))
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
    // A line cut by the end of what has arrived goes on in the next bytes.
    if (!doc->abort && mode != HTMLPARSE_MORE)
        flush_line(doc);
    return static_cast<ULONG>(p - reinterpret_cast<const UBYTE *>(data));
}
