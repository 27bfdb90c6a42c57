// The Certificates page against a real program drawer: the files listed,
// activated and deactivated, and moved when the window closes with Ok;
// nothing moved after Cancel or when nothing changed.

#include "ui/PrefsCertificatesPageClass.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "PrefsWindowFixture.h"
#include "platform/mui/ListClass.h"

namespace {

namespace fs = std::filesystem;
using prefswindow_test::PrefsWindowTest;

// Puts certificate files into the fixture's program drawer, works the Certificates page of the
// settings window and looks at the disk after the window closes. Choices on the page only mark
// files; the moves between Certificates and its Inactive drawer come when the window closes with
// Ok. SetUp points TREVANEDIR at the drawer before a page opens, and TearDown restores the
// variable after the base has cleaned up.
struct CertificatesPage : PrefsWindowTest {
    std::string oldProgDir;
    // Tells an unset variable from one set to an empty text, so that TearDown can restore either.
    bool hadProgDir = false;
    fs::path active, inactive;
    Object *page = nullptr;

    void SetUp() override
    {
        PrefsWindowTest::SetUp();
        if (const char *value = getenv("TREVANEDIR")) {
            hadProgDir = true;
            oldProgDir = value;
        }
        setenv("TREVANEDIR", dir.c_str(), 1);
        active = fs::path(dir) / "Certificates";
        inactive = active / "Inactive";
    }
    void TearDown() override
    {
        PrefsWindowTest::TearDown();
        PrefsCertificates_SetCandidateLimit(0);
        hadProgDir ? setenv("TREVANEDIR", oldProgDir.c_str(), 1) : unsetenv("TREVANEDIR");
    }
    static void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void open_page()
    {
        // A failed ASSERT leaves only this function, not the test. The page belongs to this
        // window, so it has to be fetched again after each opening.
        ASSERT_NE(open(), nullptr);
        page = show_page(10);
        ASSERT_NE(PrefsCertificates_Part(page, 0), nullptr);
    }
    Object *part(ULONG n) { return PrefsCertificates_Part(page, n); }
    void choose(LONG row) { SetAttrs(part(0), MUIA_List_Active, row, TAG_DONE); }
};

TEST_F(CertificatesPage, AnEmptyDrawerCreatesAndMovesNothing)
{
    open_page();
    EXPECT_EQ(GUI_GetAttr(part(0), MUIA_List_Entries), 0u);
    EXPECT_NE(GUI_GetAttr(part(2), MUIA_Disabled), 0u);
    EXPECT_NE(GUI_GetAttr(part(3), MUIA_Disabled), 0u);
    close(window(), true);
    // Ok with nothing to move must not even create the Certificates drawer.
    EXPECT_FALSE(fs::exists(active));
}

TEST_F(CertificatesPage, DeactivatedAndActivatedFilesMoveOnOkUnderAFreeName)
{
    write(active / "site.pem", "SITE");
    write(active / "beta.crt", "BETA");
    write(inactive / "site.0", "EARLIER");  // the first name is taken
    write(inactive / "old.pem", "OLD");
    open_page();
    ASSERT_EQ(GUI_GetAttr(part(0), MUIA_List_Entries), 4u);
    // Sorted by name without regard to case: beta.crt, old.pem, site.0, site.pem.
    choose(3);
    EXPECT_STREQ(GUI_GetString(part(1)), "SITE");
    EXPECT_NE(GUI_GetAttr(part(2), MUIA_Disabled), 0u);  // active: only Deactivate
    EXPECT_EQ(GUI_GetAttr(part(3), MUIA_Disabled), 0u);
    click(part(3));
    EXPECT_EQ(GUI_GetAttr(part(2), MUIA_Disabled), 0u);
    choose(1);
    click(part(2));  // old.pem becomes active
    choose(0);
    DoMethod(page, MM_PrefsCertificates_SetActive, 2);  // beta toggled twice: stays
    DoMethod(page, MM_PrefsCertificates_SetActive, 2);
    close(window(), true);
    EXPECT_FALSE(fs::exists(active / "site.pem"));
    // A moved file keeps its stem and gets a number as its extension: site.0 is taken, so site.pem
    // becomes site.1, while old.pem becomes old.0. beta.crt ends in the state it began with and so
    // keeps even its name.
    EXPECT_TRUE(fs::exists(inactive / "site.1"));
    std::string earlier;
    std::getline(std::ifstream(inactive / "site.0"), earlier);
    EXPECT_EQ(earlier, "EARLIER");  // never replaced
    EXPECT_TRUE(fs::exists(active / "old.0"));
    EXPECT_TRUE(fs::exists(active / "beta.crt"));
}

TEST_F(CertificatesPage, CancelMovesNothingAndEveryNameTakenLeavesTheFile)
{
    write(active / "a.pem", "A");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok, names taken" : "Cancel");
        write(inactive / "a.0", "taken");
        write(inactive / "a.1", "taken");
        // With a limit of 2 the candidates are a.0 and a.1; both are taken, so Ok finds no free
        // name. TearDown sets the limit back to 0 for the tests that follow.
        PrefsCertificates_SetCandidateLimit(2);
        open_page();
        choose(0);
        click(part(3));
        close(window(), ok);
        EXPECT_TRUE(fs::exists(active / "a.pem"));
    }
}

}  // namespace
