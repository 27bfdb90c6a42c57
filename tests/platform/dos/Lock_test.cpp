/*
 * Runs the DOS lock, directory and file calls against a real temporary directory and checks
 * results as well as the IoErr code after failures. The LockTest fixture fills a new directory
 * with files, a subdirectory and a symbolic link, and its tests compare what the DOS calls report
 * with stat, access and getcwd. The ReplaceFile tests build their own directories and read the
 * outcome back through stdio. Locks are released at chosen points, because one that is still held
 * makes a later exclusive lock or a deletion fail.
 */
#include "platform/dos/Lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/Comment.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/File.h"
#include "platform/dos/Path.h"
#include "platform/dos/Pattern.h"

namespace {

// The parent directory must exist already. An existing file is truncated, and an empty text leaves
// a file of length 0.
void put(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

class LockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // The lengths matter: ExamineAndExNextListTheDirectory expects fib_Size 5 for a.html and 8
        // for B.HTML.
        put(dir / "a.html", "hello");
        put(dir / "B.HTML", "12345678");
        put(dir / "notes.txt", "");
        mkdir((dir / "sub").c_str(), 0755);
        // The target is relative, so it is looked up in the link's own directory and leads to
        // a.html there whatever the working directory is.
        symlink("a.html", (dir / "link").c_str());
    }
    // GoogleTest builds a new fixture object for each test, so changes such as the renames below
    // do not reach the next test.
    DosTestDir dir;
};

TEST_F(LockTest, SharedAndExclusiveExcludeEachOther)
{
    std::string file = dir / "a.html";
    BPTR s1 = Lock(file.c_str(), SHARED_LOCK);
    BPTR s2 = Lock(file.c_str(), SHARED_LOCK);
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(Lock(file.c_str(), EXCLUSIVE_LOCK), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_IN_USE);
    // The duplicate counts as a lock of its own: after s1 and s2 are released, d alone still keeps
    // the exclusive lock out.
    BPTR d = DupLock(s1);
    ASSERT_TRUE(d);
    EXPECT_TRUE(SameLock(d, s1));
    UnLock(s1);
    UnLock(s2);
    EXPECT_EQ(Lock(file.c_str(), EXCLUSIVE_LOCK), 0u);
    UnLock(d);
    BPTR x = Lock(file.c_str(), EXCLUSIVE_LOCK);
    ASSERT_TRUE(x);
    // While x is held, neither a new shared lock nor a duplicate of x itself is granted.
    EXPECT_EQ(Lock(file.c_str(), SHARED_LOCK), 0u);
    EXPECT_EQ(DupLock(x), 0u);
    // A locked file is in use for DeleteFile too.
    EXPECT_FALSE(DeleteFile(file.c_str()));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_IN_USE);
    UnLock(x);
    EXPECT_EQ(Lock((dir / "missing").c_str(), SHARED_LOCK), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // Locks of the same object through different names are the same object.
    BPTR viaLink = Lock((dir / "link").c_str(), SHARED_LOCK);
    BPTR direct = Lock(file.c_str(), SHARED_LOCK);
    EXPECT_TRUE(SameLock(viaLink, direct));
    UnLock(viaLink);
    UnLock(direct);
    // A zero lock must be accepted, so callers can release the result of a failed Lock without
    // testing it.
    UnLock(0);
}

TEST_F(LockTest, ExamineAndExNextListTheDirectory)
{
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    SetComment((dir / "a.html").c_str(), "first page");
    FileInfoBlock fib;
    ASSERT_TRUE(Examine(lock, &fib));
    // The sign of the type tells directories (positive) from plain files (negative, as checked for
    // a.html below).
    EXPECT_GT(fib.fib_DirEntryType, 0);
    EXPECT_STREQ(fib.fib_FileName, FilePart(Dos_LockPath(lock)));
    std::set<std::string> seen;
    int rounds = 0;
    // ExNext runs before the count is tested, so a normal scan ends with its failure and leaves
    // the IoErr checked below. The limit of 100 only stops a scan that would not end.
    while (ExNext(lock, &fib) && rounds++ < 100) {
        std::string name = fib.fib_FileName;
        seen.insert(name);
        if (name == "a.html") {
            EXPECT_EQ(fib.fib_Size, 5);
            EXPECT_LT(fib.fib_DirEntryType, 0);
            EXPECT_STREQ(fib.fib_Comment, "first page");
            EXPECT_TRUE(fib.fib_Protection & FIBF_READ);
        } else if (name == "sub") {
            EXPECT_EQ(fib.fib_DirEntryType, ST_USERDIR);
        } else if (name == "link") {
            EXPECT_EQ(fib.fib_DirEntryType, ST_SOFTLINK);
        }
    }
    EXPECT_EQ(IoErr(), ERROR_NO_MORE_ENTRIES);
    // A set makes the check independent of the order in which the directory gives its entries. It
    // also shows that "." and ".." are not reported.
    EXPECT_EQ(seen, (std::set<std::string>{"a.html", "B.HTML", "notes.txt", "sub", "link"}));
    // Examine starts the scan anew.
    ASSERT_TRUE(Examine(lock, &fib));
    // The loop above used up the scan, so another entry can only come because Examine reset it.
    EXPECT_TRUE(ExNext(lock, &fib));
    UnLock(lock);

    BPTR fileLock = Lock((dir / "B.HTML").c_str(), SHARED_LOCK);
    ASSERT_TRUE(Examine(fileLock, &fib));
    EXPECT_EQ(fib.fib_Size, 8);
    EXPECT_STREQ(fib.fib_FileName, "B.HTML");
    // A lock on a plain file can be examined, but there is nothing to list below it.
    EXPECT_FALSE(ExNext(fileLock, &fib));
    UnLock(fileLock);
}

TEST_F(LockTest, NamesParentsAndCurrentDirectory)
{
    BPTR lock = Lock((dir / "sub").c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    char name[4096];
    ASSERT_TRUE(NameFromLock(lock, name, sizeof name));
    EXPECT_EQ(name[0], '/');
    EXPECT_STREQ(FilePart(name), "sub");
    char small[4];
    // The path ends in "/sub", which with its terminating zero already needs 5 bytes, so 4 can't
    // hold it.
    EXPECT_FALSE(NameFromLock(lock, small, sizeof small));
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    BPTR parent = ParentDir(lock);
    ASSERT_TRUE(parent);
    char parentName[4096];
    NameFromLock(parent, parentName, sizeof parentName);
    *PathPart(name) = 0;
    // PathPart points at the slash before "sub", so the zero written there has cut name down to
    // the parent's path.
    EXPECT_STREQ(parentName, name);
    BPTR root = Lock("/", SHARED_LOCK);
    EXPECT_EQ(ParentDir(root), 0u);
    // ParentDir returns 0 both for the root and on failure; an IoErr of 0 is what marks the root.
    EXPECT_EQ(IoErr(), 0);
    FileInfoBlock fib;
    ASSERT_TRUE(Examine(root, &fib));
    EXPECT_EQ(fib.fib_DirEntryType, ST_ROOT);
    UnLock(root);

    // Relative names of this thread follow CurrentDir; the process's
    // working directory stays.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // CurrentDir hands back the lock that was current before, which has to be kept to restore it
    // later.
    BPTR old = CurrentDir(parent);
    BPTR viaRelative = Lock("sub", SHARED_LOCK);
    EXPECT_TRUE(SameLock(viaRelative, lock));
    UnLock(viaRelative);
    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(cwd, after);
    // The old directory is put back before parent is unlocked, since the thread's current
    // directory must not be a released lock.
    EXPECT_EQ(CurrentDir(old), parent);
    UnLock(parent);
    UnLock(lock);
}

TEST_F(LockTest, CreateDeleteRename)
{
    BPTR made = CreateDir((dir / "new").c_str());
    ASSERT_TRUE(made);
    struct stat st;
    ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CreateDir((dir / "new").c_str()), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_EXISTS);
    // CreateDir returns a lock on the new directory. It must be let go before the deletions below,
    // because a locked object counts as in use.
    UnLock(made);
    put(dir / "new/f", "x");
    EXPECT_FALSE(DeleteFile((dir / "new").c_str()));
    EXPECT_EQ(IoErr(), ERROR_DIRECTORY_NOT_EMPTY);
    EXPECT_TRUE(DeleteFile((dir / "new/f").c_str()));
    EXPECT_TRUE(DeleteFile((dir / "new").c_str()));
    EXPECT_FALSE(DeleteFile((dir / "new").c_str()));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);

    // Rename never replaces.
    EXPECT_FALSE(Rename((dir / "a.html").c_str(), (dir / "B.HTML").c_str()));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_EXISTS);
    // The move also leaves "link" pointing at nothing, so deleting it below works only if
    // DeleteFile does not follow it.
    EXPECT_TRUE(Rename((dir / "a.html").c_str(), (dir / "sub/moved.html").c_str()));
    EXPECT_EQ(access((dir / "sub/moved.html").c_str(), F_OK), 0);
    EXPECT_FALSE(Rename((dir / "a.html").c_str(), (dir / "c").c_str()));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // A link is deleted itself, not what it points to.
    EXPECT_TRUE(DeleteFile((dir / "link").c_str()));
    EXPECT_EQ(access((dir / "B.HTML").c_str(), F_OK), 0);
}

TEST_F(LockTest, ProtectionAndDates)
{
    std::string file = dir / "notes.txt";
    ASSERT_TRUE(SetProtection(file.c_str(), FIBF_READ | FIBF_WRITE | FIBF_GRP_READ));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Owner read 0400, owner write 0200 and group read 0040 add up to 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    BPTR lock = Lock(file.c_str(), SHARED_LOCK);
    FileInfoBlock fib;
    ASSERT_TRUE(Examine(lock, &fib));
    // Only the five bits in the mask are compared: execute and read for others must be clear, and
    // further bits are ignored.
    EXPECT_EQ(fib.fib_Protection & (FIBF_READ | FIBF_WRITE | FIBF_EXECUTE | FIBF_GRP_READ | FIBF_OTR_READ),
              FIBF_READ | FIBF_WRITE | FIBF_GRP_READ);
    DateStamp date;
    Dos_UnixToDateStamp(1000000000, &date);  // 2001-09-09
    ASSERT_TRUE(SetFileDate(file.c_str(), &date));
    // fib is a snapshot, so the new date shows only after another Examine.
    ASSERT_TRUE(Examine(lock, &fib));
    EXPECT_EQ(CompareDates(&fib.fib_Date, &date), 0);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    UnLock(lock);
}

}  // namespace

namespace {

std::string read_all(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<none>";
    std::string text;
    char buf[64];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

// A reader looking while files are replaced always finds the old file or
// the new one under the name, never none and never a part of one.
TEST(ReplaceFile, TheNameIsNeverMissing)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir / "Data.1", backup = dir / "Data.1.bak", fresh = dir / "Data.1.new";
    put(file, "version 0");
    // These are shared between the reader thread and the test's own thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> missing{0}, looks{0};
    std::thread reader([&] {
        while (!done.load()) {
            std::string text = read_all(file);
            if (text.rfind("version ", 0) != 0)
                missing++;
            looks++;
        }
    });
    for (int i = 1; i <= 150; i++) {
        put(fresh, "version " + std::to_string(i));
        // The old file is kept as backup in even rounds only.
        ASSERT_TRUE(Dos_ReplaceFile(fresh.c_str(), file.c_str(), backup.c_str(), i % 2 == 0)) << i;
    }
    done = true;
    // The reader uses local variables by reference, so it must have ended before they are judged
    // or go out of scope.
    reader.join();
    EXPECT_EQ(missing.load(), 0) << "of " << looks.load() << " looks";
    EXPECT_EQ(read_all(file), "version 150");
    // Round 150 is even, so the file it replaced, version 149, is now the backup.
    EXPECT_EQ(read_all(backup), "version 149");
}

TEST(ReplaceFile, NewFileTakesThePlaceOfTheOld)
{
    struct Case {
        const char *what;
        bool old_exists, fresh_exists, keep_backup;
        bool ok;
        const char *file, *backup, *fresh;
    } cases[] = {
        {"replace, no backup", true, true, false, true, "new", "<none>", "<none>"},
        {"replace, keep backup", true, true, true, true, "new", "old", "<none>"},
        // Without an old file to take its place the backup stays.
        {"first write", false, true, false, true, "new", "stale", "<none>"},
        {"nothing to move in: old file stays", true, false, true, false, "old", "stale", "<none>"},
    };
    for (const Case &c : cases) {
        DosTestDir dir;
        ASSERT_TRUE(dir.ok());
        std::string file = dir / "Data.1", backup = dir / "Data.1.bak", fresh = dir / "Data.1.new";
        if (c.old_exists)
            put(file, "old");
        if (c.fresh_exists)
            put(fresh, "new");
        // Each case starts with an old backup, so the table shows whether it is removed,
        // overwritten by "old" or left alone.
        put(backup, "stale");
        EXPECT_EQ(Dos_ReplaceFile(fresh.c_str(), file.c_str(), backup.c_str(), c.keep_backup), c.ok ? TRUE : FALSE)
            << c.what;
        EXPECT_EQ(read_all(file), c.file) << c.what;
        EXPECT_EQ(read_all(backup), c.backup) << c.what;
        EXPECT_EQ(read_all(fresh), c.fresh) << c.what;
    }
}

}  // namespace
