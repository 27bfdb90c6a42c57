// The queued requester, headless: questions from two askers queued while one
// is shown and answered in turn, each answer reaching its own asker; the
// button labels; what is refused; a window that goes with questions left.

#include "ui/QueuedRequesterClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"

namespace {

// Has to differ from MM_Requester_Answer, or the tests could not tell which reply method was used.
constexpr IPTR kOtherReply = 0x851bff01;  // an asker's own answer method

// One reply as an asker received it. The defaulted comparison covers all four fields, so a single
// EXPECT_EQ checks receiver, method, button and user data together.
struct Answer {
    Object *target;
    IPTR method, button, userData;
    bool operator==(const Answer &) const = default;
};
// Replies in order of arrival from both askers. It is global because the dispatcher is a plain
// function with no access to the fixture, and SetUp empties it so tests don't see each other's
// replies.
std::vector<Answer> g_answers;

// Records a reply under either method, reading both with the same message layout. Other methods,
// creation and disposal among them, go to the superclass.
IPTR asker_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Requester_Answer || msg->MethodID == kOtherReply) {
        auto *answer = reinterpret_cast<MP_Requester_Answer *>(msg);
        g_answers.push_back({obj, answer->MethodID, answer->button, answer->userData});
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// A null attribute becomes an empty string, since std::string cannot be built from a null pointer.
std::string text_of(Object *obj)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, MUIA_Text_Contents));
    return text ? text : "";
}

// Holds two askers of the same class and the slot that the tests hand to the requester.
class QueuedRequesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_answers.clear();
        Exec_Init("ui_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(QueuedRequester_CreateClass());
        // The askers only have to receive a method, so a class without any display is enough.
        askerClass_ = MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, 0, asker_dispatch);
        ASSERT_NE(askerClass_, nullptr);
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        // The askers are not added to the application, so TearDown has to dispose of them itself.
        a_ = NewObject(askerClass_->mcc_Class, nullptr, TAG_DONE);
        b_ = NewObject(askerClass_->mcc_Class, nullptr, TAG_DONE);
        ASSERT_TRUE(a_ && b_);
    }

    // The application goes first, taking a leftover window with it while the askers still exist.
    // The slot must be null by then, which shows that the window clears it however it ends.
    void TearDown() override
    {
        MUI_DisposeObject(App_Object);  // disposes a window still there
        App_Object = nullptr;
        EXPECT_EQ(slot_, nullptr);
        MUI_DisposeObject(a_);
        MUI_DisposeObject(b_);
        MUI_DeleteCustomClass(askerClass_);
        QueuedRequester_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        Prefs_Cleanup();
    }

    // Delivers pushed methods. A press alone records no reply; the reply arrives during these
    // rounds.
    void run_input()
    {
        for (int i = 0; i < 3; i++) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    // Sets the attribute directly, on and then off as in a full click, so no coordinates or
    // display events are needed.
    static void press(Object *button)
    {
        ASSERT_NE(button, nullptr);
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    // Part 0 is the question text. The slot is read at the time of the call, so a window must be
    // open.
    std::string shown() { return text_of(QueuedRequester_Part(slot_, 0)); }

    MUI_CustomClass *askerClass_ = nullptr;
    Object *a_ = nullptr, *b_ = nullptr;
    // Passed by address: Show fills it when it makes a window, and it is null again once that
    // window has gone.
    Object *slot_ = nullptr;
};

TEST_F(QueuedRequesterTest, ThreeQueuedAnsweredInTurnEachToItsAsker)
{
    // A reply method of 0 selects MM_Requester_Answer, as the first recorded reply shows. 11 is
    // user data that comes back unchanged.
    ASSERT_TRUE(QueuedRequester_Show(&slot_, "Downloads", a_, 0, 11, "Yes|No", "first %d", 1));
    Object *window = slot_;
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(window, MUIA_Window_Title))), "Downloads");
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, b_, kOtherReply, 22, "A|B|C", "second"));
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 33, "Ok", "third"));
    EXPECT_EQ(slot_, window);  // one window for all
    // The question on display is not counted: three were asked, one is shown, two wait.
    EXPECT_EQ(QueuedRequester_Waiting(window), 2u);
    EXPECT_EQ(shown(), "first 1");
    EXPECT_TRUE(g_answers.empty());  // nobody waited

    press(QueuedRequester_Button(window, 0));
    EXPECT_TRUE(g_answers.empty());  // answers come after the notification
    run_input();
    ASSERT_EQ(g_answers.size(), 1u);
    // Buttons answer 1, 2 and so on from the left, but the last one answers 0. In "Yes|No" the
    // first button therefore gives 1.
    EXPECT_EQ(g_answers[0], (Answer{a_, MM_Requester_Answer, 1, 11}));
    EXPECT_EQ(shown(), "third");  // the most recently queued comes next

    press(QueuedRequester_Button(window, 0));
    run_input();
    ASSERT_EQ(g_answers.size(), 2u);
    // A lone "Ok" is also the last button, so it answers 0.
    EXPECT_EQ(g_answers[1], (Answer{a_, MM_Requester_Answer, 0, 33}));
    EXPECT_EQ(shown(), "second");

    // The second asker's own reply method, though the window was made by
    // the first.
    press(QueuedRequester_Button(window, 1));
    run_input();
    ASSERT_EQ(g_answers.size(), 3u);
    // Index 1 of "A|B|C" is neither first nor last and answers 2.
    EXPECT_EQ(g_answers[2], (Answer{b_, kOtherReply, 2, 22}));
    EXPECT_EQ(slot_, nullptr);  // nothing left: closed and gone

    // The next question makes a new window.
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 44, "Ok", "again"));
    EXPECT_NE(slot_, nullptr);
    EXPECT_EQ(shown(), "again");
}

TEST_F(QueuedRequesterTest, ButtonLabelsAnswersAndKeys)
{
    // The three vectors run in parallel, with one entry per button.
    struct Row {
        const char *buttons;
        std::vector<std::string> labels;
        std::vector<IPTR> answers;
        std::vector<char> keys;
    };
    // "|" separates the buttons, and a leading "*" is dropped from the label. The character after
    // "_" becomes the key in lower case, so "_Overwrite" gives 'o'; a label without "_" has key 0.
    // The eleven-button row has more buttons than there are function keys to reach them.
    const Row rows[] = {
        {"Ok", {"Ok"}, {0}, {0}},
        {"*\033b_Resume|_Overwrite|Cancel", {"\033b_Resume", "_Overwrite", "Cancel"}, {1, 2, 0}, {'r', 'o', 0}},
        {"a|b|c|d|e|f|g|h|i|j|k", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Raised for each row, so a reply can be matched to the question that caused it.
    IPTR userData = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.buttons);
        g_answers.clear();
        ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, ++userData, row.buttons, "q"));
        Object *window = slot_;
        ASSERT_EQ(QueuedRequester_ButtonCount(window), row.labels.size());
        for (ULONG i = 0; i < row.labels.size(); i++) {
            Object *button = QueuedRequester_Button(window, i);
            EXPECT_EQ(text_of(button), row.labels[i]) << i;
            EXPECT_EQ(GUI_GetAttr(button, MUIA_ControlChar), IPTR(UBYTE(row.keys[i]))) << i;
        }
        // The "_" stays in the contents: the text marks the key after it.
        // Function keys: F1..F9 only, each the button below it. The key past
        // the last one with a button does nothing; the last one answers.
        const UWORD last = UWORD(std::min<size_t>(9, row.answers.size()));
        // The key without effect has to come first, because the answering key closes the window
        // and leaves the pointer unusable. With three buttons F4 is tried and then F3, which
        // answers 0. With eleven, F10 does nothing although a tenth button exists, and F9 answers
        // 9.
        for (UWORD f : {UWORD(last + 1), last}) {
            IntuiMessage key{};
            key.Class = IDCMP_RAWKEY;
            key.Code = UWORD(RAWKEY_F1 + f - 1);
            DoMethod(window, MUIM_HandleEvent, &key, MUIKEY_NONE);
            run_input();
        }
        // Exactly one reply also proves that the first of the two keys sent none.
        ASSERT_EQ(g_answers.size(), 1u);
        EXPECT_EQ(g_answers[0], (Answer{a_, MM_Requester_Answer, row.answers[last - 1], userData}));
        EXPECT_EQ(slot_, nullptr);
    }
}

TEST_F(QueuedRequesterTest, RefusedQuestionsQueueNothing)
{
    // The format is not empty here, so it is the finished text that is judged.
    EXPECT_FALSE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 1, "Ok", "%s", ""));  // empty text
    EXPECT_FALSE(QueuedRequester_Show(&slot_, nullptr, nullptr, 0, 1, "Ok", "no target"));
    EXPECT_FALSE(QueuedRequester_Show(nullptr, nullptr, a_, 0, 1, "Ok", "no slot"));
    // A refusal makes no window either.
    EXPECT_EQ(slot_, nullptr);
    EXPECT_TRUE(g_answers.empty());
}

TEST_F(QueuedRequesterTest, OutsideTextIsAValueAndIsCut)
{
    // Percent signs would change if the text were formatted a second time, so getting them back
    // intact shows it was used as a value. The length has to exceed the buffer for the cut to be
    // seen.
    const std::string outside(5000, '%');
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 1, "Ok", "%s", outside.c_str()));
    // One place in the buffer is taken by the terminating zero.
    EXPECT_EQ(shown(), std::string(QUEUEDREQUESTER_TEXT_SIZE - 1, '%'));
}

TEST_F(QueuedRequesterTest, ASecondPressDoesNotAnswerTheNextQuestion)
{
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 1, "Yes|No", "one"));
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, b_, 0, 2, "Yes|No", "two"));
    Object *yes = QueuedRequester_Button(slot_, 0);
    // Both presses happen before an input round, so "one" is still being answered when the second
    // arrives. If that press counted, "two" would be answered unseen.
    press(yes);
    press(yes);
    run_input();
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0], (Answer{a_, MM_Requester_Answer, 1, 1}));
    EXPECT_EQ(shown(), "two");
}

TEST_F(QueuedRequesterTest, GoneWithQuestionsLeft)
{
    // A forgotten asker gets nothing; the others' questions stay.
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 1, "Ok", "a one"));
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, b_, 0, 2, "Ok", "b two"));
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 3, "Ok", "a three"));
    press(QueuedRequester_Button(slot_, 0));  // answers "a one", not yet sent
    // Drops the reply already pushed for "a one" as well as the waiting "a three", so "b two" is
    // what remains.
    QueuedRequester_ForgetTarget(slot_, a_);
    run_input();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_EQ(shown(), "b two");
    // Zero because "b two" is now on display.
    EXPECT_EQ(QueuedRequester_Waiting(slot_), 0u);

    // The window disposed with the application while questions wait:
    // they are freed unanswered (the fixture checks the slot is cleared).
    ASSERT_TRUE(QueuedRequester_Show(&slot_, nullptr, a_, 0, 4, "Ok", "a four"));
    // "b two" is shown and "a four" waits. The test ends here on purpose, leaving the disposal to
    // TearDown.
    EXPECT_EQ(QueuedRequester_Waiting(slot_), 1u);
}

}  // namespace
