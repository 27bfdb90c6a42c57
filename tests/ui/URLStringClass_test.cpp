// The location field in a headless window: completion as the user types
// (schemes put in front, URLs from the history with the added part
// marked), Backspace over a completion, the label while active, and links
// dropped on it (the transfer animation, itself, a script URL).

#include "ui/URLStringClass.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowPartsFixture.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "net/URLHistory.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/WindowClass.h"
#include "ui/TextLabelClass.h"
#include "ui/TransferAnimClass.h"

namespace {

namespace fs = std::filesystem;
using winparts_test::get;

// The attribute holds a pointer to the field's text; copying it into a std::string keeps the value
// from before any later edit.
std::string contents(Object *field) { return reinterpret_cast<CONST_STRPTR>(get(field, MUIA_String_Contents)); }

// A 400 pixel wide window with the animation, the label and the field side by side, driven by
// injected display events. SetUp leaves an empty history, a running application and an open
// window; the helpers then send an event and run the input loop, so a test can check the result on
// the next line.
struct URLStringTest : winparts_test::Offscreen {
    std::string dir;
    Object *app = nullptr, *window = nullptr, *field = nullptr, *label = nullptr, *anim = nullptr;
    Window *w = nullptr;
    // Text of each acknowledge notification in the order it came, filled by on_acknowledge().
    std::vector<std::string> acknowledged;

    void SetUp() override
    {
        Offscreen::SetUp();
        // mkdtemp() writes the final name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/urlstring_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The directory is new and the file does not exist, so the history starts empty and the
        // tests meet just the URLs they add themselves.
        ASSERT_EQ(URLHistory_LoadFile((dir + "/URL-History.1").c_str(), 1000, 30), URLHISTORY_LOAD_NO_FILE);
        ASSERT_TRUE(URLString_CreateClass() && TextLabel_CreateClass() && TransferAnim_CreateClass());
        label = NewObject(TextLabel_GetClass()->mcc_Class, nullptr, MA_TextLabel_Text, CatalogStrings[MSG_LOCATION],
                          MA_TextLabel_SizeText, CatalogStrings[MSG_LOCATION], MA_TextLabel_SizeText,
                          CatalogStrings[MSG_GOTO], TAG_DONE);
        // The field is handed the label object, so the label has to be created first.
        field = NewObject(URLString_GetClass()->mcc_Class, nullptr, MA_URLString_Label, label, MUIA_CycleChain, TRUE,
                          TAG_DONE);
        anim = NewObject(TransferAnim_GetClass()->mcc_Class, nullptr, TAG_DONE);
        ASSERT_TRUE(label && field && anim);
        Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, anim, MUIA_Group_Child,
                                     label, MUIA_Group_Child, field, TAG_DONE);
        window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, MUIA_Window_Width, 400, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(app, nullptr);
        // The 3 counts the words that follow it: the method, the hook and the trigger value, which
        // MUI replaces with the new value of the attribute. Only the hook's address is registered
        // here, so its entry and data can be filled in afterwards, as long as that happens before
        // the first event.
        DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook,
                 &hook, MUIV_TriggerValue);
        hook.h_Entry = &URLStringTest::on_acknowledge;
        hook.h_Data = this;
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        // Disposing the application also frees the window and the objects in it. That has to come
        // before the classes are deleted, since a class cannot go while it has objects. The
        // pointer is still null if SetUp stopped early.
        if (app)
            MUI_DisposeObject(app);
        TransferAnim_DeleteClass();
        TextLabel_DeleteClass();
        URLString_DeleteClass();
        URLHistory_Free();
        fs::remove_all(dir);
        Offscreen::TearDown();
    }

    Hook hook{};
    static IPTR on_acknowledge(Hook *hook, APTR, APTR message)
    {
        // The message starts with the first parameter after the hook in the notification, here the
        // acknowledged string. push_back() makes a copy, so the test does not depend on the
        // field's buffer.
        auto text = reinterpret_cast<CONST_STRPTR>(static_cast<IPTR *>(message)[0]);
        static_cast<URLStringTest *>(hook->h_Data)->acknowledged.push_back(text);
        return 0;
    }

    // Runs the application's input handling without waiting; the signals it reports are dropped
    // because nothing here sleeps on them.
    void rounds(int count = 2)
    {
        for (int i = 0; i < count; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    }
    // Injects one event for the test window and handles it before returning. Coordinates are
    // relative to what _left() and _top() give, and longer text is cut to the event's buffer.
    void send(DisplayEventKind kind, UWORD code, LONG x, LONG y, const char *text = nullptr)
    {
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        if (text)
            std::snprintf(event.text, sizeof event.text, "%s", text);
        Display_InjectEvent(event);
        rounds();
    }
    // Makes the field active, which typed text needs to reach it.
    void click_field()
    {
        send(DisplayEventKind::ButtonDown, SELECTDOWN, _left(field) + 3, _top(field) + 3);
        send(DisplayEventKind::ButtonUp, SELECTUP, _left(field) + 3, _top(field) + 3);
    }
    void type(const char *text)
    {
        // One event for each byte, so completion runs after every character as it does for a user;
        // a single event with the whole text would skip the steps in between.
        for (const char *c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            send(DisplayEventKind::Text, 0, 0, 0, one);
        }
    }
    void backspace() { send(DisplayEventKind::KeyDown, RAWKEY_BACKSPACE, 0, 0, "\b"); }
    std::string marked()
    {
        const std::string text = contents(field);
        IPTR a = get(field, MUIA_Inkline_MarkStart), b = get(field, MUIA_Inkline_MarkEnd);
        if (a > b)
            std::swap(a, b);
        return text.substr(a, b - a);
    }
    std::string label_text() { return reinterpret_cast<CONST_STRPTR>(get(label, MA_TextLabel_Text)); }
};

// Calls the completion directly, without a window, and relies on the history being empty.
TEST(URLStringComplete, SchemesGoInFrontOnceThereIsADot)
{
    struct Case {
        const char *typed;
        const char *shown;  // NULL: unchanged
    };
    const Case cases[] = {
        {"www", nullptr},
        {"www.", "http://www."},
        {"ftp.x", "ftp://ftp.x"},
        {"FTP.x", "http://FTP.x"},
        {"ftp", nullptr},
        {"  host.example", "http://host.example"},
        {"localhost", nullptr},
        {"http://a.b", nullptr},  // a scheme, and nothing in the history
        {"file:///tmp/a.html", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const URLStringCompletion got = URLString_Complete(c.typed);
        EXPECT_EQ(got.changed, c.shown != nullptr) << c.typed;
        if (c.shown) {
            EXPECT_STREQ(got.text, c.shown) << c.typed;
            EXPECT_EQ(got.markStart, got.markEnd) << c.typed;
            EXPECT_EQ(got.markStart, std::strlen(c.shown)) << c.typed;
        }
    }
    // Very long typing is completed from its first 243 characters, which
    // still fit the field.
    const std::string longText = "www." + std::string(400, 'x');
    const URLStringCompletion got = URLString_Complete(longText.c_str());
    EXPECT_TRUE(got.changed);
    EXPECT_EQ(std::strlen(got.text), 7 + 243u);
}

TEST_F(URLStringTest, TypingCompletesFromTheHistoryAndMarksTheRest)
{
    ASSERT_TRUE(URLHistory_AddAt("http://a.example/", 1000));
    ASSERT_TRUE(URLHistory_AddAt("http://a.example/long/page", 1000));
    EXPECT_EQ(label_text(), CatalogStrings[MSG_LOCATION]);
    click_field();
    EXPECT_EQ(get(window, MUIA_Window_ActiveObject), IPTR(field));
    EXPECT_EQ(label_text(), CatalogStrings[MSG_GOTO]);

    type("a.");
    EXPECT_EQ(contents(field), "http://a.");  // the scheme went in front at the first dot
    type("e");
    EXPECT_EQ(contents(field), "http://a.example/");
    EXPECT_EQ(marked(), "xample/");
    EXPECT_EQ(get(field, MUIA_String_BufferPos), 10u);
    // Typing on replaces the marked part and completes again; an equal URL
    // is offered as it is, nothing marked.
    type("xample/");
    EXPECT_EQ(contents(field), "http://a.example/");
    EXPECT_EQ(marked(), "");
    type("l");
    EXPECT_EQ(contents(field), "http://a.example/long/page");
    EXPECT_EQ(marked(), "ong/page");
    // Backspace takes the completion and the character the user typed.
    backspace();
    EXPECT_EQ(contents(field), "http://a.example/");
    EXPECT_EQ(marked(), "");
    // With nothing marked just one character goes. The shorter text is not completed again,
    // although both history URLs begin with it; otherwise the slash would come straight back.
    backspace();
    EXPECT_EQ(contents(field), "http://a.example");
    // Completion while typing must not acknowledge anything; Return does, with the text as it
    // stands.
    EXPECT_TRUE(acknowledged.empty());
    send(DisplayEventKind::KeyDown, RAWKEY_RETURN, 0, 0, "\r");
    EXPECT_EQ(acknowledged, (std::vector<std::string>{"http://a.example"}));

    // Leaving the field names it "Location:" again.
    send(DisplayEventKind::ButtonDown, SELECTDOWN, _left(label) + 1, _top(label) + 1);
    send(DisplayEventKind::ButtonUp, SELECTUP, _left(label) + 1, _top(label) + 1);
    SetAttrs(window, MUIA_Window_ActiveObject, 0, TAG_DONE);
    // SetAttrs() runs no input rounds by itself, unlike send(), so they are run here before the
    // label is checked.
    rounds();
    EXPECT_EQ(label_text(), CatalogStrings[MSG_LOCATION]);
}

TEST_F(URLStringTest, DroppedLinksGoWhereTypedOnesWould)
{
    // The transfer animation dragged onto the field: "About:" as if typed.
    const LONG ax = _left(anim) + 2, ay = _top(anim) + 2;
    const LONG fx = _left(field) + 5, fy = _top(field) + 3;
    send(DisplayEventKind::ButtonDown, SELECTDOWN, ax, ay);
    // A short move with the button held comes first, so that the drag begins at the animation
    // before the pointer reaches the field.
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, ax + 10, ay);
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, fx, fy);
    send(DisplayEventKind::ButtonUp, SELECTUP, fx, fy);
    EXPECT_EQ(contents(field), "About:");
    EXPECT_EQ(acknowledged, (std::vector<std::string>{"About:"}));

    // The field is a link too, but not one it takes itself; objects
    // without a URL are refused.
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(field, MA_Drag_URL)), "About:");
    EXPECT_EQ(DoMethod(field, MUIM_DragQuery, field), MUIV_DragQuery_Refuse);
    EXPECT_EQ(DoMethod(field, MUIM_DragQuery, label), MUIV_DragQuery_Refuse);
    EXPECT_EQ(DoMethod(field, MUIM_DragQuery, anim), MUIV_DragQuery_Accept);
    SetAttrs(field, MA_Drag_Title, "A title", TAG_DONE);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(field, MA_Drag_Title)), "A title");

    // A script URL dropped from elsewhere only shows.
    Object *other = NewObject(URLString_GetClass()->mcc_Class, nullptr, MUIA_String_Contents,
                              "javascript:alert(1)", TAG_DONE);
    ASSERT_NE(other, nullptr);
    // The drop method is called directly, without a pointer drag, because this object is in no
    // window.
    DoMethod(field, MUIM_DragDrop, other, 0, 0);
    EXPECT_EQ(contents(field), "javascript:alert(1)");
    // The one entry is still "About:" from the first drop: the script URL is shown but not
    // acknowledged.
    EXPECT_EQ(acknowledged.size(), 1u);
    // The object never joined the window, so disposing the application would not free it.
    MUI_DisposeObject(other);
}

}  // namespace
