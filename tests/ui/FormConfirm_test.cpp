// The form security warnings: which answer sends the form, which one turns
// the warning off, and the mailto: recipient shown as plain text.

#include "ui/FormConfirm.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/mui/Requester.h"

namespace {

// One button press on one of the two warnings. settingAfter is that warning's own preference,
// which starts at 1 and drops to 0 only with answer 2.
struct AnswerRow {
    const char *name;
    BOOL mailto;
    LONG answer;  // button: 1 Submit, 2 Submit and don't warn again, 0 Cancel
    BOOL sent;
    LONG settingAfter;
};

class FormConfirmAnswers : public ::testing::TestWithParam<AnswerRow> {
protected:
    void SetUp() override
    {
        // Both warnings are switched on for each row, so a 0 left by an earlier row cannot pass
        // for a result of this one.
        ASSERT_NE(Prefs_Init(), nullptr);
        (void)Prefs_SetInt(PREF_SECURITY_ASKMAILTOFORM, 1);
        (void)Prefs_SetInt(PREF_SECURITY_WARNINSECUREFORM, 1);
    }
    void TearDown() override { Prefs_Cleanup(); }
};

TEST_P(FormConfirmAnswers, Answer)
{
    const AnswerRow &row = GetParam();
    // The answer has to be set before the call, since the requester opens inside FormConfirm_Ask.
    MUI_ScriptRequestAnswer(row.answer);
    CONST_STRPTR url = row.mailto ? "mailto:someone@example.org" : "http://127.0.0.1/form";
    EXPECT_EQ(FormConfirm_Ask(url, row.mailto), row.sent);
    ULONG setting = row.mailto ? PREF_SECURITY_ASKMAILTOFORM : PREF_SECURITY_WARNINSECUREFORM;
    // The warning not asked about must stay on: answer 2 to a mailto: form clears
    // PREF_SECURITY_ASKMAILTOFORM and leaves the other at 1.
    ULONG other = row.mailto ? PREF_SECURITY_WARNINSECUREFORM : PREF_SECURITY_ASKMAILTOFORM;
    EXPECT_EQ(Prefs_GetInt(setting, 1), row.settingAfter);
    EXPECT_EQ(Prefs_GetInt(other, 1), 1);
    EXPECT_EQ(std::string(MUI_LastRequestGadgets()), CatalogStrings[MSG_SUBMIT_SUBMIT_AND_DONT]);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormConfirmAnswers,
                         ::testing::Values(AnswerRow{"PlainSubmit", FALSE, 1, TRUE, 1},
                                           AnswerRow{"PlainSubmitNoMoreWarnings", FALSE, 2, TRUE, 0},
                                           AnswerRow{"PlainCancel", FALSE, 0, FALSE, 1},
                                           AnswerRow{"MailtoSubmit", TRUE, 1, TRUE, 1},
                                           AnswerRow{"MailtoSubmitNoMoreWarnings", TRUE, 2, TRUE, 0},
                                           AnswerRow{"MailtoCancel", TRUE, 0, FALSE, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormConfirm, TheMailtoRecipientIsShownWithItsEscapesDefusedAndWithoutItsQuery)
{
    MUI_ScriptRequestAnswer(0);
    // An octal escape takes at most three digits, so "\033c" is ESC followed by the letter c. ESC
    // starts a formatting code in MUI text; it must come out as '*', and everything from the '?'
    // on must be gone.
    EXPECT_FALSE(FormConfirm_Ask("mailto:evil\033cmid@example.org?subject=\033ihi", TRUE));
    std::string text = MUI_LastRequestText();
    EXPECT_NE(text.find("evil*cmid@example.org"), std::string::npos) << text;
    EXPECT_EQ(text.find("subject"), std::string::npos) << text;
}

}  // namespace
