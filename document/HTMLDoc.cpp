/*
 * Creates, fills and tears down the record of one HTML document, and supplies its parser with
 * memory and pens. Parse blocks come from the document's pool through one counting allocator, and
 * a refused request ends that document through HTMLDoc_Fail. Objects added without a view wait on
 * the pending list; attaching moves them into the view and detaching brings them back, so a
 * document can change views. The colour map must be set before the first pen is obtained and stay
 * valid until the pens are released. Disposal keeps a strict order, because the record and its
 * lists lie in the pool it deletes.
 */
#include "document/HTMLDoc.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "document/Color.h"
#include "document/HTMLTokAttr.h"
#include "include/PrefIds.h"
#include "net/NetRequest.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"
#include "platform/graphics/ColorMap.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"

namespace {

constexpr IPTR pool_puddle = 8192;
constexpr IPTR pool_threshold = 4096;
constexpr ULONG first_text_capacity = 1024;
constexpr LONG fallback_pen = 1;  // the fixed black pen

// Every block starts with its size, so l_free and l_realloc need no size.
struct BlockHeader {
    // The size the caller asked for, without this header; l_free adds the header again to get the
    // amount taken from the pool.
    size_t size;
    size_t pad;  // keeps the block 16-byte aligned
};

// Only for blocks from pool_take. Memory taken straight from the pool has no header in front of
// it.
BlockHeader *header_of(APTR block) { return static_cast<BlockHeader *>(block) - 1; }

// The single way in for the l_malloc family. Headers count towards the limit too: where size_t has
// 8 bytes, a 100-byte request takes 116.
APTR pool_take(HTMLDoc *doc, size_t size, const char *what)
{
    size_t total = size + sizeof(BlockHeader);
    APTR raw = nullptr;
    // The last test catches a total that wrapped around when the header was added to a very large
    // size.
    if (size < doc->memoryLimit && doc->poolBytes + total <= doc->memoryLimit && total > size)
        raw = AllocPooled(doc->pool, total);
    if (!raw) {
        // The text is built on the stack, so reporting the failure needs nothing from the pool
        // that has just run short.
        char message[96];
        std::snprintf(message, sizeof message, "%s(%zu) failed: the page needs more memory than it may have", what,
                      size);
        HTMLDoc_Fail(doc, message);
        return nullptr;
    }
    doc->poolBytes += total;
    auto *header = static_cast<BlockHeader *>(raw);
    header->size = size;
    return header + 1;
}

// Zeroed memory is not a valid empty list, since the head of one must point to its tail part;
// every list needs this before it is walked or added to.
void init_lists(HTMLDoc *doc)
{
    NewMinList(&doc->pendingObjects);
    NewMinList(&doc->tableFrames);
    NewMinList(&doc->listStack);
    NewMinList(&doc->fontStack);
    NewMinList(&doc->penCache);
    NewMinList(&doc->externalScripts);
}

// One group change of the view around fn.
template <typename Fn>
void in_group_change(Object *view, Fn fn)
{
    // Taking the work as a function keeps the pair balanced: an early return inside fn, as in
    // HTMLDoc_Detach, still reaches the ExitChange.
    DoMethod(view, MUIM_Group_InitChange);
    fn();
    DoMethod(view, MUIM_Group_ExitChange);
}

void append_pending(HTMLDoc *doc, Object *object)
{
    auto *entry = static_cast<HTMLDocPending *>(l_malloc(doc, sizeof(HTMLDocPending)));
    if (!entry) {
        // The document is over; the object must not leak.
        if (!DoMethod(object, MM_JsGetContext))
            DisposeObject(object);
        return;
    }
    entry->object = object;
    AddTailMinList(&doc->pendingObjects, &entry->node);
}

ULONG pen_spec_color(Object *view, ULONG id, CONST_STRPTR fallback)
{
    return Color_ParsePenSpec(view, Prefs_GetString(id, fallback));
}

}  // namespace

HTMLDoc *HTMLDoc_New()
{
    APTR pool = CreatePool(MEMF_ANY, pool_puddle, pool_threshold);
    if (!pool)
        return nullptr;
    // The record itself lives in the pool but outside the limit's count.
    auto *doc = static_cast<HTMLDoc *>(AllocPooled(pool, sizeof(HTMLDoc)));
    // Lives on the general heap, so deleting the pool does not free it; HTMLDoc_Dispose deletes it
    // separately.
    HTMLTokState *tokenizer = new (std::nothrow) HTMLTokState;
    if (!doc || !tokenizer) {
        delete tokenizer;
        DeletePool(pool);
        return nullptr;
    }
    // The pool is made with MEMF_ANY, so the record holds no defined values before this. Fields
    // not set below rely on the zeros, such as attached and the pool count.
    std::memset(doc, 0, sizeof *doc);
    doc->pool = pool;
    doc->tokenizer = tokenizer;
    doc->memoryLimit = HTMLDOC_MEMORYLIMIT;
    init_lists(doc);
    doc->refreshDelay = -1;
    doc->line = 1;
    doc->currentAlign = LAYOUT_ALIGN_NONE;
    doc->backgroundColor = 0xFFFFFF;
    doc->linkColor = 0x0000CC;
    doc->activeLinkColor = doc->visitedLinkColor = 0xFF1010;
    // Needs the memory limit set first, as pool_take refuses everything while it is 0. The lists
    // must be ready as well, because HTMLDoc_Dispose walks them if this fails.
    doc->textBuffer = static_cast<UBYTE *>(l_malloc(doc, first_text_capacity));
    if (!doc->textBuffer) {
        HTMLDoc_Dispose(doc);
        return nullptr;
    }
    doc->textCapacity = first_text_capacity;
    return doc;
}

void HTMLDoc_SetColorMap(HTMLDoc *doc, ColorMap *colorMap) { doc->colorMap = colorMap; }

void HTMLDoc_Attach(HTMLDoc *doc, Object *view)
{
    // Brings the children of an earlier view back to the pending list, from which the loop below
    // moves them into the new view.
    HTMLDoc_Detach(doc);
    in_group_change(view, [&] {
        while (MinNode *node = RemHeadMinList(&doc->pendingObjects)) {
            auto *entry = reinterpret_cast<HTMLDocPending *>(node);
            DoMethod(view, OM_ADDMEMBER, entry->object);
            // Gives the entry back at once, so changing views does not use up the document's
            // memory limit.
            l_free(doc, entry);
        }
    });
    // A page that gave its own colours keeps them when it moves to another view.
    if (!doc->ownColors) {
        doc->backgroundColor = pen_spec_color(view, PREF_COLOUR_BACKGROUND, "rffffffff,ffffffff,ffffffff");
        doc->textColor = pen_spec_color(view, PREF_COLOUR_TEXT, "r00000000,00000000,00000000");
        doc->linkColor = pen_spec_color(view, PREF_COLOUR_LINK, "r00000000,00000000,cccccccc");
        doc->activeLinkColor = doc->visitedLinkColor =
            pen_spec_color(view, PREF_COLOUR_VISITED, "rffffffff,10101010,10101010");
    }
    doc->attachedView = view;
    doc->attached = TRUE;
}

void HTMLDoc_Detach(HTMLDoc *doc)
{
    if (!doc->attached)
        return;
    Object *view = doc->attachedView;
    in_group_change(view, [&] {
        MinList *children = nullptr;
        if (!GetAttr(MUIA_Group_ChildList, view, reinterpret_cast<IPTR *>(&children)) || !children)
            return;
        APTR state = children->mlh_Head;
        // Steps the walk past the first child, so the loop below starts at the second.
        Object *first = NextObject(&state);
        (void)first;  // the view's own filler stays
        // Collect first: removing while walking would break the walk.
        MinList moved;
        NewMinList(&moved);
        while (Object *child = NextObject(&state)) {
            auto *entry = static_cast<HTMLDocPending *>(l_malloc(doc, sizeof(HTMLDocPending)));
            if (!entry)
                break;
            entry->object = child;
            AddTailMinList(&moved, &entry->node);
        }
        // Each entry moves on to the pending list as it is. No allocation can fail between taking
        // an object out of the view and recording it, and the order is kept.
        while (MinNode *node = RemHeadMinList(&moved)) {
            auto *entry = reinterpret_cast<HTMLDocPending *>(node);
            DoMethod(view, OM_REMMEMBER, entry->object);
            AddTailMinList(&doc->pendingObjects, &entry->node);
        }
    });
    doc->attached = FALSE;
    doc->attachedView = nullptr;
}

// NULL is ignored, so the result of a failed object creation can be passed straight in.
void HTMLDoc_AddObject(HTMLDoc *doc, Object *object)
{
    if (!object)
        return;
    if (doc->attached) {
        Object *view = doc->attachedView;
        in_group_change(view, [&] { DoMethod(view, OM_ADDMEMBER, object); });
    } else {
        append_pending(doc, object);
    }
}

void HTMLDoc_Dispose(HTMLDoc *doc)
{
    if (!doc)
        return;
    // Scripts of other windows may still hold the elements.
    JSGC_BeginForget();
    // Must come before the pending list is emptied: the objects in the view return to that list
    // and are disposed of there.
    HTMLDoc_Detach(doc);
    // The pen cache lies in the pool, so the pens must go back to the colour map while its entries
    // can still be read.
    HTMLDoc_ReleasePens(doc);
    // Only the requests are closed here; the list entries are pool blocks and go with the pool.
    for (MinNode *node = MinListFirst(&doc->externalScripts); node; node = MinListNext(node)) {
        auto *script = reinterpret_cast<ExternalScript *>(node);
        NetRequest_Close(script->request);
        script->request = nullptr;
    }
    while (MinNode *node = RemHeadMinList(&doc->pendingObjects)) {
        Object *object = reinterpret_cast<HTMLDocPending *>(node)->object;
        // Script objects belong to the collector.
        if (!DoMethod(object, MM_JsGetContext))
            DisposeObject(object);
    }
    // The row texts of tables still open are general-heap copies, which deleting the pool would
    // leave behind.
    for (MinNode *node = MinListFirst(&doc->tableFrames); node; node = MinListNext(node)) {
        auto *frame = reinterpret_cast<TableParseState *>(node);
        for (STRPTR text : {frame->rowBgColor, frame->rowBackground, frame->rowVAlign, frame->rowAlign})
            FreeVec(text);
    }
    delete doc->tokenizer;
    // This frees the record itself, so doc must not be used after it. That is why the tokenizer is
    // deleted first.
    DeletePool(doc->pool);
    JSGC_EndForget();
}

APTR HTMLDoc_ElementPool(HTMLDoc *doc) { return doc ? doc->pool : nullptr; }

void HTMLDoc_SetOwner(HTMLDoc *doc, Object *browser, Object *pageView)
{
    doc->browser = browser;
    doc->pageView = pageView;
}

void HTMLDoc_SetMargins(HTMLDoc *doc, LONG left, LONG right, LONG top, LONG bottom)
{
    doc->leftMargin = left;
    doc->rightMargin = right;
    doc->topMargin = top;
    doc->bottomMargin = bottom;
}

// The old copies are freed before the new ones are made, so url must not point to the stored base
// or page URL. Each field gets its own copy, so one can be replaced without the other.
void HTMLDoc_SetBaseURL(HTMLDoc *doc, CONST_STRPTR url)
{
    l_free(doc, doc->baseURL);
    doc->baseURL = l_strdup(doc, url);
    l_free(doc, doc->pageURL);
    doc->pageURL = l_strdup(doc, url);
}

void HTMLDoc_SetDefaultTarget(HTMLDoc *doc, CONST_STRPTR target)
{
    l_free(doc, doc->defaultTarget);
    doc->defaultTarget = l_strdup(doc, target);
}

void HTMLDoc_SetMemoryLimit(HTMLDoc *doc, size_t bytes) { doc->memoryLimit = bytes; }

void HTMLDoc_Fail(HTMLDoc *doc, CONST_STRPTR message)
{
    // Only the first failure is logged. A document whose abort flag was already set for another
    // reason logs nothing.
    if (doc->abort)
        return;
    doc->abort = TRUE;
    ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_ERROR, 0, doc->baseURL, message);
}

APTR l_malloc(HTMLDoc *doc, size_t size) { return pool_take(doc, size, "l_malloc"); }

APTR l_calloc(HTMLDoc *doc, size_t size)
{
    APTR block = pool_take(doc, size, "l_calloc");
    if (block)
        std::memset(block, 0, size);
    return block;
}

// The old block stays until its bytes are copied, so the limit must have room for both: growing
// 1024 bytes to 2048 needs the full 2048 plus a header. A NULL block makes this a plain
// allocation.
APTR l_realloc(HTMLDoc *doc, APTR block, size_t size)
{
    if (size == 0) {
        l_free(doc, block);
        return nullptr;
    }
    APTR grown = pool_take(doc, size, "l_realloc");
    if (!grown)
        return nullptr;
    if (block) {
        size_t old = header_of(block)->size;
        std::memcpy(grown, block, old < size ? old : size);
        l_free(doc, block);
    }
    return grown;
}

STRPTR l_strdup(HTMLDoc *doc, CONST_STRPTR text)
{
    if (!text)
        return nullptr;
    return l_strndup(doc, text, std::strlen(text));
}

// Copies exactly length bytes without stopping at a zero, so text must have that many readable
// bytes.
STRPTR l_strndup(HTMLDoc *doc, CONST_STRPTR text, size_t length)
{
    if (!text)
        return nullptr;
    auto *copy = static_cast<STRPTR>(pool_take(doc, length + 1, "l_strdup"));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

void l_free(HTMLDoc *doc, APTR block)
{
    if (!block)
        return;
    BlockHeader *header = header_of(block);
    // Must equal the total computed in pool_take, since FreePooled needs the size that was
    // allocated and the pool count must fall by what it rose.
    size_t total = header->size + sizeof(BlockHeader);
    doc->poolBytes -= total;
    FreePooled(doc->pool, header, total);
}

// The old string is freed first, so the tag must not carry the field's own string. If the copy
// cannot be allocated, the field stays NULL and no document is ended.
void Tag_ReplaceString(const TagItem *tag, STRPTR *field)
{
    FreeVec(*field);
    *field = nullptr;
    auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
    if (!text)
        return;
    size_t length = std::strlen(text);
    auto *copy = static_cast<STRPTR>(AllocVec(length + 1, MEMF_ANY));
    if (copy) {
        std::memcpy(copy, text, length + 1);
        *field = copy;
    }
}

LONG HTMLDoc_ObtainPen(HTMLDoc *doc, ULONG color)
{
    for (MinNode *node = MinListFirst(&doc->penCache); node; node = MinListNext(node)) {
        auto *entry = reinterpret_cast<PenCacheEntry *>(node);
        if (entry->color == color)
            return entry->pen;
    }
    // Each 8-bit component goes to the top byte of its 32-bit component.
    auto wide = [](ULONG byte) { return byte * 0x01010101u; };
    // The multiplication repeats the byte four times: 0x10 becomes 0x10101010 and 0xFF becomes
    // 0xFFFFFFFF, so full intensity stays full in 32 bits.
    LONG pen = ObtainBestPen(doc->colorMap, wide((color >> 16) & 0xFF), wide((color >> 8) & 0xFF),
                             wide(color & 0xFF), OBP_Precision, PRECISION_EXACT);
    if (pen < 0)
        return fallback_pen;
    auto *entry = static_cast<PenCacheEntry *>(l_malloc(doc, sizeof(PenCacheEntry)));
    if (!entry) {
        // Without a cache entry nothing would release this pen later, so it goes back at once.
        ReleasePen(doc->colorMap, pen);
        return fallback_pen;
    }
    entry->color = color;
    entry->pen = pen;
    AddTailMinList(&doc->penCache, &entry->node);
    return pen;
}

// Empties the cache as it goes, so a second call releases nothing twice. The colour map must still
// be the one the pens were obtained from.
void HTMLDoc_ReleasePens(HTMLDoc *doc)
{
    while (MinNode *node = RemHeadMinList(&doc->penCache)) {
        auto *entry = reinterpret_cast<PenCacheEntry *>(node);
        ReleasePen(doc->colorMap, entry->pen);
        l_free(doc, entry);
    }
}
