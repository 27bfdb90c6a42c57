// File and font requesters answered by script on a fixture drawer.

#include "platform/asl/AslRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

namespace {

template <typename T> IPTR word(T v)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(v);
    else
        return static_cast<IPTR>(v);
}

// A tag list that lives until the end of the full expression.
struct TagList {
    std::vector<TagItem> items;
    template <typename... A> explicit TagList(A... a)
    {
        IPTR w[] = {word(a)...};
        for (size_t i = 0; i + 1 < sizeof...(A); i += 2)
            items.push_back({static_cast<Tag>(w[i]), w[i + 1]});
        items.push_back({TAG_DONE, 0});
    }
    operator const TagItem *() const { return items.data(); }
};

std::vector<std::string> names(const AslSession *s)
{
    std::vector<std::string> out;
    for (const AslEntry &e : Asl_Entries(s))
        out.push_back((e.drawer ? "/" : "") + e.name);
    return out;
}

struct Fixture : ::testing::Test {
    std::string root = "RAM:aslfixture";
    void SetUp() override
    {
        BPTR dir = CreateDir(root.c_str());
        ASSERT_NE(dir, 0);
        UnLock(dir);
        for (const char *d : {"sub", "Pictures"}) {
            BPTR l = CreateDir((root + "/" + d).c_str());
            ASSERT_NE(l, 0);
            UnLock(l);
        }
        for (const char *f : {"index.html", "notes.txt", "Page.HTML", "index.html.info", "sub/inner.html"}) {
            BPTR fh = Open((root + "/" + f).c_str(), MODE_NEWFILE);
            ASSERT_NE(fh, 0) << f;
            Close(fh);
        }
    }
    void TearDown() override
    {
        for (const char *f : {"index.html", "notes.txt", "Page.HTML", "index.html.info", "sub/inner.html", "sub", "Pictures", ""})
            DeleteFile((root + (*f ? "/" : "") + f).c_str());
    }
};

struct Seen {
    std::vector<std::string> first, filtered, inSub;
    std::string drawerAfterParent;
};

TEST_F(Fixture, PatternFiltersTheDrawerAndIconsAreRejected)
{
    Seen seen;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            auto seen = static_cast<Seen *>(data);
            seen->first = names(s);
            Asl_SetPattern(s, "#?.html");
            seen->filtered = names(s);
            if (!Asl_Choose(s, "sub"))
                return FALSE;
            seen->inSub = names(s);
            Asl_Parent(s);
            seen->drawerAfterParent = Asl_Drawer(s);
            return Asl_Choose(s, "Page.HTML");
        },
        &seen);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_TitleText, "Open local file", ASLFR_InitialDrawer, root.c_str(),
                                 ASLFR_InitialPattern, "#?", ASLFR_DoPatterns, TRUE, ASLFR_RejectIcons, TRUE)));
    ASSERT_NE(fr, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    EXPECT_EQ(seen.first, (std::vector<std::string>{"/Pictures", "/sub", "index.html", "notes.txt", "Page.HTML"}));
    EXPECT_EQ(seen.filtered, (std::vector<std::string>{"/Pictures", "/sub", "index.html", "Page.HTML"}));
    EXPECT_EQ(seen.inSub, (std::vector<std::string>{"inner.html"}));
    EXPECT_EQ(seen.drawerAfterParent, root);
    EXPECT_STREQ(fr->fr_Drawer, root.c_str());
    EXPECT_STREQ(fr->fr_File, "Page.HTML");
    MUI_FreeAslRequest(fr);
}

TEST_F(Fixture, SaveModeTakesATypedPathAndCancelKeepsTheAnswer)
{
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR) -> BOOL {
            Asl_TypePath(s, "sub/new.html");
            return TRUE;
        },
        nullptr);
    MUI_ScriptAslRequest([](AslSession *s, APTR) -> BOOL {
        Asl_TypePath(s, "other.html");
        return FALSE;
    }, nullptr);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_InitialFile, "old.html", ASLFR_DoSaveMode, TRUE)));
    ASSERT_NE(fr, nullptr);
    EXPECT_STREQ(fr->fr_File, "old.html");
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    EXPECT_EQ(std::string(fr->fr_Drawer), root + "/sub");
    EXPECT_STREQ(fr->fr_File, "new.html");
    EXPECT_FALSE(MUI_AslRequest(fr, nullptr));
    EXPECT_STREQ(fr->fr_File, "new.html");
    // No script and no window: cancel.
    EXPECT_FALSE(MUI_AslRequest(fr, nullptr));
    MUI_FreeAslRequest(fr);
}

TEST_F(Fixture, DrawersOnlyListsDrawersAndAnswersNoFile)
{
    std::vector<std::string> seen;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            *static_cast<std::vector<std::string> *>(data) = names(s);
            EXPECT_FALSE(Asl_SetDrawer(s, "missing"));
            return Asl_Choose(s, "Pictures");
        },
        &seen);
    auto *fr = static_cast<FileRequester *>(
        MUI_AllocAslRequest(ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_DrawersOnly, TRUE)));
    ASSERT_NE(fr, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"/Pictures", "/sub"}));
    EXPECT_EQ(std::string(fr->fr_Drawer), root + "/Pictures");
    EXPECT_STREQ(fr->fr_File, "");
    MUI_FreeAslRequest(fr);
}

TEST(AslFont, FamiliesSizesAndSample)
{
    std::vector<std::string> families;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            *static_cast<std::vector<std::string> *>(data) = Asl_Families(s);
            if (Asl_Families(s).empty() || Asl_Sizes(s).empty())
                return FALSE;
            Asl_SetFont(s, Asl_Families(s).back().c_str(), 14);
            EXPECT_NE(std::strstr(Asl_Sample(s), "14"), nullptr);
            return TRUE;
        },
        &families);
    auto *fo = static_cast<FontRequester *>(MUI_AllocAslRequest(ASL_FontRequest, TagList(ASLFO_InitialSize, 11)));
    ASSERT_NE(fo, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fo, nullptr));
    ASSERT_FALSE(families.empty());  // the DejaVu faces are installed
    EXPECT_STREQ(fo->fo_Attr.ta_Name, families.back().c_str());
    EXPECT_EQ(fo->fo_Attr.ta_YSize, 14);
    MUI_FreeAslRequest(fo);
    EXPECT_EQ(MUI_AllocAslRequest(7, nullptr), nullptr);
}

}  // namespace
