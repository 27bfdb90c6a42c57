/*
 * Checks the file calls: open modes, permissions, seeking, buffered and direct transfers, line
 * reading, opening from a lock, pipes and the standard handles. Files are prepared and verified
 * with plain stdio, outside the code under test. The main concern is that buffered reads, buffered
 * writes and seeks share one logical position, so mixing them must neither lose nor reorder bytes.
 * Written data is checked with stdio after Close, when nothing can be left in the buffer.
 */
#include "platform/dos/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/VFPrintf.h"

namespace {

// Returns "<missing>" for a file that cannot be opened, so that it differs from an empty one.
std::string contents(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

void put(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

class FileTest : public ::testing::Test {
protected:
    DosTestDir dir;
};

TEST_F(FileTest, AccessModes)
{
    std::string path = dir / "f";
    // OLDFILE needs the file.
    EXPECT_EQ(Open(path.c_str(), MODE_OLDFILE), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // NEWFILE creates and truncates.
    put(path, "old contents");
    BPTR f = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_TRUE(f);
    // The new text is shorter than the old, so leftover bytes would show if the file had not been
    // truncated.
    EXPECT_EQ(Write(f, "new", 3), 3);
    ASSERT_TRUE(Close(f));
    EXPECT_EQ(contents(path), "new");
    // READWRITE keeps what is there.
    f = Open(path.c_str(), MODE_READWRITE);
    ASSERT_TRUE(f);
    // One byte is written at the start, and the other two must survive: "new" becomes "New".
    EXPECT_EQ(Write(f, "N", 1), 1);
    Close(f);
    EXPECT_EQ(contents(path), "New");
    // READWRITE creates a missing file.
    f = Open((dir / "g").c_str(), MODE_READWRITE);
    ASSERT_TRUE(f);
    Close(f);
    EXPECT_EQ(contents(dir / "g"), "");
    // A directory is the wrong type, 212.
    EXPECT_EQ(Open(dir.path().c_str(), MODE_OLDFILE), 0u);
    EXPECT_EQ(IoErr(), 212);
    // A read-only file still opens as OLDFILE, for reading.
    chmod(path.c_str(), 0444);
    f = Open(path.c_str(), MODE_OLDFILE);
    ASSERT_TRUE(f);
    // Four zeroed bytes leave a terminator after the three that are read.
    char c[4] = {};
    EXPECT_EQ(Read(f, c, 3), 3);
    EXPECT_STREQ(c, "New");
    Close(f);
    if (geteuid() != 0) {  // root may write anyway
        EXPECT_EQ(Open(path.c_str(), MODE_NEWFILE), 0u);
        EXPECT_EQ(IoErr(), ERROR_WRITE_PROTECTED);
    }
    chmod(path.c_str(), 0644);
    // MODE_NEWFILE creates files but not volumes, so an unknown volume is reported as not found.
    EXPECT_EQ(Open("NoSuchVolume:f", MODE_NEWFILE), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
}

TEST_F(FileTest, PrivatePermissions)
{
    BPTR f = Dos_OpenWithPermissions((dir / "p").c_str(), MODE_NEWFILE, 0600);
    ASSERT_TRUE(f);
    Close(f);
    struct stat st;
    ASSERT_EQ(stat((dir / "p").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileTest, SeekReturnsTheOldPositionAndMixesWithBufferedIO)
{
    std::string path = dir / "s";
    put(path, "0123456789");
    BPTR f = Open(path.c_str(), MODE_OLDFILE);
    ASSERT_TRUE(f);
    char b[8] = {};
    EXPECT_EQ(Read(f, b, 3), 3);
    EXPECT_STREQ(b, "012");
    // Seek returns the position before the move. After three bytes it returns 3 and goes to 5, so
    // the next character is '5', even if the read buffer had already run ahead in the file.
    EXPECT_EQ(Seek(f, 2, OFFSET_CURRENT), 3);   // old position 3
    EXPECT_EQ(FGetC(f), '5');
    // The position was 6; two before the end of ten bytes is 8.
    EXPECT_EQ(Seek(f, -2, OFFSET_END), 6);
    EXPECT_EQ(FGetC(f), '8');
    EXPECT_EQ(Seek(f, 1, OFFSET_BEGINNING), 9);
    // The read buffer may hold old bytes from here on. The write must land at the logical position
    // 1, replacing '1' and '2', and leave the position at 3.
    EXPECT_EQ(Write(f, "ab", 2), 2);            // writes at 1 after a read buffer
    EXPECT_EQ(FGetC(f), '3');                   // reads behind the written bytes
    EXPECT_EQ(Seek(f, 0, OFFSET_CURRENT), 4);
    EXPECT_EQ(FPutC(f, 'X'), 'X');
    // 'X' went to offset 4 and may still be in the buffer, yet the position returned is already 5.
    EXPECT_EQ(Seek(f, 0, OFFSET_END), 5);       // pending byte counted
    EXPECT_EQ(Seek(f, 0, OFFSET_CURRENT), 10);
    // -1 with IoErr() 0 means end of file; a real error would leave a code.
    EXPECT_EQ(FGetC(f), -1);
    EXPECT_EQ(IoErr(), 0);
    // A target before the start is refused.
    EXPECT_EQ(Seek(f, -1, OFFSET_BEGINNING), -1);
    EXPECT_EQ(IoErr(), ERROR_SEEK_ERROR);
    ASSERT_TRUE(Close(f));
    EXPECT_EQ(contents(path), "0ab3X56789");
}

TEST_F(FileTest, LargeReadsAndWritesPassTheBuffer)
{
    std::string path = dir / "big";
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>('a' + i % 26);
    BPTR f = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_TRUE(f);
    EXPECT_EQ(Write(f, data.data(), 5), 5);
    // The five bytes of the first write may still be buffered, so they have to reach the file
    // before this large block does.
    EXPECT_EQ(Write(f, data.data() + 5, static_cast<LONG>(data.size() - 5)), static_cast<LONG>(data.size() - 5));
    EXPECT_EQ(Seek(f, 0, OFFSET_BEGINNING), static_cast<int64_t>(data.size()));
    std::string back(data.size() + 10, 0);
    EXPECT_EQ(Read(f, back.data(), 7), 7);
    // Asks for ten bytes more than are left; a short count is the normal result at the end of the
    // file, and the next read returns 0.
    EXPECT_EQ(Read(f, back.data() + 7, static_cast<LONG>(back.size() - 7)), static_cast<LONG>(data.size() - 7));
    back.resize(data.size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(Read(f, back.data(), 10), 0);
    Close(f);
}

TEST_F(FileTest, FGetsSplitsLongLinesAndKeepsNewlines)
{
    std::string path = dir / "lines";
    std::string longLine(20000, 'x');
    put(path, "short\n" + longLine + "\nlast");
    BPTR f = Open(path.c_str(), MODE_OLDFILE);
    ASSERT_TRUE(f);
    char buffer[256];
    ASSERT_TRUE(FGets(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "short\n");
    std::string joined;
    int pieces = 0;
    while (FGets(f, buffer, sizeof buffer)) {
        // A piece has at most 255 characters because the terminator takes one byte of the 256.
        EXPECT_LE(strlen(buffer), 255u);
        joined += buffer;
        ++pieces;
        if (joined.back() == '\n')
            break;
    }
    EXPECT_EQ(joined, longLine + "\n");
    // The line and its newline are 20001 bytes; at 255 a piece that takes at least 79 calls.
    EXPECT_GT(pieces, 70);
    ASSERT_TRUE(FGets(f, buffer, sizeof buffer));
    // The last line has no newline and is returned without one; the next call then gives null.
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(FGets(f, buffer, sizeof buffer), nullptr);
    Close(f);
}

TEST_F(FileTest, FPutsAndOpenFromLock)
{
    std::string path = dir / "l";
    BPTR f = Open(path.c_str(), MODE_NEWFILE);
    EXPECT_EQ(FPuts(f, "from lock"), 0);
    Close(f);
    BPTR lock = Lock(path.c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    // From here the file handle owns the lock, so the test closes f and never calls UnLock on it.
    f = OpenFromLock(lock);
    ASSERT_TRUE(f);
    // The lock now belongs to the file: an exclusive lock is refused until Close.
    EXPECT_EQ(Lock(path.c_str(), EXCLUSIVE_LOCK), 0u);
    char buffer[32];
    ASSERT_TRUE(FGets(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "from lock");
    FileInfoBlock fib;
    ASSERT_TRUE(ExamineFH(f, &fib));
    EXPECT_EQ(fib.fib_Size, 9);
    EXPECT_STREQ(fib.fib_FileName, "l");
    EXPECT_LT(fib.fib_DirEntryType, 0);
    char name[4096];
    ASSERT_TRUE(NameFromFH(f, name, sizeof name));
    EXPECT_STREQ(FilePart(name), "l");
    Close(f);
    BPTR exclusive = Lock(path.c_str(), EXCLUSIVE_LOCK);
    EXPECT_TRUE(exclusive);
    UnLock(exclusive);
    BPTR dirLock = Lock(dir.path().c_str(), SHARED_LOCK);
    // A directory cannot be opened as a file. After this failure the lock still belongs to the
    // caller, who must release it.
    EXPECT_EQ(OpenFromLock(dirLock), 0u);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE);
    UnLock(dirLock);
}

TEST_F(FileTest, BufferedInputOfAPipeSurvivesFlush)
{
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    BPTR f = Open(fifo.c_str(), MODE_OLDFILE);  // read and write: opens without a peer
    ASSERT_TRUE(f);
    EXPECT_EQ(Write(f, "line one\nline two\n", 18), 18);
    // The written lines sit in the handle's buffer until this flush sends them into the pipe.
    ASSERT_TRUE(Flush(f));
    char buffer[32];
    // This read may take both lines out of the pipe at once and hand over just the first, leaving
    // the second in the buffer.
    ASSERT_TRUE(FGets(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "line one\n");
    ASSERT_TRUE(Flush(f));  // cannot give bytes back to a pipe: they stay buffered
    // A pipe has no position, so even asking for it fails.
    EXPECT_EQ(Seek(f, 0, OFFSET_CURRENT), -1);
    ASSERT_TRUE(FGets(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "line two\n");
    Close(f);
}

TEST(File, StandardHandlesExist)
{
    EXPECT_TRUE(Input());
    EXPECT_TRUE(Output());
    EXPECT_NE(Input(), Output());
    // Close reports success but must leave the stream usable: the descriptor is still 1
    // afterwards.
    EXPECT_TRUE(Close(Output()));  // ignored for the standard streams
    EXPECT_EQ(Dos_FileDescriptor(Output()), 1);
}

}  // namespace
