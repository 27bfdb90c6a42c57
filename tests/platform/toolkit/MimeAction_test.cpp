/*
 * Exercises the table that maps MIME types to actions through three ways in: parsing text, loading
 * a file then looking types up, and the toolkit library's vector that fills C buffers. The loaded
 * table is state shared by the whole process, so a test that looks types up loads its own file
 * first, and tear-down switches back to the default path. Lookups also notice by themselves that
 * the loaded file has changed, which two of the tests rely on by rewriting it without another
 * load.
 */
#include "platform/toolkit/MimeAction.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/Path.h"
#include "platform/toolkit/MimeType.h"
#include "platform/toolkit/Toolkit.h"

namespace {

const std::string fixture = std::string(TREVANE_SOURCE_DIR) + "/tests/platform/toolkit/fixtures/MIME.prefs";

// Mode "w" truncates an existing file, so a second call replaces the contents in place. The ASSERT
// leaves only this helper, which is why it returns void; the calling test carries on after a
// failure here.
void write_file(const std::string &path, const std::string &text)
{
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Gives each test its own empty directory, so that a preferences file written by one test is never
// seen by another.
class MimeActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/mimeactiontestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The table outlives the test, so it is turned away from the test's path before that file
        // is deleted.
        MimeAction_Load(nullptr);
        // Tests that wrote no file make this call fail without harm. It has to come before the
        // directory's removal, which succeeds only on an empty directory.
        std::remove((dir + "/MIME.prefs").c_str());
        std::remove(dir.c_str());
    }
    std::string dir;
};

TEST_F(MimeActionTest, FixtureEntriesAndBadLines)
{
    // The result counts accepted entries: gif, jpeg, plain, pdf, zip and x-quoted make 6. Refused
    // lines and the repeated type do not add to it.
    ASSERT_EQ(MimeAction_Load(fixture.c_str()), 6);
    struct Case {
        const char *type;
        bool found;
        ULONG action;
        const char *drawer;
        const char *viewer;
    };
    // Types match whatever their case, and parameters after a semicolon are ignored, so
    // "text/plain; charset=iso-8859-1" finds the text/plain entry. The zip row shows that a flag
    // bit such as 0x100 is kept beside the kind. Types that are not found leave the remaining
    // columns unused.
    const Case cases[] = {
        {"image/gif", true, MIMEACTION_VIEW | MIMEACTION_INLINE, "", "/usr/bin/display %f"},
        {"Image/GIF", true, MIMEACTION_VIEW | MIMEACTION_INLINE, "", "/usr/bin/display %f"},  // the first line holds
        {"image/jpeg", true, MIMEACTION_SAVEVIEW | MIMEACTION_INLINE, "RAM:Pictures", "/usr/bin/display %f"},
        {"text/plain", true, MIMEACTION_ASK, "", ""},
        {"text/plain; charset=iso-8859-1", true, MIMEACTION_ASK, "", ""},
        {"application/pdf", true, MIMEACTION_SAVE, "~/Downloads", ""},
        {"application/zip", true, MIMEACTION_SAVE | 0x100, "/tmp/my downloads", "/usr/bin/unzip -l %f"},
        {"text/x-quoted", true, MIMEACTION_VIEW, "dr\"aw", "say \\hi\\"},
        {"image/png", false, 0, "", ""},
        {"image/tiff", false, 0, "", ""},
        {"video/mp4", false, 0, "", ""},
        {"text/html", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        MimeActionEntry entry;
        ASSERT_EQ(MimeAction_Find(c.type, entry), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(entry.action, c.action);
        EXPECT_EQ(entry.action & MIMEACTION_KIND_MASK, c.action & MIMEACTION_KIND_MASK);
        EXPECT_EQ(entry.drawer, c.drawer);
        EXPECT_EQ(entry.viewer, c.viewer);
    }

    struct Problem {
        ULONG line;
        const char *reason;  // part of the reason
    };
    // Problems are kept in file order with the line they stand on. A refused line does not stop
    // the load: entries and problems come from the same pass over the file.
    const Problem expected[] = {
        {7, "given twice"}, {8, "unknown action"}, {9, "bad type"},
        {10, "needs a type"}, {11, "low byte"}, {12, "too many fields"},
        {13, "unclosed quote"}, {14, "bad flags"}, {18, "after a closing quote"},
    };
    std::vector<MimeActionProblem> problems = MimeAction_Problems();
    // The sizes must agree before the loop, because it indexes the expected array by the position
    // in problems.
    ASSERT_EQ(problems.size(), std::size(expected));
    for (size_t i = 0; i < problems.size(); i++) {
        SCOPED_TRACE(problems[i].reason);
        EXPECT_EQ(problems[i].line, expected[i].line);
        EXPECT_NE(problems[i].reason.find(expected[i].reason), std::string::npos);
    }
}

TEST_F(MimeActionTest, ParseTable)
{
    struct Case {
        std::string line;
        bool good;
        ULONG action;
    };
    // 255 characters is the longest drawer or viewer accepted; the rows that append one more "d"
    // make 256 and are refused.
    const std::string long_text(255, 'd');
    // Each row is one line, giving either one entry or one problem. The kind may be a name in any
    // case or a number up to 3, and flags may be decimal or hexadecimal: 512 and 0x200 both give
    // MIMEACTION_INLINE. Flags of 4 are refused because the low byte belongs to the kind, and
    // 0x100000000 is one more than 32 bits can hold.
    const Case cases[] = {
        {"a/b save 0", true, MIMEACTION_SAVE},
        {"a/b 3 0x200", true, MIMEACTION_SAVEVIEW | MIMEACTION_INLINE},
        {"a/b SaveView 512", true, MIMEACTION_SAVEVIEW | MIMEACTION_INLINE},
        {"a/b\tview\t0\t\"\"\t\"\"\r", true, MIMEACTION_VIEW},  // tabs, an end of line from another system
        {"a/b view 0 " + long_text, true, MIMEACTION_VIEW},
        {"a/b view 0 \"\" " + long_text + "d", false, 0},  // 256 characters: never cut, refused
        {"a/b view 0 " + long_text + "d", false, 0},
        {"a/b view 4", false, 0},
        {"a/b 4 0", false, 0},
        {"a/b view -1", false, 0},
        {"a/b view 0x100000000", false, 0},
        {"a/b view 12abc", false, 0},
        {"a/ view 0", false, 0},
        {"/b view 0", false, 0},
        {"a/b/c view 0", false, 0},
        {"a/b;x view 0", false, 0},
        {"a/b", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<MimeActionEntry> entries;
        std::vector<MimeActionProblem> problems;
        EXPECT_EQ(MimeAction_Parse(c.line, entries, &problems), c.good ? 1 : 0);
        EXPECT_EQ(problems.size(), c.good ? 0u : 1u);
        // The count check above does not stop the test, so the emptiness check keeps entries[0]
        // from being read when parsing failed unexpectedly.
        if (c.good && !entries.empty()) {
            EXPECT_EQ(entries[0].action, c.action);
        }
    }
    std::vector<MimeActionEntry> entries;
    // Blank lines and comments are neither entries nor problems, and a null problem list is
    // accepted when the caller does not want the reasons.
    EXPECT_EQ(MimeAction_Parse("\n# only a comment\n   \n\n", entries, nullptr), 0);
    EXPECT_EQ(MimeAction_Parse("a/b save 0\nc/d view 0", entries, nullptr), 2);  // no final newline
}

TEST_F(MimeActionTest, ReadsEnvByDefaultAndAgainWhenTheFileChanges)
{
    // Pointing the ENV assign at the temporary directory makes the default path, used when Load
    // gets null, reach the file written below.
    ASSERT_TRUE(Dos_SetAssign("ENV", dir.c_str()));
    const std::string path = dir + "/MIME.prefs";
    write_file(path, "image/gif view 0x200\n");
    ASSERT_EQ(MimeAction_Load(nullptr), 1);
    MimeActionEntry entry;
    ASSERT_TRUE(MimeAction_Find("image/gif", entry));
    EXPECT_EQ(entry.action, MIMEACTION_VIEW | MIMEACTION_INLINE);

    // The editor rewrites the file while the program runs.
    write_file(path, "image/gif save 0 \"RAM:\"\ntext/html view 0\n");
    // No load comes between the rewrite and this lookup, so the lookup itself has to pick up the
    // new file. The two texts are 21 and 41 bytes long, so they differ in size even if both writes
    // get the same file time.
    ASSERT_TRUE(MimeAction_Find("image/gif", entry));
    EXPECT_EQ(entry.action, MIMEACTION_SAVE);
    EXPECT_EQ(entry.drawer, "RAM:");
    EXPECT_TRUE(MimeAction_Find("text/html", entry));

    std::remove(path.c_str());
    // Once the file is gone its entries go too, instead of the last good table being kept. The
    // load then gives -1, which cannot be mistaken for a count of entries.
    EXPECT_FALSE(MimeAction_Find("image/gif", entry));
    EXPECT_EQ(MimeAction_Load(nullptr), -1);
}

TEST_F(MimeActionTest, LookUpsFromSeveralThreadsWhileTheFileChanges)
{
    // The network server and the cache pruner look types up while the
    // main task's editor rewrites the file: every answer is one whole entry.
    const std::string path = dir + "/MIME.prefs";
    // The two versions differ in action, drawer and viewer, so an answer mixed from both matches
    // neither of the patterns the workers test for.
    const std::string first = "image/gif view 0x200 \"\" \"/usr/bin/display %f\"\n";
    const std::string second = "image/gif save 0 \"RAM:\"\ntext/html view 0\n";
    write_file(path, first);
    ASSERT_EQ(MimeAction_Load(path.c_str()), 1);

    constexpr int threads = 4;
    constexpr int rounds = 300;
    // Each worker adds only to its own element and the vector never grows after this, so the
    // counters need no lock. The main thread reads them after the joins.
    std::vector<int> mixed(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        // The thread number is captured by value because the loop changes it; the rest is captured
        // by reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; i++) {
                MimeActionEntry entry;
                std::string type;
                // Only answers that were found are judged here; a lookup that finds nothing is not
                // counted.
                if (MimeAction_Find("image/gif", entry)) {
                    bool a = entry.action == (MIMEACTION_VIEW | MIMEACTION_INLINE) && entry.drawer.empty() &&
                             entry.viewer == "/usr/bin/display %f";
                    bool b = entry.action == MIMEACTION_SAVE && entry.drawer == "RAM:" && entry.viewer.empty();
                    if (!a && !b)
                        mixed[t]++;
                }
                // The type for .gif is built in and does not depend on the file being rewritten,
                // so this lookup has to succeed in every round.
                if (!MimeType_Lookup("x.gif", type) || type != "image/gif")
                    mixed[t]++;
            }
        });
    }
    // Each new version replaces the file whole, as a careful editor does.
    for (int i = 0; i < 20; i++) {
        // Round 0 writes the second version, so the first replacement already changes the table;
        // round 19 ends on the first version again.
        write_file(path + ".new", i % 2 ? first : second);
        // Renaming within one directory replaces the target in a single step, so a reader opens
        // either the old file or the new one, never a half-written one. It also leaves no ".new"
        // file to keep tear-down from removing the directory.
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    }
    for (auto &worker : workers)
        worker.join();
    for (int t = 0; t < threads; t++)
        EXPECT_EQ(mixed[t], 0) << "thread " << t;
}

TEST_F(MimeActionTest, VectorFormFillsTheBuffersItIsGiven)
{
    ASSERT_EQ(MimeAction_Load(fixture.c_str()), 6);
    ASSERT_TRUE(Toolkit_Install());
    Library *toolkit = OpenLibrary(TOOLKIT_LIBRARY_NAME, 0);
    ASSERT_NE(toolkit, nullptr);
    auto get = Library_VectorAs<ToolkitMimeActionFunction>(toolkit, -342);
    ASSERT_NE(get, nullptr);

    char drawer[MIMEACTION_TEXT_MAX], viewer[MIMEACTION_TEXT_MAX];
    // 77 is a marker that no expected action equals, so the checks show whether the call wrote to
    // the variable.
    ULONG action = 77;
    ASSERT_EQ(get("image/jpeg", drawer, viewer, &action), 1);
    EXPECT_STREQ(drawer, "RAM:Pictures");
    EXPECT_STREQ(viewer, "/usr/bin/display %f");
    EXPECT_EQ(action, MIMEACTION_SAVEVIEW | MIMEACTION_INLINE);

    action = 77;
    // Each output pointer may be null on its own; with all three null, as below, the call only
    // tells whether the type has an entry.
    ASSERT_EQ(get("application/zip", nullptr, viewer, &action), 1);
    EXPECT_STREQ(viewer, "/usr/bin/unzip -l %f");
    EXPECT_EQ(get("image/gif", nullptr, nullptr, nullptr), 1);

    std::strcpy(drawer, "kept");
    action = 77;
    // A type without an entry leaves the drawer and the action as they were, so a caller may fill
    // in defaults before calling.
    EXPECT_EQ(get("image/png", drawer, viewer, &action), 0);
    EXPECT_STREQ(drawer, "kept");
    EXPECT_EQ(action, 77u);
    EXPECT_EQ(get(nullptr, drawer, viewer, &action), 0);
    CloseLibrary(toolkit);
}

}  // namespace
