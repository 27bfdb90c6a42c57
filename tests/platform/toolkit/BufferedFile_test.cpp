/*
 * Drives the buffered file calls against real files and checks both the values they return and the
 * bytes that end up on disk. The fixture gives each test a fresh temporary directory, hands out
 * names in it and removes the files afterwards. Input files are written, and results read back,
 * through standard streams, so a fault in the calls under test cannot hide itself. Writes may sit
 * in the buffer, so the tests close a file before they look at its contents. Buffer sizes are
 * mostly 256 bytes, so that modest data already crosses the buffer's edges.
 */
#include "platform/toolkit/BufferedFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/Path.h"

namespace {

class BufferedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/bufferedfiletestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string &name : made)
            std::remove(name.c_str());
        // A directory can be removed only when it is empty, so the files have to go first. A file
        // whose name did not come from path() would keep the directory alive.
        std::remove(dir.c_str());
    }
    // Records the name for TearDown whether or not the file is ever created; removing a missing
    // file merely fails and the result is ignored.
    std::string path(const std::string &name)
    {
        made.push_back(dir + "/" + name);
        return made.back();
    }
    static std::string contents(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The stream is a temporary, so it is flushed and closed by the end of the statement and the
    // file can be opened right after the call.
    static void put(const std::string &name, const std::string &text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }
    std::string dir;
    std::vector<std::string> made;
};

TEST_F(BufferedFileTest, OpenModes)
{
    struct Case {
        LONG mode;
        bool exists;       // the file exists before, holding "old"
        bool opens;
        const char *after; // contents after writing "new" (NULL: not written)
    };
    // Each row pairs a mode with a present or missing file. Only READ and APPEND need the file to
    // exist; NEW and PRIVATE create it or replace the old text. The last two rows use numbers
    // outside the known modes and expect a refusal although the file is there.
    const Case cases[] = {
        {BUFFEREDFILE_READ, true, true, nullptr},
        {BUFFEREDFILE_READ, false, false, nullptr},
        {BUFFEREDFILE_NEW, true, true, "new"},
        {BUFFEREDFILE_NEW, false, true, "new"},
        {BUFFEREDFILE_APPEND, true, true, "oldnew"},
        {BUFFEREDFILE_APPEND, false, false, nullptr},
        {BUFFEREDFILE_PRIVATE, true, true, "new"},
        {BUFFEREDFILE_PRIVATE, false, true, "new"},
        {4, true, false, nullptr},
        {-1, true, false, nullptr},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.exists ? " existing" : " missing"));
        // A fresh name for each row keeps a file made by one row from turning up in a later row
        // that needs it missing.
        std::string name = path("mode" + std::to_string(index++));
        if (c.exists)
            put(name, "old");
        BufferedFile *file = BufferedFile_Open(name.c_str(), c.mode, 1024);
        ASSERT_EQ(file != nullptr, c.opens);
        if (!file)
            continue;
        if (c.after) {
            EXPECT_EQ(BufferedFile_Write(file, "new", 3), 3);
            // A zero-byte read could pass for a harmless success; the -1 shows that the mode is
            // checked even when nothing is asked for.
            EXPECT_EQ(BufferedFile_Read(file, nullptr, 0), -1);  // not for reading
        } else {
            char buffer[8];
            // Asks for 8 bytes of a 3-byte file: the answer is the count delivered, not an error.
            EXPECT_EQ(BufferedFile_Read(file, buffer, sizeof buffer), 3);
            EXPECT_EQ(BufferedFile_Write(file, "x", 1), -1);  // not for writing
        }
        EXPECT_TRUE(BufferedFile_Close(file));
        // Has to follow the close, which sends out what is still buffered. For a file opened for
        // reading, it shows that the refused write left "old" alone.
        EXPECT_EQ(contents(name), c.after ? c.after : "old");
    }
    EXPECT_EQ(BufferedFile_Open(dir.c_str(), BUFFEREDFILE_READ, 1024), nullptr);  // a drawer
    EXPECT_EQ(BufferedFile_Open(nullptr, BUFFEREDFILE_READ, 1024), nullptr);
    EXPECT_TRUE(BufferedFile_Close(nullptr));
}

TEST_F(BufferedFileTest, PrivateModeMakesOwnerOnlyFiles)
{
    std::string private_name = path("private");
    std::string plain_name = path("plain");
    std::string reference = path("reference");
    BufferedFile *file = BufferedFile_Open(private_name.c_str(), BUFFEREDFILE_PRIVATE, 0);
    ASSERT_NE(file, nullptr);
    BufferedFile_Close(file);
    file = BufferedFile_Open(plain_name.c_str(), BUFFEREDFILE_NEW, 0);
    ASSERT_NE(file, nullptr);
    BufferedFile_Close(file);
    // The umask of the process running the test is unknown, so a file made with plain open()
    // supplies the expected mode. With a umask of 022, for example, both files should show 0644.
    close(open(reference.c_str(), O_CREAT | O_WRONLY, 0666));  // what the umask leaves of 0666

    struct stat info;
    ASSERT_EQ(stat(private_name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    mode_t expected;
    ASSERT_EQ(stat(reference.c_str(), &info), 0);
    // Saved before the next stat call, which overwrites info.
    expected = info.st_mode & 0777;
    ASSERT_EQ(stat(plain_name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, expected);
}

TEST_F(BufferedFileTest, BytesComeBackInOrderWhateverTheChunks)
{
    std::string name = path("bytes");
    std::string expected;
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_NEW, 256);
    ASSERT_NE(file, nullptr);
    // Single bytes, small writes that fill the buffer and writes larger than it.
    const size_t sizes[] = {1, 7, 255, 256, 257, 1000, 3, 4096, 1};
    // Wraps from 255 to 0, so the data holds every byte value, including zero and those that are
    // negative as a signed char.
    unsigned char next = 0;
    for (size_t size : sizes) {
        std::string chunk;
        for (size_t i = 0; i < size; i++)
            chunk += static_cast<char>(next++);
        if (size == 1) {
            // The extra bit 0x100 must be ignored, and the answer must be the byte as an unsigned
            // value. The last single byte is 0xf3: it is passed as 0x1f3 and has to come back as
            // 243, not as a negative number that looks like an error.
            EXPECT_EQ(BufferedFile_WriteByte(file, static_cast<UBYTE>(chunk[0]) | 0x100),
                      static_cast<UBYTE>(chunk[0]));
        } else {
            ASSERT_EQ(BufferedFile_Write(file, chunk.data(), static_cast<LONG>(size)), static_cast<LONG>(size));
        }
        expected += chunk;
    }
    ASSERT_TRUE(BufferedFile_Close(file));
    ASSERT_EQ(contents(name), expected);

    const LONG reads[] = {1, 300, 256, 5000, 13};
    file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 256);
    ASSERT_NE(file, nullptr);
    std::string back;
    // The read sizes repeat in turn until all bytes are back. Short reads are accepted, and the
    // limit of 100 rounds ends the loop if the calls deliver too little.
    for (size_t i = 0; back.size() < expected.size() && i < 100; i++) {
        std::vector<char> buffer(static_cast<size_t>(reads[i % std::size(reads)]));
        LONG got = BufferedFile_Read(file, buffer.data(), static_cast<LONG>(buffer.size()));
        ASSERT_GT(got, 0);
        back.append(buffer.data(), static_cast<size_t>(got));
    }
    char rest[4];
    // At the end of the file a read gives 0, which keeps it distinct from the -1 of a refused
    // read.
    EXPECT_EQ(BufferedFile_Read(file, rest, sizeof rest), 0);
    EXPECT_EQ(back, expected);
    BufferedFile_Close(file);
}

TEST_F(BufferedFileTest, SeekMovesTheNextReadAndWrite)
{
    std::string name = path("seek");
    put(name, "0123456789");
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 256);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {0};
    // Leaves the position at 3, the answer the first seek step expects. The position counts bytes
    // handed to the caller, however many the buffer has already fetched.
    ASSERT_EQ(BufferedFile_Read(file, buffer, 3), 3);

    struct Step {
        int64_t position;
        LONG mode;
        int64_t before;  // the answer: the position before the move, -1 refused
        const char *next;  // the next two bytes read
    };
    // The steps form a chain, so their order matters: each starts where the two-byte read of the
    // step before ended. The first moves from 3 to 7 and reads "78", leaving 9; the second goes
    // back 5 to 4, answers 9 and reads "45". After a refused seek the read simply carries on, as
    // "01" followed by "23" shows.
    const Step steps[] = {
        {7, BUFFEREDFILE_SEEK_SET, 3, "78"},
        {-5, BUFFEREDFILE_SEEK_CURRENT, 9, "45"},
        {-2, BUFFEREDFILE_SEEK_END, 6, "89"},
        {0, BUFFEREDFILE_SEEK_SET, 10, "01"},
        {-3, BUFFEREDFILE_SEEK_SET, -1, "23"},     // before the start: refused, position kept
        {-10, BUFFEREDFILE_SEEK_CURRENT, -1, "45"},
        {1, 7, -1, "67"},                           // unknown mode
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.position << " mode " << step.mode);
        EXPECT_EQ(BufferedFile_Seek(file, step.position, step.mode), step.before);
        ASSERT_EQ(BufferedFile_Read(file, buffer, 2), 2);
        buffer[2] = 0;
        EXPECT_STREQ(buffer, step.next);
    }
    BufferedFile_Close(file);

    // Writing: buffered bytes go out before the move.
    file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_NEW, 256);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(BufferedFile_Write(file, "hello world", 11), 11);
    // The answer is 11 even if no byte has reached the disk yet, because buffered bytes count
    // towards the position.
    EXPECT_EQ(BufferedFile_Seek(file, 0, BUFFEREDFILE_SEEK_SET), 11);
    EXPECT_EQ(BufferedFile_WriteByte(file, 'J'), 'J');
    // The position is 1, just after the 'J', while the end is still at 11, so the "!" lands behind
    // "world".
    EXPECT_EQ(BufferedFile_Seek(file, 0, BUFFEREDFILE_SEEK_END), 1);
    EXPECT_EQ(BufferedFile_Write(file, "!", 1), 1);
    ASSERT_TRUE(BufferedFile_Close(file));
    EXPECT_EQ(contents(name), "Jello world!");
    EXPECT_EQ(BufferedFile_Seek(nullptr, 0, BUFFEREDFILE_SEEK_SET), -1);
}

TEST_F(BufferedFileTest, LinesLongerThanEveryBuffer)
{
    // Lengths 255, 256 and 300 lie around the 256-byte buffers, and 5000 needs many refills. The
    // empty line must come back as a line and not be taken for the end, and the last one must
    // count without a newline.
    const std::vector<std::string> lines = {
        "short", "", std::string(255, 'a'), std::string(256, 'b'), std::string(300, 'c'),
        std::string(5000, 'd'), "x", "last line without newline",
    };
    std::string text;
    for (size_t i = 0; i < lines.size(); i++)
        text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    std::string name = path("lines");
    put(name, text);

    // Whole lines, with a file buffer smaller than the longest line.
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 256);
    ASSERT_NE(file, nullptr);
    std::vector<std::string> read;
    std::string line;
    // The size check stops the loop if the end is never reported.
    while (read.size() < 20 && BufferedFile_ReadLineString(file, line))
        read.push_back(line);
    EXPECT_EQ(read, lines);
    EXPECT_FALSE(BufferedFile_ReadLineString(file, line));
    BufferedFile_Close(file);

    // The 256-byte form: a long line comes in pieces that end without "\n",
    // and the pieces put together give the line uncut.
    file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 1024);
    ASSERT_NE(file, nullptr);
    char buffer[256];
    std::string joined;
    LONG got;
    int calls = 0;
    // A piece holds at most 255 characters plus the terminating zero, so the 5000-character line
    // takes at least 20 calls. The newline is kept in the text, so an empty line gives 1 and 0 is
    // left to mean the end.
    while (calls < 100 && (got = BufferedFile_ReadLine(file, buffer, sizeof buffer)) > 0) {
        calls++;
        EXPECT_EQ(got, static_cast<LONG>(std::strlen(buffer)));
        EXPECT_LE(got, 255);
        joined += buffer;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(BufferedFile_ReadLine(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(BufferedFile_ReadLine(file, buffer, 1), 0);
    BufferedFile_Close(file);
}

// A bounded line read keeps at most the limit, whatever the line's length
// and the buffer's size, and says so.
TEST_F(BufferedFileTest, BoundedLines)
{
    struct Case {
        const char *what;
        std::string text;
        size_t limit;
        std::vector<std::pair<LONG, std::string>> reads;  // up to the end
    } cases[] = {
        {"short lines", "ab\ncd", 4, {{BUFFEREDFILE_LINE, "ab"}, {BUFFEREDFILE_LINE, "cd"}}},
        {"exactly the limit", "abcd\nx\n", 4, {{BUFFEREDFILE_LINE, "abcd"}, {BUFFEREDFILE_LINE, "x"}}},
        {"one past the limit", "abcde\n", 4, {{BUFFEREDFILE_LINE_TOO_LONG, "abcd"}}},
        {"last line past the limit", "ok\nabcde", 4, {{BUFFEREDFILE_LINE, "ok"}, {BUFFEREDFILE_LINE_TOO_LONG, "abcd"}}},
        {"a line longer than the buffer", std::string(5000, 'x') + "\nz\n", 3000,
         {{BUFFEREDFILE_LINE_TOO_LONG, std::string(3000, 'x')}}},
        {"a long line within the limit", std::string(5000, 'x') + "\nz\n", 6000,
         {{BUFFEREDFILE_LINE, std::string(5000, 'x')}, {BUFFEREDFILE_LINE, "z"}}},
        {"limit 0", "\nx\n", 0, {{BUFFEREDFILE_LINE, ""}, {BUFFEREDFILE_LINE_TOO_LONG, ""}}},
        {"empty file", "", 10, {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = path("bounded" + std::to_string(index++));
        put(name, c.text);
        BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 256);
        ASSERT_NE(file, nullptr);
        std::string line;
        for (const auto &[result, text] : c.reads) {
            ASSERT_EQ(BufferedFile_ReadLineBounded(file, line, c.limit), result);
            EXPECT_EQ(line, text);
            // Nothing is expected about where reading goes on after an overlong line, so such a
            // result is the last one checked in its row.
            if (result == BUFFEREDFILE_LINE_TOO_LONG)
                break;
        }
        // The empty test comes first because back() must not be called on an empty vector.
        if (c.reads.empty() || c.reads.back().first == BUFFEREDFILE_LINE) {
            EXPECT_EQ(BufferedFile_ReadLineBounded(file, line, c.limit), BUFFEREDFILE_LINE_END);
        }
        BufferedFile_Close(file);
    }
}

TEST_F(BufferedFileTest, ReadLineAfterSeek)
{
    std::string name = path("history");
    put(name, "first\nsecond\nthird\n");
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 256);
    ASSERT_NE(file, nullptr);
    std::string line;
    ASSERT_TRUE(BufferedFile_ReadLineString(file, line));
    ASSERT_TRUE(BufferedFile_ReadLineString(file, line));
    // "first\n" is 6 bytes and "second\n" is 7, so the position was 13, and 6 is the start of the
    // second line. Line reads and seeks must therefore share one position, and the next line must
    // not come from old buffer contents.
    EXPECT_EQ(BufferedFile_Seek(file, 6, BUFFEREDFILE_SEEK_SET), 13);
    ASSERT_TRUE(BufferedFile_ReadLineString(file, line));
    EXPECT_EQ(line, "second");
    BufferedFile_Close(file);
}

TEST_F(BufferedFileTest, FormattedWriteConversions)
{
    struct Case {
        const char *format;
        std::vector<IPTR> args;
        const char *expected;
    };
    // Arguments travel as an array of pointer-sized slots, strings as their addresses. The -42
    // passes through a signed type first so that its sign fills the whole slot, and 1700000000000
    // does not fit in 32 bits, so %lu has to use the full slot.
    const Case cases[] = {
        {"%s\n%s\n", {IPTR(reinterpret_cast<IPTR>("name")), IPTR(reinterpret_cast<IPTR>("value"))}, "name\nvalue\n"},
        {"%ld", {static_cast<IPTR>(static_cast<SIPTR>(-42))}, "-42"},
        {"%lu", {IPTR(4294967295u)}, "4294967295"},
        {"%lu", {IPTR(1700000000000ull)}, "1700000000000"},  // 64-bit times
        {"%lx", {IPTR(0xdeadbeef)}, "deadbeef"},
        {"%5ld|%-5s|%05lx", {IPTR(12), IPTR(reinterpret_cast<IPTR>("ab")), IPTR(0x1f)}, "   12|ab   |0001f"},
        {"%.3s", {IPTR(reinterpret_cast<IPTR>("abcdef"))}, "abc"},
        {"100%%", {}, "100%"},
        {"plain text", {}, "plain text"},
    };
    std::string name = path("printf");
    std::string expected;
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_NEW, 256);
    ASSERT_NE(file, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<IPTR> args = c.args;
        // Rows without arguments would otherwise pass data() of an empty vector, which may be
        // null.
        args.push_back(0);
        EXPECT_EQ(BufferedFile_VPrintf(file, c.format, args.data()), static_cast<LONG>(std::strlen(c.expected)));
        expected += c.expected;
    }
    // The variadic form gets the same treatment with long arguments; "count=-3;7\n" is 11 bytes,
    // newline included.
    EXPECT_EQ(BufferedFile_Printf(file, "%s=%ld;%lu\n", "count", -3L, 7ul), 11);
    expected += "count=-3;7\n";
    ASSERT_TRUE(BufferedFile_Close(file));
    EXPECT_EQ(contents(name), expected);
}

TEST_F(BufferedFileTest, DosNamesWithAnAssign)
{
    ASSERT_TRUE(Dos_SetAssign("TKTEST", dir.c_str()));
    // Called only to register the file for removal, since the open below uses the assign name
    // instead of this path.
    path("assigned");
    BufferedFile *file = BufferedFile_Open("TKTEST:assigned", BUFFEREDFILE_NEW, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(BufferedFile_Printf(file, "%s\n", "through the assign"), 19);
    ASSERT_TRUE(BufferedFile_Close(file));
    // Reading through the real directory proves that the assign led there.
    EXPECT_EQ(contents(dir + "/assigned"), "through the assign\n");
    // Done before TearDown removes the directory the assign refers to.
    Dos_SetAssign("TKTEST", nullptr);
}

}  // namespace
