// The element readers: TITLE, OPTION, the raw-text elements (STYLE,
// SCRIPT, TEXTAREA) and the skipped ones (NOSCRIPT, NOFRAMES, NOEMBED).
// Each reads from the cursor behind its tag. While more data may follow, one
// that reaches the end of the data leaves cursor and line as they were and
// answers TRUE, so the call stops at the tag and reads it again later; in a
// complete document the end of the data ends the element.
#include <cstring>
#include <string>

#include "document/HTMLParse_private.h"
#include "document/HTMLTokenizer.h"
#include "include/FormIds.h"
#include "platform/base/Latin1.h"

namespace {

constexpr ULONG raw_step = 1024;

// The next token at the cursor; 0 for the end of the data (a zero byte
// inside it is passed over).
LONG next_token(HTMLParseCall *call)
{
    for (;;) {
        if (call->cursor >= call->end)
            return 0;
        CONST_STRPTR cursor = reinterpret_cast<CONST_STRPTR>(call->cursor);
        LONG token = HTMLTok_NextToken(call->tok, &cursor, &call->doc->line, HTMLParse_Final(call) ? FALSE : TRUE);
        const UBYTE *before = call->cursor;
        call->cursor = reinterpret_cast<const UBYTE *>(cursor);
        if (token == 0 && before < call->end && *before == 0) {
            call->cursor = before + 1;
            continue;
        }
        if (token == 0 && HTMLParse_Final(call))
            call->cursor = call->end;
        return token;
    }
}

// Cuts trailing blanks.
void trim_right(std::string &text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

// Finds '<' followed by endText (any case) from the cursor. Answers where the
// '<' is, or NULL when the data ends first. With quotes, a ' or " not behind a
// backslash opens a stretch only the same quote (or a newline) closes, and no
// end is found inside it.
const UBYTE *find_end(const HTMLParseCall *call, CONST_STRPTR endText, bool quotes)
{
    size_t length = std::strlen(endText);
    UBYTE quote = 0;
    for (const UBYTE *p = call->cursor; p < call->end; ++p) {
        UBYTE c = *p;
        if (quote) {
            if (c == '\n' || (c == quote && p[-1] != '\\'))
                quote = 0;
            continue;
        }
        if (quotes && (c == '\'' || c == '"') && (p == call->cursor || p[-1] != '\\')) {
            quote = c;
            continue;
        }
        if (c == '<' && static_cast<size_t>(call->end - p - 1) >= length &&
            Strnicmp(reinterpret_cast<CONST_STRPTR>(p + 1), endText, static_cast<LONG>(length)) == 0)
            return p;
    }
    return nullptr;
}

LONG count_newlines(const UBYTE *from, const UBYTE *to)
{
    LONG n = 0;
    for (const UBYTE *p = from; p < to; ++p)
        n += *p == '\n';
    return n;
}

// The raw text up to '<' + endText: [from, *stop); the cursor goes behind
// the end text. FALSE while more data may follow and it is not there.
bool raw_span(HTMLParseCall *call, CONST_STRPTR endText, bool quotes, const UBYTE **from, const UBYTE **stop)
{
    const UBYTE *at = find_end(call, endText, quotes);
    if (!at && !HTMLParse_Final(call))
        return false;
    *from = call->cursor;
    *stop = at ? at : call->end;
    const UBYTE *behind = at ? at + 1 + std::strlen(endText) : call->end;
    call->doc->line += count_newlines(call->cursor, behind);
    call->cursor = behind;
    return true;
}

}  // namespace

BOOL HTMLParse_ReadTitle(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    const UBYTE *start = call->cursor;
    LONG line = doc->line;
    std::string title;
    for (;;) {
        LONG token = next_token(call);
        if (token == 0 && !HTMLParse_Final(call)) {
            call->cursor = start;
            doc->line = line;
            l_free(doc, doc->title);
            doc->title = nullptr;
            return TRUE;
        }
        if (token == 0 || token > 255)
            break;  // the tag that ends the title is consumed with it
        title += HTMLTok_IsSpace(static_cast<ULONG>(token)) ? ' ' : static_cast<char>(token);
    }
    trim_right(title);
    l_free(doc, doc->title);
    doc->title = l_strndup(doc, title.data(), title.size());
    return FALSE;
}

BOOL HTMLParse_ReadOption(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    STRPTR value = l_strdup(doc, HTMLTok_GetAttrString(call->tok, "VALUE"));
    bool selected = HTMLTok_GetAttr(call->tok, "SELECTED", FALSE) != nullptr;
    const UBYTE *start = call->cursor;
    LONG line = doc->line;
    std::string text;
    for (;;) {
        const UBYTE *before = call->cursor;
        LONG lineBefore = doc->line;
        LONG token = next_token(call);
        if (token == 0 && !HTMLParse_Final(call)) {
            call->cursor = start;
            doc->line = line;
            l_free(doc, value);
            return TRUE;
        }
        if (token == 0)
            break;
        LONG id = token > HTMLTAG_END ? token - HTMLTAG_END : token;
        if (token > 255 && id != HTMLTAG_B && id != HTMLTAG_I && id != HTMLTAG_U) {
            // Left for the token loop to read again.
            call->cursor = before;
            doc->line = lineBefore;
            break;
        }
        if (token > 255)
            continue;
        if (HTMLTok_IsSpace(static_cast<ULONG>(token)))
            token = ' ';
        if (token == ' ' && text.empty())
            continue;
        text += static_cast<char>(token);
    }
    trim_right(text);
    DoMethod(doc->currentSelect, MM_Select_AddOption, text.c_str(), value, selected ? TRUE : FALSE);
    l_free(doc, value);
    return FALSE;
}

BOOL HTMLParse_SkipToEndTag(HTMLParseCall *call, CONST_STRPTR endText)
{
    const UBYTE *from = nullptr, *stop = nullptr;
    return raw_span(call, endText, false, &from, &stop) ? FALSE : TRUE;
}

BOOL HTMLParse_ReadRawText(HTMLParseCall *call, STRPTR *out, ULONG *outLength, CONST_STRPTR endText, bool quotes)
{
    *out = nullptr;
    *outLength = 0;
    const UBYTE *from = nullptr, *stop = nullptr;
    if (!raw_span(call, endText, quotes, &from, &stop))
        return TRUE;
    size_t length = static_cast<size_t>(stop - from);
    // A pool block in steps of 1024, as the text grows.
    size_t capacity = (length / raw_step + 1) * raw_step;
    auto *text = static_cast<STRPTR>(l_malloc(call->doc, capacity));
    if (text) {
        std::memcpy(text, from, length);
        text[length] = 0;
        *out = text;
        *outLength = static_cast<ULONG>(length);
    }
    return FALSE;
}

BOOL HTMLParse_Textarea(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    STRPTR text = nullptr;
    ULONG length = 0;
    if (HTMLParse_ReadRawText(call, &text, &length, "/TEXTAREA>", false))
        return TRUE;
    if (!text)
        return FALSE;
    HTMLTok_DecodeEntities(text, text);
    CONST_STRPTR shown = HTMLTok_IsSpace(static_cast<UBYTE>(text[0])) ? text + 1 : text;
    // The factory reads the TEXTAREA tag's attributes: they are still the
    // slots' since the raw text holds no tag.
    if (HTMLElementFactory factory = HTMLParse_Factory(doc, HTMLFACTORY_TEXTAREA)) {
        HTMLFactoryCall made = {};
        made.doc = doc;
        made.tag = HTMLTAG_TEXTAREA;
        made.text = shown;
        if (Object *area = factory(&made)) {
            HTMLParse_AttachEventHandlers(doc, area);
            HTMLParse_AddObject(doc, area);
        }
    }
    l_free(doc, text);
    return FALSE;
}
