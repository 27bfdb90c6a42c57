// Form controls of a parsed page in a real headless window: Tab walks the
// cycle chain, Space presses the active button or checkbox, Return in a
// text field submits its form after the input event; a pop-up select opens
// with its choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PageHost.h"
#include "core/MethodQueue.h"
#include "document/FormClass.h"
#include "document/FormElement.h"
#include "document/FormFactory.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Window.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Global because the class dispatcher is a plain function that cannot reach the fixture. SetUp
// empties it, so each test sees only its own submissions.
std::vector<std::string> g_urls;

// Laid over the message by a cast, so MethodID must come first and the fields must keep the order
// in which the sender passes them.
struct MP_GotoURL {
    IPTR MethodID;
    char *url, *referrer, *target;
    IPTR flags;
};

// Records the requested address instead of loading it. Every other method goes to the superclass,
// which object creation and disposal need.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_Browser_GotoURL)
        return DoSuperMethodA(cl, obj, msg);
    auto *m = reinterpret_cast<MP_GotoURL *>(msg);
    g_urls.push_back(m->url ? m->url : "");
    // Each of these flags hands one string over to the receiver, which must then free it. The
    // address has already been copied into g_urls by this point.
    if (m->flags & 0x08)
        FreeVec(m->url);
    if (m->flags & 0x10)
        FreeVec(m->referrer);
    if (m->flags & 0x20)
        FreeVec(m->target);
    return 1;
}

// Starts from 0, so an attribute the object does not answer reads as zero or null.
IPTR attr(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, obj, &value);
    return value;
}

class FormKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        pagehost::Start();
        // Must come before the page is made below, so that the factories are in place when its
        // form controls are created.
        Form_InstallFactories();
        g_urls.clear();
        browserClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        ASSERT_NE(browserClass_, nullptr);
        SetClassDispatcher(browserClass_, browser_dispatch);
        browser_ = NewObject(browserClass_, nullptr, TAG_DONE);
        page_ = std::make_unique<pagehost::Page>(Html());
        doc_ = page_->doc();
        ASSERT_NE(doc_, nullptr);
        // A submitted form sends its address to this object, and so to browser_dispatch.
        doc_->browser = browser_;
        // The page's body is the window's root while the test runs.
        window_ = MUI_NewObject("Window.mui", MUIA_Window_RootObject, doc_->body, MUIA_Window_Width, 400,
                                MUIA_Window_Height, 200, TAG_DONE);
        app_ = MUI_NewObject("Application.mui", MUIA_Application_Window, window_, TAG_DONE);
        ASSERT_TRUE(window_ && app_);
        SetAttrs(window_, MUIA_Window_Open, TRUE, TAG_DONE);
        ASSERT_TRUE(attr(window_, MUIA_Window_Open));
    }
    void TearDown() override
    {
        if (window_) {
            SetAttrs(window_, MUIA_Window_Open, FALSE, TAG_DONE);
            // The body belongs to page_, so it is detached before the application disposes of its
            // window. Left in place, it would be disposed of with the window and then again with
            // the page.
            SetAttrs(window_, MUIA_Window_RootObject, nullptr, TAG_DONE);
        }
        MUI_DisposeObject(app_);
        page_.reset();
        // Calls still queued run while the browser object they may be meant for exists.
        MethodQueue_Dispatch();
        // The object goes before its class, since a class that still has instances cannot be
        // freed.
        DisposeObject(browser_);
        FreeClass(browserClass_);
        Intuition_Close();
        Display_Close();
    }
    // Finds the n-th control of that name, counting from 0, or null. n is lowered only on a name
    // match, because && stops earlier otherwise: for control("r", 1) the first radio lowers n from
    // 1 to 0 and the second one is returned.
    Object *control(const char *name, int n = 0)
    {
        Object *found = nullptr;
        FormElement_Walk(doc_->body, [&](Object *child) {
            IPTR text = attr(child, MA_FormElement_Name);
            if (text && std::string(reinterpret_cast<const char *>(text)) == name && n-- == 0) {
                found = child;
                return false;
            }
            return true;
        });
        return found;
    }
    // Sends one key press through the display's event queue, so it takes the same path as real
    // input. The text is given only for keys that produce a character, so Tab has none.
    void key(UWORD code, const char *text = nullptr)
    {
        Window *w = reinterpret_cast<Window *>(attr(window_, MUIA_Window_Window));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = DisplayEventKind::KeyDown;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        if (text)
            std::snprintf(event.text, sizeof event.text, "%s", text);
        Display_InjectEvent(event);
        // A second pass handles whatever the first one leaves pending, before the test looks at
        // the result.
        for (int i = 0; i < 2; ++i) {
            ULONG signals = 0;
            DoMethod(app_, MUIM_Application_NewInput, &signals);
        }
    }
    Object *active() { return reinterpret_cast<Object *>(attr(window_, MUIA_Window_ActiveObject)); }
    // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
    virtual const char *Html() const
    {
        return "<form action=http://127.0.0.1:9/k><input name=t value=v><input type=checkbox name=c>"
               "<input type=radio name=r value=1><input type=radio name=r value=2 checked>"
               "<input type=submit name=s value=S><input name=gone disabled></form>";
    }

    IClass *browserClass_ = nullptr;
    Object *browser_ = nullptr;
    // Owns the document; doc_ below is only a pointer into it and is not valid after
    // page_.reset().
    std::unique_ptr<pagehost::Page> page_;
    HTMLDoc *doc_ = nullptr;
    Object *window_ = nullptr;
    Object *app_ = nullptr;
};

TEST_F(FormKeyboard, TabWalksTheControlsAndSkipsDisabledOnes)
{
    // Starting with nothing active, the first Tab reaches "t". The sixth wraps round to "t" again,
    // passing over the disabled field at the end of the form.
    std::vector<Object *> expected = {control("t"), control("c"), control("r", 0), control("r", 1), control("s"),
                                      control("t")};
    for (Object *next : expected) {
        key(RAWKEY_TAB);
        EXPECT_EQ(active(), next);
    }
}

TEST_F(FormKeyboard, SpaceTogglesTheCheckboxAndSelectsARadio)
{
    SetAttrs(window_, MUIA_Window_ActiveObject, control("c"), TAG_DONE);
    key(RAWKEY_SPACE, " ");
    EXPECT_TRUE(attr(control("c"), MUIA_Selected));
    key(RAWKEY_SPACE, " ");
    EXPECT_FALSE(attr(control("c"), MUIA_Selected));
    // The second radio starts checked in the page, so selecting the first must also clear it.
    SetAttrs(window_, MUIA_Window_ActiveObject, control("r", 0), TAG_DONE);
    key(RAWKEY_SPACE, " ");
    EXPECT_TRUE(attr(control("r", 0), MUIA_Selected));
    EXPECT_FALSE(attr(control("r", 1), MUIA_Selected)) << "one of the group";
}

TEST_F(FormKeyboard, SpaceOnTheSubmitButtonSendsItsName)
{
    SetAttrs(window_, MUIA_Window_ActiveObject, control("s"), TAG_DONE);
    key(RAWKEY_SPACE, " ");
    ASSERT_EQ(g_urls.size(), 1u);
    // The unchecked checkbox and the disabled field send nothing, the checked radio gives r=2, and
    // s=S appears because that button was the one pressed.
    EXPECT_EQ(g_urls[0], "http://127.0.0.1:9/k?t=v&r=2&s=S");
}

TEST_F(FormKeyboard, ReturnInATextFieldSubmitsAfterTheEvent)
{
    SetAttrs(window_, MUIA_Window_ActiveObject, control("t"), TAG_DONE);
    Window *w = reinterpret_cast<Window *>(attr(window_, MUIA_Window_Window));
    DisplayEvent typed;
    typed.kind = DisplayEventKind::Text;
    typed.window = Intuition_DisplayWindow(w);
    std::snprintf(typed.text, sizeof typed.text, "%s", "x y");
    // Only queued here; the input passes inside key() handle it ahead of the Return that follows.
    Display_InjectEvent(typed);
    key(RAWKEY_RETURN, "\r");
    // The submission waits in the method queue until this call.
    MethodQueue_Dispatch();
    ASSERT_EQ(g_urls.size(), 1u);
    // The typed text goes in after the initial "v", and its blank is encoded as '+'. No "s" is
    // sent, since no button was pressed.
    EXPECT_EQ(g_urls[0], "http://127.0.0.1:9/k?t=vx+y&r=2");
}

// A pop-up select: its list is made when the pop-up first opens, and the
// choice is the same before and after.
class FormPopup : public FormKeyboard {
protected:
    const char *Html() const override
    {
        return "<form action=http://127.0.0.1:9/p><select name=s><option value=a>Apple<option value=b selected>"
               "Banana<option>Cherry</select></form>";
    }
    // The pop-up object is the first child of the control's group. NextObject starts from the list
    // head and gives that child, and the result is null if the control has no child list.
    Object *popup()
    {
        IPTR list = attr(control("s"), MUIA_Group_ChildList);
        APTR state = list ? reinterpret_cast<MinList *>(list)->mlh_Head : nullptr;
        return state ? NextObject(&state) : nullptr;
    }
    std::string shown()
    {
        IPTR text = attr(reinterpret_cast<Object *>(attr(popup(), MUIA_Popstring_String)), MUIA_Text_Contents);
        return text ? reinterpret_cast<const char *>(text) : "";
    }
    // Submits without naming a button, then runs the queue so that the address is in g_urls on
    // return.
    void submit()
    {
        DoMethod(FormElement_FormOf(control("s")), MM_Form_Submit, nullptr);
        MethodQueue_Dispatch();
    }
};

TEST_F(FormPopup, TheChoiceHoldsBeforeAndAfterTheListIsMade)
{
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(shown(), "Banana");
    submit();
    Object *button = reinterpret_cast<Object *>(attr(popup(), MUIA_Popstring_Button));
    ASSERT_NE(button, nullptr);
    // Clearing the pressed state acts as the release of the button, which opens the pop-up.
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    auto *list = reinterpret_cast<Object *>(attr(popup(), MUIA_Popobject_Object));
    ASSERT_NE(list, nullptr) << "made as the pop-up opens";
    auto *window = reinterpret_cast<Object *>(attr(popup(), MUIA_Popobject_Window));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(attr(window, MUIA_Window_Open));
    // List entries count from 0, so 1 is "Banana", the option marked as selected in the page.
    EXPECT_EQ(LONG(attr(list, MUIA_List_Active)), 1);
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    SetAttrs(list, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    EXPECT_FALSE(attr(window, MUIA_Window_Open)) << "a double click closes it";
    EXPECT_EQ(shown(), "Cherry");
    submit();
    // The first address comes from the submission made before the list existed. "Cherry" has no
    // value attribute, so its text is sent instead.
    EXPECT_EQ(g_urls, (std::vector<std::string>{"http://127.0.0.1:9/p?s=b", "http://127.0.0.1:9/p?s=Cherry"}));
}

}  // namespace
