/*
 * Drives the library loader through OpenLibrary, CloseLibrary and vector lookup, first with a
 * table registered inside the process and then with shared objects opened by path. The built-in
 * tests share one library that is registered on first use and stays registered, so a test that
 * takes an open has to give it back or the counts checked elsewhere would be off. The
 * shared-object tests need the same balance, because a plug-in's state starts afresh only after
 * its last close. A failed open is judged by its null result together with the error text, and for
 * several path failures also by IoErr.
 */
#include "platform/library/Library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/DosError.h"
#include "platform/dos/Path.h"

namespace {

const std::string testlibs = TREVANE_TESTLIBS;

// The three functions return different non-zero numbers, so a lookup that lands on the wrong slot
// shows in the result of the call.
LONG first_function()
{
    return 1;
}
LONG second_function()
{
    return 2;
}
LONG third_function()
{
    return 3;
}

// Position decides the offset: the entries answer at -30, -36 and -42. The casts drop the real
// signatures, so a caller has to name the right type again when it fetches a vector.
const LibraryFunction builtin_vectors[] = {
    reinterpret_cast<LibraryFunction>(&first_function),
    reinterpret_cast<LibraryFunction>(&second_function),
    reinterpret_cast<LibraryFunction>(&third_function),
};

Library *builtin()
{
    // The static makes registration run once per process, on the first call. A second registration
    // of the same name is refused and would return null, so tests go through this function and can
    // run alone or in any order.
    static Library *library = Library_RegisterBuiltin("loadertest.library", 5, 3, builtin_vectors, 3);
    return library;
}

TEST(LibraryBuiltin, OpensByNameIgnoringCaseAndChecksVersion)
{
    ASSERT_NE(builtin(), nullptr);
    struct Case {
        const char *name;
        ULONG version;
        bool opens;
    };
    // The built-in is version 5: a request for 5 is the highest that succeeds and 6 the first that
    // fails. The name must match in full apart from case, so leaving off the suffix finds nothing.
    const Case cases[] = {
        {"loadertest.library", 0, true},
        {"LoaderTest.LIBRARY", 5, true},
        {"loadertest.library", 6, false},  // too new
        {"loadertest", 0, false},
        {"other.library", 0, false},
        {"", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.version);
        Library *library = OpenLibrary(c.name, c.version);
        if (c.opens) {
            ASSERT_EQ(library, builtin());
            EXPECT_STREQ(Library_ErrorText(), "");
            EXPECT_EQ(library->version, 5);
            EXPECT_EQ(library->revision, 3);
            CloseLibrary(library);
        } else {
            EXPECT_EQ(library, nullptr);
            EXPECT_STRNE(Library_ErrorText(), "");
        }
    }
    // The loop closed what it opened, so a count above zero here would mean that a failed open had
    // been counted.
    EXPECT_EQ(builtin()->openCount, 0);
}

TEST(LibraryBuiltin, RegistrationRefusesDuplicatesAndPaths)
{
    ASSERT_NE(builtin(), nullptr);
    // Differs from the registered name only in case, so it counts as a duplicate even though it
    // asks for version 9. The builtin() call above makes sure the name is taken already.
    EXPECT_EQ(Library_RegisterBuiltin("LOADERTEST.library", 9, 0, builtin_vectors, 3), nullptr);
    // A colon or a slash marks a path, and a built-in has to have a plain name.
    EXPECT_EQ(Library_RegisterBuiltin("PROGDIR:x.library", 1, 0, builtin_vectors, 3), nullptr);
    EXPECT_EQ(Library_RegisterBuiltin("a/b.library", 1, 0, builtin_vectors, 3), nullptr);
    EXPECT_EQ(Library_RegisterBuiltin("", 1, 0, builtin_vectors, 3), nullptr);
    EXPECT_EQ(Library_RegisterBuiltin(nullptr, 1, 0, builtin_vectors, 3), nullptr);
    EXPECT_EQ(Library_RegisterBuiltin("novectors.library", 1, 0, nullptr, 3), nullptr);
}

TEST(LibraryBuiltin, OpenCountFollowsOpensAndCloses)
{
    ASSERT_NE(builtin(), nullptr);
    Library *a = OpenLibrary("loadertest.library", 0);
    // Version 5 satisfies both 0 and 1, so the second open returns the same pointer and only
    // raises the count.
    Library *b = OpenLibrary("loadertest.library", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->openCount, 2);
    CloseLibrary(b);
    EXPECT_EQ(a->openCount, 1);
    CloseLibrary(a);
    // Reading through the pointer after the last close works only for a built-in; a shared object
    // is unloaded at that point.
    EXPECT_EQ(a->openCount, 0);
    // A built-in stays registered after its last close.
    Library *again = OpenLibrary("loadertest.library", 0);
    EXPECT_EQ(again, a);
    CloseLibrary(again);
    // Closing null must be harmless, so callers can close the result of a failed open.
    CloseLibrary(nullptr);
}

// A valid offset is -30 or lower in steps of 6, and its slot is (-offset - 30) / 6. For -42 that
// is 12 / 6 = 2, the third function; -48 gives 3, one past a table of three.
TEST(LibraryVector, MapsNegativeOffsetsOntoSlots)
{
    struct Case {
        LONG offset;
        LONG expected;  // the function's answer, 0 for no function
    };
    // The last offset is the lowest 32-bit value, which has no positive counterpart in 32 bits, so
    // a lookup that simply negates it would overflow.
    const Case cases[] = {
        {-30, 1}, {-36, 2}, {-42, 3},
        {-48, 0},                      // past the table
        {-24, 0}, {0, 0}, {30, 0},     // not below the first vector
        {-31, 0}, {-33, 0}, {-40, 0},  // not on the step
        {-2147483647 - 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        auto function = Library_VectorAs<LONG (*)()>(builtin(), c.offset);
        if (c.expected) {
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function(), c.expected);
        } else {
            EXPECT_EQ(function, nullptr);
        }
    }
    EXPECT_EQ(Library_Vector(nullptr, -30), nullptr);
}

TEST(LibraryShared, LoadsByPathAndCallsVectors)
{
    const std::string path = testlibs + "/TestPlugin.so";
    // Asks for exactly the plug-in's version, the highest request that can succeed.
    Library *library = OpenLibrary(path.c_str(), 19);
    ASSERT_NE(library, nullptr) << Library_ErrorText();
    // The name comes from the table inside the object, not from the file name.
    EXPECT_STREQ(library->name, "testplugin.library");
    EXPECT_EQ(library->version, 19);
    EXPECT_EQ(library->revision, 2);
    EXPECT_EQ(library->openCount, 1);

    // The template argument must repeat the function's true signature, since the plug-in's table
    // stores its entries cast to one common type.
    auto add = Library_VectorAs<LONG (*)(LONG, LONG)>(library, -30);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_EQ(add(-5, 3), -2);
    auto greeting = Library_VectorAs<CONST_STRPTR (*)()>(library, -36);
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting(), "hello from the test plug-in");
    EXPECT_EQ(Library_Vector(library, -48), nullptr);
    CloseLibrary(library);
}

TEST(LibraryShared, VersionTooNewFails)
{
    const std::string path = testlibs + "/TestPlugin.so";
    EXPECT_EQ(OpenLibrary(path.c_str(), 20), nullptr);
    // The text names the version that was found, 19, rather than the 20 that was asked for.
    EXPECT_NE(std::strstr(Library_ErrorText(), "version 19"), nullptr) << Library_ErrorText();

    // Also when the object is loaded already: the open count stays.
    Library *loaded = OpenLibrary(path.c_str(), 19);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(OpenLibrary(path.c_str(), 20), nullptr);
    EXPECT_NE(std::strstr(Library_ErrorText(), "version 19"), nullptr) << Library_ErrorText();
    EXPECT_EQ(loaded->openCount, 1);
    CloseLibrary(loaded);
}

TEST(LibraryShared, SecondOpenSharesTheLoadAndLastCloseUnloads)
{
    const std::string path = testlibs + "/TestPlugin.so";
    // The extra "/." gives another string for the same file, so sharing cannot rest on comparing
    // path texts.
    const std::string other_spelling = testlibs + "/./TestPlugin.so";
    Library *a = OpenLibrary(path.c_str(), 0);
    ASSERT_NE(a, nullptr) << Library_ErrorText();
    Library *b = OpenLibrary(other_spelling.c_str(), 0);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->openCount, 2);

    auto count = Library_VectorAs<LONG (*)()>(a, -42);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 2);  // one load, one state
    CloseLibrary(b);
    EXPECT_EQ(a->openCount, 1);
    EXPECT_EQ(count(), 3);  // still loaded
    // From here on neither a nor count may be used, because the last close unloads the code and
    // data behind them.
    CloseLibrary(a);

    // Unloaded at the last close: a new open starts with fresh state.
    Library *c = OpenLibrary(path.c_str(), 0);
    ASSERT_NE(c, nullptr);
    auto fresh = Library_VectorAs<LONG (*)()>(c, -42);
    EXPECT_EQ(fresh(), 1);
    CloseLibrary(c);
}

TEST(LibraryShared, ConcurrentOpensShareOneLoad)
{
    const std::string path = testlibs + "/TestPlugin.so";
    constexpr int threads = 8;
    std::vector<Library *> opened(threads, nullptr);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; i++)
        workers.emplace_back([&, i] { opened[i] = OpenLibrary(path.c_str(), 0); });
    for (auto &worker : workers)
        worker.join();
    ASSERT_NE(opened[0], nullptr);
    for (Library *library : opened)
        EXPECT_EQ(library, opened[0]);
    // Eight opens must give a count of 8; a lost increment or a second load would show here or in
    // the comparison above.
    EXPECT_EQ(opened[0]->openCount, threads);
    for (Library *library : opened)
        CloseLibrary(library);
}

TEST(LibraryShared, PathsWithAnAssign)
{
    ASSERT_TRUE(Dos_SetAssign("LOADERTEST", testlibs.c_str()));
    Library *by_assign = OpenLibrary("LOADERTEST:TestPlugin.so", 19);
    ASSERT_NE(by_assign, nullptr) << Library_ErrorText();
    const std::string path = testlibs + "/TestPlugin.so";
    Library *by_path = OpenLibrary(path.c_str(), 0);
    EXPECT_EQ(by_assign, by_path);  // the same file, one load
    CloseLibrary(by_path);
    CloseLibrary(by_assign);

    // Cleared first so that the error read below must come from this open.
    SetIoErr(0);
    EXPECT_EQ(OpenLibrary("NOSUCHASSIGN:TestPlugin.so", 0), nullptr);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_STRNE(Library_ErrorText(), "");
    Dos_SetAssign("LOADERTEST", nullptr);
}

// Gives each failure test a fresh temporary directory holding one text file with a library's name,
// for the case where the file exists but cannot be loaded.
class LibrarySharedFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/librarytestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        FILE *file = std::fopen((dir + "/text.library").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("this is not a shared object\n", file);
        std::fclose(file);
    }
    void TearDown() override
    {
        // The file goes first because a directory can only be removed when it is empty.
        std::remove((dir + "/text.library").c_str());
        std::remove(dir.c_str());
    }
    std::string dir;
};

TEST_F(LibrarySharedFailure, FailsCleanlyWithAnErrorText)
{
    struct Case {
        std::string path;
        const char *text;  // part of the error text
        LONG error;        // IoErr afterwards
    };
    // The cases fail at successive stages: no file, a directory, a file dlopen rejects, an object
    // without the entry function, and an entry that returns a null table. The last three share one
    // IoErr code and are told apart by the text.
    const Case cases[] = {
        {dir + "/missing.library", "No such file", ERROR_OBJECT_NOT_FOUND},
        {dir, "not a regular file", ERROR_OBJECT_WRONG_TYPE},
        {dir + "/text.library", "text.library", ERROR_FILE_NOT_OBJECT},  // dlopen's own text names the file
        {testlibs + "/NoEntryPlugin.so", "not a library", ERROR_FILE_NOT_OBJECT},
        {testlibs + "/RefusingPlugin.so", "refused", ERROR_FILE_NOT_OBJECT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        SetIoErr(0);
        EXPECT_EQ(OpenLibrary(c.path.c_str(), 0), nullptr);
        EXPECT_NE(std::strstr(Library_ErrorText(), c.text), nullptr) << Library_ErrorText();
        EXPECT_EQ(IoErr(), c.error);
    }
}

TEST(LibraryError, TextBelongsToTheThread)
{
    ASSERT_NE(builtin(), nullptr);
    EXPECT_EQ(OpenLibrary("nothing-here.library", 0), nullptr);
    std::string other;
    // This thread has had no failed open of its own, so it must read an empty text even though the
    // main thread's is set.
    std::thread([&] { other = Library_ErrorText(); }).join();
    EXPECT_EQ(other, "");
    EXPECT_STRNE(Library_ErrorText(), "");
    // A successful open clears the text left by the failure above.
    Library *library = OpenLibrary("loadertest.library", 0);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(Library_ErrorText(), "");
    CloseLibrary(library);
}

}  // namespace
