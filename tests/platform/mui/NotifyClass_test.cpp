/*
 * Checks how attribute changes travel from one toolkit object to others. A small recorder class
 * stores and logs what is set on it; tests attach notifications, set an attribute on one object
 * and read the other objects' instance data to see what arrived. Later tests cover text
 * formatting, targets found through parents, searches by user data, and dataspaces filled by
 * export or read from IFF chunks. The recorder class is created on first use and shared by the
 * tests, and classes built on it reuse its data.
 */
#include "platform/mui/NotifyClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/mui/DataspaceClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

constexpr IPTR kValue = 0x8E100001;  // test attributes of the recording class
// Stored but not logged, and not answered by the recorder's OM_GET, so tests read it through
// rec().
constexpr IPTR kOther = 0x8E100002;
constexpr IPTR kText = 0x8E100003;
constexpr IPTR MM_Record = 0x8E1000F0;  // a method the recorder logs

// Keeps the values of kValue/kOther, the texts set on kText, and logs every
// kValue set and every MM_Record call.
struct RecorderData {
    // OM_NEW sets just the two pointers below. The tests count on both numbers being zero in a new
    // object.
    IPTR value;
    IPTR other;
    // Instance data is raw memory in which no C++ constructor runs, so the string and the vector
    // are held by pointer: OM_NEW creates them and OM_DISPOSE deletes them.
    std::string *text;
    std::vector<IPTR> *log;
};

// The recorder's dispatcher. Cases that end in break go on to the superclass at the bottom; those
// that return are finished here.
IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // For OM_NEW, obj is not yet an instance, so this pointer must not be used there before it is
    // computed again.
    auto data = static_cast<RecorderData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_NEW:
        // The superclass creates the object first, since there is no instance data before that. On
        // failure the null result is passed back untouched.
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            data = static_cast<RecorderData *>(INST_DATA(cl, obj));
            data->text = new std::string;
            data->log = new std::vector<IPTR>;
        }
        return reinterpret_cast<IPTR>(obj);
    case OM_DISPOSE:
        // Deleted before the superclass runs, because that call frees the memory holding these
        // pointers.
        delete data->text;
        delete data->log;
        break;
    // Stores the new values first and passes the message up afterwards, so a notified object that
    // asks for kValue gets the new one.
    case OM_SET: {
        const TagItem *state = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        while (TagItem *tag = NextTagItem(&state)) {
            if (tag->ti_Tag == kValue) {
                data->value = tag->ti_Data;
                data->log->push_back(tag->ti_Data);
            } else if (tag->ti_Tag == kOther) {
                data->other = tag->ti_Data;
            } else if (tag->ti_Tag == kText) {
                *data->text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
            }
        }
        break;  // the superclass runs the notifications
    }
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID == kValue) {
            *get->opg_Storage = data->value;
            return TRUE;
        }
        break;
    }
    // Word 0 of the message is the method ID, so the arguments start at word 1. Each call adds two
    // entries to the log.
    case MM_Record: {
        IPTR *words = reinterpret_cast<IPTR *>(msg);
        data->log->push_back(words[1]);
        data->log->push_back(words[2]);
        return TRUE;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The static is initialised on the first call, so the class exists once and later calls return the
// same pointer.
MUI_CustomClass *recorder_class()
{
    static MUI_CustomClass *mcc =
        MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, sizeof(RecorderData), recorder_dispatch);
    return mcc;
}

// Finds the data through the recorder class and not through the object's own class, so it also
// works for objects of a subclass, such as the exporter below.
RecorderData *rec(Object *obj) { return static_cast<RecorderData *>(INST_DATA(recorder_class()->mcc_Class, obj)); }

// Three fresh recorders for each test, since the test framework builds a new fixture object every
// time.
struct Recorders : ::testing::Test {
    Object *a = NewObject(recorder_class()->mcc_Class, nullptr, TAG_DONE);
    Object *b = NewObject(recorder_class()->mcc_Class, nullptr, TAG_DONE);
    Object *c = NewObject(recorder_class()->mcc_Class, nullptr, TAG_DONE);
    ~Recorders() override
    {
        DisposeObject(a);
        DisposeObject(b);
        DisposeObject(c);
    }
};

// One set on a reaches c within the same call: a's notification sets b, which triggers b's own.
// MUIV_TriggerValue is a placeholder that is replaced by the new value, here 42.
TEST_F(Recorders, ChainCarriesTheValueFromAToBToC)
{
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    DoMethod(b, MUIM_Notify, kValue, MUIV_EveryTime, c, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    SetAttrs(a, kValue, 42, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 42u);
    EXPECT_EQ(rec(c)->value, 42u);
}

TEST_F(Recorders, NoNotifyStopsTheChainAtTheFirstObject)
{
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    // Stores the value in a but runs no notification, so b keeps its 0.
    DoMethod(a, MUIM_NoNotifySet, kValue, 5);
    EXPECT_EQ(rec(a)->value, 5u);
    EXPECT_EQ(rec(b)->value, 0u);
    // The tag silences just the call that carries it; the next plain set reaches b again.
    SetAttrs(a, MUIA_NoNotify, TRUE, kValue, 6, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 0u);
    DoMethod(a, MUIM_Set, kValue, 7);
    EXPECT_EQ(rec(b)->value, 7u);
}

TEST_F(Recorders, TriggerValuesAndTheirNegation)
{
    // Only the value 1 triggers; the argument is replaced by the value or
    // its negation.
    DoMethod(a, MUIM_Notify, kValue, 1, b, 3, MUIM_Set, kValue, MUIV_NotTriggerValue);
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, c, 3, MUIM_Set, kValue, MUIV_NotTriggerValue);
    struct Case {
        IPTR set;
        IPTR expectB;
        IPTR expectC;
    };
    // Setting 1 sends the negation 0 to both b and c. Setting 0 sends 1 to c alone, and 5 sends 0
    // to c alone, because b's notification waits for exactly 1.
    const Case cases[] = {{1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {1, 0, 0}};
    rec(b)->value = 99;
    for (const Case &step : cases) {
        SCOPED_TRACE(step.set);
        // Reset before each step: 99 afterwards means that b was not touched, which a left-over 0
        // could not show.
        rec(b)->value = 99;
        SetAttrs(a, kValue, step.set, TAG_DONE);
        EXPECT_EQ(rec(b)->value, step.set == 1 ? step.expectB : 99u);
        EXPECT_EQ(rec(c)->value, step.expectC);
    }
}

TEST_F(Recorders, NotificationsRunInOrderAndCopyTheirArguments)
{
    // The third word is the placeholder, so the log shows 10 followed by whatever value was set.
    IPTR args[] = {MM_Record, 10, MUIV_TriggerValue};
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, args[0], args[1], args[2]);
    args[1] = 999;  // the notification kept its own copy
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MM_Record, 20, MUIV_TriggerValue);
    SetAttrs(a, kValue, 3, TAG_DONE);
    SetAttrs(a, kValue, 4, TAG_DONE);
    // Each set runs both notifications in the order they were added: 10,3 and 20,3 for the first
    // set, then 10,4 and 20,4.
    EXPECT_EQ(*rec(b)->log, (std::vector<IPTR>{10, 3, 20, 3, 10, 4, 20, 4}));
}

TEST_F(Recorders, ObjectsNotifyingEachOtherStopAfterOneRound)
{
    // Without a stop this pair would call each other forever. The set that comes back from b is
    // stored in a, but it does not start a's running notification again.
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    DoMethod(b, MUIM_Notify, kValue, MUIV_EveryTime, a, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    SetAttrs(a, kValue, 8, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 8u);
    EXPECT_EQ(*rec(a)->log, (std::vector<IPTR>{8, 8}));  // set once by us, once back by b
}

TEST_F(Recorders, KillNotifyRemovesByAttributeAndByTarget)
{
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, c, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    DoMethod(a, MUIM_Notify, kOther, MUIV_EveryTime, c, 3, MUIM_Set, kOther, MUIV_TriggerValue);
    // Takes away the kValue notification aimed at b and leaves the one for c. The result is 1 when
    // something was removed and 0, as in the last check, when nothing matched.
    EXPECT_EQ(DoMethod(a, MUIM_KillNotifyObj, kValue, b), 1u);
    SetAttrs(a, kValue, 1, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 0u);
    EXPECT_EQ(rec(c)->value, 1u);
    EXPECT_EQ(DoMethod(a, MUIM_KillNotify, kValue), 1u);
    // Setting both attributes at once shows that the removal went by attribute: kValue no longer
    // reaches c, kOther still does.
    SetAttrs(a, kValue, 2, kOther, 3, TAG_DONE);
    EXPECT_EQ(rec(c)->value, 1u);
    EXPECT_EQ(rec(c)->other, 3u);
    EXPECT_EQ(DoMethod(a, MUIM_KillNotify, kValue), 0u);
}

TEST_F(Recorders, KillNotifyFromInsideANotificationIsSafe)
{
    // The first notification removes both; the second must not run.
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, a, 2, MUIM_KillNotify, kValue);
    // Watches the same attribute, so the kill made by the first notification covers this one too.
    DoMethod(a, MUIM_Notify, kValue, MUIV_EveryTime, b, 3, MUIM_Set, kValue, MUIV_TriggerValue);
    // The removal happens while a is working through its notifications for this very set, so that
    // walk has to cope with entries disappearing under it.
    SetAttrs(a, kValue, 1, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 0u);
    SetAttrs(a, kValue, 2, TAG_DONE);
    EXPECT_EQ(rec(b)->value, 0u);
}

TEST_F(Recorders, WriteLongWriteStringMultiSetAndCallHook)
{
    ULONG flag = 0;
    char text[16] = "";
    // The notification keeps the bare address of flag, as the next one does for text, so kValue
    // may be set only while these locals exist.
    DoMethod(a, MUIM_Notify, kValue, 1, MUIV_Notify_Self, 3, MUIM_WriteLong, 77, &flag);
    DoMethod(a, MUIM_Notify, kValue, 2, MUIV_Notify_Self, 3, MUIM_WriteString, "two", text);
    SetAttrs(a, kValue, 2, TAG_DONE);
    EXPECT_EQ(flag, 0u);
    EXPECT_STREQ(text, "two");
    SetAttrs(a, kValue, 1, TAG_DONE);
    EXPECT_EQ(flag, 77u);

    // The list of target objects ends with a null pointer.
    DoMethod(a, MUIM_MultiSet, kOther, 9, b, c, nullptr);
    EXPECT_EQ(rec(b)->other, 9u);
    EXPECT_EQ(rec(c)->other, 9u);

    // Filled in by the hook, which reaches it through h_Data because a lambda used as a plain
    // function pointer cannot capture anything.
    struct Seen {
        APTR object = nullptr;
        IPTR first = 0, second = 0;
    } seen;
    Hook hook{[](Hook *h, APTR object, APTR message) -> IPTR {
                  auto s = static_cast<Seen *>(h->h_Data);
                  s->object = object;
                  s->first = static_cast<IPTR *>(message)[0];
                  s->second = static_cast<IPTR *>(message)[1];
                  return 5;
              },
              &seen};
    // The hook receives b as its object and, as its message, the words after the hook pointer. Its
    // return value, 5, becomes the result of the method.
    EXPECT_EQ(DoMethod(b, MUIM_CallHook, &hook, 11, 12), 5u);
    EXPECT_EQ(seen.object, b);
    EXPECT_EQ(seen.first, 11u);
    EXPECT_EQ(seen.second, 12u);
}

TEST_F(Recorders, SetAsStringFormatsTheWords)
{
    // The attribute receives a pointer to the finished text, and the recorder copies the
    // characters while it handles the set.
    DoMethod(a, MUIM_SetAsString, kText, "%ld.%ld (API version %ld)", 3, 14, 2);
    EXPECT_EQ(*rec(a)->text, "3.14 (API version 2)");
    DoMethod(a, MUIM_SetAsString, kText, "%02ld|%-4s|%5s|%x", 7, "ab", "cd", 0xbeef);
    EXPECT_EQ(*rec(a)->text, "07|ab  |   cd|beef");
    // The result is 402 characters long and must arrive whole, so the formatted text may not be
    // cut at some short fixed size.
    std::string wide(400, 'w');
    DoMethod(a, MUIM_SetAsString, kText, "<%s>", wide.c_str());
    EXPECT_EQ(*rec(a)->text, "<" + wide + ">");
}

TEST(MUIFormat, ConversionsAndTruncation)
{
    struct Case {
        CONST_STRPTR format;
        // Arguments are given as a plain array of words, with strings passed as addresses. Formats
        // that take no argument have an empty array.
        std::vector<IPTR> args;
        CONST_STRPTR expect;
    };
    // The less usual rows: "%*d" takes its width from the arguments, so 4 and 7 give "   7"; a
    // null string prints as nothing; an unknown conversion and a lone percent sign at the end are
    // copied as they stand.
    const Case cases[] = {
        {"%d", {static_cast<IPTR>(-5)}, "-5"},
        {"%ld", {static_cast<IPTR>(static_cast<LONG>(-12))}, "-12"},
        {"%lu", {4000000000u}, "4000000000"},
        {"%+d % d", {3, 4}, "+3  4"},
        {"%5.2s|", {reinterpret_cast<IPTR>("abc")}, "   ab|"},
        {"%*d", {4, 7}, "   7"},
        {"%s", {0}, ""},
        {"%c%c", {'o', 'k'}, "ok"},
        {"100%%", {}, "100%"},
        {"%q", {}, "%q"},
        {"end%", {}, "end%"},
        {"%08X", {0xabc}, "00000ABC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        char out[64];
        ULONG length = MUI_FormatText(out, sizeof out, c.format, c.args.data());
        EXPECT_STREQ(out, c.expect);
        EXPECT_EQ(length, std::strlen(c.expect));
    }
    char small[4];
    // Four bytes hold "hel" and the terminator. The result is still the full length, 5, so a
    // caller can tell that the text was cut. The temporary vector lives until the end of this
    // statement, long enough for the call.
    EXPECT_EQ(MUI_FormatText(small, sizeof small, "%s", std::vector<IPTR>{reinterpret_cast<IPTR>("hello")}.data()), 5u);
    EXPECT_STREQ(small, "hel");
}

// Targets: self, another object, parent, window and application.
TEST(NotifyTargets, ParentAndAncestorsAreResolvedWhenTheNotificationRuns)
{
    // A recorder inside two nested groups, which are joined only after the first set so that the
    // targets change under existing notifications.
    Object *child = NewObject(recorder_class()->mcc_Class, nullptr, TAG_DONE);
    Object *group = MUI_NewObject("Group.mui", TAG_DONE);
    Object *outer = MUI_NewObject("Group.mui", TAG_DONE);
    ASSERT_TRUE(child && group && outer);
    DoMethod(child, MUIM_Notify, kValue, MUIV_EveryTime, MUIV_Notify_Parent, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    // Runs after the one above and shows that a target that cannot be found does not stop the
    // notifications behind it.
    DoMethod(child, MUIM_Notify, kValue, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, kOther, MUIV_TriggerValue);
    SetAttrs(child, kValue, 3, TAG_DONE);  // no parent yet: nothing, no crash
    EXPECT_EQ(rec(child)->other, 3u);
    // A recorder is no area: groups take areas only in layout, but membership
    // and parents work for every toolkit object.
    DoMethod(group, OM_ADDMEMBER, child);
    // Completes the chain from outer through group to child.
    DoMethod(outer, OM_ADDMEMBER, group);
    // The same notification that found no parent before now reaches group.
    SetAttrs(child, kValue, 4, TAG_DONE);
    IPTR udata = 0;
    GetAttr(MUIA_UserData, group, &udata);
    EXPECT_EQ(udata, 4u);
    IPTR parent = 0;
    GetAttr(MUIA_Parent, child, &parent);
    EXPECT_EQ(parent, reinterpret_cast<IPTR>(group));

    // Window and application targets: the nearest ancestors with that role.
    MUI_SetRole(outer, MUI_ROLE_WINDOW);
    DoMethod(child, MUIM_Notify, kOther, MUIV_EveryTime, MUIV_Notify_Window, 3, MUIM_Set, MUIA_UserData, 55);
    // No ancestor has the application role, so this one finds no target. The user data of outer
    // therefore stays 55 and does not become 66.
    DoMethod(child, MUIM_Notify, kOther, MUIV_EveryTime, MUIV_Notify_Application, 3, MUIM_Set, MUIA_UserData, 66);
    SetAttrs(child, kOther, 1, TAG_DONE);
    GetAttr(MUIA_UserData, outer, &udata);
    EXPECT_EQ(udata, 55u);
    // Starts at 1, so that reading 0 proves GetAttr really stored a null application.
    IPTR window = 0, application = 1;
    GetAttr(MUIA_WindowObject, child, &window);
    GetAttr(MUIA_ApplicationObject, child, &application);
    EXPECT_EQ(window, reinterpret_cast<IPTR>(outer));
    EXPECT_EQ(application, 0u);
    // Disposes group and child as well, since each is a member of the one above it.
    MUI_DisposeObject(outer);
}

// Two areas share the number 5002 inside a nested group, so the test can tell methods that stop at
// the first match from those that go on.
TEST(NotifyUserData, FindGetAndSetLookIntoGroups)
{
    Object *a = MUI_NewObject("Area.mui", MUIA_UserData, 5001, TAG_DONE);
    Object *b = MUI_NewObject("Area.mui", MUIA_UserData, 5002, TAG_DONE);
    Object *c = MUI_NewObject("Area.mui", MUIA_UserData, 5002, TAG_DONE);
    Object *inner = MUI_NewObject("Group.mui", MUIA_Group_Child, b, MUIA_Group_Child, c, TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_UserData, 5000, MUIA_Group_Child, a, MUIA_Group_Child, inner, TAG_DONE);
    ASSERT_NE(root, nullptr);
    // The search starts with the object it is called on, then goes down through the children in
    // order: b is found before c. No match gives 0.
    EXPECT_EQ(DoMethod(root, MUIM_FindUData, 5000), reinterpret_cast<IPTR>(root));
    EXPECT_EQ(DoMethod(root, MUIM_FindUData, 5002), reinterpret_cast<IPTR>(b));
    EXPECT_EQ(DoMethod(root, MUIM_FindUData, 4999), 0u);

    // Reaches each match, so c is checked, the one that a search ending at the first match would
    // miss.
    DoMethod(root, MUIM_SetUData, 5002, MUIA_Disabled, TRUE);
    IPTR disabled = 0;
    GetAttr(MUIA_Disabled, c, &disabled);
    EXPECT_TRUE(disabled);
    // Stops at the first match: b is enabled again while c stays disabled.
    DoMethod(root, MUIM_SetUDataOnce, 5002, MUIA_Disabled, FALSE);
    GetAttr(MUIA_Disabled, b, &disabled);
    EXPECT_FALSE(disabled);
    GetAttr(MUIA_Disabled, c, &disabled);
    EXPECT_TRUE(disabled);

    IPTR value = 0;
    // The result tells whether an object was found, and the attribute itself goes to value. Here
    // that is b's FALSE, so the two must not be confused.
    EXPECT_TRUE(DoMethod(root, MUIM_GetUData, 5002, MUIA_Disabled, &value));
    EXPECT_FALSE(value);  // the first one, b
    EXPECT_FALSE(DoMethod(root, MUIM_GetUData, 4242, MUIA_Disabled, &value));
    MUI_DisposeObject(root);
}

// A class that exports its kValue under its MUIA_ObjectID.
IPTR exporter_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Both messages are read through the same structure, because the dataspace sits in the same
    // place in each.
    if (msg->MethodID == MUIM_Export || msg->MethodID == MUIM_Import) {
        Object *space = reinterpret_cast<MUIP_Export *>(msg)->dataspace;
        IPTR id = 0;
        GetAttr(MUIA_ObjectID, obj, &id);
        // A reference into the instance data: an import writes straight into the object, without a
        // set, so it adds nothing to the log and triggers no notification.
        IPTR &value = rec(obj)->value;
        if (msg->MethodID == MUIM_Export) {
            DoMethod(space, MUIM_Dataspace_Add, &value, sizeof value, id);
        } else if (auto stored = reinterpret_cast<IPTR *>(DoMethod(space, MUIM_Dataspace_Find, id))) {
            // An ID that the dataspace does not hold skips this, and the value stays as it was.
            std::memcpy(&value, stored, sizeof value);
        }
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST(NotifyExport, GroupsPassExportAndImportToEveryChild)
{
    // The superclass is passed as a class pointer, so no name is given. The exporter adds no data
    // of its own, hence size 0, and rec() works on its objects.
    MUI_CustomClass *exporter = MUI_CreateCustomClass(nullptr, nullptr, recorder_class(), 0, exporter_dispatch);
    ASSERT_NE(exporter, nullptr);
    // The object ID is the key in the dataspace, so the two children need different ones to keep
    // their blocks apart.
    Object *x = NewObject(exporter->mcc_Class, nullptr, MUIA_ObjectID, 1, TAG_DONE);
    Object *y = NewObject(exporter->mcc_Class, nullptr, MUIA_ObjectID, 2, TAG_DONE);
    Object *group = MUI_NewObject("Group.mui", TAG_DONE);
    DoMethod(group, OM_ADDMEMBER, x);
    DoMethod(group, OM_ADDMEMBER, y);
    Object *space = MUI_NewObject("Dataspace.mui", TAG_DONE);
    ASSERT_TRUE(group && space);
    SetAttrs(x, kValue, 11, TAG_DONE);
    SetAttrs(y, kValue, 22, TAG_DONE);
    DoMethod(group, MUIM_Export, space);
    EXPECT_EQ(MUI_DataspaceSize(space, 1), static_cast<LONG>(sizeof(IPTR)));
    // Cleared so that the 11 and 22 found after the import can only have come from the dataspace.
    rec(x)->value = rec(y)->value = 0;
    DoMethod(group, MUIM_Import, space);
    EXPECT_EQ(rec(x)->value, 11u);
    EXPECT_EQ(rec(y)->value, 22u);

    Object *copy = MUI_NewObject("Dataspace.mui", TAG_DONE);
    // Puts the blocks of space into copy, where they can be removed without touching the source.
    EXPECT_TRUE(DoMethod(copy, MUIM_Dataspace_Merge, space));
    EXPECT_NE(DoMethod(copy, MUIM_Dataspace_Find, 2), 0u);
    EXPECT_TRUE(DoMethod(copy, MUIM_Dataspace_Remove, 2));
    EXPECT_FALSE(DoMethod(copy, MUIM_Dataspace_Remove, 2));
    // -1 stands for a missing ID, which differs from 0, the size of an existing but empty block.
    EXPECT_EQ(MUI_DataspaceSize(copy, 2), -1);
    DoMethod(copy, MUIM_Dataspace_Clear);
    EXPECT_EQ(DoMethod(copy, MUIM_Dataspace_Find, 1), 0u);
    MUI_DisposeObject(copy);
    MUI_DisposeObject(space);
    // The group takes x and y with it. They have to be gone before their class can be deleted.
    MUI_DisposeObject(group);
    EXPECT_TRUE(MUI_DeleteCustomClass(exporter));
}

}  // namespace

#include <filesystem>

#include "platform/dos/File.h"
#include "platform/iff/IFFParse.h"

namespace {

constexpr ULONG ID_PREF = MAKE_ID('P', 'R', 'E', 'F');
constexpr ULONG ID_TEAR = MAKE_ID('T', 'E', 'A', 'R');

// Writes a PREF form with one TEAR chunk from the dataspace.
bool write_store(const std::string &path, Object *space)
{
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    IFFHandle *iff = AllocIFF();
    if (!file || !iff)
        return false;
    // The handle needs its stream before it is set up for DOS files and opened.
    iff->iff_Stream = file;
    InitIFFasDOS(iff);
    // Each step runs only if the one before it succeeded. The form's length is not known yet, so
    // it is pushed as unknown and settled when the chunk is popped.
    bool ok = OpenIFF(iff, IFFF_WRITE) == 0 && PushChunk(iff, ID_PREF, ID_FORM, IFFSIZE_UNKNOWN) == 0 &&
              DoMethod(space, MUIM_Dataspace_WriteIFF, iff, ID_PREF, ID_TEAR) == 0 && PopChunk(iff) == 0;
    // The handle is closed and freed before the file, because it works on that file.
    CloseIFF(iff);
    FreeIFF(iff);
    Close(file);
    return ok;
}

// Returns 1 if the file or the handle could not be had, 2 if no matching chunk was reached, and
// otherwise the result of the dataspace's read, where 0 means success.
IPTR read_store(const std::string &path, Object *space)
{
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    IFFHandle *iff = AllocIFF();
    if (!file || !iff)
        return 1;
    iff->iff_Stream = file;
    InitIFFasDOS(iff);
    IPTR result = 2;
    // StopChunk makes the parser halt on entering the TEAR chunk. ParseIFF then returns 0 with
    // that chunk current, which is where the dataspace starts to read.
    if (OpenIFF(iff, IFFF_READ) == 0 && StopChunk(iff, ID_PREF, ID_TEAR) == 0 && ParseIFF(iff, IFFPARSE_SCAN) == 0)
        result = DoMethod(space, MUIM_Dataspace_ReadIFF, iff);
    CloseIFF(iff);
    FreeIFF(iff);
    Close(file);
    return result;
}

TEST(Dataspace, BlocksGoThroughAnIffChunkAndBack)
{
    // The process ID in the name keeps test runs going on at the same time from sharing a file.
    std::string path = std::filesystem::temp_directory_path() / ("mui-dataspace-" + std::to_string(getpid()));
    Object *space = MUI_NewObject("Dataspace.mui", TAG_DONE);
    const char odd[] = "abc";  // odd lengths get a pad byte
    ULONG number = 0x01020304;
    DoMethod(space, MUIM_Dataspace_Add, odd, 3, 7);
    DoMethod(space, MUIM_Dataspace_Add, &number, sizeof number, 9);
    // A block of length 0 is still an entry: after loading, its size reads 0 and not -1.
    DoMethod(space, MUIM_Dataspace_Add, odd, 0, 11);
    ASSERT_TRUE(write_store(path, space));
    Object *loaded = MUI_NewObject("Dataspace.mui", TAG_DONE);
    DoMethod(loaded, MUIM_Dataspace_Add, odd, 1, 99);  // replaced by the load
    EXPECT_EQ(read_store(path, loaded), 0u);
    EXPECT_EQ(MUI_DataspaceSize(loaded, 7), 3);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(DoMethod(loaded, MUIM_Dataspace_Find, 7)), "abc", 3), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(DoMethod(loaded, MUIM_Dataspace_Find, 9)), &number, 4), 0);
    EXPECT_EQ(MUI_DataspaceSize(loaded, 11), 0);
    EXPECT_EQ(MUI_DataspaceSize(loaded, 99), -1);

    // A chunk whose record claims more than there is: nothing is taken.
    {
        BPTR file = Open(path.c_str(), MODE_NEWFILE);
        IFFHandle *iff = AllocIFF();
        iff->iff_Stream = file;
        InitIFFasDOS(iff);
        ASSERT_EQ(OpenIFF(iff, IFFF_WRITE), 0);
        PushChunk(iff, ID_PREF, ID_FORM, IFFSIZE_UNKNOWN);
        // Writes the chunk by hand, because the dataspace's own writing would produce a
        // well-formed one.
        PushChunk(iff, ID_PREF, ID_TEAR, IFFSIZE_UNKNOWN);
        const UBYTE bad[] = {0, 0, 0, 7, 0, 0, 1, 0, 'x', 'y'};
        WriteChunkBytes(iff, bad, sizeof bad);
        PopChunk(iff);
        PopChunk(iff);
        CloseIFF(iff);
        FreeIFF(iff);
        Close(file);
    }
    // The error code is negative and read_store returns an unsigned word, so it is cast back
    // before comparing.
    EXPECT_EQ(static_cast<LONG>(read_store(path, loaded)), IFFERR_MANGLED);
    // The blocks from the earlier successful load are gone as well: a failed read leaves the
    // dataspace without its old contents.
    EXPECT_EQ(MUI_DataspaceSize(loaded, 7), -1);
    std::filesystem::remove(path);
    MUI_DisposeObject(space);
    MUI_DisposeObject(loaded);
}

}  // namespace
