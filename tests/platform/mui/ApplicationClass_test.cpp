// Applications and windows on the headless display: the input round,
// close requests, pushed methods, timers, signals, iconifying, resizing,
// event handlers and the cycle chain.

#include "platform/mui/ApplicationClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MUITestClasses.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

using mui_test::box;
using mui_test::box_data;

constexpr IPTR MM_Count = 0x851b7100;  // program methods: logs its argument
constexpr IPTR MM_Tick = 0x851b7101;   // logs 0 (no argument)

// One log for the counting objects, in order of arrival. The ranges keep the sources apart: an
// MM_Count argument or an object's name as it stands, 1000 + name when an object goes inactive,
// about 2000 and up for handled keys. SetUp empties it before a test body runs.
std::vector<IPTR> g_calls;

// Dispatcher of the counter class, a subclass of Area.mui. The two program methods and
// MUIM_HandleEvent are answered here and go no further; MUIM_GoActive and MUIM_GoInactive are
// logged and then still passed to the superclass, like the methods it does not know.
IPTR counter_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Count || msg->MethodID == MM_Tick) {
        // A message is read as an array of IPTR: word 0 is the method id, word 1 the first
        // argument. MM_Tick carries no argument, so word 1 must not be read for it.
        g_calls.push_back(msg->MethodID == MM_Count ? reinterpret_cast<IPTR *>(msg)[1] : 0);
        return TRUE;
    }
    if (msg->MethodID == MUIM_GoActive || msg->MethodID == MUIM_GoInactive) {
        IPTR name = 0;
        GetAttr(MUIA_UserData, obj, &name);
        g_calls.push_back(msg->MethodID == MUIM_GoActive ? name : 1000 + name);
    }
    if (msg->MethodID == MUIM_HandleEvent) {
        auto event = reinterpret_cast<MUIP_HandleEvent *>(msg);
        // The 10 is added before the cast, so that a small negative muikey does not wrap in the
        // unsigned IPTR: -1 is logged as 2009.
        g_calls.push_back(2000 + static_cast<IPTR>(event->muikey + 10));
        IPTR eat = 0;
        GetAttr(MUIA_UserData, obj, &eat);
        // User data 99 makes an object eat its events. A test can switch this on with SetAttrs
        // while the handler stays installed.
        return eat == 99 ? MUI_EventHandlerRC_Eat : 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// Shorthand for attributes that fit in one IPTR, pointers included. The value starts at 0, so the
// result is 0 if GetAttr stores nothing.
IPTR get_attr(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Fixture with a headless display, intuition and the counter class, opened in that order and
// closed in reverse. A test has to dispose of its counting objects before it ends, since TearDown
// deletes their class.
struct Apps : ::testing::Test {
    // Null until SetUp gets as far as making the class; GoogleTest runs TearDown even when an
    // ASSERT in SetUp has failed.
    MUI_CustomClass *counter = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        counter = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, counter_dispatch);
        g_calls.clear();
    }
    void TearDown() override
    {
        MUI_DeleteCustomClass(counter);
        Intuition_Close();
        Display_Close();
    }
    // Makes a 20 by 10 object whose user data is its name in g_calls. With cycle set it takes part
    // in the Tab chain.
    Object *counting(IPTR name, bool cycle = false)
    {
        return NewObject(counter->mcc_Class, nullptr, MUIA_UserData, name, MUIA_CycleChain, cycle, MUIA_FixWidth, 20,
                         MUIA_FixHeight, 10, TAG_DONE);
    }
    // Hands the display one event for an open window; the application reacts when rounds() runs
    // its input. The function returns void because a failing ASSERT_NE leaves it with a plain
    // return.
    static void inject(Object *window, DisplayEventKind kind, UWORD code = 0, UWORD qualifier = 0)
    {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = kind;
        // Display events name the display's own window, so the intuition window has to be
        // translated first.
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.qualifier = qualifier;
        Display_InjectEvent(event);
    }
    // Rounds of input until one answers a return id (at most count rounds).
    static IPTR rounds(Object *app, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The mask is dropped after the call instead of being handed to Wait(), so idle rounds
            // do not put the test to sleep.
            ULONG signals = 0;
            if (IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals))
                return id;
        }
        // 0 stands for no id, so a test can also demand that nothing was answered.
        return 0;
    }
};

TEST_F(Apps, WindowOpensAtTheRootsSizeAndACloseRequestQuits)
{
    // Here a can grow in both directions while b is fixed at 30 by 20. In a window 200 wide
    // without spacing, a therefore gets 200 - 30 = 170 and b starts at 170.
    Object *a = box(50, 20, MUI_MAXMAX, MUI_MAXMAX, MUIA_Weight, 100);
    Object *b = box(30, 20, 30, 20);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, a,
                                 MUIA_Group_Child, b, TAG_DONE);
    // Just the width is given; the height follows from the tree, where both boxes ask for 20.
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Sample", MUIA_Window_RootObject, root,
                                   MUIA_Window_Width, 200, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", MUIA_Application_Window,
                                window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    // The 2 counts the words after it that form the call: the method id and its one argument.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    // Opening lays out and draws the tree at once: no input round has run when the sizes and the
    // draw count are read below.
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    IPTR open = FALSE, width = 0, height = 0;
    GetAttr(MUIA_Window_Open, window, &open);
    GetAttr(MUIA_Window_Width, window, &width);
    GetAttr(MUIA_Window_Height, window, &height);
    EXPECT_TRUE(open);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 20u);
    EXPECT_EQ(_width(a), 170);
    EXPECT_EQ(_left(b), 170);
    EXPECT_GT(box_data(b)->draws, 0);
    IPTR owner = 0;
    GetAttr(MUIA_ApplicationObject, b, &owner);
    EXPECT_EQ(owner, reinterpret_cast<IPTR>(app));
    EXPECT_EQ(_win(b), window);

    // The idle rounds show that the quit id below comes from the close event and was not waiting
    // before it.
    EXPECT_EQ(rounds(app, 3), 0u);
    inject(window, DisplayEventKind::Close);
    EXPECT_EQ(rounds(app, 3), MUIV_Application_ReturnID_Quit);
    MUI_DisposeObject(app);  // closes and frees the window and its tree
}

TEST_F(Apps, ResizingLaysTheRootOutAgain)
{
    Object *a = box(50, 20, MUI_MAXMAX, MUI_MAXMAX);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, a, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(_width(a), 50);  // the default size is the minimum here
    // The box is changed through intuition, not through the toolkit, so the window object has to
    // learn of it from its input; the new layout is read after two rounds.
    ChangeWindowBox(w, w->LeftEdge, w->TopEdge, 300, 120);
    rounds(app, 2);
    EXPECT_EQ(_width(a), 300);
    EXPECT_EQ(_height(a), 120);
    MUI_DisposeObject(app);
}

TEST_F(Apps, AGrowingRootGrowsTheWindow)
{
    Object *a = box(50, 20, MUI_MAXMAX, MUI_MAXMAX);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, a,
                                 TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 50);
    // The change is bracketed, so the group is laid out with its new member when ExitChange is
    // called and not halfway through.
    DoMethod(root, MUIM_Group_InitChange);
    Object *b = box(70, 40, 70, 40);
    DoMethod(root, OM_ADDMEMBER, b);
    DoMethod(root, MUIM_Group_ExitChange);
    // 50 + 70 = 120 wide, and the height is that of the taller box, 40. No input round has run
    // yet, so ExitChange itself has to resize the window and show b.
    EXPECT_EQ(w->Width, 120);
    EXPECT_EQ(w->Height, 40);
    EXPECT_EQ(_left(b), 50);
    EXPECT_TRUE(_flags(b) & MADF_SHOWN);
    // These rounds let through whatever events the resize caused; they must not move the boxes
    // again.
    rounds(app, 2);
    EXPECT_EQ(_left(b), 50);
    MUI_DisposeObject(app);
}

// Three boxes of 40 stand side by side: x 0 to 39 is the RelVerify button, 40 to 79 the toggle, 80
// to 119 the disabled box. The clicks below pick their object by x.
TEST_F(Apps, InputModesOfTheObjectUnderThePointer)
{
    Object *button = box(40, 20, 40, 20, MUIA_InputMode, MUIV_InputMode_RelVerify);
    Object *toggle = box(40, 20, 40, 20, MUIA_InputMode, MUIV_InputMode_Toggle);
    Object *off = box(40, 20, 40, 20, MUIA_InputMode, MUIV_InputMode_Immediate, MUIA_Disabled, TRUE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, button,
                                 MUIA_Group_Child, toggle, MUIA_Group_Child, off, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG pressedDone = 0;
    // MUIM_WriteLong stores the constant 1, so pressedDone is a flag and does not count the
    // releases.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &pressedDone);

    // Sends one mouse event in window coordinates and runs two rounds, so the attributes can be
    // read as soon as it returns. Despite the name, a full click takes two calls, down and up.
    auto click = [&](LONG x, LONG y, DisplayEventKind kind, UWORD code) {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        rounds(app, 2);
    };
    IPTR selected = 0, under = 0;
    click(10, 10, DisplayEventKind::ButtonDown, SELECTDOWN);
    GetAttr(MUIA_Selected, button, &selected);
    EXPECT_TRUE(selected);
    click(100, 10, DisplayEventKind::MouseMove, IECODE_NOBUTTON);  // dragged off: not selected
    GetAttr(MUIA_Selected, button, &selected);
    EXPECT_FALSE(selected);
    // The disabled box is still reported as the object under the pointer, although it takes no
    // clicks.
    GetAttr(MUIA_Window_MouseObject, window, &under);
    EXPECT_EQ(under, reinterpret_cast<IPTR>(off));
    click(100, 10, DisplayEventKind::ButtonUp, SELECTUP);  // let go outside: no activation
    EXPECT_EQ(pressedDone, 0u);
    click(10, 10, DisplayEventKind::ButtonDown, SELECTDOWN);
    // The release may lie a little away from the press, as long as it is still over the button.
    click(12, 12, DisplayEventKind::ButtonUp, SELECTUP);
    EXPECT_EQ(pressedDone, 1u);
    GetAttr(MUIA_Selected, button, &selected);
    EXPECT_FALSE(selected);

    // A toggle changes on the press and keeps its state through the release; the next press turns
    // it off again.
    click(50, 10, DisplayEventKind::ButtonDown, SELECTDOWN);
    click(50, 10, DisplayEventKind::ButtonUp, SELECTUP);
    GetAttr(MUIA_Selected, toggle, &selected);
    EXPECT_TRUE(selected);
    click(50, 10, DisplayEventKind::ButtonDown, SELECTDOWN);
    GetAttr(MUIA_Selected, toggle, &selected);
    EXPECT_FALSE(selected);
    click(90, 10, DisplayEventKind::ButtonDown, SELECTDOWN);  // disabled: nothing
    GetAttr(MUIA_Selected, off, &selected);
    EXPECT_FALSE(selected);
    MUI_DisposeObject(app);
}

TEST_F(Apps, PushedMethodsRunAfterTheEventInOrder)
{
    // The target belongs to no window or application, so it is disposed of separately, after the
    // application that may have methods queued for it.
    Object *target = counting(0);
    Object *app = MUI_NewObject("Application.mui", TAG_DONE);
    ASSERT_TRUE(target && app);
    // The count covers the method id and its arguments: 2 means MM_Count and one number.
    DoMethod(app, MUIM_Application_PushMethod, target, 2, MM_Count, 1);
    DoMethod(app, MUIM_Application_PushMethod, target, 2, MM_Count, 2);
    DoMethod(app, MUIM_Application_PushMethod, target, 2, MM_Count, 3);
    EXPECT_TRUE(g_calls.empty());
    // Nothing is queued for this target under MM_Count + 1, so the answer is 0 and the three
    // pushes stay.
    EXPECT_EQ(DoMethod(app, MUIM_Application_KillPushMethod, target, MM_Count + 1), 0u);
    // The kill is itself a pushed method and takes its place in the queue: 1, 2 and 3 have run by
    // then, and 4 is still waiting behind it. Method 0 names no particular method and takes the
    // waiting MM_Count with it.
    DoMethod(app, MUIM_Application_PushMethod, app, 3, MUIM_Application_KillPushMethod, target, 0);  // runs in order
    DoMethod(app, MUIM_Application_PushMethod, target, 2, MM_Count, 4);
    ULONG signals = 1;
    DoMethod(app, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(g_calls, (std::vector<IPTR>{1, 2, 3}));  // 4 was killed by the push before it
    // A push needs at least a method id, so a count of 0 is refused.
    EXPECT_FALSE(DoMethod(app, MUIM_Application_PushMethod, target, 0));
    // More to do at once: the caller must not wait.
    DoMethod(app, MUIM_Application_PushMethod, target, 2, MM_Count, 5);
    // This pushed method pushes 6 in its turn while the queue is being worked off, which leaves
    // work over when the round ends. The outer count is 5: the method id, the target, the inner
    // count, MM_Count and 6.
    DoMethod(app, MUIM_Application_PushMethod, app, 5, MUIM_Application_PushMethod, target, 2, MM_Count, 6);
    signals = 1;
    DoMethod(app, MUIM_Application_NewInput, &signals);
    // An empty mask tells the main loop to call again instead of waiting; with signals left in it
    // the loop could sleep while a method is pending.
    EXPECT_EQ(signals, 0u);
    MUI_DisposeObject(app);
    MUI_DisposeObject(target);
}

TEST_F(Apps, ReturnIdsQueueUp)
{
    Object *app = MUI_NewObject("Application.mui", TAG_DONE);
    DoMethod(app, MUIM_Application_ReturnID, 5023);
    DoMethod(app, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    ULONG signals = 0;
    // Ids come out one per call in the order they were sent, and 0 follows once the queue is
    // empty.
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 5023u);
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), MUIV_Application_ReturnID_Quit);
    EXPECT_EQ(DoMethod(app, MUIM_Application_NewInput, &signals), 0u);
    MUI_DisposeObject(app);
}

TEST_F(Apps, TimersAndSignalHandlersCallTheirObjects)
{
    Object *target = counting(0);
    Object *app = MUI_NewObject("Application.mui", TAG_DONE);
    // -1 asks for whichever signal is free; a negative result means that none was left.
    BYTE bit = AllocSignal(-1);
    ASSERT_GE(bit, 0);
    // The caller owns the nodes and the application uses them while they are installed, so these
    // locals have to be removed again before the test ends.
    MUI_InputHandlerNode timer{};
    timer.ihn_Object = target;
    timer.ihn_Flags = MUIIHNF_TIMER;
    timer.ihn_Millis = 5;
    timer.ihn_Method = MM_Tick;
    MUI_InputHandlerNode signal{};
    signal.ihn_Object = target;
    signal.ihn_Signals = 1u << bit;
    signal.ihn_Method = MM_Tick;
    ASSERT_TRUE(DoMethod(app, MUIM_Application_AddInputHandler, &timer));
    ASSERT_TRUE(DoMethod(app, MUIM_Application_AddInputHandler, &signal));
    // A node can be installed once; adding it a second time is refused.
    EXPECT_FALSE(DoMethod(app, MUIM_Application_AddInputHandler, &timer));

    // Bounded in rounds and in time: three timer runs are due within ~15 ms.
    auto start = std::chrono::steady_clock::now();
    // The variable goes both ways: NewInput reads from it the signals that arrived and leaves in
    // it the mask to wait for, and Wait() turns that mask into the signals that came.
    ULONG signals = 0;
    for (int round = 0; round < 200 && g_calls.size() < 3; ++round) {
        DoMethod(app, MUIM_Application_NewInput, &signals);
        // With the test's own bit taken out, something must remain. That bit is not sent during
        // this loop, so a mask holding nothing else would make Wait() sleep on.
        ASSERT_NE(signals & ~(1u << bit), 0u);  // the timer's signal is waited for
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
            break;
        signals = Wait(signals);
    }
    // The loop stops as soon as three calls are logged, so an exact 3 also means that the last
    // round did not run the timer method twice.
    EXPECT_EQ(g_calls.size(), 3u);
    // The timer is removed first and the log emptied after it, so that the single call counted
    // below can come from the signal handler alone.
    DoMethod(app, MUIM_Application_RemInputHandler, &timer);
    g_calls.clear();
    // The signal is already set when Wait() is called, so the wait ends at once and hands the bit
    // on to NewInput.
    Signal(FindTask(nullptr), 1u << bit);
    signals = Wait(signals | (1u << bit));
    DoMethod(app, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(g_calls.size(), 1u);
    // The handler is taken out before its signal is freed, so that the application does not go on
    // waiting for a bit that may be given to someone else.
    DoMethod(app, MUIM_Application_RemInputHandler, &signal);
    FreeSignal(bit);
    MUI_DisposeObject(app);
    MUI_DisposeObject(target);
}

TEST_F(Apps, IconifyHidesOpenWindowsAndBringsThemBack)
{
    // Two windows, of which one gets opened: leaving the iconified state has to reopen that one
    // and leave the other closed.
    Object *shown = MUI_NewObject("Window.mui", MUIA_Window_RootObject, box(20, 20, 20, 20), TAG_DONE);
    Object *closed = MUI_NewObject("Window.mui", MUIA_Window_RootObject, box(20, 20, 20, 20), TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, shown, MUIA_Application_Window, closed,
                                TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(shown, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(app, MUIA_Application_Iconified, TRUE, TAG_DONE);
    // Starts as TRUE, so that the FALSE expected below has to come from the window.
    IPTR open = TRUE;
    GetAttr(MUIA_Window_Open, shown, &open);
    EXPECT_FALSE(open);
    SetAttrs(app, MUIA_Application_Iconified, FALSE, TAG_DONE);
    GetAttr(MUIA_Window_Open, shown, &open);
    EXPECT_TRUE(open);
    GetAttr(MUIA_Window_Open, closed, &open);
    EXPECT_FALSE(open);

    // Sleep is counted, not switched: two calls with TRUE need two with FALSE before the
    // application is awake.
    SetAttrs(app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    SetAttrs(app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    SetAttrs(app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    IPTR sleeping = FALSE;
    GetAttr(MUIA_Application_Sleep, app, &sleeping);
    EXPECT_TRUE(sleeping);  // two in, one out
    SetAttrs(app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    GetAttr(MUIA_Application_Sleep, app, &sleeping);
    EXPECT_FALSE(sleeping);

    // From here on the window is no longer the application's, which is why it is disposed of by
    // hand at the end.
    EXPECT_TRUE(DoMethod(app, OM_REMMEMBER, shown));
    GetAttr(MUIA_Window_Open, shown, &open);
    EXPECT_FALSE(open);  // a window leaving the application closes
    SetAttrs(shown, MUIA_Window_Open, TRUE, TAG_DONE);
    GetAttr(MUIA_Window_Open, shown, &open);
    EXPECT_FALSE(open);  // and cannot open without one
    MUI_DisposeObject(shown);
    MUI_DisposeObject(app);
}

TEST_F(Apps, AWindowThatCouldNotBeMadeFailsTheApplication)
{
    // The object count is the measure: a failing call has to dispose of the objects handed to it,
    // here the finished window and its root, or the count ends up higher than before.
    ULONG before = Intuition_ObjectCount();
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, box(1, 1, 1, 1), TAG_DONE);
    // One good window and one null, as happens when a nested MUI_NewObject call for the second
    // window fails.
    EXPECT_EQ(MUI_NewObject("Application.mui", MUIA_Application_Window, window, MUIA_Application_Window, nullptr,
                            TAG_DONE),
              nullptr);
    // The same rule one level down: a window given a null root is not made.
    EXPECT_EQ(MUI_NewObject("Window.mui", MUIA_Window_RootObject, nullptr, TAG_DONE), nullptr);
    EXPECT_EQ(Intuition_ObjectCount(), before);
}

TEST_F(Apps, EventHandlersByPriorityAndTheCycleChain)
{
    // The names follow the order in the tree, so skip has the name 3 and the object three has the
    // name 4. The objects flagged for the cycle chain are 1, 2 and 4; the nested group does not
    // interrupt it.
    Object *one = counting(1, true);
    Object *two = counting(2, true);
    Object *skip = counting(3, false);
    Object *three = counting(4, true);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, one, MUIA_Group_Child, skip, MUIA_Group_Child,
                                 MUI_NewObject("Group.mui", MUIA_Group_Child, two, MUIA_Group_Child, three, TAG_DONE),
                                 TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);

    // Tab: 1, 2, 4, back to 1; Shift-Tab: 4.
    for (int i = 0; i < 4; ++i)
        inject(window, DisplayEventKind::KeyDown, RAWKEY_TAB);
    // The fifth key steps back from 1, the first in the chain, and so wraps round to 4.
    inject(window, DisplayEventKind::KeyDown, RAWKEY_TAB, IEQUALIFIER_LSHIFT);
    rounds(app, 2);
    // Step by step: 1 goes active; 1001 and 2 are the move from 1 to 2; then 1002 and 4; then 1004
    // and 1; and 1001 and 4 for Shift-Tab. The old object goes inactive before the new one goes
    // active.
    EXPECT_EQ(g_calls, (std::vector<IPTR>{1, 1001, 2, 1002, 4, 1004, 1, 1001, 4}));
    IPTR active = 0;
    GetAttr(MUIA_Window_ActiveObject, window, &active);
    EXPECT_EQ(active, reinterpret_cast<IPTR>(three));

    // Handlers: the higher priority first; one that eats stops the rest
    // (and the cycle chain).
    g_calls.clear();
    // Value initialised, so the fields not filled in below are zero. This node has the lower
    // priority but is added first, which keeps the order of adding from passing for the order of
    // priority.
    MUI_EventHandlerNode low{};
    low.ehn_Priority = 0;
    low.ehn_Object = one;
    low.ehn_Events = IDCMP_RAWKEY;
    MUI_EventHandlerNode high{};
    high.ehn_Priority = 5;
    high.ehn_Object = two;
    high.ehn_Events = IDCMP_RAWKEY;
    DoMethod(window, MUIM_Window_AddEventHandler, &low);
    DoMethod(window, MUIM_Window_AddEventHandler, &high);
    inject(window, DisplayEventKind::KeyDown, RAWKEY_UP);
    rounds(app, 2);
    // Both objects log the same number, so this shows that both were called and not which came
    // first. The order shows further down, when two eats the event.
    EXPECT_EQ(g_calls, (std::vector<IPTR>{2000 + MUIKEY_UP + 10, 2000 + MUIKEY_UP + 10}));
    g_calls.clear();
    inject(window, DisplayEventKind::KeyDown, RAWKEY_PAGEDOWN);
    inject(window, DisplayEventKind::KeyDown, RAWKEY_HOME);
    rounds(app, 2);
    // Two entries for a key, as neither handler eats it. Home arrives as MUIKEY_TOP.
    EXPECT_EQ(g_calls, (std::vector<IPTR>{2000 + MUIKEY_PAGEDOWN + 10, 2000 + MUIKEY_PAGEDOWN + 10,
                                          2000 + MUIKEY_TOP + 10, 2000 + MUIKEY_TOP + 10}));
    g_calls.clear();
    SetAttrs(two, MUIA_UserData, 99, TAG_DONE);  // now it eats
    inject(window, DisplayEventKind::KeyDown, RAWKEY_TAB);
    rounds(app, 2);
    // A single entry: two, at priority 5, was asked first and ate the key. Otherwise one would
    // have logged it as well, and the cycle chain would have added entries for the objects going
    // inactive and active.
    EXPECT_EQ(g_calls, (std::vector<IPTR>{2000 + MUIKEY_GADGET_NEXT + 10}));
    DoMethod(window, MUIM_Window_RemEventHandler, &high);
    DoMethod(window, MUIM_Window_RemEventHandler, &low);
    // The node is out already, so removing it once more answers FALSE.
    EXPECT_FALSE(DoMethod(window, MUIM_Window_RemEventHandler, &low));
    MUI_DisposeObject(app);
}

}  // namespace

#include "platform/mui/Requester.h"

namespace {

constexpr IPTR MM_Type = 0x851b7102;  // types the characters of its argument into the requester

// Plays the user at the keyboard. MUI_Request does not return until it is answered, so the typing
// has to come from inside its loop: the test pushes MM_Type beforehand, and the method runs once
// the requester is up.
IPTR typist_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Type) {
        Object *app = reinterpret_cast<Object *>(reinterpret_cast<IPTR *>(msg)[1]);
        Object *window = nullptr;
        // While a requester is open the application gives its window as the modal one, which is
        // how the helper finds it.
        GetAttr(MUIA_Application_Modal, app, reinterpret_cast<IPTR *>(&window));
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        if (!w) {
            // ADD_FAILURE records the failure and lets the function return its value; a fatal
            // ASSERT would need a function returning void.
            ADD_FAILURE() << "no requester window is up";
            return 0;
        }
        DisplayEvent event;
        event.kind = DisplayEventKind::Text;
        event.window = Intuition_DisplayWindow(w);
        // Word 2 is the text to type; snprintf cuts it to the size of the event's buffer and ends
        // it with a zero.
        std::snprintf(event.text, sizeof event.text, "%s", reinterpret_cast<const char *>(reinterpret_cast<IPTR *>(msg)[2]));
        Display_InjectEvent(event);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Apps, RequestersAnswerByScriptOrByKeys)
{
    // The next request takes this answer, so it needs neither an application nor a window. Its
    // formatted text and its gadget line can be read afterwards.
    MUI_ScriptRequestAnswer(2);
    EXPECT_EQ(MUI_Request(nullptr, nullptr, 0, "Title", "_Yes|_Maybe|_No", "Delete %s?", "file"), 2);
    EXPECT_STREQ(MUI_LastRequestText(), "Delete file?");
    EXPECT_STREQ(MUI_LastRequestGadgets(), "_Yes|_Maybe|_No");

    // The helper needs to receive methods but has no place in a layout, so its class is built on
    // Notify.mui instead of Area.mui.
    MUI_CustomClass *typist = MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, 0, typist_dispatch);
    Object *helper = NewObject(typist->mcc_Class, nullptr, TAG_DONE);
    Object *main = MUI_NewObject("Window.mui", MUIA_Window_RootObject, counting(1), TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, main, TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
    struct Case {
        const char *typed;
        LONG answer;
    };
    // Buttons count 1, 2 from the left and the last is 0; Return takes the
    // default ("*"), Escape 0.
    const Case cases[] = {{"m", 2}, {"y", 1}, {"n", 0}, {"\r", 2}, {"\x1b", 0}, {"qm", 2}};
    // The rows run on the same application, so something left over by one request would disturb
    // the next. In "qm" the q belongs to no button and is passed over, and the m then answers 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Pushed before the request starts and run inside it. The text travels as a bare pointer,
        // which is fine because the table outlives the loop. The count 3 covers the method id, the
        // application and the text.
        DoMethod(app, MUIM_Application_PushMethod, helper, 3, MM_Type, app, c.typed);
        DoMethod(app, MUIM_Application_ReturnID, 77);  // the program's id waits for its loop
        EXPECT_EQ(MUI_Request(app, main, 0, "Question", "_Yes|*_Maybe|_No", "Really?"), c.answer);
        // Starts at 1, so the 0 below has to come from the application: once the request is over
        // no window is modal.
        IPTR modal = 1;
        GetAttr(MUIA_Application_Modal, app, &modal);
        EXPECT_EQ(modal, 0u);
        // The id comes out after the request, not as its answer. Taking it here also empties the
        // queue for the next row.
        EXPECT_EQ(rounds(app, 1), 77u);
    }
    MUI_DisposeObject(app);
    MUI_DisposeObject(helper);
    MUI_DeleteCustomClass(typist);
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/Path.h"
#include "platform/mui/WindowGeometry.h"

namespace {

TEST_F(Apps, WindowsWithAnIdComeBackWhereTheyWere)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char drawer[] = "/tmp/mui-geometry-XXXXXX";
    ASSERT_NE(mkdtemp(drawer), nullptr);
    std::string previous;
    // The old assign is kept so that it can be set again at the end; in between, ENVARC leads into
    // the temporary directory.
    ASSERT_TRUE(Dos_GetAssign("ENVARC", previous));
    ASSERT_TRUE(Dos_SetAssign("ENVARC", drawer));
    // Builds the same application from scratch. The base and the window id are the same on both
    // calls, and together they are the key under which the box is found again, as the call of
    // MUI_LoadWindowBox below shows.
    auto make = [&]() {
        Object *window = MUI_NewObject("Window.mui", MUIA_Window_ID, 0x434F4F4B, MUIA_Window_RootObject,
                                       box(50, 30, 500, 400), TAG_DONE);
        return MUI_NewObject("Application.mui", MUIA_Application_Base, "TREVANE", MUIA_Application_Window, window,
                             TAG_DONE);
    };
    // make() hands back just the application, so the window is taken from the application's list.
    // NextObject starts at the head held in state and returns the first window, the single one
    // here.
    auto window_of = [](Object *app) {
        auto list = reinterpret_cast<MinList *>(get_attr(app, MUIA_Application_WindowList));
        APTR state = list->mlh_Head;
        return NextObject(&state);
    };
    Object *first = make();
    Object *window = window_of(first);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // The new size lies within the root's range of 50 to 500 by 30 to 400, so the limits give no
    // reason to change it.
    ChangeWindowBox(w, 40, 60, 220, 140);
    MUI_DisposeObject(first);  // closing remembers the box

    MUI_WindowBox stored{};
    // The stored box is read directly first. If the reopened window were wrong, this would tell an
    // error in saving from one in opening.
    ASSERT_TRUE(MUI_LoadWindowBox("TREVANE", 0x434F4F4B, &stored));
    EXPECT_EQ(stored.width, 220);
    // A new application with a new window, so the old position can reach it just by way of what
    // was stored.
    Object *second = make();
    window = window_of(second);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // w still points to the window that went with the first application, so it has to be fetched
    // again.
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LeftEdge, 40);
    EXPECT_EQ(w->TopEdge, 60);
    EXPECT_EQ(w->Width, 220);
    EXPECT_EQ(w->Height, 140);
    MUI_DisposeObject(second);

    // Bases that are no plain file names are never used as one.
    MUI_WindowBox any{1, 2, 3, 4};
    // The first base would lead out of the drawer and the second is empty; saving answers FALSE
    // for both.
    EXPECT_FALSE(MUI_SaveWindowBox("../escape", 1, &any));
    EXPECT_FALSE(MUI_SaveWindowBox("", 1, &any));
    // The assign is put back before the directory it led to is removed.
    Dos_SetAssign("ENVARC", previous.c_str());
    std::filesystem::remove_all(drawer);
}

}  // namespace

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ.
extern char **environ;

namespace {

// Names the environment variable that marks the second process; its value is the base that both
// processes use.
constexpr char kChildFlag[] = "MUI_SINGLE_INSTANCE_CHILD";

// Run in a second process (this test program started again with the flag):
// the second start must fail with MUIE_SingleTask.
TEST(SingleInstance, ASecondStartHandsOverToTheFirst)
{
    // The process id keeps test runs side by side from meeting under one base. The second process
    // has another id and would build another name, so it takes the base from the environment
    // instead.
    std::string base = "MUITEST" + std::to_string(getpid());
    if (const char *childBase = std::getenv(kChildFlag)) {
        Object *second = MUI_NewObject("Application.mui", MUIA_Application_Base, childBase,
                                       MUIA_Application_SingleTask, TRUE, TAG_DONE);
        // The exit code carries the result back: 0 for the expected refusal, 1 if the application
        // was made after all, 2 for some other error. _exit ends the child on the spot, without
        // the rest of the test and without exit handlers.
        _exit(second ? 1 : MUI_Error() == MUIE_SingleTask ? 0 : 2);
    }
    Object *first = MUI_NewObject("Application.mui", MUIA_Application_Base, base.c_str(), MUIA_Application_SingleTask,
                                  TRUE, TAG_DONE);
    ASSERT_NE(first, nullptr);
    ULONG told = 0;
    // Installed before the second process starts, so that its attempt cannot come too early to be
    // noticed.
    DoMethod(first, MUIM_Notify, MUIA_Application_DoubleStart, TRUE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &told);

    // Another process of ours.
    std::string flag = std::string(kChildFlag) + "=" + base;
    // Holds pointers and not copies of the strings. The entry for the flag points into the string
    // above, which therefore has to stay unchanged until the process is started.
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(flag.data());
    // posix_spawn finds the end of the list by this null.
    env.push_back(nullptr);
    // Keeps the second process to this one test; without the filter it would run the whole program
    // again.
    std::string filter = "--gtest_filter=SingleInstance.ASecondStartHandsOverToTheFirst";
    // On Linux this link leads to the running program, wherever it lies. It is an array because
    // argv takes pointers to char that is not const.
    char exe[] = "/proc/self/exe";
    char *argv[] = {exe, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    // Once the child has ended its attempt is over, so the first application needs just a few
    // rounds to hear of it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning after a normal exit alone, so a child ended by a signal is ruled
    // out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The first hears of it in its next rounds (bounded).
    for (int round = 0; round < 50 && !told; ++round) {
        // Polls instead of calling Wait(): up to 50 rounds with 10 ms between them, about half a
        // second. If nothing comes, the check after the loop fails and the test does not hang.
        ULONG signals = 0;
        DoMethod(first, MUIM_Application_NewInput, &signals);
        if (!told)
            usleep(10000);
    }
    EXPECT_EQ(told, 1u);

    // In the same process too; other bases and unchecked ones are free.
    EXPECT_EQ(MUI_NewObject("Application.mui", MUIA_Application_Base, base.c_str(), MUIA_Application_SingleTask, TRUE,
                            TAG_DONE),
              nullptr);
    // Read right after the failed call, before another call can change the error.
    EXPECT_EQ(MUI_Error(), MUIE_SingleTask);
    // One letter more makes a different base, which is not taken.
    Object *other = MUI_NewObject("Application.mui", MUIA_Application_Base, (base + "x").c_str(),
                                  MUIA_Application_SingleTask, TRUE, TAG_DONE);
    // The same base as the first, but without MUIA_Application_SingleTask it is not checked and
    // can exist beside it.
    Object *free = MUI_NewObject("Application.mui", MUIA_Application_Base, base.c_str(), TAG_DONE);
    EXPECT_TRUE(other && free);
    MUI_DisposeObject(other);
    MUI_DisposeObject(free);
    MUI_DisposeObject(first);
    // Gone with the first: a new start is the first again.
    Object *again = MUI_NewObject("Application.mui", MUIA_Application_Base, base.c_str(), MUIA_Application_SingleTask,
                                  TRUE, TAG_DONE);
    EXPECT_NE(again, nullptr);
    MUI_DisposeObject(again);
}

}  // namespace

namespace {

struct DropLog {
    std::vector<std::string> events;
};
// Shared by the target and the application, so the entries show the order of calls across both.
// The test empties it between its scenes.
DropLog g_drops;

// Serves two classes, one built on Area.mui and one on Application.mui. The drag methods are
// answered here without the superclass, and an accepted query is what lets the drop come to the
// object; the log then gives the sequence.
IPTR drop_dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case MUIM_DragQuery: g_drops.events.push_back("query"); return MUIV_DragQuery_Accept;
    case MUIM_DragBegin: g_drops.events.push_back("begin"); return 0;
    case MUIM_DragReport: return 0;  // many of them
    case MUIM_DragFinish: g_drops.events.push_back("finish"); return 0;
    case MUIM_DragDrop:
        // Words 2 and 3 are the coordinates. They are read as signed, so that a place left of or
        // above the origin would not turn into a huge number.
        g_drops.events.push_back("drop " + std::to_string(static_cast<SIPTR>(words[2])) + "," +
                                 std::to_string(static_cast<SIPTR>(words[3])));
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Apps, DragAndDropBetweenWindowsAndOutsideThem)
{
    MUI_CustomClass *dropArea = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, drop_dispatch);
    MUI_CustomClass *dropApp = MUI_CreateCustomClass(nullptr, "Application.mui", nullptr, 0, drop_dispatch);
    Object *source = box(100, 50, 100, 50, MUIA_Draggable, TRUE, MUIA_InputMode, MUIV_InputMode_RelVerify);
    Object *target = NewObject(dropArea->mcc_Class, nullptr, MUIA_FixWidth, 100, MUIA_FixHeight, 50, TAG_DONE);
    // The windows start 300 apart with window a just 100 wide, so there is bare screen between
    // them. An x in window a becomes an x in window b by taking off 300.
    Object *a = MUI_NewObject("Window.mui", MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0, MUIA_Window_RootObject,
                              source, TAG_DONE);
    Object *b = MUI_NewObject("Window.mui", MUIA_Window_LeftEdge, 300, MUIA_Window_TopEdge, 0,
                              MUIA_Window_RootObject, target, TAG_DONE);
    Object *app = NewObject(dropApp->mcc_Class, nullptr, MUIA_Application_Window, a, MUIA_Application_Window, b,
                            TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(a, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(b, MUIA_Window_Open, TRUE, TAG_DONE);
    // A flag for the button's own action: it has to stay 0 through the drags and become 1 on the
    // real click at the end.
    ULONG clicked = 0;
    DoMethod(source, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &clicked);
    Window *wa = nullptr;
    GetAttr(MUIA_Window_Window, a, reinterpret_cast<IPTR *>(&wa));
    ASSERT_NE(wa, nullptr);
    // The events are addressed to window a throughout, even with the pointer elsewhere, as if that
    // window held the pointer since the press. The coordinates are therefore relative to a and may
    // lie outside it.
    auto send = [&](DisplayEventKind kind, UWORD code, LONG x, LONG y) {
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(wa);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        rounds(app, 2);
    };
    // Into the other window: query, begin, drop at its coordinates, finish.
    send(DisplayEventKind::ButtonDown, SELECTDOWN, 10, 10);
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, 20, 10);
    // 310 in window a is 10 in window b, which is over the target.
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, 310, 12);
    send(DisplayEventKind::ButtonUp, SELECTUP, 312, 12);
    // The release at 312 is reported as 312 - 300 = 12, in the coordinates of window b. The log
    // has a second query after begin, so an object can be asked again during one drag.
    EXPECT_EQ(g_drops.events, (std::vector<std::string>{"query", "begin", "query", "drop 12,12", "finish"}));
    EXPECT_EQ(clicked, 0u);  // a drag is no click

    // Outside every window: the application is asked and gets the screen
    // position.
    g_drops.events.clear();
    send(DisplayEventKind::ButtonDown, SELECTDOWN, 10, 10);
    // Window a stands at 0,0, so its coordinates equal those of the screen, and 10,300 lies below
    // both windows, which are 50 high. On this way the log holds just the query and the drop,
    // without begin or finish.
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, 10, 30);
    send(DisplayEventKind::ButtonUp, SELECTUP, 10, 300);
    EXPECT_EQ(g_drops.events, (std::vector<std::string>{"query", "drop 10,300"}));
    // An application knows the layers of its own windows; a null layer is not one of them.
    EXPECT_TRUE(DoMethod(app, MUIM_Application_OwnsLayer, wa->WLayer));
    EXPECT_FALSE(DoMethod(app, MUIM_Application_OwnsLayer, nullptr));

    // A short move is still a click.
    g_drops.events.clear();
    send(DisplayEventKind::ButtonDown, SELECTDOWN, 10, 10);
    // One pixel each way is too little to start a drag, so the release counts as a click on the
    // RelVerify button.
    send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, 11, 11);
    send(DisplayEventKind::ButtonUp, SELECTUP, 11, 11);
    EXPECT_TRUE(g_drops.events.empty());
    EXPECT_EQ(clicked, 1u);
    MUI_DisposeObject(app);
    // The classes go after the application, because the objects disposed of with it still need
    // their dispatchers.
    MUI_DeleteCustomClass(dropApp);
    MUI_DeleteCustomClass(dropArea);
}

}  // namespace

#include "platform/mui/ContextMenu.h"
#include "platform/mui/MenustripClass.h"

namespace {

constexpr IPTR MM_ClickRow = 0x851b7103;  // clicks the n-th choosable row of the pop-up menu

// User data of the menu item chosen last, written by the dispatcher below.
IPTR choice_log;

// One class in two parts: as owner of a menu it is told the choice, and as helper it clicks a row
// while the menu is up. The menu is worked from inside an input round, so the helper's method is
// pushed beforehand, as with the typist above.
IPTR menu_user_dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto words = reinterpret_cast<IPTR *>(msg);
    if (msg->MethodID == MUIM_ContextMenuChoice) {
        // Word 1 is the chosen item; its user data tells which entry of the table it was made
        // from.
        GetAttr(MUIA_UserData, reinterpret_cast<Object *>(words[1]), &choice_log);
        return 0;
    }
    if (msg->MethodID == MM_ClickRow) {
        Object *app = reinterpret_cast<Object *>(words[1]);
        Object *popup = nullptr, *column = nullptr;
        Window *w = nullptr;
        GetAttr(MUIA_Application_Modal, app, reinterpret_cast<IPTR *>(&popup));
        GetAttr(MUIA_Window_RootObject, popup, reinterpret_cast<IPTR *>(&column));
        GetAttr(MUIA_Window_Window, popup, reinterpret_cast<IPTR *>(&w));
        if (!w || !column) {
            ADD_FAILURE() << "no pop-up menu is up";
            return 0;
        }
        MinList *rows = nullptr;
        GetAttr(MUIA_Group_ChildList, column, reinterpret_cast<IPTR *>(&rows));
        APTR state = rows->mlh_Head;
        IPTR wanted = words[2];
        while (Object *row = NextObject(&state)) {
            IPTR mode = 0;
            GetAttr(MUIA_InputMode, row, &mode);
            // Rows without an input mode are passed over before the count goes down, thanks to the
            // short circuit. With wanted = 2 and the rows Open, bar and Save, Open brings it to 1,
            // the bar is skipped, and Save brings it to 0 and is clicked.
            if (!mode || --wanted)
                continue;
            // Press and release are both handed in before the menu gets to handle either.
            for (UWORD code : {SELECTDOWN, SELECTUP}) {
                DisplayEvent event;
                event.kind = code == SELECTDOWN ? DisplayEventKind::ButtonDown : DisplayEventKind::ButtonUp;
                event.window = Intuition_DisplayWindow(w);
                event.code = code;
                // The middle of the row, so the click does not depend on the exact borders.
                event.x = _left(row) + _width(row) / 2;
                event.y = _top(row) + _height(row) / 2;
                Display_InjectEvent(event);
            }
            return TRUE;
        }
        ADD_FAILURE() << "no such row";
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Apps, ContextMenusPopUpAndReportTheChoice)
{
    // The last field is the user data by which the test knows the choice; the title and the bar
    // have none. In "Save" the escape is a literal of its own, because the b after it is a hex
    // digit and would be read into it.
    const NewMenu table[] = {{NM_TITLE, "Link", nullptr, 0, 0, nullptr},
                             {NM_ITEM, "Open", nullptr, 0, 0, reinterpret_cast<APTR>(1)},
                             {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
                             {NM_ITEM, "Save \x1b" "bas", nullptr, 0, 0, reinterpret_cast<APTR>(2)},
                             {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    Object *strip = MUI_MakeMenustrip(table);
    MUI_CustomClass *user = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, menu_user_dispatch);
    Object *owner = NewObject(user->mcc_Class, nullptr, MUIA_ContextMenu, strip, MUIA_FixWidth, 80, MUIA_FixHeight,
                              40, TAG_DONE);
    Object *helper = NewObject(user->mcc_Class, nullptr, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, owner, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(strip && app && helper);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);

    // Set to 0 because the variable is global and an old value could pass for the choice.
    choice_log = 0;
    // Pushed before the right click: the menu comes up inside the input round and holds it until a
    // row is chosen. The 2 asks for the second row that can be chosen.
    DoMethod(app, MUIM_Application_PushMethod, helper, 3, MM_ClickRow, app, 2);
    DisplayEvent right;
    right.kind = DisplayEventKind::ButtonDown;
    right.window = Intuition_DisplayWindow(w);
    right.code = MENUDOWN;
    right.x = 10;
    right.y = 10;
    Display_InjectEvent(right);
    rounds(app, 2);
    EXPECT_EQ(choice_log, 2u);  // the second row; the bar is not one
    IPTR modal = 1;
    GetAttr(MUIA_Application_Modal, app, &modal);
    EXPECT_EQ(modal, 0u);
    // The application goes first, and with it the owner that still refers to the strip.
    MUI_DisposeObject(app);
    MUI_DisposeObject(strip);  // context menu strips stay the caller's
    MUI_DisposeObject(helper);
    MUI_DeleteCustomClass(user);
}

}  // namespace

namespace {

// Works without the fixture: this test opens neither a display nor intuition, so an answer is
// scripted before either requester comes up.
TEST(ApplicationInfo, AboutAndConfigAreInformationRequesters)
{
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane PPC", MUIA_Application_Commands,
                                0x1234, TAG_DONE);
    ASSERT_NE(app, nullptr);
    MUI_ScriptRequestAnswer(0);
    DoMethod(app, MUIM_Application_AboutMUI, nullptr);
    // The search stops after the dot, so the test does not depend on the digits that follow.
    EXPECT_NE(std::string(MUI_LastRequestText()).find("version 20."), std::string::npos);
    MUI_ScriptRequestAnswer(0);
    DoMethod(app, MUIM_Application_OpenConfigWindow, 0);
    // A single button, which is also the default by its star.
    EXPECT_STREQ(MUI_LastRequestGadgets(), "*_Ok");
    // 0x1234 is not the address of a table; the attribute just has to come back unchanged.
    IPTR commands = 0;
    GetAttr(MUIA_Application_Commands, app, &commands);
    EXPECT_EQ(commands, 0x1234u);
    STRPTR title = nullptr;
    GetAttr(MUIA_Application_Title, app, reinterpret_cast<IPTR *>(&title));
    EXPECT_STREQ(title, "Trevane PPC");
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

char g_dynamicHelp[] = "made on demand";
// Set by MUIM_DeleteShortHelp and null until a help text has been given back.
STRPTR g_deletedHelp = nullptr;

// Makes its help text on request instead of holding it in MUIA_ShortHelp. What
// MUIM_CreateShortHelp returns has to come back through MUIM_DeleteShortHelp, the place where a
// class could free it.
IPTR dynamic_help_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MUIM_CreateShortHelp)
        return reinterpret_cast<IPTR>(g_dynamicHelp);
    if (msg->MethodID == MUIM_DeleteShortHelp) {
        g_deletedHelp = reinterpret_cast<MUIP_DeleteShortHelp *>(msg)->help;
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Apps, HelpBubblesAfterThePointerRests)
{
    MUI_CustomClass *dynamic = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, dynamic_help_dispatch);
    // x 0 to 49 has a help text as an attribute, x 50 to 99 one made through the methods above.
    Object *fixed = box(50, 30, 50, 30, MUIA_ShortHelp, "Reload the page");
    Object *made = NewObject(dynamic->mcc_Class, nullptr, MUIA_FixWidth, 50, MUIA_FixHeight, 30, TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, fixed,
                                 MUIA_Group_Child, made, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Moves the pointer with no button down; the two rounds let the window take notice before the
    // bubble is looked for.
    auto move = [&](LONG x, LONG y) {
        DisplayEvent event;
        event.kind = DisplayEventKind::MouseMove;
        event.window = Intuition_DisplayWindow(w);
        event.code = IECODE_NOBUTTON;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        rounds(app, 2);
    };
    // A tick is sent only after the last one was given back, so every
    // round lets one through: thirty rounds are about fifteen ticks.
    auto rest = [&]() {
        // Intuition sends its ticks to the active window, so the window is made active first.
        ActivateWindow(w);
        for (int i = 0; i < 30; ++i) {
            Intuition_Tick();
            rounds(app, 1);
        }
    };
    // A bubble is a further window of the application with a text object as its root, so the first
    // window in the list other than the test's own is taken for it. An empty string means that no
    // bubble is up.
    auto bubble_text = [&]() -> std::string {
        auto list = reinterpret_cast<MinList *>(get_attr(app, MUIA_Application_WindowList));
        APTR state = list->mlh_Head;
        while (Object *other = NextObject(&state)) {
            if (other == window)
                continue;
            auto text = reinterpret_cast<Object *>(get_attr(other, MUIA_Window_RootObject));
            return reinterpret_cast<CONST_STRPTR>(get_attr(text, MUIA_Text_Contents));
        }
        return "";
    };
    move(10, 10);
    // Moving alone opens nothing; the ticks of a resting pointer have to pass first.
    EXPECT_EQ(bubble_text(), "");
    rest();
    EXPECT_EQ(bubble_text(), "Reload the page");
    move(60, 10);  // onto the other object: the bubble goes
    EXPECT_EQ(bubble_text(), "");
    rest();
    EXPECT_EQ(bubble_text(), "made on demand");
    DisplayEvent click;
    click.kind = DisplayEventKind::ButtonDown;
    click.window = Intuition_DisplayWindow(w);
    click.code = SELECTDOWN;
    click.x = 60;
    click.y = 10;
    Display_InjectEvent(click);
    // A press takes the bubble away just as moving to another object does.
    rounds(app, 2);
    EXPECT_EQ(bubble_text(), "");
    // The pointers are compared, not the texts: the very string the object made has to be handed
    // back to it.
    EXPECT_EQ(g_deletedHelp, g_dynamicHelp);

    // The object under the resting pointer goes (a page replaced by the
    // next one): no bubble, and nothing asks the object that went.
    move(10, 10);
    DoMethod(root, MUIM_Group_InitChange);
    // Out of the group, the object is the test's to free. The window has to let go of it as the
    // object under the pointer by then, or the ticks of the next rest would reach an object that
    // no longer exists.
    DoMethod(root, OM_REMMEMBER, fixed);
    DoMethod(root, MUIM_Group_ExitChange);
    MUI_DisposeObject(fixed);
    rest();
    EXPECT_EQ(bubble_text(), "");
    MUI_DisposeObject(app);
    MUI_DeleteCustomClass(dynamic);
}

}  // namespace

#include "platform/graphics/Text.h"
#include "platform/mui/CycleClass.h"
#include "platform/mui/MakeObject.h"

namespace {

TEST_F(Apps, CycleGadgetsStepOnEachClick)
{
    // The null ends the list. The escape is a literal of its own because b and A are hex digits
    // and would be read into it.
    static CONST_STRPTR entries[] = {"Never", "Always", "\x1b" "bAsk", nullptr};
    Object *cycle = MUI_MakeObject(MUIO_Cycle, "_Cookies", entries);
    ASSERT_NE(cycle, nullptr);
    IPTR key = 0;
    GetAttr(MUIA_ControlChar, cycle, &key);
    // The letter after the underscore becomes the control character, in lower case.
    EXPECT_EQ(key, static_cast<IPTR>('c'));
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, cycle, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    std::vector<IPTR> seen;
    // 99 is not the number of an entry, so a notification that did not come would show.
    ULONG told = 99;
    // When the notification fires, MUIV_TriggerValue is replaced by the attribute's new value,
    // which MUIM_WriteLong then stores in told.
    DoMethod(cycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &told);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Four clicks on three entries, beginning at 0, give 1, 2, back to 0, and 1.
    for (int click = 0; click < 4; ++click) {
        for (UWORD code : {SELECTDOWN, SELECTUP}) {
            DisplayEvent event;
            event.kind = code == SELECTDOWN ? DisplayEventKind::ButtonDown : DisplayEventKind::ButtonUp;
            event.window = Intuition_DisplayWindow(w);
            event.code = code;
            event.x = 5;
            event.y = 5;
            Display_InjectEvent(event);
        }
        rounds(app, 2);
        seen.push_back(get_attr(cycle, MUIA_Cycle_Active));
        EXPECT_EQ(told, seen.back());  // notified with the number, not "next"
    }
    EXPECT_EQ(seen, (std::vector<IPTR>{1, 2, 0, 1}));
    // A number past the end is held to the last entry: 7 becomes 2.
    SetAttrs(cycle, MUIA_Cycle_Active, 7, TAG_DONE);
    EXPECT_EQ(get_attr(cycle, MUIA_Cycle_Active), 2u);
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

TEST_F(Apps, RegisterTabsShowTheirPages)
{
    static CONST_STRPTR titles[] = {"General", "Network", "Images", nullptr};
    Object *pages[] = {box(100, 60, MUI_MAXMAX, MUI_MAXMAX), box(100, 60, MUI_MAXMAX, MUI_MAXMAX),
                       box(100, 60, MUI_MAXMAX, MUI_MAXMAX)};
    Object *reg = MUI_NewObject("Register.mui", MUIA_Register_Titles, titles, MUIA_Group_Child, pages[0],
                                MUIA_Group_Child, pages[1], MUIA_Group_Child, pages[2], TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, reg, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG shown = 99;
    DoMethod(reg, MUIM_Notify, MUIA_Group_ActivePage, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &shown);
    // The pages lie below the tab row.
    EXPECT_GT(_top(pages[0]), _top(reg) + 10);
    // The flag tells which page is up: at the start it is the first one, and the second is hidden
    // although it belongs to the same open window.
    EXPECT_TRUE(_flags(pages[0]) & MADF_SHOWN);
    EXPECT_FALSE(_flags(pages[1]) & MADF_SHOWN);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // The tabs lie side by side from the left: click the middle of the
    // second one.
    RastPort measure{};
    // The widths of the tabs are worked out here with the same font as the object's. InitRastPort
    // comes before SetFont, because it would reset the font.
    InitRastPort(&measure);
    SetFont(&measure, _font(reg));
    // The text width plus 16 pixels. This repeats the padding of the tab row, so a change there
    // has to be followed here, or the click misses its tab.
    LONG first = TextLength(&measure, "General", 7) + 16;
    LONG second = TextLength(&measure, "Network", 7) + 16;
    DisplayEvent click;
    click.kind = DisplayEventKind::ButtonDown;
    click.window = Intuition_DisplayWindow(w);
    click.code = SELECTDOWN;
    // Past the whole first tab and half of the second. With texts 50 and 48 wide that would be 50
    // + 16 = 66, and 64 / 2 = 32 more, so 98 from the left edge.
    click.x = _left(reg) + first + second / 2;
    click.y = _top(reg) + 5;
    Display_InjectEvent(click);
    rounds(app, 2);
    EXPECT_EQ(shown, 1u);
    EXPECT_TRUE(_flags(pages[1]) & MADF_SHOWN);
    EXPECT_FALSE(_flags(pages[0]) & MADF_SHOWN);
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

TEST_F(Apps, TheMenuBarPullsDownItsMenus)
{
    // The user data 201 is both how the test finds Images and what the application reports after
    // the choice. CHECKIT with MENUTOGGLE lets choosing the item turn its check mark on and off.
    const NewMenu table[] = {{NM_TITLE, "Project", nullptr, 0, 0, nullptr},
                             {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(102)},
                             {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
                             {NM_ITEM, "Images", nullptr, CHECKIT | MENUTOGGLE, 0, reinterpret_cast<APTR>(201)},
                             {NM_ITEM, "Sounds", nullptr, 0, 0, reinterpret_cast<APTR>(202)},
                             {NM_END, nullptr, nullptr, 0, 0, nullptr}};
    MUI_CustomClass *user = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, menu_user_dispatch);
    // Wanted for MM_ClickRow alone; it is in no window, so it is disposed of by hand.
    Object *helper = NewObject(user->mcc_Class, nullptr, TAG_DONE);
    Object *content = box(200, 50, MUI_MAXMAX, MUI_MAXMAX);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, content, TAG_DONE);
    // A window of the same application that asks for no menus, to compare with the one that has
    // the bar.
    Object *plain = MUI_NewObject("Window.mui", MUIA_Window_NoMenus, TRUE, MUIA_Window_RootObject,
                                  box(20, 20, 20, 20), TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Menustrip, MUI_MakeMenustrip(table),
                                MUIA_Application_Window, window, MUIA_Application_Window, plain, TAG_DONE);
    ASSERT_TRUE(app && helper);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(plain, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // The bar takes the top rows; the root lies below it.
    EXPECT_GT(_top(content), 10);
    // The bar adds its height to the window and takes nothing from the content: its rows plus the
    // 50 of the box.
    EXPECT_EQ(w->Height, _top(content) + 50);
    Object *plainRoot = reinterpret_cast<Object *>(get_attr(plain, MUIA_Window_RootObject));
    EXPECT_EQ(_top(plainRoot), 0);

    RastPort measure{};
    InitRastPort(&measure);
    SetFont(&measure, _font(content));
    // The first title takes its text width plus 16 pixels, and 10 more lands inside Settings. As
    // with the tabs above, the 16 has to agree with the bar's own padding.
    LONG settingsX = TextLength(&measure, "Project", 7) + 16 + 10;
    // Row 1 of the Settings menu is Images. The click is pushed before the menu is opened, because
    // the menu holds the round that opens it.
    DoMethod(app, MUIM_Application_PushMethod, helper, 3, MM_ClickRow, app, 1);
    DisplayEvent click;
    click.kind = DisplayEventKind::ButtonDown;
    click.window = Intuition_DisplayWindow(w);
    click.code = SELECTDOWN;
    click.x = settingsX;
    click.y = 3;
    Display_InjectEvent(click);
    rounds(app, 2);
    Object *strip = reinterpret_cast<Object *>(get_attr(app, MUIA_Application_Menustrip));
    // The test has no pointer to the item, since the strip was built from the table, so the item
    // is looked up by its user data.
    Object *images = reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, 201));
    EXPECT_TRUE(get_attr(images, MUIA_Menuitem_Checked));
    EXPECT_EQ(get_attr(app, MUIA_Application_MenuAction), 201u);
    // The strip was handed to the application and goes with it, unlike the context menu's strip
    // above, which the caller disposes of.
    MUI_DisposeObject(app);
    MUI_DisposeObject(helper);
    MUI_DeleteCustomClass(user);
}

}  // namespace

#include "platform/mui/RadioClass.h"

namespace {

TEST_F(Apps, RadioButtonsChooseOneOfThem)
{
    static CONST_STRPTR entries[] = {"_Left", "_Centre", "_Right", nullptr};
    Object *radio = MUI_MakeObject(MUIO_Radio, "Align", entries);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, radio, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(radio && app);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG told = 99;
    DoMethod(radio, MUIM_Notify, MUIA_Radio_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &told);
    // The third row's button: rows are groups of {button, label}.
    MinList *rows = reinterpret_cast<MinList *>(get_attr(radio, MUIA_Group_ChildList));
    APTR state = rows->mlh_Head;
    // Two rows are stepped over, so that the next call gives the third; its first child is the
    // button to click.
    NextObject(&state);
    NextObject(&state);
    Object *third = NextObject(&state);
    MinList *parts = reinterpret_cast<MinList *>(get_attr(third, MUIA_Group_ChildList));
    APTR partState = parts->mlh_Head;
    Object *button = NextObject(&partState);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    DisplayEvent click;
    click.kind = DisplayEventKind::ButtonDown;
    click.window = Intuition_DisplayWindow(w);
    click.code = SELECTDOWN;
    click.x = _left(button) + 2;
    click.y = _top(button) + 2;
    Display_InjectEvent(click);
    rounds(app, 2);
    // Counting starts at 0, so the third row is number 2.
    EXPECT_EQ(get_attr(radio, MUIA_Radio_Active), 2u);
    EXPECT_EQ(told, 2u);
    EXPECT_TRUE(get_attr(button, MUIA_Selected));
    SetAttrs(radio, MUIA_Radio_Active, 9, TAG_DONE);
    EXPECT_EQ(told, 2u);  // kept at the last one
    // Choosing the first entry by attribute has to release the third button, so that one entry at
    // a time is selected; this change is notified like a click.
    SetAttrs(radio, MUIA_Radio_Active, 0, TAG_DONE);
    EXPECT_FALSE(get_attr(button, MUIA_Selected));
    EXPECT_EQ(told, 0u);
    MUI_DisposeObject(app);
}

}  // namespace

#include "platform/mui/StringClass.h"

namespace {

TEST_F(Apps, TextFieldsTypeMarkCopyAndAcknowledge)
{
    // The 8 includes the closing zero, so seven characters fit. MUIA_String_Reject lists the
    // characters that are refused.
    Object *field = MUI_NewObject("Inkline.mcc", MUIA_String_MaxLen, 8, MUIA_String_Reject, "#", MUIA_CycleChain,
                                  TRUE, TAG_DONE);
    Object *secret = MUI_NewObject("String.mui", MUIA_Inkline_Secret, TRUE, MUIA_Inkline_Contents, "pw", TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, field, MUIA_Group_Child, secret, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(field && secret && app);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // A flag and not a counter: the constant 1 is stored however often the field notifies.
    ULONG contentsTold = 0;
    DoMethod(field, MUIM_Notify, MUIA_Inkline_Contents, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong, 1,
             &contentsTold);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Sends one event of the given kind and lets the window handle it. The place is three pixels
    // inside the field each time, which matters for the mouse button; text stays null where a key
    // produces none.
    auto event = [&](DisplayEventKind kind, UWORD code, UWORD qualifier, const char *text, UWORD character = 0) {
        DisplayEvent e;
        e.kind = kind;
        e.window = Intuition_DisplayWindow(w);
        e.code = code;
        e.qualifier = qualifier;
        e.character = character;
        e.x = _left(field) + 3;
        e.y = _top(field) + 3;
        if (text)
            std::snprintf(e.text, sizeof e.text, "%s", text);
        Display_InjectEvent(e);
        rounds(app, 2);
    };
    // Copies the text at once, as the field's own buffer can change with the next event.
    auto contents = [](Object *obj) { return std::string(reinterpret_cast<CONST_STRPTR>(get_attr(obj, MUIA_String_Contents))); };

    // Typing goes nowhere until the field is clicked (or reached by Tab).
    event(DisplayEventKind::Text, 0, 0, "x");
    EXPECT_EQ(contents(field), "");
    event(DisplayEventKind::ButtonDown, SELECTDOWN, 0, nullptr);
    EXPECT_EQ(get_attr(window, MUIA_Window_ActiveObject), reinterpret_cast<IPTR>(field));
    // At most MaxLen - 1 characters; rejected ones are left out.
    event(DisplayEventKind::Text, 0, 0, "ab#cdefghij");
    // From ab#cdefghij the # is dropped and the rest is cut after seven characters, which leaves
    // abcdefg.
    EXPECT_EQ(contents(field), "abcdefg");
    EXPECT_EQ(contentsTold, 1u);
    event(DisplayEventKind::KeyDown, RAWKEY_LEFT, 0, nullptr);
    // One step left has put the cursor between f and g, so Backspace takes the f.
    event(DisplayEventKind::KeyDown, RAWKEY_BACKSPACE, 0, "\b");
    EXPECT_EQ(contents(field), "abcdeg");
    // Ctrl+A marks all, Ctrl+C copies, typing replaces the mark, Ctrl+V
    // pastes (the clipboard is UTF-8, the field ISO-8859-1).
    event(DisplayEventKind::KeyDown, RAWKEY_A, IEQUALIFIER_CONTROL, nullptr, 'a');
    // The mark reaches to 6, the length of abcdeg.
    EXPECT_EQ(get_attr(field, MUIA_Inkline_MarkEnd), 6u);
    // The letter keys are given as steps from RAWKEY_A: c lies 2 further and v 21. The character
    // itself goes along in the event.
    event(DisplayEventKind::KeyDown, RAWKEY_A + 2, IEQUALIFIER_CONTROL, nullptr, 'c');
    std::string clip;
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "abcdeg");
    event(DisplayEventKind::Text, 0, 0, "\xc3\xa9");  // e-acute
    // Two bytes of UTF-8 become one of ISO-8859-1, which takes the place of the six marked
    // characters.
    EXPECT_EQ(contents(field), "\xe9");
    event(DisplayEventKind::KeyDown, RAWKEY_A + 21, IEQUALIFIER_CONTROL, nullptr, 'v');
    // Pasted at the cursor behind the first character: 1 + 6 = 7 characters, just as many as the
    // field holds.
    EXPECT_EQ(contents(field), "\xe9" "abcdeg");
    // Return acknowledges with the contents.
    static char ack[16];
    // MUIM_WriteString copies the trigger value into ack; 16 bytes are enough for seven characters
    // and the zero.
    DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteString,
             MUIV_TriggerValue, ack);
    event(DisplayEventKind::KeyDown, RAWKEY_RETURN, 0, "\r");
    EXPECT_STREQ(ack, "\xe9" "abcdeg");

    // Secret fields give nothing to the clipboard; integers read and write.
    SetAttrs(window, MUIA_Window_ActiveObject, secret, TAG_DONE);
    // A known text goes in first, so that a clipboard left alone can be told from one the field
    // has written to.
    Display_SetClipboardText("before");
    event(DisplayEventKind::KeyDown, RAWKEY_A, IEQUALIFIER_CONTROL, nullptr, 'a');
    event(DisplayEventKind::KeyDown, RAWKEY_A + 2, IEQUALIFIER_CONTROL, nullptr, 'c');
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "before");
    SetAttrs(field, MUIA_String_Integer, -42, TAG_DONE);
    EXPECT_EQ(contents(field), "-42");
    // The value comes back in an unsigned IPTR; the cast to LONG restores the sign.
    EXPECT_EQ(static_cast<LONG>(get_attr(field, MUIA_String_Integer)), -42);
    SetAttrs(field, MUIA_Inkline_ReadOnly, TRUE, TAG_DONE);
    // The field is made active again, so that the missing z is due to read-only and not to the
    // other field having the keyboard.
    SetAttrs(window, MUIA_Window_ActiveObject, field, TAG_DONE);
    event(DisplayEventKind::Text, 0, 0, "z");
    EXPECT_EQ(contents(field), "-42");
    MUI_DisposeObject(app);
}

}  // namespace

#include "platform/mui/ListClass.h"

namespace {

// Entries "name|size": two columns.
IPTR display_two(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<const char **>(array);
    // The columns are handed over as pointers and read after this function has returned, so the
    // strings have to outlive the call. The next entry overwrites them, so a row must be used
    // before another one is asked for.
    static thread_local std::string name, size;
    // A null entry is the list asking for the title row.
    if (!entry) {
        columns[0] = "Name";
        columns[1] = "Size";
        return 0;
    }
    std::string text = static_cast<const char *>(entry);
    // Without a bar find() gives npos: name then takes the whole text and size stays empty.
    size_t bar = text.find('|');
    name = text.substr(0, bar);
    size = bar == std::string::npos ? "" : text.substr(bar + 1);
    columns[0] = name.c_str();
    columns[1] = size.c_str();
    return 0;
}

TEST_F(Apps, ListsKeepEntriesAndReportClicks)
{
    // The list is given the address of this local, so it has to be gone before the function ends;
    // disposing of the application sees to that.
    Hook display{display_two, nullptr};
    // The string hooks make the list copy an entry when it goes in and free the copy when it goes
    // out. The comma in the format separates the two columns, and BAR belongs to the first.
    Object *list = MUI_NewObject("List.mui", MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING,
                                 MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, MUIA_List_DisplayHook, &display,
                                 MUIA_List_Format, "BAR,", MUIA_List_Title, TRUE, TAG_DONE);
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, view, MUIA_Window_Height, 200, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(list && view && app);
    EXPECT_EQ(get_attr(view, MUIA_Listview_List), reinterpret_cast<IPTR>(list));
    char buffer[32];
    for (const char *entry : {"pear|3", "apple|10", "fig|7"}) {
        std::snprintf(buffer, sizeof buffer, "%s", entry);
        // Sorted insertion gives apple, fig, pear, although pear comes first here.
        DoMethod(list, MUIM_List_InsertSingle, buffer, MUIV_List_Insert_Sorted);
        std::strcpy(buffer, "overwritten");  // the list has its own copies
    }
    EXPECT_EQ(get_attr(list, MUIA_List_Entries), 3u);
    APTR entry = nullptr;
    DoMethod(list, MUIM_List_GetEntry, 0, &entry);
    EXPECT_STREQ(static_cast<const char *>(entry), "apple|10");
    DoMethod(list, MUIM_List_GetEntry, 2, &entry);
    EXPECT_STREQ(static_cast<const char *>(entry), "pear|3");
    // Filling the list does not make a row active.
    EXPECT_EQ(get_attr(list, MUIA_List_Active), MUIV_List_Active_Off);

    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG active = 99, doubled = 0;
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &active);
    DoMethod(view, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &doubled);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // The second row below the title row.
    LONG line = _font(list)->tf_YSize;
    auto click = [&]() {
        DisplayEvent e;
        e.kind = DisplayEventKind::ButtonDown;
        e.window = Intuition_DisplayWindow(w);
        e.code = SELECTDOWN;
        e.x = _mleft(list) + 5;
        // One line for the title, one for row 0, and half a line to reach the middle of row 1,
        // fig.
        e.y = _mtop(list) + line + line + line / 2;
        Display_InjectEvent(e);
        // A copy of the press with just kind and code changed, so the release lies at the same
        // place.
        DisplayEvent up = e;
        up.kind = DisplayEventKind::ButtonUp;
        up.code = SELECTUP;
        Display_InjectEvent(up);
        rounds(app, 2);
    };
    click();
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(doubled, 0u);
    // This click follows the first at once and on the same row, which makes it the second half of
    // a double click.
    click();
    EXPECT_EQ(doubled, 1u);

    // Removing the active row makes the next one active.
    DoMethod(list, MUIM_List_Remove, MUIV_List_Remove_Active);
    EXPECT_EQ(get_attr(list, MUIA_List_Entries), 2u);
    // fig was row 1; with it gone, pear moves up into that place and is the active one.
    DoMethod(list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
    EXPECT_STREQ(static_cast<const char *>(entry), "pear|3");
    DoMethod(list, MUIM_List_Clear);
    EXPECT_EQ(get_attr(list, MUIA_List_Entries), 0u);
    // Clearing the list is notified as well, so the listener learns that no row is active any
    // more.
    EXPECT_EQ(active, static_cast<ULONG>(MUIV_List_Active_Off));
    MUI_DisposeObject(app);
}

}  // namespace

#include "platform/intuition/EasyRequest.h"

namespace {

// While an application lives, intuition's simple requesters ask through the
// toolkit's requester (scripted here); the hook goes with the last one.
TEST_F(Apps, EasyRequestAsksThroughTheToolkitWhileAnApplicationLives)
{
    // An octal escape ends after three digits, so the b needs no split here. In the text expected
    // below just the escape character is gone and the b stays.
    EasyStruct es{sizeof(EasyStruct), 0, "Title", "Open \033b%s?", "Yes|No"};
    Object *main = MUI_NewObject("Window.mui", MUIA_Window_RootObject, counting(1), TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, main, TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, main, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    MUI_ScriptRequestAnswer(1);
    // The buttons count as in MUI_Request: Yes, on the left, is 1, and the last one would be 0.
    EXPECT_EQ(EasyRequest(w, &es, nullptr, "page"), 1);
    EXPECT_STREQ(MUI_LastRequestText(), "Open bpage?");  // shown without escapes
    EXPECT_STREQ(MUI_LastRequestGadgets(), "Yes|No");
    MUI_DisposeObject(app);
    MUI_ScriptRequestAnswer(1);  // not taken: without an application it answers 0
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "page"), 0);
    // Takes the scripted 1 that the call above left, so that it does not answer a request in a
    // later test. That it is still there also shows EasyRequest did not use it.
    EXPECT_EQ(MUI_Request(nullptr, nullptr, 0, "T", "A|B", "drain"), 1);
}

// The window's size limits follow the root's range.
TEST_F(Apps, WindowLimitsFollowTheRoot)
{
    // A root of fixed size leaves the window no room to change, so its lower and upper limits
    // meet.
    Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 40, MUIA_FixHeight, 30, TAG_DONE);
    Object *main = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, main, TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, main, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MinWidth, w->MaxWidth);
    EXPECT_EQ(w->MinHeight, w->MaxHeight);
    EXPECT_EQ(w->Width, w->MinWidth);
    // At least the root's 40; the check leaves room for space the window may add around it.
    EXPECT_GE(w->MinWidth, 40);
    MUI_DisposeObject(app);
}

}  // namespace

#include "platform/intuition/Screen.h"

namespace {

// Full screen covers the screen and gives the old box back; a root that
// cannot grow keeps the window at its size.
TEST_F(Apps, FullScreenCoversTheScreenAndComesBack)
{
    Object *root = MUI_NewObject("Rectangle.mui", TAG_DONE);
    // Beside the free root there is a fixed one of 50 by 40, whose window cannot fill the screen.
    Object *fixed = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 50, MUIA_FixHeight, 40, TAG_DONE);
    Object *main = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, MUIA_Window_LeftEdge, 30,
                                 MUIA_Window_TopEdge, 40, MUIA_Window_Width, 200, MUIA_Window_Height, 100, TAG_DONE);
    // Full screen is asked for at creation here, before the window has been opened.
    Object *small = MUI_NewObject("Window.mui", MUIA_Window_RootObject, fixed, MUIA_Window_FullScreen, TRUE, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, main, MUIA_Application_Window, small,
                                TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, main, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Taken from the screen the window is on, so the test does not depend on the size of the
    // headless display.
    const LONG screenWidth = w->WScreen->Width, screenHeight = w->WScreen->Height;
    SetAttrs(main, MUIA_Window_FullScreen, TRUE, TAG_DONE);
    // Read through the same w: the window is moved and resized while it is open, not closed and
    // opened again, and no input round is needed.
    EXPECT_EQ(w->LeftEdge, 0);
    EXPECT_EQ(w->TopEdge, 0);
    EXPECT_EQ(w->Width, screenWidth);
    EXPECT_EQ(w->Height, screenHeight);
    EXPECT_EQ(_mwidth(root), screenWidth);  // the root is laid out in the new box
    SetAttrs(main, MUIA_Window_FullScreen, FALSE, TAG_DONE);
    EXPECT_EQ(w->LeftEdge, 30);
    EXPECT_EQ(w->TopEdge, 40);
    EXPECT_EQ(w->Width, 200);
    EXPECT_EQ(w->Height, 100);
    // Closed while full screen, it reopens in the box it had before.
    SetAttrs(main, MUIA_Window_FullScreen, TRUE, TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, FALSE, TAG_DONE);
    // Full screen is ended while the window is closed, in the call that also opens it; the tags
    // are given in that order.
    SetAttrs(main, MUIA_Window_FullScreen, FALSE, MUIA_Window_Open, TRUE, TAG_DONE);
    // The old window went when it was closed, so w has to be fetched anew.
    GetAttr(MUIA_Window_Window, main, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 200);
    EXPECT_EQ(w->Height, 100);

    SetAttrs(small, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *s = nullptr;
    GetAttr(MUIA_Window_Window, small, reinterpret_cast<IPTR *>(&s));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->LeftEdge, 0);
    // The fixed root holds the window at its greatest width, although it has moved to the left
    // edge and the attribute still reads TRUE.
    EXPECT_EQ(s->Width, s->MaxWidth);
    IPTR full = FALSE;
    GetAttr(MUIA_Window_FullScreen, small, &full);
    EXPECT_EQ(full, TRUE);
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

// Dragging with the select button marks from where it went down to the
// pointer, either way; a click without a move marks nothing.
TEST_F(Apps, TextFieldsMarkByDragging)
{
    Object *field = MUI_NewObject("Inkline.mcc", MUIA_Inkline_Contents, "abcdefghij", TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, field, MUIA_Window_Width, 200, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(field && app);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    TextFont *font = _font(field);
    ASSERT_NE(font, nullptr);
    // Adds up the widths of the characters before index and goes one pixel further, so the point
    // lies just inside the wanted character.
    auto x_of = [&](LONG index) {  // the middle of character index (fixed test text)
        LONG x = _mleft(field);
        const char *text = "abcdefghij";
        // tf_CharSpace is indexed from tf_LoChar, the font's first character. Where it is null the
        // characters have one common width, tf_XSize.
        for (LONG i = 0; i < index; ++i)
            x += font->tf_CharSpace ? font->tf_CharSpace[text[i] - font->tf_LoChar] : font->tf_XSize;
        return x + 1;
    };
    // The events of a drag differ in x alone; y stays on the text line of the field.
    auto send = [&](DisplayEventKind kind, UWORD code, LONG x) {
        DisplayEvent e;
        e.kind = kind;
        e.window = Intuition_DisplayWindow(w);
        e.code = code;
        e.x = x;
        e.y = _top(field) + 3;
        Display_InjectEvent(e);
        rounds(app, 2);
    };
    struct Case {
        LONG down, move;
        IPTR start, end;
    };
    // Down at 2 and up at 6 marks 2 to 6. Down at 7 and up at 1 gives 1 to 7, with start and end
    // in the order of the text. Down and up at 3 gives 0 and 0.
    const Case cases[] = {{2, 6, 2, 6}, {7, 1, 1, 7}, {3, 3, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.down);
        // The press also ends the mark of the row before; otherwise the last row could not come
        // out as 0 and 0.
        send(DisplayEventKind::ButtonDown, SELECTDOWN, x_of(c.down));
        send(DisplayEventKind::MouseMove, 0, x_of(c.move));
        send(DisplayEventKind::ButtonUp, SELECTUP, x_of(c.move));
        send(DisplayEventKind::MouseMove, 0, x_of(9));  // released: no longer marking
        EXPECT_EQ(get_attr(field, MUIA_Inkline_MarkStart), c.start);
        EXPECT_EQ(get_attr(field, MUIA_Inkline_MarkEnd), c.end);
    }
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

// A field subclass that completes like the location field: after a typed
// character it appends "ple" marked; Backspace goes twice through the
// field while something is marked.
std::vector<IPTR> g_typed;
// Shows how a program hooks into the field: typed characters and Backspace reach the subclass as
// methods, which decides when, and how often, the superclass does its work.
IPTR completing_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MUIM_Inkline_Typed) {
        // The superclass goes first, so the contents read below already hold the new character.
        DoSuperMethodA(cl, obj, msg);
        g_typed.push_back(reinterpret_cast<IPTR *>(msg)[1]);
        std::string text = reinterpret_cast<CONST_STRPTR>(get_attr(obj, MUIA_Inkline_Contents));
        // exam becomes example with the cursor at 4 and the mark over 4 to 7, so that typing on
        // replaces "ple". MUIA_NoNotify keeps listeners from being told of this change.
        if (text == "exam") {
            // Mark end before start, as the program sets them.
            SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Inkline_Contents, "example", MUIA_Inkline_Cursor, 4,
                     MUIA_Inkline_MarkEnd, 4, MUIA_Inkline_MarkStart, 7, TAG_DONE);
        }
        return 0;
    }
    if (msg->MethodID == MUIM_Inkline_DeleteBack) {
        IPTR start = get_attr(obj, MUIA_Inkline_MarkStart), end = get_attr(obj, MUIA_Inkline_MarkEnd);
        // With a mark, the first pass deletes the marked text and the second the character before
        // the cursor; without one a single pass is enough.
        if (start != end)
            DoSuperMethodA(cl, obj, msg);
        return DoSuperMethodA(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Apps, TextFieldsCallTheirSubclassForTypingAndBackspace)
{
    MUI_CustomClass *completing = MUI_CreateCustomClass(nullptr, "Inkline.mcc", nullptr, 0, completing_dispatch);
    ASSERT_NE(completing, nullptr);
    g_typed.clear();
    Object *field = NewObject(completing->mcc_Class, nullptr, MUIA_Inkline_Option0776, TRUE, MUIA_Inkline_Option079e,
                              4, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, field, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(field && app);
    // The first two options come back as they were set at creation; the third was not set and
    // reads 0.
    EXPECT_EQ(get_attr(field, MUIA_Inkline_Option0776), TRUE);
    EXPECT_EQ(get_attr(field, MUIA_Inkline_Option079e), 4u);
    EXPECT_EQ(get_attr(field, MUIA_Inkline_Option07aa), 0u);
    // The field is made active here, so no click is needed before typing.
    SetAttrs(window, MUIA_Window_Open, TRUE, MUIA_Window_ActiveObject, field, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    auto contents = [&]() { return std::string(reinterpret_cast<CONST_STRPTR>(get_attr(field, MUIA_Inkline_Contents))); };
    auto send = [&](DisplayEventKind kind, UWORD code, const char *text) {
        DisplayEvent e;
        e.kind = kind;
        e.window = Intuition_DisplayWindow(w);
        e.code = code;
        if (text)
            std::snprintf(e.text, sizeof e.text, "%s", text);
        Display_InjectEvent(e);
        rounds(app, 2);
    };
    send(DisplayEventKind::Text, 0, "exam");
    // One text event with four characters calls MUIM_Inkline_Typed once for each of them, so the
    // subclass sees exam build up letter by letter.
    EXPECT_EQ(g_typed, (std::vector<IPTR>{'e', 'x', 'a', 'm'}));
    EXPECT_EQ(contents(), "example");
    EXPECT_EQ(get_attr(field, MUIA_Inkline_Cursor), 4u);
    // Typing replaces the marked completion whichever end was set first.
    send(DisplayEventKind::Text, 0, "i");
    // The i takes the place of the marked "ple": exam and i.
    EXPECT_EQ(contents(), "exami");
    // Backspace with the completion marked takes it and one character.
    send(DisplayEventKind::KeyDown, RAWKEY_BACKSPACE, "\b");
    // One character goes from exami. The text is exam again but is not completed anew, because
    // that happens just in MUIM_Inkline_Typed.
    EXPECT_EQ(contents(), "exam");
    MUI_DisposeObject(app);
    MUI_DeleteCustomClass(completing);
}

}  // namespace

#include "platform/mui/InklinescrollClass.h"

namespace {

// The multi-line editor: lines, Return, moving up and down by column,
// marking, clipboard, read-only, contents set and got, wheel scrolling.
TEST_F(Apps, TheMultiLineEditorEditsLines)
{
    Object *editor = MUI_NewObject("Inklinescroll.mcc", MUIA_Inkline_Contents, "first\nsecond line\nx",
                                   MUIA_Inkline_Option0776, TRUE, TAG_DONE);
    ASSERT_NE(editor, nullptr);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, editor, MUIA_Window_Height, 60, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(get_attr(editor, MUIA_Inkline_Option0776), TRUE);
    SetAttrs(window, MUIA_Window_Open, TRUE, MUIA_Window_ActiveObject, editor, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    ULONG told = 0;
    DoMethod(editor, MUIM_Notify, MUIA_Inkline_Contents, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &told);
    auto contents = [&]() { return std::string(reinterpret_cast<CONST_STRPTR>(get_attr(editor, MUIA_Inkline_Contents))); };
    auto send = [&](DisplayEventKind kind, UWORD code, const char *text, UWORD qualifier = 0, UWORD character = 0) {
        DisplayEvent e;
        e.kind = kind;
        e.window = Intuition_DisplayWindow(w);
        e.code = code;
        e.qualifier = qualifier;
        e.character = character;
        e.x = _mleft(editor) + 2;
        e.y = _mtop(editor) + 2;
        if (text)
            std::snprintf(e.text, sizeof e.text, "%s", text);
        Display_InjectEvent(e);
        rounds(app, 2);
    };
    // The cursor starts where it was put: at 2 on line 0; down keeps the column.
    SetAttrs(editor, MUIA_Inkline_Cursor, 2, TAG_DONE);
    // Cursor offsets count through the whole text, with a newline as one character: the second
    // line starts at 5 + 1 = 6, so column 2 there is 8.
    send(DisplayEventKind::KeyDown, RAWKEY_DOWN, nullptr);
    EXPECT_EQ(get_attr(editor, MUIA_Inkline_Cursor), 8u);  // "se|cond"
    send(DisplayEventKind::KeyDown, RAWKEY_DOWN, nullptr);
    // The last line starts at 18 and holds one character. Column 2 does not exist there, so the
    // cursor stops at the end, 19.
    EXPECT_EQ(get_attr(editor, MUIA_Inkline_Cursor), 19u);  // the last line is shorter: its end
    send(DisplayEventKind::KeyDown, RAWKEY_RETURN, "\r");
    // Typed at the end of the contents, behind the newline that Return has put in.
    send(DisplayEventKind::Text, 0, "new");
    EXPECT_EQ(contents(), "first\nsecond line\nx\nnew");
    EXPECT_GE(told, 1u);
    send(DisplayEventKind::KeyDown, RAWKEY_BACKSPACE, "\b");
    EXPECT_EQ(contents(), "first\nsecond line\nx\nne");
    // Mark all, copy, and paste over a mark (either order of the ends).
    send(DisplayEventKind::KeyDown, RAWKEY_A, nullptr, IEQUALIFIER_CONTROL, 'a');
    send(DisplayEventKind::KeyDown, RAWKEY_A + 2, nullptr, IEQUALIFIER_CONTROL, 'c');
    std::string clip;
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "first\nsecond line\nx\nne");
    // The ends are set in reverse, 5 and 0, and still mark "first".
    SetAttrs(editor, MUIA_Inkline_MarkStart, 5, MUIA_Inkline_MarkEnd, 0, TAG_DONE);
    // Five bytes of UTF-8, which become three characters in the editor.
    Display_SetClipboardText("\xc3\xa9t\xc3\xa9");
    send(DisplayEventKind::KeyDown, RAWKEY_A + 21, nullptr, IEQUALIFIER_CONTROL, 'v');
    EXPECT_EQ(contents(), "\xe9t\xe9\nsecond line\nx\nne");
    // A click on the first line puts the cursor there and ends any mark.
    send(DisplayEventKind::ButtonDown, SELECTDOWN, nullptr);
    send(DisplayEventKind::ButtonUp, SELECTUP, nullptr);
    EXPECT_EQ(get_attr(editor, MUIA_Inkline_Cursor), 0u);
    // Read-only: typing changes nothing, copying still works.
    SetAttrs(editor, MUIA_Inkline_ReadOnly, TRUE, TAG_DONE);
    send(DisplayEventKind::Text, 0, "zz");
    send(DisplayEventKind::KeyDown, RAWKEY_RETURN, "\r");
    EXPECT_EQ(contents(), "\xe9t\xe9\nsecond line\nx\nne");
    // The first line now has three characters, so the second starts at 4, and 4 to 10 covers
    // "second".
    SetAttrs(editor, MUIA_Inkline_MarkStart, 4, MUIA_Inkline_MarkEnd, 10, TAG_DONE);
    send(DisplayEventKind::KeyDown, RAWKEY_A + 2, nullptr, IEQUALIFIER_CONTROL, 'c');
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "second");
    // Set contents replace everything and are got back as set.
    SetAttrs(editor, MUIA_String_Contents, "one\ntwo", TAG_DONE);
    // Set as MUIA_String_Contents and read as MUIA_Inkline_Contents: both attributes give access
    // to the same text.
    EXPECT_EQ(contents(), "one\ntwo");
    MUI_DisposeObject(app);
}

}  // namespace
