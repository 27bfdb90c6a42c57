// The edit overlay: reads through it, Ok and Cancel, copies and swaps.

#include <gtest/gtest.h>

#include <vector>

#include "core/PrefsEdit.h"

namespace {

// Exercises an overlay of pending edits that lies over the settings store. Each test starts with
// an empty store and an open overlay; PrefsEdit_ calls act through the overlay while Prefs_ calls
// look at the store beneath, so comparing the two shows where a value lives. PrefsEdit_End(1)
// moves the edits into the store and PrefsEdit_End(0) drops them. The store has to exist before
// the overlay is opened, hence the order in SetUp.
class PrefsOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(PrefsEdit_Begin());
    }
    void TearDown() override { Prefs_Cleanup(); }
};

// Walks the store's list from head to tail, so the result shows both the order of the items and an
// identifier that occurs twice.
std::vector<ULONG> store_order()
{
    std::vector<ULONG> ids;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        ids.push_back(item->pi_Id);
    return ids;
}

} // namespace

TEST_F(PrefsOverlay, AnEditShowsThroughTheOverlayOnlyUntilCancel)
{
    Prefs_SetInt(PREF_NET_DLRETRIES, 3);
    ASSERT_TRUE(PrefsEdit_SetInt(PREF_NET_DLRETRIES, 5));
    EXPECT_EQ(PrefsEdit_GetInt(PREF_NET_DLRETRIES, 0), 5);
    EXPECT_EQ(Prefs_GetInt(PREF_NET_DLRETRIES, 0), 3);
    PrefsEdit_End(0);
    EXPECT_FALSE(PrefsEdit_IsOpen());
    // Reads through the edit calls still work with no overlay open and then give the store's
    // value.
    EXPECT_EQ(PrefsEdit_GetInt(PREF_NET_DLRETRIES, 0), 3);
    EXPECT_EQ(Prefs_GetInt(PREF_NET_DLRETRIES, 0), 3);
}

TEST_F(PrefsOverlay, OkMovesTheEditsIntoTheStoreInTheOrderTheyWereLastSet)
{
    Prefs_SetInt(1, 1);
    Prefs_SetInt(2, 2);
    Prefs_SetInt(3, 3);
    PrefsEdit_SetInt(3, 30);
    PrefsEdit_SetInt(1, 10);
    PrefsEdit_SetString(4, "new");
    PrefsEdit_SetInt(3, 31);
    PrefsEdit_End(1);
    // Setting 3 a second time puts it behind 1 and 4 among the edits, so they arrive as 1, 4, 3,
    // each at the tail. Item 2 was not edited and is left at the head.
    EXPECT_EQ(store_order(), (std::vector<ULONG>{2, 1, 4, 3}));
    EXPECT_EQ(Prefs_GetInt(1, 0), 10);
    EXPECT_EQ(Prefs_GetInt(3, 0), 31);
    EXPECT_STREQ(Prefs_GetString(4, nullptr), "new");
    PrefsEdit_End(1);  // no overlay any more: nothing happens
    EXPECT_EQ(store_order().size(), 4u);
}

TEST_F(PrefsOverlay, ReadsFallFromTheOverlayToTheStoreToTheDefault)
{
    Prefs_SetString(10, "store");
    PrefsEdit_SetString(11, "overlay");
    EXPECT_STREQ(PrefsEdit_GetString(10, "d"), "store");
    EXPECT_STREQ(PrefsEdit_GetString(11, "d"), "overlay");
    EXPECT_STREQ(PrefsEdit_GetString(12, "d"), "d");
    EXPECT_EQ(PrefsEdit_GetData(12), nullptr);
    PrefsEdit_SetString(10, "ab");  // shorter than an integer
    // "ab" is three bytes with its zero and an integer needs four. The short overlay item still
    // hides the longer "store" beneath it, so the answer is the default -4 and not four bytes of
    // the store's text.
    EXPECT_EQ(PrefsEdit_GetInt(10, -4), -4);
    PrefsEdit_Remove(10);
    EXPECT_STREQ(PrefsEdit_GetString(10, "d"), "store");
}

TEST_F(PrefsOverlay, CopyRangeTakesTheStoreItemsOfTheRangeOnly)
{
    for (ULONG n = 0; n < 4; n++)
        Prefs_SetInt(PREF_BUTTON_ACTION + n, LONG(n));
    Prefs_SetInt(PREF_TOOLBAR_HIGHLIGHT, 1);
    ASSERT_TRUE(PrefsEdit_CopyRange(PREF_BUTTON_ACTION + 1, PREF_BUTTON_ACTION + 2));
    Prefs_SetInt(PREF_BUTTON_ACTION + 1, 99);  // the copy does not follow
    EXPECT_EQ(PrefsEdit_GetInt(PREF_BUTTON_ACTION + 1, -1), 1);
    EXPECT_EQ(PrefsEdit_GetInt(PREF_BUTTON_ACTION + 0, -1), 0);  // from the store
    // Taking the copy out of the overlay uncovers the store's value, which has meanwhile become
    // 99.
    PrefsEdit_Remove(PREF_BUTTON_ACTION + 1);
    EXPECT_EQ(PrefsEdit_GetInt(PREF_BUTTON_ACTION + 1, -1), 99);
}

TEST_F(PrefsOverlay, SwapInTheStoreChangesTheStoreAtOnce)
{
    Prefs_SetString(PREF_BUTTON_LABEL + 0, "Back");
    Prefs_SetString(PREF_BUTTON_LABEL + 1, "Forward");
    ASSERT_TRUE(PrefsEdit_SwapIds(PREF_BUTTON_LABEL + 0, PREF_BUTTON_LABEL + 1));
    // Neither label was in the overlay, so the swap was made in the store itself and Cancel does
    // not take it back.
    PrefsEdit_End(0);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_LABEL + 0, ""), "Forward");
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_LABEL + 1, ""), "Back");
}

TEST_F(PrefsOverlay, SwapOfAnOverlayItemWithAStoreItemNeverDoublesAnIdentifier)
{
    Prefs_SetString(20, "store twenty");
    Prefs_SetString(21, "store twenty-one");
    PrefsEdit_SetString(20, "edited twenty");
    // Identifier 20 is in the overlay and 21 is in the store alone. Afterwards the overlay has to
    // answer for both, because the store must keep its own 20 until Ok.
    ASSERT_TRUE(PrefsEdit_SwapIds(20, 21));
    EXPECT_STREQ(PrefsEdit_GetString(20, ""), "store twenty-one");
    EXPECT_STREQ(PrefsEdit_GetString(21, ""), "edited twenty");
    EXPECT_STREQ(Prefs_GetString(20, ""), "store twenty");  // the store is untouched
    PrefsEdit_End(1);
    EXPECT_EQ(store_order().size(), 2u);  // one item each, never two of one identifier
    EXPECT_STREQ(Prefs_GetString(20, ""), "store twenty-one");
    EXPECT_STREQ(Prefs_GetString(21, ""), "edited twenty");
}

TEST_F(PrefsOverlay, SwapWithAnAbsentItemChangesNothing)
{
    Prefs_SetString(30, "only");
    EXPECT_FALSE(PrefsEdit_SwapIds(30, 31));
    EXPECT_STREQ(Prefs_GetString(30, ""), "only");
    EXPECT_EQ(Prefs_GetItem(31), nullptr);
}

TEST_F(PrefsOverlay, EditsFailWhenNoOverlayIsOpen)
{
    PrefsEdit_End(0);
    EXPECT_FALSE(PrefsEdit_SetInt(1, 1));
    EXPECT_FALSE(PrefsEdit_CopyRange(0, 0xFFFFFFFF));
}
