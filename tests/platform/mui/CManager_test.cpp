// CManager.mcc: entries added and shown, the changed flag and its
// notification, save and load round trip with groups (fields with tabs and
// line ends cleaned), a missing file, the double-click hook, release;
// importing HTML bookmark files and hotlists, exporting HTML (filtered,
// escaped) and reading it back, searching, the search window, save as.

#include "platform/mui/CManagerClass.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/asl/AslRequest.h"
#include "platform/display/Display.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/CManagerFormats.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/WindowClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    // An attribute that nobody answers shows up as this odd value instead of a plausible 0 or
    // NULL.
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

// The texts are copied without a length check, so they must fit the entry's fields. Tests pass the
// result to the manager or link it into its tree, and don't free it themselves.
CManager_Entry *entry(LONG type, const char *name, const char *address, const char *alias = "")
{
    CManager_Entry *e = CManager_AllocEntry(type);
    strcpy(e->name, name);
    strcpy(e->address, address);
    strcpy(e->alias, alias);
    return e;
}

// Gives the manager's live data, not a copy. Release sets its root to NULL, so group and entry
// pointers taken earlier must not be used afterwards.
CManager_Data *data_of(Object *cm) { return reinterpret_cast<CManager_Data *>(get(cm, MUIA_CManager_Data)); }

std::string g_opened;

IPTR open_entry(Hook *, APTR, APTR message)
{
    // The hook's message is the entry itself. The address is copied into a string, so it can be
    // checked whatever becomes of the entry.
    g_opened = static_cast<CManager_Entry *>(message)->address;
    return 0;
}

struct Manager : ::testing::Test {
    std::string path = std::string("T:cmanager-test-") + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    // Passed to the manager by address, so it has to outlive the object; TearDown disposes of that
    // before the fixture's members go.
    Hook hook{open_entry, nullptr};
    Object *cm = nullptr;
    void SetUp() override
    {
        cm = MUI_NewObject("CManager.mcc", MUIA_CManager_Flag15, 1, MUIA_CManager_Flag18, 1,
                           MUIA_CManager_DoubleClickHook, reinterpret_cast<IPTR>(&hook), MUIA_CManager_Path,
                           reinterpret_cast<IPTR>(path.c_str()), TAG_DONE);
        ASSERT_NE(cm, nullptr);
    }
    void TearDown() override
    {
        MUI_DisposeObject(cm);
        DeleteFile(path.c_str());  // each test starts without the file
    }
};

TEST_F(Manager, MissingFileLoadsEmptyAndAddingMarksChanged)
{
    // Load reports the missing file but still leaves an empty root, so entries can be added
    // straight away.
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Load, 0));
    ASSERT_NE(data_of(cm)->root, nullptr);
    EXPECT_EQ(data_of(cm)->root->entries, nullptr);
    // A bare object serves as the recorder: when the flag turns TRUE, the notification sets its
    // MUIA_UserData to 1. The 3 counts the values that follow it, MUIM_Set, the attribute and its
    // value.
    Object *target = MUI_NewObject("Notify.mui", TAG_DONE);
    DoMethod(cm, MUIM_Notify, MUIA_CManager_Changed, TRUE, target, 3, MUIM_Set, MUIA_UserData, 1);
    EXPECT_TRUE(DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Home", "http://example.org/"), 1));
    EXPECT_EQ(get(target, MUIA_UserData), 1u);
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), TRUE);
    EXPECT_STREQ(data_of(cm)->root->entries->address, "http://example.org/");
    // A null entry is refused, and the return value says so.
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Add, 0, 1));
    MUI_DisposeObject(target);
}

// Bookmarks are the user's own: saved and exported files are private,
// whatever the umask and whatever mode an earlier file had.
TEST_F(Manager, SavedAndExportedFilesArePrivate)
{
    DoMethod(cm, MUIM_CManager_Load, 0);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Home", "http://example.org/"), 1);
    // Under this mask a file created with 0666 comes out as 0644, so a result of 0600 can't be
    // owed to the mask.
    mode_t oldMask = umask(022);
    std::string exported = path + ".html";
    std::vector<std::string> files;
    for (const std::string &name : {path, exported}) {
        std::string file;
        // The streams, chmod and stat need a host path, which this makes from the volume path.
        ASSERT_TRUE(Dos_ResolvePath(name.c_str(), file));
        std::ofstream(file) << "earlier\n";
        chmod(file.c_str(), 0644);
        files.push_back(file);
    }
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 0, 0));
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Export, 0, exported.c_str(), 0));
    // The mask belongs to the whole process, so it is put back before the checks.
    umask(oldMask);
    for (const std::string &file : files) {
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        // The mask 0777 cuts off the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        // Nothing with this suffix may remain once the save or export is done.
        EXPECT_FALSE(std::filesystem::exists(file + ".new")) << file;
    }
    DeleteFile(exported.c_str());
}

TEST_F(Manager, SaveAndLoadRoundTripWithGroups)
{
    DoMethod(cm, MUIM_CManager_Load, 0);
    // Tabs separate the fields in the file, so one inside a name can't be kept: it comes back as a
    // space, "Tab here".
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Tab\there", "http://a.example/", "a"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_FTP, "Files", "ftp.example.org"), 1);
    // A group with one entry, made by hand as a loader would.
    auto *group = new CManager_Group{};
    strcpy(group->name, "Sub");
    group->entries = entry(CMENTRY_WEB, "Deep", "http://deep.example/", "deep");
    // Linked in behind the manager's back, so the shown list is looked at after the reload, which
    // builds the tree from the file.
    data_of(cm)->root->subgroups = group;
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 0, 0));
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), FALSE);
    // Empties the tree, so that whatever is found after the next Load must have come from the
    // file.
    DoMethod(cm, MUIM_CManager_Release);
    // A released manager has no root at all, unlike one that loaded an empty or missing file.
    EXPECT_EQ(data_of(cm)->root, nullptr);
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Load, 0));
    CManager_Group *root = data_of(cm)->root;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->entries, nullptr);
    EXPECT_STREQ(root->entries->name, "Tab here");
    EXPECT_STREQ(root->entries->alias, "a");
    ASSERT_NE(root->entries->next, nullptr);
    EXPECT_EQ(root->entries->next->type, CMENTRY_FTP);
    ASSERT_NE(root->subgroups, nullptr);
    EXPECT_STREQ(root->subgroups->name, "Sub");
    ASSERT_NE(root->subgroups->entries, nullptr);
    EXPECT_STREQ(root->subgroups->entries->alias, "deep");
    IPTR rows = 0;
    Object *list = nullptr;
    // The shown list holds every entry, the group's after the root's.
    MinList *children = nullptr;
    GetAttr(MUIA_Group_ChildList, cm, reinterpret_cast<IPTR *>(&children));
    // The walk starts at the first node, so the first NextObject call returns the manager's first
    // child, its listview.
    APTR state = children ? children->mlh_Head : nullptr;
    Object *view = NextObject(&state);
    ASSERT_NE(view, nullptr);
    GetAttr(MUIA_Listview_List, view, reinterpret_cast<IPTR *>(&list));
    GetAttr(MUIA_List_Entries, list, &rows);
    // Two entries of the root and one of the group.
    EXPECT_EQ(rows, 3u);
    // A double click on a row hands its entry to the hook.
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    g_opened.clear();
    // Setting the attribute stands in for the mouse; the entry comes from the active row.
    SetAttrs(list, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    EXPECT_EQ(g_opened, "http://deep.example/");
    // This manager sits in no window or application, so the search can't open. The window test
    // further down supplies both.
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Search));
}

// Returns nothing because the ASSERT macros need a void function. A failure here leaves this
// helper but not the test that called it.
void write_text(const std::string &path, const std::string &text)
{
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_NE(file, 0);
    ASSERT_EQ(Write(file, text.data(), static_cast<LONG>(text.size())), static_cast<LONG>(text.size()));
    Close(file);
}

std::string read_text(const std::string &path)
{
    std::string out;
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    if (!file)
        return out;
    char buffer[4096];
    // Read gives 0 at the end of the file and a negative value on an error, and both end the loop.
    for (LONG got; (got = Read(file, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    Close(file);
    return out;
}

// The tree in one line: entries as type:name=address[alias], groups as
// name{...}.
std::string tree(const CManager_Group *group)
{
    // At each level the entries come before the groups, whatever their order in a file. A link
    // that follows a group in a bookmark file is therefore printed ahead of it.
    std::string out;
    for (const CManager_Entry *e = group->entries; e; e = e->next) {
        out += out.empty() ? "" : " ";
        out += std::to_string(e->type) + ":" + e->name + "=" + e->address;
        // An empty alias leaves no brackets: a web entry reads 2:Name=address, one with an alias
        // 2:Name=address[alias].
        if (e->alias[0])
            out += std::string("[") + e->alias + "]";
    }
    for (const CManager_Group *g = group->subgroups; g; g = g->next)
        out += (out.empty() ? "" : " ") + std::string(g->name) + "{" + tree(g) + "}";
    return out;
}

TEST_F(Manager, ImportsTable)
{
    struct Case {
        const char *what;
        IPTR format;
        const char *text;
        const char *expected;
    };
    // At 317 characters this address does not fit an entry. The expected tree lacks the link
    // altogether, so it is dropped and not shortened.
    const std::string longAddress = "http://x.example/" + std::string(300, 'a');
    const std::string bookmarks =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n"
        "  <DT><A HREF=\"http://a.example/\" ADD_DATE=\"1\">Fish &amp; Chips</A>\n"
        "  <DT><H3 FOLDED>News <b>daily</b></H3>\n  <DL><p>\n"
        "    <DT><A HREF=\"ftp://ftp.example.org/pub\" SHORTCUTURL=\"pub\">Files</A>\n"
        "    <DT><H3>Deeper</H3>\n    <DL><p>\n      <DT><A HREF='http://d.example/'>D&#233;j&#224;</A>\n"
        "    </DL><p>\n"
        "    <DT><A HREF=\"" +
        longAddress +
        "\">Too long</A>\n"
        "  </DL><p>\n  <DT><A HREF=\"http://after.example/\">After</A>\n</DL><p>\n";
    const Case cases[] = {
        {"a bookmark file with nested groups", 0, bookmarks.c_str(),
         "2:Fish & Chips=http://a.example/ 2:After=http://after.example/ "
         "News daily{3:Files=ftp.example.org/pub[pub] Deeper{2:D\xe9j\xe0=http://d.example/}}"},
        {"a page of links without headings", 1,
         "<html><title>Mine</title><p>See <a href=\"http://one.example/\">one</a> and "
         "<A HREF=\"http://two.example/\">two\n words</A>. <a name=\"x\">anchor</a>",
         "2:one=http://one.example/ 2:two words=http://two.example/"},
        {"links left open end at the next one", 1,
         "<DL><DT><A HREF=\"http://u1.example/\">one<DT><A\nHREF=\"http://u2.example/\">two</A></DL>",
         "2:one=http://u1.example/ 2:two=http://u2.example/"},
        {"a hotlist", 2,
         "# my hotlist\nhttp://h.example/\tHome page\n\n  ftp://ftp.h.example/  \nhttp://bare.example/ Bare  name\n",
         "2:Home page=http://h.example/ 3:ftp://ftp.h.example/=ftp.h.example/ 2:Bare  name=http://bare.example/"},
    };
    std::string file = path + ".import";
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        // Each row starts without a root, so the import has to make one itself.
        DoMethod(cm, MUIM_CManager_Release);
        EXPECT_EQ(data_of(cm)->root, nullptr);
        write_text(file, one.text);
        // Cleared so that a TRUE afterwards can only come from this import.
        SetAttrs(cm, MUIA_CManager_Changed, FALSE, TAG_DONE);
        ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Import, one.format, file.c_str(), 1));
        ASSERT_NE(data_of(cm)->root, nullptr);
        EXPECT_EQ(tree(data_of(cm)->root), one.expected);
        EXPECT_EQ(get(cm, MUIA_CManager_Changed), TRUE);
    }
    // Importing appends to what is there; a missing file changes nothing.
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Import, 2, file.c_str(), 1));
    // The file still holds the hotlist of the last row, which has no groups. Importing it again
    // doubles the line and adds the one space between the copies.
    EXPECT_EQ(tree(data_of(cm)->root).size(), 2 * std::strlen(cases[3].expected) + 1);
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Import, 0, (path + ".missing").c_str(), 1));
    DeleteFile(file.c_str());
}

TEST_F(Manager, ExportFiltersEscapesAndReadsBack)
{
    // No Load follows, so the first Add has to create the root that the test then uses.
    DoMethod(cm, MUIM_CManager_Release);
    // Name and address hold the characters with a meaning in HTML, so a missed escape changes what
    // is read back.
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "<b>\"Q&A\"</b>", "http://q.example/?a=1&b=2", "qa"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_FTP, "Files", "ftp.example.org/pub"), 1);
    auto *group = new CManager_Group{};
    strcpy(group->name, "Only FTP");
    group->entries = entry(CMENTRY_FTP, "Deep files", "deep.example.org");
    data_of(cm)->root->subgroups = group;
    // Taken before the exports, as the first row expects the complete tree to come back unchanged.
    std::string before = tree(data_of(cm)->root);

    struct Case {
        IPTR which;
        const char *expected;  // after reading the export back
    };
    // 0 exports everything, 1 the web entries and 2 the FTP ones. A group with nothing left after
    // the filter disappears, as "Only FTP" does in the second row.
    const Case cases[] = {
        {0, before.c_str()},
        {1, "2:<b>\"Q&A\"</b>=http://q.example/?a=1&b=2[qa]"},
        {2, "3:Files=ftp.example.org/pub Only FTP{3:Deep files=deep.example.org}"},
    };
    std::string file = path + ".html";
    for (const Case &one : cases) {
        SCOPED_TRACE(one.which);
        ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Export, one.which, file.c_str(), 0));
        std::string html = read_text(file);
        EXPECT_EQ(html.find("<b>"), std::string::npos);  // outside text escaped
        // The ampersand has to be written as &amp;, so the raw text must not occur.
        EXPECT_EQ(html.find("Q&A"), std::string::npos);
        // The root lives on the stack, so the groups and entries hung below it are freed, but not
        // the root itself.
        CManager_Group back{};
        ASSERT_TRUE(CManagerFormats_ReadHTML(file.c_str(), &back));
        EXPECT_EQ(tree(&back), one.expected);
        CManagerFormats_FreeGroups(back.subgroups);
        back.subgroups = nullptr;
        for (CManager_Entry *e = back.entries; e;) {
            // Read before the entry is freed, since its link goes with it.
            CManager_Entry *next = e->next;
            CManager_FreeEntry(e);
            e = next;
        }
    }
    EXPECT_NE(read_text(file).find("HREF=\"ftp://ftp.example.org/pub\""), std::string::npos);
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Export, 0, "NOSUCHVOLUME:x.html", 0));
    DeleteFile(file.c_str());
}

TEST_F(Manager, FindTable)
{
    DoMethod(cm, MUIM_CManager_Release);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Weather", "http://w.example/", "wx"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "News", "http://news.example/"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_FTP, "Mirror", "ftp.news.example"), 1);
    struct Case {
        const char *text;
        IPTR fromTop;
        const char *found;  // NULL: none
    };
    // The rows build on each other: without fromTop a search goes on after the previous hit. The
    // second row therefore reaches Mirror, and the third passes the end and comes back to News.
    // Reordering them changes the expected results.
    const Case cases[] = {
        {"NEWS", TRUE, "News"},     // case folded, in the name
        {"news", FALSE, "Mirror"},  // the next one, in the address
        {"news", FALSE, "News"},    // wraps around
        {"WX", TRUE, "Weather"},    // in the alias
        {"nothing", TRUE, nullptr},
        {"", TRUE, nullptr},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.text);
        auto *found = reinterpret_cast<CManager_Entry *>(DoMethod(cm, MUIM_CManager_Find, one.text, one.fromTop));
        if (!one.found) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, one.found);
    }
}

// Plays the user in the file requester: it enters the path given as data, and TRUE confirms the
// choice.
BOOL save_here(AslSession *session, APTR data)
{
    Asl_TypePath(session, static_cast<const char *>(data));
    return TRUE;
}

// FALSE closes the requester without a choice.
BOOL cancel(AslSession *, APTR) { return FALSE; }

TEST_F(Manager, SaveAsAsksForTheFileAndKeepsIt)
{
    DoMethod(cm, MUIM_CManager_Release);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Home", "http://example.org/"), 1);
    std::string other = path + ".other";
    MUI_ScriptAslRequest(cancel, nullptr);
    // The 1 makes Save ask for a file. A cancelled request must fail and leave the changed flag
    // set, as nothing was written.
    EXPECT_FALSE(DoMethod(cm, MUIM_CManager_Save, 1, 0));
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), TRUE);
    MUI_ScriptAslRequest(save_here, const_cast<char *>(other.c_str()));
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 1, 0));
    EXPECT_EQ(get(cm, MUIA_CManager_Changed), FALSE);
    EXPECT_NE(read_text(other).find("http://example.org/"), std::string::npos);
    // The next plain save goes to the new file.
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Two", "http://two.example/"), 1);
    // With 0 Save doesn't ask but writes to the path it holds, by now the one chosen above.
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 0, 0));
    EXPECT_NE(read_text(other).find("http://two.example/"), std::string::npos);
    // TearDown deletes the fixture's own path, not this second file.
    DeleteFile(other.c_str());
}

// Stands apart from the fixture because the search needs a display and a manager inside an
// application's window.
TEST(ManagerWindow, SearchWindowFindsTheNextEntry)
{
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    Object *cm = MUI_NewObject("CManager.mcc", MUIA_CManager_Path, "T:cmanager-window-test", TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, cm, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    DoMethod(cm, MUIM_CManager_Load, 0);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Alpha", "http://alpha.example/"), 1);
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "Beta", "http://beta.example/"), 1);
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Search));
    auto *search = reinterpret_cast<Object *>(get(cm, MUIA_CManager_SearchWindow));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(get(search, MUIA_Window_Open), TRUE);
    // Its field: the first child of its root row; Return searches.
    auto *row = reinterpret_cast<Object *>(get(search, MUIA_Window_RootObject));
    // The child list links nodes, not objects, so MUI_LinkObject is needed to get from the first
    // node to the string field.
    auto *children = reinterpret_cast<MinList *>(get(row, MUIA_Group_ChildList));
    Object *field = MUI_LinkObject(children->mlh_Head);
    SetAttrs(field, MUIA_String_Contents, "beta", TAG_DONE);
    // Setting this attribute has the effect of pressing Return in the field.
    SetAttrs(field, MUIA_String_Acknowledge, TRUE, TAG_DONE);
    Object *list = nullptr;
    auto *cmChildren = reinterpret_cast<MinList *>(get(cm, MUIA_Group_ChildList));
    GetAttr(MUIA_Listview_List, MUI_LinkObject(cmChildren->mlh_Head), reinterpret_cast<IPTR *>(&list));
    // Alpha is row 0 and Beta row 1. The lower case text also shows that case is ignored here.
    EXPECT_EQ(get(list, MUIA_List_Active), 1u);
    // The close gadget hides it; a second search shows the same window.
    SetAttrs(search, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    EXPECT_EQ(get(search, MUIA_Window_Open), FALSE);
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Search));
    // The same pointer means that the window was hidden and reused, not built anew.
    EXPECT_EQ(get(cm, MUIA_CManager_SearchWindow), reinterpret_cast<IPTR>(search));
    // The application goes first, while the display and Intuition its windows depend on are still
    // open.
    MUI_DisposeObject(app);
    Intuition_Close();
    Display_Close();
}

// A file the manager did not write whole: what can be read is loaded, and
// the first damage is told so the caller can keep the file.
struct DamageCase {
    // Also becomes part of the test's name, where gtest takes letters, digits and underscores but
    // no spaces.
    const char *name;
    std::string text;
    const char *damage;  // "" for a whole file
    size_t entries;      // read into the root group
};

class ManagerDamage : public Manager, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ManagerDamage, IsToldAndWhatCanBeReadIsLoaded)
{
    const std::string good = "E\t2\tGood\thttp://a.example/\t\n";
    {
        BPTR file = Open(path.c_str(), MODE_NEWFILE);
        ASSERT_NE(file, 0);
        std::string text = good + GetParam().text;
        ASSERT_EQ(Write(file, text.data(), LONG(text.size())), LONG(text.size()));
        Close(file);
    }
    // Load succeeds even on a damaged file; the damage is told through the attribute read next.
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Load, 0));
    EXPECT_STREQ(reinterpret_cast<const char *>(get(cm, MUIA_CManager_Damage)), GetParam().damage);
    size_t count = 0;
    // Counts the root's own entries and does not go into the groups.
    for (CManager_Entry *e = data_of(cm)->root->entries; e; e = e->next)
        count++;
    EXPECT_EQ(count, GetParam().entries);
    // A whole file read afterwards clears it.
    DeleteFile(path.c_str());
    // Added to what the damaged file left in memory, so the save writes a complete file from the
    // entries that survived.
    DoMethod(cm, MUIM_CManager_Add, entry(CMENTRY_WEB, "n", "http://b.example/"), 1);
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Save, 0, 0));
    ASSERT_TRUE(DoMethod(cm, MUIM_CManager_Load, 0));
    EXPECT_STREQ(reinterpret_cast<const char *>(get(cm, MUIA_CManager_Damage)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManagerDamage,
    ::testing::Values(DamageCase{"Whole", "G\tg\nE\t3\tF\tftp.example.org\t\n}\n\n", "", 1},
                      DamageCase{"UnknownLine", "X\tsomething\nE\t2\tAfter\thttp://c/\t\n", "line 2 is no bookmark line", 2},
                      DamageCase{"TypeNotANumber", "E\tweb\tN\thttp://c/\t\n", "line 2 is no bookmark line", 1},
                      DamageCase{"TooFewFields", "E\t2\tOnly a name\n", "line 2 is no bookmark line", 1},
                      DamageCase{"FieldTooLong", "E\t2\t" + std::string(90, 'n') + "\thttp://c/\t\n",
                                 "line 2 holds a field too long", 2},
                      DamageCase{"CloseWithoutOpen", "}\nE\t2\tN\thttp://c/\t\n",
                                 "line 2 closes a group that was never opened", 2},
                      DamageCase{"GroupLeftOpen", "G\tOpen\nE\t2\tN\thttp://c/\t\n", "line 3 ends inside a group", 1},
                      DamageCase{"CutLastLine", "E\t2\tN\thttp://c/", "line 2 is cut short", 2},
                      DamageCase{"LineTooLong", "E\t2\tN\thttp://c/" + std::string(2000, 'a') + "\t\nE\t2\tM\thttp://d/\t\n",
                                 "line 2 is too long", 3}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return info.param.name; });

}  // namespace
