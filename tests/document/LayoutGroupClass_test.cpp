// Layout groups as the parse dispatcher fills them: text runs and children
// in document order, the dirty and valid answers, the attributes, and the
// stand-in passes.
#include "document/LayoutGroupClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementClasses.h"
#include "document/Font.h"
#include "include/AppIds.h"
#include "include/NetIds.h"
#include "include/ScriptIds.h"
#include "include/UIIds.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

using element_test::get;
using element_test::make;

// Drives layout groups through their methods and attributes, then reads the results back from the
// item list, the layout boxes and the toolkit's own geometry. The element classes are made before
// each test, since the tests create their objects from them. Items point at the fixture's width
// table instead of holding a copy, so a group must be disposed inside its test. Disposing the
// outermost group ends its children too, which is why the tests dispose separately only the
// elements they never added to a group.
class LayoutGroup : public ::testing::Test {
protected:
    void SetUp() override { element_test::make_classes(); }
    WidthTable widths_{};
    // Passes a pointer and an explicit length, so text with a NUL inside arrives whole. The colour
    // is fixed at 0x102030 so that a test can look for it in the item. Returns the method's own
    // answer, 1 when the text was added.
    IPTR add_text(Object *group, const std::string &text, ULONG style = 0, Object *link = nullptr)
    {
        return DoMethod(group, MM_Layout_AddText, text.data(), SIPTR(text.size()), nullptr, &widths_, 0x102030,
                        style, link);
    }
};

TEST_F(LayoutGroup, ItemsKeepDocumentOrderAndCopies)
{
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, 10);
    ASSERT_NE(group, nullptr);
    // This link plays two parts: it is added as a child below, and it is also given as the link of
    // the text "b".
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "x");
    Object *brk = make(BreakClass_Get(), MA_Break_Kind, 4);
    std::string first = "a ";
    EXPECT_EQ(add_text(group, first), 1u);
    // Overwrites the buffer just handed over. A group that had kept the pointer would show "zz" in
    // the walk below instead of "a ".
    first = "zz";
    EXPECT_EQ(DoMethod(group, MM_Layout_AddObject, link), 1u);
    EXPECT_EQ(add_text(group, "b", LAYOUT_STYLE_BOLD, link), 1u);
    // The direct function must answer as the method does, so one child is added each way.
    EXPECT_EQ(Layout_Group_AddObject(group, brk), 1u);
    // The length 3 is needed: built from the bare literal, the string would end at the NUL and
    // hold only "c".
    EXPECT_EQ(add_text(group, std::string("c\0d", 3)), 1u);

    std::vector<std::string> seen;
    for (const LayoutItem *item = LayoutGroup_FirstItem(group); item; item = LayoutGroup_NextItem(item)) {
        // An item is either a child or a text run, and a null child marks the text. The run is
        // read by its length, because a NUL can be part of it.
        if (item->child)
            seen.push_back(item->child == link ? "[link]" : "[break]");
        else
            seen.push_back(std::string(reinterpret_cast<const char *>(item->text), size_t(item->length)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a ", "[link]", "b", "[break]", std::string("c\0d", 3)}));
    // Two steps from the first item: "a ", then the link, then "b".
    const LayoutItem *bold = LayoutGroup_NextItem(LayoutGroup_NextItem(LayoutGroup_FirstItem(group)));
    EXPECT_EQ(bold->style, LAYOUT_STYLE_BOLD);
    EXPECT_EQ(bold->link, link);
    EXPECT_EQ(bold->colour, 0x102030);
    EXPECT_EQ(bold->widthTable, &widths_);
    const LayoutItem *brkItem = LayoutGroup_NextItem(bold);
    // The item refers to the child's own box, not a copy, so what a layout writes there is seen
    // from both sides. No layout has run yet, hence the flag on the next line.
    EXPECT_EQ(brkItem->childBox, Layout_GetBox(brk));
    EXPECT_TRUE(brkItem->childBox->flags & LAYOUT_FLAG_NEEDSLAYOUT);
    EXPECT_EQ(MUI_ParentOf(brk), group);
    EXPECT_EQ(MUI_ParentOf(link), group);
    DisposeObject(group);  // disposes its children too
}

TEST_F(LayoutGroup, NullObjectIsRefused)
{
    Object *group = make(LayoutGroupClass_Get());
    ASSERT_NE(group, nullptr);
    // A refused child answers 0 and leaves no trace: the item list stays empty and Valid keeps its
    // initial 1.
    EXPECT_EQ(DoMethod(group, MM_Layout_AddObject, nullptr), 0u);
    EXPECT_EQ(LayoutGroup_FirstItem(group), nullptr);
    EXPECT_EQ(get(group, MA_Layout_Valid), 1) << "nothing added";
    DisposeObject(group);
}

TEST_F(LayoutGroup, DirtyUntilPlacedValidUntilTheFirstItem)
{
    Object *group = make(LayoutGroupClass_Get());
    ASSERT_NE(group, nullptr);
    LONG dirty = 0;
    DoMethod(group, MM_Layout_QueryDirty, &dirty);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(get(group, MA_Layout_Valid), 1);
    // The box of a new group asks for layout even though the dirty query answers 0. The two are
    // separate signals: the query tells of added content, the flag of a box not yet placed.
    EXPECT_TRUE(Layout_GetBox(group)->flags & LAYOUT_FLAG_NEEDSLAYOUT);

    add_text(group, "x");
    EXPECT_EQ(DoMethod(group, MM_Layout_QueryDirty, &dirty), 1u);
    EXPECT_EQ(dirty, 1);
    EXPECT_EQ(get(group, MA_Layout_Valid), 0);

    // Measuring comes before placing, with the same sizes for both passes. Placing is what clears
    // the box flag and the added mark.
    Layout_MinMax(group, 200, 100, 200);
    Layout_Place(group, 200, 100, 200);
    EXPECT_FALSE(Layout_GetBox(group)->flags & LAYOUT_FLAG_NEEDSLAYOUT);
    // Put back to 0 because the earlier query left 1 here, which would remain if a clean group
    // does not write at all.
    dirty = 0;
    DoMethod(group, MM_Layout_QueryDirty, &dirty);
    EXPECT_EQ(dirty, 0) << "a completed layout clears the added mark";
    // The parser asks Valid for "nothing added yet": it stays 0.
    EXPECT_EQ(get(group, MA_Layout_Valid), 0);

    // A nested group that got an item makes the outer one dirty.
    Object *inner = make(LayoutGroupClass_Get());
    Layout_Group_AddObject(group, inner);
    // Receiving the inner group made the outer one dirty. Placing it again clears that, so the 1
    // found below can only come from the text added to the inner group.
    Layout_Place(group, 200, 100, 200);
    add_text(inner, "y");
    dirty = 0;
    DoMethod(group, MM_Layout_QueryDirty, &dirty);
    EXPECT_EQ(dirty, 1);
    DisposeObject(group);

    // Elements that are no groups leave the answer alone.
    Object *brk = make(BreakClass_Get(), MA_Break_Kind, 3);
    // 7 is neither of the two answers a group gives, so a write of 0 or 1 would show.
    LONG untouched = 7;
    DoMethod(brk, MM_Layout_QueryDirty, &untouched);
    EXPECT_EQ(untouched, 7);
    DisposeObject(brk);
}

TEST_F(LayoutGroup, AttributesAndTheirAnswers)
{
    std::string width = "50%";
    // Three of these values are not kept as given: the column span 5000 comes back as 1000, the
    // row span 0 as 1, and the button value 0 as 1.
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_Width, width.c_str(), MA_Layout_Height, "20",
                         MA_Layout_TopMargin, 15, MA_Layout_ColSpan, 5000, MA_Layout_RowSpan, 0, MA_Layout_Border, 2,
                         MA_Layout_BgImageURL, "http://example.org/bg.png", MA_Layout_IsButton, 0);
    ASSERT_NE(group, nullptr);
    // Changes the caller's string after creation, to show that the group answers from its own copy
    // of the width text.
    width = "changed";
    IPTR text = 0;
    ASSERT_TRUE(GetAttr(MA_Layout_Width, group, &text));
    EXPECT_STREQ(reinterpret_cast<const char *>(text), "50%");
    EXPECT_EQ(get(group, MA_Layout_TopMargin), 15);
    EXPECT_EQ(get(group, MA_Layout_ColSpan), 1000) << "spans are bounded";
    EXPECT_EQ(get(group, MA_Layout_RowSpan), 1);
    EXPECT_EQ(get(group, MA_Layout_IsButton), 1) << "any value makes it a button";
    EXPECT_EQ(get(group, MA_Layout_Align), -1);
    // -12345 stands for no answer. An unset LineAlign gives none, unlike Align just above, which
    // does answer with its negative value.
    EXPECT_EQ(get(group, MA_Layout_LineAlign), -12345) << "answered only when not negative";
    SetAttrs(group, MA_Layout_LineAlign, 2, TAG_DONE);
    EXPECT_EQ(get(group, MA_Layout_LineAlign), 2);
    EXPECT_EQ(get(group, MA_Layout_ClearLeft, 9), 0) << "answered with 0";
    EXPECT_EQ(get(group, MA_Layout_LeftFloatBottom), -12345) << "never answered";
    EXPECT_EQ(get(group, MA_FormElement_Form), -12345);

    // The background picture address given at creation does not set this flag, but the colour set
    // next does.
    EXPECT_FALSE(Layout_GetBox(group)->flags & LAYOUT_FLAG_OWNBACKGROUND);
    SetAttrs(group, MA_Layout_BgColor, 0xFFFFFF, TAG_DONE);
    EXPECT_TRUE(Layout_GetBox(group)->flags & LAYOUT_FLAG_OWNBACKGROUND);
    LayoutGroupInfo info{};
    ASSERT_TRUE(LayoutGroup_GetInfo(group, &info));
    EXPECT_EQ(info.bgColor, 0xFFFFFF);
    EXPECT_STREQ(info.bgImageURL, "http://example.org/bg.png");
    EXPECT_STREQ(info.heightText, "20");
    Object *brk = make(BreakClass_Get());
    EXPECT_FALSE(LayoutGroup_GetInfo(brk, &info)) << "no group";
    DisposeObject(brk);
    DisposeObject(group);
}

TEST_F(LayoutGroup, PassesReachEveryChild)
{
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, 10, MA_Layout_RightMargin, 10,
                         MA_Layout_TopMargin, 5, MA_Layout_BottomMargin, 5);
    Object *rule = make(RuleClass_Get(), MA_Layout_Width, "50%", MA_Rule_Size, 4);
    Object *brk = make(BreakClass_Get(), MA_Break_Kind, 5, MA_Break_LineHeight, 12);
    Layout_Group_AddObject(group, rule);
    Layout_Group_AddObject(group, brk);
    LayoutBox *box = Layout_MinMax(group, 220, 300, 220);
    ASSERT_EQ(box, Layout_GetBox(group));
    // The margins 10 + 10 are added to a content minimum of 1: a rule sized in per cent and a
    // break demand no more than that.
    EXPECT_EQ(box->minWidth, 1 + 20);
    EXPECT_EQ(box->offeredHeight, 300);
    Layout_Place(group, 220, 300, 220);
    LayoutBox *ruleBox = Layout_GetBox(rule);
    // 220 less the margins 10 + 10 leaves 200, and 50% of that is 100. The 100 left over is split
    // evenly, so the rule starts 50 in from the left margin, at x 60.
    EXPECT_EQ(ruleBox->width, 100) << "half of the width inside the margins";
    EXPECT_EQ(ruleBox->x, 10 + 50) << "a rule centres its line";
    EXPECT_EQ(ruleBox->y, 5);
    EXPECT_EQ(Layout_GetBox(brk)->y, 5 + 4);
    EXPECT_EQ(box->width, 220);
    // Top margin 5, rule 4, the break's line height 12 and bottom margin 5 give 26. The break adds
    // its height below its own y of 9.
    EXPECT_EQ(box->height, 5 + 4 + 12 + 5);
    DisposeObject(group);
}

TEST_F(LayoutGroup, ProtocolMethodsReachNestedElements)
{
    // A page: body, a nested group, a named anchor inside it.
    Object *body = make(LayoutGroupClass_Get());
    Object *inner = make(LayoutGroupClass_Get());
    // Stored with a leading "#" and a capital, yet found below as "chapter2": neither counts in
    // the comparison. The other anchor comes first in the page, so the search must pass a name
    // that does not match and then go down into the nested group.
    Object *anchor = make(LinkAreaClass_Get(), MA_Link_Name, "#Chapter2");
    Object *other = make(LinkAreaClass_Get(), MA_Link_Name, "chapter1");
    Layout_Group_AddObject(body, other);
    Layout_Group_AddObject(body, inner);
    Layout_Group_AddObject(inner, anchor);
    // Set by hand because no layout runs here. The search reports this position.
    Layout_GetBox(anchor)->y = 140;
    LONG y = -1;
    EXPECT_EQ(DoMethod(body, MM_Layout_FindAnchor, "chapter2", &y), 1u);
    EXPECT_EQ(y, 140);
    // A failed search must leave the caller's variable alone, which -1 makes visible.
    y = -1;
    EXPECT_EQ(DoMethod(body, MM_Layout_FindAnchor, "chapter3", &y), 0u);
    EXPECT_EQ(y, -1);
    LONG images = 0, frames = 0, objects = 0;
    DoMethod(body, MM_Layout_CountPending, &images, &frames, &objects);  // nothing loads here
    EXPECT_EQ(images + frames + objects, 0);
    DisposeObject(body);
}

TEST_F(LayoutGroup, TheToolkitLayoutMovesChildrenToTheirBoxes)
{
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_VOffset, 3);
    // Placeholders: children whose boxes nothing but the test sets.
    Object *wide = make(LayoutPlaceholderClass_Get());
    Object *empty = make(LayoutPlaceholderClass_Get());
    Layout_Group_AddObject(group, wide);
    Layout_Group_AddObject(group, empty);
    // Boxes as a container's Place would leave them.
    *Layout_GetBox(wide) = LayoutBox{12, 20, 20000, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    *Layout_GetBox(empty) = LayoutBox{30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    LayoutBox *box = Layout_GetBox(group);
    box->width = 300;
    box->height = 90;
    MUI_RenderInfo ri{};
    ri.mri_Pens = MUI_DefaultPens();
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 5, 6, 300, 90));
    IPTR list = 0;
    ASSERT_TRUE(GetAttr(MUIA_Group_ChildList, group, &list));
    // The filler is the first toolkit child, ahead of the two placeholders, though the test never
    // added it. It sits at the group's corner and measures 1 by 1.
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    Object *filler = NextObject(&state);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(_left(filler), 5);
    EXPECT_EQ(_top(filler), 6);
    EXPECT_EQ(_width(filler), 1);
    EXPECT_EQ(_height(filler), 1);
    EXPECT_EQ(_left(wide), 5 + 12);
    // 6 for the group's top, 3 for the offset and 20 from the box give 29. The filler above stays
    // at 6, so the offset moves the content only.
    EXPECT_EQ(_top(wide), 6 + 3 + 20) << "the content's vertical offset is added";
    EXPECT_EQ(_width(wide), 8192) << "sizes are clamped to the toolkit's range";
    EXPECT_EQ(_height(wide), 7);
    // An empty box still becomes 1 by 1 on the toolkit's side.
    EXPECT_EQ(_width(empty), 1);
    EXPECT_EQ(_height(empty), 1);
    // Ends the layout while the group and the local render info it was laid out with both still
    // exist.
    MUI_Unlayout(group);
    DisposeObject(group);
}

// The toolkit's size pass over a page: the groups answer their hook's fixed
// range without asking the groups inside them, but a toolkit object deep in
// nested groups still gets its own range (controls lay their parts out by
// it); only the outer group gets a filler.
TEST_F(LayoutGroup, TheToolkitSizePassReachesObjectsInsideNestedGroups)
{
    Object *outer = make(LayoutGroupClass_Get());
    Object *cell = make(LayoutGroupClass_Get());
    Object *inner = make(LayoutGroupClass_Get());
    Object *control = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 37, MUIA_FixHeight, 11, TAG_DONE);
    ASSERT_NE(control, nullptr);
    Layout_Group_AddObject(outer, cell);
    Layout_Group_AddObject(cell, inner);
    add_text(inner, "x");
    Layout_Group_AddObject(inner, control);
    MUI_RenderInfo ri{};
    ri.mri_Pens = MUI_DefaultPens();
    ASSERT_TRUE(MUI_LayoutInto(outer, &ri, 0, 0, 300, 90));
    EXPECT_EQ(_minwidth(control), 37);
    EXPECT_EQ(_minheight(control), 11);
    // The control is 37 wide, yet the outer group's minimum stays 1: the range does not follow the
    // content.
    EXPECT_EQ(_minwidth(outer), 1);
    EXPECT_EQ(_defwidth(outer), 512);
    EXPECT_EQ(_maxheight(outer), 10000);
    auto children = [](Object *group) {
        IPTR list = 0;
        GetAttr(MUIA_Group_ChildList, group, &list);
        std::vector<Object *> out;
        // NextObject moves the state on to the next node with each call and returns null at the
        // end of the list, which ends the loop.
        APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
        while (Object *child = NextObject(&state))
            out.push_back(child);
        return out;
    };
    std::vector<Object *> top = children(outer);
    // Stops the test here if the count is off, since the next check indexes the vector.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_NE(top[0], cell) << "the outer group's filler comes first";
    EXPECT_EQ(children(cell), std::vector<Object *>{inner}) << "a group inside a group has no filler";
    // The text "x" is an item of the inner group but no toolkit object, so the control stands
    // alone in this list.
    EXPECT_EQ(children(inner), std::vector<Object *>{control});
    MUI_Unlayout(outer);
    DisposeObject(outer);
}

// Attributes the group does not know itself still reach the toolkit's
// classes below it, at creation and by OM_SET, also beside its own.
TEST_F(LayoutGroup, ToolkitAttributesReachTheClassesBelow)
{
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, 4, MUIA_FixWidth, 55);
    ASSERT_NE(group, nullptr);
    MUI_RenderInfo ri{};
    ri.mri_Pens = MUI_DefaultPens();
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 300, 90));
    // The fixed width replaces the minimum of 1 that a group otherwise answers.
    EXPECT_EQ(_minwidth(group), 55) << "a fixed width given at creation";
    EXPECT_EQ(element_test::get(group, MA_Layout_LeftMargin), 4);
    SetAttrs(group, MA_Layout_TopMargin, 6, MUIA_ShowMe, FALSE, TAG_DONE);
    // Starts as TRUE so that the FALSE below must come from the group's answer.
    IPTR shown = TRUE;
    EXPECT_TRUE(GetAttr(MUIA_ShowMe, group, &shown));
    EXPECT_EQ(shown, IPTR(FALSE)) << "a toolkit attribute set beside the group's own";
    EXPECT_EQ(element_test::get(group, MA_Layout_TopMargin), 6);
    // Sets one of the group's own attributes alone, with no toolkit attribute beside it.
    SetAttrs(group, MA_Layout_RightMargin, 2, TAG_DONE);
    EXPECT_EQ(element_test::get(group, MA_Layout_RightMargin), 2);
    MUI_Unlayout(group);
    DisposeObject(group);
}

// The page engine's identifiers are unique among the program's lists they
// are sent next to.
TEST(DocumentIdentifiers, UniqueAmongTheProgramsLists)
{
    std::vector<IdentifierName> all(std::begin(DocumentId_Names), std::end(DocumentId_Names));
    // Filled with the positions of a clashing pair. They start at 0 so that they are valid indices
    // for the failure message.
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " " << all[second].name;
    // The engine's list was first checked by itself, so a clash inside it is told apart from one
    // with the lists joined here.
    all.insert(all.end(), std::begin(AppId_Names), std::end(AppId_Names));
    all.insert(all.end(), std::begin(NetId_Names), std::end(NetId_Names));
    all.insert(all.end(), std::begin(ScriptId_Names), std::end(ScriptId_Names));
    all.insert(all.end(), std::begin(UIId_Names), std::end(UIId_Names));
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " " << all[second].name;
    EXPECT_STREQ(DocumentId_Name(MM_Layout_Place), "MM_Layout_Place");
    // Ties two identifiers to exact numbers, so a renumbering fails here even when the new values
    // are still unique.
    EXPECT_EQ(ULONG(MA_Layout_Box), 0x851bc765u);
    EXPECT_EQ(ULONG(MM_Layout_AddObject), 0x851bc7a7u);
}

}  // namespace
