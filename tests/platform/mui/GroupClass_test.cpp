/*
 * Tests the toolkit's group and area objects by building small object trees, laying them out into
 * a fixed rectangle and checking the resulting boxes, size limits and state flags. Children come
 * from the box helper, which records how often each was laid out or drawn, and a fixture supplies
 * the render info, so no window is opened here. The usual path is to create the children, pass
 * them to a group that then owns them, lay the tree out, check, and dispose the top object. Later
 * tests change a tree that is already laid out and check that layout runs once per completed
 * change and that showing, membership, notifications and unknown methods follow.
 */
#include "platform/mui/GroupClass.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "MUITestClasses.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

using mui_test::box;
using mui_test::box_data;
using Box4 = std::array<LONG, 4>;

// Returns the outer box as left, top, width, height, frame and inner spacing included. The content
// edges come from _mleft and its relatives instead.
Box4 box_of(Object *obj) { return {_left(obj), _top(obj), _width(obj), _height(obj)}; }

// The test framework builds a new fixture for each test, so the render info is never shared
// between tests. It must outlive the objects laid out with it, which holds because each test
// disposes its tree before it ends.
struct Headless : ::testing::Test {
    MUI_RenderInfo ri{};
    Headless() { ri.mri_Pens = MUI_DefaultPens(); }
};

TEST_F(Headless, HorizontalRowSharesByWeightAndCentresAcross)
{
    // The first four arguments of box are minimum width, minimum height, maximum width and maximum
    // height; further ones are attribute tags.
    Object *a = box(20, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *b = box(20, 10, 50, 20);
    Object *c = box(30, 10, MUI_MAXMAX, MUI_MAXMAX, MUIA_HorizWeight, 0);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 4, MUIA_Group_Child, a,
                                  MUIA_Group_Child, b, MUIA_Group_Child, c, TAG_DONE);
    ASSERT_NE(group, nullptr);
    // Of the 300 columns, 8 go to the two gaps and 30 to c. An equal split of the other 262 would
    // give b 131, but b stops at 50, so its surplus goes to a: 262 - 50 = 212.
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 10, 20, 300, 50));
    EXPECT_EQ(_minwidth(group), 20 + 20 + 30 + 8);
    EXPECT_EQ(_minheight(group), 10);
    // One child without a limit is enough to leave the whole row without one, even though b is
    // capped.
    EXPECT_EQ(_maxwidth(group), MUI_MAXMAX);
    EXPECT_EQ(box_of(a), (Box4{10, 20, 212, 50}));
    EXPECT_EQ(box_of(b), (Box4{226, 35, 50, 20}));  // capped at 50, centred in 50 rows
    EXPECT_EQ(box_of(c), (Box4{280, 20, 30, 50}));  // weight 0 keeps its minimum
    // Undoes the setup as well as the placement, hence the cleared MADF_SETUP. The children still
    // belong to the group and are freed with it.
    MUI_Unlayout(group);
    EXPECT_FALSE(_flags(a) & MADF_SETUP);
    MUI_DisposeObject(group);
}

TEST_F(Headless, LayoutTables)
{
    // Each case: the group's tags, its children (min w, h, max w, h,
    // weight), the rectangle, and the boxes expected (window coordinates).
    struct Child {
        LONG minW, minH, maxW, maxH, weight;
    };
    // One row of the table. The entry expect[i] belongs to children[i], so both lists need the
    // same length: the loop below indexes expect by the number of children.
    struct Case {
        const char *name;
        std::vector<TagItem> tags;
        std::vector<Child> children;
        Box4 rect;
        std::vector<Box4> expect;
        Box4 range;  // the group's min width, min height, max width, max height
    };
    const LONG M = MUI_MAXMAX;
    const Case cases[] = {
        {"vertical column in a group frame",
         {{MUIA_Frame, MUIV_Frame_Group}, {MUIA_Group_Spacing, 2}},
         {{10, 10, M, M, 100}, {10, 20, M, 20, 100}},
         {0, 0, 100, 62},
         // inner box 6,5 .. 88 x 52: 52 - 2 = 50 -> fixed 20, the rest 30
         {{6, 5, 88, 30}, {6, 37, 88, 20}},
         {10 + 12, 10 + 20 + 2 + 10, M, M}},
        {"explicit inner spacing",
         {{MUIA_InnerLeft, 1}, {MUIA_InnerRight, 2}, {MUIA_InnerTop, 3}, {MUIA_InnerBottom, 4}},
         {{10, 10, M, M, 100}},
         {0, 0, 50, 50},
         {{1, 3, 47, 43}},
         {13, 17, M, M}},
        {"two columns",
         {{MUIA_Group_Columns, 2}, {MUIA_Group_Spacing, 0}},
         {{10, 10, M, M, 100}, {30, 10, M, M, 300}, {10, 20, M, M, 100}, {10, 10, 10, 10, 100}},
         {0, 0, 200, 100},
         // columns and rows take their largest weights: 100 : 300 both ways
         {{0, 0, 50, 75}, {50, 0, 150, 75}, {0, 75, 50, 25}, {120, 82, 10, 10}},
         {40, 30, M, M}},
        {"same width",
         {{MUIA_Group_Horiz, TRUE}, {MUIA_Group_SameWidth, TRUE}, {MUIA_Group_Spacing, 1}},
         {{10, 10, M, M, 100}, {30, 10, M, M, 100}, {20, 10, M, M, 100}},
         {0, 0, 92, 10},
         {{0, 0, 30, 10}, {31, 0, 30, 10}, {62, 0, 30, 10}},
         {92, 10, M, M}},
        {"too small: minimum sizes overflow",
         {{MUIA_Group_Horiz, TRUE}, {MUIA_Group_Spacing, 0}},
         {{40, 10, M, M, 100}, {40, 10, M, M, 100}},
         {0, 0, 50, 10},
         {{0, 0, 40, 10}, {40, 0, 40, 10}},
         {80, 10, M, M}},
        {"too large: fixed children centred",
         {{MUIA_Group_Horiz, TRUE}, {MUIA_Group_Spacing, 0}},
         {{10, 10, 10, 10, 100}, {10, 10, 10, 10, 100}},
         {0, 0, 100, 30},
         {{40, 10, 10, 10}, {50, 10, 10, 10}},
         {20, 10, 20, 10}},
        {"page mode overlays",
         {{MUIA_Group_PageMode, TRUE}},
         {{10, 40, M, M, 100}, {30, 10, 30, 10, 100}},
         {0, 0, 100, 50},
         {{0, 0, 100, 50}, {35, 20, 30, 10}},
         {30, 40, M, M}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and shared, so each case extends its own copy with one
        // MUIA_Group_Child tag per child. The closing TAG_DONE has to come last, and tags.data()
        // may be taken only after the final push_back, which can move the storage.
        std::vector<TagItem> tags = c.tags;
        std::vector<Object *> children;
        for (const Child &child : c.children) {
            // MUIA_Weight sets the weight for both directions, which the two-column case relies
            // on. Its rows weigh 300 and 100, so 100 rows split into 75 and 25; the fixed 10 x 10
            // child is then centred in its cell at 50 + 140 / 2 = 120 and 75 + 15 / 2 = 82,
            // rounded down.
            children.push_back(box(child.minW, child.minH, child.maxW, child.maxH, MUIA_Weight, child.weight));
            tags.push_back({MUIA_Group_Child, reinterpret_cast<IPTR>(children.back())});
        }
        tags.push_back({TAG_DONE, 0});
        Object *group = MUI_NewObjectA("Group.mui", tags.data());
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(group, &ri, c.rect[0], c.rect[1], c.rect[2], c.rect[3]));
        // The range includes frame, inner spacing and gaps. Page mode takes the largest minimum in
        // each direction instead of a sum: children of 10 x 40 and 30 x 10 need 30 x 40.
        EXPECT_EQ((Box4{_minwidth(group), _minheight(group), _maxwidth(group), _maxheight(group)}), c.range);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(box_of(children[i]), c.expect[i]) << "child " << i;
        MUI_Unlayout(group);
        MUI_DisposeObject(group);
    }
}

// Boxes are in window coordinates at every depth. The row starts at 100 and its inner left spacing
// of 5 puts x at 105; y is fixed at 20 wide, so x gets 60 - 5 - 20 = 35, and y is centred in the
// 50 rows at 200 + 20.
TEST_F(Headless, NestedGroupsPlaceRelativeToTheirParent)
{
    Object *x = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *y = box(20, 10, 20, 10);
    Object *z = box(10, 30, MUI_MAXMAX, MUI_MAXMAX);
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 5,
                                MUIA_Group_Child, x, MUIA_Group_Child, y, TAG_DONE);
    Object *column = MUI_NewObject("Group.mui", MUIA_Group_Spacing, 0, MUIA_Group_Child, row, MUIA_Group_Child, z,
                                   TAG_DONE);
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(column, &ri, 100, 200, 60, 100));
    EXPECT_EQ(_minwidth(row), 5 + 10 + 20);
    EXPECT_EQ(_minheight(column), 10 + 30);
    // Both rows can grow; equal weights share the 100 rows.
    EXPECT_EQ(box_of(row), (Box4{100, 200, 60, 50}));
    EXPECT_EQ(box_of(x), (Box4{105, 200, 35, 50}));
    EXPECT_EQ(box_of(y), (Box4{140, 220, 20, 10}));
    EXPECT_EQ(box_of(z), (Box4{100, 250, 60, 50}));
    EXPECT_EQ(_mleft(row), 105);
    // Right and bottom edges are inclusive: 100 + 60 - 1 = 159, and likewise 250 + 50 - 1 = 299
    // for z.
    EXPECT_EQ(_mright(row), 159);
    EXPECT_EQ(_mbottom(z), 299);
    MUI_DisposeObject(column);
}

TEST_F(Headless, ShowMeFalseTakesNoRoom)
{
    Object *a = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *b = box(10, 10, MUI_MAXMAX, MUI_MAXMAX, MUIA_ShowMe, FALSE);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, a, MUIA_Group_Child, b,
                                  TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 100, 10));
    // The hidden child costs neither width nor a gap, so a gets the full 100 columns.
    EXPECT_EQ(box_of(a), (Box4{0, 0, 100, 10}));
    EXPECT_FALSE(_flags(b) & MADF_SHOWN);
    SetAttrs(b, MUIA_ShowMe, TRUE, TAG_DONE);
    // An empty change bracket lays the group out again with b counted. The default gap of 4 leaves
    // 96 columns, 48 for each child.
    DoMethod(group, MUIM_Group_InitChange);
    DoMethod(group, MUIM_Group_ExitChange);
    EXPECT_EQ(box_of(a), (Box4{0, 0, 48, 10}));
    EXPECT_EQ(box_of(b), (Box4{52, 0, 48, 10}));
    EXPECT_TRUE(_flags(b) & MADF_SHOWN);
    MUI_DisposeObject(group);
}

TEST_F(Headless, PagesShowOnlyTheActivePage)
{
    Object *p0 = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *p1 = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *p2 = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *pages = MUI_NewObject("Group.mui", MUIA_Group_PageMode, TRUE, MUIA_Group_ActivePage, 1, MUIA_Group_Child,
                                  p0, MUIA_Group_Child, p1, MUIA_Group_Child, p2, TAG_DONE);
    // The follower is not a member of the group. It only stores the values the notification sends,
    // so it is disposed on its own.
    Object *follower = box(0, 0, 0, 0);
    ASSERT_TRUE(pages && follower);
    // The 3 counts the words of the method to send: MUIM_Set, the attribute and the value.
    // MUIV_TriggerValue is replaced by the new attribute value when the notification fires.
    DoMethod(pages, MUIM_Notify, MUIA_Group_ActivePage, MUIV_EveryTime, follower, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    ASSERT_TRUE(MUI_LayoutInto(pages, &ri, 0, 0, 40, 40));
    EXPECT_FALSE(_flags(p0) & MADF_SHOWN);
    EXPECT_TRUE(_flags(p1) & MADF_SHOWN);
    MUI_Redraw(pages, MADF_DRAWOBJECT);
    // A count of exactly 1 also shows that the layout before it did not draw the page.
    EXPECT_EQ(box_data(p1)->draws, 1);
    EXPECT_EQ(box_data(p0)->draws, 0);

    struct Step {
        IPTR set;
        IPTR page;
    };
    // The steps run in sequence, each from the page the last one left, starting at page 1. Next
    // and Prev stop at the ends, while Advance wraps from 2 to 0. The number 7 is past the last
    // page and leaves page 2 active.
    const Step steps[] = {{MUIV_Group_ActivePage_Next, 2}, {MUIV_Group_ActivePage_Next, 2},
                          {MUIV_Group_ActivePage_Advance, 0}, {MUIV_Group_ActivePage_Prev, 0},
                          {MUIV_Group_ActivePage_Last, 2}, {7, 2}, {MUIV_Group_ActivePage_First, 0}};
    for (const Step &step : steps) {
        SetAttrs(pages, MUIA_Group_ActivePage, step.set, TAG_DONE);
        // Starts at 99, which is no valid page, so a GetAttr that writes nothing fails the
        // comparison.
        IPTR page = 99, told = 99;
        GetAttr(MUIA_Group_ActivePage, pages, &page);
        GetAttr(MUIA_UserData, follower, &told);
        EXPECT_EQ(page, step.page);
        EXPECT_EQ(told, step.page);  // notifications see the page number
        Object *shown[] = {p0, p1, p2};
        for (IPTR i = 0; i < 3; ++i)
            EXPECT_EQ((_flags(shown[i]) & MADF_SHOWN) != 0, i == step.page);
    }
    MUI_DisposeObject(follower);
    MUI_DisposeObject(pages);
}

// Shared between a test and layout_hook through h_Data. The hook counts its calls here, and the
// test sets changeInLayout to have the next layout ask for another one.
struct HookLog {
    int minmax = 0;
    int layouts = 0;
    Object *group = nullptr;
    bool changeInLayout = false;
};

// Serves both requests of a layout hook, told apart by lm_Type: first the size limits, then the
// placement. Any other type is answered with MUILM_UNKNOWN.
IPTR layout_hook(Hook *hook, APTR object, APTR message)
{
    auto log = static_cast<HookLog *>(hook->h_Data);
    auto lm = static_cast<MUI_LayoutMsg *>(message);
    if (lm->lm_Type == MUILM_MINMAX) {
        ++log->minmax;
        // The order is minimum, maximum, then default size. These are limits for the content only;
        // the group adds its inner spacing, so a width of 1 is reported as 1 + 2 = 3.
        lm->lm_MinMax = {1, 1, MUI_MAXMAX, MUI_MAXMAX, 512, 512};
        return TRUE;
    }
    if (lm->lm_Type != MUILM_LAYOUT)
        return MUILM_UNKNOWN;
    ++log->layouts;
    // Children in a diagonal, each at its minimum size.
    APTR state = lm->lm_Children->mlh_Head;
    LONG x = 0, y = 0;
    // NextObject returns the current child and advances state, ending the loop with null after the
    // last one.
    while (Object *child = NextObject(&state)) {
        // Positions are relative to the group's content area. With the group at 10, 10 and inner
        // spacing 2 and 3, the second child's 30, 20 becomes 42, 33 in the window.
        MUI_Layout(child, x, y, _minwidth(child), _minheight(child), 0);
        x += _minwidth(child);
        y += _minheight(child);
    }
    // Reports the size really used, which MUI_GroupLayoutSize later hands back. For children of 30
    // x 20 and 40 x 10 that is 70 x 30.
    lm->lm_Layout.Width = x;
    lm->lm_Layout.Height = y;
    // The flag must be cleared before the change is requested, otherwise the deferred layout would
    // find it set and request yet another one.
    if (log->changeInLayout) {
        // A change asked for during the layout runs after it, once.
        log->changeInLayout = false;
        DoMethod(static_cast<Object *>(object), MUIM_Group_InitChange);
        DoMethod(static_cast<Object *>(object), MUIM_Group_ExitChange);
    }
    return TRUE;
}

TEST_F(Headless, LayoutHookPlacesChildrenAndReportsItsSize)
{
    HookLog log;
    // The group refers to this hook and its log for as long as it can be laid out, so both must
    // outlive it.
    Hook hook{layout_hook, &log};
    Object *a = box(30, 20, 30, 20);
    Object *b = box(40, 10, 40, 10);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_LayoutHook, &hook, MUIA_InnerLeft, 2, MUIA_InnerTop, 3,
                                  MUIA_Group_Child, a, MUIA_Group_Child, b, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 10, 10, 300, 200));
    EXPECT_EQ(log.minmax, 1);
    EXPECT_EQ(log.layouts, 1);
    EXPECT_EQ(_minwidth(group), 1 + 2);
    EXPECT_EQ(_defwidth(group), 512 + 2);
    EXPECT_EQ(box_of(a), (Box4{12, 13, 30, 20}));
    EXPECT_EQ(box_of(b), (Box4{42, 33, 40, 10}));
    LONG width = 0, height = 0;
    MUI_GroupLayoutSize(group, &width, &height);
    EXPECT_EQ(width, 70);
    EXPECT_EQ(height, 30);

    log.changeInLayout = true;
    DoMethod(group, MUIM_Group_InitChange);
    DoMethod(group, MUIM_Group_ExitChange);
    EXPECT_EQ(log.layouts, 3);  // the change, then the deferred one
    MUI_DisposeObject(group);
}

// Change brackets nest, within one group and between a group and its parent. Layout waits until
// the outermost bracket closes, however many members were added inside.
TEST_F(Headless, NestedChangesLayOutOnceAtTheOutermostEnd)
{
    Object *keep = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *inner = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, keep, TAG_DONE);
    Object *outer = MUI_NewObject("Group.mui", MUIA_Group_Child, inner, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(outer, &ri, 0, 0, 200, 100));
    // Later counts are compared with this base, so the number of layouts the first MUI_LayoutInto
    // needs does not matter.
    int base = box_data(keep)->layouts;

    DoMethod(outer, MUIM_Group_InitChange);
    DoMethod(inner, MUIM_Group_InitChange);
    DoMethod(inner, MUIM_Group_InitChange);
    Object *added = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    DoMethod(inner, OM_ADDMEMBER, added);
    EXPECT_TRUE(_flags(added) & MADF_SETUP);  // set up at once, laid out later
    DoMethod(inner, MUIM_Group_ExitChange);
    DoMethod(inner, MUIM_Group_ExitChange);
    DoMethod(outer, OM_ADDMEMBER, box(10, 10, MUI_MAXMAX, MUI_MAXMAX));
    // Both inner brackets are closed by now, but the outer one is still open, so nothing has been
    // laid out yet.
    EXPECT_EQ(box_data(keep)->layouts, base);
    DoMethod(outer, MUIM_Group_ExitChange);
    EXPECT_EQ(box_data(keep)->layouts, base + 1);
    // The outer column splits 100 - 4 rows into 48 and 48, and the inner row splits 200 - 4
    // columns into 98 and 98.
    EXPECT_EQ(box_of(keep), (Box4{0, 0, 98, 48}));
    EXPECT_EQ(box_of(added), (Box4{102, 0, 98, 48}));
    EXPECT_TRUE(_flags(added) & MADF_SHOWN);

    // An unbalanced end is refused; ExitChange2 without flag and without a
    // member change does not lay out.
    EXPECT_FALSE(DoMethod(inner, MUIM_Group_ExitChange));
    DoMethod(inner, MUIM_Group_InitChange);
    DoMethod(inner, MUIM_Group_ExitChange2, 0);
    EXPECT_EQ(box_data(keep)->layouts, base + 1);
    DoMethod(inner, MUIM_Group_InitChange);
    DoMethod(inner, MUIM_Group_ExitChange2, 1);
    EXPECT_EQ(box_data(keep)->layouts, base + 2);
    MUI_DisposeObject(outer);
}

TEST_F(Headless, MembersComeAndGoWhileLaidOut)
{
    Object *a = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *b = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, a,
                                  TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 100, 10));
    // Without a change bracket, adding a member to a group that is laid out places the children
    // again at once.
    EXPECT_TRUE(DoMethod(group, MUIM_Group_AddHead, b));
    EXPECT_EQ(box_of(b), (Box4{0, 0, 50, 10}));
    EXPECT_EQ(box_of(a), (Box4{50, 0, 50, 10}));
    EXPECT_FALSE(DoMethod(group, OM_ADDMEMBER, b));  // already a member

    Object *c = box(10, 10, MUI_MAXMAX, MUI_MAXMAX);
    // Inserts c behind b, giving b, c, a.
    EXPECT_TRUE(DoMethod(group, MUIM_Group_Insert, c, b));
    Object *order[] = {a, c, nullptr};
    // The null ends the list of names. Members that are not named go behind the named ones, so b,
    // c, a becomes a, c, b.
    DoMethod(group, MUIM_Group_Sort, order[0], order[1], order[2]);
    std::vector<Object *> seen;
    MinList *list = nullptr;
    GetAttr(MUIA_Group_ChildList, group, reinterpret_cast<IPTR *>(&list));
    APTR state = list->mlh_Head;
    while (Object *child = NextObject(&state))
        seen.push_back(child);
    EXPECT_EQ(seen, (std::vector<Object *>{a, c, b}));
    // 100 columns do not divide by three, and the spare one goes to the first child.
    EXPECT_EQ(_left(b), 67);  // 34 + 33 + 33

    EXPECT_TRUE(DoMethod(group, OM_REMMEMBER, a));
    EXPECT_FALSE(_flags(a) & (MADF_SETUP | MADF_SHOWN));
    // Starts at a non-zero value so that the zero checked below must have been written by GetAttr.
    IPTR parent = 1;
    GetAttr(MUIA_Parent, a, &parent);
    EXPECT_EQ(parent, 0u);
    EXPECT_EQ(box_of(c), (Box4{0, 0, 50, 10}));
    EXPECT_FALSE(DoMethod(group, OM_REMMEMBER, a));
    // A removed member belongs to the caller again, so the group's disposal no longer covers it.
    MUI_DisposeObject(a);
    MUI_DisposeObject(group);
}

// A null child makes the creation fail as a whole. The group takes over even b, which follows the
// null in the tag list, so the object count returns to its start and neither child may be disposed
// afterwards.
TEST_F(Headless, AFailedChildFailsTheGroupAndFreesTheOthers)
{
    ULONG before = Intuition_ObjectCount();
    Object *a = box(1, 1, 1, 1);
    Object *b = box(1, 1, 1, 1);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Child, a, MUIA_Group_Child, nullptr, MUIA_Group_Child, b,
                                  TAG_DONE);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(Intuition_ObjectCount(), before);
}

constexpr IPTR MM_Probe = 0x851b7001;  // a program method, unknown to the toolkit

// Dispatcher of the probe class. MM_Probe is answered here without asking the superclass;
// everything else goes on to it.
IPTR probe_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Probe) {
        // The message is an array of words: the method id first, then the pointer to the caller's
        // counter.
        auto words = reinterpret_cast<IPTR *>(msg);
        ++*reinterpret_cast<int *>(words[1]);
        // Returning the object itself gives each child a distinct, non-zero answer, so the test
        // can tell whose result came back.
        return reinterpret_cast<IPTR>(obj);
    }
    if (msg->MethodID == MUIM_GoActive)
        ADD_FAILURE() << "toolkit methods are not handed to children";
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Headless, UnknownMethodsReachEveryChildAndDisabledSpreads)
{
    MUI_CustomClass *probe = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, probe_dispatch);
    Object *a = NewObject(probe->mcc_Class, nullptr, TAG_DONE);
    Object *b = NewObject(probe->mcc_Class, nullptr, TAG_DONE);
    Object *inner = MUI_NewObject("Group.mui", MUIA_Group_Child, b, TAG_DONE);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Child, a, MUIA_Group_Child, inner, TAG_DONE);
    int calls = 0;
    EXPECT_EQ(DoMethod(group, MM_Probe, &calls), reinterpret_cast<IPTR>(a));  // the first answer
    // Two calls mean the broadcast went on after the first non-zero answer and passed through the
    // inner group to b.
    EXPECT_EQ(calls, 2);
    // Needs no check here, since the dispatcher itself records a failure if this reaches a child.
    DoMethod(group, MUIM_GoActive);
    SetAttrs(group, MUIA_Disabled, TRUE, TAG_DONE);
    IPTR disabled = 0;
    GetAttr(MUIA_Disabled, b, &disabled);
    EXPECT_TRUE(disabled);
    MUI_DisposeObject(group);
    // The class can be deleted only once no object of it is left, so the group must be disposed
    // first.
    EXPECT_TRUE(MUI_DeleteCustomClass(probe));
}

TEST_F(Headless, AreaAttributesAndStateBits)
{
    // MUIA_FixWidth replaces both width limits of the box, while MUIA_MaxHeight lowers only the
    // upper height limit from 100 to 20. Frame and inner spacing are added on top: 2 * (1 + 4) =
    // 10 across and 2 * (1 + 2) = 6 down.
    Object *obj = box(10, 10, 100, 100, MUIA_Frame, MUIV_Frame_Button, MUIA_FixWidth, 40, MUIA_MaxHeight, 20,
                      MUIA_InputMode, MUIV_InputMode_Toggle, MUIA_Selected, TRUE, MUIA_CycleChain, 1);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(obj, &ri, 0, 0, 200, 200));
    // Button frame: 1 pixel, inner 4/4/2/2.
    EXPECT_EQ(_minwidth(obj), 40 + 10);
    EXPECT_EQ(_maxwidth(obj), 40 + 10);
    EXPECT_EQ(_minheight(obj), 10 + 6);
    EXPECT_EQ(_maxheight(obj), 20 + 6);
    EXPECT_EQ(_mleft(obj), 5);
    EXPECT_EQ(_mtop(obj), 3);
    EXPECT_TRUE(_flags(obj) & MADF_SELECTED);
    EXPECT_TRUE(_flags(obj) & MADF_CYCLECHAIN);
    struct Attr {
        IPTR attr;
        IPTR expect;
    };
    // The width is 200, not the maximum of 50: the top object takes the rectangle it is given. The
    // weight was never set, so 100 is the default.
    const Attr attrs[] = {{MUIA_InputMode, MUIV_InputMode_Toggle}, {MUIA_Selected, TRUE}, {MUIA_Pressed, FALSE},
                          {MUIA_InnerLeft, 4}, {MUIA_InnerTop, 2}, {MUIA_Frame, MUIV_Frame_Button},
                          {MUIA_Width, 200}, {MUIA_Weight, 100}};
    for (const Attr &a : attrs) {
        // An arbitrary start value that none of the attributes is expected to have.
        IPTR value = 12345;
        EXPECT_TRUE(GetAttr(a.attr, obj, &value)) << MUI_IdentifierName(a.attr);
        EXPECT_EQ(value, a.expect) << MUI_IdentifierName(a.attr);
    }
    SetAttrs(obj, MUIA_Selected, FALSE, MUIA_Pressed, TRUE, MUIA_Disabled, TRUE, TAG_DONE);
    // The mask leaves out unrelated bits such as the cycle chain and setup flags, so only the
    // three attributes just set are compared.
    EXPECT_EQ(_flags(obj) & (MADF_SELECTED | MADF_PRESSED | MADF_DISABLED), MADF_PRESSED | MADF_DISABLED);
    // 0x80 is the program's own bit; the toolkit never touches it.
    _flags(obj) |= 0x80;
    SetAttrs(obj, MUIA_Selected, TRUE, TAG_DONE);
    EXPECT_TRUE(_flags(obj) & 0x80);
    MUI_DisposeObject(obj);
}

}  // namespace
