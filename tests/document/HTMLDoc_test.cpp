/*
 * Checks the document object by itself, mostly by calling its functions directly instead of
 * feeding it HTML. Tests that need a document hold it in Doc, which creates it and disposes it at
 * the end of the scope, so they share no document state. They cover the starting values, the
 * alignment and font stacks, the document's own memory, its pens and its copied strings. The last
 * test follows elements from the waiting state into one view, on to another and back out, where
 * the order of attaching, detaching and disposing matters.
 */
#include "document/HTMLDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ErrorLog.h"
#include "document/HTMLParse.h"
#include "document/FillerClass.h"
#include "platform/graphics/ColorMap.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "tests/document/PageHost.h"

namespace {

// The destructor also runs when a failed ASSERT leaves the test early, so the document is disposed
// on that path too.
struct Doc {
    HTMLDoc *doc = HTMLDoc_New();
    ~Doc() { HTMLDoc_Dispose(doc); }
};

TEST(HTMLDoc, NewDocumentIsEmptyAndDetached)
{
    Doc d;
    ASSERT_NE(d.doc, nullptr);
    EXPECT_EQ(d.doc->refreshDelay, -1);
    EXPECT_EQ(d.doc->line, 1);
    EXPECT_EQ(d.doc->textCapacity, 1024u);
    EXPECT_FALSE(d.doc->attached);
    EXPECT_FALSE(d.doc->abort);
    EXPECT_NE(d.doc->tokenizer, nullptr);
}

TEST(HTMLDoc, BorderShades)
{
    struct Case {
        ULONG color, dark, light;
    } cases[] = {
        {0x000000, 0x252525, 0x5A5A5A},
        {0xFFFFFF, 0xA5A5A5, 0xDDDDDD},
        {0x336699, 0x000C3F, 0x8DC0F3},
        {0x010101, 0x000000, 0x5B5B5B},  // no special case
        {0xFF0000, 0xA50000, 0xFF5A5A},
    };
    Doc d;
    for (const Case &c : cases) {
        HTMLParse_SetBorderShades(c.color, d.doc);
        EXPECT_EQ(d.doc->darkShade, c.dark) << std::hex << c.color;
        EXPECT_EQ(d.doc->lightShade, c.light) << std::hex << c.color;
    }
}

TEST(HTMLDoc, AlignmentStackSavesAtMost255)
{
    Doc d;
    // A push saves the alignment in force and then sets the new one. Push i therefore saves (i -
    // 1) % 3, and the first saves LAYOUT_ALIGN_NONE.
    for (LONG i = 0; i < 256; ++i)
        HTMLParse_PushAlign(d.doc, i % 3, HTMLALIGNSTACK_DIV);
    EXPECT_EQ(d.doc->alignDepth[HTMLALIGNSTACK_DIV], 255u);
    EXPECT_EQ(d.doc->currentAlign, 255 % 3);  // the 256th still sets it
    // Its pop returns to the 255th saved value: what the 255th push saved.
    EXPECT_EQ(HTMLParse_PopAlign(d.doc, HTMLALIGNSTACK_DIV), 253 % 3);
    // Only 254 entries are left, so the last 46 pops meet an empty stack; they must leave the
    // alignment at none and the depth at 0 instead of wrapping round.
    for (int i = 0; i < 300; ++i)
        HTMLParse_PopAlign(d.doc, HTMLALIGNSTACK_DIV);
    EXPECT_EQ(d.doc->currentAlign, LAYOUT_ALIGN_NONE);
    EXPECT_EQ(d.doc->alignDepth[HTMLALIGNSTACK_DIV], 0u);
    // The other stacks are apart.
    EXPECT_EQ(d.doc->alignDepth[HTMLALIGNSTACK_P], 0u);
}

TEST(HTMLDoc, FontStackKeepsItsBottomEntry)
{
    Doc d;
    FontStackEntry *bottom = HTMLParse_PushFont(d.doc);
    ASSERT_NE(bottom, nullptr);
    bottom->size = 2;
    bottom->color = 0x123456;
    // A push copies the entry on top, so the new one starts with the same colour, and changing its
    // size leaves the bottom entry alone.
    FontStackEntry *copy = HTMLParse_PushFont(d.doc);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->color, 0x123456u);
    copy->size = 5;
    HTMLParse_PopFont(d.doc);
    EXPECT_EQ(d.doc->currentFont, bottom);
    // These two pops find only the bottom entry, which stays so that currentFont still points to a
    // valid entry.
    HTMLParse_PopFont(d.doc);
    HTMLParse_PopFont(d.doc);
    EXPECT_EQ(d.doc->currentFont, bottom);
    EXPECT_EQ(MinListFirst(&d.doc->fontStack), &bottom->node);
}

TEST(HTMLDoc, PoolBlocksReallocAndFree)
{
    Doc d;
    auto *block = static_cast<char *>(l_malloc(d.doc, 10));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789", 10);
    // Growing may move the block, so only the returned pointer is used from here on; the first 10
    // bytes must have come along.
    auto *grown = static_cast<char *>(l_realloc(d.doc, block, 20000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
    auto *shrunk = static_cast<char *>(l_realloc(d.doc, grown, 4));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "0123", 4), 0);
    // Size 0 frees the block and returns null. That null is no failure, and neither is the one for
    // copying a null string, as the abort check at the end confirms.
    EXPECT_EQ(l_realloc(d.doc, shrunk, 0), nullptr);
    auto *zeros = static_cast<UBYTE *>(l_calloc(d.doc, 64));
    ASSERT_NE(zeros, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(zeros[i], 0);
    STRPTR copy = l_strdup(d.doc, "text");
    EXPECT_STREQ(copy, "text");
    EXPECT_EQ(l_strdup(d.doc, nullptr), nullptr);
    l_free(d.doc, copy);
    l_free(d.doc, nullptr);
    EXPECT_FALSE(d.doc->abort);
}

// Memory a document may not have ends that document with one entry, never
// the program; the others go on.
TEST(HTMLDoc, FailedAllocationEndsTheDocumentOnly)
{
    std::string log = pagehost::LogOf([] {
        Doc small, other;
        // The limit is 64 KiB and each request 1 MiB. The other document makes the same request
        // without that limit, which shows that the limit belongs to one document.
        HTMLDoc_SetMemoryLimit(small.doc, 64 * 1024);
        EXPECT_EQ(l_malloc(small.doc, 1 << 20), nullptr);
        EXPECT_TRUE(small.doc->abort);
        EXPECT_EQ(l_malloc(small.doc, 1 << 20), nullptr);  // a second failure: no second entry
        EXPECT_NE(l_malloc(other.doc, 1 << 20), nullptr);
        EXPECT_FALSE(other.doc->abort);
    });
    EXPECT_NE(log.find("l_malloc"), std::string::npos) << log;
    // The first and the last occurrence are at the same place, so the name is logged exactly once.
    EXPECT_EQ(log.find("l_malloc"), log.rfind("l_malloc")) << log;
    EXPECT_EQ(log.find("0x"), std::string::npos) << "no addresses in the log: " << log;
}

TEST(HTMLDoc, PenCacheObtainsOnePenPerColour)
{
    Doc d;
    ColorMap *map = GetColorMap(256);
    ASSERT_NE(map, nullptr);
    HTMLDoc_SetColorMap(d.doc, map);
    LONG red = HTMLDoc_ObtainPen(d.doc, 0xFF0000);
    EXPECT_GE(red, 0);
    EXPECT_EQ(HTMLDoc_ObtainPen(d.doc, 0xFF0000), red);
    LONG blue = HTMLDoc_ObtainPen(d.doc, 0x0000FF);
    EXPECT_NE(blue, red);
    // The cache has no counter to ask, so the list is walked: three requests for two colours must
    // leave two entries.
    size_t entries = 0;
    for (MinNode *node = MinListFirst(&d.doc->penCache); node; node = MinListNext(node))
        ++entries;
    EXPECT_EQ(entries, 2u);
    // The pens are given back while the colour map they came from still exists; the map is freed
    // after that.
    HTMLDoc_ReleasePens(d.doc);
    EXPECT_TRUE(IsMinListEmpty(&d.doc->penCache));
    FreeColorMap(map);
}

TEST(HTMLDoc, BaseURLAndTargetAreCopies)
{
    Doc d;
    char url[] = "http://a.invalid/";
    HTMLDoc_SetBaseURL(d.doc, url);
    // Changing the caller's buffer after the call shows whether the document kept a copy or just
    // the pointer.
    url[0] = 'X';
    EXPECT_STREQ(d.doc->baseURL, "http://a.invalid/");
    HTMLDoc_SetBaseURL(d.doc, nullptr);
    EXPECT_EQ(d.doc->baseURL, nullptr);
    HTMLDoc_SetDefaultTarget(d.doc, "frame");
    EXPECT_STREQ(d.doc->defaultTarget, "frame");
}

TEST(HTMLDoc, TagReplaceStringFreesTheOldCopy)
{
    STRPTR field = nullptr;
    // Only ti_Data matters here; the tag's own number is left at 0.
    TagItem tag = {0, reinterpret_cast<IPTR>("first")};
    Tag_ReplaceString(&tag, &field);
    EXPECT_STREQ(field, "first");
    tag.ti_Data = reinterpret_cast<IPTR>("second");
    Tag_ReplaceString(&tag, &field);
    EXPECT_STREQ(field, "second");
    // A null string empties the field, which also leaves nothing for the test to free.
    tag.ti_Data = 0;
    Tag_ReplaceString(&tag, &field);
    EXPECT_EQ(field, nullptr);
}

// The children of a group, in order.
std::vector<Object *> children(Object *group)
{
    std::vector<Object *> out;
    MinList *list = nullptr;
    GetAttr(MUIA_Group_ChildList, group, reinterpret_cast<IPTR *>(&list));
    // NextObject moves the state on with each call, so it starts at the list's head in a variable
    // of its own. A group that reports no list gives an empty result.
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *child = state ? NextObject(&state) : nullptr)
        out.push_back(child);
    return out;
}

// Elements made before the view is there wait; attached, they move in, in
// order; moved to another view, the same objects go, the first child (the
// view's filler) of each view stays.
TEST(HTMLDoc, AttachAndDetachMoveTheSameObjectsInOrder)
{
    pagehost::Start();
    Doc d;
    Object *first = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *second = MUI_NewObject("Rectangle.mui", TAG_DONE);
    HTMLDoc_AddObject(d.doc, first);
    HTMLDoc_AddObject(d.doc, second);
    // Each view gets a filler as its first child, because attaching and detaching count on that
    // child being there and leave it in place.
    Object *fillerA = NewObject(FillerClass_Get()->mcc_Class, nullptr, TAG_DONE);
    Object *fillerB = NewObject(FillerClass_Get()->mcc_Class, nullptr, TAG_DONE);
    Object *viewA = MUI_NewObject("Group.mui", MUIA_Group_Child, fillerA, TAG_DONE);
    Object *viewB = MUI_NewObject("Group.mui", MUIA_Group_Child, fillerB, TAG_DONE);
    ASSERT_TRUE(first && second && viewA && viewB);

    HTMLDoc_Attach(d.doc, viewA);
    EXPECT_TRUE(d.doc->attached);
    EXPECT_EQ(children(viewA), (std::vector<Object *>{fillerA, first, second}));
    Object *third = MUI_NewObject("Rectangle.mui", TAG_DONE);
    HTMLDoc_AddObject(d.doc, third);
    EXPECT_EQ(children(viewA), (std::vector<Object *>{fillerA, first, second, third}));

    // There is no detach before this call: attaching to a second view takes the elements out of
    // the first by itself.
    HTMLDoc_Attach(d.doc, viewB);
    EXPECT_EQ(children(viewA), (std::vector<Object *>{fillerA}));
    EXPECT_EQ(children(viewB), (std::vector<Object *>{fillerB, first, second, third}));

    // Has to come before the views are disposed, because a group disposes its children with it and
    // the document would be left with dead objects.
    HTMLDoc_Detach(d.doc);
    EXPECT_FALSE(d.doc->attached);
    EXPECT_EQ(children(viewB), (std::vector<Object *>{fillerB}));
    DisposeObject(viewA);
    DisposeObject(viewB);
    // The pending objects go with the document.
}

}  // namespace
