// about: pages: fixed texts, the table pages with every outside value
// escaped, and the about library's text and pictures.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "fixtures/net/TransferOwner.h"
#include "net/AboutPages.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "platform/dos/Comment.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

using namespace transfer_test;

namespace {

namespace fs = std::filesystem;

// The server with an empty disk cache of its own in a temporary drawer.
class AboutTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        char pattern[] = "/tmp/about_cache.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir_ = fs::canonical(pattern).string();
        Prefs_SetString(PREF_CACHE_DIR, (cacheDir_ + "/").c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, 8192);
        Prefs_SetInt(PREF_CACHE_VERIFY, 0);
        Prefs_CacheGlobals();
        reset_cache();
        ASSERT_TRUE(DiskCache_CreatePool());
    }

    void TearDown() override
    {
        TransferTest::TearDown();
        DiskCache_ReleaseDirs();
        DiskCache_DeletePool();
        reset_cache();
        Prefs_CacheGlobals();
        fs::remove_all(cacheDir_);
    }

    static void reset_cache()
    {
        for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
            DiskCache_SetCounter(DiskCacheCounter(i), 0);
        DiskCache_SetTotalSize(0);
    }

    Owner &Fetch(const std::string &url, bool keepOpen = false)
    {
        Owner &owner = NewOwner();
        owner.closeOnDone = !keepOpen;
        last_ = Open(owner, url, nullptr, NETREQF_RELOAD);
        EXPECT_TRUE(Pump([&] { return owner.done(); })) << url;
        return owner;
    }
    NetRequest *last_ = nullptr;
    std::string cacheDir_;
};

const char FRAME_END[] = "<HR>\n<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n</BODY>\n</HTML>\n";

bool ends_with(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(AboutTest, FixedPages)
{
    Owner &blank = Fetch("about:blank");
    EXPECT_EQ(blank.doneState, 1);
    EXPECT_EQ(blank.data, "");
    EXPECT_EQ(blank.mime, "text/html");
    EXPECT_EQ(Fetch("ABOUT:Owner").data, "");
    EXPECT_EQ(Fetch("about:compile").data,
              "<HTML>\n<BODY BGCOLOR=#ffffff><PRE>3.3.123 (2.4.2002) Apr  2 2002 14:13:45\n</HTML>");
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, TablePagesShareTheFrame)
{
    struct Case {
        const char *page, *title, *content;
    } cases[] = {
        {"dnscache", "DNS Cache List", "<TR BGCOLOR='Silver'><TH COLSPAN=4>Total 0 entries, 0 bytes used</TH></TR>\n"},
        {"sslcache", "SSL Session Cache", "<TD ALIGN=CENTER>(no SSL sessions yet)</TD>\n</TR>\n</TABLE>\n\n"},
        {"cachestats", "Disk Cache Stats", "<TD><TT>0<P>0<P>0<P>0<P>0<P>0 bytes</TD>\n</TR>\n</TABLE>\n\n"},
        {"verifylist", "Cache Verify List", "Verified URLs in Cache"},
        {"cache", "Disk Cache", "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total 0 entries, 0 bytes used</TH></TR>\n"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(std::string("about:") + c.page);
        EXPECT_EQ(owner.mime, "text/html");
        std::string head = std::string("<HTML>\n<HEAD>\n<TITLE>") + c.title + "</TITLE>\n</HEAD>\n\n";
        EXPECT_EQ(owner.data.rfind(head, 0), 0u) << owner.data;
        EXPECT_NE(owner.data.find(std::string("<FONT COLOR='White'><TT>") + c.title + "</TT></FONT>"), std::string::npos);
        EXPECT_NE(owner.data.find(c.content), std::string::npos) << c.page << "\n" << owner.data;
        EXPECT_TRUE(ends_with(owner.data, FRAME_END)) << c.page;
    }
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, DnscacheListsTheHostCacheWithNamesEscaped)
{
    ASSERT_TRUE(Dns_Init());
    HostLookupResult result;
    result.canonicalName = "<c>.example";
    HostAddress v4;
    ASSERT_TRUE(HostLookup_Numeric("10.0.0.1", v4));
    HostAddress v6;
    ASSERT_TRUE(HostLookup_Numeric("::1", v6));
    result.addresses = {v4, v6};
    ASSERT_NE(Dns_AddHost("odd'<i>", result), nullptr);
    ASSERT_TRUE(Dns_AddFailure("<b>x"));
    std::string page = Fetch("about:dnscache").data;
    EXPECT_NE(page.find("<TR BGCOLOR='White'><TD VALIGN=TOP><A HREF='http://localhost/'>localhost</A>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("127.0.0.1"), std::string::npos);
    EXPECT_NE(page.find("<A HREF='http://odd&#39;&lt;i&gt;/'>odd&#39;&lt;i&gt;</A><TD VALIGN=TOP>&lt;c&gt;.example"
                        "<TD VALIGN=TOP><TD VALIGN=TOP>10.0.0.1<BR>::1</TR>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("&lt;b&gt;x"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
    // localhost: 4 + 9 + 9 + 18; odd'<i>: 8 + 7 + 11 + 18; <b>x: 0 + 4 + 0 + 18.
    EXPECT_NE(page.find("Total 3 entries, 106 bytes used"), std::string::npos) << page;
    NetServer_Stop();
    Dns_Cleanup();
    ASSERT_TRUE(NetServer_Start());
}

TEST_F(AboutTest, MemcacheListsEveryConnectionWithItsValuesEscapedAndNoPassword)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0));
    // A failed connection held open by its request, with markup and a login
    // in its URL.
    Owner &odd = Fetch("x-test://user:secret@host/<script>\"q\"", true);
    EXPECT_EQ(odd.doneState, -1);
    Owner &page = Fetch("about:memcache");
    const std::string &data = page.data;
    EXPECT_NE(data.find("<TD NOWRAP>x-test://host/&lt;script&gt;&quot;q&quot;<TD NOWRAP>6/0<TD NOWRAP> ERROR"),
              std::string::npos)
        << data;
    EXPECT_EQ(data.find("secret"), std::string::npos);
    EXPECT_EQ(data.find("<script>"), std::string::npos);
    // The page lists the connection that builds it, too.
    EXPECT_NE(data.find("<TD NOWRAP>about:memcache<TD NOWRAP>0/0"), std::string::npos) << data;
    EXPECT_NE(data.find("<TR BGCOLOR='Silver'><TH COLSPAN=6>Total 2 entries"), std::string::npos) << data;
    NetRequest_Close(odd.events.front().request);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, TheAboutLibraryGivesTheTextAndThePictures)
{
    Owner &about = Fetch("about:");
    EXPECT_NE(about.data.find("3.3.123 (2.4.2002)"), std::string::npos) << about.data;
    EXPECT_EQ(about.mime, "text/html");
    EXPECT_NE(Fetch("about:ibeta").data.find("<HTML>"), std::string::npos);

    struct Case {
        const char *page, *mime, *magic;
    } cases[] = {
        {"zelmologo", "image/jpeg", "\xFF\xD8\xFF"}, {"t3logo", "image/jpeg", "\xFF\xD8\xFF"},
        {"flashlogo", "image/jpeg", "\xFF\xD8\xFF"}, {"pnglogo", "image/gif", "GIF89a"},
        {"ssllogo", "image/gif", "GIF89a"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(std::string("about:") + c.page);
        EXPECT_EQ(owner.mime, c.mime) << c.page;
        EXPECT_EQ(owner.data.rfind(c.magic, 0), 0u) << c.page;
        EXPECT_GT(owner.data.size(), 100u) << c.page;
    }
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, WithoutTheLibraryThePageIsAQuestion)
{
    char pattern[] = "/tmp/about-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    BPTR empty = Lock(pattern, SHARED_LOCK);
    ASSERT_NE(empty, BPTR(0));
    BPTR old = SetProgramDir(empty);
    EXPECT_EQ(Fetch("about:").data, "?about?");
    EXPECT_EQ(Fetch("about:zelmologo").data, "?about?");
    SetProgramDir(old);
    UnLock(empty);
    std::filesystem::remove_all(pattern);
    EXPECT_TRUE(DrainConnections());
}

TEST(AboutPagesTest, LoginsAreHidden)
{
    struct Case {
        const char *url, *shown;
    } cases[] = {
        {"http://u:p@h/x", "http://h/x"}, {"ftp://u@h/", "ftp://h/"},
        {"http://h/a@b", "http://h/a@b"}, {"about:blank", "about:blank"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutPages_HideLogin(c.url), c.shown) << c.url;
}

// A cache file written by hand: its bytes and its comment as given.
void write_entry(const std::string &path, const std::string &bytes, const std::string &comment)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    if (!comment.empty()) {
        ASSERT_TRUE(SetComment(path.c_str(), comment.c_str())) << path;
    }
}

std::string comment_for(ULONG body, ULONG url, ULONG mime, ULONG expiry)
{
    DiskCacheComment numbers{0, expiry, body, url, mime};
    char text[DISKCACHE_COMMENT_LENGTH + 1];
    DiskCache_FormatComment(&numbers, text);
    return text;
}

struct StoredDoc {
    std::string url, mime, body;
    int64_t expires;
};

BOOL store(const StoredDoc &doc)
{
    DiskCacheDocument d;
    d.dcd_URL = doc.url.c_str();
    d.dcd_MimeType = doc.mime.c_str();
    d.dcd_Data = doc.body.data();
    d.dcd_Length = ULONG(doc.body.size());
    d.dcd_Expected = LONG(doc.body.size());
    d.dcd_Expires = doc.expires;
    return DiskCache_StoreEntry(&d, nullptr);
}

// The listing reads the comments from the file system's attributes and,
// where those are refused, from the store file beside the entries.
class AboutCacheTest : public AboutTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Dos_ForceCommentStore(GetParam() ? TRUE : FALSE);
        AboutTest::SetUp();
    }
    void TearDown() override
    {
        AboutTest::TearDown();
        Dos_ForceCommentStore(FALSE);
    }
};

INSTANTIATE_TEST_SUITE_P(CommentStores, AboutCacheTest, ::testing::Bool());

TEST_P(AboutCacheTest, ListsTheDrawersFilesWithEveryValueEscaped)
{
    const StoredDoc odd{"http://a.example/<b>?x='1'&y=\"2\"", "text/html", "<P>page one</P>", 0};
    const StoredDoc login{"http://user:secret@b.example/p", "image/gif", "GIF89a....", 0x65A0BC00};
    ASSERT_TRUE(store(odd));
    ASSERT_TRUE(store(login));

    // Files written by hand into one drawer: what the page shows of each.
    const std::string drawer = cacheDir_ + "/CIX_07";
    ASSERT_TRUE(fs::create_directory(drawer));
    const std::string longMime(200, 'm');  // over the delivery limit, inside the page's
    write_entry(drawer + "/MIMEMIMEMIMEMIMEMIMEMIMEMIMEMI", "http://m/" + longMime + "B",
                comment_for(1, 9, 200, 0));
    write_entry(drawer + "/<x>", std::string(600, 'u'), comment_for(0, 600, 9, 0));
    write_entry(drawer + "/WIDEMIMEWIDEMIMEWIDEMIMEWIDEMI", "http://w/", comment_for(0, 10, 300, 0));
    const std::string good = comment_for(3, 12, 9, 0);
    const struct {
        const char *name, *comment;
    } skipped[] = {
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},                          // no comment
        {"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", "0000000000000000000000030000000C0000000"},  // 39 characters
        {"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC", "000000000000000000000003000C0000000000090"},  // 41 characters
        {"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "0000000000000000000000030000000C0000000Z"},  // not hexadecimal
        {"EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE", "000000010000000000000003000000" "0C00000009"},  // wrong check
    };
    for (const auto &file : skipped)
        write_entry(drawer + "/" + file.name, "http://bad/0text/htmlabc", file.comment);
    ASSERT_EQ(good.size(), DISKCACHE_COMMENT_LENGTH);
    write_entry(drawer + "/FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "http://sho", comment_for(3, 12, 9, 0));  // cut short
    ASSERT_TRUE(fs::create_directory(drawer + "/GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"));
    fs::create_symlink(cacheDir_ + "/" + DiskCache_EntryName(odd.url.c_str()),
                       drawer + "/HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");

    const std::string page = Fetch("about:cache").data;

    // A stored entry, byte for byte; its date is the one a look-up reads.
    DiskCacheHit hit;
    ASSERT_TRUE(DiskCache_Lookup(odd.url.c_str(), &hit));
    const std::string date = Time_Format(hit.dch_Date);
    DiskCache_ReleaseHit(&hit);
    const std::string oddPath = cacheDir_ + "/" + DiskCache_EntryName(odd.url.c_str());
    const std::string shown = "http://a.example/&lt;b&gt;?x=&#39;1&#39;&amp;y=&quot;2&quot;";
    EXPECT_NE(page.find("<TR BGCOLOR='White'><TD NOWRAP><FONT SIZE='-2'><A HREF='" + shown + "'>" + shown +
                        "</A><TD><FONT SIZE='-2'>" + std::to_string(fs::file_size(oddPath)) +
                        "<TD NOWRAP><FONT SIZE='-2'>" + date +
                        "<TD NOWRAP><FONT SIZE='-2'>(never)<TD><FONT SIZE='-2'>text/html<TD><FONT SIZE='-2'>" +
                        oddPath + "</TD></TR>\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The login is not shown; the expiry is a date.
    EXPECT_NE(page.find("<A HREF='http://b.example/p'>http://b.example/p</A>"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD NOWRAP><FONT SIZE='-2'>12-Jan-24 04:11:44<TD><FONT SIZE='-2'>image/gif<TD>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("secret"), std::string::npos);
    // A MIME type of 200 characters is listed here even though delivery refuses it.
    EXPECT_NE(page.find("<A HREF='http://m/'>http://m/</A>"), std::string::npos);
    EXPECT_NE(page.find("<TD><FONT SIZE='-2'>" + longMime + "<TD>"), std::string::npos);
    // Lengths over 511 and 255 give the red row, names escaped.
    EXPECT_NE(page.find("<TR BGCOLOR='White'><TD COLSPAN=6><FONT SIZE='-2' COLOR='Red'>Nuked cache entry: "
                        "CIX_07/&lt;x&gt;, urllen 600, mimelen 9</FONT></TD></TR>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("Nuked cache entry: CIX_07/WIDEMIMEWIDEMIMEWIDEMIMEWIDEMI, urllen 10, mimelen 300"),
              std::string::npos);
    // Bad comments, a cut file, a drawer and a link are left out.
    EXPECT_EQ(page.find("http://bad/"), std::string::npos) << page;
    EXPECT_EQ(page.find("http://sho"), std::string::npos);
    EXPECT_EQ(page.find("GGGGGGGG"), std::string::npos);
    EXPECT_EQ(page.find("HHHHHHHH"), std::string::npos);
    size_t first = page.find(shown + "'>");
    EXPECT_EQ(page.find(shown + "'>", first + 1), std::string::npos) << "listed twice";

    const uintmax_t bytes = fs::file_size(oddPath) +
                            fs::file_size(cacheDir_ + "/" + DiskCache_EntryName(login.url.c_str())) +
                            fs::file_size(drawer + "/MIMEMIMEMIMEMIMEMIMEMIMEMIMEMI");
    EXPECT_NE(page.find("<TR BGCOLOR='Silver'><TH COLSPAN=6>Total 3 entries, " + std::to_string(bytes) +
                        " bytes used</TH></TR>\n</TABLE>\n\n"),
              std::string::npos)
        << page;
    EXPECT_TRUE(ends_with(page, FRAME_END));
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, CacheOfALongURLIsWrittenWhole)
{
    // Escaped, the URL is far longer than one formatted piece of the page.
    const std::string url = "http://long.example/" + std::string(480, '&');
    ASSERT_TRUE(store({url, "text/plain", "x", 0}));
    const std::string page = Fetch("about:cache").data;
    std::string shown = "http://long.example/";
    for (int i = 0; i < 480; i++)
        shown += "&amp;";
    EXPECT_NE(page.find("<A HREF='" + shown + "'>" + shown + "</A>"), std::string::npos);
    EXPECT_NE(page.find("Total 1 entries"), std::string::npos);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, CachestatsShowsTheCountersAndTheSize)
{
    // The fifth counter is carried through the index, not shown.
    const ULONG values[DISKCACHE_COUNTER_COUNT] = {41, 17, 5, 3, 999, 12};
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        DiskCache_SetCounter(DiskCacheCounter(i), values[i]);
    DiskCache_SetTotalSize(3000000000LL);
    const std::string page = Fetch("about:cachestats").data;
    EXPECT_NE(page.find("<TD ALIGN=RIGHT><TT><B>Total hits:<P>From cache:<P>Verified OK:<P>Not verified:<P>"
                        "Stored after fetch:<P>Approximate size:</B></TT></TD>\n"
                        "<TD><TT>41<P>17<P>5<P>3<P>12<P>3000000000 bytes</TD>\n</TR>\n</TABLE>\n\n"),
              std::string::npos)
        << page;
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, VerifylistShowsTheSessionsURLsNewestFirstEscaped)
{
    DiskCache_AddVerified("http://v.example/<i>");
    DiskCache_AddVerified("http://u:pw@w.example/");
    const std::string page = Fetch("about:verifylist").data;
    EXPECT_NE(page.find("Verified URLs in Cache</B><P>\n"
                        "http://w.example/<BR>\nhttp://v.example/&lt;i&gt;<BR>\n</TD>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("pw@"), std::string::npos);
    EXPECT_TRUE(DrainConnections());
}

}  // namespace
