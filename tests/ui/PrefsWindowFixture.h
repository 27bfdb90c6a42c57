/*
 * Builds the whole program environment a settings window test needs around a temporary directory,
 * and offers helpers that turn gestures into display events. The click, key and typing helpers go
 * through send(), which injects an event into the open window and then runs input rounds, so their
 * effects have happened when a helper returns. The helpers are static because they find the window
 * through the application object, while the directory and file path belong to one test. A test
 * normally calls open() first, since send() needs a window to aim at.
 */
#pragma once
// The settings window in a headless application, driven as a person
// would: keys move through the page list, clicks press buttons, check
// marks and cycles, typing fills fields. The settings file is written and
// read back through the program's own loader.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/App.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsEdit.h"
#include "core/PrefsFile.h"
#include "core/PrefsGlobals.h"
#include "include/AppIds.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"
#include "ui/BrushCache.h"
#include "ui/FontSampleClass.h"
#include "ui/PrefsPageClass.h"
#include "ui/PrefsWindowClass.h"
#include "ui/URLStringClass.h"
#include "ui/WindowList.h"

namespace prefswindow_test {

// Base for test classes: SetUp gives every test a fresh directory, store and application, and
// TearDown undoes them.
struct PrefsWindowTest : ::testing::Test {
    std::string dir;
    std::string file;

    // The order matters: the store and method queue exist before the display, and the classes
    // before the application object that is made from one of them. A failed ASSERT leaves SetUp at
    // that point.
    void SetUp() override
    {
        Exec_Init("ui_tests");
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/prefswindow_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/Trevane.prefs";
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(Prefs_InitDefaults());
        (void)Prefs_ReadFile(file.c_str());  // none yet; saving is allowed from now on
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(URLString_CreateClass());
        ASSERT_TRUE(FontSample_CreateClass());
        ASSERT_TRUE(PrefsWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        WindowList_Init();
    }

    // Works from the window down: window, application object, classes, display, and the store
    // last.
    void TearDown() override
    {
        // Cancelled by a click, which needs the application, its input rounds and the display, so
        // it comes before any of them go.
        if (Object *window = App_ToolWindow(APP_WINDOW_PREFS))
            close(window, false);
        WindowList_CloseAll();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        PrefsWindow_Uninstall();
        BrushCache_Free();
        URLString_DeleteClass();
        FontSample_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        Prefs_Cleanup();
        // Runs after the store is gone, so the globals are not refreshed from this test's
        // settings.
        Prefs_CacheGlobals();
        std::filesystem::remove_all(dir);
    }

    // One or more input rounds: window input, then the pushed methods.
    static void rounds(int count = 3)
    {
        for (int i = 0; i < count; ++i) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    static Object *window() { return App_ToolWindow(APP_WINDOW_PREFS); }

    // The settings menu item's method; answers the window.
    static Object *open()
    {
        DoMethod(App_Object, MM_App_OpenPrefs);
        rounds();
        return window();
    }

    // The ASSERT returns from send() alone; the calling helper carries on with its next step.
    static void send(DisplayEvent event)
    {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window(), reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        event.window = Intuition_DisplayWindow(w);
        Display_InjectEvent(event);
        rounds();
    }

    // Aims at the middle: an object at left 10 with width 80 is hit at x = 50. A width of zero
    // means there is no layout to aim at.
    static void click(Object *obj)
    {
        ASSERT_NE(obj, nullptr);
        ASSERT_NE(_width(obj), 0) << "not laid out";
        DisplayEvent event;
        event.x = _left(obj) + _width(obj) / 2;
        event.y = _top(obj) + _height(obj) / 2;
        event.kind = DisplayEventKind::ButtonDown;
        event.code = SELECTDOWN;
        send(event);
        event.kind = DisplayEventKind::ButtonUp;
        event.code = SELECTUP;
        send(event);
    }

    static void key(UWORD code, UWORD qualifier = 0, UWORD character = 0)
    {
        DisplayEvent event;
        event.kind = DisplayEventKind::KeyDown;
        event.code = code;
        event.qualifier = qualifier;
        event.character = character;
        send(event);
        event.kind = DisplayEventKind::KeyUp;
        // The release carries the same key code with the up bit added.
        event.code = code | IECODE_UP_PREFIX;
        send(event);
    }

    // Sends one byte per event, so the text should be made of single-byte characters.
    static void type(const std::string &text)
    {
        for (char c : text) {
            DisplayEvent event;
            event.kind = DisplayEventKind::Text;
            event.text[0] = c;
            send(event);
        }
    }

    // Clicks into a field, marks everything in it and types text over it.
    static void retype(Object *field, const std::string &text)
    {
        click(field);
        key(RAWKEY_A, IEQUALIFIER_CONTROL, 'a');
        // type() sends nothing for an empty string, so the marked text has to be deleted with a
        // key.
        if (text.empty())
            key(RAWKEY_BACKSPACE, 0, 8);
        else
            type(text);
    }

    // Moves the page list (the window's active object when it opens) to a
    // page with the cursor keys.
    static Object *show_page(LONG page)
    {
        Object *list = PrefsWindow_List(window());
        SetAttrs(window(), MUIA_Window_ActiveObject, IPTR(_parent(list)), TAG_DONE);
        // The position is read again before each key: from page 2 to page 5 takes three downs.
        // After 40 keys the loop ends anyway, and the caller gets whichever page is current.
        for (int guard = 0; guard < 40; ++guard) {
            const LONG active = LONG(GUI_GetAttr(list, MUIA_List_Active));
            if (active == page)
                break;
            key(active < page ? RAWKEY_DOWN : RAWKEY_UP);
        }
        return PrefsWindow_CurrentPage(window());
    }

    // Answers null when no page is current.
    static Object *gadget(ULONG prefId)
    {
        Object *page = PrefsWindow_CurrentPage(window());
        return page ? reinterpret_cast<Object *>(DoMethod(page, MM_PrefsPage_Gadget, prefId)) : nullptr;
    }

    static void close(Object *w, bool ok)
    {
        click(ok ? PrefsWindow_OkButton(w) : PrefsWindow_CancelButton(w));
    }

    // Saves the store, empties it, and loads the file again.
    void save_and_reload()
    {
        ASSERT_EQ(Prefs_Save(file.c_str()), 0);
        // Emptied in between, so values read afterwards cannot be ones left in memory by the test.
        Prefs_Cleanup();
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_EQ(Prefs_Load(file.c_str()), 0);
    }
};

}  // namespace prefswindow_test
