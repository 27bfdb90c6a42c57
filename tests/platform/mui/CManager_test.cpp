// CManager.mcc: entries added and shown, the changed flag and its
// notification, save and load round trip with groups (fields with tabs and
// line ends cleaned), a missing file, the double-click hook, release.

#include "platform/mui/CManagerClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

CManager_Entry *entry(LONG type, const char *name, const char *address, const char *alias = "")
{
    CManager_Entry *e = CManager_AllocEntry(type);
    strcpy(e->name, name);
    strcpy(e->address, address);
    strcpy(e->alias, alias);
    return e;
}

CManager_Data *data_of(Object *cm) { return reinterpret_cast<CManager_Data *>(get(cm, MUIA_CManager_Data)); }

std::string g_opened;

IPTR open_entry(Hook *, APTR, APTR message)
{
    g_opened = static_cast<CManager_Entry *>(message)->address;
    return 0;
}

struct Manager : ::testing::Test {
    std::string path = std::string("T:cmanager-test-") + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    Hook hook{open_entry, nullptr};
    Object *cm = nullptr;
    void SetUp() override
    {
        cm = MUI_NewObject("CManager.mcc", MUIA_CManager_Flag15, 1, MUIA_CManager_Flag18, 1,
                           MUIA_CManager_DoubleClickHook, reinterpret_cast<IPTR>(&hook), MUIA_CManager_Path,
                           reinterpret_cast<IPTR>(path.c_str()), TAG_DONE);
        ASSERT_NE(cm, nullptr);
    }
    void TearDown() override { MUI_DisposeObject(cm); }
};

TEST_F(Manager, MissingFileLoadsEmptyAndAddingMarksChanged)
{
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Load, 0));
    ASSERT_NE(data_of(cm)->root, nullptr);
    EXPECT_EQ(data_of(cm)->root->entries, nullptr);
    Object *target = MUI_NewObject("Notify.mui", TAG_DONE);
    DoMethod(cm, MUIM_Notify, MUIA_CManager_Changed, TRUE, target, 3, MUIM_Set, MUIA_UserData, 1);
    EXPECT_TRUE(DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Home", "http://example.org/"), 1));
    EXPECT_EQ(get(target, MUIA_UserData), 1u);
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), TRUE);
    EXPECT_STREQ(data_of(cm)->root->entries->address, "http://example.org/");
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Add, 0, 1));
    MUI_DisposeObject(target);
}

TEST_F(Manager, SaveAndLoadRoundTripWithGroups)
{
    DoMethod(cm, MUIM_CManager_Load, 0);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Tab\there", "http://a.example/", "a"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_FTP, "Files", "ftp.example.org"), 1);
    // A group with one entry, made by hand as a loader would.
    auto *group = new CManager_Group{};
    strcpy(group->name, "Sub");
    group->entries = entry(CMENTRY_WEB, "Deep", "http://deep.example/", "deep");
    data_of(cm)->root->subgroups = group;
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 0, 0));
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), FALSE);
    DoMethod(cm, MUIM_CManager_Release);
    EXPECT_EQ(data_of(cm)->root, nullptr);
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Load, 0));
    CManager_Group *root = data_of(cm)->root;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->entries, nullptr);
    EXPECT_STREQ(root->entries->name, "Tab here");
    EXPECT_STREQ(root->entries->alias, "a");
    ASSERT_NE(root->entries->next, nullptr);
    EXPECT_EQ(root->entries->next->type, CMENTRY_FTP);
    ASSERT_NE(root->subgroups, nullptr);
    EXPECT_STREQ(root->subgroups->name, "Sub");
    ASSERT_NE(root->subgroups->entries, nullptr);
    EXPECT_STREQ(root->subgroups->entries->alias, "deep");
    IPTR rows = 0;
    Object *list = nullptr;
    // The shown list holds every entry, the group's after the root's.
    MinList *children = nullptr;
    GetAttr(MUIA_Group_ChildList, cm, reinterpret_cast<IPTR *>(&children));
    APTR state = children ? children->mlh_Head : nullptr;
    Object *view = NextObject(&state);
    ASSERT_NE(view, nullptr);
    GetAttr(MUIA_Listview_List, view, reinterpret_cast<IPTR *>(&list));
    GetAttr(MUIA_List_Entries, list, &rows);
    EXPECT_EQ(rows, 3u);
    // A double click on a row hands its entry to the hook.
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    g_opened.clear();
    SetAttrs(list, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    EXPECT_EQ(g_opened, "http://deep.example/");
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Search));
}

}  // namespace
