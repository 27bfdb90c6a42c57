// FRAMESET: the frames of a complete document, read from the tokens behind
// the tag. Nested framesets are kept on a stack of our own, so no recursion
// follows the page's nesting.
#include <string>
#include <vector>

#include "document/Color.h"
#include "document/HTMLParse_private.h"
#include "document/HTMLTokenizer.h"

namespace {

// Builds the tree of framesets and frames from the tokens between the cursor and the end.
// HTMLParse_Frameset keeps one Level for each open frameset; open_frameset makes a level from the
// one above it, and add_frame hangs a frame on the innermost. Both read their attributes from
// doc->tokenizer, so a tag must be dealt with before the next token is fetched. Reading stops when
// the outermost frameset closes, the data ends or doc->abort is set.
constexpr ULONG default_border_color = 0x999999;

struct Level {
    Object *frameset;  // NULL when its factory made none (its frames are skipped)
    BOOL frameBorder;
    LONG border;
};

// The frameset of the tag just read, added to parent; its level.
Level open_frameset(HTMLDoc *doc, Object *parent, BOOL frameBorder, LONG border)
{
    HTMLTokState *tok = doc->tokenizer;
    HTMLFramesetSpec spec = {};
    spec.cols = HTMLTok_GetAttrString(tok, "COLS") ?: "*";
    spec.rows = HTMLTok_GetAttrString(tok, "ROWS") ?: "*";
    spec.frameBorder = HTMLTok_GetAttrBool(tok, "FRAMEBORDER", frameBorder);
    CONST_STRPTR color = HTMLTok_GetAttrString(tok, "BORDERCOLOR");
    // Not inherited: a nested frameset without BORDERCOLOR gets the default, while frameBorder and
    // border come from the level above.
    spec.borderColor = color ? Color_Parse(color) : default_border_color;
    // BORDER wins over FRAMESPACING, and that over the inherited width: with 4 inherited,
    // FRAMESPACING=2 alone gives 2.
    spec.border = HTMLTok_GetAttrClamped(tok, "BORDER", HTMLTok_GetAttrClamped(tok, "FRAMESPACING", border, 0, 32767),
                                         0, 32767);
    Object *frameset = nullptr;
    if (HTMLElementFactory factory = HTMLParse_Factory(doc, HTMLFACTORY_FRAMESET)) {
        HTMLFactoryCall made = {};
        made.doc = doc;
        made.tag = HTMLTAG_FRAMESET;
        made.frameset = &spec;
        made.parent = parent;
        frameset = factory(&made);
    }
    if (frameset && parent)
        DoMethod(parent, MM_Layout_AddObject, frameset);
    // A level is returned even without an object, so that the end tag still finds its partner on
    // the stack.
    return {frameset, spec.frameBorder, spec.border};
}

LONG scrolling_of(CONST_STRPTR text)
{
    if (HTMLParse_Is(text, "YES"))
        return 1;
    if (HTMLParse_Is(text, "NO"))
        return 2;
    return 0;
}

void add_frame(HTMLDoc *doc, const Level &level)
{
    HTMLTokState *tok = doc->tokenizer;
    // Copies: making the frame may parse another document.
    CONST_STRPTR name = HTMLTok_CurrentName(tok);
    std::string frameName = name ? name : "_unnamed";
    CONST_STRPTR src = HTMLTok_GetAttrString(tok, "SRC");
    STRPTR url = src && *src ? HTMLParse_ResolveURL(doc, src) : nullptr;
    HTMLFrameSpec spec = {};
    // The spec only borrows its strings: the name dies with this function and the URL is freed at
    // its end, so the factory must copy what it keeps.
    spec.name = frameName.c_str();
    spec.url = url ? url : "";
    spec.scrolling = scrolling_of(HTMLTok_GetAttrString(tok, "SCROLLING"));
    spec.frameBorder = HTMLTok_GetAttrBool(tok, "FRAMEBORDER", level.frameBorder);
    spec.marginWidth = HTMLTok_GetAttrClamped(tok, "MARGINWIDTH", 10, 0, 32767);
    spec.marginHeight = HTMLTok_GetAttrClamped(tok, "MARGINHEIGHT", 15, 0, 32767);
    if (HTMLElementFactory factory = level.frameset ? HTMLParse_Factory(doc, HTMLFACTORY_FRAME) : nullptr) {
        HTMLFactoryCall made = {};
        made.doc = doc;
        made.tag = HTMLTAG_FRAME;
        made.frame = &spec;
        made.parent = level.frameset;
        if (Object *frame = factory(&made))
            DoMethod(level.frameset, MM_Layout_AddObject, frame);
    }
    l_free(doc, url);
}

}  // namespace

void HTMLParse_Frameset(Object *parent, HTMLDoc *doc, CONST_STRPTR *cursor, CONST_STRPTR end, BOOL frameBorder,
                        LONG border)
{
    std::vector<Level> stack;
    // The caller has already read the outermost tag, and its attributes must be used before the
    // loop fetches a token.
    stack.push_back(open_frameset(doc, parent, frameBorder, border));
    ULONG ignored = 0;  // framesets nested too deeply, and so their ends
    while (!stack.empty() && *cursor < end && !doc->abort) {
        CONST_STRPTR start = *cursor;
        LONG token = HTMLTok_NextToken(doc->tokenizer, cursor, &doc->line, FALSE);
        if (token == 0) {
            // Token 0 stands for the end of the data or for a zero byte; only the byte itself
            // tells which.
            if (*start == 0 && start < end) {
                *cursor = start + 1;  // a zero byte inside the data
                continue;
            }
            break;
        }
        // A reference into the vector: push_back and pop_back may invalidate it, so it must not be
        // used after them.
        const Level &top = stack.back();
        if (token == HTMLTAG_FRAMESET) {
            if (stack.size() < HTMLDOC_MAXNESTING)
                stack.push_back(open_frameset(doc, top.frameset, top.frameBorder, top.border));
            else
                ++ignored;
        } else if (token == HTMLTAG_FRAMESET + HTMLTAG_END) {
            // With two framesets too many, the next two ends only bring the count back to 0; the
            // third closes a real level.
            if (ignored)
                --ignored;
            else
                stack.pop_back();
        } else if (token == HTMLTAG_FRAME) {
            add_frame(doc, top);
        }
    }
    // The tokenizer may have read past the end, and the caller goes on from this cursor.
    if (*cursor > end)
        *cursor = end;
}
