// The cache pruner window, headless: what it shows when made, what each of
// the pruner's methods changes, and a run started and finished from its
// button against a real drawer.

#include "ui/CachePrunerWindowClass.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/CachePruner.h"
#include "net/DiskCache.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"

namespace {

namespace fs = std::filesystem;

// The attribute comes back as an integer that holds a string pointer. Null becomes an empty
// string, because a std::string must not be built from a null pointer.
std::string text_of(Object *obj)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, MUIA_Text_Contents));
    return text ? text : "";
}

class CachePrunerWindowTest : public ::testing::Test {
protected:
    // The settings come first and are then copied to the globals, so that code reading the globals
    // sees the test directory and the 1000 KB limit. The display and Intuition are opened before
    // the classes, and the classes exist before the application object is made from one of them.
    void SetUp() override
    {
        Exec_Init("ui_tests");
        char pattern[] = "/tmp/prunerwindow_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/").c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, 1000);
        Prefs_CacheGlobals();
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(CachePrunerWindowClass_Create());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        // The total size and the target outlive a single test, so both are reset here and again in
        // TearDown.
        DiskCache_SetTotalSize(0);
        CachePruner_SetTarget(-1);
    }

    // The pruner is stopped and its queued calls are delivered while the window still exists.
    // Disposing of the application then takes the window with it, which the null check confirms,
    // and only after that may the classes go, since no object may outlive its class.
    void TearDown() override
    {
        CachePruner_Stop();
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        EXPECT_EQ(CachePruner_GetWindow(), nullptr);
        CachePrunerWindowClass_Delete();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        DiskCache_ReleaseDirs();
        DiskCache_SetTotalSize(0);
        CachePruner_SetTarget(-1);
        Prefs_Cleanup();
        // Refreshes the copied globals after the settings are gone, so they do not keep the values
        // of this test.
        Prefs_CacheGlobals();
        fs::remove_all(dir_);
    }

    std::string dir_;
};

TEST_F(CachePrunerWindowTest, MadeIdleWithTheSizes)
{
    // The total is kept in bytes while the gadgets count in KB: 600 * 1024 shows as 600 on a gauge
    // that ends at the 1000 of the setting. The slider reaches only to what is on disk and starts
    // at half of it, 300.
    DiskCache_SetTotalSize(600 * 1024);
    Object *window = CachePrunerWindow_Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CachePruner_GetWindow(), window);
    EXPECT_EQ(CachePrunerWindow_Open(), window);  // kept
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), CACHEPRUNERWINDOW_ID);
    // Parts are fetched by index: 0 is the gauge, 1 the slider, 2 the status text and 3 the
    // button.
    Object *gauge = CachePrunerWindow_Part(window, 0), *slider = CachePrunerWindow_Part(window, 1);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Max), 1000u);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Current), 600u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Max), 600u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Value), 300u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Disabled), 0u);
    EXPECT_EQ(text_of(CachePrunerWindow_Part(window, 2)), CatalogStrings[MSG_READY_726]);
    EXPECT_EQ(text_of(CachePrunerWindow_Part(window, 3)), CatalogStrings[MSG_START]);
}

// "Prune disk cache..." and the Cache page's disk button reach it through
// the application.
TEST_F(CachePrunerWindowTest, TheApplicationsDiskFlushOpensIt)
{
    // Shows that the window made below comes from the method call and was not there already.
    EXPECT_EQ(CachePruner_GetWindow(), nullptr);
    EXPECT_EQ(DoMethod(App_Object, MM_App_FlushCache, APP_FLUSH_PRUNER), 0u);
    Object *window = CachePruner_GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
}

TEST_F(CachePrunerWindowTest, PrunerMethodsChangeTheGadgets)
{
    DiskCache_SetTotalSize(600 * 1024);
    Object *window = CachePrunerWindow_Open();
    ASSERT_NE(window, nullptr);
    Object *gauge = CachePrunerWindow_Part(window, 0), *slider = CachePrunerWindow_Part(window, 1);
    Object *status = CachePrunerWindow_Part(window, 2), *button = CachePrunerWindow_Part(window, 3);

    DoMethod(window, MM_Pruner_Size, 1500);  // larger than the gauge: it grows; the slider stops at the maximum
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Max), 1500u);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Current), 1500u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Max), 1000u);
    // The gauge keeps its larger maximum of 1500 when the cache shrinks, but the slider's maximum
    // follows the size down to 200.
    DoMethod(window, MM_Pruner_Size, 200);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Max), 1500u);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Current), 200u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Max), 200u);

    // The last argument decides whether the slider follows. With 0 only the gauge moves, to 150,
    // and the slider's maximum stays at 200; with 1 it drops to the new size, 120.
    DoMethod(window, MM_Pruner_Progress, 150, 0);
    EXPECT_EQ(GUI_GetAttr(gauge, MUIA_Gauge_Current), 150u);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Max), 200u);
    DoMethod(window, MM_Pruner_Progress, 120, 1);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Numeric_Max), 120u);

    // The argument is the running state, not a result: 1 locks the slider and turns the button
    // into Stop, and 0 undoes both.
    DoMethod(window, MM_Pruner_Done, 1);
    EXPECT_NE(GUI_GetAttr(slider, MUIA_Disabled), 0u);
    EXPECT_EQ(text_of(button), CatalogStrings[MSG_STOP_719]);
    DoMethod(window, MM_Pruner_Done, 0);
    EXPECT_EQ(GUI_GetAttr(slider, MUIA_Disabled), 0u);
    EXPECT_EQ(text_of(button), CatalogStrings[MSG_START]);

    // The text travels as an integer argument of the method, hence the IPTR cast.
    DoMethod(window, MM_Pruner_Status, IPTR(CatalogStrings[MSG_DELETING_OLD_FILES]));
    EXPECT_EQ(text_of(status), CatalogStrings[MSG_DELETING_OLD_FILES]);
}

TEST_F(CachePrunerWindowTest, StartPrunesToTheSliderValue)
{
    // 40 cache files of 1 KB, oldest first by number.
    fs::create_directories(dir_ + "/CIX_00");
    for (int i = 0; i < 40; i++) {
        // 24 letters and 6 digits make 30 characters, and the 31st byte holds the terminator.
        char name[31];
        std::snprintf(name, sizeof name, "AAAAAAAAAAAAAAAAAAAAAAAA%06d", i);
        std::string path = dir_ + "/CIX_00/" + name;
        std::ofstream(path) << std::string(1024, 'x');
        // Sets the ages explicitly, since files written this quickly could share a time stamp.
        // File 0 is 1000 seconds old and file 39 is 961, so age and number agree.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(1000 - i));
    }
    // The files were written behind the cache's back, so their total has to be set by hand before
    // the window takes its slider range from it.
    DiskCache_SetTotalSize(40 * 1024);
    Object *window = CachePrunerWindow_Open();
    ASSERT_NE(window, nullptr);
    // 10 on the slider means 10 KB, and the start below must turn it into a target of 10 * 1024 =
    // 10240 bytes.
    SetAttrs(CachePrunerWindow_Part(window, 1), MUIA_Numeric_Value, 10, TAG_DONE);
    DoMethod(window, MM_Pruner_StartStop);
    EXPECT_EQ(CachePruner_GetTarget(), 10 * 1024);
    // The run has ended only when its task is gone, the running flag is clear and the closing text
    // has arrived. That text comes through the method queue, so this thread must keep dispatching
    // or the loop would last its full 20 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end &&
           (FindTask(CACHEPRUNER_TASK_NAME) || CachePruner_IsRunning() ||
            text_of(CachePrunerWindow_Part(window, 2)) != CatalogStrings[MSG_CACHE_PRUNING_COMPLETE])) {
        MethodQueue_Dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Delivers whatever was queued after the loop's last dispatch, before the gadgets are checked.
    MethodQueue_Dispatch();
    EXPECT_EQ(text_of(CachePrunerWindow_Part(window, 2)), CatalogStrings[MSG_CACHE_PRUNING_COMPLETE]);
    EXPECT_EQ(text_of(CachePrunerWindow_Part(window, 3)), CatalogStrings[MSG_START]);
    size_t left = 0;
    // The numbers are padded to a fixed width, so comparing names as text orders them as numbers.
    // Files 30 to 39 must be the ones left: ten files of 1 KB, exactly the target.
    for (auto &item : fs::directory_iterator(dir_ + "/CIX_00")) {
        left++;
        EXPECT_GE(item.path().filename().string(), "AAAAAAAAAAAAAAAAAAAAAAAA000030");
    }
    EXPECT_EQ(left, 10u);
    EXPECT_EQ(GUI_GetAttr(CachePrunerWindow_Part(window, 0), MUIA_Gauge_Current), 10u);
}

}  // namespace
