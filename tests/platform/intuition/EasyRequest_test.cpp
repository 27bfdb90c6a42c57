// Simple requesters: formatting, scripted answers through the hook, and the
// standard-error answer before a toolkit exists.

#include "platform/intuition/EasyRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs requesters with no window and checks both what they ask and what they answer. A Script
// reaches scripted() through the hook's h_Data; the hook logs the formatted request there and
// hands back the next prepared answer, which EasyRequest then turns into a button number. Without
// a hook, the request and its answer are read from captured standard error. The formatter is also
// run by itself over a table. The test that installs the hook takes it out again, because the hook
// points at a Script on that test's stack.
struct Script {
    std::vector<LONG> answers;
    size_t next = 0;
    std::vector<std::string> asked;
    ULONG lastCount = 0;
};

IPTR scripted(Hook *hook, APTR window, APTR message)
{
    auto script = static_cast<Script *>(hook->h_Data);
    auto msg = static_cast<EasyRequestMsg *>(message);
    // The gadget text keeps its own bars, so a two-button request is logged with four fields:
    // "title|body|Retry|Cancel".
    script->asked.push_back(std::string(msg->title) + "|" + msg->body + "|" + msg->gadgets);
    script->lastCount = msg->gadgetCount;
    // at() throws once the script is used up, so an unexpected extra request fails the test
    // instead of reading past the vector.
    return static_cast<IPTR>(script->answers.at(script->next++));
}

TEST(EasyRequest, ScriptedAnswersComeBack)
{
    Script script;
    // With two buttons, 1 is Retry and 0 is Cancel; 7 and -1 name no button and must both come
    // back as 0.
    script.answers = {1, 0, 7, -1};
    Hook hook{scripted, &script};
    EXPECT_EQ(Intuition_SetEasyRequestHook(&hook), nullptr);
    EasyStruct es{sizeof(EasyStruct), 0, "Trevane", "Cannot open %s\nversion %ld", "Retry|Cancel"};
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "muimaster.library", 18), 1);
    EXPECT_EQ(script.asked.back(), "Trevane|Cannot open muimaster.library\nversion 18|Retry|Cancel");
    EXPECT_EQ(script.lastCount, 2u);
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "x", 1), 0);
    // Answers that name no button count as the rightmost.
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "x", 1), 0);
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "x", 1), 0);
    EXPECT_EQ(Intuition_SetEasyRequestHook(nullptr), &hook);
}

TEST(EasyRequest, WithoutAHookTheRightmostButtonAnswersOnStandardError)
{
    // A null title is shown as "Request", and the ISO-8859-1 bytes fc and df come out as UTF-8 c3
    // bc and c3 9f.
    EasyStruct es{sizeof(EasyStruct), 0, nullptr, "Gr\xfc\xdf %s", "Yes|Maybe|No"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(EasyRequest(nullptr, &es, nullptr, "dich"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Request: Gr\xc3\xbc\xc3\x9f dich [Yes|Maybe|No] -> No\n");
    // No arguments at all: conversions read 0.
    EasyStruct bare{sizeof(EasyStruct), 0, "T", "%s and %ld", "OK"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(EasyRequestArgs(nullptr, &bare, nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "T: (null) and 0 [OK] -> OK\n");
}

TEST(EasyRequest, Formatting)
{
    struct Case {
        const char *format;
        std::vector<IPTR> args;
        const char *expected;
    } cases[] = {
        {"plain", {}, "plain"},
        {"100%% sure", {}, "100% sure"},
        {"%ld/%lu", {IPTR(LONG(-5)), 4000000000u}, "-5/4000000000"},
        {"[%4ld][%-4ld][%04ld]", {7, 7, IPTR(LONG(-7))}, "[   7][7   ][-007]"},
        {"%lx %X %c", {255, 255, 'Z'}, "ff FF Z"},
        {"%s-%s", {reinterpret_cast<IPTR>("a"), reinterpret_cast<IPTR>("b")}, "a-b"},
        {"odd %q and end %", {}, "odd %q and end %"},
    };
    for (const Case &c : cases) {
        const IPTR *cursor = c.args.data();
        EXPECT_EQ(Intuition_FormatArgs(c.format, &cursor), c.expected) << c.format;
        // The cursor must stop exactly behind the arguments used: two for "%ld/%lu", none for "%%"
        // or the unknown "%q".
        EXPECT_EQ(cursor, c.args.data() + c.args.size()) << c.format;
    }
}

}  // namespace
