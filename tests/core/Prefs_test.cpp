// The settings store: reads with defaults, the order of changes, the limits
// on short and long items, and failed allocations.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Prefs.h"

namespace {

// Tests the settings store itself, a list of items that each have an identifier, a length and raw
// bytes. Each test begins with an empty store, changes it through the typed setters, and checks
// the values, the list order or the item's bytes. Integers and texts are two ways to read the same
// bytes, so several tests look at items that suit one of them badly. The last test reads from
// several threads while the main one writes.
class PrefsStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Prefs_Init(), nullptr); }
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave the hook set, and it would then refuse
        // memory to the tests after it.
        Prefs_SetAllocFaultHook(nullptr);
        Prefs_Cleanup();
    }
};

std::vector<ULONG> store_order()
{
    std::vector<ULONG> ids;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        ids.push_back(item->pi_Id);
    return ids;
}

} // namespace

TEST_F(PrefsStore, AnAbsentSettingGivesTheDefaultAndCreatesNothing)
{
    EXPECT_EQ(Prefs_GetInt(PREF_JS_ENABLE, 7), 7);
    EXPECT_STREQ(Prefs_GetString(PREF_HOME_URL, "dflt"), "dflt");
    EXPECT_EQ(Prefs_GetData(PREF_COLOUR_TEXT), nullptr);
    EXPECT_EQ(Prefs_ItemCount(), 0u);
}

TEST_F(PrefsStore, TheEmptyTextIsStoredAsOneZeroByteAndIsNotTheDefault)
{
    ASSERT_TRUE(Prefs_SetString(PREF_HOME_URL, ""));
    EXPECT_EQ(Prefs_GetItem(PREF_HOME_URL)->pi_Length, 1u);
    // The default stands for an absent item. An item holding an empty text is present and hides
    // it.
    EXPECT_STREQ(Prefs_GetString(PREF_HOME_URL, "dflt"), "");
}

TEST_F(PrefsStore, IntegersAreFourBigEndianBytes)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_DLTIMEOUT, -2));
    const PrefsItem *item = Prefs_GetItem(PREF_NET_DLTIMEOUT);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->pi_Length, 4u);
    // -2 is 0xFFFFFFFE, stored with the highest byte first whatever the byte order of the machine.
    const UBYTE want[4] = {0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(item->pi_Data, want, 4), 0);
    EXPECT_EQ(Prefs_GetInt(PREF_NET_DLTIMEOUT, 0), -2);
}

// Integer and text reads of items of every awkward length: an integer read
// never uses bytes the item does not have, a text read never leaves it.
TEST_F(PrefsStore, ReadsOfShortAndUnterminatedItemsStayInsideTheItem)
{
    struct Case {
        const char *what;
        ULONG length;
        const char *bytes;
        LONG wantInt;
        const char *wantText;
    };
    // An integer read takes the first four bytes: "abcd" gives 0x61626364, while three bytes are
    // too few and give -99. A present item of no bytes reads as an empty text and not as "dflt".
    // "wxyz" is stored without its zero and must still read back as a text that ends there.
    const Case cases[] = {
        {"empty item", 0, "", -99, ""},
        {"empty text", 1, "", -99, ""},
        {"three bytes", 3, "abc", -99, "abc"},
        {"text of four", 5, "abcd", 0x61626364, "abcd"},
        {"four bytes, no zero", 4, "wxyz", 0x7778797A, "wxyz"},
        {"long text", 9, "abcdefgh", 0x61626364, "abcdefgh"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Prefs_SetData(PREF_PROXY_NOPROXY, c.length, c.bytes)) << c.what;
        EXPECT_EQ(Prefs_GetInt(PREF_PROXY_NOPROXY, -99), c.wantInt) << c.what;
        EXPECT_STREQ(Prefs_GetString(PREF_PROXY_NOPROXY, "dflt"), c.wantText) << c.what;
    }
}

TEST_F(PrefsStore, SettingAgainMovesTheItemToTheTail)
{
    Prefs_SetInt(1, 10);
    Prefs_SetInt(2, 20);
    Prefs_SetInt(1, 11);
    EXPECT_EQ(store_order(), (std::vector<ULONG>{2, 1}));
    EXPECT_EQ(Prefs_GetInt(1, 0), 11);
}

TEST_F(PrefsStore, NullDataGivesZeroBytesOfTheLength)
{
    ASSERT_TRUE(Prefs_SetData(PREF_COLOUR_LINK, 32, nullptr));
    const PrefsItem *item = Prefs_GetItem(PREF_COLOUR_LINK);
    ASSERT_EQ(item->pi_Length, 32u);
    for (ULONG i = 0; i < 32; i++)
        EXPECT_EQ(item->pi_Data[i], 0) << i;
}

TEST_F(PrefsStore, AFailedAllocationKeepsTheOldValue)
{
    ASSERT_TRUE(Prefs_SetString(PREF_NET_REALNAME, "Old Name"));
    // Refuses every allocation, whatever its size.
    Prefs_SetAllocFaultHook([](ULONG) -> BOOL { return FALSE; });
    EXPECT_FALSE(Prefs_SetString(PREF_NET_REALNAME, "New Name"));
    EXPECT_FALSE(Prefs_SetInt(PREF_NET_DLRETRIES, 5));
    Prefs_SetAllocFaultHook(nullptr);
    // The old item can still be read, so a setter must not give it up before it has memory for the
    // new one.
    EXPECT_STREQ(Prefs_GetString(PREF_NET_REALNAME, ""), "Old Name");
    // This setting had no value before. The failed call must not leave a half-made item, so the
    // default comes back.
    EXPECT_EQ(Prefs_GetInt(PREF_NET_DLRETRIES, -1), -1);
}

TEST_F(PrefsStore, DataLongerThanTheFileCarriesIsRefusedAndTheOldValueKept)
{
    ASSERT_TRUE(Prefs_SetString(PREF_PROXY_NOPROXY, "a"));
    // The closing zero counts towards the limit, so the longest text has one character less than
    // the limit. One more character goes a single byte over and is refused.
    std::string longest(PREFS_MAX_ITEM_LENGTH - 1, 'x');
    EXPECT_TRUE(Prefs_SetString(PREF_PROXY_NOPROXY, longest.c_str()));
    std::string tooLong(PREFS_MAX_ITEM_LENGTH, 'y');
    EXPECT_FALSE(Prefs_SetString(PREF_PROXY_NOPROXY, tooLong.c_str()));
    EXPECT_EQ(std::string(Prefs_GetString(PREF_PROXY_NOPROXY, "")), longest);
}

TEST_F(PrefsStore, RemoveRangeRemovesExactlyTheClosedRange)
{
    for (ULONG id = 0x30000; id < 0x30006; id++)
        Prefs_SetInt(id, LONG(id));
    // Both ends belong to the range: 0x30001 to 0x30004 go, and their neighbours 0x30000 and
    // 0x30005 stay.
    Prefs_RemoveRange(0x30001, 0x30004);
    EXPECT_EQ(store_order(), (std::vector<ULONG>{0x30000, 0x30005}));
    Prefs_Remove(0x30000);
    Prefs_Remove(0x12345);  // absent: nothing happens
    EXPECT_EQ(store_order(), (std::vector<ULONG>{0x30005}));
}

TEST_F(PrefsStore, ToolbarButtonWritesItsFiveSettings)
{
    ASSERT_TRUE(Prefs_SetToolbarButton(4, "Reload", "Buttons/r.iff", 11, "LoadURL RELOAD FORCE", "r"));
    // Each setting of a button has its own base, to which the button's number is added: label 4 is
    // 0xE0000 + 4. The numbers are written out so that a changed base fails here, since saved
    // files contain these identifiers.
    EXPECT_STREQ(Prefs_GetString(0xE0004, nullptr), "Reload");
    EXPECT_EQ(Prefs_GetInt(0xF0004, 0), 11);
    EXPECT_STREQ(Prefs_GetString(0x100004, nullptr), "LoadURL RELOAD FORCE");
    EXPECT_STREQ(Prefs_GetString(0x110004, nullptr), "Buttons/r.iff");
    EXPECT_STREQ(Prefs_GetString(0x120004, nullptr), "r");
}

TEST_F(PrefsStore, AStoredToolbarCountOfZeroIsNoButtonsAndAnAbsentOneCountsLabels)
{
    for (ULONG n = 0; n < 3; n++)
        Prefs_SetToolbarButton(n, "x", "", 11, "Stop", "");
    // Label 3 is absent, so counting stops there and gives 3; the label behind the gap does not
    // count. A stored count is taken as it is, 5 included, whatever labels exist.
    Prefs_SetString(PREF_BUTTON_LABEL + 4, "after a gap");
    EXPECT_EQ(Prefs_ToolbarCount(), 3u);
    Prefs_SetInt(PREF_TOOLBAR_COUNT, 0);
    EXPECT_EQ(Prefs_ToolbarCount(), 0u);
    Prefs_SetInt(PREF_TOOLBAR_COUNT, 5);
    EXPECT_EQ(Prefs_ToolbarCount(), 5u);
}

TEST_F(PrefsStore, AContextMenuGoesOnPastSeparatorsAndEndsAtAnEmptyLabel)
{
    Prefs_SetString(PREF_LINKMENU_LABEL + 0, "Open...");
    Prefs_SetString(PREF_LINKMENU_LABEL + 1, "");
    Prefs_SetInt(PREF_LINKMENU_ACTION + 1, -1);
    Prefs_SetString(PREF_LINKMENU_LABEL + 2, "Info...");
    Prefs_SetString(PREF_LINKMENU_LABEL + 3, "");
    Prefs_SetString(PREF_LINKMENU_LABEL + 4, "never reached");
    // The separator at entry 1 counts as an entry, so the entries are 0, 1 and 2. Entry 3 has an
    // empty label and no action of -1, which ends the menu before entry 4.
    EXPECT_EQ(Prefs_ContextMenuCount(PREF_LINKMENU_LABEL), 3u);
    EXPECT_EQ(Prefs_ContextMenuCount(PREF_PAGEMENU_LABEL), 0u);
}

// Readers in other tasks take copies; the main task keeps changing the
// setting meanwhile. Every copy is one whole value that was stored.
TEST_F(PrefsStore, OtherTasksReadWholeValuesWhileTheMainTaskChangesThem)
{
    // The two texts differ in length and in every character, so a copy made of parts of both would
    // match neither.
    Prefs_SetString(PREF_MISC_ACCEPTLANGUAGE, "aaaa");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; t++) {
        readers.emplace_back([&] {
            std::string copy;
            for (int i = 0; i < 20000 && !done; i++) {
                Prefs_CopyString(PREF_MISC_ACCEPTLANGUAGE, "", copy);
                if (copy != "aaaa" && copy != "bbbbbbbbbbbb")
                    bad++;
                LONG value = Prefs_GetInt(PREF_NET_DLRETRIES, 1);
                // 1 is the default, seen while the setting is absent. The stored number has four
                // different bytes, so a value put together from two states would show.
                if (value != 1 && value != 0x01020304)
                    bad++;
            }
        });
    }
    for (int i = 0; i < 20000; i++) {
        Prefs_SetString(PREF_MISC_ACCEPTLANGUAGE, i % 2 ? "aaaa" : "bbbbbbbbbbbb");
        // Odd rounds store the number and even rounds remove it, so the readers meet the item both
        // present and absent.
        if (i % 2)
            Prefs_SetInt(PREF_NET_DLRETRIES, 0x01020304);
        else
            Prefs_Remove(PREF_NET_DLRETRIES);
    }
    done = true;
    // The readers use the store and the counters by reference, so they must have ended before the
    // result is read and TearDown takes the store away.
    for (auto &reader : readers)
        reader.join();
    EXPECT_EQ(bad.load(), 0);
}
