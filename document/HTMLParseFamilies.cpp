// The tags of the element families whose classes are built elsewhere:
// images, image maps, embedded objects, forms and their controls, tables,
// framesets and list items. The dispatcher keeps the builder state of each
// (the open map, form, select, BUTTON container, table frames, list
// numbers); the objects come from the family's factory.
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "document/Color.h"
#include "document/HTMLElement.h"
#include "document/HTMLParse_private.h"
#include "include/BrowserIds.h"
#include "include/FormIds.h"
#include "include/PrefIds.h"
#include "platform/exec/Memory.h"
#include "script/JSObject.h"

namespace {

// Turns the tags of these families into objects made by registered factories, and keeps the state
// that links one tag to the next in the HTMLDoc. HTMLParse_FamilyTag picks the handler by token. A
// handler checks its preconditions, has the factory build the object and only then changes the
// document's state. Tables need the strictest order: on_table moves the surrounding fonts and
// lists into a new frame, the row and cell handlers work on doc->currentTable, and
// HTMLParse_EndTable closes it. A FRAMESET waits for the complete document and ends the parse.
constexpr LONG largest_colspan = 1000;
constexpr LONG largest_rowspan = 65534;

// One table for all documents. Static storage starts it at NULL, which means that no factory is
// registered for the family.
HTMLElementFactory factories[HTMLFACTORY_COUNT];

// Indexed by HTMLFactory, so the order must follow that enum. A family added without a name would
// leave a NULL here, which HTMLParse_Factory must not append to its message.
const char *const family_names[HTMLFACTORY_COUNT] = {
    "images", "image maps", "image map areas", "embedded objects", "forms", "form fields", "buttons",
    "select lists", "text areas", "search forms", "tables", "framesets", "list markers", "frames",
};

CONST_STRPTR attr(HTMLParseCall *call, CONST_STRPTR name) { return HTMLTok_GetAttrString(call->tok, name); }

// The family's object for the current tag, or NULL.
Object *make(HTMLParseCall *call, HTMLFactory family, LONG tag)
{
    HTMLElementFactory factory = HTMLParse_Factory(call->doc, family);
    if (!factory)
        return nullptr;
    // Zeroed so that a factory finds NULL in the fields that belong to other families. Tables and
    // framesets fill their own call because they pass a spec as well.
    HTMLFactoryCall made = {};
    made.doc = call->doc;
    made.tag = tag;
    return factory(&made);
}

// A general-heap copy (NULL for NULL).
STRPTR heap_copy(CONST_STRPTR text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    // A failed allocation gives NULL, the same as an absent attribute, so a row then merely loses
    // that setting.
    auto *copy = static_cast<STRPTR>(AllocVec(length + 1, MEMF_ANY));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// The old copy is freed before the new one is made, so text must not point into *field. The field
// must hold NULL or a heap_copy result; on_table clears the frame for this reason.
void replace_row_text(STRPTR *field, CONST_STRPTR text)
{
    FreeVec(*field);
    *field = heap_copy(text);
}

// --- Forms.

void on_form(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Tested before anything changes: without a form factory the counters, the breaks and
    // currentForm stay as they were.
    if (!HTMLParse_Factory(doc, HTMLFACTORY_FORM))
        return;
    ++doc->formCounter;
    doc->elementCounter = 0;
    if (!doc->blankPending)
        HTMLParse_AddBreak(doc, 4, HTMLParse_FontHeight(doc), HTMLPARSE_NOALIGN);
    Object *form = make(call, HTMLFACTORY_FORM, HTMLTAG_FORM);
    HTMLParse_AddObject(doc, form);
    // A FORM inside an open one simply takes its place, and the first end tag then closes it. If
    // the factory made nothing this is NULL, and SELECT and TEXTAREA are ignored as they are
    // outside a form.
    doc->currentForm = form;
    doc->blankPending = TRUE;
}

void on_form_end(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    if (!doc->currentForm)
        return;
    // No break when the container is the table's own, as it is between cells: after </TD> or <TR>,
    // a </FORM> must not add a line to the content around the table. Inside a cell the container
    // is the cell, so the break is added.
    if (!doc->currentTable || doc->container != doc->currentTable->container)
        HTMLParse_AddBreak(doc, 4, HTMLParse_FontHeight(doc), HTMLPARSE_NOALIGN);
    doc->blankPending = TRUE;
    doc->currentForm = nullptr;
}

void on_input(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // An image input comes from the image factory, but its tag stays HTMLTAG_INPUT, so the factory
    // can tell it from an IMG. Unlike SELECT, an INPUT needs no open form.
    bool image = HTMLParse_Is(attr(call, "TYPE"), "IMAGE");
    Object *control = make(call, image ? HTMLFACTORY_IMAGE : HTMLFACTORY_INPUT, HTMLTAG_INPUT);
    if (!control)
        return;
    HTMLParse_AttachEventHandlers(doc, control);
    HTMLParse_AddObject(doc, control);
    doc->blankPending = TRUE;
}

void on_button(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // The same call as for the end tag, made first because buttonSave holds a single container: a
    // BUTTON still open must give its container back before the next one is saved.
    HTMLParse_RestoreContainer(doc);
    Object *group = make(call, HTMLFACTORY_BUTTON, HTMLTAG_BUTTON);
    if (!group)
        return;
    HTMLParse_AddObject(doc, group);
    // The old container is saved before the group replaces it. Without memory for the cell the
    // container is not switched, and the button's content lands beside the group.
    auto *cell = static_cast<Object **>(l_malloc(doc, sizeof(Object *)));
    if (!cell)
        return;
    *cell = doc->container;
    doc->buttonSave = cell;
    doc->container = group;
}

void on_select(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    if (!doc->currentForm)
        return;
    Object *select = make(call, HTMLFACTORY_SELECT, HTMLTAG_SELECT);
    if (select) {
        HTMLParse_AddObject(doc, select);
        HTMLParse_AttachEventHandlers(doc, select);
    }
    // Stored even when NULL, so that the OPTION and end tags of a select that was not made are
    // skipped.
    doc->currentSelect = select;
}

void on_isindex(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    if (!make(call, HTMLFACTORY_ISINDEX, HTMLTAG_ISINDEX))
        return;
    HTMLParse_AddBreak(doc, 4, HTMLParse_FontHeight(doc), HTMLPARSE_NOALIGN);
    doc->blankPending = TRUE;
    // ISINDEX also ends an open form: a SELECT or TEXTAREA behind it is ignored until the next
    // FORM.
    doc->currentForm = nullptr;
}

// --- Images, maps, embedded objects, list items.

void on_map(HTMLParseCall *call)
{
    if (!HTMLTok_CurrentName(call->tok))
        return;
    Object *map = make(call, HTMLFACTORY_MAP, HTMLTAG_MAP);
    if (!map)
        return;
    call->doc->currentMap = map;
    HTMLParse_AddObject(call->doc, map);
}

void on_area(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // An AREA counts only inside an open MAP and with an HREF; otherwise nothing is made.
    if (!doc->currentMap || !attr(call, "HREF"))
        return;
    Object *area = make(call, HTMLFACTORY_AREA, HTMLTAG_AREA);
    if (!area)
        return;
    HTMLParse_AddObject(doc, area);
    DoMethod(doc->currentMap, MM_JsArrayAppend, area);
    HTMLParse_AttachEventHandlers(doc, area);
}

void on_list_item(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // The marker is made before the number moves on: with nextNumber at 3, a factory that reads it
    // sees 3 and the next item sees 4. The number advances even when no marker was made.
    Object *marker = make(call, HTMLFACTORY_LISTMARKER, HTMLTAG_LI);
    if (doc->currentList)
        ++doc->currentList->nextNumber;
    HTMLParse_AddObject(doc, marker);
    doc->blankPending = TRUE;
}

// --- Tables.

LONG border_of(CONST_STRPTR text)
{
    // No BORDER gives 0 and a BORDER without a value gives 1. Numbers are held to 0..32767, so -3
    // gives 0 and 40000 gives 32767.
    if (!text)
        return 0;
    if (!*text)
        return 1;
    LONG n = HTMLTok_ParseInt(text);
    return n < 0 ? 0 : n > 32767 ? 32767 : n;
}

void save_state(HTMLDoc *doc, TableParseState *frame)
{
    // The nodes are moved, not copied, and keep their order. This must come before restart_fonts,
    // which frees whatever is still on the document's font stack and would otherwise destroy the
    // fonts around the table.
    while (MinNode *node = RemHeadMinList(&doc->fontStack))
        AddTailMinList(&frame->fontStack, node);
    while (MinNode *node = RemHeadMinList(&doc->listStack))
        AddTailMinList(&frame->listStack, node);
    doc->currentList = nullptr;
    doc->listDepth = 0;
    HTMLParse_CopyBlockState(*doc, *frame);
}

// Empties the font stack and starts it again with a copy of the frame's
// saved bottom entry (the document's base font).
bool restart_fonts(HTMLDoc *doc, TableParseState *frame, ULONG style)
{
    while (MinNode *node = RemHeadMinList(&doc->fontStack))
        l_free(doc, node);
    doc->currentFont = nullptr;
    FontStackEntry *entry = HTMLParse_PushFont(doc);
    if (!entry)
        return false;
    // The assignment copies the list links of the saved entry too, so the new entry's node is no
    // longer valid in a list. The stack is therefore initialised again below and the entry linked
    // afresh.
    if (!IsMinListEmpty(&frame->fontStack))
        *entry = *reinterpret_cast<FontStackEntry *>(frame->fontStack.mlh_Head);
    // Replaces the copied style instead of adding to it: a TD starts plain and a TH bold, whatever
    // the base font has.
    entry->style = style;
    NewMinList(&doc->fontStack);
    AddTailMinList(&doc->fontStack, &entry->node);
    doc->currentFont = entry;
    return true;
}

void on_table(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Too deep a table is only counted, so that its end tag can be paired in on_table_end. Its
    // rows and cells go on as part of the innermost open table.
    if (doc->tableDepth >= HTMLDOC_MAXNESTING) {
        ++doc->ignoredTables;
        return;
    }
    HTMLTableSpec spec = {};
    spec.border = border_of(attr(call, "BORDER"));
    spec.cellPadding = HTMLTok_GetAttrClamped(call->tok, "CELLPADDING", 1, 0, 32767);
    spec.cellSpacing = HTMLTok_GetAttrClamped(call->tok, "CELLSPACING", 2, 0, 32767);
    CONST_STRPTR light = attr(call, "BORDERCOLORLIGHT");
    if (!light)
        light = attr(call, "BORDERCOLOR");
    spec.lightColor = light ? Color_Parse(light) : doc->lightShade;
    CONST_STRPTR dark = attr(call, "BORDERCOLORDARK");
    spec.darkColor = dark ? Color_Parse(dark) : doc->darkShade;
    LONG align = HTMLParse_Align(attr(call, "ALIGN"), LAYOUT_ALIGN_NONE);
    // ALIGN=LEFT gives flowKind 1, vAlign 7 and no line alignment. ALIGN=CENTER gives flowKind 4
    // and vAlign 0, and the centring is carried by lineAlign alone.
    spec.flowKind = align == LAYOUT_ALIGN_LEFT ? 1 : align == LAYOUT_ALIGN_RIGHT ? 2 : 4;
    spec.vAlign = spec.flowKind == 4 ? 0 : 7;
    spec.lineAlign = align == LAYOUT_ALIGN_CENTER ? LAYOUT_ALIGN_CENTER : LAYOUT_ALIGN_NONE;

    HTMLElementFactory factory = HTMLParse_Factory(doc, HTMLFACTORY_TABLE);
    if (!factory)
        return;
    HTMLFactoryCall made = {};
    made.doc = doc;
    made.tag = HTMLTAG_TABLE;
    // The spec lives on this stack frame, so the factory must take what it needs before it
    // returns.
    made.table = &spec;
    Object *table = factory(&made);
    if (!table)
        return;
    // The alignment stacks (4 kB) are written before they are read; the rest
    // starts empty.
    auto *frame = static_cast<TableParseState *>(l_malloc(doc, sizeof(TableParseState)));
    // The table belongs to no parent yet, so it has to be disposed of here. Adding it only after
    // this last allocation avoids having to take it out of the page again.
    if (!frame) {
        DisposeObject(table);
        return;
    }
    // The two calls clear everything on either side of alignStacks. They rely on alignDepth
    // following it directly: a field placed between the two would stay uninitialised.
    std::memset(static_cast<void *>(frame), 0, offsetof(TableParseState, alignStacks));
    std::memset(static_cast<void *>(&frame->alignDepth), 0,
                sizeof(TableParseState) - offsetof(TableParseState, alignDepth));
    NewMinList(&frame->fontStack);
    NewMinList(&frame->listStack);
    // Added while the document still has the fonts and lists of the surrounding text; save_state
    // takes them away next.
    HTMLParse_AddObject(doc, table);
    save_state(doc, frame);
    frame->table = table;
    frame->border = spec.border;
    frame->cellPadding = spec.cellPadding;
    frame->cellSpacing = spec.cellSpacing;
    frame->darkColor = spec.darkColor;
    frame->lightColor = spec.lightColor;
    AddTailMinList(&doc->tableFrames, &frame->node);
    doc->currentTable = frame;
    ++doc->tableDepth;
    // save_state has emptied the font stack, so this gives text ahead of the first cell a current
    // font.
    restart_fonts(doc, frame, 0);
}

void open_row(HTMLDoc *doc, TableParseState *frame)
{
    // For a cell without a TR: the attributes of the row before must not pass to this one.
    for (STRPTR *text : {&frame->rowBgColor, &frame->rowBackground, &frame->rowVAlign, &frame->rowAlign})
        replace_row_text(text, nullptr);
    doc->blankPending = TRUE;
    ++frame->rowCount;
    frame->rowOpen = TRUE;
}

void on_row(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    TableParseState *frame = doc->currentTable;
    if (!frame)
        return;
    replace_row_text(&frame->rowBgColor, attr(call, "BGCOLOR"));
    replace_row_text(&frame->rowBackground, attr(call, "BACKGROUND"));
    replace_row_text(&frame->rowVAlign, attr(call, "VALIGN"));
    replace_row_text(&frame->rowAlign, attr(call, "ALIGN"));
    // A TR also closes a cell whose end tag was left out, by going back to the table's own
    // container.
    doc->container = frame->container;
    doc->blankPending = TRUE;
    ++frame->rowCount;
    frame->rowOpen = TRUE;
}

void on_cell(HTMLParseCall *call, bool header)
{
    HTMLDoc *doc = call->doc;
    TableParseState *frame = doc->currentTable;
    if (!frame)
        return;
    // Covers a cell directly behind TABLE as well as one behind </TR>.
    if (!frame->rowOpen)
        open_row(doc, frame);
    CONST_STRPTR bg = attr(call, "BGCOLOR");
    CONST_STRPTR background = attr(call, "BACKGROUND");
    CONST_STRPTR valign = attr(call, "VALIGN");
    CONST_STRPTR align = attr(call, "ALIGN");
    // The cell's own attribute wins whenever it is present, even when empty, since the test is for
    // NULL. The fallbacks point to the frame's copies and must not be freed here.
    bg = bg ? bg : frame->rowBgColor;
    background = background ? background : frame->rowBackground;
    valign = valign ? valign : frame->rowVAlign;
    align = align ? align : frame->rowAlign;
    CONST_STRPTR width = attr(call, "WIDTH");
    CONST_STRPTR height = attr(call, "HEIGHT");
    // NOWRAP has no effect on a cell that gives a WIDTH.
    doc->noBreak = HTMLTok_GetAttr(call->tok, "NOWRAP", FALSE) && !width;
    LONG vkind = HTMLParse_Is(valign, "TOP") ? 6 : HTMLParse_Is(valign, "BOTTOM") ? 3 : 4;
    LONG cellAlign = HTMLParse_Align(align, header ? LAYOUT_ALIGN_CENTER : LAYOUT_ALIGN_LEFT);
    LONG rowSpan = HTMLTok_GetAttrClamped(call->tok, "ROWSPAN", 1, 1, largest_rowspan);
    LONG colSpan = HTMLTok_GetAttrClamped(call->tok, "COLSPAN", 1, 1, largest_colspan);
    // A border takes one more unit on each side: CELLPADDING 1 with any border gives 2, without
    // one 1. With neither, the margin is 0 and its four tags are left out.
    LONG margin = frame->cellPadding + (frame->border ? 1 : 0);
    STRPTR image = HTMLParse_ResolveURL(doc, background);
    // Each cell starts from the base font, so a tag left open in one cell does not reach the next.
    // The same holds for the lists freed below; those around the table are safe in the frame.
    if (!restart_fonts(doc, frame, header ? LAYOUT_STYLE_BOLD : 0))
        return;
    while (MinNode *node = RemHeadMinList(&doc->listStack))
        l_free(doc, node);
    doc->currentList = nullptr;
    doc->listDepth = 0;

    // Only what differs from a group's defaults, without gaps: every class
    // level reads the list.
    TagItem tags[20];
    // put does not check the array's size. With everything wanted there are 16 entries and the
    // TAG_DONE, 17 of the 20 places; count again when adding a tag.
    ULONG n = 0;
    auto put = [&](bool wanted, ULONG tag, IPTR value) {
        if (wanted)
            tags[n++] = {tag, value};
    };
    put(width, MA_Layout_Width, reinterpret_cast<IPTR>(width));
    put(height, MA_Layout_Height, reinterpret_cast<IPTR>(height));
    put(true, MA_Layout_VAlign, static_cast<IPTR>(vkind));
    for (ULONG side : {MA_Layout_LeftMargin, MA_Layout_RightMargin, MA_Layout_TopMargin, MA_Layout_BottomMargin})
        put(margin, side, static_cast<IPTR>(margin));
    put(colSpan > 1, MA_Layout_ColSpan, static_cast<IPTR>(colSpan));
    put(rowSpan > 1, MA_Layout_RowSpan, static_cast<IPTR>(rowSpan));
    // The row's number, counted from 1: rowCount was raised when the row opened.
    put(true, MA_Layout_Column, static_cast<IPTR>(frame->rowCount));
    put(frame->border, MA_Layout_Border, 1);
    put(cellAlign, MA_Layout_CellAlign, static_cast<IPTR>(cellAlign));
    // Cells are drawn sunken: the table's colours change places.
    put(true, MA_Layout_LightBorderColor, frame->darkColor);
    put(true, MA_Layout_DarkBorderColor, frame->lightColor);
    // put's arguments are evaluated even when the tag is not wanted, hence the second test of bg
    // before parsing it.
    put(bg, MA_Layout_BgColor, bg ? Color_Parse(bg) : 0);
    put(image, MA_Layout_BgImage, reinterpret_cast<IPTR>(image));
    tags[n] = {TAG_DONE, 0};
    Object *cell = HTMLElement_NewGroupA(doc, tags);
    if (!cell) {
        HTMLDoc_Fail(doc, "can't create table cell object");
        return;
    }
    // Goes straight to the table, since the container may still be the previous cell when its end
    // tag was left out. From the next line on, content lands in this cell.
    DoMethod(frame->table, MM_Layout_AddObject, cell);
    doc->container = cell;
    for (ULONG &depth : doc->alignDepth)
        depth = 0;
    doc->currentAlign = cellAlign;
    doc->inPre = doc->inXmp = FALSE;
    doc->blankPending = TRUE;
}

void on_cell_end(HTMLParseCall *call, bool row)
{
    HTMLDoc *doc = call->doc;
    TableParseState *frame = doc->currentTable;
    if (!frame)
        return;
    doc->blankPending = TRUE;
    doc->container = frame->container;
    doc->noBreak = FALSE;
    // Only a row's end closes the row. After </TD> the next cell joins the same row; after </TR> a
    // cell without a TR makes on_cell open a new one.
    if (row)
        frame->rowOpen = FALSE;
}

void on_table_end(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // The innermost ends come first: with one ignored table, the first </TABLE> takes the count
    // from 1 to 0 and the second closes the real table.
    if (doc->ignoredTables) {
        --doc->ignoredTables;
        return;
    }
    HTMLParse_EndTable(doc);
}

// --- Framesets.

void on_frameset(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Asked before the factory, so that no missing-factory warning is logged when frames are
    // switched off.
    if (Prefs_GetInt(PREF_GENERAL_IGNOREFRAMES, 0))
        return;
    if (!HTMLParse_Factory(doc, HTMLFACTORY_FRAMESET))
        return;  // without frames the tag is ignored, as with frames switched off
    // HTMLParse_Frameset reads to the end tag in one go and cannot resume, so the tag is left
    // until all the data is there.
    if (!HTMLParse_Final(call)) {
        HTMLParse_Stop(call);
        return;
    }
    SetAttrs(doc->body, MA_Layout_LeftMargin, 0, MA_Layout_RightMargin, 0, MA_Layout_TopMargin, 0,
             MA_Layout_BottomMargin, 0, MA_Layout_BgColor, -1);
    SetAttrs(doc->pageView, MA_PageView_IgnoreFixedWidth, 1);
    CONST_STRPTR cursor = reinterpret_cast<CONST_STRPTR>(call->cursor);
    // TRUE and 4 are the frame border and border width that hold when the outermost tag gives
    // none.
    HTMLParse_Frameset(doc->body, doc, &cursor, reinterpret_cast<CONST_STRPTR>(call->end), TRUE, 4);
    call->cursor = reinterpret_cast<const UBYTE *>(cursor);
    // Nothing after the frameset is parsed.
    doc->abort = TRUE;
    // The token position moves along with the cursor; otherwise it would still name the FRAMESET
    // tag, which has been dealt with.
    call->stopped = TRUE;
    call->tokenStart = call->cursor;
    call->tokenLine = doc->line;
}

}  // namespace

// The registered factory, or NULL. The family must be below HTMLFACTORY_COUNT. The bit 1 << family
// in unbuiltLogged limits the warning to one per document and family, however many such tags the
// page has.
HTMLElementFactory HTMLParse_Factory(HTMLDoc *doc, HTMLFactory family)
{
    if (factories[family])
        return factories[family];
    if (!(doc->unbuiltLogged & (1u << family))) {
        doc->unbuiltLogged |= 1u << family;
        std::string message = std::string("not built yet: the page's ") + family_names[family] + " are left out";
        ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_WARNING, 0, doc->baseURL, message.c_str());
    }
    return nullptr;
}

// Takes effect for every document from its next tag on. NULL removes a factory, and an unknown
// family is ignored.
void HTMLParse_SetFactory(HTMLFactory family, HTMLElementFactory factory)
{
    if (family < HTMLFACTORY_COUNT)
        factories[family] = factory;
}

CONST_STRPTR HTMLParse_FactoryName(HTMLFactory family)
{
    return family < HTMLFACTORY_COUNT ? family_names[family] : "";
}

// True means that the token belongs to these families, even when the tag was ignored or nothing
// could be made; false leaves it to the caller.
bool HTMLParse_FamilyTag(HTMLParseCall *call, LONG token)
{
    HTMLDoc *doc = call->doc;
    switch (token) {
    case HTMLTAG_IMG: HTMLParse_AddObject(doc, make(call, HTMLFACTORY_IMAGE, token)); return true;
    case HTMLTAG_MAP: on_map(call); return true;
    case HTMLTAG_MAP + HTMLTAG_END: doc->currentMap = nullptr; return true;
    case HTMLTAG_AREA: on_area(call); return true;
    case HTMLTAG_EMBED:
        if (attr(call, "SRC"))
            HTMLParse_AddObject(doc, make(call, HTMLFACTORY_EMBED, token));
        return true;
    case HTMLTAG_FORM: on_form(call); return true;
    case HTMLTAG_FORM + HTMLTAG_END: on_form_end(call); return true;
    case HTMLTAG_INPUT: on_input(call); return true;
    case HTMLTAG_BUTTON: on_button(call); return true;
    case HTMLTAG_BUTTON + HTMLTAG_END: HTMLParse_RestoreContainer(doc); return true;
    case HTMLTAG_SELECT: on_select(call); return true;
    case HTMLTAG_OPTION:
        // The select is tested first because HTMLParse_ReadOption sends it the option and moves
        // the cursor. TRUE from the reader means that the data ran out, so the call stops and the
        // tag is read again later.
        if (doc->currentSelect && HTMLParse_ReadOption(call))
            HTMLParse_Stop(call);
        return true;
    case HTMLTAG_SELECT + HTMLTAG_END:
        if (doc->currentSelect)
            DoMethod(doc->currentSelect, MM_Select_Finish);
        doc->currentSelect = nullptr;
        return true;
    case HTMLTAG_TEXTAREA:
        // Without an open form the reader is not called, and the text behind the tag is left to
        // the token loop.
        if (doc->currentForm && HTMLParse_Textarea(call))
            HTMLParse_Stop(call);
        return true;
    case HTMLTAG_ISINDEX: on_isindex(call); return true;
    case HTMLTAG_TABLE: on_table(call); return true;
    case HTMLTAG_TR: on_row(call); return true;
    case HTMLTAG_TD: on_cell(call, false); return true;
    case HTMLTAG_TH: on_cell(call, true); return true;
    case HTMLTAG_TR + HTMLTAG_END: on_cell_end(call, true); return true;
    case HTMLTAG_TD + HTMLTAG_END: case HTMLTAG_TH + HTMLTAG_END: on_cell_end(call, false); return true;
    case HTMLTAG_TABLE + HTMLTAG_END: on_table_end(call); return true;
    case HTMLTAG_FRAMESET: on_frameset(call); return true;
    case HTMLTAG_LI: on_list_item(call); return true;
    default: return false;
    }
}
