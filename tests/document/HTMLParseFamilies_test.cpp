// The builder state the dispatcher keeps for the families built elsewhere
// (forms and their controls, buttons, frames), seen through stand-in
// factories: each makes a layout group that records what it is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/HTMLParse.h"
#include "document/HTMLTagTable.h"
#include "document/LayoutGroupClass.h"
#include "include/FormIds.h"
#include "tests/document/PageHost.h"

namespace {

using pagehost::Page;

std::vector<std::string> sent;  // what the stand-ins heard, in order

// Catches the two select methods and hands everything else to the layout group class, so the
// object still works as a real container. The arguments follow the method number as words: text,
// value and the selected flag. A null text is recorded as "?" and a null value as "none".
IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    const IPTR *words = reinterpret_cast<const IPTR *>(msg);
    switch (msg->MethodID) {
    case MM_Select_AddOption: {
        auto text = reinterpret_cast<CONST_STRPTR>(words[1]);
        auto value = reinterpret_cast<CONST_STRPTR>(words[2]);
        sent.push_back(std::string("option [") + (text ? text : "?") + "] value " + (value ? value : "none") +
                       (words[3] ? " selected" : ""));
        return 0;
    }
    case MM_Select_Finish: sent.push_back("finish"); return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

IClass *recorder_class()
{
    static IClass *cl = [] {
        IClass *made = MakeClass(nullptr, nullptr, LayoutGroupClass_Get()->mcc_Class, 0, 0);
        if (made)
            SetClassDispatcher(made, recorder_dispatch);
        return made;
    }();
    return cl;
}

// Stands in for the families whose tag and text say enough. The text appears in brackets only when
// the call brings one, as for a textarea.
Object *recorder(const HTMLFactoryCall *call)
{
    sent.push_back("made " + std::to_string(call->tag) + (call->text ? " [" + std::string(call->text) + "]" : ""));
    return NewObject(recorder_class(), nullptr, MA_Layout_Doc, call->doc, TAG_DONE);
}

// Writes down the attributes after the dispatcher has worked them out, inherited ones included. A
// missing parent is recorded too, so the expected lines below also state that each frameset has
// one.
Object *frameset(const HTMLFactoryCall *call)
{
    const HTMLFramesetSpec *spec = call->frameset;
    sent.push_back(std::string("frameset ") + spec->cols + " " + spec->rows + " border " +
                   std::to_string(spec->border) + (spec->frameBorder ? " framed" : "") +
                   (call->parent ? "" : " no parent"));
    return NewObject(recorder_class(), nullptr, MA_Layout_Doc, call->doc, TAG_DONE);
}

Object *frame(const HTMLFactoryCall *call)
{
    const HTMLFrameSpec *spec = call->frame;
    sent.push_back(std::string("frame ") + spec->name + " [" + spec->url + "] scrolling " +
                   std::to_string(spec->scrolling) + " margins " + std::to_string(spec->marginWidth) + "," +
                   std::to_string(spec->marginHeight) + (spec->frameBorder ? " framed" : ""));
    return NewObject(recorder_class(), nullptr, MA_Layout_Doc, call->doc, TAG_DONE);
}

struct Factories {
    Factories()
    {
        pagehost::Start();
        sent.clear();
        for (HTMLFactory family : {HTMLFACTORY_FORM, HTMLFACTORY_SELECT, HTMLFACTORY_BUTTON, HTMLFACTORY_TEXTAREA,
                                   HTMLFACTORY_INPUT, HTMLFACTORY_LISTMARKER})
            HTMLParse_SetFactory(family, recorder);
        HTMLParse_SetFactory(HTMLFACTORY_FRAMESET, frameset);
        HTMLParse_SetFactory(HTMLFACTORY_FRAME, frame);
    }
    ~Factories()
    {
        for (ULONG family = 0; family < HTMLFACTORY_COUNT; ++family)
            HTMLParse_SetFactory(HTMLFactory(family), nullptr);
    }
};

std::string tag(LONG id) { return "made " + std::to_string(id); }

TEST(HTMLParseFamilies, OptionsAreReadIntoTheOpenSelect)
{
    Factories factories;
    Page page("<form><select><option value=v1 selected>  First <b>bold</b>  choice  "
              "<option>Second<option>\n</select><option>outside</form>");
    // Blanks at both ends of an option are cut but the double blank inside stays, and the bold tag
    // adds only its text. The last option holds just a line break and comes out empty. "finish"
    // follows the options, and the option after the select leaves no record.
    EXPECT_EQ(sent, (std::vector<std::string>{tag(HTMLTAG_FORM), tag(HTMLTAG_SELECT),
                                              "option [First bold  choice] value v1 selected",
                                              "option [Second] value none", "option [] value none", "finish"}));
    EXPECT_EQ(page.doc()->currentSelect, nullptr);
    EXPECT_EQ(page.doc()->currentForm, nullptr);
    EXPECT_EQ(page.doc()->formCounter, 1);
}

// However the data arrives, the stand-ins hear the same.
TEST(HTMLParseFamilies, SplitAtEveryOffsetGivesTheSameCalls)
{
    Factories factories;
    std::string text = "<form><select><option value=a>One <i>x</i><option selected>Two</select>"
                       "<textarea>t &amp; u</textarea><button>b</button></form>";
    { Page whole(text); }
    // The calls from the undivided text are the measure for each split.
    std::vector<std::string> expected = sent;
    // The split falls once at each inner offset, so tags, attribute values and the entity &amp;
    // are all cut in the middle at some point.
    for (size_t split = 1; split < text.size(); ++split) {
        sent.clear();
        { Page page(text, {split}); }
        ASSERT_EQ(sent, expected) << "split at " << split;
    }
}

TEST(HTMLParseFamilies, SelectAndTextareaNeedAForm)
{
    Factories factories;
    Page page("<select><option>o</select><textarea>shown</textarea>"
              "<form><textarea rows=2>\n&lt;kept&gt;\n</textarea></form>");
    // Without a form no factory is called, and the contents become ordinary text, joined as
    // "oshown". Inside the form the textarea's entities are decoded and its first line break is
    // dropped, while the last one is kept.
    EXPECT_EQ(sent, (std::vector<std::string>{tag(HTMLTAG_FORM), tag(HTMLTAG_TEXTAREA) + " [<kept>\n]"}));
    EXPECT_NE(page.Dump().find("\"oshown\""), std::string::npos) << page.Dump();
}

TEST(HTMLParseFamilies, ButtonContentGoesIntoTheButtonUntilItCloses)
{
    Factories factories;
    Page page("<button>inside<button>second</button>after");
    std::string dump = page.Dump();
    // The depth of a run is read from its indentation in the dump: four blanks inside a button,
    // two in the body. Had the second button been put inside the first, its text would stand
    // deeper than "inside".
    size_t first = dump.find("text \"inside\"");
    size_t second = dump.find("text \"second\"");
    size_t after = dump.find("text \"after\"");
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos && after != std::string::npos) << dump;
    // Both runs are one level deeper than the text after the buttons.
    EXPECT_EQ(dump.rfind('\n', first) + 5, first) << dump;
    EXPECT_EQ(dump.rfind('\n', second) + 5, second) << dump;
    EXPECT_EQ(dump.rfind('\n', after) + 3, after) << dump;
    // With both buttons closed, new content goes to the body again.
    EXPECT_EQ(page.doc()->container, page.doc()->body);
}

TEST(HTMLParseFamilies, ListItemsCountTheirLevel)
{
    Factories factories;
    Page page("<ol><li>a<li>b<ul><li>c");
    // No list is closed in the text, so both levels are still open and the inner one is current.
    ListLevel *inner = page.doc()->currentList;
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->numbered);
    EXPECT_EQ(inner->depth, 1);
    // Numbers start at 1 and nextNumber is the one to come: 2 after one item here, 3 after the
    // outer list's two.
    EXPECT_EQ(inner->nextNumber, 2);
    // The list node is linked from outer to inner, so the level before the current one is the
    // enclosing list.
    auto *outer = reinterpret_cast<ListLevel *>(inner->node.mln_Pred);
    EXPECT_TRUE(outer->numbered);
    EXPECT_EQ(outer->nextNumber, 3);
}

TEST(HTMLParseFamilies, FramesetStopsWhileDataArrivesAndEndsTheCompleteDocument)
{
    Factories factories;
    PageDumpPage *page = PageDumpHost_NewPage("http://h.invalid/dir/frames.html");
    std::string text = "before<frameset cols=50%,* frameborder=no border=2>"
                       "<frame name=left src=a.html scrolling=YES marginwidth=3>"
                       "<frameset rows=*,*><frame src=b.html frameborder=1><frame></frameset>"
                       "<frame name=late src=c.html></frameset>after<frame name=never>";
    // "before" is 6 characters long, so parsing stops right at the frameset tag and makes no
    // object until the whole text is there. The second call passes the same text again and goes on
    // from that offset.
    EXPECT_EQ(HTMLParse_Document(page->doc, text.c_str(), ULONG(text.size()), 0, HTMLPARSE_MORE), 6u);
    EXPECT_TRUE(sent.empty());
    HTMLParse_Document(page->doc, text.c_str(), ULONG(text.size()), 6, HTMLPARSE_COMPLETE);
    // The inner frameset takes over border 2 and the missing frame border, and its second frame is
    // not framed either; only frameborder=1 on the first overrides that. Margins not given are 10
    // and 15, so marginwidth=3 yields 3,15. Addresses are resolved against the page's directory,
    // and a frame without src has an empty one. "late" belongs to the outer frameset again, and
    // "never" is not made because the outermost end tag ends the document.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "frameset 50%,* * border 2",
                        "frame left [http://h.invalid/dir/a.html] scrolling 1 margins 3,15",
                        "frameset * *,* border 2",
                        "frame _unnamed [http://h.invalid/dir/b.html] scrolling 0 margins 10,15 framed",
                        "frame _unnamed [] scrolling 0 margins 10,15",
                        "frame late [http://h.invalid/dir/c.html] scrolling 0 margins 10,15",
                    }));
    EXPECT_TRUE(page->doc->abort);
    std::string dump = PageDump_Document(page->doc);
    EXPECT_EQ(dump.find("after"), std::string::npos) << dump;
    // The frames sit in their framesets: two levels, the inner one inside the outer.
    EXPECT_NE(dump.find("\n  group margins=0,0,0,0\n    group margins=0,0,0,0\n    group margins=0,0,0,0\n"
                        "      group margins=0,0,0,0\n"),
              std::string::npos)
        << dump;
    PageDumpHost_FreePage(page);
}

TEST(HTMLParseFamilies, FramesetsNestedWithoutEndAreBounded)
{
    Factories factories;
    std::string text = "<frameset>";
    for (int i = 0; i < 100000; ++i)
        text += "<frameset><frame>";
    Page page(text);
    EXPECT_TRUE(page.doc()->abort);
    // The bound has room for a record of each of the 100000 frames, plus two for each nesting
    // level allowed. Framesets must therefore stop being made once the nesting limit is reached.
    EXPECT_LE(sent.size(), 2 * HTMLDOC_MAXNESTING + 100000u);
}

}  // namespace
