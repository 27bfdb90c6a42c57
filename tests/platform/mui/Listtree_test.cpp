// Listtree.mcc: inserting at places, branches opening and closing (rows
// shown), active node with notification, rename, remove with children,
// walking and finding.

#include "platform/mui/ListtreeClass.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

using Node = MUIS_Listtree_TreeNode;

IPTR w(Node *node) { return reinterpret_cast<IPTR>(node); }

Node *insert(Object *tree, const char *name, IPTR parent, IPTR prev, IPTR flags = 0, APTR user = nullptr)
{
    return reinterpret_cast<Node *>(DoMethod(tree, MUIM_Listtree_Insert, name, user, parent, prev, flags));
}

// The shown rows' names, each after its depth's indent.
std::string rows(Object *tree)
{
    std::string out;
    IPTR count = 0;
    GetAttr(MUIA_List_Entries, tree, &count);
    for (IPTR i = 0; i < count; ++i) {
        APTR entry = nullptr;
        DoMethod(tree, MUIM_List_GetEntry, i, &entry);
        out += out.empty() ? "" : ",";
        out += static_cast<Node *>(entry)->tn_Name;
    }
    return out;
}

Node *active(Object *tree)
{
    IPTR value = 0;
    GetAttr(MUIA_Listtree_Active, tree, &value);
    return reinterpret_cast<Node *>(value);
}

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
    DoMethod(tree, MUIM_Listtree_Close, MUIV_Listtree_Root, MUIV_Listtree_All, 0);
    EXPECT_EQ(rows(tree), "a,b,c");
    EXPECT_EQ(insert(tree, "x", w(a), MUIV_Listtree_Insert_Tail), nullptr);  // a is no branch
}

TEST_F(Tree, InsertPlacesTable)
{
    struct Case {
        const char *name;
        IPTR prev;
        const char *expected;
    };
    DoMethod(tree, MUIM_Listtree_Open, MUIV_Listtree_Root, w(b), 0);
    SetAttrs(tree, MUIA_Listtree_Active, w(b1), TAG_DONE);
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
    DoMethod(tree, MUIM_Notify, MUIA_Listtree_Active, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    SetAttrs(tree, MUIA_Listtree_Active, w(b2), TAG_DONE);
    IPTR seen = 0;
    GetAttr(MUIA_UserData, target, &seen);
    EXPECT_EQ(seen, w(b2));
    EXPECT_EQ(rows(tree), "a,b,b1,b2,c");
    IPTR row = 0;
    GetAttr(MUIA_List_Active, tree, &row);
    EXPECT_EQ(row, 3u);
    // A row chosen as on a click makes its node active, with notification.
    SetAttrs(tree, MUIA_List_Active, 0, TAG_DONE);
    EXPECT_EQ(active(tree), a);
    GetAttr(MUIA_UserData, target, &seen);
    EXPECT_EQ(seen, w(a));
    Node *n = insert(tree, "new", MUIV_Listtree_Root, MUIV_Listtree_Insert_Active, MUIV_Listtree_Insert_Flag_Active);
    EXPECT_EQ(active(tree), n);
    EXPECT_EQ(rows(tree), "a,new,b,b1,b2,c");
    MUI_DisposeObject(target);
}

TEST_F(Tree, RemoveTakesChildrenAndClearsActive)
{
    SetAttrs(tree, MUIA_Listtree_Active, w(b1), TAG_DONE);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, w(b), 0));
    EXPECT_EQ(active(tree), nullptr);
    EXPECT_EQ(rows(tree), "a,c");
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_FindName, MUIV_Listtree_Root, "b2", 0), 0u);
    SetAttrs(tree, MUIA_Listtree_Active, w(c), TAG_DONE);
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Active, 0));
    EXPECT_EQ(rows(tree), "a");
    EXPECT_TRUE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Remove_All, 0));
    EXPECT_EQ(rows(tree), "");
    EXPECT_FALSE(DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, MUIV_Listtree_Active, 0));
}

TEST_F(Tree, RenameWalkAndFind)
{
    int record = 5;
    Node *d = insert(tree, "d", w(b), MUIV_Listtree_Insert_Tail, 0, &record);
    EXPECT_EQ(d->tn_User, &record);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_Rename, w(d), "---", 0), w(d));
    EXPECT_STREQ(d->tn_Name, "---");
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_FindName, MUIV_Listtree_Root, "---", 0), w(d));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(d), MUIV_Listtree_GetEntry_Parent, 0), w(b));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b), MUIV_Listtree_GetEntry_Parent, 0), 0u);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b1), MUIV_Listtree_GetEntry_Next, 0), w(b2));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b1), MUIV_Listtree_GetEntry_Previous, 0), 0u);
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, w(b), MUIV_Listtree_GetEntry_Tail, 0), w(d));
    EXPECT_EQ(DoMethod(tree, MUIM_Listtree_GetEntry, MUIV_Listtree_Root, MUIV_Listtree_GetEntry_Head, 0), w(a));
}

}  // namespace
