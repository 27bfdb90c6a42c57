// URL utilities: parsing, composing, joining (the reference-resolution
// examples of RFC 3986 section 5.4 among them), dot segments, escapes, form
// encoding, the scheme test and header parameters; URLs of 100 000
// characters.

#include "net/URL.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// NONE marks an absent part (a NULL pointer), as opposed to "".
const char *const NONE = "<null>";

// A std::string must not be built from a null pointer. The marker also lets a failed check print
// whether a part was absent or empty.
std::string shown(const char *part)
{
    return part ? std::string(part) : std::string(NONE);
}

// One row of the parse table. The texts are compared by content, so NONE works like any other
// expected string.
struct ParseCase {
    const char *url;
    const char *scheme, *user, *password, *host;
    // The port written in the URL or else the default of the scheme; 0 when the scheme has none or
    // is missing.
    LONG port;
    const char *path, *query, *fragment;
    // 1 when there is neither a host nor a slash at the start of the path. The path is stored
    // without that slash, so this flag is all that separates "/abs" from "abs".
    LONG relative;
};

}  // namespace

TEST(URLParse, SplitsEveryPart)
{
    // The last "@" ends the user part and the first ":" within it begins the password, so "a@b@h"
    // has the user "a@b" and "u:p:q@h" the password "p:q". Colons inside brackets belong to the
    // host. The fragment is split off before the query, hence "s?x" in one piece. "?y" has an
    // empty path but "#s" has none. A file URL with a host other than localhost becomes ftp. Too
    // large a port stops at 2147483647, while 99999 passes unchanged.
    const ParseCase cases[] = {
        {"HTTP://User:Pw@WWW.Ex.COM:8080/a/b.html?q=1#top", "HTTP", "User", "Pw", "www.ex.com", 8080, "a/b.html", "q=1",
         "top", 0},
        {"http://h/", "http", NONE, NONE, "h", 80, "", NONE, NONE, 0},
        {"http://h", "http", NONE, NONE, "h", 80, "", NONE, NONE, 0},
        {"https://h/x", "https", NONE, NONE, "h", 443, "x", NONE, NONE, 0},
        {"ftp://u@h/pub/", "ftp", "u", NONE, "h", 21, "pub/", NONE, NONE, 0},
        {"gopher://h/1", "gopher", NONE, NONE, "h", 70, "1", NONE, NONE, 0},
        {"telnet://h", "telnet", NONE, NONE, "h", 23, "", NONE, NONE, 0},
        {"foo://h/", "foo", NONE, NONE, "h", 0, "", NONE, NONE, 0},
        {"http://h:/x", "http", NONE, NONE, "h", 80, "x", NONE, NONE, 0},
        {"  URL:http://h/x", "http", NONE, NONE, "h", 80, "x", NONE, NONE, 0},
        {"url:URL:http://h/x", "http", NONE, NONE, "h", 80, "x", NONE, NONE, 0},
        {"file://other/x", "ftp", NONE, NONE, "other", 21, "x", NONE, NONE, 0},
        {"file://localhost/x", "file", NONE, NONE, "localhost", 0, "x", NONE, NONE, 0},
        {"file:///PROGDIR:Docs/a.html", "file", NONE, NONE, "", 0, "PROGDIR:Docs/a.html", NONE, NONE, 0},
        {"mailto:x@y.org", "mailto", NONE, NONE, NONE, 0, "x@y.org", NONE, NONE, 1},
        {"about:blank", "about", NONE, NONE, NONE, 0, "blank", NONE, NONE, 1},
        {"news:/x", "news", NONE, NONE, NONE, 0, "x", NONE, NONE, 0},
        {"g/h?x#y", NONE, NONE, NONE, NONE, 0, "g/h", "x", "y", 1},
        {"/abs", NONE, NONE, NONE, NONE, 0, "abs", NONE, NONE, 0},
        {"?y", NONE, NONE, NONE, NONE, 0, "", "y", NONE, 1},
        {"#s", NONE, NONE, NONE, NONE, 0, NONE, NONE, "s", 1},
        {"x##top", NONE, NONE, NONE, NONE, 0, "x", NONE, "top", 1},
        {"g#s?x", NONE, NONE, NONE, NONE, 0, "g", NONE, "s?x", 1},
        {"", NONE, NONE, NONE, NONE, 0, "", NONE, NONE, 1},
        {"//g", NONE, NONE, NONE, "g", 0, "", NONE, NONE, 0},
        {"http://h?q#f", "http", NONE, NONE, "h", 80, "", "q", "f", 0},
        {"http://h#f", "http", NONE, NONE, "h", 80, "", NONE, "f", 0},
        {"http://:pw@h/", "http", "", "pw", "h", 80, "", NONE, NONE, 0},
        {"http://a@b@h/", "http", "a@b", NONE, "h", 80, "", NONE, NONE, 0},
        {"http://u:p:q@h:81", "http", "u", "p:q", "h", 81, "", NONE, NONE, 0},
        {"http://[::1]/x", "http", NONE, NONE, "[::1]", 80, "x", NONE, NONE, 0},
        {"http://[2001:DB8::A]:8080/?q", "http", NONE, NONE, "[2001:db8::a]", 8080, "", "q", NONE, 0},
        {"http://u:p@[::1]:81/", "http", "u", "p", "[::1]", 81, "", NONE, NONE, 0},
        {"http://h:99999/", "http", NONE, NONE, "h", 99999, "", NONE, NONE, 0},
        {"http://h:99999999999999/", "http", NONE, NONE, "h", 2147483647, "", NONE, NONE, 0},
        {"javascript:a('?')", "javascript", NONE, NONE, NONE, 0, "a('", "')", NONE, 1},
        {"a/b:c", NONE, NONE, NONE, NONE, 0, "a/b:c", NONE, NONE, 1},
        {"http://H\xC4X.de/", "http", NONE, NONE, "h\xE4x.de", 80, "", NONE, NONE, 0},
    };
    for (const ParseCase &c : cases) {
        // URL_Parse takes a writable buffer, so it gets a copy and not the literal. The + 1 brings
        // the final zero along, and the copy lives until the parts have been compared.
        std::vector<char> text(c.url, c.url + std::strlen(c.url) + 1);
        URLParts parts;
        URL_Parse(text.data(), &parts);
        // Adds the URL to the message of any check below that fails; the values alone would not
        // tell the row.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(shown(parts.scheme), c.scheme);
        EXPECT_EQ(shown(parts.user), c.user);
        EXPECT_EQ(shown(parts.password), c.password);
        EXPECT_EQ(shown(parts.host), c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(shown(parts.path), c.path);
        EXPECT_EQ(shown(parts.query), c.query);
        EXPECT_EQ(shown(parts.fragment), c.fragment);
        EXPECT_EQ(parts.relative, c.relative);
    }
    URLParts parts;
    // A value that parsing must overwrite. It shows that a null URL resets the parts and does not
    // simply return, which would leave the caller with leftovers.
    parts.port = 99;
    URL_Parse(nullptr, &parts);
    EXPECT_EQ(parts.port, 0);
    EXPECT_EQ(parts.scheme, nullptr);
}

TEST(URLCompose, LeavesDefaultPortsOut)
{
    // Arrays instead of literals, because the fields of URLParts point to writable characters.
    char http[] = "http", ftp[] = "ftp", foo[] = "foo", https[] = "HTTPS", host[] = "h", path[] = "a/b";
    // Whether a port is written depends on the scheme: 80 disappears for http but stays for ftp,
    // https and the unknown foo. A port of 0 counts as not given. The scheme is matched without
    // regard to case, so "HTTPS" loses 443 but keeps its spelling.
    struct Case {
        char *scheme;
        LONG port;
        const char *expected;
    } cases[] = {
        {http, 80, "http://h/a/b"},   {http, 81, "http://h:81/a/b"}, {http, 0, "http://h/a/b"},
        {ftp, 21, "ftp://h/a/b"},     {ftp, 80, "ftp://h:80/a/b"},   {foo, 80, "foo://h:80/a/b"},
        {https, 443, "HTTPS://h/a/b"}, {https, 80, "HTTPS://h:80/a/b"},
    };
    for (const Case &c : cases) {
        // The empty braces set all pointers to null, which means absent. Without them composing
        // would read undefined pointers.
        URLParts parts = {};
        parts.scheme = c.scheme;
        parts.host = host;
        parts.path = path;
        parts.port = c.port;
        EXPECT_EQ(URL_Compose(&parts), c.expected);
    }

    // The query is empty but present, which must still write its "?". A null query writes nothing.
    char user[] = "u", password[] = "p", query[] = "", fragment[] = "f";
    URLParts parts = {};
    parts.scheme = http;
    parts.host = host;
    parts.password = password;
    EXPECT_EQ(URL_Compose(&parts), "http://:p@h/");  // never "http://:ph/"
    parts.user = user;
    parts.query = query;
    parts.fragment = fragment;
    // The path is still null here, yet a "/" follows the host.
    EXPECT_EQ(URL_Compose(&parts), "http://u:p@h/?#f");
    EXPECT_EQ(URL_Compose(nullptr), "");
}

TEST(URLNormalize, RoundTripsAndLowerCasesTheHost)
{
    const char *cases[][2] = {
        {"HTTP://User:Pw@WWW.Ex.COM:8080/a/b.html?q=1#top", "HTTP://User:Pw@www.ex.com:8080/a/b.html?q=1#top"},
        {"http://h:80/x", "http://h/x"},
        {"http://h", "http://h/"},
        {"https://h:443", "https://h/"},
        {"foo://h:80/", "foo://h:80/"},
        {"URL:http://h/", "http://h/"},
        {"file://other/x", "ftp://other/x"},
        {"file:///PROGDIR:Docs/a.html", "file:///PROGDIR:Docs/a.html"},
        {"file:/etc/hosts", "file:/etc/hosts"},
        {"mailto:x@y.org", "mailto:x@y.org"},
        {"about:blank", "about:blank"},
        {"http://h/?", "http://h/?"},
        {"http://h?q#f", "http://h/?q#f"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"http://[::1]:80/x", "http://[::1]/x"},
        {"  http://h/a b", "http://h/a b"},
    };
    for (const auto &c : cases) EXPECT_EQ(URL_Normalize(c[0]), c[1]) << c[0];
    EXPECT_EQ(URL_Normalize(nullptr), "");
}

TEST(URLJoin, ResolvesTheRFC3986Examples)
{
    // RFC 3986 section 5.4. Composing always writes the "/" behind a host,
    // so "//g" gives "http://g/" (the same resource as "http://g").
    const char *base = "http://a/b/c/d;p?q";
    // The base path loses what follows its last slash, the reference is appended, and then the dot
    // segments are removed: "../g" becomes "b/c/../g" and then "b/g". "?y" keeps the whole base
    // path and replaces the query, and "#s" keeps both. Steps above the root are dropped. Dots in
    // a query or fragment are plain text. "http:g" has the scheme of the base and no host, so it
    // is read as "g".
    const char *cases[][2] = {
        // 5.4.1 normal examples
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2 abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        // the non-strict reading, as browsers do it
        {"http:g", "http://a/b/c/g"},
    };
    for (const auto &c : cases) EXPECT_EQ(URL_Join(base, c[0]), c[1]) << c[0];
}

TEST(URLJoin, KeepsTheBaseAuthorityAndOwnSchemes)
{
    struct Case {
        const char *base, *url, *expected;
    } cases[] = {
        {"http://h/a/b/d.html", "../c", "http://h/a/c"},
        {"http://h/a/b/d.html", "mailto:x@y", "mailto:x@y"},
        {"http://h/a/b/d.html", "javascript:go('../x')", "javascript:go('../x')"},
        {"http://h/a/b/d.html?x=1", "", "http://h/a/b/d.html?x=1"},
        {"http://h/a/b/d.html?x=1#f", "#g", "http://h/a/b/d.html?x=1#g"},
        {"http://u:p@h:8080/a/", "b", "http://u:p@h:8080/a/b"},
        {"http://u:p@h:8080/a/", "//k/x", "http://k/x"},
        {"https://h/a/", "//k:443/x", "https://k/x"},
        {"http://h/a/", "HTTP://K:80/x/../y", "HTTP://k/y"},
        {"http://h/a/", "ftp://k/pub/./x", "ftp://k/pub/x"},
        {"http://h:81", "x", "http://h:81/x"},
        {"http://h", "?q", "http://h/?q"},
        {"http://[::1]:8080/a/b", "c", "http://[::1]:8080/a/c"},
        {"http://h/a/b", "https://k", "https://k/"},
        {"mailto:x@y", "z@w", "mailto:z@w"},
        {"", "http://h/x", "http://h/x"},
        {"", "rel/x", "rel/x"},
    };
    for (const Case &c : cases) EXPECT_EQ(URL_Join(c.base, c.url), c.expected) << c.base << " + " << c.url;
    // Without a base the reference is normalized by itself.
    EXPECT_EQ(URL_Join(nullptr, "http://H/"), "http://h/");
    EXPECT_EQ(URL_Join("http://h/a", nullptr), "http://h/a");
}

TEST(URLJoin, FilePathsKeepTheirVolume)
{
    // The volume, such as "PROGDIR:", is set aside before the paths are joined: "Docs/" and
    // "../img/x.png" give "img/x.png", and the volume goes back in front. Otherwise ".." could
    // remove it like a directory. A reference with a leading slash starts at the root of the
    // volume unless it names its own, as "/S:prefs" does. In "home/u/x:y" the colon comes after a
    // slash, so there is no volume and "x:y" is an ordinary directory.
    struct Case {
        const char *base, *url, *expected;
    } cases[] = {
        {"file:///PROGDIR:Docs/a.html", "b.html", "file:///PROGDIR:Docs/b.html"},
        {"file:///PROGDIR:Docs/a.html", "../img/x.png", "file:///PROGDIR:img/x.png"},
        {"file:///PROGDIR:Docs/a.html", "../../../x", "file:///PROGDIR:x"},  // ".." stops at the volume
        {"file:///PROGDIR:Docs/a.html", "./sub/./c", "file:///PROGDIR:Docs/sub/c"},
        {"file:///PROGDIR:Docs/a.html", "/top.html", "file:///PROGDIR:top.html"},
        {"file:///PROGDIR:Docs/a.html", "/S:prefs", "file:///S:prefs"},
        {"file:///PROGDIR:a.html", "b/c", "file:///PROGDIR:b/c"},
        {"file:///PROGDIR:Docs/", "..", "file:///PROGDIR:"},
        {"file:///home/u/a.html", "../../../../etc/x", "file:///etc/x"},
        {"file:///home/u/a.html", "/tmp/y", "file:///tmp/y"},
        {"file:///home/u/a%20b.html", "c.html", "file:///home/u/c.html"},
        {"file:///home/u/dir/", "sub/", "file:///home/u/dir/sub/"},
        {"file:///home/u/x:y/a.html", "../b", "file:///home/u/b"},
        {"file://localhost/PROGDIR:a/b", "c", "file://localhost/PROGDIR:a/c"},
        {"file:/home/u/a", "b", "file:/home/u/b"},
        {"file:///PROGDIR:Docs/a.html", "//other/x", "ftp://other/x"},
        {"file:///PROGDIR:Docs/a.html", "//localhost/y", "file://localhost/y"},
        {"file:///PROGDIR:Docs/a.html", "file:///PROGDIR:x/../y", "file:///PROGDIR:y"},
    };
    for (const Case &c : cases) EXPECT_EQ(URL_Join(c.base, c.url), c.expected) << c.base << " + " << c.url;
}

TEST(URLRemoveDotSegments, FollowsRFC3986)
{
    // A dot segment at the end leaves its slash behind, so "/a/b/.." gives "/a/" and not "/a".
    // Only whole segments count: "...", ".b" and "..c" are names. In "/a//b/../c" the empty
    // segment stays, because ".." takes away just the "b". Leading dots of a relative path vanish.
    const char *cases[][2] = {
        {"/a/b/c/./../../g", "/a/g"}, {"mid/content=5/../6", "mid/6"}, {"/./x", "/x"},  {"/../x", "/x"},
        {"/a/..", "/"},               {"/a/.", "/a/"},                 {"/a/b/..", "/a/"},
        {"/..", "/"},                 {"/.", "/"},                     {"/", "/"},     {"", ""},
        {"/a//b/../c", "/a//c"},      {"/a/...", "/a/..."},            {"/a/.b/..c", "/a/.b/..c"},
        {"../x", "x"},                {"./x", "x"},                    {".", ""},      {"..", ""},
        {"/a/b/../../../../c", "/c"}, {"/a/./b/./c/.", "/a/b/c/"},
    };
    for (const auto &c : cases) {
        // The path is shortened in place, so the work is done on a copy that may be written to.
        std::string text = c[0];
        URL_RemoveDotSegments(text.data());
        // The string object keeps its old size after the text has been shortened, so the
        // comparison has to stop at the zero byte.
        EXPECT_STREQ(text.c_str(), c[1]) << c[0];
    }
    URL_RemoveDotSegments(nullptr);
}

TEST(URLUnescape, DecodesOnlyCompleteEscapes)
{
    // An escape needs two hex digits, otherwise the "%" stays as it is. In "%%41" the first "%" is
    // followed by another "%" and is kept, and "%41" after it becomes "A". The text is gone
    // through once: "%2541" gives "%41" and is not decoded a second time.
    const char *cases[][2] = {
        {"%41", "A"},       {"a%20b", "a b"},   {"%4", "%4"},     {"%", "%"},       {"x%", "x%"},
        {"%zz", "%zz"},     {"%4g", "%4g"},     {"%%41", "%A"},   {"%7e%7E", "~~"}, {"%e4", "\xE4"},
        {"100%", "100%"},   {"%2541", "%41"},   {"", ""},
    };
    for (const auto &c : cases) {
        std::string text = c[0];
        LONG length = URL_Unescape(text.data());
        EXPECT_STREQ(text.c_str(), c[1]) << c[0];
        EXPECT_EQ(length, static_cast<LONG>(std::strlen(c[1]))) << c[0];
    }
    // "%00" puts a zero byte in: the length tells.
    std::string text = "a%00b";
    // Three bytes come out: "a", the zero and "b". Callers that take strlen would see one and lose
    // the rest.
    EXPECT_EQ(URL_Unescape(text.data()), 3);
    EXPECT_EQ(std::strlen(text.c_str()), 1u);
    EXPECT_EQ(text[2], 'b');
    EXPECT_EQ(URL_Unescape(nullptr), 0);
}

TEST(URLFormEncode, KeepsOnlyTheSafeCharacters)
{
    // A space becomes "+", so a real "+" has to be escaped. A line feed is written as CR LF, the
    // line end of form data. A CR in the input is escaped by itself, which is why "\r\n" comes out
    // with two of them. Bytes above 127 must be taken as unsigned to give two digits, as in "%E4".
    const char *cases[][2] = {
        {"a b\n~", "a+b%0D%0A%7E"},
        {"Az09.-_@", "Az09.-_@"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"100%", "100%25"},
        {"\xE4\xFF", "%E4%FF"},
        {"/?#", "%2F%3F%23"},
        {"\r\n", "%0D%0D%0A"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(URL_FormEncode(c[0]), c[1]) << c[0];
    EXPECT_EQ(URL_FormEncode(nullptr), "");
}

TEST(URLHasScheme, WantsLettersAndAColon)
{
    // At least one letter has to come before the colon, and nothing but ASCII letters: a digit, a
    // space, a minus or the byte \xE4 ends the test with 0. In "/a:b" the slash comes first, so a
    // path that contains a colon is not taken for a URL with a scheme.
    struct Case {
        const char *text;
        LONG expected;
    } cases[] = {
        {"http://h/", 1}, {"mailto:x", 1}, {"a:", 1},  {"about:", 1}, {":x", 0},       {"1http:x", 0},
        {"h t:x", 0},     {"x-y:z", 0},    {"abc", 0}, {"", 0},       {"\xE4:x", 0},   {"/a:b", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(URL_HasScheme(c.text), c.expected) << c.text;
    EXPECT_EQ(URL_HasScheme(nullptr), 0);
}

TEST(HeaderGetParam, ReadsQuotedAndPlainValues)
{
    // The name matches without regard to case but as a whole word, so "xrealm" is passed over.
    // Text inside quotes is skipped while searching, or "realm=fake" in the title would be found.
    // A plain value ends at a space, comma or semicolon, a quoted one at its closing quote or the
    // end of the text. "realm=" is found with an empty value; without the "=" it is not found.
    struct Case {
        const char *value, *name;
        LONG found;
        const char *expected;
    } cases[] = {
        {"Basic realm=\"My Realm\"", "realm", 1, "My Realm"},
        {"Basic REALM=\"My Realm\"", "realm", 1, "My Realm"},
        {"text/html; charset=utf-8;x", "charset", 1, "utf-8"},
        {"text/html;charset=ISO-8859-1", "CHARSET", 1, "ISO-8859-1"},
        {"text/html; charset=utf-8 more", "charset", 1, "utf-8"},
        {"Basic xrealm=\"a\", realm=\"b\"", "realm", 1, "b"},
        {"Basic title=\"realm=fake\", realm=real", "realm", 1, "real"},
        {"Digest realm=abc, nonce=1", "realm", 1, "abc"},
        {"Basic realm=\"unterminated", "realm", 1, "unterminated"},
        {"Basic realm=", "realm", 1, ""},
        {"Basic realm", "realm", 0, ""},
        {"text/html", "charset", 0, ""},
        {"", "charset", 0, ""},
    };
    for (const Case &c : cases) {
        // The text put in beforehand shows that the buffer is left alone when the parameter is
        // missing, so a caller can place a default there.
        char buffer[64] = "untouched";
        EXPECT_EQ(Header_GetParam(c.value, c.name, buffer, sizeof buffer), c.found) << c.value;
        EXPECT_STREQ(buffer, c.found ? c.expected : "untouched") << c.value;
        std::string out;
        // The overload with a string has to agree with the one above, but it has no size limit.
        EXPECT_EQ(Header_GetParam(c.value, c.name, out), c.found ? TRUE : FALSE) << c.value;
        if (c.found) {
            EXPECT_EQ(out, c.expected);
        }
    }
    char small[4];
    // A value that is too long is cut and still reported as found, so the result does not tell the
    // caller that something is missing. With 4 bytes that leaves "ab".
    EXPECT_EQ(Header_GetParam("realm=\"abcdef\"", "realm", small, sizeof small), 1);
    EXPECT_STREQ(small, "ab");  // at most size - 2 characters
    // With room for a single byte the result is the empty string; the size minus 2 would be
    // negative here and must not be used as a length.
    char one[1] = {'x'};
    EXPECT_EQ(Header_GetParam("realm=abc", "realm", one, 1), 1);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(Header_GetParam(nullptr, "realm", small, sizeof small), 0);
    EXPECT_EQ(Header_GetParam("realm=x", nullptr, small, sizeof small), 0);
}

TEST(URLLongURLs, SurviveWholeAt100000Characters)
{
    // Query and path segment are each far longer than a typical fixed buffer, so a cut at any step
    // would show up.
    std::string query(100000, 'q');
    std::string segment(100000, 's');
    const std::string absolute = "http://h/a/" + segment + "?" + query + "#f";
    // The URL is already in normal form: lower-case host, no port, no dot segments. It must come
    // back unchanged, which makes the comparison simple.
    EXPECT_EQ(URL_Normalize(absolute.c_str()), absolute);
    EXPECT_EQ(URL_Join("http://h/a/b", absolute.c_str()), absolute);

    // A relative reference of that length, dot segments in it.
    std::string relative = "./x/../" + segment + "?" + query;
    // "./" is dropped and "x/../" cancels itself, which leaves the long segment behind "a/".
    EXPECT_EQ(URL_Join("http://h/a/b", relative.c_str()), "http://h/a/" + segment + "?" + query);
    std::string long_base = "http://h/" + segment + "/d.html?" + query;
    // A new last segment replaces "d.html", and the query of the base goes with it.
    EXPECT_EQ(URL_Join(long_base.c_str(), "e.html"), "http://h/" + segment + "/e.html");
    // A bare fragment keeps the base whole, the long query included.
    EXPECT_EQ(URL_Join(long_base.c_str(), "#t"), long_base + "#t");

    // Many short segments: dot removal stays linear.
    std::string many;
    // This makes 100000 characters with 25000 single dots to remove. Moving the rest of the text
    // forward for each of them would take time that grows with the square of the length.
    for (int i = 0; i < 25000; ++i) many += "/a/.";
    many += "/..";
    std::string path = many;
    URL_RemoveDotSegments(path.data());
    std::string expected;
    // One "/a" fewer than was put in, because the final "/.." takes the last one back and leaves
    // the slash.
    for (int i = 0; i < 24999; ++i) expected += "/a";
    expected += "/";
    EXPECT_EQ(std::string(path.c_str()), expected);

    std::string encoded = URL_FormEncode(std::string(100000, ' ').c_str());
    EXPECT_EQ(encoded, std::string(100000, '+'));
    std::string escaped;
    // 33334 escapes of three characters are 100002 characters of input, and the returned length
    // must be a third of that.
    for (int i = 0; i < 33334; ++i) escaped += "%41";
    EXPECT_EQ(URL_Unescape(escaped.data()), 33334);
    EXPECT_EQ(std::string(escaped.c_str()), std::string(33334, 'A'));

    std::string header = "Basic realm=\"" + query + "\"";
    std::string realm;
    // Goes through the string overload, since the other one would cut the value to its buffer.
    ASSERT_TRUE(Header_GetParam(header.c_str(), "realm", realm));
    EXPECT_EQ(realm, query);
}

TEST(URLStability, NormalizingAndJoiningAgainChangesNothing)
{
    // Texts from the characters that steer parsing; a fixed generator, so a
    // failure is reproducible.
    const char alphabet[] = "aZ:/?#@.%[]:1 9.//..";
    // A fixed seed gives the same 4000 texts in each run.
    unsigned state = 12345;
    auto next = [&state] {
        // Unsigned arithmetic wraps at the width of the type by definition, so no overflow check
        // is needed.
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the lowest ones of such a generator repeat after a few
        // steps. The result lies between 0 and 32767.
        return (state >> 16) & 0x7fff;
    };
    // Bases with a host: their results are absolute, so resolving one again
    // must give it back. (A result without a host, "mailto:#f", is read
    // relatively again by the non-strict scheme rule, as it should be.)
    const char *bases[] = {"http://a/b/c/d;p?q", "file:///PROGDIR:Docs/a.html", "ftp://u:p@h:2121/d/"};
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        // Lengths run from 0 to 23, so the empty text is among them.
        size_t length = next() % 24;
        // The - 1 leaves out the final zero of the array, which would otherwise end up inside a
        // text. Characters that stand in the alphabet several times are drawn more often: the dot
        // four times, the slash three times and the colon twice.
        for (size_t k = 0; k < length; ++k) text += alphabet[next() % (sizeof alphabet - 1)];
        std::string once = URL_Normalize(text.c_str());
        // Normalizing the result once more must find nothing left to change. ASSERT stops at the
        // first failure, which avoids thousands of similar messages, and the text is printed so
        // that it can be tried alone.
        ASSERT_EQ(URL_Normalize(once.c_str()), once) << "\"" << text << "\"";
        for (const char *base : bases) {
            // The first join may change a lot; what is compared is the second one, which gets its
            // own result as the reference.
            std::string joined = URL_Join(base, text.c_str());
            ASSERT_EQ(URL_Join(base, joined.c_str()), joined) << base << " + \"" << text << "\"";
        }
    }
}
