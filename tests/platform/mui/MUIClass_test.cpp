/*
 * Checks how toolkit classes are found, registered, subclassed and freed, and that the identifier
 * table is consistent. Objects are made by class name or straight from a custom class, and two
 * small dispatchers pass their messages on to the superclass, one of them counting attribute
 * reads. The class registry and g_outside last for the whole process, so the test of the outside
 * class keeps its first results in static variables. The error code belongs to a thread, and tests
 * that depend on it set it first.
 */
#include "platform/mui/MUIClass.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

// Nothing here sets the counter to 0; it relies on the instance data of a new object being
// cleared.
struct CountingData {
    int gets;
};

IPTR counting_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_GET)
        ++static_cast<CountingData *>(INST_DATA(cl, obj))->gets;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR pass_dispatch(IClass *cl, Object *obj, Msg msg) { return DoSuperMethodA(cl, obj, msg); }

// Stays null until build_outside has run, which is how a test can tell whether the class has been
// made yet.
MUI_CustomClass *g_outside;

MUI_CustomClass *build_outside()
{
    g_outside = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(CountingData), counting_dispatch);
    return g_outside;
}

TEST(MUIClass, BuiltinClassesByNameWithToolkitVersion)
{
    for (CONST_STRPTR name : {"Notify.mui", "Area.mui", "Group.mui", "Rectangle.mui", "Text.mui", "Dataspace.mui"}) {
        SCOPED_TRACE(name);
        Object *obj = MUI_NewObject(name, TAG_DONE);
        ASSERT_NE(obj, nullptr);
        IPTR version = 0, revision = 0;
        EXPECT_TRUE(GetAttr(MUIA_Version, obj, &version));
        EXPECT_TRUE(GetAttr(MUIA_Revision, obj, &revision));
        // The program asks for at least 20.2137.
        EXPECT_EQ(version, 20u);
        EXPECT_GE(revision, 2137u);
        MUI_DisposeObject(obj);
    }
}

TEST(MUIClass, UnknownClassFailsWithMissingLibrary)
{
    // Clearing the error first makes sure that the code read below comes from the failed creation.
    MUI_SetError(MUIE_OK);
    EXPECT_EQ(MUI_NewObject("NoSuch.mcc", TAG_DONE), nullptr);
    EXPECT_EQ(MUI_Error(), MUIE_MissingLibrary);
    EXPECT_EQ(MUI_GetClass(nullptr), nullptr);
}

TEST(MUIClass, OutsideClassRegisteredWithItsOwnVersion)
{
    // Registered once per process (the registry outlives a test).
    static const bool registered = MUI_RegisterClass("Sample.mcc", 17, 4, build_outside);
    ASSERT_TRUE(registered);
    // A name can be registered once; a second try is refused even with another version.
    EXPECT_FALSE(MUI_RegisterClass("Sample.mcc", 18, 0, build_outside));
    // Must be read before the object below is made, since that runs the builder. Being static, it
    // keeps its answer if the test is run again in the same process, when g_outside is already
    // set.
    static const bool madeLazily = g_outside == nullptr;
    EXPECT_TRUE(madeLazily);  // made on first use only
    Object *obj = MUI_NewObject("Sample.mcc", TAG_DONE);
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(g_outside, nullptr);
    IPTR version = 0, revision = 0;
    GetAttr(MUIA_Version, obj, &version);
    GetAttr(MUIA_Revision, obj, &revision);
    EXPECT_EQ(version, 17u);
    EXPECT_EQ(revision, 4u);
    // The object answers version 17 and not the toolkit's 20, and the counter shows that attribute
    // reads still pass through the outside class's own dispatcher.
    EXPECT_GT(static_cast<CountingData *>(INST_DATA(g_outside->mcc_Class, obj))->gets, 0);
    EXPECT_TRUE(MUI_IsKindOf(obj, MUI_GetClass("Group.mui")));
    EXPECT_FALSE(MUI_IsKindOf(obj, MUI_GetClass("Text.mui")));
    // Registered classes stay until MUI_DeleteClasses.
    EXPECT_FALSE(MUI_DeleteCustomClass(g_outside));
    MUI_DisposeObject(obj);
}

// A class can be freed only when it has neither subclasses nor objects, so the order is object,
// subclass, then base. The version comes down from Area.mui through both custom classes.
TEST(MUIClass, CustomClassInheritsVersionAndIsFreedOnlyWhenUnused)
{
    MUI_CustomClass *mcc = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(CountingData), counting_dispatch);
    ASSERT_NE(mcc, nullptr);
    EXPECT_EQ(mcc->mcc_Super, MUI_GetClass("Area.mui"));
    MUI_CustomClass *sub = MUI_CreateCustomClass(nullptr, nullptr, mcc, 0, pass_dispatch);
    ASSERT_NE(sub, nullptr);
    Object *obj = NewObject(sub->mcc_Class, nullptr, MUIA_UserData, 7, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    IPTR version = 0;
    GetAttr(MUIA_Version, obj, &version);
    EXPECT_EQ(version, 20u);
    EXPECT_FALSE(MUI_DeleteCustomClass(mcc));  // a subclass exists
    EXPECT_FALSE(MUI_DeleteCustomClass(sub));  // an object exists
    DisposeObject(obj);
    EXPECT_TRUE(MUI_DeleteCustomClass(sub));
    EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    EXPECT_EQ(MUI_CreateCustomClass(nullptr, "NoSuch.mui", nullptr, 0, pass_dispatch), nullptr);
}

TEST(MUIClass, ErrorIsPerThread)
{
    MUI_SetError(MUIE_SingleTask);
    LONG seen = -1;
    std::thread other([&] { seen = MUI_Error(); });
    other.join();
    EXPECT_EQ(seen, MUIE_OK);
    // Setting an error returns the one before it. This shows that the other thread did not disturb
    // the value here, and it also leaves the thread without an error for later tests.
    EXPECT_EQ(MUI_SetError(MUIE_OK), MUIE_SingleTask);
}

TEST(MUIIdentifiers, NoTwoIdentifiersShareAValue)
{
    std::map<IPTR, CONST_STRPTR> seen;
    for (const MUI_IdentifierEntry *entry = MUI_Identifiers(); entry->name; ++entry) {
        // When the value is already in the map, emplace adds nothing and returns the earlier
        // entry, so the message can give both names.
        auto [it, fresh] = seen.emplace(entry->value, entry->name);
        EXPECT_TRUE(fresh) << entry->name << " and " << it->second;
        // Apart from the program's own identifiers, except the text field's,
        // whose numbers the program states.
        std::string name = entry->name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("MUIA_Inkline_", 0) != 0 && name.rfind("MUIM_Inkline_", 0) != 0) {
            // The upper 16 bits tell the program's own numbers apart: 0x851bc739, which the next
            // test expects not to be a toolkit method, gives 0x851b.
            EXPECT_NE(entry->value >> 16, 0x851bu) << entry->name;
        }
    }
    EXPECT_STREQ(MUI_IdentifierName(MUIM_DragQuery), "MUIM_DragQuery");
    EXPECT_EQ(MUIM_DragQuery, 0x80420261u);
    EXPECT_EQ(MUI_IdentifierName(0x12345678), nullptr);
}

TEST(MUIIdentifiers, ToolkitMethodsAreTold)
{
    EXPECT_TRUE(MUI_IsToolkitMethod(OM_GET));
    EXPECT_TRUE(MUI_IsToolkitMethod(MUIM_Draw));
    EXPECT_TRUE(MUI_IsToolkitMethod(MUIM_Notify));
    EXPECT_TRUE(MUI_IsToolkitMethod(0x8042f5e1));  // named by number only
    EXPECT_FALSE(MUI_IsToolkitMethod(0x851bc739));
}

}  // namespace
