// The defaults the store holds after start-up.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "core/Prefs.h"
#include "core/PrefsDefaults.h"

namespace {

// Fills a fresh store with the defaults before each test and checks what it then holds, either by
// walking the items in stored order or by reading single settings. Reads pass a fallback that
// differs from the expected value, so a missing setting fails instead of passing by chance.
// Numbered settings, such as buttons and menu entries, are reached by adding an index to the first
// one's id.
class PrefsDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(Prefs_SetDefaults());
    }
    void TearDown() override { Prefs_Cleanup(); }
};

// PrefId_Names and PrefId_Spans run in parallel: an entry with value v and span 3 covers v, v + 1
// and v + 2. The id is compared with the value first, because the unsigned difference would wrap
// round for a smaller id.
bool listed(ULONG id)
{
    for (size_t i = 0; i < std::size(PrefId_Names); i++)
        if (id >= PrefId_Names[i].value && id - PrefId_Names[i].value < PrefId_Spans[i])
            return true;
    return false;
}

} // namespace

TEST_F(PrefsDefaults, EveryStoredDefaultIsAListedSetting)
{
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        EXPECT_TRUE(listed(item->pi_Id)) << std::hex << item->pi_Id;
}

TEST_F(PrefsDefaults, TheColoursComeFirstAndAreThirtyTwoBytePens)
{
    // The walk goes on from one colour to the next, so it checks their order as well as their
    // presence, and ends on the fifth item.
    const PrefsItem *item = Prefs_FirstItem();
    for (ULONG id : {PREF_COLOUR_BACKGROUND, PREF_COLOUR_TEXT, PREF_COLOUR_LINK, PREF_COLOUR_VISITED}) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pi_Id, id);
        EXPECT_EQ(item->pi_Length, 32u);
        item = Prefs_NextItem(item);
    }
    // The text has 27 characters, so 28 bytes take in its closing zero. The last four of the pen's
    // 32 bytes are not compared.
    EXPECT_EQ(std::memcmp(Prefs_GetData(PREF_COLOUR_LINK), "r00000000,00000000,cccccccc", 28), 0);
    EXPECT_EQ(item->pi_Id, PrefId_FontClassSize(2, 1));  // then the "(Template)" sizes
}

TEST_F(PrefsDefaults, SettingsWithoutADefaultAreAbsent)
{
    const ULONG absent[] = {
        PREF_GENERAL_TOOLBARLOOK, PREF_GENERAL_IGNOREFRAMES, PREF_GENERAL_NOBACKGROUNDS,
        PREF_GENERAL_SINGLEWINDOW, PREF_FONT_FACECOUNT, PREF_FASTLINK_COUNT, PREF_PROXY_HTTPHOST,
        PREF_PROXY_NOPROXY, PREF_PROXY_DISABLED, PREF_PROXY_MODE, PREF_PROXY_SSLPORT,
        PREF_CACHE_VERIFY, PREF_NET_EMAIL, PREF_NET_SPOOF, PREF_NET_IGNOREMIME,
        PREF_SECURITY_NOREFERER, PREF_IMAGE_DECODEROPT, PREF_TOOLBAR_SMALL, PREF_TOOLBAR_COUNT,
        PREF_DOWNLOAD_DIR, PREF_PAGEMENU_ACTION + 13, PREF_PAGEMENU_COMMAND + 13,
    };
    // Asks for the item itself, because a stored zero or empty string would look like an absent
    // setting through the reading calls.
    for (ULONG id : absent)
        EXPECT_EQ(Prefs_GetItem(id), nullptr) << PrefId_Name(id) << " " << std::hex << id;
}

TEST_F(PrefsDefaults, ValuesWhoseReadersFallBackDifferentlyAreStoredAsListed)
{
    struct Case {
        ULONG id;
        LONG value;
    };
    const Case ints[] = {
        {PREF_SECURITY_TEMPCOOKIES, 2}, {PREF_SECURITY_PERMCOOKIES, 2}, {PREF_JS_LOGERRORS, 0},
        {PREF_CLEANUP_DAYS, 15}, {PREF_PROXY_WAISPORT, 3128}, {PREF_NET_MAXCONNECTIONS, 8},
        {PREF_CACHE_MEMSIZE, 1024}, {PREF_NET_DLTIMEOUT, 900}, {PREF_GENERAL_IMAGELOADING, 1},
    };
    // The fallback -12345 is none of the listed values, so a setting that is absent cannot pass.
    // This matters most for the stored 0.
    for (const Case &c : ints)
        EXPECT_EQ(Prefs_GetInt(c.id, -12345), c.value) << PrefId_Name(c.id);
    EXPECT_STREQ(Prefs_GetString(PREF_CACHE_DIR, ""), "PROGDIR:Cache");
    EXPECT_STREQ(Prefs_GetString(PREF_JS_LOGFILE, ""), "jserror.log");
    EXPECT_STREQ(Prefs_GetString(PREF_NET_SPOOFVERSION + 2, ""), "4.0 (compatible; MSIE 5.0; Win98)");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(2, 7), ""), "ttftemplate/40");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(1, 3), ""), "courier/13");
}

TEST_F(PrefsDefaults, TheToolbarHasTenButtonsWithThreeSpaces)
{
    EXPECT_EQ(Prefs_ToolbarCount(), 10u);
    ULONG spaces = 0;
    // A space is a button whose action is 0 and whose label is empty. The fallbacks -1 and "x"
    // keep an absent button from being taken for one.
    for (ULONG n = 0; n < 10; n++)
        spaces += Prefs_GetInt(PREF_BUTTON_ACTION + n, -1) == 0 && !*Prefs_GetString(PREF_BUTTON_LABEL + n, "x");
    EXPECT_EQ(spaces, 3u);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_IMAGE + 9, ""), "Buttons/Grel/_n_stop.iff");
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_HOTKEY + 6, ""), "i");
}

TEST_F(PrefsDefaults, TheContextMenusAreReadWholeAcrossTheirSeparators)
{
    // Entry 8 of the page menu has the action -1, as checked below, and the count of 21 shows that
    // counting does not stop there.
    EXPECT_EQ(Prefs_ContextMenuCount(PREF_PAGEMENU_LABEL), 21u);
    EXPECT_EQ(Prefs_ContextMenuCount(PREF_LINKMENU_LABEL), 7u);
    EXPECT_EQ(Prefs_ContextMenuCount(PREF_IMAGEMENU_LABEL), 7u);
    EXPECT_EQ(Prefs_GetInt(PREF_PAGEMENU_ACTION + 8, 0), -1);
    EXPECT_EQ(Prefs_GetInt(PREF_PAGEMENU_LEVEL + 17, 0), 1);
    EXPECT_STREQ(Prefs_GetString(PREF_PAGEMENU_COMMAND + 17, ""), "SaveURL ASK");
    EXPECT_STREQ(Prefs_GetString(PREF_IMAGEMENU_LABEL + 2, ""), "View with Imaglo...");
}
