// Keeping a damaged file aside: the first free ".damaged" name, never one
// that exists, one error-log entry and one line on standard error, and a
// file that cannot be moved left in place with the reason told.

#include "core/DamagedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ErrorLog.h"

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> logged()
{
    std::vector<std::string> messages;
    ErrorLog_Obtain();
    for (ErrorLogEntry *e = ErrorLog_First(); e; e = ErrorLog_Next(e))
        messages.push_back(std::to_string(e->ele_Type) + "/" + std::to_string(e->ele_Level) + " " +
                           (e->ele_Message ? e->ele_Message : ""));
    ErrorLog_Release();
    return messages;
}

class DamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/damaged_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/Cookies.1";
        ErrorLog_Clear();
    }
    void TearDown() override
    {
        ErrorLog_Clear();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_, path_;
};

TEST_F(DamagedFileTest, TheFirstFreeNameIsTakenAndNoneIsReplaced)
{
    write_file(path_ + ".damaged", "older");
    write_file(path_ + ".damaged.1", "older still");
    write_file(path_, "noise");
    testing::internal::CaptureStderr();
    std::string kept = DamagedFile_KeepAside(path_.c_str(), ERRORLOG_TYPE_CACHE, "12 cookies were loaded");
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(kept, path_ + ".damaged.2");
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(read_file(path_ + ".damaged.2"), "noise");
    EXPECT_EQ(read_file(path_ + ".damaged"), "older");
    EXPECT_EQ(read_file(path_ + ".damaged.1"), "older still");
    std::string message = path_ + " is damaged: 12 cookies were loaded; it was kept as " + kept;
    EXPECT_EQ(logged(), (std::vector<std::string>{"5/1 " + message}));
    EXPECT_EQ(err, message + "\n");
}

// A file that is gone by now (or cannot be renamed) is told all the same.
TEST_F(DamagedFileTest, AFileThatCannotMoveIsToldWithTheReason)
{
    std::string gone = dir_ + "/gone/Cookies.1";
    testing::internal::CaptureStderr();
    EXPECT_EQ(DamagedFile_KeepAside(gone.c_str(), ERRORLOG_TYPE_INTERNAL, "what"), "");
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> messages = logged();
    ASSERT_EQ(messages.size(), 1u);
    std::string start = gone + " is damaged: what; it could not be kept aside (";
    EXPECT_EQ(messages[0].rfind("3/1 " + start, 0), 0u) << messages[0];
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
}

}  // namespace
