// The back/forward list of a browser object: visits, moves, visits taken
// back (at once or at the next move), the scroll positions kept per URL and
// what scripts may do with it, with a stand-in owner that records the
// loads it is asked for.

#include "browser/HistoryListClass.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "core/MethodQueue.h"
#include "include/ScriptIds.h"
#include "net/SessionURLs.h"
#include "platform/display/Display.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSContext.h"
#include "script/JSObject.h"
#include "script/JSStack.h"

namespace {

// One string for each load the owner is asked for, in order. The flags are added only when they
// are not zero, so an expected "B, A" also says that both loads came with flags 0.
std::vector<std::string> g_loads;
MUI_CustomClass *g_owner_class = nullptr;

// Answers the load request itself and does not pass it on, so no page is ever fetched and the list
// has to keep its state without hearing of a finished load. Other methods go to the superclass, so
// the owner still behaves as a plain Notify object.
IPTR owner_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Browser_GotoURL) {
        auto *m = reinterpret_cast<GotoURLMsg *>(msg);
        g_loads.push_back(std::string(m->url) + (m->flags ? " flags " + std::to_string(m->flags) : ""));
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

class History : public ::testing::Test {
protected:
    Object *owner = nullptr, *history = nullptr;

    // Runs once for all tests of the suite, and TearDownTestSuite undoes the steps in reverse
    // order. The session URL list therefore lives on from one test to the next, while the history
    // object is new in each.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(SessionURLs_Init());
        ASSERT_TRUE(HistoryListClass_Create());
        g_owner_class = MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, 0, owner_dispatch);
        ASSERT_NE(g_owner_class, nullptr);
    }
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(g_owner_class);
        HistoryListClass_Delete();
        SessionURLs_Free();
        MethodQueue_Exit();
        Intuition_Close();
        Display_Close();
    }
    void SetUp() override
    {
        g_loads.clear();
        owner = NewObject(g_owner_class->mcc_Class, nullptr, TAG_DONE);
        // The owner is handed over at creation, so it has to exist first; it is also disposed of
        // last.
        history = NewObject(HistoryListClass_Get()->mcc_Class, nullptr, MA_History_Owner, owner, TAG_DONE);
        ASSERT_NE(history, nullptr);
    }
    void TearDown() override
    {
        // Moves that a script queued are run while the history and its owner still exist;
        // disposing first would leave queued calls aimed at dead objects.
        MethodQueue_Dispatch();
        DisposeObject(history);
        DisposeObject(owner);
    }

    // Starts from 0, so an attribute that nobody answers reads as 0 instead of as stack contents.
    IPTR Get(ULONG attribute)
    {
        IPTR value = 0;
        GetAttr(attribute, history, &value);
        return value;
    }
    // "A B* C": the entries, the current one starred.
    std::string Entries()
    {
        // The walk stops at the node without a successor, which is the list's end marker and not
        // an entry, so an empty list gives "". The cast needs the node to be at the start of the
        // entry. A current index outside the list stars nothing.
        auto *list = reinterpret_cast<MinList *>(Get(MA_History_List));
        std::string text;
        LONG index = 0, current = LONG(Get(MA_History_Current));
        for (MinNode *node = list->mlh_Head; node->mln_Succ; node = node->mln_Succ, ++index) {
            if (!text.empty())
                text += ' ';
            text += reinterpret_cast<BackForwardEntry *>(node)->bfe_URL;
            if (index == current)
                text += '*';
        }
        return text;
    }
    // Runs steps: "visit X", "back", "forward", "go N", "revert N".
    void Run(const std::string &steps)
    {
        // Steps are split at blanks, so a URL in a step cannot hold one. The words "visit", "go"
        // and "revert" take the next word as their argument, and the last two need a number there,
        // because std::stol throws on anything else.
        std::istringstream in(steps);
        std::string word;
        while (in >> word) {
            if (word == "visit" || word == "go" || word == "revert") {
                std::string argument;
                in >> argument;
                if (word == "visit")
                    DoMethod(history, MM_History_Visit, argument.c_str());
                else if (word == "go")
                    DoMethod(history, MM_History_Go, IPTR(std::stol(argument)));
                else
                    DoMethod(history, MM_History_RevertVisit, IPTR(std::stol(argument)));
            } else if (word == "back") {
                DoMethod(history, MM_History_Back);
            } else if (word == "forward") {
                DoMethod(history, MM_History_Forward);
            } else {
                // FAIL leaves Run but not the test that called it, so the expectations after it
                // are still checked.
                FAIL() << "unknown step " << word;
            }
        }
    }
    std::string Loads()
    {
        std::string text;
        for (const std::string &load : g_loads)
            text += (text.empty() ? "" : ", ") + load;
        return text;
    }
};

// One row of the table below: the steps run on an empty list, and the other fields describe the
// state after the last of them.
struct MoveCase {
    const char *name;
    const char *steps;
    const char *entries;  // the current entry starred
    const char *loads;    // what the owner was asked to load
    bool canBack, canForward;
};

class Moves : public History, public ::testing::WithParamInterface<MoveCase> {};

// Checks the list, the loads and the three derived attributes together, so a move that loads the
// right page but leaves a wrong current index still fails.
TEST_P(Moves, LeaveTheListAndTheLoadsExpected)
{
    const MoveCase &c = GetParam();
    Run(c.steps);
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(Loads(), c.loads);
    EXPECT_EQ(Get(MA_History_CanBack), IPTR(c.canBack));
    EXPECT_EQ(Get(MA_History_CanForward), IPTR(c.canForward));
    // The entries are separated by single blanks, so "A B C*" has two blanks and counts three.
    // This holds for lists with at least one entry, as all rows have.
    EXPECT_EQ(Get(MA_History_Count), IPTR(std::count(c.entries, c.entries + std::strlen(c.entries), ' ') + 1));
}

// Visits ask for no load, moves do. In the second row "back back" from C loads B and then A, and
// visiting D drops B and C behind A. In AKnownURLBeforeTheCurrentOne the current entry is B at
// index 1; taking out the old A moves it to 0, C behind it is cut and A is appended, giving "B
// A*". An argument of 0 to revert keeps the entry until the next move or visit, 1 removes it at
// once.
const MoveCase move_cases[] = {
    {"VisitsAppend", "visit A visit B visit C", "A B C*", "", true, false},
    {"BackTwiceThenAVisitCutsTheRest", "visit A visit B visit C back back visit D", "A D*", "B, A", true, false},
    {"ForwardAfterBack", "visit A visit B back forward", "A B*", "A, B", true, false},
    {"NoMovePastEitherEnd", "visit A back forward forward", "A*", "", false, false},
    {"AKnownURLMovesToTheEnd", "visit A visit B visit C visit B", "A C B*", "", true, false},
    // The duplicate before the current entry moves the cut with it.
    {"AKnownURLBeforeTheCurrentOne", "visit A visit B visit C back visit A", "B A*", "B", true, false},
    {"GoToAnIndex", "visit A visit B visit C go 0", "A* B C", "A", false, true},
    {"AFailedVisitStaysUntilTheNextMove", "visit A visit B revert 0", "A B*", "", true, false},
    // The move starts from the page still shown, not from the failed one.
    {"BackAfterAFailedVisit", "visit A visit B visit C back visit D revert 0 back", "A* B C", "B, A", false, true},
    {"AFailedVisitGoesBeforeTheNextVisit", "visit A visit B revert 0 visit C", "A C*", "", true, false},
    {"ADownloadGoesAtOnce", "visit A visit B revert 1", "A*", "", false, false},
    {"ARevertAfterAMoveChangesNothing", "visit A visit B back revert 1", "A* B", "A", false, true},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(History, Moves, ::testing::ValuesIn(move_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(History, ScrollPositionsAreKeptPerURL)
{
    Run("visit A visit B");
    // Values that no position here has, so the zeros read below must have been written by the
    // call.
    LONG left = -1, top = -1;
    EXPECT_EQ(DoMethod(history, MM_History_GetPosition, "A", &left, &top), 1u);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    DoMethod(history, MM_History_StorePosition, "A", 3, 700);
    // Storing for a URL that is not in the list makes no entry; the lookup further down still
    // answers 0.
    DoMethod(history, MM_History_StorePosition, "unknown", 1, 1);
    EXPECT_EQ(DoMethod(history, MM_History_GetPosition, "A", &left, &top), 1u);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(top, 700);
    // Set back to -1 to show that a failed lookup leaves the caller's variables alone.
    left = top = -1;
    EXPECT_EQ(DoMethod(history, MM_History_GetPosition, "unknown", &left, &top), 0u);
    EXPECT_EQ(left, -1);
    EXPECT_EQ(top, -1);
    // A revisit starts again at the top.
    Run("visit A");
    EXPECT_EQ(DoMethod(history, MM_History_GetPosition, "A", &left, &top), 1u);
    EXPECT_EQ(top, 0);
}

TEST_F(History, VisitedURLsAreSharedOnceAndARevertedOneLeavesTheList)
{
    SetAttrs(history, MA_History_ShowGlobal, TRUE, TAG_DONE);
    // Other tests of this run may have added URLs already, so the test compares with this count
    // and not with a fixed number.
    ULONG before = SessionURLs_Count();
    Run("visit http://a/ visit http://b/ visit http://a/");
    EXPECT_EQ(SessionURLs_Count(), before + 2);
    EXPECT_EQ(Get(MUIA_List_Entries), 0u);  // nothing shares them yet
    // The same URL is inserted twice and shown once.
    DoMethod(history, MM_History_InsertDisplay, SessionURLs_First());
    DoMethod(history, MM_History_InsertDisplay, SessionURLs_First());
    EXPECT_EQ(Get(MUIA_List_Entries), 1u);
    Run("visit http://c/");
    DoMethod(history, MM_History_ShareURL);
    EXPECT_EQ(Get(MUIA_List_Entries), 2u);
    // The answer is unsigned but -1 means not found, hence the signed cast. The URL just shared
    // stands at the top, index 0.
    EXPECT_EQ(SIPTR(DoMethod(history, MM_History_FindDisplayIndex, "http://c/", 0)), 0);
    Run("visit http://d/");
    DoMethod(history, MM_History_InsertDisplay, SessionURLs_First());
    SetAttrs(history, MA_History_ShowGlobal, TRUE, TAG_DONE);
    EXPECT_GE(SIPTR(DoMethod(history, MM_History_FindDisplayIndex, "http://d/", 0)), 0);
    // Taking the visit back at once also removes its line from the displayed list, not just the
    // entry from the back/forward list.
    Run("revert 1");
    EXPECT_EQ(SIPTR(DoMethod(history, MM_History_FindDisplayIndex, "http://d/", 0)), -1);
}

// --- What a page's script may do: length, back(), forward(), go(n), each
// move queued until the script ended.

class Script : public History {
protected:
    JSContext *context = nullptr;
    void SetUp() override
    {
        History::SetUp();
        context = JSContext_New();
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        JSContext_Free(context);
        History::TearDown();
    }
    // Gives back two things: the method's result, 0 for a property the object does not have, and
    // the reply, which starts zeroed and means something only when the result is 1.
    JSReply Property(const char *name, IPTR *answer)
    {
        JSReply reply{};
        MP_JsGetProperty m{MM_JsGetProperty, name, &reply};
        *answer = DoMethodA(history, reinterpret_cast<Msg>(&m));
        return reply;
    }
    // Calls a member as a script would. The arguments are pushed last to first, so the first one
    // ends on top of the stack; for {a, b} that is b, then a.
    void Call(LONG member, std::vector<double> arguments)
    {
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
            JSStack_PushNumber(context, *it);
        LONG argc = LONG(arguments.size());
        JSReply reply{};
        MP_JsCallMethod m{MM_JsCallMethod, IPTR(member), &reply, &argc, context};
        EXPECT_EQ(DoMethodA(history, reinterpret_cast<Msg>(&m)), 1u);
        // The count is passed by pointer, and 0 afterwards means that the method took its
        // arguments off the stack.
        EXPECT_EQ(argc, 0);
    }
};

// A page may learn how many entries there are but not where the user has been, so indexes and the
// names of neighbouring entries are answered as unknown even when such entries exist.
TEST_F(Script, LengthCountsTheEntriesAndNoURLIsReadable)
{
    IPTR answer = 0;
    Run("visit http://a/");
    JSReply length = Property("length", &answer);
    EXPECT_EQ(answer, 1u);
    EXPECT_EQ(length.type, ULONG(JSVALUE_NUMBER));
    EXPECT_EQ(length.number, 1.0);
    Run("visit http://b/ back");
    for (const char *name : {"0", "1", "current", "next", "previous"}) {
        JSReply reply = Property(name, &answer);
        EXPECT_EQ(answer, 0u) << name;
    }
}

struct GoCase {
    double offset;
    const char *loads;
};

// With C current at index 2 of A to E, -5 would give -3 and is held at 0, which is A; 100 is held
// at 4, which is E; -1 gives B, and 0 loads C again.
TEST_F(Script, GoIsClampedToTheListAndWaitsForTheQueue)
{
    const GoCase cases[] = {{-5, "A"}, {100, "E"}, {-1, "B"}, {0, "C"}};
    for (const GoCase &c : cases) {
        g_loads.clear();
        // Leads to "A B C* D E" whatever the case before left, because a visit cuts what follows
        // the current entry and moves a known URL to the end.
        Run("visit A visit B visit C visit D visit E go 2");
        // Drops the load of C that "go 2" itself asked for.
        g_loads.clear();
        Call(HISTORY_MEMBER_GO, {c.offset});
        // The call has returned and nothing is loaded yet; the load appears when the queue is
        // dispatched.
        EXPECT_EQ(Loads(), "") << c.offset;
        MethodQueue_Dispatch();
        EXPECT_EQ(Loads(), c.loads) << c.offset;
    }
}

TEST_F(Script, MovesOfAnEmptyListDoNothing)
{
    Call(HISTORY_MEMBER_GO, {0});
    Call(HISTORY_MEMBER_BACK, {});
    Call(HISTORY_MEMBER_FORWARD, {});
    // go() without an argument is called as well, so the member must cope with an empty argument
    // list.
    Call(HISTORY_MEMBER_GO, {});
    MethodQueue_Dispatch();
    EXPECT_EQ(Loads(), "");
    // The calls on the empty list left nothing behind: one back() now gives exactly one load.
    Run("visit A visit B");
    Call(HISTORY_MEMBER_BACK, {});
    MethodQueue_Dispatch();
    EXPECT_EQ(Loads(), "A");
}

}  // namespace
