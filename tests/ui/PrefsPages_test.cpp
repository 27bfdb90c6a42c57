// The settings pages in the headless settings window: every gadget of a
// page changed as a person would (clicks, typing), Ok, the settings file
// saved and read back; and the couplings between gadgets of a page.

#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "PrefsWindowFixture.h"
#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/mui/Requester.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/SpeedButtonClass.h"
#include "ui/PrefsFastlinksPageClass.h"
#include "ui/PrefsFontsPageClass.h"
#include "ui/PrefsToolbarPageClass.h"
#include "ui/PrefsPageListClass.h"

namespace {

using prefswindow_test::PrefsWindowTest;

enum class Do { Toggle, Step, Type };

struct Row {
    ULONG id;
    Do action;
    // Must match the default the page itself uses, because the gadget's first state is compared
    // with it when the store has no entry. An absent cookie choice starts at 2, so with three
    // entries one click wraps it to 0.
    LONG fallback;         // Toggle, Step: what the reader takes when absent
    LONG entries;          // Step: the cycle's number of entries
    const char *typed;     // Type
    const char *text;      // Type: the text stored (NULL: the number typed is stored)
};

struct PageCase {
    const char *name;
    LONG page;
    std::vector<Row> rows;
};

Row toggle(ULONG id, LONG fallback = 0) { return {id, Do::Toggle, fallback, 0, nullptr, nullptr}; }
Row step(ULONG id, LONG entries, LONG fallback = 0) { return {id, Do::Step, fallback, entries, nullptr, nullptr}; }
// A NULL text makes the final check read a number, so "45" must come back as 45. Rows made by
// text() name the typed string twice and are read back as strings, empty ones included.
Row number(ULONG id, const char *typed) { return {id, Do::Type, 0, 0, typed, nullptr}; }
Row text(ULONG id, const char *typed) { return {id, Do::Type, 0, 0, typed, typed}; }

// Pages 1, 3, 4 and 6 have tests of their own below. Order matters within a page: switching on
// PREF_JS_LOGERRORS unlocks PREF_JS_LOGFILE, and the mail texts are typed while the mail
// application is still 0, since the step to 1 locks four of them.
const PageCase PAGE_CASES[] = {
    {"General", 0,
     {toggle(PREF_GENERAL_HIDEANIMATION, 1), toggle(PREF_GENERAL_LOADHOMEONSTART, 1),
      toggle(PREF_GENERAL_BORDERSCROLLERS, 1), toggle(PREF_GENERAL_SAVEONEXIT, 1),
      toggle(PREF_GENERAL_ERRORREQUESTERS, 1), toggle(PREF_GENERAL_CLOCK, 1), toggle(PREF_GENERAL_SINGLEWINDOW),
      toggle(PREF_GENERAL_SMOOTHSCROLL, 1)}},
    {"Hyperlinks", 2, {toggle(PREF_GENERAL_UNDERLINELINKS, 1), number(PREF_NET_LINKEXPIRY, "45")}},
    {"Images", 5,
     {toggle(PREF_IMAGE_FLICKERFREE), toggle(PREF_GENERAL_ALTTEXT, 1), toggle(PREF_GENERAL_PLACEHOLDERBORDER, 1),
      toggle(PREF_IMAGE_STOPANIMINACTIVE), step(PREF_IMAGE_JPEGDITHER, 3), step(PREF_IMAGE_GIFDITHER, 2),
      step(PREF_IMAGE_PNGDITHER, 2), step(PREF_IMAGE_QUANTIZE, 2), step(PREF_IMAGE_DCTMETHOD, 3)}},
    {"Network", 7,
     {step(PREF_NET_OFFLINEDETECT, 2), step(PREF_PROXY_MODE, 3)}},
    {"Cache", 8,
     {number(PREF_CACHE_DISKSIZE, "4096"), number(PREF_CLEANUP_DAYS, "9"), text(PREF_CACHE_DIR, "/tmp/trevane-c/"),
      step(PREF_CACHE_VERIFY, 3), number(PREF_CACHE_MEMSIZE, "512"), toggle(PREF_CACHE_IMAGES)}},
    {"Security", 9,
     {toggle(PREF_SECURITY_ASKMAILTOFORM), toggle(PREF_SECURITY_WARNINSECUREFORM), toggle(PREF_SECURITY_NOREFERER),
      toggle(PREF_SECURITY_NOFTPEMAIL), toggle(PREF_SECURITY_NOSSLCACHE), step(PREF_SECURITY_TEMPCOOKIES, 3, 2),
      step(PREF_SECURITY_PERMCOOKIES, 3, 2)}},
    {"Mail/News", 11,
     {text(PREF_NET_EMAIL, "me@example.org"), text(PREF_NET_REALNAME, "A. Person"),
      text(PREF_NET_ORGANIZATION, "Org"), text(PREF_NET_SIGNATURE, "/tmp/sig"),
      text(PREF_NET_SMTPSERVER, "smtp.example.org"), text(PREF_NET_TELNETCMD, "xterm -e telnet %h %p"),
      step(PREF_NET_MAILAPP, 3), step(PREF_NET_NEWSAPP, 2)}},
    {"Javascript", 12,
     {toggle(PREF_JS_ENABLE, 1), toggle(PREF_JS_WARNERRORS, 1), toggle(PREF_JS_LOGERRORS),
      text(PREF_JS_LOGFILE, "/tmp/js.log")}},
    {"Languages", 13, {text(PREF_MISC_ACCEPTLANGUAGE, "de, en")}},
    {"Compatibility", 14,
     {text(PREF_NET_SPOOFAGENT, "Agent/1.0"), text(PREF_NET_SPOOFAPPNAME + 1, "Name"),
      text(PREF_NET_SPOOFCODENAME + 2, "Code"), text(PREF_NET_SPOOFVERSION, "")}},
    {"Download", 15,
     {text(PREF_DOWNLOAD_DIR, "/tmp/dl"), toggle(PREF_GENERAL_DLAUTOCLOSE), step(PREF_GENERAL_DLCLEANUP, 3),
      number(PREF_NET_DLTIMEOUT, "60"), number(PREF_NET_DLRETRIES, "5")}},
};

struct PageGadgets : PrefsWindowTest, ::testing::WithParamInterface<PageCase> {};

TEST_P(PageGadgets, EveryGadgetIsStoredAndReadBackFromTheFile)
{
    const PageCase &c = GetParam();
    // Javascript's log file can be edited only while logging is on; the
    // mail fields only for the mail application they belong to: the rows
    // run in an order that reaches each.
    std::vector<LONG> expected;
    Object *w = open();
    ASSERT_NE(show_page(c.page), nullptr);
    for (const Row &row : c.rows) {
        SCOPED_TRACE(row.id);
        Object *g = gadget(row.id);
        ASSERT_NE(g, nullptr);
        // A locked gadget would ignore the click or the typing, and the row would fail only after
        // the reload, so a wrong row order is caught here.
        ASSERT_EQ(GUI_GetAttr(g, MUIA_Disabled), 0u);
        // Edits stay out of the store until Ok, so this is still the value from before the window
        // opened, which the gadget must show.
        const LONG before = Prefs_GetInt(row.id, row.fallback);
        switch (row.action) {
        case Do::Toggle:
            EXPECT_EQ(GUI_GetAttr(g, MUIA_Selected), IPTR(before != 0));
            click(g);
            expected.push_back(before ? 0 : 1);
            break;
        case Do::Step:
            EXPECT_EQ(GUI_GetAttr(g, MUIA_Cycle_Active), IPTR(before));
            click(g);
            // One click goes to the next entry and wraps after the last: with 3 entries, 1 gives 2
            // and 2 gives 0.
            expected.push_back((before + 1) % row.entries);
            break;
        case Do::Type:
            retype(g, row.typed);
            // Text rows push a 0 that is never read; it keeps expected[i] in step with rows[i] for
            // the loop at the end.
            expected.push_back(row.text ? 0 : std::atol(row.typed));
            break;
        }
    }
    close(w, true);
    ASSERT_EQ(window(), nullptr);
    save_and_reload();
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const Row &row = c.rows[i];
        SCOPED_TRACE(row.id);
        // The fallbacks cannot pass for a result: the spoof version typed as empty must be stored
        // as an empty string, where a missing entry would read "(absent)".
        if (row.text)
            EXPECT_STREQ(Prefs_GetString(row.id, "(absent)"), row.text);
        else
            EXPECT_EQ(Prefs_GetInt(row.id, -1), expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGadgets, ::testing::ValuesIn(PAGE_CASES),
                         [](const ::testing::TestParamInfo<PageCase> &info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so "Mail/News" becomes Mail_News.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The choice decides both the text and the lock of the address field, and the person's own address
// has to outlast the choices in between. From 3, four clicks give 0, 1, 2 and 3 again, where the
// stored address must be back.
TEST_F(PrefsWindowTest, HomePageChoiceSetsTheFieldAndKeepsWhatWasTyped)
{
    Prefs_SetInt(PREF_GENERAL_HOMEPAGECHOICE, 3);
    Prefs_SetString(PREF_HOME_URL, "http://home.example/");
    struct Case {
        LONG choice;
        const char *shown;
        bool editable;
    };
    // Clicking steps through the choices: Other -> portal -> About: -> None -> Other.
    const Case cases[] = {{0, "about:", false}, {1, "about:", false}, {2, "", false}, {3, "http://home.example/", true}};
    Object *w = open();
    show_page(0);
    Object *choice = gadget(PREF_GENERAL_HOMEPAGECHOICE);
    Object *field = gadget(PREF_HOME_URL);
    EXPECT_EQ(GUI_GetAttr(field, MUIA_Disabled), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        click(choice);
        EXPECT_EQ(GUI_GetAttr(choice, MUIA_Cycle_Active), IPTR(c.choice));
        EXPECT_STREQ(GUI_GetString(field), c.shown);
        EXPECT_EQ(GUI_GetAttr(field, MUIA_Disabled), IPTR(!c.editable));
    }
    // The field can be typed in only at choice 3, where the loop ends. Two more clicks lead over 0
    // to 1, so Ok has to store what the field shows for that choice, not the address just typed.
    retype(field, "http://other.example/");
    click(choice);
    click(choice);  // About:
    close(w, true);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_HOMEPAGECHOICE, -1), 1);
    EXPECT_STREQ(Prefs_GetString(PREF_HOME_URL, ""), "about:");
    // Stored as None, the page opens with the field empty and locked.
    Prefs_SetInt(PREF_GENERAL_HOMEPAGECHOICE, 2);
    w = open();
    show_page(0);
    EXPECT_STREQ(GUI_GetString(gadget(PREF_HOME_URL)), "");
    EXPECT_NE(GUI_GetAttr(gadget(PREF_HOME_URL), MUIA_Disabled), 0u);
    close(w, true);
    EXPECT_STREQ(Prefs_GetString(PREF_HOME_URL, "-"), "");
}

// Two independent choices share the page. Mail 0 opens the four internal fields, mail 2 the mailer
// command and mail 1 neither; news 1 opens the news command beside mail 0 and mail 2 alike. The
// e-mail address depends on neither choice and must stay editable in all cases.
TEST_F(PrefsWindowTest, MailAndNewsApplicationsEnableTheirOwnFields)
{
    struct Case {
        LONG mail, news;
        bool internalFields, mailer, newsCommand;
    };
    const Case cases[] = {
        {0, 0, true, false, false}, {1, 0, false, false, false}, {2, 0, false, true, false},
        {0, 1, true, false, true},  {2, 1, false, true, true},
    };
    Object *w = open();
    show_page(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mail " << c.mail << " news " << c.news);
        SetAttrs(gadget(PREF_NET_MAILAPP), MUIA_Cycle_Active, c.mail, TAG_DONE);
        SetAttrs(gadget(PREF_NET_NEWSAPP), MUIA_Cycle_Active, c.news, TAG_DONE);
        for (ULONG id : {PREF_NET_REALNAME, PREF_NET_ORGANIZATION, PREF_NET_SMTPSERVER, PREF_NET_SIGNATURE})
            EXPECT_EQ(GUI_GetAttr(gadget(id), MUIA_Disabled), IPTR(!c.internalFields)) << id;
        EXPECT_EQ(GUI_GetAttr(gadget(PREF_NET_MAILERCMD), MUIA_Disabled), IPTR(!c.mailer));
        EXPECT_EQ(GUI_GetAttr(gadget(PREF_NET_NEWSCMD), MUIA_Disabled), IPTR(!c.newsCommand));
        EXPECT_EQ(GUI_GetAttr(gadget(PREF_NET_EMAIL), MUIA_Disabled), 0u);
    }
    close(w, false);
}

// The mode shows or hides the table, and each protocol's switch locks its own host and port.
// Neither may keep a value from being written, so switches, a host and ports are read back after
// the table was hidden.
TEST_F(PrefsWindowTest, ProxySwitchesLockTheirRowsAndHiddenValuesAreStored)
{
    Prefs_SetInt(PREF_PROXY_MODE, 2);
    Prefs_SetInt(PREF_PROXY_USEHTTP, 0);
    Prefs_SetInt(PREF_PROXY_USEFTP, 1);
    Object *w = open();
    show_page(7);
    EXPECT_NE(GUI_GetAttr(gadget(PREF_PROXY_HTTPHOST), MUIA_Disabled), 0u);
    EXPECT_NE(GUI_GetAttr(gadget(PREF_PROXY_HTTPPORT), MUIA_Disabled), 0u);
    EXPECT_EQ(GUI_GetAttr(gadget(PREF_PROXY_FTPHOST), MUIA_Disabled), 0u);
    // Absent rows show what the proxy code would use.
    EXPECT_STREQ(GUI_GetString(gadget(PREF_PROXY_SSLHOST)), "localhost");
    EXPECT_STREQ(GUI_GetString(gadget(PREF_PROXY_SSLPORT)), "80");
    click(gadget(PREF_PROXY_USEHTTP));
    EXPECT_EQ(GUI_GetAttr(gadget(PREF_PROXY_HTTPHOST), MUIA_Disabled), 0u);
    retype(gadget(PREF_PROXY_HTTPHOST), "proxy.example");
    retype(gadget(PREF_PROXY_HTTPPORT), "3128");
    click(gadget(PREF_PROXY_USEFTP));
    EXPECT_NE(GUI_GetAttr(gadget(PREF_PROXY_FTPPORT), MUIA_Disabled), 0u);
    // Back to no proxy: the table is hidden, its values are still written.
    click(gadget(PREF_PROXY_MODE));
    EXPECT_EQ(GUI_GetAttr(gadget(PREF_PROXY_MODE), MUIA_Cycle_Active), 0u);
    close(w, true);
    EXPECT_EQ(Prefs_GetInt(PREF_PROXY_MODE, -1), 0);
    EXPECT_EQ(Prefs_GetInt(PREF_PROXY_USEHTTP, -1), 1);
    EXPECT_EQ(Prefs_GetInt(PREF_PROXY_USEFTP, -1), 0);
    EXPECT_STREQ(Prefs_GetString(PREF_PROXY_HTTPHOST, ""), "proxy.example");
    EXPECT_EQ(Prefs_GetInt(PREF_PROXY_HTTPPORT, 0), 3128);
    // This port was never edited: Ok writes the default of 80 that the field showed, and the
    // fallback 0 proves that it is really stored.
    EXPECT_EQ(Prefs_GetInt(PREF_PROXY_SSLPORT, 0), 80);
}

// MM_PrefsLanguages_FromLocale replaces the field's text with the locale's languages and a closing
// "*". All cases use the same open page, so nothing of the case before may be left in the field.
TEST_F(PrefsWindowTest, AcceptLanguagesFromTheLocaleAndWithoutATrailingComma)
{
    struct Case {
        const char *language;  // LANGUAGE, with LC_ALL set to a real locale
        const char *made;
    };
    // A territory is dropped, so sv_SE gives sv. In the last case de stands twice and is kept only
    // at its first place. Languages that are not found leave no gap, down to the bare "*".
    const Case cases[] = {
        {"de:en", "de, en, *"},
        {"sv_SE:pt", "sv, pt, *"},  // the locale's own names for them differ from the table's
        {"fi:pl", "*"},  // languages the table does not have
        {"da:de:en:es:fr:it:nl:no:pt:sv:de", "da, de, en, es, fr, it, nl, no, pt, sv, *"},
    };
    const char *oldAll = getenv("LC_ALL");
    const char *oldLanguage = getenv("LANGUAGE");
    // Copied before the first setenv, which may change or free what getenv returned. Later the old
    // pointers only tell whether the variable existed.
    const std::string keepAll = oldAll ? oldAll : "", keepLanguage = oldLanguage ? oldLanguage : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Object *w = open();
    show_page(13);
    Object *field = gadget(PREF_MISC_ACCEPTLANGUAGE);
    Object *page = PrefsWindow_CurrentPage(w);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        setenv("LANGUAGE", c.language, 1);
        DoMethod(page, MM_PrefsLanguages_FromLocale);
        EXPECT_STREQ(GUI_GetString(field), c.made);
    }
    retype(field, "fr, it,");
    close(w, true);
    EXPECT_STREQ(Prefs_GetString(PREF_MISC_ACCEPTLANGUAGE, ""), "fr, it");
    // The environment is shared by the whole test process, so it is put back for the tests that
    // follow, and a variable that was absent is unset, not left empty. Keep the checks above as
    // EXPECTs: a failing ASSERT would return before these lines.
    oldAll ? setenv("LC_ALL", keepAll.c_str(), 1) : unsetenv("LC_ALL");
    oldLanguage ? setenv("LANGUAGE", keepLanguage.c_str(), 1) : unsetenv("LANGUAGE");
}

// These texts go into request headers, where a line break would end one header and begin another.
// Both pages have to refuse Ok with the same message, keep the window open and leave the store as
// it was.
TEST_F(PrefsWindowTest, HeaderTextsWithControlCharactersAreRefused)
{
    struct Case {
        LONG page;
        ULONG id;
    };
    for (const Case &c : {Case{14, PREF_NET_SPOOFAGENT + 2}, Case{13, PREF_MISC_ACCEPTLANGUAGE}}) {
        SCOPED_TRACE(c.id);
        const std::string before = Prefs_GetString(c.id, "");
        Object *w = open();
        show_page(c.page);
        // A pasted text: the field holds what the clipboard had.
        SetAttrs(gadget(c.id), MUIA_String_Contents, IPTR("x\r\nX-Evil: 1"), TAG_DONE);
        MUI_ScriptRequestAnswer(1);
        close(w, true);
        // An ASSERT, because the Cancel below needs a living window: had Ok closed it, w would
        // point to a disposed object.
        ASSERT_EQ(window(), w);
        EXPECT_STREQ(MUI_LastRequestText(), CatalogStrings[MSG_PREFS_BAD_HEADER_TEXT]);
        close(w, false);
        EXPECT_EQ(Prefs_GetString(c.id, ""), before);
    }
}

// A pen is stored as a record of fixed length holding the specification text, and changing one
// also raises PrefsGadget_RebuildFlag.
TEST_F(PrefsWindowTest, PensAreStoredAsTheirWholeSpecificationAndAreWatched)
{
    Object *w = open();
    show_page(4);
    // The flag is global and may still be set from an earlier edit. Cleared after the page is
    // shown, it can only come from the pen.
    PrefsGadget_RebuildFlag = 0;
    SetAttrs(gadget(PREF_COLOUR_LINK), MUIA_Pendisplay_Spec, IPTR("r11111111,22222222,33333333"), TAG_DONE);
    EXPECT_EQ(PrefsGadget_RebuildFlag, 1);
    EXPECT_NE(GUI_GetAttr(gadget(PREF_GENERAL_IGNOREPAGECOLOURS), MUIA_Disabled), 0u);
    close(w, true);
    save_and_reload();
    const PrefsItem *item = Prefs_GetItem(PREF_COLOUR_LINK);
    ASSERT_NE(item, nullptr);
    // The length must be that of the whole record, however short the text. The 27 characters must
    // also end in a zero, since they are read as a C string.
    EXPECT_EQ(item->pi_Length, PREFS_PEN_LENGTH);
    EXPECT_STREQ(reinterpret_cast<const char *>(item->pi_Data), "r11111111,22222222,33333333");
}

// Leaving a page applies such switches to Prefs_Globals without waiting for Ok, so Cancel has to
// undo them. Showing page 15 leaves page 5, and showing page 0 leaves page 15; the globals are
// looked at after each.
TEST_F(PrefsWindowTest, SwitchesThatActAtOnceGoBackOnCancel)
{
    Prefs_CacheGlobals();
    const LONG alt = Prefs_Globals.altText, timeout = Prefs_Globals.downloadTimeout;
    Object *w = open();
    show_page(5);
    click(gadget(PREF_GENERAL_ALTTEXT));
    show_page(15);
    EXPECT_EQ(Prefs_Globals.altText.load(), alt ? 0 : 1);
    retype(gadget(PREF_NET_DLTIMEOUT), "17");
    show_page(0);
    EXPECT_EQ(Prefs_Globals.downloadTimeout.load(), 17);
    close(w, false);
    EXPECT_EQ(Prefs_Globals.altText.load(), alt);
    EXPECT_EQ(Prefs_Globals.downloadTimeout.load(), timeout);
}

// Parts as PrefsFastlinks_Part numbers them: 0 the list, 1 the label field, 2 the URL field, 3
// Add, 4 Remove. Call open_page before the mouse helpers, which work from the layout of the list.
struct FastlinksPage : PrefsWindowTest {
    Object *page = nullptr, *list = nullptr;

    void open_page()
    {
        ASSERT_NE(open(), nullptr);
        page = show_page(6);
        list = PrefsFastlinks_Part(page, 0);
        ASSERT_NE(list, nullptr);
    }
    // The middle of a row in window coordinates. One line above row 0 is skipped, and scrolled
    // rows are subtracted: with _mtop 20, a line of 10 and nothing scrolled, row 2 gives 20 + 10 +
    // 20 + 5 = 55. The cast to LONG keeps the difference signed when the row lies above the first
    // one shown.
    LONG row_y(LONG row)
    {
        const LONG line = List_RowHeight(list);
        return _mtop(list) + line + (row - LONG(GUI_GetAttr(list, MUIA_List_First))) * line + line / 2;
    }
    void mouse(DisplayEventKind kind, UWORD code, LONG y, UWORD qualifier = 0)
    {
        DisplayEvent event;
        event.kind = kind;
        event.code = code;
        event.qualifier = qualifier;
        event.x = _mleft(list) + 6;
        event.y = y;
        send(event);
    }
    void click_row(LONG row)
    {
        mouse(DisplayEventKind::ButtonDown, SELECTDOWN, row_y(row));
        mouse(DisplayEventKind::ButtonUp, SELECTUP, row_y(row));
    }
    // Drags a row into the lower half of another (it goes after it).
    void drag(LONG from, LONG to)
    {
        const LONG line = List_RowHeight(list);
        mouse(DisplayEventKind::ButtonDown, SELECTDOWN, row_y(from));
        // The pointer passes the row halfway first, so the list sees movement before the drop
        // point; from 0 to 2 that is row 1. The qualifier says that the button is still held.
        mouse(DisplayEventKind::MouseMove, IECODE_NOBUTTON, row_y((from + to) / 2), IEQUALIFIER_LEFTBUTTON);
        // A quarter line below the centre lies inside the lower half: with a line of 12 the drop
        // is 3 below the centre, while the row ends 6 below it.
        mouse(DisplayEventKind::MouseMove, IECODE_NOBUTTON, row_y(to) + line / 4, IEQUALIFIER_LEFTBUTTON);
        mouse(DisplayEventKind::ButtonUp, SELECTUP, row_y(to) + line / 4);
    }
    // Link i has its label and URL at the two base ids plus i. Entries beyond a shorter list are
    // not removed; the count alone says how many are valid.
    static void store(const std::vector<std::pair<std::string, std::string>> &links)
    {
        Prefs_SetInt(PREF_FASTLINK_COUNT, LONG(links.size()));
        for (size_t i = 0; i < links.size(); ++i) {
            Prefs_SetString(PREF_FASTLINK_LABEL + ULONG(i), links[i].first.c_str());
            Prefs_SetString(PREF_FASTLINK_URL + ULONG(i), links[i].second.c_str());
        }
    }
    static std::vector<std::pair<std::string, std::string>> stored()
    {
        std::vector<std::pair<std::string, std::string>> links;
        for (LONG i = 0; i < Prefs_GetInt(PREF_FASTLINK_COUNT, -1); ++i)
            links.emplace_back(Prefs_GetString(PREF_FASTLINK_LABEL + ULONG(i), "?"),
                               Prefs_GetString(PREF_FASTLINK_URL + ULONG(i), "?"));
        return links;
    }
};

// The rows start as One, Two, Three and become Two, Three, One by the drag. Four is added at the
// end, and removing Three leaves Two, One, Four. The page must carry the typed texts into the
// right row whenever the choice changes.
TEST_F(FastlinksPage, DraggedEditedAddedAndRemovedRowsAreStoredInRowOrder)
{
    const std::string longURL = "http://long.example/" + std::string(400, 'p');
    store({{"One", "http://one/"}, {"Two", longURL}, {"Three", "http://three/"}});
    open_page();
    EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Entries), 3u);
    // Nothing chosen: the fields and Remove are locked.
    for (ULONG part : {1u, 2u, 4u})
        EXPECT_NE(GUI_GetAttr(PrefsFastlinks_Part(page, part), MUIA_Disabled), 0u) << part;
    drag(0, 2);  // One goes last
    EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Active), 2u);
    EXPECT_STREQ(GUI_GetString(PrefsFastlinks_Part(page, 1)), "One");
    click_row(0);  // Two: only its label is edited, its long URL stays whole
    retype(PrefsFastlinks_Part(page, 1), "Second " + std::string(100, 'x'));
    click(PrefsFastlinks_Part(page, 3));  // Add new
    EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Active), 3u);
    EXPECT_STREQ(GUI_GetString(PrefsFastlinks_Part(page, 2)), "");
    retype(PrefsFastlinks_Part(page, 1), "Four");
    retype(PrefsFastlinks_Part(page, 2), "http://four/");
    click_row(1);  // Three goes
    click(PrefsFastlinks_Part(page, 4));
    close(window(), true);
    save_and_reload();
    // A label is cut to 79 characters: of the 107 typed, "Second " and 72 of the x remain.
    const std::string cutLabel = ("Second " + std::string(100, 'x')).substr(0, 79);
    EXPECT_EQ(stored(), (std::vector<std::pair<std::string, std::string>>{
                            {cutLabel, longURL}, {"One", "http://one/"}, {"Four", "http://four/"}}));
}

// Cancel comes first because it must leave both links for the Ok round, which removes them again
// and has to store a count of 0.
TEST_F(FastlinksPage, RemovingEveryRowStoresNoneAndCancelKeepsThem)
{
    store({{"One", "http://one/"}, {"Two", "http://two/"}});
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        open_page();
        // At most five rounds for two rows: should Remove have no effect, the count below fails
        // instead of the loop running forever.
        for (int guard = 0; guard < 5 && GUI_GetAttr(list, MUIA_List_Entries); ++guard) {
            click_row(0);
            click(PrefsFastlinks_Part(page, 4));
        }
        EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Entries), 0u);
        close(window(), ok);
        EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, -1), ok ? 0 : 2);
    }
}

// Parts as PrefsFonts_Part numbers them: 0 the list of faces, 1 to 7 the font for each size, 8 the
// face's name, 9 the step of a range. The size fields are locked until a face is chosen, so call
// choose before typing into them.
struct FontsPage : PrefsWindowTest {
    Object *page = nullptr;

    void open_page()
    {
        ASSERT_NE(open(), nullptr);
        page = show_page(3);
        ASSERT_NE(PrefsFonts_Part(page, 0), nullptr);
    }
    Object *part(ULONG n) { return PrefsFonts_Part(page, n); }
    void choose(LONG face) { SetAttrs(part(0), MUIA_List_Active, face, TAG_DONE); }
    std::vector<std::string> sizes()
    {
        std::vector<std::string> shown;
        for (ULONG size = 1; size <= 7; ++size)
            shown.push_back(GUI_GetString(part(size)));
        return shown;
    }
    // A face owns a block of 1000 ids, the name first and the seven sizes right after it. Face 3
    // with font "times" has its name at offset 3000 and times/10 to times/16 at 3001 to 3007. The
    // face count is left to the caller.
    static void store_face(LONG face, const char *name, const std::string &font)
    {
        Prefs_SetString(PREF_FONT_FACE + 1000 * ULONG(face), name);
        for (ULONG size = 0; size < 7; ++size)
            Prefs_SetString(PREF_FONT_FACE + 1 + 1000 * ULONG(face) + size, (font + "/" + std::to_string(10 + size)).c_str());
    }
    static std::string stored_size(LONG face, ULONG size)
    {
        return Prefs_GetString(PREF_FONT_FACE + 1000 * ULONG(face) + size, "?");
    }
};

// The font in size field 3 is the reference for the other six. Field n gets the same font name and
// the reference size plus (n - 3) times the step.
TEST_F(FontsPage, MakeRangeFromTheDefaultSize)
{
    struct Case {
        const char *reference;
        const char *step;
        std::vector<std::string> expected;
    };
    // With helvetica/13 and step 8, size 1 would be 13 - 16 = -3 and is raised to 2, the least
    // size; size 2 is 5. A font without a size counts as 0, so times gives 2 and 2 below the
    // reference and 2, 4, 6, 8 above it, while the reference itself keeps its text as typed. Step
    // 0 repeats the reference.
    const Case cases[] = {
        {"helvetica/13", "2",
         {"helvetica/9", "helvetica/11", "helvetica/13", "helvetica/15", "helvetica/17", "helvetica/19",
          "helvetica/21"}},
        {"helvetica/13", "8",
         {"helvetica/2", "helvetica/5", "helvetica/13", "helvetica/21", "helvetica/29", "helvetica/37",
          "helvetica/45"}},
        {"times", "2", {"times/2", "times/2", "times", "times/2", "times/4", "times/6", "times/8"}},
        {"courier/12", "0",
         {"courier/12", "courier/12", "courier/12", "courier/12", "courier/12", "courier/12", "courier/12"}},
    };
    open_page();
    choose(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " step " + c.step);
        retype(part(3), c.reference);
        retype(part(9), c.step);
        DoMethod(page, MM_PrefsFonts_MakeRange);
        EXPECT_EQ(sizes(), c.expected);
    }
    // The focus on a size field shows its font in the sample.
    click(part(5));
    EXPECT_EQ(GUI_GetAttr(window(), MUIA_Window_ActiveObject), IPTR(part(5)));
    close(window(), true);
    EXPECT_EQ(stored_size(0, 1), "courier/12");
    EXPECT_EQ(stored_size(0, 7), "courier/12");
}

// Faces 0 to 2 are built in: their names are locked and they cannot be deleted, but their sizes
// can be edited. Serif and Mono are 3 and 4, and the added face becomes 5. Deleting 3 moves Mono
// to 3 and Added to 4, so the count is again 5 + 1 - 1 = 5.
TEST_F(FontsPage, BuiltInFacesStayAndDeletingMovesTheFacesAfter)
{
    Prefs_SetInt(PREF_FONT_FACECOUNT, 5);
    store_face(3, "Serif", "times");
    store_face(4, "Mono", "courier");
    open_page();
    EXPECT_EQ(GUI_GetAttr(part(0), MUIA_List_Entries), 5u);
    EXPECT_NE(GUI_GetAttr(part(1), MUIA_Disabled), 0u);  // no face chosen
    struct Case {
        LONG face;
        bool nameEditable;
    };
    for (const Case &c : {Case{0, false}, Case{2, false}, Case{3, true}}) {
        choose(c.face);
        EXPECT_EQ(GUI_GetAttr(part(8), MUIA_Disabled), IPTR(!c.nameEditable)) << c.face;
        EXPECT_EQ(GUI_GetAttr(part(1), MUIA_Disabled), 0u) << c.face;
    }
    // A face added and a face deleted in one visit keep names and sizes paired.
    DoMethod(page, MM_PrefsFonts_AddFace);
    EXPECT_EQ(GUI_GetAttr(part(0), MUIA_List_Active), 5u);
    EXPECT_STREQ(GUI_GetString(part(8)), "NewFace");
    retype(part(8), "Added");
    retype(part(1), "added/9");
    choose(3);
    DoMethod(page, MM_PrefsFonts_DeleteFace);
    choose(1);
    DoMethod(page, MM_PrefsFonts_DeleteFace);  // built in: refused
    close(window(), true);
    EXPECT_EQ(Prefs_GetInt(PREF_FONT_FACECOUNT, -1), 5);
    EXPECT_STREQ(Prefs_GetString(PREF_FONT_FACE + 1000, ""), "(Fixed)");
    EXPECT_STREQ(Prefs_GetString(PREF_FONT_FACE + 3000, ""), "Mono");
    // Mono's sizes must have moved along with its name; left behind, face 3 would still hold
    // times/10.
    EXPECT_EQ(stored_size(3, 1), "courier/10");
    EXPECT_STREQ(Prefs_GetString(PREF_FONT_FACE + 4000, ""), "Added");
    EXPECT_EQ(stored_size(4, 1), "added/9");
    EXPECT_EQ(stored_size(4, 2), stored_size(0, 2));  // the rest from "(Default)"
}

// Parts used here: 0 the group of preview buttons, 2 the label field, 4 the cycle gadget of the
// action, 5 the text that goes with the action. Moving and removing are methods of the page and
// act on the chosen button.
struct ToolbarPage : PrefsWindowTest {
    Object *page = nullptr;

    void SetUp() override
    {
        PrefsWindowTest::SetUp();
        // Five buttons "b0".."b4" whose actions are commands "C0".."C4".
        Prefs_RemoveRange(PREF_BUTTON_LABEL, PREF_BUTTON_LABEL + 0xFFFF);
        for (ULONG i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i);
            // Action 11 is Command, and one click on the cycle gadget makes it 12, AmigaDOS. Each
            // text carries the button's number, so one that ends up with another button shows in
            // stored().
            ASSERT_TRUE(Prefs_SetToolbarButton(i, ("b" + n).c_str(), ("img" + n).c_str(), 11, ("C" + n).c_str(),
                                               ("k" + n).c_str()));
        }
        Prefs_SetInt(PREF_TOOLBAR_COUNT, 5);
    }
    void open_page()
    {
        ASSERT_NE(open(), nullptr);
        page = show_page(1);
        ASSERT_NE(PrefsToolbar_Part(page, 0), nullptr);
    }
    Object *part(ULONG n) { return PrefsToolbar_Part(page, n); }
    // Read from the group on each call, so the result also holds after buttons were added, moved
    // or removed. NextObject advances state and gives NULL at the end.
    std::vector<Object *> buttons()
    {
        std::vector<Object *> shown;
        APTR state = reinterpret_cast<MinList *>(GUI_GetAttr(part(0), MUIA_Group_ChildList))->mlh_Head;
        while (Object *child = NextObject(&state))
            shown.push_back(child);
        return shown;
    }
    // A child whose label attribute is NULL is left out, while a space has an empty label and
    // stays in the result.
    std::vector<std::string> labels()
    {
        std::vector<std::string> shown;
        for (Object *button : buttons())
            if (auto label = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(button, MUIA_SpeedButton_Label)))
                shown.push_back(label);
        return shown;
    }
    void choose(size_t n) { click(buttons().at(n)); }
    static std::vector<std::string> stored()
    {
        std::vector<std::string> rows;
        for (ULONG i = 0; i < Prefs_ToolbarCount(); ++i)
            rows.push_back(std::string(Prefs_GetString(PREF_BUTTON_LABEL + i, "?")) + "|" +
                           Prefs_GetString(PREF_BUTTON_IMAGE + i, "?") + "|" +
                           std::to_string(Prefs_GetInt(PREF_BUTTON_ACTION + i, -1)) + "|" +
                           Prefs_GetString(PREF_BUTTON_COMMAND + i, "?") + "|" +
                           Prefs_GetString(PREF_BUTTON_HOTKEY + i, "?"));
        return rows;
    }
};

// The indexes follow the moving buttons: Back goes from 1 to 2, which leaves b3 at 3 and b4 at 4;
// once b3 is gone, the space becomes 4 and the new button 5. A step put in between shifts the
// numbers given to choose.
TEST_F(ToolbarPage, EditedMovedAddedAndRemovedButtonsAreSavedAndReadAfterARestart)
{
    open_page();
    EXPECT_EQ(labels(), (std::vector<std::string>{"b0", "b1", "b2", "b3", "b4"}));
    // The first button is chosen when the page opens.
    EXPECT_STREQ(GUI_GetString(part(2)), "b0");
    EXPECT_STREQ(GUI_GetString(part(5)), "C0");
    choose(1);
    EXPECT_STREQ(GUI_GetString(part(2)), "b1");
    retype(part(2), "Back");
    key(RAWKEY_RETURN, 0, 13);  // the preview shows the new label at once
    EXPECT_EQ(labels().at(1), "Back");
    click(part(4));  // Command -> AmigaDOS, which keeps a text of its own
    EXPECT_STREQ(GUI_GetString(part(5)), "");
    retype(part(5), "OPENURL %u");
    // Moved right past b2; then b4 (the last) cannot move further right.
    DoMethod(page, MM_PrefsToolbar_MoveButton, 1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"b0", "b2", "Back", "b3", "b4"}));
    choose(4);
    DoMethod(page, MM_PrefsToolbar_MoveButton, 1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"b0", "b2", "Back", "b3", "b4"}));
    choose(3);
    DoMethod(page, MM_PrefsToolbar_RemoveButton);  // b3 goes
    DoMethod(page, MM_PrefsToolbar_RemoveButton);  // nothing chosen now: nothing goes
    DoMethod(page, MM_PrefsToolbar_AddSpace);
    DoMethod(page, MM_PrefsToolbar_AddButton);
    EXPECT_EQ(labels(), (std::vector<std::string>{"b0", "b2", "Back", "b4", "", "- New -"}));
    choose(4);  // the space: no action to edit, and it stays a space
    EXPECT_NE(GUI_GetAttr(part(4), MUIA_Disabled), 0u);
    // Leaving the space makes the page take over its fields, and that must not turn it into a
    // button with an action.
    choose(0);
    close(window(), true);
    save_and_reload();
    // Back keeps the image and hotkey of b1 although its label, action, text and place have
    // changed. The space has action 0 and empty texts; the new button starts as action 11 with the
    // image "Buttons/".
    EXPECT_EQ(stored(), (std::vector<std::string>{"b0|img0|11|C0|k0", "b2|img2|11|C2|k2", "Back|img1|12|OPENURL %u|k1",
                                                  "b4|img4|11|C4|k4", "||0||", "- New -|Buttons/|11||"}));
}

// A move and a removal also shift the neighbours, so all fields of all five buttons are compared,
// not just those of b2.
TEST_F(ToolbarPage, CancelUndoesMovesAndRemovals)
{
    open_page();
    choose(2);
    DoMethod(page, MM_PrefsToolbar_MoveButton, 0);
    DoMethod(page, MM_PrefsToolbar_RemoveButton);
    close(window(), false);
    EXPECT_EQ(stored(), (std::vector<std::string>{"b0|img0|11|C0|k0", "b1|img1|11|C1|k1", "b2|img2|11|C2|k2",
                                                  "b3|img3|11|C3|k3", "b4|img4|11|C4|k4"}));
}

TEST_F(ToolbarPage, ThePreviewEndsAtTheFirstButtonWithoutALabel)
{
    // The count still says 5 and b4 keeps its label; the gap at 3 alone ends the preview.
    Prefs_Remove(PREF_BUTTON_LABEL + 3);
    open_page();
    EXPECT_EQ(labels(), (std::vector<std::string>{"b0", "b1", "b2"}));
    close(window(), false);
}

}  // namespace
