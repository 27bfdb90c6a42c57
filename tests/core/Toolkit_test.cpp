// The session with the support library: opening, the bases it hands
// back, the program name, and closing (also twice, and without opening).

#include "core/Toolkit.h"

#include <gtest/gtest.h>

#include "platform/intuition/Intuition.h"
#include "platform/toolkit/Toolkit.h"

namespace {

TEST(ToolkitSession, OpensAndClosesWithIntuition)
{
    ASSERT_FALSE(Intuition_IsOpen());
    Toolkit_Close();  // safe before any open
    EXPECT_EQ(Toolkit_Base(), nullptr);

    ASSERT_TRUE(Toolkit_Open());
    EXPECT_TRUE(Intuition_IsOpen());
    Library *base = Toolkit_Base();
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->name, TOOLKIT_LIBRARY_NAME);
    for (ULONG i = 0; i < TOOLKIT_BASE_COUNT; i++)
        EXPECT_NE(Toolkit_SessionBase(i), 0u) << i;
    EXPECT_EQ(Toolkit_SessionBase(TOOLKIT_BASE_COUNT), 0u);
    const LONG opens = base->openCount;
    EXPECT_TRUE(Toolkit_Open());  // already running: nothing more is opened
    EXPECT_EQ(base->openCount, opens);

    Toolkit_StoreProgramName(nullptr);
    Toolkit_SetProgramName();
    EXPECT_EQ(Toolkit_GetProgramName(), "Trevane");

    Toolkit_Close();
    EXPECT_EQ(Toolkit_Base(), nullptr);
    EXPECT_EQ(Toolkit_SessionBase(TOOLKIT_BASE_GRAPHICS), 0u);
    EXPECT_FALSE(Intuition_IsOpen());
    EXPECT_EQ(base->openCount, opens - 1);
    Toolkit_Close();  // a second close does nothing

    Toolkit_StoreProgramName(nullptr);
    Toolkit_SetProgramName();  // outside the session: nothing is handed over
    EXPECT_EQ(Toolkit_GetProgramName(), "");
}

TEST(ToolkitSession, TheLibrariesByIndexAreOpenWhileTheSessionRuns)
{
    ASSERT_TRUE(Toolkit_Open());
    // Each library by index counts one open of ours.
    const char *names[] = {"datatypes.library", "toolkit_index9.library", "icon.library", "iffparse.library",
                           "rexxsyslib.library"};
    LONG during[5];
    for (int i = 0; i < 5; i++) {
        Library *library = OpenLibrary(names[i], 0);
        ASSERT_NE(library, nullptr) << names[i];
        during[i] = library->openCount;
        CloseLibrary(library);
    }
    Toolkit_Close();
    for (int i = 0; i < 5; i++) {
        Library *library = OpenLibrary(names[i], 0);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->openCount, during[i] - 1) << names[i];
        CloseLibrary(library);
    }
}

TEST(ToolkitSession, IntuitionOpenedBeforeStaysOpen)
{
    ASSERT_TRUE(Intuition_Open());
    ASSERT_TRUE(Toolkit_Open());
    Toolkit_Close();
    EXPECT_TRUE(Intuition_IsOpen());
    Intuition_Close();
}

}  // namespace
