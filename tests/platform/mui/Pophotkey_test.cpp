// Pophotkey.mcc: key combination texts, and a field in a headless window
// that takes the pressed combination as its text while it is active.

#include "platform/mui/PophotkeyClass.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Checks the text made from a raw key code and its qualifier bits, first by calling the conversion
// directly, then through a field in a headless window. In the second part a key event is injected
// at the display, the application handles its input, and the field's contents are read. The field
// has to be the window's active object before a key is sent.
TEST(Pophotkey, KeyTexts)
{
    struct Case {
        UWORD code;
        UWORD qualifier;
        const char *expected;  // NULL: no text
    };
    // Letters and digits are reached by counting up from RAWKEY_A and RAWKEY_0. Qualifiers come
    // before the key in a fixed order, alt before shift, with no word for the left or right side.
    const Case cases[] = {
        {RAWKEY_A + 1, 0, "b"},
        {RAWKEY_A + 1, IEQUALIFIER_CONTROL, "ctrl b"},
        {RAWKEY_F1, IEQUALIFIER_LSHIFT | IEQUALIFIER_RALT, "alt shift f1"},
        {RAWKEY_0 + 7, IEQUALIFIER_LCOMMAND, "command 7"},
        {RAWKEY_F12, 0, "f12"},
        {RAWKEY_RETURN, IEQUALIFIER_CONTROL, "ctrl return"},
        {RAWKEY_LSHIFT, IEQUALIFIER_LSHIFT, nullptr},
        {0x7f, 0, nullptr},
    };
    for (const Case &c : cases) {
        // The buffer starts with other text, so a key without a text must empty it and not just
        // return FALSE.
        char text[32] = "junk";
        BOOL ok = Pophotkey_KeyText(c.code, c.qualifier, text, sizeof text);
        EXPECT_EQ(ok, c.expected ? TRUE : FALSE) << c.code;
        EXPECT_STREQ(text, c.expected ? c.expected : "") << c.code;
    }
    // "ctrl a" needs 7 bytes with its terminator, so 4 are too few and the call fails.
    char tiny[4];
    EXPECT_FALSE(Pophotkey_KeyText(RAWKEY_A, IEQUALIFIER_CONTROL, tiny, sizeof tiny));
}

struct HotkeyWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        Intuition_Close();
        Display_Close();
    }
    // Sends a key press to the display window behind the given window object, which must be open.
    // A failed assertion leaves this helper but not the calling test.
    static void key(Object *window, UWORD code, UWORD qualifier)
    {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = DisplayEventKind::KeyDown;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.qualifier = qualifier;
        Display_InjectEvent(event);
    }
};

TEST_F(HotkeyWindow, ActiveFieldTakesTheCombination)
{
    Object *field = MUI_NewObject("Pophotkey.mcc", MUIA_String_MaxLen, 80, MUIA_CycleChain, TRUE, TAG_DONE);
    ASSERT_NE(field, nullptr);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, field, MUIA_Window_Width, 200, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(window, MUIA_Window_ActiveObject, reinterpret_cast<IPTR>(field), TAG_DONE);
    struct Step {
        UWORD code;
        UWORD qualifier;
        const char *expected;
    };
    // The steps share one field. The second expects the first text again, since a lone qualifier
    // changes nothing; the third expects "c", not "ctrl bc".
    const Step steps[] = {
        {RAWKEY_A + 1, IEQUALIFIER_CONTROL, "ctrl b"},
        {RAWKEY_CONTROL, IEQUALIFIER_CONTROL, "ctrl b"},  // a qualifier alone
        {RAWKEY_A + 2, 0, "c"},                           // replaces, does not type after it
    };
    for (const Step &step : steps) {
        key(window, step.code, step.qualifier);
        ULONG signals = 0;
        // One round of input handling brings the injected key to the field, so it must run before
        // the contents are read.
        DoMethod(app, MUIM_Application_NewInput, &signals);
        IPTR text = 0;
        GetAttr(MUIA_String_Contents, field, &text);
        EXPECT_STREQ(reinterpret_cast<const char *>(text), step.expected);
    }
    IPTR version = 0;
    GetAttr(MUIA_Version, field, &version);
    EXPECT_GT(version, 16u);  // the program's test for a capturing field
    MUI_DisposeObject(app);
}

}  // namespace
