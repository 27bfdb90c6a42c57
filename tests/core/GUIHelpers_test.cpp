// The other helpers of the windows: the clipboard text writer, file
// comments, the program directory override and the list class choice.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Clipboard.h"
#include "core/GUI.h"
#include "core/File.h"
#include "core/NList.h"
#include "core/ProgDir.h"
#include "platform/dos/Comment.h"
#include "platform/dos/Path.h"
#include "platform/dos/Var.h"
#include "platform/iff/Clipboard.h"
#include "platform/iff/IFFParse.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// The text of the first CHRS chunk of the text unit's FORM FTXT, or
// "<error>".
std::string read_clipboard()
{
    // The clipboard is read back through the IFF parser rather than through the writer's own code,
    // so a text that was stored in the wrong form shows up here as a mismatch.
    ClipboardHandle *clip = OpenClipboard(CLIPBOARD_TEXT_UNIT);
    IFFHandle *iff = AllocIFF();
    iff->iff_Stream = IPTR(clip);
    InitIFFasClip(iff);
    std::string text = "<error>";
    // Each call returns zero on success, and the chain stops at the first failure, leaving
    // "<error>" in place. The text is emptied only once the parser has stopped at the chunk, so a
    // stored empty text gives "" and can be told from a missing one.
    if (OpenIFF(iff, IFFF_READ) == 0 && StopChunk(iff, ID_FTXT, ID_CHRS) == 0 &&
        ParseIFF(iff, IFFPARSE_SCAN) == 0) {
        text.clear();
        char buffer[64];
        LONG n;
        // ReadChunkBytes gives the number of bytes read, zero at the end of the chunk and a
        // negative value on error. A text of 5000 characters takes 78 full reads of 64 bytes and
        // one of 8. The guard ends the loop even if the call never stopped returning data.
        for (int guard = 0; guard < 100000 && (n = ReadChunkBytes(iff, buffer, sizeof buffer)) > 0; guard++)
            text.append(buffer, size_t(n));
    }
    // The order matters: the IFF handle still refers to the clipboard handle through iff_Stream,
    // so the clipboard is closed last.
    CloseIFF(iff);
    FreeIFF(iff);
    CloseClipboard(clip);
    return text;
}

// The window system's clipboard, as the tests play it.
struct SystemClipboard {
    std::string utf8;
    // When set, set_system_text fails before it touches utf8, so a test can check that the earlier
    // text is still there.
    bool refuse = false;
} g_system;

bool set_system_text(void *, const char *utf8, size_t length)
{
    if (g_system.refuse)
        return false;
    // The length is passed along, so the copy does not depend on an ending zero.
    g_system.utf8.assign(utf8, length);
    return true;
}

bool get_system_text(void *, std::string *utf8)
{
    *utf8 = g_system.utf8;
    // An empty string counts as having no text to offer.
    return !g_system.utf8.empty();
}

TEST(ClipboardText, WrittenTextReadsBackAndReachesTheSystemClipboard)
{
    // Without hooks, the first cases exercise the clipboard unit alone.
    Clipboard_SetSystemHooks(nullptr);
    struct Case {
        // The empty text must still produce a chunk, and 5000 characters is far more than one read
        // of the 64 byte buffer.
        std::string text;
    } cases[] = {{"abc"}, {""}, {"odd"}, {"two\nlines\n"}, {std::string(5000, 'x')}};
    for (const Case &c : cases) {
        EXPECT_TRUE(Clipboard_WriteText(c.text.c_str()));
        EXPECT_EQ(read_clipboard(), c.text);
    }

    g_system = SystemClipboard{};
    ClipboardSystemHooks hooks{set_system_text, get_system_text, nullptr};
    Clipboard_SetSystemHooks(&hooks);
    // The byte E9 is an e with acute accent in Latin-1. The system side gets it as the two UTF-8
    // bytes C3 A9, while the clipboard unit keeps the single byte.
    EXPECT_TRUE(Clipboard_WriteText("caf\xE9"));
    EXPECT_EQ(g_system.utf8, "caf\xC3\xA9");
    EXPECT_EQ(read_clipboard(), "caf\xE9");

    // A system clipboard that refuses the text is a failed write.
    g_system.refuse = true;
    EXPECT_FALSE(Clipboard_WriteText("refused"));
    EXPECT_EQ(g_system.utf8, "caf\xC3\xA9");
    Clipboard_SetSystemHooks(nullptr);

    EXPECT_FALSE(Clipboard_WriteText(nullptr));
}

// A scratch drawer for the file tests, removed afterwards.
struct Scratch : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/trevane-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST_F(Scratch, FileCommentsAreCutTo79Characters)
{
    const std::string file = dir + "/saved.html";
    // The file must exist before it can carry a comment; the last check of this test shows that a
    // missing one is refused.
    FILE *out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fclose(out);
    char buffer[200];
    struct Case {
        std::string comment;
        std::string kept;
    } cases[] = {
        {"http://example.com/", "http://example.com/"},
        {std::string(79, 'c'), std::string(79, 'c')},
        {std::string(120, 'd'), std::string(79, 'd')},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(File_SetComment(file.c_str(), c.comment.c_str()));
        ASSERT_GE(GetComment(file.c_str(), buffer, sizeof buffer), 0);
        EXPECT_EQ(std::string(buffer), c.kept);
    }
    EXPECT_FALSE(File_SetComment((dir + "/missing").c_str(), "x"));
}

TEST_F(Scratch, TheProgramDirectoryFollowsTrevanedirUntilExit)
{
    // Remembered before the variable is touched, because the end of the test expects exactly this
    // path again.
    std::string before;
    ASSERT_TRUE(Dos_ResolvePath("PROGDIR:Trevane.prefs", before));

    // Unset or naming nothing: no change.
    (void)DeleteVar(PROGDIR_VARIABLE, GVF_LOCAL_ONLY);
    // DeleteVar with GVF_LOCAL_ONLY does not reach the environment the tests were started with.
    // The unset case is therefore checked only when that environment lacks the variable too.
    const char *shell = getenv(PROGDIR_VARIABLE);
    if (!shell) {
        ProgDir_Init();
        EXPECT_EQ(ProgDir_Lock(), BPTR(0));
    }
    ASSERT_TRUE(SetVar(PROGDIR_VARIABLE, (dir + "/missing").c_str(), -1, GVF_LOCAL_ONLY));
    ProgDir_Init();
    EXPECT_EQ(ProgDir_Lock(), BPTR(0));
    // This path exists but is a plain file, which must be turned down just like the missing one.
    const std::string file = dir + "/a-file";
    FILE *out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fclose(out);
    ASSERT_TRUE(SetVar(PROGDIR_VARIABLE, file.c_str(), -1, GVF_LOCAL_ONLY));
    ProgDir_Init();
    EXPECT_EQ(ProgDir_Lock(), BPTR(0));

    ASSERT_TRUE(SetVar(PROGDIR_VARIABLE, dir.c_str(), -1, GVF_LOCAL_ONLY));
    ProgDir_Init();
    EXPECT_NE(ProgDir_Lock(), BPTR(0));
    std::string during;
    ASSERT_TRUE(Dos_ResolvePath("PROGDIR:Trevane.prefs", during));
    EXPECT_EQ(during, dir + "/Trevane.prefs");

    ProgDir_Exit();
    EXPECT_EQ(ProgDir_Lock(), BPTR(0));
    std::string after;
    ASSERT_TRUE(Dos_ResolvePath("PROGDIR:Trevane.prefs", after));
    EXPECT_EQ(after, before);
    ProgDir_Exit();  // a second time does nothing
    (void)DeleteVar(PROGDIR_VARIABLE, GVF_LOCAL_ONLY);
}

TEST(StringField, HoldsACopyCutAtItsMaximumLength)
{
    char text[] = "http://example.com/";
    Object *field = GUI_MakeString(text, 10);
    ASSERT_NE(field, nullptr);
    text[0] = 'X';  // the field keeps its own copy
    EXPECT_STREQ(GUI_GetString(field), "http://ex");  // the length counts the ending zero
    EXPECT_EQ(GUI_GetAttr(field, MUIA_CycleChain), 1u);
    MUI_DisposeObject(field);

    Object *empty = GUI_MakeString(nullptr, 80);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(GUI_GetString(empty), "");
    MUI_DisposeObject(empty);
    EXPECT_EQ(GUI_GetString(nullptr), nullptr);
}

TEST(ListClasses, ColumnListsAreUsedWhenThereAndResetGoesBack)
{
    // The class names and the flag are globals that outlive a test, so the test starts from a
    // reset and ends with one.
    NList_Reset();
    EXPECT_STREQ(App_ListClassName, "List.mui");
    EXPECT_STREQ(App_ListviewClassName, "Listview.mui");
    EXPECT_EQ(App_NListAvailable, 0);
    NList_Detect();  // the toolkit offers NList.mcc
    EXPECT_STREQ(App_ListClassName, "NList.mcc");
    EXPECT_STREQ(App_ListviewClassName, "NListview.mcc");
    EXPECT_EQ(App_NListAvailable, 1);
    NList_Reset();
    EXPECT_STREQ(App_ListClassName, "List.mui");
}

}  // namespace
