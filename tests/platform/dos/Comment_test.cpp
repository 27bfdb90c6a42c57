/*
 * Checks that file comments can be set, read, replaced and removed, that they follow a rename and
 * vanish with a delete, and that directory scans report them. The parametrised tests run at four
 * places: two parent directories, each with the normal storage and with the forced store. SetUp
 * switches the forced store for the whole process before the test body touches a file, and
 * TearDown switches it off again. Files are made with plain stdio in a fresh DosTestDir, so just
 * the comment calls depend on the code under test.
 */
#include "platform/dos/Comment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/Lock.h"

namespace {

void put(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string comment_of(const std::string &path)
{
    char buffer[128];
    if (GetComment(path.c_str(), buffer, sizeof buffer) < 0)
        return "<none>";
    return buffer;
}

// One parameter set of the suite. The label ends up in the test name, so it must be unique and
// made of letters and digits.
struct Place {
    const char *label;
    const char *base;   // parent of the test directory
    bool forceStore;    // as if the file system refused attributes
};

class CommentTest : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override { Dos_ForceCommentStore(GetParam().forceStore); }
    // Without this reset the forced store would stay on for later tests in the same process.
    void TearDown() override { Dos_ForceCommentStore(FALSE); }
};

TEST_P(CommentTest, SetReadReplaceAndRemove)
{
    DosTestDir dir(GetParam().base);
    ASSERT_TRUE(dir.ok()) << GetParam().base;
    std::string file = dir / "Global.1";
    put(file, "x");
    EXPECT_EQ(comment_of(file), "");
    ASSERT_TRUE(SetComment(file.c_str(), "0000ABCD"));
    EXPECT_EQ(comment_of(file), "0000ABCD");
    std::string forty = "0123456789ABCDEF0123456789ABCDEF01234567";
    ASSERT_TRUE(SetComment(file.c_str(), forty.c_str()));
    EXPECT_EQ(comment_of(file), forty);
    std::string longest(79, 'c');
    ASSERT_TRUE(SetComment(file.c_str(), longest.c_str()));
    EXPECT_EQ(comment_of(file), longest);
    // 79 characters is the limit. With 80 the call fails, and the check after it shows that the
    // previous comment is kept rather than cut or cleared.
    EXPECT_FALSE(SetComment(file.c_str(), std::string(80, 'd').c_str()));
    EXPECT_EQ(IoErr(), ERROR_COMMENT_TOO_BIG);
    EXPECT_EQ(comment_of(file), longest);
    // Setting an empty comment removes it; reading then succeeds with length 0, unlike the -1 for
    // a missing file.
    ASSERT_TRUE(SetComment(file.c_str(), ""));
    EXPECT_EQ(comment_of(file), "");
    EXPECT_FALSE(SetComment((dir / "missing").c_str(), "x"));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(GetComment((dir / "missing").c_str(), nullptr, 0), -1);
    // A directory takes a comment too.
    mkdir((dir / "CIX_00").c_str(), 0700);
    ASSERT_TRUE(SetComment((dir / "CIX_00").c_str(), "drawer"));
    EXPECT_EQ(comment_of(dir / "CIX_00"), "drawer");
    // Cut to the caller's buffer, the full length returned.
    char small[4];
    ASSERT_TRUE(SetComment(file.c_str(), "failed: http://x"));
    // The text has 16 characters and the buffer 4 bytes, so three characters and the terminator
    // fit. A caller can detect the cut by a result not smaller than its buffer size.
    EXPECT_EQ(GetComment(file.c_str(), small, sizeof small), 16);
    EXPECT_STREQ(small, "fai");
}

TEST_P(CommentTest, CommentsFollowRenameAndGoWithDelete)
{
    DosTestDir dir(GetParam().base);
    ASSERT_TRUE(dir.ok());
    mkdir((dir / "sub").c_str(), 0700);
    put(dir / "a", "1");
    put(dir / "b", "2");
    ASSERT_TRUE(SetComment((dir / "a").c_str(), "comment of a"));
    ASSERT_TRUE(SetComment((dir / "b").c_str(), "comment of b"));
    // The target lies in another directory, so a comment kept beside the file would have to move
    // with it. The comment of "b" must stay untouched.
    ASSERT_TRUE(Rename((dir / "a").c_str(), (dir / "sub/a2").c_str()));
    EXPECT_EQ(comment_of(dir / "sub/a2"), "comment of a");
    EXPECT_EQ(comment_of(dir / "b"), "comment of b");
    // A new file of the old name starts without a comment.
    put(dir / "a", "new");
    EXPECT_EQ(comment_of(dir / "a"), "");
    // Deleting has to drop the comment as well, or the new file of the same name would inherit it.
    ASSERT_TRUE(DeleteFile((dir / "b").c_str()));
    put(dir / "b", "again");
    EXPECT_EQ(comment_of(dir / "b"), "");
    // A directory whose only other content was a commented file can be deleted.
    ASSERT_TRUE(DeleteFile((dir / "sub/a2").c_str()));
    EXPECT_TRUE(DeleteFile((dir / "sub").c_str()));
}

TEST_P(CommentTest, ScansShowCommentsButNotTheirStore)
{
    DosTestDir dir(GetParam().base);
    ASSERT_TRUE(dir.ok());
    put(dir / "page", "x");
    put(dir / "other", "y");
    ASSERT_TRUE(SetComment((dir / "page").c_str(), "expires soon"));
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    char buffer[2048];
    int count = 0;
    bool sawComment = false;
    BOOL more;
    // Records are read before "more" is looked at, because the last call can return FALSE and
    // still have filled the buffer.
    do {
        more = ExAll(lock, buffer, sizeof buffer, ED_COMMENT, control);
        auto *record = Dos_ExAllFirst(buffer);
        for (ULONG i = 0; i < control->eac_Entries; ++i, record = record->ed_Next) {
            ++count;
            EXPECT_EQ(std::string(record->ed_Name).find(".trevane"), std::string::npos);
            if (!strcmp(record->ed_Name, "page")) {
                EXPECT_STREQ(record->ed_Comment, "expires soon");
                sawComment = true;
            }
        }
    } while (more);
    // Just "page" and "other" may appear; a store file in the listing would raise the count to 3.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(sawComment);
    // The control block goes before the lock, since it may still hold scan state for that
    // directory.
    FreeDosObject(DOS_EXALLCONTROL, control);
    UnLock(lock);
}

const Place places[] = {
    {"WorkDisk", TREVANE_BINARY_DIR, false},
    {"Tmpfs", "/dev/shm", false},
    {"WorkDiskStore", TREVANE_BINARY_DIR, true},
    {"TmpfsStore", "/dev/shm", true},
};

INSTANTIATE_TEST_SUITE_P(Places, CommentTest, ::testing::ValuesIn(places),
                         [](const ::testing::TestParamInfo<Place> &info) { return info.param.label; });

// Fails with a clear message when the tmpfs places cannot work, instead of leaving the reader with
// failures in the suite above.
TEST(Comment, TmpfsIsThereForTheTests)
{
    struct stat st;
    ASSERT_EQ(stat("/dev/shm", &st), 0) << "the comment tests need a tmpfs at /dev/shm";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
