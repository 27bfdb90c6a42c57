/*
 * Builds menu trees from one static table and checks the resulting objects, what choosing an item
 * does, and how key presses in a headless window reach the same items. Objects are found by the
 * number in their user data, so the table's numbers have to stay distinct. Each test builds its
 * own strip, and a strip handed to an application is disposed with it. The window test opens the
 * display before Intuition and closes them in the opposite order once the application is gone.
 */
#include "platform/mui/MenustripClass.h"

#include <gtest/gtest.h>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/WindowClass.h"

namespace {

// Carries a plain number in the pointer-typed user data field, to be searched for later as an
// IPTR.
APTR id(IPTR value) { return reinterpret_cast<APTR>(value); }

// A small menu table in the shape the program's is.
const NewMenu kTable[] = {
    {NM_TITLE, "Project", nullptr, 0, 0, id(100)},
    {NM_ITEM, "New window", "N", 0, 0, id(101)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Quit", "Q", 0, 0, id(102)},
    {NM_TITLE, "Settings", nullptr, 0, 0, id(200)},
    {NM_ITEM, "Images", "I", CHECKIT | MENUTOGGLE | CHECKED, 0, id(201)},
    {NM_ITEM, "Mode", nullptr, 0, 0, id(202)},
    {NM_SUB, "Fast", nullptr, CHECKIT | CHECKED, ~1, id(203)},
    {NM_SUB, "Safe", nullptr, CHECKIT, ~2, id(204)},
    {NM_SUB, "Off", "O", CHECKIT | NM_ITEMDISABLED, ~4, id(205)},
    {NM_TITLE, "Hidden", nullptr, NM_MENUDISABLED, 0, id(300)},
    {NM_ITEM, "Secret", "S", 0, 0, id(301)},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

// Reads one attribute. If GetAttr stores nothing, 0xdead remains, so a check for FALSE or zero
// cannot pass by accident.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

Object *item(Object *strip, IPTR udata) { return reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, udata)); }

TEST(Menus, TableBuildsTitlesItemsSubItemsAndBars)
{
    Object *strip = MUI_MakeObject(MUIO_MenustripNM, kTable, 0);
    ASSERT_NE(strip, nullptr);
    Object *quit = item(strip, 102);
    ASSERT_NE(quit, nullptr);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(quit, MUIA_Menuitem_Title)), "Quit");
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(quit, MUIA_Menuitem_Shortcut)), "Q");
    Object *project = item(strip, 100);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(project, MUIA_Menu_Title)), "Project");
    EXPECT_EQ(MUI_ParentOf(quit), project);
    // "Safe" is an NM_SUB entry, so it hangs below the item "Mode" (202) and not directly below
    // the title.
    EXPECT_EQ(MUI_ParentOf(item(strip, 204)), item(strip, 202));
    EXPECT_TRUE(get(item(strip, 201), MUIA_Menuitem_Checked));
    EXPECT_FALSE(get(item(strip, 205), MUIA_Menuitem_Enabled));
    EXPECT_FALSE(get(item(strip, 300), MUIA_Menu_Enabled));
    // The bar between "New window" and "Quit".
    auto list = reinterpret_cast<MinList *>(get(project, MUIA_Family_List));
    // The bar has no number to search for, so it is reached by position: the first NextObject call
    // skips "New window", the second returns the bar.
    APTR state = list->mlh_Head;
    NextObject(&state);
    Object *bar = NextObject(&state);
    EXPECT_EQ(get(bar, MUIA_Menuitem_Title), reinterpret_cast<IPTR>(MUI_MENU_BAR));
    EXPECT_FALSE(MUI_MenuChoose(bar));
    MUI_DisposeObject(strip);

    // An item with no title before it has nowhere to go. The builder has to return null, and the
    // equal object counts show that nothing half-built stays behind.
    const NewMenu orphan[] = {{NM_ITEM, "No title", nullptr, 0, 0, nullptr}, {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    ULONG before = Intuition_ObjectCount();
    EXPECT_EQ(MUI_MakeMenustrip(orphan), nullptr);
    EXPECT_EQ(Intuition_ObjectCount(), before);
}

TEST(Menus, ChoosingChecksTriggersAndTellsTheApplication)
{
    Object *strip = MUI_MakeMenustrip(kTable);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Menustrip, strip, TAG_DONE);
    ASSERT_TRUE(strip && app);
    ULONG triggered = 0, action = 0;
    // The 3 counts the words that follow the target: the method, the value 1 and the address it is
    // written to.
    DoMethod(item(strip, 101), MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3,
             MUIM_WriteLong, 1, &triggered);
    // Waits for the value 102 alone, so choosing item 101 changes the application's MenuAction but
    // leaves action at 0.
    DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, 102, MUIV_Notify_Self, 3, MUIM_WriteLong, 102, &action);
    EXPECT_TRUE(MUI_MenuChoose(item(strip, 101)));
    EXPECT_EQ(triggered, 1u);
    EXPECT_EQ(get(app, MUIA_Application_MenuAction), 101u);
    EXPECT_EQ(action, 0u);
    MUI_MenuChoose(item(strip, 102));
    EXPECT_EQ(action, 102u);

    // Toggle: each choice flips the check.
    Object *images = item(strip, 201);
    // "Images" starts out CHECKED, so the first choice clears it and the second sets it again.
    MUI_MenuChoose(images);
    EXPECT_FALSE(get(images, MUIA_Menuitem_Checked));
    MUI_MenuChoose(images);
    EXPECT_TRUE(get(images, MUIA_Menuitem_Checked));
    // Mutual exclusion among the sub-items; disabled ones refuse.
    MUI_MenuChoose(item(strip, 204));
    // The exclude mask ~2 of "Safe" covers each position but bit 1, its own. Choosing it therefore
    // unchecks "Fast" at bit 0.
    EXPECT_FALSE(get(item(strip, 203), MUIA_Menuitem_Checked));
    EXPECT_TRUE(get(item(strip, 204), MUIA_Menuitem_Checked));
    EXPECT_FALSE(MUI_MenuChoose(item(strip, 205)));
    EXPECT_FALSE(MUI_MenuChoose(item(strip, 301)));  // its menu is disabled
    // The item itself was never disabled, so enabling its title is enough to make it choosable.
    SetAttrs(item(strip, 300), MUIA_Menu_Enabled, TRUE, TAG_DONE);
    EXPECT_TRUE(MUI_MenuChoose(item(strip, 301)));
    SetAttrs(strip, MUIA_Menustrip_Enabled, FALSE, TAG_DONE);
    EXPECT_FALSE(MUI_MenuChoose(item(strip, 101)));

    EXPECT_EQ(MUI_MenuFindShortcut(strip, 'q'), nullptr);  // the strip is off now
    SetAttrs(strip, MUIA_Menustrip_Enabled, TRUE, TAG_DONE);
    // The table says "Q" and the search says 'q': case does not matter.
    EXPECT_EQ(MUI_MenuFindShortcut(strip, 'q'), item(strip, 102));
    EXPECT_EQ(MUI_MenuFindShortcut(strip, 'o'), nullptr);  // disabled item
    MUI_DisposeObject(app);  // with its strip
}

TEST(Menus, ShortcutKeysInAWindowChooseTheItem)
{
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject,
                                   MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 50, MUIA_FixHeight, 20, TAG_DONE),
                                   TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Menustrip, MUI_MakeMenustrip(kTable),
                                MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    // Turns the choice of "Quit" into a return ID, which a later NewInput call hands back. This
    // makes the key press visible to the test.
    DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, 102, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Injects a key press with the given qualifier and character, addressed to the display window
    // behind w.
    auto press = [&](UWORD qualifier, char c) {
        DisplayEvent event;
        event.kind = DisplayEventKind::KeyDown;
        event.window = Intuition_DisplayWindow(w);
        event.code = RAWKEY_A;  // the key's place does not matter, its character does
        event.qualifier = qualifier;
        event.character = static_cast<UWORD>(c);
        Display_InjectEvent(event);
    };
    // Runs up to three input rounds and stops at the first nonzero answer. A result of 0 means
    // that no return ID came.
    auto rounds = [&]() {
        IPTR answer = 0;
        for (int i = 0; i < 3 && !answer; ++i) {
            ULONG signals = 0;
            answer = DoMethod(app, MUIM_Application_NewInput, &signals);
        }
        return answer;
    };
    press(0, 'q');  // no modifier: typing, not a shortcut
    EXPECT_EQ(rounds(), 0u);
    // Control works as a shortcut modifier too. No return ID is tied to item 201, so the evidence
    // is its check mark, which goes from set to cleared.
    press(IEQUALIFIER_CONTROL, 'i');
    EXPECT_EQ(rounds(), 0u);
    Object *strip = nullptr;
    GetAttr(MUIA_Application_Menustrip, app, reinterpret_cast<IPTR *>(&strip));
    EXPECT_FALSE(get(item(strip, 201), MUIA_Menuitem_Checked));
    press(IEQUALIFIER_RALT, 'q');
    EXPECT_EQ(rounds(), MUIV_Application_ReturnID_Quit);
    // The application goes first, while Intuition and the display that its open window uses are
    // still there.
    MUI_DisposeObject(app);
    Intuition_Close();
    Display_Close();
}

}  // namespace
