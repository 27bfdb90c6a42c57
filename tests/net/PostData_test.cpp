/*
 * Tests the numbered store for request bodies, the marker that carries such a number at the end of
 * a URL, and the memory for form field values. PostData_Store hands out a number, and
 * PostData_Fetch turns it back into the bytes, their length and a flag. Both fixtures open the
 * store before a test and clean it up afterwards, so body numbers begin at 1 in each test and can
 * be written as constants. The marker tests only build and parse strings and run without
 * FormStore_Init.
 */
#include "net/PostData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "net/FormMemory.h"
#include "net/FormStore.h"

namespace {

class PostDataTest : public ::testing::Test {
protected:
    void SetUp() override { FormStore_Init(); }
    void TearDown() override { FormStore_Cleanup(); }
};

// The second body equals the first and still gets a new number: equal bodies are not merged. An
// empty body with length 0 takes a number as well.
TEST_F(PostDataTest, NumbersStartAtOneAndAreNeverReused)
{
    EXPECT_EQ(PostData_Store("a=1", -1, FALSE), 1u);
    EXPECT_EQ(PostData_Store("a=1", -1, FALSE), 2u);
    EXPECT_EQ(PostData_Store("", 0, TRUE), 3u);
}

TEST_F(PostDataTest, FetchGivesTheBytesLengthAndFlag)
{
    const char multipart[] = "--X\r\nbin\0ary\r\n--X--\r\n";
    ULONG textNumber = PostData_Store("name=J%C3+Doe", -1, FALSE);
    // The body has a zero in the middle, so -1 would not do here. sizeof counts 22 with the
    // literal's own terminator, so 21 is passed.
    ULONG binNumber = PostData_Store(multipart, LONG(sizeof multipart - 1), TRUE);
    ULONG length = 0;
    // Starts as the opposite of the stored flag, so the FALSE expected below must come from the
    // fetch.
    BOOL flag = TRUE;
    const UBYTE *bytes = PostData_Fetch(textNumber, &length, &flag);
    ASSERT_NE(bytes, nullptr);
    // A text with a negative length keeps exactly its characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), length), "name=J%C3+Doe");
    EXPECT_EQ(flag, FALSE);
    EXPECT_EQ(bytes[length], 0);
    bytes = PostData_Fetch(binNumber, &length, &flag);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, sizeof multipart - 1);
    EXPECT_EQ(memcmp(bytes, multipart, length), 0);
    EXPECT_EQ(flag, TRUE);
    // The OR is zero only if all three bytes are: a body is followed by at least three zeros that
    // its length does not count.
    EXPECT_EQ(bytes[length] | bytes[length + 1] | bytes[length + 2], 0);
}

TEST_F(PostDataTest, FetchOfUnknownNumbersLeavesTheOutputsAlone)
{
    ASSERT_EQ(PostData_Store("x", -1, FALSE), 1u);
    // 0 is what a refused store returns, 2 is the next number not yet given out, and the last is
    // the largest 32-bit value.
    for (ULONG number : {0u, 2u, 0xFFFFFFFFu}) {
        ULONG length = 77;
        BOOL flag = 5;
        EXPECT_EQ(PostData_Fetch(number, &length, &flag), nullptr) << number;
        EXPECT_EQ(length, 77u);
        EXPECT_EQ(flag, 5);
    }
    EXPECT_NE(PostData_Fetch(1, nullptr, nullptr), nullptr);
}

TEST_F(PostDataTest, BadBodiesAreRefused)
{
    // A null body with a positive length gets 0 and uses up no number, since the next store still
    // returns 1.
    EXPECT_EQ(PostData_Store(nullptr, 4, FALSE), 0u);
    EXPECT_EQ(PostData_Store(nullptr, -1, FALSE), 1u);  // the empty text
    ULONG length = 9;
    ASSERT_NE(PostData_Fetch(1, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(PostDataTest, FetchesFromAnotherTaskWhileBodiesAreStored)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread fetcher([&] {
        for (int round = 0; round < 200000 && !stop; round++) {
            ULONG length = 0;
            // Walks the numbers 1 to 64 again and again. A null answer only means that the body is
            // not stored yet; a body that is found must be complete.
            const UBYTE *bytes = PostData_Fetch(ULONG(round % 64) + 1, &length, nullptr);
            if (bytes && (length != 4 || memcmp(bytes, "body", 4) != 0))
                wrong++;
        }
    });
    for (int n = 0; n < 64; n++)
        EXPECT_EQ(PostData_Store("body", 4, FALSE), ULONG(n + 1));
    // The fetcher uses stop and wrong by reference and reads the store, so it must be joined
    // before this function returns and TearDown cleans up.
    stop = true;
    fetcher.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PostDataMarker, BuildsAndFindsTheMarker)
{
    std::string url = PostData_MarkerURL("http://h/cgi?a=1", 12);
    EXPECT_EQ(url, "http://h/cgi?a=1?{12}\xBF");
    ULONG number = 0;
    size_t start = 0;
    // start is the offset of the marker's own "?", here 16, not that of the query's "?" at 12.
    // Cutting there gives back the URL as it was.
    ASSERT_TRUE(PostData_FindMarker(url.c_str(), &number, &start));
    EXPECT_EQ(number, 12u);
    EXPECT_EQ(url.substr(0, start), "http://h/cgi?a=1");
    EXPECT_EQ(PostData_MarkerURL(nullptr, 1), "?{1}\xBF");
}

TEST(PostDataMarker, OnlyAnExactMarkerAtTheEndCounts)
{
    struct Case {
        const char *url;
        bool marker;
        ULONG number;
    } cases[] = {
        {"http://h/?{1}\xBF", true, 1},
        {"http://h/?{4294967295}\xBF", true, 4294967295u},
        {"http://h/?{0}\xBF", true, 0},
        {"http://h/?{4294967296}\xBF", false, 0},   // past 32 bits
        {"http://h/?{1}", false, 0},                // no 0xBF
        {"http://h/?{}\xBF", false, 0},             // no digits
        {"http://h/?{1x}\xBF", false, 0},
        {"http://h/?{1}\xBFx", false, 0},           // text after it
        {"http://h/?{1}\xBF?q", false, 0},          // not the last "?"
        {"http://h/{1}\xBF", false, 0},             // no "?"
        {"http://h/?+{1}\xBF", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        // A URL without a marker must leave number at 99, so a failed parse cannot pass for a body
        // number.
        ULONG number = 99;
        size_t start = 99;
        EXPECT_EQ(bool(PostData_FindMarker(c.url, &number, &start)), c.marker) << c.url;
        if (c.marker)
            EXPECT_EQ(number, c.number) << c.url;
        else
            EXPECT_EQ(number, 99u) << c.url;
    }
    EXPECT_FALSE(PostData_FindMarker(nullptr, nullptr, nullptr));
}

class FormMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { FormStore_Init(); }
    void TearDown() override { FormStore_Cleanup(); }
};

TEST_F(FormMemoryTest, StoringTheSameFieldAgainKeepsTheLastValue)
{
    ASSERT_TRUE(FormMemory_Store("http://h/p", 3, 1, "first", -1));
    ASSERT_TRUE(FormMemory_Store("http://h/p", 3, 1, "second", -1));
    ULONG length = 0;
    auto *value = static_cast<const char *>(FormMemory_Lookup("http://h/p", 3, 1, &length));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(length, 7u);  // the text with its zero
    EXPECT_STREQ(value, "second");
}

// The second argument is the element and the third the form; together with the page URL they make
// the key. Changing one of the three must miss.
TEST_F(FormMemoryTest, ARadioStateIsFourBytesUnderItsNumbers)
{
    LONG selected = 1;
    ASSERT_TRUE(FormMemory_Store("http://h/p", 2, 0, &selected, 4));
    ULONG length = 0;
    const void *value = FormMemory_Lookup("http://h/p", 2, 0, &length);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(length, 4u);
    LONG got = 0;
    memcpy(&got, value, 4);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(FormMemory_Lookup("http://h/p", 2, 1, nullptr), nullptr);  // another form
    EXPECT_EQ(FormMemory_Lookup("http://h/p", 1, 0, nullptr), nullptr);  // another element
    EXPECT_EQ(FormMemory_Lookup("http://h/q", 2, 0, nullptr), nullptr);  // another page
}

TEST_F(FormMemoryTest, PagesSharingALongPrefixKeepTheirOwnValues)
{
    // Both URLs are 310 characters long and differ only in the last one, so a key cut short would
    // give page two the value of page one.
    std::string base = "http://h/" + std::string(300, 'a');
    std::string one = base + "1";
    std::string two = base + "2";
    ASSERT_TRUE(FormMemory_Store(one.c_str(), 0, 0, "secret", -1));
    EXPECT_EQ(FormMemory_Lookup(two.c_str(), 0, 0, nullptr), nullptr);
    ASSERT_TRUE(FormMemory_Store(two.c_str(), 0, 0, "other", -1));
    EXPECT_STREQ(static_cast<const char *>(FormMemory_Lookup(one.c_str(), 0, 0, nullptr)), "secret");
}

TEST_F(FormMemoryTest, BadArgumentsStoreNothing)
{
    EXPECT_FALSE(FormMemory_Store(nullptr, 0, 0, "x", -1));
    EXPECT_FALSE(FormMemory_Store("http://h/", 0, 0, nullptr, 3));
    EXPECT_EQ(FormMemory_Lookup("http://h/", 0, 0, nullptr), nullptr);
    EXPECT_EQ(FormMemory_Lookup(nullptr, 0, 0, nullptr), nullptr);
    ULONG length = 5;
    // Null with length 0 is a valid empty value. The lookup then returns a pointer and length 0,
    // which keeps it apart from the null for "nothing stored".
    ASSERT_TRUE(FormMemory_Store("http://h/", 0, 0, nullptr, 0));
    EXPECT_NE(FormMemory_Lookup("http://h/", 0, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

}  // namespace
