// The cookie store: "Cookies.1" against a fixture written by hand, round
// trips, what saving leaves out (session and expired cookies), damaged and
// cut files loaded only up to the damage, the private file mode, the
// listener, and readers building headers while other tasks change the store.

#include "net/Cookies.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "net/CookieRequest.h"

namespace {

// Every test passes this fixed clock in place of the real time, so stored expiries come out as
// exact numbers: max-age=1000 gives 1700001000.
constexpr int64_t kNow = 1700000000;

std::string fixture(const char *name) { return std::string(TREVANE_FIXTURES) + "/cookies/" + name; }

// Binary mode keeps carriage returns and noise bytes as they are. A file that cannot be opened
// reads as an empty string, so a comparison with non-empty text also proves that the file is
// there.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening cuts an existing file to nothing first. The stream closes when it goes out of scope, so
// the bytes are in the file before the caller loads it.
void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Takes the names in store order under the shared semaphore. The walk ends at the node without a
// successor, which is the list's end marker and no cookie, so an empty store gives an empty
// vector. The strings are copies and outlive the cookies.
std::vector<std::string> names()
{
    std::vector<std::string> out;
    ObtainSemaphoreShared(&Cookies_Semaphore);
    for (Node *node = Cookies_List()->lh_Head; node->ln_Succ; node = node->ln_Succ)
        out.push_back(reinterpret_cast<Cookie *>(node)->c_Name);
    ReleaseSemaphore(&Cookies_Semaphore);
    return out;
}

// Hands back the cookie itself and takes no semaphore, so it suits tests in which one task uses
// the store. The pointer goes stale once the cookie is freed, for example by Cookies_Free. Of
// several cookies with the same name the first in the list is found.
const Cookie *find(const char *name)
{
    for (Node *node = Cookies_List()->lh_Head; node->ln_Succ; node = node->ln_Succ)
        if (std::string(reinterpret_cast<Cookie *>(node)->c_Name) == name)
            return reinterpret_cast<Cookie *>(node);
    return nullptr;
}

// Seven lines make one cookie: name, value, domain, path, expiry, creation time, flags. "id"
// stands first because the store keeps longer paths in front: "/docs" goes before "/", whatever
// the order of adding.
const char kFixtureText[] =
    "id\na1b2\nwww.example.com\n/docs\n4102444800\n1600000000\n0\n"
    "pref\ndark mode\nexample.com\n/\n2208988800\n1600000100\n1\n";

class CookiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store, the settings and the ask hook are shared by the whole process, so each test
        // starts by putting them into a known state. With both policies on accept and no hook set,
        // parsing a cookie needs no answer from a user.
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT);
        Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, COOKIE_POLICY_ACCEPT);
        Cookie_SetAskHook(nullptr, nullptr, nullptr);
        Cookies_Free();
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/cookies_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/Cookies.1";
    }

    void TearDown() override
    {
        // The listener goes first: its data pointer can refer to a local variable of the test
        // body, which has ended by now, and nothing may call it while the store is emptied.
        Cookies_SetListener(nullptr, nullptr, nullptr);
        Cookies_Free();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_, path_;
};

// The file holds exactly what the hand-written fixture holds.
TEST_F(CookiesTest, FixtureLayout)
{
    // The fixture file and kFixtureText have to agree before anything else counts, because later
    // tests use either one as the expected layout.
    ASSERT_EQ(read_file(fixture("Cookies.1")), kFixtureText);
    ASSERT_EQ(Cookies_LoadFile(fixture("Cookies.1").c_str()), COOKIES_LOAD_OK);
    ASSERT_EQ(names(), (std::vector<std::string>{"id", "pref"}));
    const Cookie *id = find("id");
    EXPECT_STREQ(id->c_Value, "a1b2");
    EXPECT_STREQ(id->c_Domain, "www.example.com");
    EXPECT_STREQ(id->c_Path, "/docs");
    // Both expiries lie above 2147483647, the largest signed 32-bit number, so they survive only
    // if times are read and kept in 64 bits.
    EXPECT_EQ(id->c_Expiry, 4102444800);
    EXPECT_EQ(id->c_Created, 1600000000);
    EXPECT_FALSE(id->c_Secure);
    const Cookie *pref = find("pref");
    EXPECT_STREQ(pref->c_Value, "dark mode");
    EXPECT_EQ(pref->c_Expiry, 2208988800);  // past 2038
    EXPECT_TRUE(pref->c_Secure);

    std::string line;
    // The request path comes without its leading slash and still has to match "/docs". The secure
    // argument is TRUE, which lets "pref" into the line; "id" comes first for its longer path.
    Cookie_BuildHeaderAt("www.example.com", "docs/a", line, TRUE, kNow);
    EXPECT_EQ(line, "Cookie: id=a1b2; pref=dark mode\r\n");
}

// Cookies made by parsing are written in the layout, byte for byte.
TEST_F(CookiesTest, SaveWritesTheLayout)
{
    // A file that is not there still counts as a completed load, as on a first start, so the
    // loaded flag is set although nothing was read.
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_NO_FILE);
    EXPECT_TRUE(Cookies_Loaded());
    // Added in the opposite order to the fixture: the expected text has "id" first, so this also
    // checks the sorting by path length.
    Cookies_Add(Cookie_New("pref", "dark mode", "example.com", "/", 2208988800, 1600000100, TRUE));
    Cookies_Add(Cookie_New("id", "a1b2", "www.example.com", "/docs", 4102444800, 1600000000, FALSE));
    ASSERT_TRUE(Cookies_SaveFile(path_.c_str(), kNow));
    EXPECT_EQ(read_file(path_), kFixtureText);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask strips the file type bits that stat returns along with the permissions. 0600 leaves
    // the cookies readable and writable for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".new"));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".bak"));
}

// Session cookies stay in this session only; expired ones are dropped.
TEST_F(CookiesTest, SaveLeavesOutSessionAndExpiredCookies)
{
    ASSERT_EQ(Cookie_ParseSetCookieAt("session=1", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("lasting=2; max-age=1000", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("brief=3; max-age=10", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    // An expiry in the past is still reported as stored, but the cookie is missing from the header
    // built below and from the saved file.
    ASSERT_EQ(Cookie_ParseSetCookieAt("old=4; expires=Sun, 06 Nov 1994 08:49:37 GMT", "h.example", kNow, nullptr),
              COOKIE_PARSE_STORED);
    std::string line;
    Cookie_BuildHeaderAt("h.example", "/", line, FALSE, kNow);
    EXPECT_EQ(line, "Cookie: session=1; lasting=2; brief=3\r\n");

    // At now + 10 the brief one has expired as well.
    ASSERT_TRUE(Cookies_SaveFile(path_.c_str(), kNow + 10));
    // "brief" expires at 1700000000 + 10, exactly the time of saving, and an expiry equal to now
    // already counts as expired. "lasting" ends at 1700001000. Its last line is 2 because a cookie
    // set without a Domain attribute is host-only.
    EXPECT_EQ(read_file(path_), "lasting\n2\nh.example\n/\n1700001000\n1700000000\n2\n");

    Cookies_Free();
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"lasting"}));
}

// Loads, saves, loads again and saves again. If the second file equals the first byte for byte,
// reading lost nothing that writing puts down, so the test need not spell out the long file.
TEST_F(CookiesTest, RoundTrip)
{
    ASSERT_EQ(Cookies_LoadFile(fixture("Cookies.1").c_str()), COOKIES_LOAD_OK);
    std::string value(5000, 'x');
    // The host is given in mixed case and is expected in lower case below, since domains are
    // stored folded. The long value checks that neither parsing nor the file cuts it.
    ASSERT_EQ(Cookie_ParseSetCookieAt(("big=" + value + "; max-age=100; secure; path=/a/b").c_str(), "Big.Example.org",
                                      kNow, nullptr),
              COOKIE_PARSE_STORED);
    ASSERT_TRUE(Cookies_SaveFile(path_.c_str(), kNow));
    std::string first = read_file(path_);
    Cookies_Free();
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    // Order by path length: "/docs" has five characters, "/a/b" four and "/" one.
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "big", "pref"}));
    const Cookie *big = find("big");
    EXPECT_EQ(std::string(big->c_Value), value);
    EXPECT_STREQ(big->c_Domain, "big.example.org");
    EXPECT_TRUE(big->c_Secure);
    std::string second = path_ + "2";
    ASSERT_TRUE(Cookies_SaveFile(second.c_str(), kNow));
    EXPECT_EQ(read_file(second), first);
}

// Saving replaces the old file only with a complete new one.
TEST_F(CookiesTest, SaveKeepsTheOldFileWhenItCannotWrite)
{
    write_file(path_, kFixtureText);
    Cookies_Add(Cookie_New("n", "v", "h.example", "/", kNow + 100, kNow, FALSE));
    // A save writes to the ".new" name first. A directory standing there blocks that step, and the
    // entry inside it keeps a plain delete from clearing the way, so the save must give up before
    // it touches the old file.
    std::filesystem::create_directory(path_ + ".new");
    std::filesystem::create_directory(path_ + ".new/x");  // not deletable as a file
    EXPECT_FALSE(Cookies_SaveFile(path_.c_str(), kNow));
    EXPECT_EQ(read_file(path_), kFixtureText);
    std::filesystem::remove_all(path_ + ".new");
    // With the obstacle gone the same call succeeds, so the failed attempt left the store intact
    // and able to be saved.
    EXPECT_TRUE(Cookies_SaveFile(path_.c_str(), kNow));
    EXPECT_EQ(read_file(path_), "n\nv\nh.example\n/\n1700000100\n1700000000\n0\n");
}

// The seventh line holds 1 for secure plus 2 for host-only; the 0 and 1 of
// earlier files are domain cookies, as those versions sent them.
TEST_F(CookiesTest, HostOnlyFlagAndOlderFlags)
{
    write_file(path_, "plain\n1\nexample.com\n/\n4102444800\n1600000000\n0\n"
                      "secure\n1\nexample.com\n/\n4102444800\n1600000000\n1\n"
                      "host\n1\nexample.com\n/\n4102444800\n1600000000\n2\n"
                      "both\n1\nexample.com\n/\n4102444800\n1600000000\n3\n");
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    struct Expect {
        const char *name;
        bool secure, hostOnly;
    } expected[] = {{"plain", false, false}, {"secure", true, false}, {"host", false, true}, {"both", true, true}};
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.name);
        const Cookie *c = find(e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(bool(c->c_Secure), e.secure);
        EXPECT_EQ(bool(c->c_HostOnly), e.hostOnly);
    }
    std::string line;
    Cookie_BuildHeaderAt("www.example.com", "/", line, TRUE, kNow);
    EXPECT_EQ(line, "Cookie: plain=1; secure=1\r\n");
    line.clear();
    Cookie_BuildHeaderAt("example.com", "/", line, TRUE, kNow);
    EXPECT_EQ(line, "Cookie: plain=1; secure=1; host=1; both=1\r\n");
    // Written back as they were read.
    std::string copy = path_ + ".copy";
    ASSERT_TRUE(Cookies_SaveFile(copy.c_str(), kNow));
    // Flags 0 to 3 are each rebuilt from the two bits, so a rewritten file keeps the scope of
    // every cookie in it.
    EXPECT_EQ(read_file(copy), read_file(path_));
}

// Files of earlier versions kept a Domain attribute with its leading dot.
TEST_F(CookiesTest, LeadingDotOfOlderFiles)
{
    write_file(path_, "a\n1\n.example.com\n/\n4102444800\n1600000000\n0\n");
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    std::string line;
    Cookie_BuildHeaderAt("www.example.com", "/", line, FALSE, kNow);
    EXPECT_EQ(line, "Cookie: a=1\r\n");
    // The deletion names the domain without a dot and still has to hit the cookie loaded with one.
    // Otherwise a server could not remove or replace cookies from such a file, and two of the same
    // name would be sent.
    EXPECT_EQ(Cookie_ParseSetCookieAt("a=; domain=example.com; max-age=0", "www.example.com", kNow, nullptr),
              COOKIE_PARSE_DELETED);
    EXPECT_EQ(Cookies_Count(), 0u);
    // A lone dot leaves no domain once the dot is dropped, so it counts as damage just like an
    // empty domain line.
    write_file(path_, "a\n1\n.\n/\n4102444800\n1600000000\n0\n");
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_DAMAGED);
}

// A save that stopped between its renames left only the ".bak".
TEST_F(CookiesTest, LoadFallsBackToTheBackup)
{
    // path_ itself does not exist here, yet the result is COOKIES_LOAD_OK and not
    // COOKIES_LOAD_NO_FILE: the backup is tried before the file is given up as missing.
    write_file(path_ + ".bak", kFixtureText);
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "pref"}));
}

// Damaged files: what comes before the damage is taken, nothing after it.
TEST_F(CookiesTest, DamagedFilesTable)
{
    const std::string good = "good\n1\nexample.com\n/\n4102444800\n1600000000\n0\n";
    // The flags line may hold 0 to 3, so 4 and 7 are both refused. A missing newline at the very
    // end is no damage, and neither is an empty file. The huge number has twenty digits, more than
    // a signed 64-bit integer can hold, and must be refused and not wrapped. With the empty name
    // the good group stands after the damage, so nothing at all is loaded.
    struct Case {
        const char *what;
        std::string text;
        CookiesLoadResult result;
        std::vector<std::string> loaded;
    } cases[] = {
        {"bad number", read_file(fixture("Damaged.1")), COOKIES_LOAD_DAMAGED, {"good"}},
        {"cut group", read_file(fixture("Cut.1")), COOKIES_LOAD_DAMAGED, {"good"}},
        {"last line without newline", good.substr(0, good.size() - 1), COOKIES_LOAD_OK, {"good"}},
        {"empty file", "", COOKIES_LOAD_OK, {}},
        {"negative time", good + "n\n1\nexample.com\n/\n-5\n1\n0\n" + good, COOKIES_LOAD_DAMAGED, {"good"}},
        {"secure flag 7", good + "n\n1\nexample.com\n/\n5\n1\n7\n", COOKIES_LOAD_DAMAGED, {"good"}},
        {"flags 4", good + "n\n1\nexample.com\n/\n5\n1\n4\n", COOKIES_LOAD_DAMAGED, {"good"}},
        {"empty name", "\n1\nexample.com\n/\n5\n1\n0\n" + good, COOKIES_LOAD_DAMAGED, {}},
        {"empty domain", "n\n1\n\n/\n5\n1\n0\n", COOKIES_LOAD_DAMAGED, {}},
        {"carriage return in value", good + "n\n1\r\nexample.com\n/\n5\n1\n0\n", COOKIES_LOAD_DAMAGED, {"good"}},
        {"huge number", "n\n1\nexample.com\n/\n99999999999999999999\n1\n0\n", COOKIES_LOAD_DAMAGED, {}},
    };
    // The store is emptied for each case, since a load adds to what is already there and cookies
    // of the case before would show up in names().
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Cookies_Free();
        write_file(path_, c.text);
        EXPECT_EQ(Cookies_LoadFile(path_.c_str()), c.result);
        EXPECT_EQ(names(), c.loaded);
    }
}

// A damaged file goes aside whole before anything can overwrite it, the
// user is told once, the good cookies are loaded, and saving them later
// leaves the damaged file alone; a second damaged file finds a name of its own.
TEST_F(CookiesTest, ADamagedFileIsKeptAsideAndToldOnce)
{
    // The damaged text is copied to path_ first because loading a damaged file renames it, and the
    // fixture must stay in its place.
    const std::string damaged = read_file(fixture("Damaged.1"));
    write_file(path_, damaged);
    // The count below is compared with 1, so entries left by other tests have to go first.
    ErrorLog_Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_DAMAGED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(), (std::vector<std::string>{"good"}));
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(read_file(path_ + ".damaged"), damaged);
    EXPECT_EQ(ErrorLog_Count(), 1u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path_ + " is damaged: the cookies from line 8 on were not loaded (1 before it were); it was kept as " +
                       path_ + ".damaged"),
              std::string::npos)
        << err;

    // The damaged file has moved away, so this save creates path_ anew from the one good cookie
    // and has no reason to touch the kept copy.
    ASSERT_TRUE(Cookies_SaveFile(path_.c_str(), kNow));
    EXPECT_EQ(read_file(path_ + ".damaged"), damaged);
    Cookies_Free();
    ASSERT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"good"}));

    // Noise where the file was: kept under the next name.
    write_file(path_, std::string(4096, '\x9c'));
    Cookies_Free();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_DAMAGED);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(path_ + ".damaged"), damaged);
    // The name ".damaged" is taken, so the new file gets ".damaged.1". Overwriting would lose the
    // first file, whose cookies might still be wanted.
    EXPECT_EQ(read_file(path_ + ".damaged.1"), std::string(4096, '\x9c'));
    EXPECT_EQ(ErrorLog_Count(), 2u);
    ErrorLog_Clear();
}

// A line past the bound is damage: it is never read whole, and a cookie
// too long to be read back is not written.
TEST_F(CookiesTest, LinesAreReadWithABound)
{
    // The bound is tested on both sides: a value of COOKIES_LINE_MAX characters loads, one more is
    // damage.
    const std::string good = "good\n1\nexample.com\n/\n4102444800\n1600000000\n0\n";
    write_file(path_, good + "big\n" + std::string(COOKIES_LINE_MAX + 1, 'v') + "\nexample.com\n/\n4102444800\n1\n0\n" + good);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_DAMAGED);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(), (std::vector<std::string>{"good"}));

    Cookies_Free();
    write_file(path_, good + "fits\n" + std::string(COOKIES_LINE_MAX, 'v') + "\nexample.com\n/\n4102444800\n1\n0\n");
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"good", "fits"}));
    // Cookies_Add accepts a value that the file cannot carry. The save leaves this cookie out and
    // still succeeds; written, it would make the next load stop there and set the whole file
    // aside.
    Cookies_Add(Cookie_New("huge", std::string(COOKIES_LINE_MAX + 1, 'h').c_str(), "example.com", "/", 4102444800,
                           kNow, FALSE));
    ASSERT_TRUE(Cookies_SaveFile(path_.c_str(), kNow));
    Cookies_Free();
    EXPECT_EQ(Cookies_LoadFile(path_.c_str()), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"good", "fits"}));
    ErrorLog_Clear();
}

// Start-up and shut-down use the cache drawer; saving needs a load first.
TEST_F(CookiesTest, CacheDrawerAndLoadedFlag)
{
    // The setting, the cached copy of it and the drawer itself have to be ready, in this order,
    // before Cookies_Load and Cookies_Save, which take no path and use Cookies.1 in that drawer.
    Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/Cache").c_str());
    Prefs_CacheGlobals();
    Prefs_CreateCacheDir();
    Cookies_Add(Cookie_New("n", "v", "h.example", "/", 4102444800, kNow, FALSE));
    EXPECT_FALSE(Cookies_Loaded());
    // A save before the load would replace the cookies on disk with the few in memory, so it is
    // refused and no file appears.
    EXPECT_FALSE(Cookies_Save());
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Cache/Cookies.1"));

    // Loading sets the flag even without a file, and it leaves the cookie added before in the
    // store: the save below writes it.
    EXPECT_EQ(Cookies_Load(), COOKIES_LOAD_NO_FILE);
    ASSERT_TRUE(Cookies_Save());
    EXPECT_EQ(read_file(dir_ + "/Cache/Cookies.1"), "n\nv\nh.example\n/\n4102444800\n1700000000\n0\n");
    struct stat st {};
    ASSERT_EQ(stat((dir_ + "/Cache/Cookies.1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Cookies_Free();
    EXPECT_EQ(Cookies_Load(), COOKIES_LOAD_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"n"}));
    // The settings outlive this test and its directory is about to be deleted, so the default
    // drawer is put back.
    Prefs_SetString(PREF_CACHE_DIR, "PROGDIR:Cache");
    Prefs_CacheGlobals();
}

// The listener hears of every cookie that goes in, and takes over every one
// its server replaces or deletes; removal by the browser itself is silent.
TEST_F(CookiesTest, ListenerOwnsDroppedCookies)
{
    // Values are copied when a cookie goes in, because the store owns it then. Dropped cookies are
    // kept as pointers, because ownership passes to the listener with the call.
    struct Heard {
        std::vector<std::string> added;
        std::vector<Cookie *> dropped;
    } heard;
    Cookies_SetListener(
        [](Cookie *c, APTR data) { static_cast<Heard *>(data)->added.push_back(c->c_Value); },
        [](Cookie *c, APTR data) { static_cast<Heard *>(data)->dropped.push_back(c); }, &heard);
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=2", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("b=3", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=; max-age=0", "h.example", kNow, nullptr), COOKIE_PARSE_DELETED);
    // "a=2" replaces "a=1", which adds "2" and drops "1". The deletion then drops "2" and adds
    // nothing, so there are three additions and two drops.
    EXPECT_EQ(heard.added, (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(heard.dropped.size(), 2u);
    // Still readable: the store did not free them.
    EXPECT_STREQ(heard.dropped[0]->c_Value, "1");
    EXPECT_STREQ(heard.dropped[1]->c_Value, "2");
    // Nothing else frees these: they have left the list, so the Cookies_Free in TearDown does not
    // reach them.
    for (Cookie *c : heard.dropped)
        Cookie_Free(c);

    ObtainSemaphore(&Cookies_Semaphore);
    Cookie *b = reinterpret_cast<Cookie *>(Cookies_List()->lh_Head);
    ReleaseSemaphore(&Cookies_Semaphore);
    EXPECT_TRUE(Cookies_Remove(b));
    // The cookie has already left the list, so the second call reports FALSE and changes nothing.
    EXPECT_FALSE(Cookies_Remove(b));
    EXPECT_EQ(Cookies_Count(), 0u);
    EXPECT_EQ(heard.dropped.size(), 2u);
}

// Header builders in several tasks while others replace, add and delete
// cookies: every line stays whole and always holds the cookie nobody
// touches. Bounded in rounds.
TEST_F(CookiesTest, ReadersWhileTheStoreChanges)
{
    ASSERT_EQ(Cookie_ParseSetCookieAt("stable=1; path=/", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    constexpr int kRounds = 2000;
    // The reader tasks count failures here, and the check is made once after all tasks have ended.
    std::atomic<int> bad{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; r++)
        readers.emplace_back([&] {
            for (int i = 0; i < kRounds && !done.load(); i++) {
                std::string line;
                LONG n = Cookie_BuildHeaderAt("www.example.com", "docs/x", line, FALSE, kNow);
                // The size test stands before the subtraction, which would wrap round on a line
                // shorter than two characters.
                bool whole = n >= 1 && line.rfind("Cookie: ", 0) == 0 && line.size() >= 2 &&
                             line.compare(line.size() - 2, 2, "\r\n") == 0 &&
                             line.find("stable=1") != std::string::npos;
                if (!whole)
                    bad++;
            }
        });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; w++)
        writers.emplace_back([&, w] {
            // Each writer goes round seven names of its own, w0_0 to w0_6 and w1_0 to w1_6, so the
            // same cookies are replaced over and over while the readers walk the list.
            for (int i = 0; i < kRounds; i++) {
                std::string name = "w" + std::to_string(w) + "_" + std::to_string(i % 7);
                std::string set = name + "=" + std::to_string(i) + "; path=/docs";
                (void)Cookie_ParseSetCookieAt(set.c_str(), "www.example.com", kNow, nullptr);
                if (i % 3 == 0)
                    (void)Cookie_ParseSetCookieAt((name + "=; max-age=0").c_str(), "www.example.com", kNow, nullptr);
            }
        });
    // The writers are awaited first and the flag is set after them, so readers that are still
    // running stop at their next round.
    for (std::thread &t : writers)
        t.join();
    done = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    // Each name is at most once in the store.
    std::vector<std::string> left = names();
    // Sorting puts equal names side by side, where adjacent_find sees them, and brings "stable" to
    // the front, since "s" sorts before "w".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(std::adjacent_find(left.begin(), left.end()), left.end());
    EXPECT_EQ(left.front(), "stable");
    // At most one stable cookie plus two writers with seven names each: 1 + 2 * 7 = 15.
    EXPECT_LE(left.size(), 15u);
}

}  // namespace
