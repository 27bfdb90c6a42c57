// The plug-ins window, headless, with the test plug-in (a settings object
// of its own) and a fixture plug-in that takes hook codes but gives no
// settings object: the information of the selected plug-in, the settings
// object asked for once while the window is open, Ok and Cancel with their
// hook codes, the window disposed on close and made again, and the
// requester when no plug-in is loaded.

#include "ui/PluginsWindowClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "ui/AppClass.h"
#include "ui/PluginListClass.h"

namespace fs = std::filesystem;

namespace {

std::string text_of(Object *obj, IPTR attribute)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

std::vector<std::string> lines_of(Object *list)
{
    std::vector<std::string> lines;
    for (IPTR i = 0; i < GUI_GetAttr(list, MUIA_List_Entries); ++i) {
        APTR entry = nullptr;
        DoMethod(list, MUIM_List_GetEntry, i, IPTR(&entry));
        lines.push_back(entry ? static_cast<const char *>(entry) : "");
    }
    return lines;
}

class PluginsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        char pattern[] = "/tmp/pluginswindow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        fs::create_directory(home_ + "/Plugins");
        log_ = home_ + "/log";
        setenv("TREVANEDIR", home_.c_str(), 1);
        setenv("TREVANE_FIXTURE_LOG", log_.c_str(), 1);
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(PluginsWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        Round();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        EXPECT_EQ(PluginsWindow_Current(), nullptr);
        Plugin_UnloadAll();
        PluginsWindow_Uninstall();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        Prefs_Cleanup();
        unsetenv("TREVANEDIR");
        unsetenv("TREVANE_FIXTURE_LOG");
        fs::remove_all(home_);
    }

    void LoadBoth()
    {
        fs::copy_file(std::string(TREVANE_BINARY_DIR) + "/Plugins/testplug.TPlug", home_ + "/Plugins/testplug.TPlug");
        fs::copy_file(std::string(TREVANE_TESTPLUGINS) + "/alpha.so", home_ + "/Plugins/alpha.TPlug");
        Plugin_LoadAll();
        ASSERT_EQ(Plugin_List().size(), 2u);
        fs::remove(log_);
    }

    static void Round()
    {
        for (int i = 0; i < 3; i++) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    static void Press(Object *button)
    {
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
        Round();
    }

    Object *Open()
    {
        EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPlugins), 1u);
        Round();
        return PluginsWindow_Current();
    }

    void Select(Object *window, LONG row)
    {
        Object *view = reinterpret_cast<Object *>(GUI_GetAttr(window, MA_PluginsWindow_List));
        SetAttrs(view, MUIA_List_Active, row, TAG_DONE);
        Round();
    }

    // The hook codes the test plug-in noted, as it serves them on its scheme.
    static std::string TestPluginHooks()
    {
        LONG length = 0;
        UBYTE *data = Plugin_FetchProtocolData("tplug:hooks", &length);
        std::string text = data ? std::string(reinterpret_cast<char *>(data), size_t(length)) : "";
        Plugin_FreeData(data);
        return text;
    }

    std::vector<std::string> FixtureLog() const
    {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string home_, log_;
};

TEST_F(PluginsWindowTest, WithoutPlugInsARequesterSaysSoAndNoWindowIsMade)
{
    Plugin_LoadAll();
    MUI_ScriptRequestAnswer(0);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPlugins), 0u);
    EXPECT_EQ(PluginsWindow_Current(), nullptr);
    EXPECT_STREQ(MUI_LastRequestText(), "There're no plug-in\nmodules installed");
    EXPECT_STREQ(MUI_LastRequestGadgets(), "Cancel");
}

TEST_F(PluginsWindowTest, TheSelectedPlugInsDeclarationsAreShown)
{
    LoadBoth();
    Object *window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GUI_GetAttr(window, MUIA_Window_Open));
    // Pictures for both rows, names in load order.
    EXPECT_NE(PluginList_ImageHandle(0), 0u);
    EXPECT_NE(PluginList_ImageHandle(1), 0u);
    EXPECT_NE(std::string(PluginList_RowText(Plugin_List()[0])).find("] alpha"), std::string::npos);

    // The first row is active from the start: a plug-in without version tags.
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 0), MUIA_Text_Contents), "alpha");
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 1), MUIA_Text_Contents), "42.23 (API version 2)");
    EXPECT_EQ(lines_of(PluginsWindow_Part(window, 4)),
              (std::vector<std::string>{"MIME type \033bapplication/x-shared\033n is now supported.",
                                        "MIME type \033bapplication/x-alpha\033n is now supported.",
                                        "URL method \033bdual:\033n available.",
                                        "MIME extension \033btpl  FOO\033n is now supported."}));

    Select(window, 1);
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 0), MUIA_Text_Contents), "testplug");
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 1), MUIA_Text_Contents), "1.4 (API version 2)");
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 2), MUIA_Floattext_Text), "Trevane developers");
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 3), MUIA_Text_Contents), "Test plug-in: a scheme and a coloured box");
    EXPECT_EQ(lines_of(PluginsWindow_Part(window, 4)),
              (std::vector<std::string>{"URL method \033btplug:\033n available.",
                                        "MIME type \033bapplication/x-trevane-test\033n is now supported.",
                                        "MIME extension \033btpt\033n is now supported."}));
    Press(PluginsWindow_Part(window, 9));
}

TEST_F(PluginsWindowTest, SettingsObjectsAreAskedForOnceAndDroppedAtTheClose)
{
    LoadBoth();
    Object *window = Open();
    ASSERT_NE(window, nullptr);
    // alpha (selected first) takes hook codes but has no settings object:
    // it is asked once, told to drop, and shows "No prefs available".
    EXPECT_EQ(FixtureLog(), (std::vector<std::string>{"alpha hook 4003 alpha", "alpha hook 4004 alpha"}));
    EXPECT_EQ(PluginsWindow_Part(window, 6), PluginsWindow_Part(window, 7));
    EXPECT_EQ(text_of(PluginsWindow_Part(window, 7), MUIA_Text_Contents), "No prefs available");

    Select(window, 1);
    Select(window, 0);
    Select(window, 1);
    // The test plug-in was asked once; its object is on the page again.
    EXPECT_EQ(TestPluginHooks(), "4001 4006 4003");
    Object *settings = PluginsWindow_Part(window, 6);
    EXPECT_EQ(text_of(settings, MUIA_Text_Contents), "Test plug-in settings");
    EXPECT_EQ(FixtureLog().size(), 2u) << "alpha is not asked again";

    // Cancel: no applying, the object dropped, the window gone.
    Press(PluginsWindow_Part(window, 9));
    EXPECT_EQ(PluginsWindow_Current(), nullptr);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_PLUGINS), nullptr);
    EXPECT_EQ(TestPluginHooks(), "4001 4006 4003 4004");

    // A new window asks again; Ok applies also for a plug-in never selected.
    window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TestPluginHooks(), "4001 4006 4003 4004") << "the test plug-in's row is not selected yet";
    Press(PluginsWindow_Part(window, 8));
    EXPECT_EQ(PluginsWindow_Current(), nullptr);
    EXPECT_EQ(TestPluginHooks(), "4001 4006 4003 4004 4005");
    EXPECT_EQ(FixtureLog().size(), 2u) << "a plug-in that gave no settings gets no settings codes";

    // Selected, then closed by its close gadget.
    window = Open();
    ASSERT_NE(window, nullptr);
    Select(window, 1);
    SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    Round();
    EXPECT_EQ(PluginsWindow_Current(), nullptr);
    EXPECT_EQ(TestPluginHooks(), "4001 4006 4003 4004 4005 4003 4004");
}

}  // namespace
