/*
 * Uses the toolkit library as a client program would: opens it by name, fetches functions by
 * negative offset, casts them to their types and calls them. The fixture installs and opens the
 * library before each test and closes it afterwards, so a test starts with one open on it and must
 * close whatever more it opens. Program name, screen, online state and command sender are
 * process-wide; tests that change them set them back to a neutral value before they end.
 */
#include "platform/toolkit/Toolkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Toolkit_Install());
        ASSERT_TRUE(Toolkit_Install());  // a second install changes nothing
        // The name is spelled out here, while LibrariesByNameAndByIndex opens by
        // TOOLKIT_LIBRARY_NAME and expects the same base.
        toolkit = OpenLibrary("ZELMO_TOOLKIT.library", 0);
        ASSERT_NE(toolkit, nullptr);
    }
    void TearDown() override { CloseLibrary(toolkit); }
    Library *toolkit = nullptr;
};

TEST_F(ToolkitTest, EveryOperationHasItsVector)
{
    // Vector offsets step by 6, the size of a jump table slot on the Amiga, so -342 is slot 57.
    // The first four slots are the standard library ones, which makes -30 the first free for an
    // operation.
    const LONG offsets[] = {-30, -36, -42, -48, -60, -66, -72, -84, -90, -96, -108,
                            -126, -174, -252, -264, -312, -336, -342, -366};
    for (LONG offset : offsets) {
        SCOPED_TRACE(offset);
        EXPECT_NE(Library_Vector(toolkit, offset), nullptr);
    }
    // Offsets between the operations have no function.
    const LONG empty[] = {-54, -78, -102, -114, -120, -132, -180, -258, -348, -360, -372};
    for (LONG offset : empty) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(Library_Vector(toolkit, offset), nullptr);
    }
    // Two slots are compared by address, because the non-null check above would also pass if
    // functions sat in each other's places.
    EXPECT_EQ(Library_Vector(toolkit, -42), reinterpret_cast<LibraryFunction>(&Toolkit_OpenLibrary));
    EXPECT_EQ(Library_Vector(toolkit, -60), reinterpret_cast<LibraryFunction>(&BufferedFile_Open));
}

TEST_F(ToolkitTest, SessionFillsTheFourBases)
{
    auto start = Library_VectorAs<ToolkitStartSessionFunction>(toolkit, -30);
    auto end = Library_VectorAs<ToolkitEndSessionFunction>(toolkit, -36);
    IPTR bases[4] = {0, 0, 0, 0};
    // Zero means success here, unlike the calls that return 1 for it. All four entries must then
    // hold a library base.
    ASSERT_EQ(start(1, "Trevane 3.3.123 (2.4.2002)", bases, nullptr), 0);
    for (IPTR base : bases)
        EXPECT_NE(base, 0u);
    EXPECT_STREQ(reinterpret_cast<Library *>(bases[0])->name, "graphics.library");
    EXPECT_STREQ(reinterpret_cast<Library *>(bases[3])->name, "layers.library");
    // This gives back the libraries the session opened. The test by index expects an open count of
    // exactly 1, which fails if something else still holds one of them. A null array is accepted.
    end(bases);
    end(nullptr);

    IPTR untouched[4] = {0, 0, 0, 0};
    // A first argument of 2 is refused before anything is stored, so the caller's array stays zero
    // and there is nothing to end.
    EXPECT_NE(start(2, "Trevane", untouched, nullptr), 0);
    EXPECT_EQ(untouched[0], 0u);
    EXPECT_NE(start(1, "Trevane", nullptr, nullptr), 0);
}

TEST_F(ToolkitTest, LibrariesByNameAndByIndex)
{
    auto by_name = Library_VectorAs<ToolkitOpenLibraryFunction>(toolkit, -42);
    // Opening again returns the same base and raises its count from the fixture's 1 to 2, so it
    // needs a close of its own.
    Library *again = by_name(TOOLKIT_LIBRARY_NAME, TOOLKIT_LIBRARY_VERSION);
    EXPECT_EQ(again, toolkit);
    EXPECT_EQ(toolkit->openCount, 2);
    CloseLibrary(again);
    EXPECT_EQ(by_name("CManager.library", 10), nullptr);
    // Asking for one version more than the installed one fails, even though the library exists.
    EXPECT_EQ(by_name(TOOLKIT_LIBRARY_NAME, TOOLKIT_LIBRARY_VERSION + 1), nullptr);

    auto by_index = Library_VectorAs<ToolkitOpenSystemLibraryFunction>(toolkit, -48);
    // Start-up opens these in this order and stops at the first failure.
    for (LONG index : {8, 9, 3, 6, 10}) {
        SCOPED_TRACE(index);
        Library *library = by_index(index);
        ASSERT_NE(library, nullptr);
        // The count of 1 shows that the library was not open before, and the 0 after closing shows
        // that the index call took exactly one reference.
        EXPECT_EQ(library->openCount, 1);
        CloseLibrary(library);
        EXPECT_EQ(library->openCount, 0);
    }
    Library *icon = by_index(TOOLKIT_INDEX_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(icon->name, "icon.library");
    CloseLibrary(icon);
    // Gaps between the known indexes, the value after the last and a negative one all give null.
    for (LONG index : {0, 1, 2, 4, 5, 7, 11, -1})
        EXPECT_EQ(by_index(index), nullptr) << index;
}

TEST_F(ToolkitTest, ProgramScreenAndOnlineState)
{
    auto set_name = Library_VectorAs<ToolkitSetProgramNameFunction>(toolkit, -252);
    set_name("Trevane");
    EXPECT_EQ(Toolkit_GetProgramName(), "Trevane");
    // A null name is stored as an empty string, so reading it back needs no null check.
    set_name(nullptr);
    EXPECT_EQ(Toolkit_GetProgramName(), "");

    auto screen = Library_VectorAs<ToolkitScreenFunction>(toolkit, -312);
    // Only the address of this variable matters; it stands in for a screen and is compared, not
    // read.
    int workbench = 0;
    EXPECT_EQ(screen(nullptr), nullptr);
    Toolkit_SetScreen(&workbench);
    // The argument has no influence on the answer: 0x1234 is no usable pointer, and the screen set
    // above still comes back.
    EXPECT_EQ(screen(reinterpret_cast<APTR>(0x1234)), &workbench);
    // The variable lives only as long as this test, so the stored pointer is cleared before it
    // ends.
    Toolkit_SetScreen(nullptr);
    EXPECT_EQ(screen(nullptr), nullptr);

    auto online = Library_VectorAs<ToolkitOnlineFunction>(toolkit, -366);
    EXPECT_NE(online(), 0);
    Toolkit_SetOnline(FALSE);
    EXPECT_EQ(online(), 0);
    // Going online again restores the state that the test found at its start.
    Toolkit_SetOnline(TRUE);
    EXPECT_NE(online(), 0);
}

struct SentCommand {
    std::string command, port, extension;
    int calls = 0;
};
// The sender is a plain function pointer that cannot carry data of its own, so what it receives is
// kept in a global.
SentCommand sent;

// Stands in for the real port sender. It copies the strings, turns a null extension into an empty
// one because std::string cannot be assigned from null, and reports success only for the port
// TREVANE.
LONG record_command(CONST_STRPTR command, CONST_STRPTR port, CONST_STRPTR extension)
{
    sent.command = command;
    sent.port = port;
    sent.extension = extension ? extension : "";
    sent.calls++;
    return sent.port == "TREVANE" ? 1 : 0;
}

TEST_F(ToolkitTest, SendCommandFailsUntilAPortSenderExists)
{
    auto send = Library_VectorAs<ToolkitSendCommandFunction>(toolkit, -264);
    EXPECT_EQ(send("'GoHome'", "TREVANE", ".TRX"), 0);

    Toolkit_SetCommandSender(&record_command);
    EXPECT_EQ(send("'LoadURL URL=\"a b\"'", "TREVANE", ".TRX"), 1);
    EXPECT_EQ(sent.command, "'LoadURL URL=\"a b\"'");
    EXPECT_EQ(sent.extension, ".TRX");
    EXPECT_EQ(send("NewMsgWindow", "DORVIK.1", nullptr), 0);  // the sender found no such port
    // A null command is turned away before it reaches the sender, which would otherwise assign
    // null to a string.
    EXPECT_EQ(send(nullptr, "TREVANE", ".TRX"), 0);
    // Only LoadURL and NewMsgWindow reached the sender: the first 'GoHome' came before one was
    // set, and the null command was stopped earlier.
    EXPECT_EQ(sent.calls, 2);
    Toolkit_SetCommandSender(nullptr);
    EXPECT_EQ(send("'GoHome'", "TREVANE", ".TRX"), 0);
}

TEST_F(ToolkitTest, BufferedFilesThroughTheVectors)
{
    char pattern[] = "/tmp/toolkitvectorsXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string name = std::string(pattern) + "/Cookies.1";

    auto open = Library_VectorAs<ToolkitOpenFileFunction>(toolkit, -60);
    auto close = Library_VectorAs<ToolkitCloseFileFunction>(toolkit, -66);
    auto read = Library_VectorAs<ToolkitReadFunction>(toolkit, -72);
    auto write = Library_VectorAs<ToolkitWriteFunction>(toolkit, -84);
    auto write_byte = Library_VectorAs<ToolkitWriteByteFunction>(toolkit, -90);
    auto seek = Library_VectorAs<ToolkitSeekFunction>(toolkit, -96);
    auto printf = Library_VectorAs<ToolkitPrintfFunction>(toolkit, -108);
    auto read_line = Library_VectorAs<ToolkitReadLineFunction>(toolkit, -126);

    // Mode 1 starts a file for writing, 2 appends to it and 0 reads it; the three opens in this
    // test use them in that order.
    BufferedFile *file = open(name.c_str(), 1, 1024);
    ASSERT_NE(file, nullptr);
    // Arguments are passed as an array of pointer-sized slots, so a string goes in as its address
    // and a number as its value.
    const IPTR args[] = {reinterpret_cast<IPTR>("id"), reinterpret_cast<IPTR>("42"), 1700000000u, 0};
    // The result is the number of characters written: 3 for "id\n", 3 for "42\n" and 11 for
    // "1700000000\n", 17 in all.
    EXPECT_EQ(printf(file, "%s\n%s\n%lu\n", args), 17);
    EXPECT_EQ(write(file, "tail", 4), 4);
    EXPECT_EQ(write_byte(file, '\n'), '\n');
    EXPECT_TRUE(close(file));

    file = open(name.c_str(), 2, 1024);  // append
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(write(file, "more\n", 5), 5);
    EXPECT_TRUE(close(file));

    file = open(name.c_str(), 0, 4096);
    ASSERT_NE(file, nullptr);
    char line[256];
    const char *expected[] = {"id\n", "42\n", "1700000000\n", "tail\n", "more\n"};
    // Lines come back with their newline kept, so an empty line could not be confused with the 0
    // that marks the end of the file.
    for (const char *want : expected) {
        ASSERT_NE(read_line(file, line, sizeof line), 0);
        EXPECT_STREQ(line, want);
    }
    EXPECT_EQ(read_line(file, line, sizeof line), 0);
    // Seek returns the position it left, not the new one: 17 printed bytes, 5 for "tail\n" and 5
    // for "more\n" put the end at 27. The new position 3 is just past "id\n".
    EXPECT_EQ(seek(file, 3, 0), 27);
    char bytes[3];
    EXPECT_EQ(read(file, bytes, 3), 3);
    // Read adds no closing zero, so the string is built with an explicit length.
    EXPECT_EQ(std::string(bytes, 3), "42\n");
    EXPECT_TRUE(close(file));

    std::remove(name.c_str());
    std::remove(pattern);
}

}  // namespace
