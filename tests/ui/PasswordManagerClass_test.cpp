// The password manager over the real credential cache: a login nginx asked
// for is listed without its password, removed it is asked again; removal by
// realm, server and user; "Remove all"; the remember switch and what
// "Authcache.1" then keeps.

#include "ui/PasswordManagerClass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "net/AuthCache.h"
#include "platform/mui/ListClass.h"
#include "ui/PeerWindowTest.h"

namespace {

using namespace peer_window_test;
using Strings = std::vector<std::string>;

// Drives the password manager window over the live credential cache and compares what the list
// shows with what the cache holds. Logins get in through an answered nginx request or directly
// through StoreLogin; the window is then worked through its buttons, list attributes and methods,
// and Rows and Cached read the two sides back. The cache is a global list and not part of the
// window, so SetUp loads it before installing the class, and TearDown disposes the windows before
// it unhooks the cache and deletes the class.
class PasswordManagerTest : public PeerWindowTest {
protected:
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function; without this check the set-up
        // would go on without a server or an application.
        if (HasFatalFailure())
            return;
        (void)AuthCache_Load();  // saving is allowed only after a load (there is no file yet)
        ASSERT_TRUE(PasswordManager_Install());
    }
    void TearDown() override
    {
        // The base disposes the application and its windows. Only then can the window be checked
        // as gone and its class deleted, as a class must outlive its objects.
        PeerWindowTest::TearDown();
        App_SetWindowMaker(APP_WINDOW_PASSWORDS, nullptr);
        EXPECT_EQ(PasswordManager_Window(), nullptr);
        AuthCache_SetAddedHook(nullptr);
        PasswordManager_DeleteClass();
    }

    static Object *ListObject() { return PasswordManager_Part(PasswordManager_Window(), 0); }

    // Every row's four cells joined by "|".
    static Strings Rows()
    {
        Strings out;
        Object *list = ListObject();
        const LONG count = LONG(GUI_GetAttr(list, MUIA_List_Entries));
        for (LONG i = 0; i < count; i++) {
            APTR entry = nullptr;
            DoMethod(list, MUIM_List_GetEntry, IPTR(i), &entry);
            std::string row;
            for (ULONG column = 0; column < 4; column++)
                row += std::string(column ? "|" : "") +
                       PasswordManager_CellText(static_cast<const AuthCacheEntry *>(entry), column);
            out.push_back(row);
        }
        return out;
    }

    static ULONG Cached()
    {
        ULONG count = 0;
        for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node))
            count++;
        return count;
    }

    // Adds a login without any network traffic. Host and password are fixed, so entries differ by
    // scheme, port, realm and user. The ASSERT leaves only this helper: the calling test goes on
    // after a failed store.
    static void StoreLogin(CONST_STRPTR scheme, LONG port, CONST_STRPTR realm, CONST_STRPTR user)
    {
        ASSERT_NE(AuthCache_Store(scheme, "127.0.0.1", port, realm, user, "pw-of-user", TRUE, FALSE), nullptr);
    }
};

TEST_F(PasswordManagerTest, ALoginRemovedIsAskedAgain)
{
    answers_.user = NginxFixture::USER;
    answers_.password = NginxFixture::PASSWORD;
    const std::string url = URL("/auth/secret.txt");
    ASSERT_EQ(Fetch(url).data, NginxFixture::SecretText());
    ASSERT_EQ(answers_.passwords.size(), 1u);

    PasswordManager_Open();
    Object *window = PasswordManager_Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), PASSWORDMANAGER_ID);
    EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_PASSWORD_MANAGER]);
    // The last cell starts with the MUI code for centred text. An octal escape ends after three
    // digits, so the c after it is a character of its own.
    const std::string expected = std::string("127.0.0.1|") + NginxFixture::REALM + "|" + NginxFixture::USER + "|\033cYes";
    EXPECT_EQ(Rows(), Strings{expected});

    // Remembered: the next load is not asked.
    ASSERT_EQ(Fetch(url, NETREQF_RELOAD).data, NginxFixture::SecretText());
    EXPECT_EQ(answers_.passwords.size(), 1u);

    Object *remove = PasswordManager_Part(window, 2);
    // Remove works on the active row, so it stays disabled until one is chosen.
    EXPECT_NE(GUI_GetAttr(remove, MUIA_Disabled), 0u);
    SetAttrs(ListObject(), MUIA_List_Active, 0, TAG_DONE);
    EXPECT_EQ(GUI_GetAttr(remove, MUIA_Disabled), 0u);
    Press(remove);
    EXPECT_EQ(Rows(), Strings{});
    EXPECT_EQ(Cached(), 0u);

    ASSERT_EQ(Fetch(url, NETREQF_RELOAD).data, NginxFixture::SecretText());
    // The count goes from 1 to 2: the removal reached the logins that requests use, not just the
    // list.
    EXPECT_EQ(answers_.passwords.size(), 2u);
    // Answered again: the new entry is a row at once.
    EXPECT_EQ(Rows(), Strings{expected});
}

TEST_F(PasswordManagerTest, NoCellShowsThePasswordOrTheCredentials)
{
    StoreLogin("http", 80, "Realm", "user");
    PasswordManager_Open();
    ASSERT_NE(PasswordManager_Window(), nullptr);
    // The cast holds only while the list node is the first member of the entry.
    const AuthCacheEntry *entry = reinterpret_cast<const AuthCacheEntry *>(MinListFirst(&AuthCache_List));
    ASSERT_NE(entry, nullptr);
    // An empty string is found at position 0 of every row, so empty credentials would make the
    // search below fail for the wrong reason.
    ASSERT_NE(entry->ace_Credentials[0], '\0');
    for (const std::string &row : Rows()) {
        EXPECT_EQ(row.find("pw-of-user"), std::string::npos) << row;
        EXPECT_EQ(row.find(entry->ace_Credentials), std::string::npos) << row;
    }
    EXPECT_EQ(Rows(), Strings{"127.0.0.1|Realm|user|\033cYes"});
}

TEST_F(PasswordManagerTest, RemoveTakesTheEntriesOfTheRealmServerAndUser)
{
    StoreLogin("http", 80, "Realm", "user");
    StoreLogin("https", 443, "Realm", "user");   // another origin, the same three texts
    StoreLogin("http", 80, "Other", "user");
    StoreLogin("http", 8080, "Realm", "someone");
    PasswordManager_Open();
    ASSERT_EQ(Rows().size(), 4u);
    SetAttrs(ListObject(), MUIA_List_Active, 0, TAG_DONE);
    DoMethod(PasswordManager_Window(), MM_PasswordManager_Remove, 0);
    // Rows 0 and 1 agree in all three texts although scheme and port differ, so both go; row 2 has
    // another realm and row 3 another user. Those two keep their order.
    EXPECT_EQ(Rows(), (Strings{"127.0.0.1|Other|user|\033cYes", "127.0.0.1|Realm|someone|\033cYes"}));
    EXPECT_EQ(Cached(), 2u);
    // Nothing active: nothing happens.
    SetAttrs(ListObject(), MUIA_List_Active, MUIV_List_Active_Off, TAG_DONE);
    DoMethod(PasswordManager_Window(), MM_PasswordManager_Remove, 0);
    EXPECT_EQ(Cached(), 2u);
}

TEST_F(PasswordManagerTest, RemoveAllEmptiesTheCacheAndStaysDisabled)
{
    StoreLogin("http", 80, "Realm", "user");
    StoreLogin("http", 81, "Realm", "user");
    PasswordManager_Open();
    Object *removeAll = PasswordManager_Part(PasswordManager_Window(), 1);
    EXPECT_EQ(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
    Press(removeAll);
    EXPECT_EQ(Rows(), Strings{});
    EXPECT_EQ(Cached(), 0u);
    EXPECT_NE(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
    // An entry stored while the window is open gets its row, yet does not enable the button again.
    StoreLogin("http", 82, "Late", "user");
    EXPECT_EQ(Rows(), Strings{"127.0.0.1|Late|user|\033cYes"});
    EXPECT_NE(GUI_GetAttr(removeAll, MUIA_Disabled), 0u);
    // Closing hides it; the same window comes back.
    Object *window = PasswordManager_Window();
    SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    PasswordManager_Open();
    EXPECT_EQ(PasswordManager_Window(), window);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(PasswordManagerTest, ADoubleClickSwitchesRememberAndTheFileFollows)
{
    StoreLogin("http", 80, "Realm", "user");
    StoreLogin("https", 443, "Realm", "user");
    StoreLogin("http", 80, "Kept", "user");
    PasswordManager_Open();
    SetAttrs(ListObject(), MUIA_List_Active, 0, TAG_DONE);
    // Row 0 has to be active first, as the switch applies to the active row's login.
    SetAttrs(ListObject(), MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    // Both entries of the realm, server and user get one value.
    EXPECT_EQ(Rows(), (Strings{"127.0.0.1|Realm|user|\033cNo", "127.0.0.1|Realm|user|\033cNo",
                               "127.0.0.1|Kept|user|\033cYes"}));
    const std::string file = dir_ + "/Authcache.test";
    ASSERT_TRUE(AuthCache_SaveFile(file.c_str()));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Kept"), std::string::npos);
    // The file holds realms as readable text, as finding Kept shows, so a missing Realm means that
    // both entries set to No were left out.
    EXPECT_EQ(text.str().find("Realm"), std::string::npos) << text.str();
    // Row 0 is still active, so this flips the same two entries back.
    DoMethod(PasswordManager_Window(), MM_PasswordManager_ToggleRemember);
    EXPECT_EQ(Rows()[0], "127.0.0.1|Realm|user|\033cYes");
    EXPECT_EQ(Rows()[1], "127.0.0.1|Realm|user|\033cYes");
}

}  // namespace
