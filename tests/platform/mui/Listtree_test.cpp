// Listtree.mcc: inserting at places, branches opening and closing (rows
// shown), active node with notification, rename, remove with children,
// walking and finding; moving nodes, and dragging them in a headless
// window onto branches and between rows.

#include "platform/mui/ListtreeClass.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"

namespace {

using Node = MUIS_Listtree_TreeNode;

// Nodes go into attributes and method arguments as IPTR words, in the same slots that otherwise
// hold special values such as MUIV_Listtree_Root.
IPTR w(Node *node) { return reinterpret_cast<IPTR>(node); }

// The prev argument is either one of the MUIV_Listtree_Insert places or a node to insert after.
// The result is null when the parent is not a branch.
Node *insert(Object *tree, const char *name, IPTR parent, IPTR prev, IPTR flags = 0, APTR user = nullptr)
{
    return reinterpret_cast<Node *>(DoMethod(tree, MUIM_Listtree_Insert, name, user, parent, prev, flags));
}

// The shown rows' names, each after its depth's indent.
std::string rows(Object *tree)
{
    std::string out;
    IPTR count = 0;
    // The list's entry count covers only rows on display, so the children of a closed branch do
    // not appear in the result.
    GetAttr(MUIA_List_Entries, tree, &count);
    for (IPTR i = 0; i < count; ++i) {
        APTR entry = nullptr;
        DoMethod(tree, MUIM_List_GetEntry, i, &entry);
        out += out.empty() ? "" : ",";
        out += static_cast<Node *>(entry)->tn_Name;
    }
    return out;
}

IPTR get_word(Object *obj, IPTR attr)
{
    // Starting from 0 gives a defined result even if the attribute is not answered.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

Node *active(Object *tree)
{
    IPTR value = 0;
    GetAttr(MUIA_Listtree_Active, tree, &value);
    return reinterpret_cast<Node *>(value);
}

// The whole tree: "name(children)" at every level.
std::string shape(Object *tree, IPTR branch = MUIV_Listtree_Root)
{
    std::string out;
    // GetEntry with a position answers null past the last child, which ends the loop; the limit of
    // 50 stops it if that never happens. Children are read from the tree and not from the rows, so
    // closed branches are written out as well, and an empty branch shows as "name()".
    for (SIPTR i = 0; i < 50; ++i) {
        auto *kid = reinterpret_cast<Node *>(DoMethod(tree, MUIM_Listtree_GetEntry, branch, i, 0));
        if (!kid)
            break;
        out += out.empty() ? "" : ",";
        out += kid->tn_Name;
        if (kid->tn_Flags & TNF_LIST)
            out += "(" + shape(tree, w(kid)) + ")";
    }
    return out;
}

// Builds a, b(b1, b2), c with b closed. The nodes go in out of order, c before b and b2 before b1,
// so that inserting after a node and inserting at the head are both used on the way. Each test
// gets a fresh tree.
struct Tree : ::testing::Test {
    Object *tree = nullptr;
    Node *a = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr, *c = nullptr;
    void SetUp() override
    {
        tree = MUI_NewObject("Listtree.mcc", TAG_DONE);
        ASSERT_NE(tree, nullptr);
        a = insert(tree, "a", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
        c = insert(tree, "c", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
        b = insert(tree, "b", MUIV_Listtree_Root, w(a), TNF_LIST);  // after a
        b2 = insert(tree, "b2", w(b), MUIV_Listtree_Insert_Tail);
        b1 = insert(tree, "b1", w(b), MUIV_Listtree_Insert_Head);
    }
    void TearDown() override { MUI_DisposeObject(tree); }
};

TEST_F(Tree, ClosedBranchesHideTheirChildren)
{
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(rows(tree), "a,b,c");
    DoMethod(tree, MUIM_Listtree_Open, MUIV_Listtree_Root, w(b), 0);
    EXPECT_EQ(rows(tree), "a,b,b1,b2,c");
    EXPECT_TRUE(b->tn_Flags & TNF_OPEN);
    // MUIV_Listtree_All in place of a node closes the branches below the root, which takes b1 and
    // b2 off the rows again.
    DoMethod(tree, MUIM_Listtree_Close, MUIV_Listtree_Root, MUIV_Listtree_All, 0);
    EXPECT_EQ(rows(tree), "a,b,c");
    EXPECT_EQ(insert(tree, "x", w(a), MUIV_Listtree_Insert_Tail), nullptr);  // a is no branch
}

// The cases run on one tree and build on each other: each expected list contains the nodes of the
// cases before it, so their order matters.
TEST_F(Tree, InsertPlacesTable)
{
    struct Case {
        const char *name;
        IPTR prev;
        const char *expected;
    };
    DoMethod(tree, MUIM_Listtree_Open, MUIV_Listtree_Root, w(b), 0);
    // Insert_Active places the new node after the active one, so b1 must be active before the last
    // case. The inserts in between leave it active.
    SetAttrs(tree, MUIA_Listtree_Active, w(b1), TAG_DONE);
    // By raw character codes "B15" would come before "b1", since capitals sort lower. With case
    // ignored it falls between "b1" and "b2".
    const Case cases[] = {
        {"B15", MUIV_Listtree_Insert_Sorted, "b1,B15,b2"},  // case folded
        {"h", MUIV_Listtree_Insert_Head, "h,b1,B15,b2"},
        {"t", MUIV_Listtree_Insert_Tail, "h,b1,B15,b2,t"},
        {"after-active", MUIV_Listtree_Insert_Active, "h,b1,after-active,B15,b2,t"},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.name);
        ASSERT_NE(insert(tree, one.name, w(b), one.prev), nullptr);
        std::string kids;
        for (SIPTR i = 0;; ++i) {
            auto *kid = reinterpret_cast<Node *>(DoMethod(tree, MUIM_Listtree_GetEntry, w(b), i, 0));
            // A null answer marks the end of the children; the bound of 20 keeps a tree that never
            // answers null from looping forever.
            if (!kid || i > 20)
                break;
            kids += kids.empty() ? "" : ",";
            kids += kid->tn_Name;
        }
        EXPECT_EQ(kids, one.expected);
    }
}

TEST_F(Tree, ActiveNodeNotifiesAndOpensItsBranch)
{
    Object *target = MUI_NewObject("Notify.mui", TAG_DONE);
    // The 3 counts the words that follow: the method, the attribute and the value.
    // MUIV_TriggerValue is replaced by the new attribute value, so the target's MUIA_UserData
    // records the node that was made active last.
    DoMethod(tree, MUIM_Notify, MUIA_Listtree_Active, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    SetAttrs(tree, MUIA_Listtree_Active, w(b2), TAG_DONE);
    IPTR seen = 0;
    GetAttr(MUIA_UserData, target, &seen);
    EXPECT_EQ(seen, w(b2));
    // The branch b was closed until now. Making its child active opened it, which puts b2 on row
    // 3, after a, b and b1.
    EXPECT_EQ(rows(tree), "a,b,b1,b2,c");
    IPTR row = 0;
    GetAttr(MUIA_List_Active, tree, &row);
    EXPECT_EQ(row, 3u);
    // A row chosen as on a click makes its node active, with notification.
    SetAttrs(tree, MUIA_List_Active, 0, TAG_DONE);
    EXPECT_EQ(active(tree), a);
    GetAttr(MUIA_UserData, target, &seen);
    EXPECT_EQ(seen, w(a));
    // The place argument puts the node after the active a, and the flag then makes the new node
    // the active one. The two are separate arguments even though their names are alike.
    Node *n = insert(tree, "new", MUIV_Listtree_Root, MUIV_Listtree_Insert_Active, MUIV_Listtree_Insert_Flag_Active);
    EXPECT_EQ(active(tree), n);
    EXPECT_EQ(rows(tree), "a,new,b,b1,b2,c");
    MUI_DisposeObject(target);
}

// Removing a branch must also drop an active node inside it, or the attribute would go on naming a
// node that is gone.
TEST_F(Tree, RemoveTakesChildrenAndClearsActive)
{
    SetAttrs(tree, MUIA_Listtree_Active, w(b1), TAG_DONE);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, w(b), 0));
    EXPECT_EQ(active(tree), nullptr);
    EXPECT_EQ(rows(tree), "a,c");
    // The name lookup confirms that the children left the tree itself and not just the rows.
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_FindName, MUIV_Listtree_Root, "b2", 0), 0u);
    SetAttrs(tree, MUIA_Listtree_Active, w(c), TAG_DONE);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Active, 0));
    EXPECT_EQ(rows(tree), "a");
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Remove_All, 0));
    EXPECT_EQ(rows(tree), "");
    // With the tree empty there is no active node to stand for, so the same call that removed c
    // now fails.
    EXPECT_FALSE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Active, 0));
}

TEST_F(Tree, RenameWalkAndFind)
{
    int record = 5;
    // The user pointer is kept as given, which the test checks by address.
    Node *d = insert(tree, "d", w(b), MUIV_Listtree_Insert_Tail, 0, &record);
    EXPECT_EQ(d->tn_User, &record);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_Rename, w(d), "---", 0), w(d));
    EXPECT_STREQ(d->tn_Name, "---");
    // The branch b is never opened in this test, so the search by name also reaches children that
    // are not shown.
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_FindName, MUIV_Listtree_Root, "---", 0), w(d));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(d), MUIV_Listtree_GetEntry_Parent, 0), w(b));
    // A top-level node answers 0 for its parent and not the root value.
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b), MUIV_Listtree_GetEntry_Parent, 0), 0u);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b1), MUIV_Listtree_GetEntry_Next, 0), w(b2));
    // The walk stays among siblings: the first child has no previous node, even though b stands on
    // the row above it.
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b1), MUIV_Listtree_GetEntry_Previous, 0), 0u);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b), MUIV_Listtree_GetEntry_Tail, 0), w(d));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, MUIV_Listtree_Root, MUIV_Listtree_GetEntry_Head, 0), w(a));
}

// Moves run one after another on the same tree, each starting from the shape the last one left. A
// move into the node itself, into its own subtree or into a leaf is refused and must leave the
// shape as it was.
TEST_F(Tree, MoveTable)
{
    struct Case {
        const char *what;
        // The table names nodes by member pointer and by small functions that take the fixture, so
        // each case looks them up when it runs. The lambdas capture nothing, which is what lets
        // them convert to plain function pointers.
        Node *Tree::*node;
        IPTR (*branch)(Tree &);
        IPTR (*after)(Tree &);
        bool moved;
        const char *expected;
    };
    auto root = [](Tree &) { return MUIV_Listtree_Root; };
    auto head = [](Tree &) { return MUIV_Listtree_Insert_Head; };
    auto tail = [](Tree &) { return MUIV_Listtree_Insert_Tail; };
    const Case cases[] = {
        {"into a branch", &Tree::c, [](Tree &t) { return w(t.b); }, tail, true, "a,b(b1,b2,c)"},
        {"to the head", &Tree::b2, root, head, true, "b2,a,b(b1,c)"},
        {"after a sibling", &Tree::a, root, [](Tree &t) { return w(t.b); }, true, "b2,b(b1,c),a"},
        {"a branch with its children", &Tree::b, root, head, true, "b(b1,c),b2,a"},
        {"into itself", &Tree::b, [](Tree &t) { return w(t.b); }, tail, false, "b(b1,c),b2,a"},
        {"below itself", &Tree::b, [](Tree &t) { return w(t.b1); }, tail, false, "b(b1,c),b2,a"},
        {"into a leaf", &Tree::a, [](Tree &t) { return w(t.b2); }, tail, false, "b(b1,c),b2,a"},
        {"after itself", &Tree::a, root, [](Tree &t) { return w(t.a); }, true, "b(b1,c),b2,a"},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        Node *node = this->*one.node;
        IPTR answer = DoMethod(tree, MUIM_Listtree_Move, MUIV_Listtree_Root, w(node), one.branch(*this),
                               one.after(*this), 0);
        // A move that is carried out answers the moved node, a refused one 0. Placing a node after
        // itself counts as carried out although nothing changes.
        EXPECT_EQ(answer, one.moved ? w(node) : 0u);
        EXPECT_EQ(shape(tree), one.expected);
    }
}

// Dragging rows of a tree shown in a headless window.
struct DragTree : ::testing::Test {
    // The minimum line height given to the list. The pointer positions in row_y are worked out
    // from it, so they fit only while rows are exactly this high.
    static constexpr LONG kLine = 24;
    Object *app = nullptr, *window = nullptr, *tree = nullptr;
    Node *a = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr, *c = nullptr;
    // The notification stores a 1 here and does not add, so this tells that a drop came, not how
    // many. It has to be set back to 0 before each drag that is checked.
    ULONG dropped = 0;  // drop notifications
    void SetUp() override
    {
        // The display and Intuition must be open before the window object opens its window, which
        // is the last step. TearDown goes the other way round.
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        tree = MUI_NewObject("Listtree.mcc", MUIA_Listtree_DragDropSort, TRUE, MUIA_List_MinLineHeight, kLine,
                             TAG_DONE);
        ASSERT_NE(tree, nullptr);
        window = MUI_NewObject("Window.mui", MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0, MUIA_Window_Width, 200,
                               MUIA_Window_Height, 8 * kLine, MUIA_Window_RootObject, tree, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(app, nullptr);
        a = insert(tree, "a", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
        // Created open, so that b1 and b2 have rows of their own to drag and drop on from the
        // start.
        b = insert(tree, "b", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail, TNF_LIST | TNF_OPEN);
        b1 = insert(tree, "b1", w(b), MUIV_Listtree_Insert_Tail);
        b2 = insert(tree, "b2", w(b), MUIV_Listtree_Insert_Tail);
        c = insert(tree, "c", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
        DoMethod(tree, MUIM_Notify, MUIA_Listtree_Dropped, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
                 1, &dropped);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
    void TearDown() override
    {
        // The application owns the window and the window owns the tree, so this one call frees
        // them all. It must come before Intuition and the display are closed.
        MUI_DisposeObject(app);
        Intuition_Close();
        Display_Close();
    }
    // Delivers one input event to the window and lets the application handle it before returning,
    // so the caller can check the outcome at once.
    void send(DisplayEventKind kind, UWORD code, LONG x, LONG y)
    {
        Window *win = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&win));
        ASSERT_NE(win, nullptr);
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(win);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        // The application gets two rounds of input handling per event, each with the signals
        // cleared.
        for (int i = 0; i < 2; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    }
    // Row r at a part: 0 the top edge, 1 the middle, 2 the bottom edge.
    LONG row_y(LONG row, int part)
    {
        // The offsets are 2, 12 and 21 pixels into a row of 24. Rows count from the first one
        // shown, so in a scrolled tree row 0 is not the first entry.
        return _mtop(tree) + row * kLine + (part == 0 ? 2 : part == 1 ? kLine / 2 : kLine - 3);
    }
    // Plays a whole drag: press in the middle of the row, a short move, the move to the target and
    // the release there.
    void drag(LONG fromRow, LONG toY)
    {
        LONG x = _mleft(tree) + 20;
        send(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(fromRow, 1));
        // This first move ends 18 pixels into the row, so it is still on the row that was pressed.
        // The jump to the target comes as a separate event.
        send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(fromRow, 1) + 6);
        send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, toY);
        send(DisplayEventKind::ButtonUp, SELECTUP, x, toY);
    }
};

// The cases share one tree, and both row numbers refer to the order the case before has left.
// After the first case the rows still read a, b, b1, b2, c, but c is now inside b, so dropping a
// below row 4 puts it in b as well.
TEST_F(DragTree, DropsOntoBranchesAndBetweenRows)
{
    ASSERT_EQ(rows(tree), "a,b,b1,b2,c");
    struct Case {
        const char *what;
        LONG from;      // the row dragged
        LONG toRow;     // the row dropped on
        int part;       // its top, middle or bottom
        bool moved;
        const char *expected;
    };
    const Case cases[] = {
        {"onto a branch: its last child", 4, 1, 1, true, "a,b(b1,b2,c)"},
        {"below a leaf", 0, 4, 2, true, "b(b1,b2,c,a)"},
        {"above a leaf", 4, 1, 0, true, "b(a,b1,b2,c)"},
        {"onto its own child", 0, 2, 1, false, "b(a,b1,b2,c)"},
        {"below the last row: the end of the top level", 2, 7, 1, true, "b(a,b2,c),b1"},
        {"above a branch", 4, 0, 0, true, "b1,b(a,b2,c)"},
        {"below an open branch: its first child", 0, 1, 2, true, "b(b1,a,b2,c)"},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        dropped = 0;
        APTR entry = nullptr;
        // The entry of a list row is the tree node itself. It is fetched before the drag because
        // the move changes which node stands on which row.
        DoMethod(tree, MUIM_List_GetEntry, one.from, &entry);
        ASSERT_NE(entry, nullptr);
        drag(one.from, row_y(one.toRow, one.part));
        EXPECT_EQ(shape(tree), one.expected);
        EXPECT_EQ(dropped, one.moved ? 1u : 0u);
        if (one.moved) {
            IPTR last = 0;
            // The attribute keeps the node that was dropped last, so it is read only for cases
            // that really move one.
            GetAttr(MUIA_Listtree_Dropped, tree, &last);
            EXPECT_EQ(last, reinterpret_cast<IPTR>(entry));
            EXPECT_EQ(active(tree), entry);  // the moved node stays active
        }
    }
}

TEST_F(DragTree, DraggingBelowTheTreeScrollsItAndDropsOnTheRowShown)
{
    // Twelve more nodes make 17 rows, more than the window can show, and the final one gets a name
    // of its own.
    for (int i = 0; i < 12; ++i)
        insert(tree, i == 11 ? "last" : "more", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
    ASSERT_EQ(get_word(tree, MUIA_List_First), 0u);
    LONG x = _mleft(tree) + 20;
    send(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(0, 1));
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(0, 1) + 6);
    // Read while the drag is already going on, and used below for both the scroll limit and the
    // last row on screen.
    IPTR visible = get_word(tree, MUIA_List_Visible);
    for (int i = 0; i < 30; ++i)  // more moves than rows: the scroll stops at the end
        send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, _mbottom(tree) + 5);
    // The furthest scroll puts the last row at the bottom: with 8 rows visible, for example, the
    // first one shown would be 9.
    EXPECT_EQ(get_word(tree, MUIA_List_First), 17u - visible);
    // Back inside, onto the last row's lower part.
    LONG lastRow = static_cast<LONG>(visible) - 1;
    // The scroll has brought "last" to the lowest visible row. A drop on its lower part must go by
    // what is shown there now and not by the row that was there at the press.
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(lastRow, 2));
    send(DisplayEventKind::ButtonUp, SELECTUP, x, row_y(lastRow, 2));
    Node *last = reinterpret_cast<Node *>(DoMethod(tree, MUIM_Listtree_GetEntry, MUIV_Listtree_Root,
                                                   MUIV_Listtree_GetEntry_Tail, 0));
    EXPECT_EQ(last, a);  // a went after "last"
    EXPECT_EQ(dropped, 1u);
}

TEST_F(DragTree, TestPosAndNoDragWithoutTheSwitch)
{
    MUIS_Listtree_TestPos_Result at{};
    LONG x = _mleft(tree) + 5;
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_TestPos, x, row_y(1, 1), &at));
    EXPECT_EQ(at.tpr_TreeNode, b);
    EXPECT_EQ(at.tpr_Flags, MUIV_Listtree_TestPos_Onto);
    EXPECT_EQ(at.tpr_ListEntryPos, 1);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_TestPos, x, row_y(2, 2), &at));
    EXPECT_EQ(at.tpr_TreeNode, b1);
    EXPECT_EQ(at.tpr_Flags, MUIV_Listtree_TestPos_Below);
    // The five rows are 0 to 4, so row 6 is empty space. The result still holds b1 from the call
    // before, and a miss has to clear it.
    EXPECT_FALSE(DoMethod(tree, MUIM_Listtree_TestPos, x, row_y(6, 1), &at));
    EXPECT_EQ(at.tpr_TreeNode, nullptr);

    // A scrolled tree: positions count from the first row shown.
    for (int i = 0; i < 12; ++i)
        insert(tree, "more", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);
    SetAttrs(tree, MUIA_List_First, 3, TAG_DONE);
    ASSERT_EQ(get_word(tree, MUIA_List_First), 3u);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_TestPos, x, row_y(0, 1), &at));
    EXPECT_EQ(at.tpr_TreeNode, b2);
    // The pointer position is matched against the rows on screen, but the answered number counts
    // from the top of the list, so screen row 0 is entry 3 here.
    EXPECT_EQ(at.tpr_ListEntryPos, 3);
    SetAttrs(tree, MUIA_List_First, 0, TAG_DONE);
    DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, w(c), 0);  // c and the rest go
    // Each turn looks up one remaining "more" by name and removes it, twelve in all.
    for (int i = 0; i < 12; ++i)
        DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root,
                 DoMethod(tree, MUIM_Listtree_FindName, MUIV_Listtree_Root, "more", 0), 0);
    // The old c was removed above, so the member must be given the new node before it is compared
    // below.
    c = insert(tree, "c", MUIV_Listtree_Root, MUIV_Listtree_Insert_Tail);

    // Switched off, a drag is only a click on the first row.
    SetAttrs(tree, MUIA_Listtree_DragDropSort, FALSE, TAG_DONE);
    drag(4, row_y(1, 1));
    EXPECT_EQ(shape(tree), "a,b(b1,b2),c");
    EXPECT_EQ(dropped, 0u);
    // The press on row 4 made c active. The moves and the release over row 1 changed neither that
    // nor the tree.
    EXPECT_EQ(active(tree), c);
}

}  // namespace
