/*
 * Sets, reads and deletes variables through SetVar, GetVar and DeleteVar, and checks where they
 * live: in files under ENV:, in a local set, or in the process environment. The fixture redirects
 * the ENV assign before each test and puts it back afterwards, so the variable files stay inside
 * the test directory.
 */
#include "platform/dos/Var.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/Path.h"

namespace {

// Points ENV: at a private directory for one test.
class VarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // The old target must be saved before the assign is changed, as TearDown restores it from
        // here.
        ASSERT_TRUE(Dos_GetAssign("ENV", oldEnv));
        envDir = dir / "env";
        ASSERT_TRUE(Dos_SetAssign("ENV", envDir.c_str()));
    }
    void TearDown() override { Dos_SetAssign("ENV", oldEnv.c_str()); }

    // Builds the string from the returned length, not up to a zero byte, so binary values stay
    // whole. Values that do not fit the 64 bytes come back cut.
    std::string get(const char *name, ULONG flags = 0)
    {
        char buffer[64];
        LONG n = GetVar(name, buffer, sizeof buffer, flags);
        if (n < 0)
            return "<unset>";
        return std::string(buffer, static_cast<size_t>(n));
    }

    DosTestDir dir;
    std::string oldEnv, envDir;
};

TEST_F(VarTest, GlobalVariablesAreFilesUnderEnv)
{
    EXPECT_EQ(get("MIME.prefs"), "<unset>");
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // A size of -1 takes the text up to its terminating zero. The slash in the name makes a
    // subdirectory, which SetVar has to create.
    ASSERT_TRUE(SetVar("ZELMO/DV2_LASTUSEDDIR", "Work:Mail", -1, 0));
    EXPECT_EQ(get("ZELMO/DV2_LASTUSEDDIR"), "Work:Mail");
    struct stat st;
    ASSERT_EQ(stat((envDir + "/ZELMO/DV2_LASTUSEDDIR").c_str(), &st), 0);
    // Only the owner may read or write the file, and only the owner may enter its directory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((envDir + "/ZELMO").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(SetVar("ZELMO/DV2_LASTUSEDDIR", "Other", -1, GVF_GLOBAL_ONLY));
    EXPECT_EQ(get("ZELMO/DV2_LASTUSEDDIR", GVF_GLOBAL_ONLY), "Other");
    EXPECT_EQ(get("ZELMO/DV2_LASTUSEDDIR", GVF_LOCAL_ONLY), "<unset>");
    EXPECT_TRUE(DeleteVar("ZELMO/DV2_LASTUSEDDIR", 0));
    EXPECT_EQ(get("ZELMO/DV2_LASTUSEDDIR"), "<unset>");
    EXPECT_FALSE(DeleteVar("ZELMO/DV2_LASTUSEDDIR", 0));
}

TEST_F(VarTest, ValuesStopAtNewlinesAndAreCutToTheBuffer)
{
    ASSERT_TRUE(SetVar("Two", "first\nsecond", -1, 0));
    EXPECT_EQ(get("Two"), "first");
    // The whole value is stored; only a read without GVF_BINARY_VAR stops at the newline.
    EXPECT_EQ(get("Two", GVF_BINARY_VAR), "first\nsecond");
    ASSERT_TRUE(SetVar("Long", "0123456789", -1, 0));
    char small[5];
    // Five bytes hold four characters and the terminating zero. The return value counts what was
    // copied, so only IoErr shows that the value was cut.
    EXPECT_EQ(GetVar("Long", small, sizeof small, 0), 4);
    EXPECT_STREQ(small, "0123");
    EXPECT_EQ(IoErr(), 10);  // the full length
    char exact[4];
    // Without a terminating zero all four bytes carry data, so the buffer must not be read as a C
    // string.
    EXPECT_EQ(GetVar("Long", exact, sizeof exact, GVF_DONT_NULL_TERM), 4);
    EXPECT_EQ(std::string(exact, 4), "0123");
    // The explicit size is needed, since -1 would end the value at the zero byte after "ab".
    ASSERT_TRUE(SetVar("Bytes", "ab\0cd", 5, 0));
    char bytes[8];
    EXPECT_EQ(GetVar("Bytes", bytes, sizeof bytes, GVF_BINARY_VAR), 5);
    EXPECT_EQ(std::string(bytes, 5), std::string("ab\0cd", 5));
}

TEST_F(VarTest, LocalVariablesAndTheEnvironmentComeFirst)
{
    ASSERT_TRUE(SetVar("Shadow", "global", -1, 0));
    ASSERT_TRUE(SetVar("Shadow", "local", -1, GVF_LOCAL_ONLY));
    EXPECT_EQ(get("Shadow"), "local");
    EXPECT_EQ(get("Shadow", GVF_GLOBAL_ONLY), "global");
    // Deletes just the local value, which uncovers the global one beneath it.
    EXPECT_TRUE(DeleteVar("Shadow", GVF_LOCAL_ONLY));
    EXPECT_EQ(get("Shadow"), "global");

    // TREVANEDIR and friends set in the shell.
    setenv("TREVANE_TEST_VAR", "/opt/trevane", 1);
    EXPECT_EQ(get("TREVANE_TEST_VAR"), "/opt/trevane");
    EXPECT_EQ(get("TREVANE_TEST_VAR", GVF_GLOBAL_ONLY), "<unset>");
    // The environment belongs to the whole process, so the variable would otherwise remain for
    // later tests.
    unsetenv("TREVANE_TEST_VAR");
}

TEST_F(VarTest, NamesThatLeaveEnvAreRefused)
{
    // Refused are empty names, empty parts, "." and ".." parts, a leading slash and a colon.
    // Reading such a name must fail just as writing it does.
    for (const char *name : {"", "../x", "a/../b", "/etc/passwd", "a//b", "x:y", "./a"}) {
        EXPECT_FALSE(SetVar(name, "v", -1, 0)) << name;
        EXPECT_EQ(IoErr(), ERROR_BAD_NAME) << name;
        char buffer[8];
        EXPECT_EQ(GetVar(name, buffer, sizeof buffer, 0), -1) << name;
    }
}

}  // namespace
