// The builder-state helpers of the document record: border shades, the
// font and alignment stacks, and closing tables and BUTTONs.
#include <cstring>
#include <initializer_list>

#include "document/Font.h"
#include "document/HTMLParse_private.h"
#include "platform/exec/Memory.h"

namespace {

// Distance per colour channel between a background and its two border shades.
constexpr LONG shade_step = 90;

FontStackEntry *last_font(MinList *stack)
{
    // On an empty list mlh_TailPred points back into the list header, not at an entry, hence the
    // test first.
    return IsMinListEmpty(stack) ? nullptr : reinterpret_cast<FontStackEntry *>(stack->mlh_TailPred);
}

// Leaves doc->currentFont pointing at a freed entry, so the caller must set it again.
void free_font_stack(HTMLDoc *doc)
{
    while (MinNode *node = RemHeadMinList(&doc->fontStack))
        l_free(doc, node);
}

// Moves every node of from to the tail of to.
void move_list(MinList *from, MinList *to)
{
    while (MinNode *node = RemHeadMinList(from))
        AddTailMinList(to, node);
}

}  // namespace

void HTMLParse_SetBorderShades(ULONG color, HTMLDoc *doc)
{
    ULONG dark = 0, light = 0;
    // Red, green and blue are shifted in from the top, each held within 0..255. For 0xC0C0C0 a
    // channel is 192: 192 - 90 = 102 gives dark 0x666666, and 192 + 90 = 282 is cut to 255, giving
    // light 0xFFFFFF.
    for (int shift = 16; shift >= 0; shift -= 8) {
        LONG c = static_cast<LONG>((color >> shift) & 0xFF);
        LONG d = c - shade_step < 0 ? 0 : c - shade_step;
        LONG l = c + shade_step > 255 ? 255 : c + shade_step;
        dark = dark << 8 | static_cast<ULONG>(d);
        light = light << 8 | static_cast<ULONG>(l);
    }
    // Black cannot get darker nor white lighter; without these two cases one shade would equal the
    // background and vanish.
    if ((color & 0xFFFFFF) == 0)
        dark = 0x252525;
    if ((color & 0xFFFFFF) == 0xFFFFFF)
        light = 0xDDDDDD;
    doc->darkShade = dark;
    doc->lightShade = light;
}

FontStackEntry *HTMLParse_PushFont(HTMLDoc *doc)
{
    auto *entry = static_cast<FontStackEntry *>(l_malloc(doc, sizeof(FontStackEntry)));
    if (!entry)
        return nullptr;
    // The new entry starts as a copy of the current one, so a tag changes just what it names. The
    // copied list links are overwritten by AddTailMinList.
    if (doc->currentFont)
        *entry = *doc->currentFont;
    else
        std::memset(entry, 0, sizeof *entry);
    AddTailMinList(&doc->fontStack, &entry->node);
    doc->currentFont = entry;
    return entry;
}

void HTMLParse_PopFont(HTMLDoc *doc)
{
    FontStackEntry *last = last_font(&doc->fontStack);
    // An entry whose predecessor is the list header is the only one left. Keeping it means surplus
    // end tags cannot leave the document without a font.
    if (!last || last->node.mln_Pred == reinterpret_cast<MinNode *>(&doc->fontStack.mlh_Head))
        return;  // the bottom entry stays
    RemoveMinNode(&last->node);
    l_free(doc, last);
    doc->currentFont = last_font(&doc->fontStack);
}

void HTMLParse_OpenFont(HTMLDoc *doc)
{
    // Face and size must be set in the current entry before this call.
    FontStackEntry *entry = doc->currentFont;
    if (!entry)
        return;
    // The face module may write into the text it splits: hand it a copy.
    size_t length = std::strlen(entry->face);
    STRPTR faces = l_strndup(doc, entry->face, length);
    if (!faces)
        return;
    entry->font = Font_OpenFaceList(faces, entry->size, &entry->widths);
    l_free(doc, faces);
}

void HTMLParse_PushAlign(HTMLDoc *doc, LONG align, ULONG stack)
{
    // The stack keeps the alignment to return to, not the new one: with left current, pushing
    // center stores left, and the pop brings left back.
    if (doc->alignDepth[stack] < HTMLDOC_ALIGNDEPTH)
        doc->alignStacks[stack][doc->alignDepth[stack]++] = doc->currentAlign;
    doc->currentAlign = align;
}

LONG HTMLParse_PopAlign(HTMLDoc *doc, ULONG stack)
{
    // With nothing stored, a stray end tag leaves the alignment alone.
    if (doc->alignDepth[stack] > 0)
        doc->currentAlign = doc->alignStacks[stack][--doc->alignDepth[stack]];
    return doc->currentAlign;
}

void HTMLParse_EndTable(HTMLDoc *doc)
{
    TableParseState *frame = doc->currentTable;
    if (!frame)
        return;
    for (STRPTR *text : {&frame->rowBgColor, &frame->rowBackground, &frame->rowVAlign, &frame->rowAlign}) {
        FreeVec(*text);
        *text = nullptr;
    }
    // Entries still open inside the table are freed first; then those set aside in the frame
    // return, and the current entry becomes the last of them.
    free_font_stack(doc);
    move_list(&frame->fontStack, &doc->fontStack);
    doc->currentFont = last_font(&doc->fontStack);
    while (MinNode *node = RemHeadMinList(&doc->listStack))
        l_free(doc, node);
    move_list(&frame->listStack, &doc->listStack);
    doc->currentList = IsMinListEmpty(&doc->listStack) ? nullptr
                                                       : reinterpret_cast<ListLevel *>(doc->listStack.mlh_TailPred);
    // The depth is counted afresh, since lists left open in the table were dropped without
    // lowering it.
    doc->listDepth = 0;
    for (MinNode *node = MinListFirst(&doc->listStack); node; node = MinListNext(node))
        ++doc->listDepth;
    // The frame is read here for the last time and must outlive this call; both its lists have
    // been emptied by now.
    HTMLParse_CopyBlockState(*frame, *doc);
    RemoveMinNode(&frame->node);
    l_free(doc, frame);
    --doc->tableDepth;
    doc->currentTable = IsMinListEmpty(&doc->tableFrames)
                            ? nullptr
                            : reinterpret_cast<TableParseState *>(doc->tableFrames.mlh_TailPred);
}

void HTMLParse_RestoreContainer(HTMLDoc *doc)
{
    // A null save means no BUTTON is open, so a second call does nothing.
    if (!doc->buttonSave)
        return;
    doc->container = *doc->buttonSave;
    l_free(doc, doc->buttonSave);
    doc->buttonSave = nullptr;
}
