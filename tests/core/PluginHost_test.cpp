// The plug-in host with fixture plug-ins in a program drawer of the test's
// own: what is loaded and what refused, the tables and hook codes each kind
// of plug-in gets, the look-ups by type, extension and scheme, the
// unloading order, and the active window's navigation entry.

#include "core/PluginHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "platform/intuition/RootClass.h"

namespace fs = std::filesystem;

namespace {

// Copies compiled fixture plug-ins into a temporary drawer, lets the host load them and judges the
// result by its node list, its refusals and a log the fixtures write. Two environment variables
// tie this together: one points the host at the temporary home, the other tells the fixtures where
// to log, and both are set before anything loads. Tests delete the log between steps, so that what
// they read belongs to the step just taken. The refusal tests share the same fixture and run once
// per planted fault, and the last test puts a recording object in the application's place.
const std::string kFixtures = TREVANE_TESTPLUGINS;

// A file that is missing gives an empty list, so after the log was deleted an empty result means
// that no fixture wrote anything.
std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The log lines that start with a prefix, in order.
std::vector<std::string> lines_with(const std::vector<std::string> &lines, const std::string &part)
{
    // The part may stand anywhere in a line. The fixtures put the plug-in's name first, so " table
    // " finds those lines for any plug-in.
    std::vector<std::string> found;
    for (const std::string &line : lines)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be a writable array, as mkdtemp puts the final name over the X's.
        char pattern[] = "/tmp/pluginhost-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        drawer_ = home_ + "/Plugins";
        log_ = home_ + "/log";
        fs::create_directory(drawer_);
        // Set outright because a loose umask could leave the drawer writable by others, and the
        // host refuses such a drawer whole.
        fs::permissions(drawer_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        setenv("TREVANEDIR", home_.c_str(), 1);
        setenv("TREVANE_FIXTURE_LOG", log_.c_str(), 1);
        ASSERT_NE(Prefs_Init(), nullptr);
        ErrorLog_Clear();
    }

    void TearDown() override
    {
        // Comes first: unloading reads the save-on-exit setting and makes the fixtures write their
        // last log lines, so the settings and the log's variable must still be there.
        Plugin_UnloadAll();
        Prefs_Cleanup();
        ErrorLog_Clear();
        unsetenv("TREVANEDIR");
        unsetenv("TREVANE_FIXTURE_LOG");
        fs::remove_all(home_);
    }

    // Copies a fixture kind into the drawer under a name.
    void Install(const std::string &kind, const std::string &name, const std::string &dir = "")
    {
        fs::path target = fs::path(dir.empty() ? drawer_ : dir) / name;
        // Overwriting is needed where a test installs the same names twice, as the unloading test
        // does in its loop.
        fs::copy_file(kFixtures + "/" + kind + ".so", target, fs::copy_options::overwrite_existing);
        // The copy would otherwise keep the mode of the built fixture, and a file that others may
        // write to is refused.
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }

    // Names in list order, which the tests take as the load order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const PluginNode *node : Plugin_List())
            names.push_back(node->pn_Name);
        return names;
    }

    // The comparison is exact, case included. Gives null for a plug-in that was not loaded.
    const PluginNode *Node(const std::string &name) const
    {
        for (const PluginNode *node : Plugin_List())
            if (name == node->pn_Name)
                return node;
        return nullptr;
    }

    // What a fixture's getclass answers.
    IClass *Marker(const std::string &name) const
    {
        // Gives null when the plug-in is not loaded or has no such vector. A failed look-up is
        // null too, so a test should first make sure that the expected plug-ins are there.
        const PluginNode *node = Node(name);
        auto marker = node ? Library_VectorAs<void *(*)()>(node->pn_Library, -102) : nullptr;
        return marker ? static_cast<IClass *>(marker()) : nullptr;
    }

    std::vector<std::string> Log() const { return read_lines(log_); }

    std::string home_, drawer_, log_;
};

// Prints a pointer with %p so that it can be compared with the text in the fixtures' log.
std::string pointer_text(const void *p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

TEST_F(PluginHostTest, WithoutTheDrawerNothingLoadsAndNothingIsSaid)
{
    // A missing drawer is an ordinary state and not an error, so neither the refusals nor the
    // error log get an entry. The look-ups must cope with an empty list.
    fs::remove_all(drawer_);
    Plugin_LoadAll();
    EXPECT_TRUE(Plugin_List().empty());
    EXPECT_TRUE(Plugin_Refusals().empty());
    EXPECT_EQ(ErrorLog_Count(), 0u);
    EXPECT_EQ(Plugin_FetchProtocolData("dual:x", nullptr), nullptr);
    EXPECT_EQ(Plugin_CreateForMimeType("application/x-shared", ".foo"), nullptr);
}

TEST_F(PluginHostTest, PlugInsLoadInNameOrderWithTheTableEachKindTakes)
{
    Install("alpha", "alpha.TPlug.elf");   // native, declares the native table
    Install("beta", "beta.tplug.ELF");     // native name, no native tag: the other table
    Install("gamma", "Gamma.TPLUG");       // API version 1: no table, no hooks
    Install("alpha", "alpha.TPlug.bak");   // not a plug-in name
    std::ofstream(drawer_ + "/readme.txt") << "not a plug-in\n";
    Plugin_LoadAll();
    // Capitals sort before small letters, so Gamma comes first although it was installed third.
    // The name stops before the plug-in suffix, which is recognised in any case and with or
    // without ".elf" behind it.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Gamma", "alpha", "beta"}));

    const PluginNode *alpha = Node("alpha");
    const PluginNode *beta = Node("beta");
    const PluginNode *gamma = Node("Gamma");
    EXPECT_TRUE(alpha->pn_Native);
    // This follows the file name: beta counts as native here even though it gets the other table
    // below.
    EXPECT_TRUE(beta->pn_Native);
    EXPECT_FALSE(gamma->pn_Native);
    EXPECT_EQ(alpha->pn_APIVersion, 2);
    EXPECT_EQ(gamma->pn_APIVersion, 1);
    EXPECT_NE(alpha->pn_HookFlag, 0u);
    // In spite of the zero flag beta receives the two loading hooks checked below. The later
    // codes, 4007 and 4002, go to alpha alone in the unloading test.
    EXPECT_EQ(beta->pn_HookFlag, 0u);
    EXPECT_STREQ(beta->pn_FileName, "beta.tplug.ELF");
    EXPECT_STREQ(alpha->pn_Display.pdi_Name, "alpha");
    ASSERT_NE(alpha->pn_Display.pdi_Image, nullptr);
    EXPECT_EQ(alpha->pn_Display.pdi_Image->Width, 32u);
    EXPECT_EQ(alpha->pn_Display.pdi_Image->Rows, 14u);
    EXPECT_EQ(alpha->pn_Display.pdi_Image->Depth, 3u);

    const PluginCallbacks *table68k = Plugin_Callbacks();
    EXPECT_EQ(table68k->pc_Version, ULONG(PLUGINCALLBACKS_VERSION));
    EXPECT_EQ(table68k->pc_Zero, 0u);
    const std::string size = std::to_string(sizeof(PluginCallbacks));
    std::vector<std::string> tables = lines_with(Log(), " table ");
    ASSERT_EQ(tables.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with that text.
    EXPECT_EQ(tables[0].rfind("alpha table ", 0), 0u);
    EXPECT_EQ(tables[0].find(pointer_text(table68k)), std::string::npos) << "alpha gets the native copy";
    // Compares the end of the line: the digits of the size plus three characters for " 6 ". A
    // three-digit size makes that the last six characters.
    EXPECT_EQ(tables[0].substr(tables[0].size() - size.size() - 3), " 6 " + size);
    EXPECT_EQ(tables[1], "beta table " + pointer_text(table68k) + " 6 " + size);

    // Starts and the two loading hooks come after every table, in load order.
    std::vector<std::string> log = Log();
    // Skips the two table lines, which were asserted above, so the offset is within the log. A
    // start logged before beta's table would spoil the comparison.
    std::vector<std::string> after(log.begin() + 2, log.end());
    EXPECT_EQ(after, (std::vector<std::string>{"alpha start", "alpha hook 4001 alpha", "alpha hook 4006 alpha",
                                               "beta start", "beta hook 4001 beta", "beta hook 4006 beta"}));
    EXPECT_TRUE(Plugin_Refusals().empty());
}

TEST_F(PluginHostTest, LookUpsByTypeAndExtensionFollowTheLoadOrder)
{
    Install("alpha", "a1.TPlug");
    Install("beta", "b2.TPlug");
    Install("gamma", "c3.TPlug");
    Plugin_LoadAll();
    // Needed before the rows are tried: a plug-in that failed to load would have a null marker,
    // which equals a look-up that found nothing.
    ASSERT_EQ(Names().size(), 3u);
    struct Row {
        const char *type;
        const char *file;
        const char *winner;  // nullptr: no class
        const char *asked;   // what getclass is asked with
    } rows[] = {
        {"APPLICATION/X-SHARED", nullptr, "a1", "application/x-shared"},  // the first loaded wins
        {"application/x-beta", ".foo", "b2", "application/x-beta"},       // the type before the extension
        {"application/x-gamma", nullptr, "c3", "application/x-gamma"},    // API version 1 still renders
        {"application/unknown", ".FoO", "a1", "FoO"},                     // "tpl  FOO", any case
        {"application/unknown", "movie.gam", "c3", "gam"},                // a file name's extension
        {nullptr, ".tpl", "a1", "tpl"},
        {"application/unknown", nullptr, nullptr, nullptr},
        {"application/unknown", ".none", nullptr, nullptr},
        {"application/unknown", "nodot", nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.type ? row.type : "(none)") + " " + (row.file ? row.file : "(none)"));
        // Leaves just this row's getclass lines in the log, so their count shows how many plug-ins
        // were asked.
        fs::remove(log_);
        IClass *found = Plugin_CreateForMimeType(row.type, row.file);
        EXPECT_EQ(found, row.winner ? Marker(row.winner) : nullptr);
        std::vector<std::string> asked = lines_with(Log(), " getclass ");
        if (row.winner) {
            ASSERT_EQ(asked.size(), 1u);
            // Skips the nine characters of "getclass ", so "a1 getclass FoO" leaves "FoO". A type
            // arrives in small letters whatever the caller wrote, while an extension keeps the
            // caller's case and loses its dot.
            EXPECT_EQ(asked[0].substr(asked[0].find("getclass ") + 9), row.asked);
        } else {
            // When no plug-in declares the type or extension, none may be asked at all.
            EXPECT_TRUE(asked.empty());
        }
    }
    EXPECT_EQ(Plugin_FindByExtension(".foo", FALSE), Node("a1"));
    EXPECT_EQ(Plugin_FindByExtension(".GAM", FALSE), Node("c3"));
    EXPECT_EQ(Plugin_FindByExtension("foo", FALSE), nullptr) << "the extension comes with its dot";
    EXPECT_EQ(Plugin_FindByExtension(".", FALSE), nullptr);
}

TEST_F(PluginHostTest, ASchemeIsServedByTheFirstPlugInThatDelivers)
{
    Install("alpha", "a1.TPlug");
    Install("beta", "b2.TPlug");
    Install("gamma", "c3.TPlug");
    Plugin_LoadAll();
    LONG length = 0;
    // alpha declares "dual:" first but cannot open it: beta's five bytes,
    // a zero inside, by its reported length.
    UBYTE *data = Plugin_FetchProtocolData("DUAL:thing", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 5);
    // Built with an explicit length, because the zero in the middle would end an ordinary string
    // after "be". The five bytes are two letters, the zero and two letters.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), 5), std::string("be\0ta", 5));
    Plugin_FreeData(data);
    // The scheme matches in any case, but the address is handed on as it was written.
    EXPECT_EQ(lines_with(Log(), " open "), (std::vector<std::string>{"alpha open DUAL:thing", "beta open DUAL:thing"}));
    // Alpha's failed open must not be followed by a close.
    EXPECT_EQ(lines_with(Log(), " close"), (std::vector<std::string>{"beta close"}));

    // Without a reported length: the text and its zero.
    data = Plugin_FetchProtocolData("gamma:x", &length);
    ASSERT_NE(data, nullptr);
    // The text has 14 characters, so the length is 15 with its zero.
    EXPECT_EQ(length, LONG(std::strlen("gamma document") + 1));
    EXPECT_STREQ(reinterpret_cast<char *>(data), "gamma document");
    Plugin_FreeData(data);

    EXPECT_EQ(Plugin_FetchProtocolData("other:x", &length), nullptr);
    EXPECT_EQ(Plugin_FetchProtocolData("gamma", &length), nullptr) << "shorter than the prefix";
}

TEST_F(PluginHostTest, UnloadingSendsTheHookCodesFirstLoadedFirst)
{
    // The second round loads the same three names again, so it also shows that the first one left
    // the host ready for reuse.
    for (bool saveOnExit : {true, false}) {
        SCOPED_TRACE(saveOnExit ? "save on exit" : "no saving");
        fs::remove(log_);
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_SAVEONEXIT, saveOnExit ? 1 : 0));
        Install("alpha", "a1.TPlug");
        Install("beta", "b2.TPlug");
        Install("gamma", "c3.TPlug");
        Plugin_LoadAll();
        // Throws away the lines written while loading, so the comparison covers the unloading
        // alone.
        fs::remove(log_);
        Plugin_UnloadAll();
        std::vector<std::string> expected;
        // With saving on, 4007 goes out before the exit code 4002 and any cleanup. Beta gets its
        // cleanup but no hook code, and gamma writes nothing.
        if (saveOnExit)
            expected.push_back("alpha hook 4007 a1");
        for (const char *line : {"alpha hook 4002 a1", "alpha cleanup", "beta cleanup"})
            expected.push_back(line);
        EXPECT_EQ(Log(), expected);
        EXPECT_TRUE(Plugin_List().empty());
    }
}

TEST_F(PluginHostTest, SettingsHookCodesGoOnlyToPlugInsThatTakeThem)
{
    Install("alpha", "a1.TPlug");
    Install("beta", "b2.TPlug");
    Plugin_LoadAll();
    fs::remove(log_);
    Plugin_BroadcastHook(PLUGINHOOK_SAVESETTINGS);
    // Beta is loaded as well but its hook flag is zero, so alpha's line stands alone.
    EXPECT_EQ(Log(), (std::vector<std::string>{"alpha hook 4007 a1"}));
}

// Each row plants one bad thing beside a good plug-in: the bad one is
// refused with a message, the good one loads.
struct RefusalCase {
    const char *name;
    // A plain function pointer that gets the home, the drawer and the fixtures' directory, and
    // puts one faulty entry into the drawer.
    void (*plant)(const std::string &home, const std::string &drawer, const std::string &fixtures);
    // Text the refusal has to contain: the reason, or the file's name where the row does not pin
    // the wording.
    const char *why;
};

void plant_text_file(const std::string &, const std::string &drawer, const std::string &)
{
    // The literal is split because E is a hex digit, and "\x7fELF" would read it as part of the
    // escape.
    std::ofstream(drawer + "/broken.TPlug") << "\x7f" "ELF but not really a shared object\n";
}

void plant_truncated(const std::string &, const std::string &drawer, const std::string &fixtures)
{
    std::ifstream in(fixtures + "/alpha.so", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first third still begins like a real shared object, but data that its headers refer to
    // is gone.
    std::ofstream(drawer + "/cut.TPlug", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
}

void plant_no_entries(const std::string &, const std::string &drawer, const std::string &fixtures)
{
    // This one is a real shared object that lacks the plug-in entries, so the refusal comes from
    // what it offers and not from its format.
    fs::copy_file(fixtures + "/empty.so", drawer + "/empty.TPlug");
}

void plant_link(const std::string &home, const std::string &drawer, const std::string &fixtures)
{
    fs::copy_file(fixtures + "/beta.so", home + "/outside.so");
    // The link leads to a plug-in that loads elsewhere in these tests, so being a link is the one
    // thing wrong with it.
    fs::create_symlink(home + "/outside.so", drawer + "/link.TPlug");
}

void plant_writable(const std::string &, const std::string &drawer, const std::string &fixtures)
{
    fs::copy_file(fixtures + "/beta.so", drawer + "/open.TPlug");
    // Again a good plug-in, refused for its mode alone.
    fs::permissions(drawer + "/open.TPlug", fs::perms::all);
}

void plant_directory(const std::string &, const std::string &drawer, const std::string &)
{
    fs::create_directory(drawer + "/folder.TPlug");
}

const RefusalCase kRefusals[] = {
    {"TextFile", plant_text_file, "broken.TPlug"},
    {"TruncatedObject", plant_truncated, "cut.TPlug"},
    {"NoEntries", plant_no_entries, "it has no query entry"},
    {"LinkOut", plant_link, "a link is not loaded"},
    {"WritableByOthers", plant_writable, "writable by others"},
    {"Directory", plant_directory, "not a plain file"},
};

// Makes the test framework print the row's name on a failure instead of the raw bytes of the
// structure.
void PrintTo(const RefusalCase &row, std::ostream *out) { *out << row.name; }

class PluginRefusalTest : public PluginHostTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PluginRefusalTest, IsRefusedWithAMessageAndTheGoodOneLoads)
{
    // "good" sorts after broken, cut, empty and folder but before link and open, so the rows cover
    // a refusal both ahead of the good plug-in and behind it.
    Install("gamma", "good.TPlug");
    GetParam().plant(home_, drawer_, kFixtures);
    Plugin_LoadAll();
    EXPECT_EQ(Names(), (std::vector<std::string>{"good"}));
    ASSERT_EQ(Plugin_Refusals().size(), 1u);
    EXPECT_NE(Plugin_Refusals()[0].find(GetParam().why), std::string::npos) << Plugin_Refusals()[0];
    EXPECT_EQ(ErrorLog_Count(), 1u);
}

// The row's name becomes part of the test's name, so it must be unique and hold letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Files, PluginRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

TEST_F(PluginHostTest, OnlyTheProgramsOwnDrawerIsRead)
{
    // Plug-ins elsewhere are never looked at.
    std::string other = home_ + "/elsewhere";
    fs::create_directory(other);
    Install("alpha", "alpha.TPlug", other);
    // This copy lies directly in the program's home, one level above the drawer, and is not picked
    // up either.
    Install("beta", "beta.TPlug", home_);
    Plugin_LoadAll();
    EXPECT_TRUE(Plugin_List().empty());
    Plugin_UnloadAll();

    // A drawer that is a link to another place is refused whole.
    fs::remove_all(drawer_);
    // The link leads to a directory with a loadable plug-in, so reading through it would show in
    // the list.
    fs::create_directory_symlink(other, drawer_);
    Plugin_LoadAll();
    EXPECT_TRUE(Plugin_List().empty());
    ASSERT_EQ(Plugin_Refusals().size(), 1u);
    EXPECT_NE(Plugin_Refusals()[0].find("outside the program drawer"), std::string::npos);
    Plugin_UnloadAll();

    // So is a drawer anyone may write to.
    fs::remove(drawer_);
    // The removal above took away just the link and not the directory behind it, so this makes a
    // real drawer in its place.
    fs::create_directory(drawer_);
    Install("alpha", "alpha.TPlug");
    // Done after the install, which needs the drawer but not this mode. The plug-in inside is
    // fine, and one refusal stands for the whole drawer.
    fs::permissions(drawer_, fs::perms::all);
    Plugin_LoadAll();
    EXPECT_TRUE(Plugin_List().empty());
    ASSERT_EQ(Plugin_Refusals().size(), 1u);
    EXPECT_NE(Plugin_Refusals()[0].find("writable by others"), std::string::npos);
}

// The navigation entry of the table: one queued call to the application,
// which the active window's browser object then owns.
std::vector<IPTR> g_recorded;

IPTR recorder(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_App_ToActiveWindowTarget)
        return DoSuperMethodA(cl, obj, msg);
    auto *words = reinterpret_cast<IPTR *>(msg);
    // Copies the six words because the message belongs to the queue and the test looks at them
    // after the dispatch: the application's method, the browser's method, the address, a zero, the
    // target and the flags.
    g_recorded.assign(words, words + 6);
    return 1;
}

TEST_F(PluginHostTest, TheNavigationEntryQueuesOneCallWithCopiesTheWindowOwns)
{
    // The navigation entry goes through the queue, so the queue must be open and dispatched below
    // before the recorder sees a call.
    ASSERT_NE(MethodQueue_Init(), nullptr);
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    ASSERT_NE(cl, nullptr);
    SetClassDispatcher(cl, recorder);
    App_Object = NewObject(cl, nullptr, TAG_DONE);
    Plugin_InstallCallbacks(nullptr);
    const PluginCallbacks *table = Plugin_Callbacks();
    struct Row {
        const char *target;
        LONG reload;
        // A reload adds 0x02 and a target adds 0x20 to a base of 0x0C: with both that is 0x2E,
        // with a target alone 0x2C, with a reload alone 0x0E.
        IPTR flags;
    } rows[] = {{"frame1", 1, 0x2E}, {"frame1", 0, 0x2C}, {nullptr, 0, 0x0C}, {nullptr, 1, 0x0E}};
    for (const Row &row : rows) {
        g_recorded.clear();
        char url[] = "http://127.0.0.1/page.html";
        table->pc_GotoURL(url, row.target, row.reload);
        MethodQueue_Dispatch();
        ASSERT_EQ(g_recorded.size(), 6u);
        EXPECT_EQ(g_recorded[1], IPTR(MM_Browser_GotoURL));
        auto *urlCopy = reinterpret_cast<char *>(g_recorded[2]);
        auto *targetCopy = reinterpret_cast<char *>(g_recorded[4]);
        // The caller's buffer may be gone by the time the queued call runs, so the address must be
        // a copy and not the same pointer.
        EXPECT_NE(urlCopy, url);
        EXPECT_STREQ(urlCopy, url);
        EXPECT_EQ(g_recorded[3], 0u);
        if (row.target)
            EXPECT_STREQ(targetCopy, row.target);
        else
            EXPECT_EQ(targetCopy, nullptr);
        EXPECT_EQ(g_recorded[5], row.flags);
        // The test stands in for the browser object that would own the copies, so it frees them.
        // FreeVec takes the null target as well.
        FreeVec(urlCopy);
        FreeVec(targetCopy);
    }
    // Entries nobody installed answer nothing, and a plug-in may call them.
    EXPECT_EQ(table->pc_Open("http://127.0.0.1/", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(table->pc_GetState(nullptr), -1);
    // Filled beforehand, so the empty string checked below shows that the entry wrote to the
    // buffer and did not merely return 0.
    char out[4] = "xyz";
    EXPECT_EQ(table->pc_JoinURL("a", "b", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    DisposeObject(App_Object);
    // Cleared so that later tests do not send calls to the disposed object. The class can be freed
    // only after its last instance is gone.
    App_Object = nullptr;
    FreeClass(cl);
    MethodQueue_Exit();
}

}  // namespace
