/*
 * Checks how DOS names are joined, split and resolved to Linux paths. Joining is driven by one
 * table that goes through both the buffer and the string form, while resolving depends on assigns,
 * the thread's current directory, the program directory and the temporary directory. Those
 * settings outlive a single call, so the tests that change them put them back or remove them
 * before they end.
 */
#include "platform/dos/Path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/Lock.h"

namespace {

struct JoinCase {
    const char *dir;
    const char *part;
    const char *joined;
};

// A slash with no name before it climbs one level. "a/b" with "///c" drops b, then a, and the
// third slash has nothing left to drop and becomes "..", giving "../c". A climb stops at "/" in
// absolute paths, and directly behind a volume the slash is kept, as in "vol:/c". A part with its
// own volume replaces the directory.
const JoinCase joins[] = {
    {"vol:", "x", "vol:x"},
    {"vol:a", "x", "vol:a/x"},
    {"a/b", "c", "a/b/c"},
    {"a/b/", "c", "a/b/c"},
    {"", "c", "c"},
    {"a", "", "a"},
    {"a/b", "other:x", "other:x"},
    {"a/b", "/c", "a/c"},
    {"a/b", "//c", "c"},
    {"a/b", "///c", "../c"},
    {"a", "/c", "c"},
    {"", "/c", "../c"},
    {"..", "/c", "../../c"},
    {"vol:a", "/c", "vol:c"},
    {"vol:", "/c", "vol:/c"},
    {"vol:/", "/c", "vol://c"},
    {"/", "x", "/x"},
    {"/", "/x", "/x"},
    {"/home/u", "/x", "/home/x"},
    {"/home", "/x", "/x"},
    {"/home/u", "d/", "/home/u/d/"},
    {"a", "b//c", "a/c"},
    {"a", "b/c", "a/b/c"},
    {"PROGDIR:", "Plugins", "PROGDIR:Plugins"},
};

TEST(Path, AddPartJoinsTheDosWay)
{
    for (const JoinCase &c : joins) {
        char buffer[256];
        // AddPart edits the buffer in place, so the directory is copied in first.
        strcpy(buffer, c.dir);
        ASSERT_TRUE(AddPart(buffer, c.part, sizeof buffer)) << c.dir << " + " << c.part;
        EXPECT_STREQ(buffer, c.joined) << c.dir << " + " << c.part;
        EXPECT_EQ(Dos_AddPart(c.dir, c.part), c.joined);
    }
}

TEST(Path, AddPartRefusesToOverflowAndLeavesTheBuffer)
{
    char buffer[8] = "abc";
    // "abc/defgh" needs 10 bytes with its terminating zero; "abc/def" below needs 8 and just fits.
    EXPECT_FALSE(AddPart(buffer, "defgh", sizeof buffer));
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(AddPart(buffer, "def", sizeof buffer));
    EXPECT_STREQ(buffer, "abc/def");
}

TEST(Path, FilePartAndPathPart)
{
    // dir is what remains when the path is cut at PathPart. A separating slash goes, as in "a/b"
    // to "a", but a volume's colon and the root slash stay.
    struct {
        const char *path;
        const char *file;
        const char *dir;
    } parts[] = {
        {"a/b", "b", "a"},        {"vol:b", "b", "vol:"},   {"b", "b", ""},
        {"/b", "b", "/"},         {"vol:", "", "vol:"},     {"a/b/", "", "a/b"},
        {"vol:a/b", "b", "vol:a"}, {"/home/u/x.html", "x.html", "/home/u"}, {"", "", ""},
        {"vol:/x", "x", "vol:/"},
    };
    for (const auto &p : parts) {
        EXPECT_STREQ(FilePart(p.path), p.file) << p.path;
        // The cut writes into the string, so it needs a copy of the literal.
        std::string copy = p.path;
        *PathPart(copy.data()) = 0;
        EXPECT_STREQ(copy.c_str(), p.dir) << p.path;
    }
    EXPECT_EQ(FilePart(nullptr), nullptr);
}

TEST(Path, AssignsResolveToLinuxPaths)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(Dos_SetAssign("Work", dir.path().c_str()));
    // Upper and lower case are the same in assign names. Climbs are written out as ".." and not
    // folded, so "WORK:a//b" ends in "/a/../b". A name that starts with "/" is taken as it is,
    // even with a colon in it, and an empty volume name means the root.
    struct {
        const char *name;
        std::string expect;
    } names[] = {
        {"WORK:a/b", dir.path() + "/a/b"},
        {"work:a", dir.path() + "/a"},
        {"wOrK:", dir.path()},
        {"WORK:/x", dir.path() + "/../x"},
        {"WORK:a//b", dir.path() + "/a/../b"},
        {"SYS:etc/passwd", "/etc/passwd"},
        {"/abs/path", "/abs/path"},
        {"/a:b", "/a:b"},
        {":etc", "/etc"},
    };
    for (const auto &n : names) {
        std::string out;
        ASSERT_TRUE(Dos_ResolvePath(n.name, out)) << n.name;
        EXPECT_EQ(out, n.expect) << n.name;
    }
    std::string out;
    EXPECT_FALSE(Dos_ResolvePath("PIPE:x", out));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_FALSE(Dos_ResolvePath("NoSuchAssign:", out));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // A null path removes the assign, here under another spelling than the one it was set with.
    ASSERT_TRUE(Dos_SetAssign("WORK", nullptr));
    EXPECT_FALSE(Dos_ResolvePath("WORK:a", out));
    // A colon can't be part of an assign name, and PROGDIR can't be set this way; it follows
    // SetProgramDir.
    EXPECT_FALSE(Dos_SetAssign("A:B", "/tmp"));
    EXPECT_FALSE(Dos_SetAssign("PROGDIR", "/tmp"));
}

TEST(Path, RelativeNamesFollowTheThreadsCurrentDirectory)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    BPTR old = CurrentDir(lock);
    std::string out;
    ASSERT_TRUE(Dos_ResolvePath("x/y", out));
    EXPECT_EQ(out, std::string(Dos_LockPath(lock)) + "/x/y");
    ASSERT_TRUE(Dos_ResolvePath("", out));
    // An empty name stands for the current directory itself, without a trailing slash.
    EXPECT_EQ(out, Dos_LockPath(lock));
    // CurrentDir(old) returns the lock set above, so it is first taken out of use and then
    // released.
    UnLock(CurrentDir(old));
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_TRUE(Dos_ResolvePath("x", out));
    // With the former setting back, relative names start from the process's working directory.
    EXPECT_EQ(out, std::string(cwd) + "/x");
}

TEST(Path, ProgramDirectoryFollowsSetProgramDir)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    BPTR old = SetProgramDir(lock);
    EXPECT_EQ(GetProgramDir(), lock);
    std::string out;
    ASSERT_TRUE(Dos_ResolvePath("PROGDIR:Plugins/x", out));
    EXPECT_EQ(out, std::string(Dos_LockPath(lock)) + "/Plugins/x");
    EXPECT_EQ(SetProgramDir(old), lock);
    UnLock(lock);
    // The default is the drawer of the running program (or TREVANEDIR).
    ASSERT_TRUE(GetProgramDir());
    ASSERT_TRUE(Dos_ResolvePath("PROGDIR:", out));
    if (!getenv("TREVANEDIR")) {
        char exe[PATH_MAX];
        // readlink does not terminate its result, so one byte is held back for the zero.
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        exe[n] = 0;
        *PathPart(exe) = 0;
        EXPECT_EQ(out, exe);
    }
}

TEST(Path, TemporaryDirectoryIsPrivate)
{
    std::string t, ram;
    ASSERT_TRUE(Dos_ResolvePath("T:", t));
    ASSERT_TRUE(Dos_ResolvePath("RAM:", ram));
    // Both names lead to one directory, which only its owner may enter.
    EXPECT_EQ(t, ram);
    struct stat st;
    ASSERT_EQ(stat(t.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Dos_RemoveTempDir();
    EXPECT_NE(stat(t.c_str(), &st), 0);
    std::string again;
    // Asking again after the removal makes another directory under a new name.
    ASSERT_TRUE(Dos_TempDir(again));
    EXPECT_NE(again, t);
    Dos_RemoveTempDir();
}

TEST(Path, ConfigurationAssignsLieUnderHome)
{
    std::string env, envarc, s;
    ASSERT_TRUE(Dos_GetAssign("ENV", env));
    ASSERT_TRUE(Dos_GetAssign("envarc", envarc));
    ASSERT_TRUE(Dos_GetAssign("S", s));
    EXPECT_EQ(env, envarc);
    // Only the tail of the path is looked for, because the part before it differs between users.
    EXPECT_NE(env.find("/.config/trevane/env"), std::string::npos);
    EXPECT_NE(s.find("/.config/trevane/s"), std::string::npos);
}

}  // namespace
