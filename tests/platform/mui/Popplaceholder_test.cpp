// Popplaceholder.mcc: rows split at the bar into two columns; choosing a
// row inserts its text at the field's cursor; a row that would not fit the
// field's length is refused; the field's contents through the object.

#include "platform/mui/PopplaceholderClass.h"

#include <gtest/gtest.h>

#include "platform/mui/MUIIdentifiers.h"

namespace {

std::string contents(Object *obj)
{
    IPTR value = 0;
    GetAttr(MUIA_String_Contents, obj, &value);
    return value ? reinterpret_cast<const char *>(value) : "(null)";
}

TEST(Popplaceholder, ChoosingARowInsertsItsTextAtTheCursor)
{
    CONST_STRPTR rows[] = {"%h|host", "%p|port number", "*, |All", nullptr};
    Object *field = MUI_NewObject("Popplaceholder.mcc", MUIA_Popplaceholder_Array, reinterpret_cast<IPTR>(rows),
                                  MUIA_String_MaxLen, 12, MUIA_String_Contents, reinterpret_cast<IPTR>("telnet "),
                                  TAG_DONE);
    ASSERT_NE(field, nullptr);
    IPTR string = 0;
    GetAttr(MUIA_Popplaceholder_StringObject, field, &string);
    ASSERT_NE(string, 0u);
    SetAttrs(reinterpret_cast<Object *>(string), MUIA_String_BufferPos, 7, TAG_DONE);
    struct Step {
        IPTR row;
        BOOL ok;
        const char *expected;
    };
    const Step steps[] = {
        {0, TRUE, "telnet %h"},
        {1, TRUE, "telnet %h%p"},
        {2, FALSE, "telnet %h%p"},  // 3 more would pass 11 characters
        {9, FALSE, "telnet %h%p"},  // no such row
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.row);
        EXPECT_EQ(DoMethod(field, MUIM_Popplaceholder_Insert, step.row), static_cast<IPTR>(step.ok));
        EXPECT_EQ(contents(field), step.expected);
    }
    SetAttrs(field, MUIA_String_Contents, reinterpret_cast<IPTR>(""), TAG_DONE);
    EXPECT_EQ(contents(field), "");
    EXPECT_TRUE(DoMethod(field, MUIM_Popplaceholder_Insert, 2));
    EXPECT_EQ(contents(field), "*, ");
    MUI_DisposeObject(field);
}

TEST(Popplaceholder, ReportsTheRequiredVersion)
{
    Object *field = MUI_NewObject("Popplaceholder.mcc", TAG_DONE);
    ASSERT_NE(field, nullptr);
    IPTR version = 0, revision = 0;
    GetAttr(MUIA_Version, field, &version);
    GetAttr(MUIA_Revision, field, &revision);
    EXPECT_EQ(version, 14u);
    EXPECT_EQ(revision, 5u);
    MUI_DisposeObject(field);
}

}  // namespace
