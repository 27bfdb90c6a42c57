// Finding text on a page: the find window's search marks each match in
// turn and scrolls it into view, going round after the last, with case
// ignored or not as its cycle says; backward searches; an empty field or a
// page without the text; Close keeps the case setting. The print window
// says printing is not supported and never pretends to print.

#include "ui/FindWindowClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/PageViewFind.h"
#include "tests/ui/PageWindowFixture.h"
#include "ui/PrintWindowClass.h"

namespace {

using page_window_test::attr;

class FindOnPage : public page_window_test::PageWindow {
protected:
    static void SetUpTestSuite()
    {
        PageWindow::SetUpTestSuite();
        ASSERT_TRUE(FindWindow_CreateClass() && PrintWindow_CreateClass());
    }
    // A page taller than its window: the words to find are far down, one
    // inside a table cell.
    void ShowTallPage()
    {
        std::string html = "<BODY BGCOLOR=#FFFFFF><P>Needle at the top.</P>";
        for (int i = 0; i < 60; ++i)
            html += "<P>Line " + std::to_string(i) + " of filler text.</P>";
        html += "<P>A NEEDLE in upper case.</P>";
        for (int i = 0; i < 60; ++i)
            html += "<P>More " + std::to_string(i) + " filler.</P>";
        html += "<TABLE><TR><TD>In a cell: needle.</TD></TR></TABLE><P>The end.</P>";
        Show(html);
    }
    // The marked pieces' texts, in every group of the page.
    std::vector<std::string> Marked()
    {
        std::vector<std::string> out;
        collect(PageView_GetDocument(view)->body, out, 0);
        return out;
    }
    void collect(Object *group, std::vector<std::string> &out, int depth)
    {
        if (depth > 8)
            return;
        if (LayoutGroup_Is(group)) {
            for (const LineFragment *f = LayoutGroup_FirstFragment(group); f; f = LayoutGroup_NextFragment(f))
                if (f->selected)
                    out.emplace_back(reinterpret_cast<const char *>(f->text), size_t(f->count));
            for (const LayoutItem *item = LayoutGroup_FirstItem(group); item; item = LayoutGroup_NextItem(item))
                if (item->child)
                    collect(item->child, out, depth + 1);
        } else {
            for (Object *child : page_window_test::children(group))
                collect(child, out, depth + 1);
        }
    }
    LONG Top() { return LONG(attr(view, MUIA_Virtgroup_Top)); }
};

TEST_F(FindOnPage, EachMatchIsMarkedAndScrolledToInTurnThenTheSearchGoesRound)
{
    ShowTallPage();
    Object *find = FindWindow_Open(view);
    ASSERT_NE(find, nullptr);
    SetAttrs(FindWindow_Part(find, 0), MUIA_String_Contents, "needle", TAG_DONE);
    SetAttrs(FindWindow_Part(find, 1), MUIA_Cycle_Active, 0, TAG_DONE);  // ignore case

    struct Step {
        const char *marked;
        bool scrolled;  // away from the top
    };
    const Step steps[] = {{"Needle", false}, {"NEEDLE", true}, {"needle", true}, {"Needle", false}};
    for (const Step &step : steps) {
        EXPECT_EQ(DoMethod(find, MM_FindWindow_Find), 1u);
        Round();
        std::vector<std::string> marked = Marked();
        ASSERT_EQ(marked.size(), 1u) << step.marked;
        EXPECT_NE(marked[0].find(step.marked), std::string::npos) << marked[0];
        EXPECT_EQ(Top() > 0, step.scrolled) << step.marked;
    }

    // Case sensitive: only the lower-case one.
    SetAttrs(FindWindow_Part(find, 1), MUIA_Cycle_Active, 1, TAG_DONE);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(DoMethod(find, MM_FindWindow_Find), 1u);
        std::vector<std::string> marked = Marked();
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_NE(marked[0].find("needle"), std::string::npos) << marked[0];
    }

    // Nothing to find, or nothing typed: no mark is left, nothing moves.
    for (const char *text : {"haystack", ""}) {
        SetAttrs(FindWindow_Part(find, 0), MUIA_String_Contents, text, TAG_DONE);
        const LONG top = Top();
        EXPECT_EQ(DoMethod(find, MM_FindWindow_Find), 0u) << text;
        EXPECT_EQ(Top(), top);
    }
    EXPECT_TRUE(Marked().empty());

    // Close keeps the case setting.
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_FINDCASE, 0));
    DoMethod(find, MM_FindWindow_Close);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_FINDCASE, -1), 1);
}

TEST_F(FindOnPage, ABackwardSearchStartsAtTheBottomAndMatchesStayInsideOneRun)
{
    ShowTallPage();
    PageFindPosition at;
    std::vector<std::string> found;
    for (int i = 0; i < 4; i++) {
        if (!PageView_Find(view, "NEEDLE", FALSE, TRUE, &at)) {
            found.push_back("(none)");
            continue;
        }
        std::vector<std::string> marked = Marked();
        found.push_back(marked.empty() ? "?" : marked[0]);
    }
    ASSERT_EQ(found.size(), 4u);
    EXPECT_NE(found[0].find("needle"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("NEEDLE"), std::string::npos) << found[1];
    EXPECT_NE(found[2].find("Needle"), std::string::npos) << found[2];
    EXPECT_EQ(found[3], "(none)");
    EXPECT_EQ(at.run, -1) << "the next search starts again";
    EXPECT_FALSE(PageView_Find(view, "filler text. More", FALSE, FALSE, &at)) << "no match across paragraphs";
    EXPECT_FALSE(PageView_Find(nullptr, "needle", FALSE, FALSE, &at));
}

TEST_F(FindOnPage, ThePrintWindowSaysPrintingIsNotSupportedAndKeepsItsMode)
{
    Object *print = NewObject(PrintWindow_GetClass()->mcc_Class, nullptr, MA_PrintWindow_Source, view,
                              MA_PrintWindow_Title, "A \x1b" "bpage", TAG_DONE);
    ASSERT_NE(print, nullptr);
    DoMethod(App_Object, OM_ADDMEMBER, print);
    SetAttrs(print, MUIA_Window_Open, TRUE, TAG_DONE);
    Round();
    EXPECT_TRUE(attr(PrintWindow_Part(print, 1), MUIA_Disabled)) << "no Print to press";
    EXPECT_EQ(DoMethod(print, MM_PrintWindow_Print), 0u);
    EXPECT_TRUE(attr(print, MUIA_Window_Open)) << "nothing pretends to have printed";
    SetAttrs(PrintWindow_Part(print, 0), MUIA_Cycle_Active, 2, TAG_DONE);
    DoMethod(print, MM_PrintWindow_Close);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_PRINTMODE, -1), 2);
}

}  // namespace
