// The cookie browser over the real cookie store: cookies nginx sets are
// listed, one removed in the window is no longer sent, the store's changes
// from the network task reach the rows (replaced cookies, removals racing
// queued additions), "Remove all", sorting and its settings, and the texts
// of the cells.

#include "ui/CookieBrowserClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/NList.h"
#include "core/Prefs.h"
#include "core/PrefsHooks.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "net/Cookies.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/NListClass.h"
#include "ui/PeerWindowTest.h"

namespace {

using namespace peer_window_test;

class CookieBrowserTest : public PeerWindowTest {
protected:
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT);
        Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, COOKIE_POLICY_ACCEPT);
        Cookies_Clear();
        NList_Detect();
        ASSERT_TRUE(CookieBrowser_Install());
    }
    void TearDown() override
    {
        PeerWindowTest::TearDown();
        App_SetWindowMaker(APP_WINDOW_COOKIES, nullptr);  // the window goes with the application
        EXPECT_EQ(CookieBrowser_Window(), nullptr);
        CookieBrowser_DeleteClass();
        Prefs_SetHooks(nullptr);
        NList_Reset();
    }

    static Object *ListObject() { return CookieBrowser_Part(CookieBrowser_Window(), 0); }

    // The rows as "name@domain" (or one column's texts), top to bottom.
    static std::vector<std::string> Rows(LONG column = -1)
    {
        std::vector<std::string> out;
        Object *list = ListObject();
        const LONG count = LONG(GUI_GetAttr(list, MUIA_List_Entries));
        for (LONG i = 0; i < count; i++) {
            APTR entry = nullptr;
            DoMethod(list, MUIM_List_GetEntry, IPTR(i), &entry);
            auto *cookie = static_cast<const Cookie *>(entry);
            out.push_back(column < 0 ? std::string(cookie->c_Name) + "@" + cookie->c_Domain
                                     : CookieBrowser_CellText(cookie, ULONG(column)));
        }
        return out;
    }

    static void Select(const std::string &row)
    {
        const std::vector<std::string> rows = Rows();
        for (size_t i = 0; i < rows.size(); i++)
            if (rows[i] == row)
                SetAttrs(ListObject(), MUIA_List_Active, IPTR(i), TAG_DONE);
    }

    static void Store(CONST_STRPTR name, CONST_STRPTR domain, CONST_STRPTR path, int64_t expiry = 0,
                      CONST_STRPTR value = "v")
    {
        Cookies_Add(Cookie_New(name, value, domain, path, expiry, Time_Now(), FALSE));
    }

    static std::vector<std::string> Stored()
    {
        std::vector<std::string> out;
        ObtainSemaphoreShared(&Cookies_Semaphore);
        ::List *list = Cookies_List();
        for (Node *node = list->lh_Head; node->ln_Succ; node = node->ln_Succ) {
            auto *cookie = reinterpret_cast<Cookie *>(node);
            out.push_back(std::string(cookie->c_Name) + "@" + cookie->c_Domain + cookie->c_Path);
        }
        ReleaseSemaphore(&Cookies_Semaphore);
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST_F(CookieBrowserTest, ACookieRemovedInTheBrowserIsNoLongerSent)
{
    ASSERT_EQ(Fetch(URL("/cookie")).data, "cookie set\n");
    CookieBrowser_Open();
    Object *window = CookieBrowser_Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), COOKIEBROWSER_ID);
    EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_COOKIE_BROWSER]);
    Strings rows = Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Strings{"second@127.0.0.1", "trevane@127.0.0.1"}));
    Object *remove = CookieBrowser_Part(window, 2);
    EXPECT_NE(GUI_GetAttr(remove, MUIA_Disabled), 0u);  // no active row yet
    Select("trevane@127.0.0.1");
    EXPECT_EQ(GUI_GetAttr(remove, MUIA_Disabled), 0u);
    Press(remove);
    EXPECT_EQ(Rows(), Strings{"second@127.0.0.1"});
    EXPECT_EQ(Stored(), Strings{"second@127.0.0.1/"});

    const std::string sent = Fetch(URL("/echo-cookie")).data;
    EXPECT_EQ(sent.find(NginxFixture::COOKIE_FIRST), std::string::npos) << sent;
    EXPECT_NE(sent.find(NginxFixture::COOKIE_SECOND), std::string::npos) << sent;
}

TEST_F(CookieBrowserTest, TheStoresChangesReachTheRows)
{
    CookieBrowser_Open();
    ASSERT_NE(CookieBrowser_Window(), nullptr);
    EXPECT_EQ(Rows(), Strings{});
    Store("old", "a.example", "/");
    // Set by the server while the window is open: added at the bottom.
    ASSERT_EQ(Fetch(URL("/cookie")).data, "cookie set\n");
    Strings rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "old@a.example");
    // Set again: each replaced one loses its row and comes back at the bottom.
    ASSERT_EQ(Fetch(URL("/cookie")).data, "cookie set\n");
    rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "old@a.example");
    Store("old", "a.example", "/");  // same name, domain and path from another task
    std::thread other([] { Store("old", "a.example", "/"); });
    other.join();
    MethodQueue_Dispatch();
    rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], "old@a.example");
    EXPECT_EQ(Stored().size(), 3u);

    // Closing only hides it: opened again it is the same window, its rows
    // kept, and hidden it still hears of the store.
    Object *window = CookieBrowser_Window();
    SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    Store("hidden", "b.example", "/");
    MethodQueue_Dispatch();
    CookieBrowser_Open();
    EXPECT_EQ(CookieBrowser_Window(), window);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(Rows().back(), "hidden@b.example");
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(CookieBrowserTest, RemoveTakesEveryCookieOfTheNameAndDomainAndOnlyThose)
{
    const int64_t later = Time_Now() + 3600;  // lasting cookies: they go into Cookies.1
    Store("id", "a.example", "/", later);
    Store("other", "a.example", "/", later);
    Store("id", "a.example", "/deep/", later);
    Store("id", "b.example", "/", later);
    CookieBrowser_Open();
    ASSERT_EQ(Rows().size(), 4u);
    // A cookie of that name and domain is queued when Remove runs: it is in
    // the store already, so it goes too and never gets a row.
    std::thread network([] { Store("id", "a.example", "/late/"); });
    network.join();
    Select("id@a.example");
    Press(CookieBrowser_Part(CookieBrowser_Window(), 2));
    MethodQueue_Dispatch();
    Strings rows = Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Strings{"id@b.example", "other@a.example"}));
    Strings stored = Stored();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (Strings{"id@b.example/", "other@a.example/"}));
    // What is saved at the end is what the store kept.
    const std::string file = dir_ + "/Cookies.test";
    ASSERT_TRUE(Cookies_SaveFile(file.c_str(), Time_Now()));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("a.example\n/deep/"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("other\nv\na.example\n/\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("id\nv\nb.example\n/\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("id\nv\na.example"), std::string::npos) << text.str();
    // Nothing active: nothing happens.
    SetAttrs(ListObject(), MUIA_List_Active, MUIV_List_Active_Off, TAG_DONE);
    EXPECT_NE(GUI_GetAttr(CookieBrowser_Part(CookieBrowser_Window(), 2), MUIA_Disabled), 0u);
    DoMethod(CookieBrowser_Window(), MM_CookieBrowser_Remove, 0);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(CookieBrowserTest, RemoveAllEmptiesTheStoreAndStaysDisabled)
{
    Store("a", "a.example", "/");
    Store("b", "b.example", "/");
    CookieBrowser_Open();
    Object *removeAll = CookieBrowser_Part(CookieBrowser_Window(), 1);
    EXPECT_EQ(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
    // Queued by the network task before the press: dropped with the rest.
    std::thread network([] { Store("c", "c.example", "/"); });
    network.join();
    Press(removeAll);
    MethodQueue_Dispatch();
    EXPECT_EQ(Rows(), Strings{});
    EXPECT_EQ(Cookies_Count(), 0u);
    EXPECT_NE(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
    // New cookies come as rows; the button stays as it is.
    Store("d", "d.example", "/");
    MethodQueue_Dispatch();
    EXPECT_EQ(Rows(), Strings{"d@d.example"});
    EXPECT_NE(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
}

TEST_F(CookieBrowserTest, AWindowMadeOverAnEmptyStoreHasRemoveAllDisabled)
{
    CookieBrowser_Open();
    EXPECT_NE(GUI_GetAttr(CookieBrowser_Part(CookieBrowser_Window(), 1), MUIA_Disabled), 0u);
    Store("a", "a.example", "/");
    MethodQueue_Dispatch();
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_NE(GUI_GetAttr(CookieBrowser_Part(CookieBrowser_Window(), 1), MUIA_Disabled), 0u);
}

TEST_F(CookieBrowserTest, TitleClicksSortAndTheOrderIsKeptInTheSettings)
{
    ASSERT_TRUE(App_NListAvailable);
    const int64_t now = Time_Now();
    Store("far", "b.example", "/", now + 0x70000000LL);  // far apart: no overflow in the order
    Store("near", "c.example", "/", now + 60);
    Store("mid", "A.example", "/", now + 0x10000);
    CookieBrowser_Open();
    Object *window = CookieBrowser_Window();
    EXPECT_EQ(GUI_GetAttr(window, MA_CookieBrowser_SortColumn), 0u);  // the setting's default
    EXPECT_EQ(Rows(), (Strings{"mid@A.example", "far@b.example", "near@c.example"}));  // letters folded

    SetAttrs(ListObject(), MUIA_NList_TitleClick, 3, TAG_DONE);  // Expires
    EXPECT_EQ(Rows(), (Strings{"near@c.example", "mid@A.example", "far@b.example"}));
    EXPECT_EQ(GUI_GetAttr(window, MA_CookieBrowser_SortReverse), 0u);
    SetAttrs(ListObject(), MUIA_NList_TitleClick, 3, TAG_DONE);
    EXPECT_EQ(Rows(), (Strings{"far@b.example", "mid@A.example", "near@c.example"}));
    EXPECT_EQ(GUI_GetAttr(window, MA_CookieBrowser_SortColumn), 3u);
    EXPECT_EQ(GUI_GetAttr(window, MA_CookieBrowser_SortReverse), 1u);
    EXPECT_EQ(GUI_GetAttr(ListObject(), MUIA_NList_TitleMark), 3u | MUIV_NList_SortType_Reverse);

    // At save time the settings code asks; a new window reads them back.
    LONG column = -1, reverse = -1;
    ASSERT_NE(Prefs_Hooks().cookieBrowserSort, nullptr);
    ASSERT_TRUE(Prefs_Hooks().cookieBrowserSort(&column, &reverse));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(reverse, 1);
    Prefs_SetInt(PREF_MISC_COOKIESORTCOLUMN, column);
    Prefs_SetInt(PREF_MISC_COOKIESORTREVERSE, reverse);
    DoMethod(App_Object, OM_REMMEMBER, window);
    MUI_DisposeObject(window);
    EXPECT_FALSE(Prefs_Hooks().cookieBrowserSort(&column, &reverse));
    CookieBrowser_Open();
    EXPECT_EQ(Rows(), (Strings{"far@b.example", "mid@A.example", "near@c.example"}));
    EXPECT_EQ(GUI_GetAttr(CookieBrowser_Window(), MA_CookieBrowser_SortReverse), 1u);
    // A click on another title starts unreversed.
    SetAttrs(ListObject(), MUIA_NList_TitleClick, 4, TAG_DONE);  // Name
    EXPECT_EQ(Rows(), (Strings{"far@b.example", "mid@A.example", "near@c.example"}));
    EXPECT_EQ(GUI_GetAttr(CookieBrowser_Window(), MA_CookieBrowser_SortReverse), 0u);
}

TEST_F(CookieBrowserTest, TheCellsShowTheCookieAsText)
{
    const int64_t created = Time_Now();
    Cookie *session = Cookie_New("n\033[1m", "v\033b", "a.example", "/p", 0, created, FALSE);
    Cookie *lasting = Cookie_New("n", "value", "a.example", "/", created + 3600, created, TRUE);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(lasting, nullptr);
    const std::string expected[][6] = {
        {"a.example", "/p", Time_Format(created), "Session", "n*[1m", "v\033b"},
        {"a.example", "/", Time_Format(created), Time_Format(created + 3600), "n", "value"},
    };
    const Cookie *cookies[] = {session, lasting};
    for (int row = 0; row < 2; row++)
        for (ULONG column = 0; column < 6; column++)
            EXPECT_EQ(CookieBrowser_CellText(cookies[row], column), expected[row][column]) << row << "/" << column;
    EXPECT_STREQ(CookieBrowser_CellText(lasting, 6), "");
    Cookie_Free(session);
    Cookie_Free(lasting);
}

}  // namespace
