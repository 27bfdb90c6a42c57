// The bookmarks: the window made on first need around the default
// bookmarks, added bookmarks saved at once and read back after a restart,
// a damaged bookmarks file kept aside whole, a file that is not there,
// entries opened in the active window, aliases of typed words, and all of
// them shown as a page.

#include "ui/Bookmarks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "platform/display/Display.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/CManagerClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"

namespace fs = std::filesystem;

namespace {

IPTR get(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    if (obj)
        GetAttr(attribute, obj, &value);
    return value;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The loaded bookmarks as "type name address alias" lines, groups as
// "[name" ... "]".
void dump(const CManager_Group *group, std::vector<std::string> &out)
{
    for (const CManager_Entry *e = group->entries; e; e = e->next)
        out.push_back(std::to_string(e->type) + " " + e->name + " " + e->address +
                      (e->alias[0] ? std::string(" ") + e->alias : ""));
    for (const CManager_Group *g = group->subgroups; g; g = g->next) {
        out.push_back(std::string("[") + g->name);
        dump(g, out);
        out.push_back("]");
    }
}

std::vector<std::string> loaded()
{
    std::vector<std::string> out;
    auto *data = reinterpret_cast<const CManager_Data *>(get(Bookmarks_Manager(), MUIA_CManager_Data));
    if (data && data->root)
        dump(data->root, out);
    return out;
}

// The active window's stand-in: records the pages it is sent to.
std::vector<std::string> g_gone;

IPTR window_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Browser_ForwardCommand)
        return DoMethodA(obj, reinterpret_cast<MP_Browser_ForwardCommand *>(msg)->message);
    if (msg->MethodID == MM_Browser_GotoURL) {
        auto *go = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        g_gone.push_back(std::string(go->url) + " " + std::to_string(go->flags));
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

class BookmarksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(App_CreateClass());
        windowClass = MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, 0, window_dispatch);
        ASSERT_NE(windowClass, nullptr);
    }
    static void TearDownTestSuite() { MUI_DeleteCustomClass(windowClass); }

    void SetUp() override
    {
        char pattern[] = "/tmp/bookmarks_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        drawer = Lock(dir.c_str(), ACCESS_READ);
        ASSERT_NE(drawer, 0);
        oldProgramDir = SetProgramDir(drawer);
        g_gone.clear();
        Start();
    }
    void TearDown() override
    {
        Quit();
        SetProgramDir(oldProgramDir);
        UnLock(drawer);
        fs::remove_all(dir);
    }
    // The program's start and end, as far as the bookmarks go.
    void Start()
    {
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        active = NewObject(windowClass->mcc_Class, nullptr, TAG_DONE);
        App_SetActiveBrowser(active, active);
    }
    void Quit()
    {
        Bookmarks_Exit();
        App_SetActiveBrowser(nullptr, nullptr);
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        Bookmarks_Forget();
        MUI_DisposeObject(active);
        active = nullptr;
    }
    std::string File() const { return dir + "/Bookmarks"; }
    void Write(const std::string &text) { std::ofstream(File(), std::ios::binary) << text; }

    static MUI_CustomClass *windowClass;
    std::string dir;
    BPTR drawer = 0, oldProgramDir = 0;
    Object *active = nullptr;
};

MUI_CustomClass *BookmarksTest::windowClass = nullptr;

TEST_F(BookmarksTest, AnAddedBookmarkJoinsTheDefaultsIsSavedAtOnceAndReadBackAfterARestart)
{
    Write("E\t2\tHome\thttp://127.0.0.1/\t\n");
    ASSERT_EQ(Bookmarks_Window(), nullptr) << "nothing exists before the first need";
    std::string longName(100, 'n'), longAddress = "http://127.0.0.1/" + std::string(300, 'a');
    Bookmarks_Add("http://127.0.0.1/page one.html", "A \"quoted\" page");
    Bookmarks_Add(longAddress.c_str(), longName.c_str());
    ASSERT_NE(Bookmarks_Window(), nullptr);
    EXPECT_FALSE(get(Bookmarks_Window(), MUIA_Window_Open)) << "made closed";
    const std::vector<std::string> expected = {"2 Home http://127.0.0.1/",
                                               "2 A \"quoted\" page http://127.0.0.1/page one.html",
                                               "2 " + longName.substr(0, 79) + " " + longAddress.substr(0, 255)};
    EXPECT_EQ(loaded(), expected);
    EXPECT_NE(read_file(File()).find("page one.html"), std::string::npos) << "saved on the change";

    Quit();
    Start();
    ASSERT_TRUE(Bookmarks_OpenWindow());
    EXPECT_EQ(loaded(), expected);
}

TEST_F(BookmarksTest, ADamagedFileIsKeptAsideWholeAndWhatWasReadStays)
{
    const std::string damaged = "E\t2\tFirst\thttp://127.0.0.1/1\t\n"
                                "G\tWork\n"
                                "E\t2\tInside\thttp://127.0.0.1/2\tin\n"
                                "\x01\x02garbage that is no bookmark line\n"
                                "}\n"
                                "E\tx\tBad type\thttp://127.0.0.1/3\t\n";
    Write(damaged);
    ASSERT_TRUE(Bookmarks_CreateWindow());
    EXPECT_EQ(loaded(), (std::vector<std::string>{"2 First http://127.0.0.1/1", "[Work", "2 Inside http://127.0.0.1/2 in",
                                                  "]"}));
    EXPECT_EQ(read_file(File() + ".damaged"), damaged) << "the damaged file, untouched";
    EXPECT_FALSE(fs::exists(File())) << "nothing saved yet";
    Bookmarks_Add("http://127.0.0.1/4", "Added");
    EXPECT_NE(read_file(File()).find("Inside"), std::string::npos);
    EXPECT_EQ(read_file(File() + ".damaged"), damaged) << "a save never touches it";

    // A whole file is not moved.
    Quit();
    Start();
    ASSERT_TRUE(Bookmarks_CreateWindow());
    EXPECT_FALSE(fs::exists(File() + ".damaged.1"));
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(BookmarksTest, LoadingAFileThatIsNotThereMakesNothing)
{
    EXPECT_FALSE(Bookmarks_Load((dir + "/missing.data").c_str()));
    EXPECT_EQ(Bookmarks_Window(), nullptr);
    std::ofstream(dir + "/other.data") << "E\t3\tSite\tftp.example.org/pub\t\n";
    EXPECT_TRUE(Bookmarks_Load((dir + "/other.data").c_str()));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"3 Site ftp.example.org/pub"}));
}

TEST_F(BookmarksTest, AnEntryOpensInTheActiveWindowAndFtpSitesByTheirHost)
{
    Write("E\t3\tSite\tftp.example.org\t\nE\t2\tPage\thttp://127.0.0.1/x.html\t\n");
    ASSERT_TRUE(Bookmarks_OpenWindow());
    Object *manager = Bookmarks_Manager();
    for (const char *name : {"Site", "Page"}) {
        ASSERT_NE(DoMethod(manager, MUIM_CManager_Find, name, TRUE), 0u);
        DoMethod(manager, MUIM_CManager_OpenActive);
    }
    EXPECT_EQ(g_gone, (std::vector<std::string>{"ftp://ftp.example.org 68", "http://127.0.0.1/x.html 68"}));
}

TEST_F(BookmarksTest, AliasesAreFoundWithoutRegardToCaseAGroupsEntriesBeforeItsSubgroups)
{
    Write("G\tOuter\n"
          "G\tInner\n"
          "E\t2\tDeep\thttp://127.0.0.1/deep\tgo\n"
          "}\n"
          "E\t2\tShallow\thttp://127.0.0.1/shallow\tGO\n"
          "E\t3\tFiles\tftp.example.org\tfiles\n"
          "}\n");
    std::string url;
    EXPECT_TRUE(Bookmarks_FindAlias("Go", &url));
    EXPECT_EQ(url, "http://127.0.0.1/shallow");
    EXPECT_TRUE(Bookmarks_FindAlias("FILES", &url));
    EXPECT_EQ(url, "ftp://ftp.example.org");
    EXPECT_FALSE(Bookmarks_FindAlias("nothing", &url));
    EXPECT_FALSE(Bookmarks_FindAlias("", &url));
}

TEST_F(BookmarksTest, GotoBookmarksShowsThemAsAPrivatePageWithEveryTextEscaped)
{
    Write("E\t2\t<script>alert(1)</script> & \"x\"\thttp://127.0.0.1/a?b=1&c=2\t\n");
    ASSERT_TRUE(Bookmarks_MenuCommand(BOOKMARKS_MENU_GOTO));
    ASSERT_EQ(g_gone.size(), 1u);
    const std::string prefix = "file://";
    ASSERT_EQ(g_gone[0].rfind(prefix, 0), 0u) << g_gone[0];
    const std::string shown = g_gone[0].substr(prefix.size(), g_gone[0].rfind(' ') - prefix.size());
    EXPECT_EQ(g_gone[0].substr(g_gone[0].rfind(' ') + 1), "6") << "reloaded and recorded";
    struct stat info {};
    ASSERT_EQ(stat(shown.c_str(), &info), 0) << shown;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string page = read_file(shown);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"), std::string::npos) << page;
    // The next one replaces it; the end of the program removes the last.
    ASSERT_TRUE(Bookmarks_MenuCommand(BOOKMARKS_MENU_GOTO));
    ASSERT_EQ(g_gone.size(), 2u);
    EXPECT_FALSE(fs::exists(shown));
    const std::string second = g_gone[1].substr(prefix.size(), g_gone[1].rfind(' ') - prefix.size());
    EXPECT_NE(second, shown);
    Quit();
    EXPECT_FALSE(fs::exists(second));
    Start();
    EXPECT_FALSE(Bookmarks_MenuCommand(1234));
}

}  // namespace
