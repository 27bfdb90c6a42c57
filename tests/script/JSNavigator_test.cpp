// The navigator object of every runtime: the identity the settings choose,
// its methods, its plug-in and MIME type arrays (Plugin objects) from the
// plug-in list, and the runtime's built-in objects in their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PluginList.h"
#include "core/Prefs.h"
#include "core/System.h"
#include "include/PrefIds.h"
#include "net/Http.h"
#include "script/JSClasses.h"
#include "script/JSNavigator.h"
#include "script/JSRuntime.h"
#include "tests/script/ScriptRun.h"

namespace {

// Three fixture plug-ins: one with a name, a description and two types,
// one without a name tag, one with two names and no type.
const TagItem alpha_tags[] = {
    {PLUGIN_TAG_NAME, reinterpret_cast<IPTR>("Alpha Player")},
    {PLUGIN_TAG_DESCRIPTION, reinterpret_cast<IPTR>("Plays alpha sound")},
    {PLUGIN_TAG_MIMETYPE, reinterpret_cast<IPTR>("audio/x-alpha")},
    {PLUGIN_TAG_MIMETYPE, reinterpret_cast<IPTR>("audio/x-beta")},
    {TAG_DONE, 0},
};
const TagItem nameless_tags[] = {
    {PLUGIN_TAG_MIMETYPE, reinterpret_cast<IPTR>("video/x-gamma")},
    {TAG_DONE, 0},
};
const TagItem twin_tags[] = {
    {PLUGIN_TAG_NAME, reinterpret_cast<IPTR>("Twin One")},
    {PLUGIN_TAG_NAME, reinterpret_cast<IPTR>("Twin Two")},
    {TAG_DONE, 0},
};
// Stand-ins for the host's records: only their addresses are used.
const int node_storage[3] = {};
const PluginNode *node(int i) { return reinterpret_cast<const PluginNode *>(&node_storage[i]); }

bool g_fixturePlugins = true;

std::vector<PluginListEntry> fixture_plugins()
{
    if (!g_fixturePlugins)
        return {};
    return {{node(0), "alpha", alpha_tags}, {node(1), "nameless", nameless_tags}, {node(2), "twin", twin_tags}};
}

struct PluginSource {
    explicit PluginSource(bool plugins)
    {
        g_fixturePlugins = plugins;
        PluginList_SetSource(fixture_plugins);
    }
    ~PluginSource() { PluginList_SetSource(nullptr); }
};

// Sets the identity and the spoof texts for a test, and puts them back.
struct Identity {
    explicit Identity(LONG n)
    {
        EXPECT_TRUE(Prefs_SetInt(PREF_NET_SPOOF, n));
        Http_BuildUserAgent();
    }
    ~Identity()
    {
        (void)Prefs_SetInt(PREF_NET_SPOOF, 0);
        Http_BuildUserAgent();
    }
};

struct IdentityCase {
    LONG identity;
    const char *appName;
    const char *codeName;
    const char *version;
    const char *platform;  // NULL: the system's name
};

class NavigatorIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(NavigatorIdentity, NamesTheChosenIdentity)
{
    const IdentityCase &c = GetParam();
    ASSERT_NE(Prefs_Init(), nullptr);
    for (ULONG i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFAPPNAME + i, ("App " + n).c_str()));
        ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFCODENAME + i, ("Code " + n).c_str()));
        ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFVERSION + i, ("Version " + n).c_str()));
    }
    Identity identity(c.identity);
    ScriptRun run;
    EXPECT_EQ(run.run("debug(navigator.appName); debug(navigator.appCodeName); debug(navigator.appVersion);"
                      "debug(navigator.platform); debug(navigator.userAgent)"),
              std::string(c.appName) + "\n" + c.codeName + "\n" + c.version + "\n" +
                  (c.platform ? c.platform : System_OSName()) + "\n" + Http_UserAgent() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, NavigatorIdentity,
                         ::testing::Values(IdentityCase{0, "AmigaTrevane", "AmigaTrevane", "3.3.123", nullptr},
                                           IdentityCase{1, "App 1", "Code 1", "Version 1", "Win32"},
                                           IdentityCase{2, "App 2", "Code 2", "Version 2", "Win32"},
                                           IdentityCase{3, "App 3", "Code 3", "Version 3", "Win32"},
                                           // Out of range counts as the program's own.
                                           IdentityCase{7, "AmigaTrevane", "AmigaTrevane", "3.3.123", nullptr}),
                         [](const auto &info) { return "identity" + std::to_string(info.param.identity); });

TEST(Navigator, ReadsTheIdentityAtEveryAccessAndTheUserAgentTheClientSends)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFAPPNAME + 1, "Second"));
    ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFAGENT + 1, "Agent/2.0 (test)"));
    ScriptRun run;
    EXPECT_EQ(run.run("debug(navigator.appName)"), "AmigaTrevane\n");
    Identity identity(2);
    EXPECT_EQ(run.run("debug(navigator.appName); debug(navigator.userAgent)"), "Second\nAgent/2.0 (test)\n");
}

TEST(Navigator, ItsMethodsAnswerFalseAndPlayNeedsAnArgument)
{
    ScriptRun run;
    EXPECT_EQ(run.run("debug(navigator.javaEnabled()); debug(navigator.playmp3('tune.mp3'));"
                      "debug(typeof navigator.stopmp3()); debug(navigator.stopmp3())"),
              "false\nfalse\nboolean\nfalse\n");
    EXPECT_EQ(run.run("navigator.playmp3()"), "ERROR 1: wrong number of arguments to function\n");
    // The names a page tests before it uses them.
    EXPECT_EQ(run.run("debug(typeof navigator.plugins); debug(typeof navigator.javaEnabled);"
                      "debug(typeof navigator.taintEnabled)"),
              "object\nfunction\nundefined\n");
}

TEST(Navigator, WithoutPluginsBothArraysAreEmpty)
{
    PluginSource source(false);
    ScriptRun run;
    EXPECT_EQ(run.run("debug(navigator.plugins.length); debug(navigator.mimeTypes.length);"
                      "debug(typeof navigator.plugins[0]); debug(typeof navigator.mimeTypes['audio/x-alpha'])"),
              "0\n0\nundefined\nundefined\n");
}

TEST(Navigator, ListsEachPluginByNameAndEachTypeItRenders)
{
    PluginSource source(true);
    ScriptRun run;
    // By position and by name; a plug-in without a name tag is "Unnamed"
    // and its place; one with two names is listed twice.
    EXPECT_EQ(run.run("p = navigator.plugins; debug(p.length);"
                      "for (i = 0; i < p.length; i++) debug(p[i].name + '|' + p[i].filename + '|' + p[i].description);"
                      "debug(p['Alpha Player'].filename); debug(p['Twin Two'].name)"),
              "4\nAlpha Player|alpha|Plays alpha sound\nUnnamed1|nameless|\nTwin One|twin|\nTwin Two|twin|\n"
              "alpha\nTwin Two\n");
    // Two types of one plug-in are two entries named after it.
    EXPECT_EQ(run.run("m = navigator.mimeTypes; debug(m.length);"
                      "debug(m['audio/x-alpha'].name); debug(m['audio/x-beta'].name);"
                      "debug(m['video/x-gamma'].name); debug(m[2].filename)"),
              "3\nAlpha Player\nAlpha Player\nUnnamed1\nnameless\n");
    // enabledPlugin is the number 1, not a truth value.
    EXPECT_EQ(run.run("e = navigator.plugins[0].enabledPlugin; debug(typeof e); debug(e)"), "number\n1\n");
}

TEST(Navigator, BuildsItsArraysOnceAndKeepsThemThroughCollections)
{
    ScriptRun run;
    {
        PluginSource source(true);
        EXPECT_EQ(run.run("keep = navigator.plugins; debug(keep.length)"), "4\n");
    }
    // Plug-ins gone from the list: the array stays as it was built, and
    // its objects read nothing of the plug-ins any more.
    JSGC_Collect();
    EXPECT_EQ(run.run("debug(navigator.plugins.length); debug(navigator.plugins == keep);"
                      "debug(navigator.plugins[0].name); debug(navigator.plugins[0].filename == '')"),
              "4\ntrue\nAlpha Player\ntrue\n");
    // The mimeTypes array is made on its own first read.
    EXPECT_EQ(run.run("debug(navigator.mimeTypes.length)"), "0\n");
}

TEST(Navigator, TheRuntimeKeepsNavigatorAndEventWhenScriptsReuseTheirNames)
{
    ScriptRun run;
    ASSERT_NE(run.runtime->navigator, nullptr);
    ASSERT_NE(run.runtime->event, nullptr);
    EXPECT_EQ(run.run("navigator = 1; Event = 'x'; debug(navigator + Event)"), "1x\n");
    JSGC_Collect();
    // Still alive: the runtime's own objects answer as before.
    std::string text;
    EXPECT_TRUE(JSObject_ToText(run.runtime->navigator, &text));
    EXPECT_EQ(text, "[object Navigator]");
    EXPECT_TRUE(JSObject_ToText(run.runtime->event, &text));
    EXPECT_EQ(text, "[object event]");
}

TEST(Navigator, TheRuntimeMakesItsObjectsInOrderWithTheScreenFromItsMaker)
{
    static JSObject *made = nullptr;
    JSRuntime_SetScreenMaker([]() -> JSObject * {
        made = JS_NewObjectTags(JSObject_GetClass(), MA_JsClassName, "Screen");
        return made;
    });
    ScriptRun run;
    JSRuntime_SetScreenMaker(nullptr);
    const char *names[] = {"navigator", "Event", "Math", "String", "screen", "Date"};
    for (const char *name : names)
        EXPECT_NE(JSRuntime_FindVariable(run.runtime, name, 0, false), nullptr) << name;
    EXPECT_EQ(JSRuntime_FindVariable(run.runtime, "screen", 0, false)->object, made);
    EXPECT_EQ(run.run("debug(navigator); debug(Event); debug(screen)"),
              "[object Navigator]\n[object event]\n[object Screen]\n");
    ScriptRun without;
    EXPECT_EQ(JSRuntime_FindVariable(without.runtime, "screen", 0, false), nullptr);
}

}  // namespace
