// The structure and text tags of the dispatcher: document head, paragraphs,
// headings, breaks, rules, lists, font and style tags, links and the raw
// content tags. The element families built elsewhere are in
// HTMLParseFamilies.cpp, SCRIPT in HTMLParseScript.cpp.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Prefs.h"
#include "document/Color.h"
#include "document/HTMLElement.h"
#include "document/HTMLParse_private.h"
#include "include/PrefIds.h"
#include "net/URLHistory.h"
#include "platform/base/Latin1.h"

namespace {

// FACE lists longer than this name no font: the page is ignored there.
constexpr size_t longest_face = 4096;
// Pixel values a page may give.
constexpr LONG largest_pixels = 32767;

// Null when the tag lacks the attribute. The result points into the tokenizer's slots, so a value
// needed after the next tag must be copied.
CONST_STRPTR attr(HTMLParseCall *call, CONST_STRPTR name) { return HTMLTok_GetAttrString(call->tok, name); }

// Kind 3 when nothing has been added to the container yet, else 4.
LONG block_kind(HTMLDoc *doc)
{
    IPTR valid = 0;
    GetAttr(MA_Layout_Valid, doc->container, &valid);
    return valid ? 3 : 4;
}

// --- Head and body.

void on_meta(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    CONST_STRPTR content = attr(call, "CONTENT");
    CONST_STRPTR equiv = attr(call, "HTTP-EQUIV");
    if (!content || !equiv)
        return;
    if (HTMLParse_Is(equiv, "REFRESH")) {
        // Reads the leading number and stops there: "5; URL=next.html" gives 5, and content
        // without a number gives 0.
        doc->refreshDelay = static_cast<LONG>(std::strtol(content, nullptr, 10));
        CONST_STRPTR url = nullptr;
        // strstr minds case, so these three spellings are the ones recognised. All are four
        // characters long, which the step past the key relies on. Without a URL the delay alone is
        // set.
        for (CONST_STRPTR key : {"URL=", "url=", "Url="}) {
            if ((url = std::strstr(content, key)))
                break;
        }
        if (url) {
            url += 4;
            while (*url == ' ')
                ++url;
            l_free(doc, doc->refreshURL);
            doc->refreshURL = HTMLParse_ResolveURL(doc, url);
        }
    } else if (HTMLParse_Is(equiv, "PRAGMA") && HTMLParse_Is(content, "NO-CACHE")) {
        doc->noCache = TRUE;
    }
}

void on_base(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    if (CONST_STRPTR href = attr(call, "HREF")) {
        // The old base is freed only after the new one has been resolved, because a relative HREF
        // is resolved through the document that still holds it. If resolving fails, the old base
        // stays.
        STRPTR resolved = HTMLParse_ResolveURL(doc, href);
        if (resolved) {
            l_free(doc, doc->baseURL);
            doc->baseURL = resolved;
        }
    }
    if (CONST_STRPTR target = attr(call, "TARGET"))
        HTMLDoc_SetDefaultTarget(doc, target);
}

LONG pixels(HTMLParseCall *call, CONST_STRPTR name, LONG def)
{
    // Only the upper end is limited: 40000 becomes 32767, while negative values pass through and
    // are sorted out by the caller.
    return HTMLTok_GetAttrClamped(call->tok, name, def, INT32_MIN, largest_pixels);
}

void on_body(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // The first BODY tag wins; later ones change nothing, not even handlers.
    if (doc->bodySeen)
        return;
    doc->bodySeen = TRUE;
    if (CONST_STRPTR bg = attr(call, "BGCOLOR")) {
        doc->backgroundColor = Color_Parse(bg);
        doc->ownColors = TRUE;
        SetAttrs(doc->body, MA_Layout_BgColor, doc->backgroundColor);
        // The border shades follow the page's background, and on_rule draws with them when it has
        // no COLOR.
        HTMLParse_SetBorderShades(doc->backgroundColor, doc);
    }
    if (CONST_STRPTR text = attr(call, "TEXT")) {
        // The current font entry gets the colour as well, because later entries are copied from it
        // and not from doc->textColor.
        doc->textColor = doc->currentFont->color = Color_Parse(text);
        doc->ownColors = TRUE;
    }
    struct {
        CONST_STRPTR name;
        ULONG *field;
    } links[] = {{"ALINK", &doc->activeLinkColor}, {"VLINK", &doc->visitedLinkColor}, {"LINK", &doc->linkColor}};
    for (const auto &row : links) {
        if (CONST_STRPTR value = attr(call, row.name)) {
            *row.field = Color_Parse(value);
            doc->ownColors = TRUE;
        }
    }
    if (CONST_STRPTR background = attr(call, "BACKGROUND")) {
        if (STRPTR url = HTMLParse_ResolveURL(doc, background)) {
            // The address is handed over in either case; the image itself is set only while image
            // loading is switched on.
            SetAttrs(doc->body, MA_Layout_BgImageURL, url);
            if (Prefs_GetInt(PREF_GENERAL_IMAGELOADING, 1) != 0)
                SetAttrs(doc->body, MA_Layout_BgImage, url);
        }
    }
    // Right falls back on left and bottom on top, so LEFTMARGIN=10 alone gives 10 on both sides. A
    // value of -1, or any negative one from the page, leaves that margin as the body has it.
    LONG left = pixels(call, "LEFTMARGIN", -1);
    LONG top = pixels(call, "TOPMARGIN", -1);
    LONG right = pixels(call, "RIGHTMARGIN", left);
    LONG bottom = pixels(call, "BOTTOMMARGIN", top);
    const struct {
        IPTR tag;
        LONG value;
    } margins[] = {{MA_Layout_LeftMargin, left},
                   {MA_Layout_TopMargin, top},
                   {MA_Layout_RightMargin, right},
                   {MA_Layout_BottomMargin, bottom}};
    for (const auto &margin : margins) {
        if (margin.value >= 0)
            SetAttrs(doc->body, margin.tag, margin.value);
    }
    // Handlers given on BODY belong to the page view, not to the body layout object.
    HTMLParse_AttachEventHandlers(doc, doc->pageView);
}

// --- Blocks.

void on_paragraph(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    LONG align = HTMLParse_Align(attr(call, "ALIGN"), doc->currentAlign);
    // The end tag of P is optional, so a new P closes the open one first. Without this pop, a page
    // of P tags without end tags would fill the stack.
    if (doc->paragraphOpen)
        HTMLParse_PopAlign(doc, HTMLALIGNSTACK_P);
    HTMLParse_PushAlign(doc, align, HTMLALIGNSTACK_P);
    doc->paragraphOpen = TRUE;
    HTMLParse_AddBreak(doc, block_kind(doc), HTMLParse_FontHeight(doc), align);
    doc->blankPending = TRUE;
}

// The alignment a closing break gives the lines after it. An alignment
// popped back to none would keep the closed block's own (a right-aligned
// heading would leave every later line on the right): none becomes left.
LONG closing_align(LONG popped) { return popped == LAYOUT_ALIGN_NONE ? LAYOUT_ALIGN_LEFT : popped; }

void on_block_end(HTMLParseCall *call, ULONG stack)
{
    HTMLDoc *doc = call->doc;
    doc->paragraphOpen = FALSE;
    // Only the break is given left in place of none; doc->currentAlign keeps the popped value.
    LONG align = closing_align(HTMLParse_PopAlign(doc, stack));
    HTMLParse_AddBreak(doc, 3, HTMLPARSE_NOHEIGHT, align);
    doc->blankPending = TRUE;
}

void on_div(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Without ALIGN the DIV gets none here, whereas P falls back on the current alignment.
    LONG align = HTMLParse_Align(attr(call, "ALIGN"), LAYOUT_ALIGN_NONE);
    if (doc->divOpen)
        HTMLParse_PopAlign(doc, HTMLALIGNSTACK_DIV);
    HTMLParse_PushAlign(doc, align, HTMLALIGNSTACK_DIV);
    doc->divOpen = TRUE;
    HTMLParse_AddObject(doc, HTMLElement_NewDiv(doc, align));
    doc->blankPending = TRUE;
}

void on_center(HTMLParseCall *call, bool open)
{
    HTMLDoc *doc = call->doc;
    LONG align = LAYOUT_ALIGN_CENTER;
    if (open)
        HTMLParse_PushAlign(doc, LAYOUT_ALIGN_CENTER, HTMLALIGNSTACK_CENTER);
    else
        align = closing_align(HTMLParse_PopAlign(doc, HTMLALIGNSTACK_CENTER));
    HTMLParse_AddBreak(doc, 3, HTMLPARSE_NOHEIGHT, align);
    doc->blankPending = TRUE;
}

void on_heading(HTMLParseCall *call, LONG level)
{
    HTMLDoc *doc = call->doc;
    LONG align = HTMLParse_Align(attr(call, "ALIGN"), LAYOUT_ALIGN_NONE);
    // The font is pushed before the alignment, so when memory runs out the tag leaves both stacks
    // as they were.
    FontStackEntry *entry = HTMLParse_PushFont(doc);
    if (!entry)
        return;
    entry->size = HTMLFONT_LARGESTSIZE - 1 - level;  // H1 5 down to H6 0
    // Assigned, not added: italics or underline from around the heading do not carry into it.
    entry->style = LAYOUT_STYLE_BOLD;
    // The font is opened before the break is made, so that the height of the break is taken from
    // the heading's font.
    HTMLParse_OpenFont(doc);
    HTMLParse_PushAlign(doc, align, HTMLALIGNSTACK_HEADING);
    HTMLParse_AddBreak(doc, 4, HTMLParse_FontHeight(doc), align);
    doc->blankPending = TRUE;
}

void on_heading_end(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    LONG align = closing_align(HTMLParse_PopAlign(doc, HTMLALIGNSTACK_HEADING));
    // The height is half that of the heading's font, so it has to be read before the entry is
    // popped.
    HTMLParse_AddBreak(doc, 4, HTMLParse_FontHeight(doc) / 2, align);
    HTMLParse_PopFont(doc);
    doc->blankPending = TRUE;
}

void on_rule(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    CONST_STRPTR color = attr(call, "COLOR");
    // With COLOR both edges get the same colour and the rule looks flat; otherwise the two shades
    // from HTMLParse_SetBorderShades are used.
    ULONG first = color ? Color_Parse(color) : doc->darkShade;
    ULONG second = color ? Color_Parse(color) : doc->lightShade;
    LONG size = HTMLTok_GetAttrClamped(call->tok, "SIZE", 2, INT32_MIN, largest_pixels);
    Object *rule = HTMLElement_NewRule(doc, attr(call, "WIDTH"), size, attr(call, "NOSHADE") != nullptr, first,
                                       second, HTMLParse_FontHeight(doc) / 2);
    HTMLParse_AddObject(doc, rule);
}

void on_pre(HTMLParseCall *call, bool open)
{
    HTMLDoc *doc = call->doc;
    if (open) {
        FontStackEntry *entry = HTMLParse_PushFont(doc);
        if (!entry)
            return;
        // Copies made by HTMLParse_PushFont share this pointer, and here it is a literal. Popping
        // an entry therefore frees the entry and not its face.
        entry->face = "(Fixed)";
        HTMLParse_OpenFont(doc);
    } else {
        HTMLParse_PopFont(doc);
    }
    // Reached for both the start and the end tag, each of which begins a new line at column 0.
    doc->inPre = open;
    doc->column = 0;
    HTMLParse_AddBreak(doc, block_kind(doc), HTMLParse_FontHeight(doc), HTMLPARSE_NOALIGN);
}

void on_list(HTMLParseCall *call, bool numbered)
{
    HTMLDoc *doc = call->doc;
    // Lists beyond the limit are counted instead of built, so that their end tags can be matched.
    // After two ignored lists, the next two end tags only lower the count and the third closes a
    // real list.
    if (doc->listDepth >= HTMLDOC_MAXNESTING) {
        ++doc->ignoredLists;
        return;
    }
    auto *level = static_cast<ListLevel *>(l_calloc(doc, sizeof(ListLevel)));
    if (!level)
        return;
    level->numbered = numbered;
    // Taken before the depth is raised, so the outermost list has depth 0.
    level->depth = level->listData = static_cast<LONG>(doc->listDepth);
    level->nextNumber = 1;
    AddTailMinList(&doc->listStack, &level->node);
    doc->currentList = level;
    ++doc->listDepth;
}

void on_list_end(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    if (doc->ignoredLists) {
        --doc->ignoredLists;
        return;
    }
    // An end tag with no list open is ignored. UL and OL end tags are not told apart: either
    // closes the innermost list.
    if (!doc->currentList)
        return;
    RemoveMinNode(&doc->currentList->node);
    l_free(doc, doc->currentList);
    --doc->listDepth;
    // The current list is the last node, so once it is unlinked the new last node is the list
    // around it. On an empty list this pointer is not a level, which the next line checks.
    MinNode *last = doc->listStack.mlh_TailPred;
    doc->currentList = IsMinListEmpty(&doc->listStack) ? nullptr : reinterpret_cast<ListLevel *>(last);
    HTMLParse_AddBreak(doc, 3, HTMLPARSE_NOHEIGHT, HTMLPARSE_NOALIGN);
    doc->blankPending = TRUE;
}

// --- Fonts.

void on_style(HTMLParseCall *call, ULONG style)
{
    if (FontStackEntry *entry = HTMLParse_PushFont(call->doc))
        entry->style |= style;
}

void on_fixed(HTMLParseCall *call)
{
    if (FontStackEntry *entry = HTMLParse_PushFont(call->doc)) {
        entry->face = "(Fixed)";
        HTMLParse_OpenFont(call->doc);
    }
}

// SIZE: "+n" 2 + n, "-n" 2 - n, "n" n - 1, clamped to 0..6.
LONG font_size(CONST_STRPTR text)
{
    while (*text == ' ')
        ++text;
    // The sign is stepped over, so strtol reads the number after it; the sign itself is looked at
    // again below.
    long number = std::strtol(text + (*text == '+' || *text == '-'), nullptr, 10);
    // strtol answers a huge number with LONG_MAX, and adding 2 to that would overflow.
    if (number > 100)
        number = 100;
    // "+1" gives 3, "-1" gives 1 and "7" gives 6. "0", or text without digits, gives -1, which
    // becomes 0.
    long size = *text == '+' ? 2 + number : *text == '-' ? 2 - number : number - 1;
    return size < 0 ? 0 : size > HTMLFONT_LARGESTSIZE ? HTMLFONT_LARGESTSIZE : static_cast<LONG>(size);
}

void on_font(HTMLParseCall *call, LONG tag)
{
    HTMLDoc *doc = call->doc;
    FontStackEntry *entry = HTMLParse_PushFont(doc);
    if (!entry)
        return;
    // An empty COLOR counts as absent and the inherited colour stays.
    if (CONST_STRPTR color = HTMLTok_GetAttrNonEmpty(call->tok, "COLOR"))
        entry->color = Color_Parse(color);
    // Signed sizes count from 2 and not from the surrounding font, so BIG inside BIG still gives
    // 3.
    CONST_STRPTR size = tag == HTMLTAG_BIG ? "+1" : tag == HTMLTAG_SMALL ? "-1" : attr(call, "SIZE");
    // With neither a new size nor a new face, the font copied from the entry below is still the
    // right one.
    bool reopen = false;
    if (size) {
        entry->size = font_size(size);
        reopen = true;
    }
    CONST_STRPTR face = attr(call, "FACE");
    if (face && std::strlen(face) <= longest_face && Prefs_GetInt(PREF_GENERAL_FONTFACE, 1)) {
        // The entry outlives the tag whose slot holds this text, so it needs its own copy.
        if (STRPTR copy = l_strdup(doc, face)) {
            entry->face = copy;
            reopen = true;
        }
    }
    if (reopen)
        HTMLParse_OpenFont(doc);
    if (tag == HTMLTAG_BASEFONT) {
        // The new entry becomes the only one.
        RemoveMinNode(&entry->node);
        // The new entry is already off the list, so this frees just the others. Put back alone, it
        // is the bottom entry that HTMLParse_PopFont never removes, and doc->currentFont has
        // pointed at it since the push.
        while (MinNode *node = RemHeadMinList(&doc->fontStack))
            l_free(doc, node);
        AddTailMinList(&doc->fontStack, &entry->node);
    }
}

// --- Links.

void on_anchor(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Pushed even for an anchor without HREF, because the end tag of A pops an entry without
    // asking.
    FontStackEntry *entry = HTMLParse_PushFont(doc);
    if (!entry)
        return;
    STRPTR href = HTMLParse_ResolveURL(doc, attr(call, "HREF"));
    ULONG visited = 0;
    if (href) {
        int64_t time = URLHistory_GetVisitTime(href);
        // The time is squeezed into 32 bits, with 0 meaning not visited: negative times become 0,
        // and later ones than 0xFFFFFFFF stop at that value instead of wrapping round to a small
        // one.
        visited = time <= 0 ? 0 : time > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<ULONG>(time);
        doc->currentLinkVisited = visited;
        if (visited) {
            entry->color = doc->visitedLinkColor;
            entry->style |= LAYOUT_STYLE_VISITED;
        } else {
            entry->color = doc->linkColor;
        }
    }
    CONST_STRPTR target = attr(call, "TARGET");
    HTMLLinkSpec spec = {};
    spec.href = href;
    spec.name = HTMLTok_CurrentName(call->tok);
    spec.title = attr(call, "TITLE");
    // A link without its own TARGET uses the document's default, which BASE can set.
    spec.target = target ? target : doc->defaultTarget;
    spec.visited = visited;
    spec.accessKey = attr(call, "ACCESSKEY");
    Object *link = HTMLElement_NewLink(doc, &spec);
    // An anchor that has just a name does not become the current link.
    if (link && href)
        doc->currentLink = link;
    // The link can be null here; HTMLParse_AttachEventHandlers returns at once for that.
    HTMLParse_AttachEventHandlers(doc, link);
    HTMLParse_AddObject(doc, link);
}

// --- Raw content.

void on_style_sheet(HTMLParseCall *call)
{
    if (attr(call, "SRC"))
        return;
    STRPTR text = nullptr;
    ULONG length = 0;
    if (HTMLParse_ReadRawText(call, &text, &length, "/STYLE>", false))
        HTMLParse_Stop(call);
    l_free(call->doc, text);  // style sheets are not applied
}

void skip_content(HTMLParseCall *call, CONST_STRPTR endText)
{
    // What lies before endText never reaches HTMLParse_Tag, so tags inside it have no effect.
    if (HTMLParse_SkipToEndTag(call, endText))
        HTMLParse_Stop(call);
}

}  // namespace

void HTMLParse_Break(HTMLDoc *doc, bool clearLeft, bool clearRight)
{
    // A break that clears a side adds no line height of its own; a plain BR is as high as the
    // current font.
    LONG height = clearLeft || clearRight ? 0 : HTMLParse_FontHeight(doc);
    HTMLParse_AddObject(doc, HTMLElement_NewBreak(doc, 5, height, HTMLPARSE_NOALIGN, clearLeft, clearRight));
    doc->blankPending = TRUE;
    doc->column = 0;
}

void HTMLParse_Tag(HTMLParseCall *call, LONG token)
{
    HTMLDoc *doc = call->doc;
    // An end tag arrives as the code of its start tag plus HTMLTAG_END.
    switch (token) {
    case HTMLTAG_TITLE:
        if (HTMLParse_ReadTitle(call))
            HTMLParse_Stop(call);
        return;
    case HTMLTAG_META: on_meta(call); return;
    case HTMLTAG_BASE: on_base(call); return;
    case HTMLTAG_BODY: on_body(call); return;
    case HTMLTAG_P: on_paragraph(call); return;
    case HTMLTAG_P + HTMLTAG_END: on_block_end(call, HTMLALIGNSTACK_P); return;
    case HTMLTAG_DIV + HTMLTAG_END: on_block_end(call, HTMLALIGNSTACK_DIV); return;
    case HTMLTAG_DIV: on_div(call); return;
    case HTMLTAG_CENTER: on_center(call, true); return;
    case HTMLTAG_CENTER + HTMLTAG_END: on_center(call, false); return;
    case HTMLTAG_H1: case HTMLTAG_H2: case HTMLTAG_H3: case HTMLTAG_H4: case HTMLTAG_H5: case HTMLTAG_H6:
        // This needs the codes of H1 to H6 to be consecutive. H3 gives level 2, and so font size 6
        // - 1 - 2 = 3.
        on_heading(call, token - HTMLTAG_H1);
        return;
    case HTMLTAG_H1 + HTMLTAG_END: case HTMLTAG_H2 + HTMLTAG_END: case HTMLTAG_H3 + HTMLTAG_END:
    case HTMLTAG_H4 + HTMLTAG_END: case HTMLTAG_H5 + HTMLTAG_END: case HTMLTAG_H6 + HTMLTAG_END:
        on_heading_end(call);
        return;
    case HTMLTAG_BR: {
        CONST_STRPTR clear = attr(call, "CLEAR");
        bool all = HTMLParse_Is(clear, "ALL");
        HTMLParse_Break(doc, all || HTMLParse_Is(clear, "LEFT"), all || HTMLParse_Is(clear, "RIGHT"));
        return;
    }
    case HTMLTAG_HR: on_rule(call); return;
    case HTMLTAG_PRE: on_pre(call, true); return;
    case HTMLTAG_PRE + HTMLTAG_END: on_pre(call, false); return;
    case HTMLTAG_XMP: doc->inXmp = TRUE; return;
    case HTMLTAG_XMP + HTMLTAG_END: doc->inXmp = FALSE; return;
    case HTMLTAG_NOBR: doc->noBreak = TRUE; return;
    case HTMLTAG_NOBR + HTMLTAG_END: doc->noBreak = FALSE; return;
    case HTMLTAG_UL: on_list(call, false); return;
    case HTMLTAG_OL: on_list(call, true); return;
    case HTMLTAG_UL + HTMLTAG_END: case HTMLTAG_OL + HTMLTAG_END: on_list_end(call); return;
    case HTMLTAG_B: case HTMLTAG_STRONG: on_style(call, LAYOUT_STYLE_BOLD); return;
    case HTMLTAG_I: case HTMLTAG_EM: case HTMLTAG_CITE: case HTMLTAG_DFN: case HTMLTAG_VAR:
        on_style(call, LAYOUT_STYLE_ITALIC);
        return;
    case HTMLTAG_U: case HTMLTAG_INS: on_style(call, LAYOUT_STYLE_UNDERLINE); return;
    case HTMLTAG_S: case HTMLTAG_STRIKE: case HTMLTAG_DEL: on_style(call, LAYOUT_STYLE_STRIKE); return;
    case HTMLTAG_TT: case HTMLTAG_CODE: case HTMLTAG_SAMP: case HTMLTAG_KBD: on_fixed(call); return;
    case HTMLTAG_B + HTMLTAG_END: case HTMLTAG_STRONG + HTMLTAG_END: case HTMLTAG_I + HTMLTAG_END:
    case HTMLTAG_EM + HTMLTAG_END: case HTMLTAG_CITE + HTMLTAG_END: case HTMLTAG_DFN + HTMLTAG_END:
    case HTMLTAG_VAR + HTMLTAG_END: case HTMLTAG_U + HTMLTAG_END: case HTMLTAG_INS + HTMLTAG_END:
    case HTMLTAG_S + HTMLTAG_END: case HTMLTAG_STRIKE + HTMLTAG_END: case HTMLTAG_DEL + HTMLTAG_END:
    case HTMLTAG_TT + HTMLTAG_END: case HTMLTAG_CODE + HTMLTAG_END: case HTMLTAG_SAMP + HTMLTAG_END:
    case HTMLTAG_KBD + HTMLTAG_END: case HTMLTAG_FONT + HTMLTAG_END: case HTMLTAG_BIG + HTMLTAG_END:
    case HTMLTAG_SMALL + HTMLTAG_END:
        HTMLParse_PopFont(doc);
        return;
    case HTMLTAG_FONT: case HTMLTAG_BIG: case HTMLTAG_SMALL: case HTMLTAG_BASEFONT: on_font(call, token); return;
    case HTMLTAG_A: on_anchor(call); return;
    case HTMLTAG_A + HTMLTAG_END:
        HTMLParse_PopFont(doc);
        // Cleared even if the anchor had no HREF, so what follows the end tag belongs to no link.
        doc->currentLink = nullptr;
        return;
    case HTMLTAG_SCRIPT: HTMLParse_Script(call); return;
    case HTMLTAG_STYLE: on_style_sheet(call); return;
    case HTMLTAG_NOSCRIPT:
        // Same preference and same default as scripts_on, so this content is skipped exactly when
        // scripts run. With scripts off, it is parsed like the rest of the page.
        if (Prefs_GetInt(PREF_JS_ENABLE, 1))
            skip_content(call, "/noscript>");
        return;
    case HTMLTAG_NOFRAMES: skip_content(call, "/noframes>"); return;
    case HTMLTAG_NOEMBED: skip_content(call, "/noembed>"); return;
    default:
        // Tables, forms, images and the other families; every other tag,
        // known or not, only ended the pending text run.
        HTMLParse_FamilyTag(call, token);
        return;
    }
}
