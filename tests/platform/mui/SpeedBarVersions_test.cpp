// The outside classes report at least the versions the program requires at
// start-up, and the ones it only uses can be made.

#include <gtest/gtest.h>

#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Each class is made once with no attributes just to read its version; the object is disposed
// before the next row.
TEST(OutsideVersions, RequiredClassesAreNewEnough)
{
    struct Required {
        const char *name;
        ULONG version;
        ULONG revision;
    };
    const Required required[] = {
        {"Inkline.mcc", 28, 0},       {"Inklinescroll.mcc", 28, 0}, {"SpeedBar.mcc", 11, 5},   {"SpeedButton.mcc", 11, 0},
        {"TearOffPanel.mcc", 13, 5},  {"TearOffBay.mcc", 13, 5}, {"Popplaceholder.mcc", 14, 5},
    };
    for (const Required &r : required) {
        SCOPED_TRACE(r.name);
        Object *obj = MUI_NewObject(r.name, TAG_DONE);
        // A class that can't be made ends the whole test here, so later rows go unchecked; the
        // next test uses EXPECT and carries on.
        ASSERT_NE(obj, nullptr);
        IPTR version = 0, revision = 0;
        GetAttr(MUIA_Version, obj, &version);
        GetAttr(MUIA_Revision, obj, &revision);
        // The revision counts only when the versions are equal: for a required 11.5, 11.4 fails
        // while 11.5 and 12.0 pass.
        EXPECT_TRUE(version > r.version || (version == r.version && revision >= r.revision))
            << version << "." << revision;
        MUI_DisposeObject(obj);
    }
}

TEST(OutsideVersions, UsedClassesCanBeMade)
{
    for (const char *name : {"NList.mcc", "Listtree.mcc", "Busy.mcc", "Pophotkey.mcc"}) {
        SCOPED_TRACE(name);
        Object *obj = MUI_NewObject(name, TAG_DONE);
        EXPECT_NE(obj, nullptr);
        if (obj)
            MUI_DisposeObject(obj);
    }
}

}  // namespace
