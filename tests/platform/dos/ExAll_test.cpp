/*
 * Checks directory scans through ExAll: complete listings, pattern matching, buffers too small for
 * the whole directory, unaligned buffers, wrong lock types and scans given up early. The fixture
 * fills a private directory with five entries. A scan needs a directory lock and a control block
 * that stays the same from call to call; each call fills the buffer with a linked chain of
 * eac_Entries records. A scan left unfinished is closed by ExAllEnd or by freeing the control
 * block.
 */
#include "platform/dos/ExAll.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Pattern.h"

namespace {

void put(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// The names differ in case, one file is empty, and a directory and a symbolic link are included,
// so a scan that drops a kind of entry gives the wrong list.
class ExAllTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        put(dir / "a.html", "hello");
        put(dir / "B.HTML", "12345678");
        put(dir / "notes.txt", "");
        mkdir((dir / "sub").c_str(), 0755);
        symlink("a.html", (dir / "link").c_str());
    }
    DosTestDir dir;
};

// Runs a whole scan and returns the names sorted, because the directory order is not fixed. A null
// pattern lists everything; calls, if given, receives the number of buffers processed.
std::vector<std::string> scan(BPTR lock, LONG size, LONG type, const char *pattern, int *calls = nullptr)
{
    std::vector<std::string> names;
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    char token[64];
    if (pattern) {
        ParsePatternNoCase(pattern, token, sizeof token);
        // The control block keeps a pointer to token, so token must live until the scan is over.
        control->eac_MatchString = token;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    BOOL more;
    int n = 0;
    do {
        more = ExAll(lock, buffer.data(), size, type, control);
        // FALSE has two meanings. With ERROR_NO_MORE_ENTRIES it is the normal end and the buffer
        // may still hold records; with another error the buffer is not read.
        if (!more && IoErr() != ERROR_NO_MORE_ENTRIES)
            break;
        auto *record = Dos_ExAllFirst(buffer.data());
        for (ULONG i = 0; i < control->eac_Entries; ++i, record = record->ed_Next)
            names.push_back(record->ed_Name);
        ++n;
    } while (more && n < 1000);
    if (calls)
        *calls = n;
    FreeDosObject(DOS_EXALLCONTROL, control);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ExAllTest, ExAllWithAPatternAndASmallBuffer)
{
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    ASSERT_TRUE(lock);
    EXPECT_EQ(scan(lock, 2048, ED_NAME, nullptr),
              (std::vector<std::string>{"B.HTML", "a.html", "link", "notes.txt", "sub"}));
    // The lower-case pattern also finds "B.HTML". It sorts first because upper-case letters
    // precede lower-case ones in ASCII.
    EXPECT_EQ(scan(lock, 2048, ED_DATE, "#?.html"), (std::vector<std::string>{"B.HTML", "a.html"}));
    int calls = 0;
    EXPECT_EQ(scan(lock, 120, ED_COMMENT, nullptr, &calls).size(), 5u);
    EXPECT_GT(calls, 2);  // only about one record fits each time

    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    char tiny[16];
    // 16 bytes cannot hold even one record. The call must report an error, as TRUE with no entries
    // would keep a caller looping.
    EXPECT_FALSE(ExAll(lock, tiny, sizeof tiny, ED_NAME, control));
    EXPECT_EQ(IoErr(), ERROR_NO_FREE_STORE);
    FreeDosObject(DOS_EXALLCONTROL, control);

    // Types, sizes and dates of one record.
    control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    char token[32];
    ParsePatternNoCase("b.html", token, sizeof token);
    control->eac_MatchString = token;
    std::vector<char> buffer(1024);
    ExAll(lock, buffer.data(), 1024, ED_DATE, control);
    ASSERT_EQ(control->eac_Entries, 1u);
    auto *record = Dos_ExAllFirst(buffer.data());
    // "B.HTML" was written with 8 bytes; the negative type marks a file.
    EXPECT_EQ(record->ed_Size, 8u);
    EXPECT_LT(record->ed_Type, 0);
    DateStamp now;
    Dos_DateStampNow(&now);
    // A day of slack covers midnight passing between creating the file and reading the clock.
    EXPECT_LE(std::abs(static_cast<long>(record->ed_Days) - now.ds_Days), 1);
    // A single call does not prove the scan finished, so it is ended explicitly before the control
    // block is freed.
    ExAllEnd(lock, buffer.data(), 1024, ED_DATE, control);
    FreeDosObject(DOS_EXALLCONTROL, control);

    BPTR fileLock = Lock((dir / "a.html").c_str(), SHARED_LOCK);
    control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    EXPECT_FALSE(ExAll(fileLock, buffer.data(), 1024, ED_NAME, control));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE);
    FreeDosObject(DOS_EXALLCONTROL, control);
    UnLock(fileLock);
    UnLock(lock);
}

TEST_F(ExAllTest, AnUnalignedBufferStillHoldsAlignedRecords)
{
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    std::vector<char> storage(2049);
    // One spare byte in storage makes room for the shift; the assertion below confirms that the
    // start is really unaligned.
    char *buffer = storage.data() + 1;  // deliberately off the 8-byte grid
    ASSERT_NE(reinterpret_cast<uintptr_t>(buffer) % 8, 0u);
    std::vector<std::string> names;
    BOOL more;
    int calls = 0;
    do {
        more = ExAll(lock, buffer, 2048, ED_COMMENT, control);
        // The first record may start after the beginning of the buffer, so it must be found with
        // Dos_ExAllFirst and not by casting the buffer.
        ExAllData *record = Dos_ExAllFirst(buffer);
        for (ULONG i = 0; i < control->eac_Entries; ++i, record = record->ed_Next) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 8, 0u);
            names.push_back(record->ed_Name);
        }
    } while (more && ++calls < 100);
    EXPECT_EQ(names.size(), 5u);
    FreeDosObject(DOS_EXALLCONTROL, control);
    UnLock(lock);
}

TEST_F(ExAllTest, AScanEndedEarlyAndAbandonedScansLeakNothing)
{
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    std::vector<char> buffer(120);
    // 120 bytes cannot take all five entries, so TRUE here means the scan is still open.
    EXPECT_TRUE(ExAll(lock, buffer.data(), 120, ED_NAME, control));
    ExAllEnd(lock, buffer.data(), 120, ED_NAME, control);
    // A key of 0 marks a control block with no scan in progress, so the next call can start anew
    // with the same block.
    EXPECT_EQ(control->eac_LastKey, 0u);
    EXPECT_TRUE(ExAll(lock, buffer.data(), 120, ED_NAME, control));
    FreeDosObject(DOS_EXALLCONTROL, control);  // closes the open scan
    UnLock(lock);
}

}  // namespace
