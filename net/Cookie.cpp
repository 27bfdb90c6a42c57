#include "net/Cookie.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <cstring>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Prefs.h"
#include "core/Time.h"
#include "include/PrefIds.h"
#include "net/CookieRequest.h"
#include "net/Cookies.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/library/SystemLibrary.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool iequals(std::string_view a, const char *b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (ToLower(UBYTE(a[i])) != ToLower(UBYTE(b[i])))
            return false;
    return true;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(ToLower(UBYTE(c)));
    return out;
}

// Control characters would let a value end a line of "Cookies.1" or of a
// request; such cookies are refused whole.
bool has_control(std::string_view text)
{
    for (char c : text)
        if (UBYTE(c) < 0x20 || UBYTE(c) == 0x7F)
            return true;
    return false;
}

// A dot with a label on either side: "example.com" has one, ".com",
// "com." and "com" do not.
bool has_inner_dot(std::string_view domain)
{
    if (domain.size() < 3)
        return false;
    return domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

// Every label non-empty: no leading or trailing dot, no "..".
bool labels_whole(std::string_view domain)
{
    return !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

// libpsl (with libidn2 and libunistring behind it) is loaded at the first
// cookie domain to check rather than linked: a page that sets no cookie
// never maps the three.
constexpr const char *kPslFile = "libpsl.so.5";

struct SuffixList {
    const psl_ctx_t *list = nullptr;
    decltype(&::psl_is_public_suffix2) isPublicSuffix = nullptr;
};

// The system's public suffix list, loaded once; its list NULL when there is
// none (or no library: the reason went to standard error).
const SuffixList &suffixes()
{
    static SuffixList found;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string error;
        void *library = SystemLibrary_Open(kPslFile, error);
        decltype(&::psl_latest) latest = nullptr;
        decltype(&::psl_builtin) builtin = nullptr;
        if (!library || !SystemLibrary_Find(library, kPslFile, "psl_latest", latest, error) ||
            !SystemLibrary_Find(library, kPslFile, "psl_builtin", builtin, error) ||
            !SystemLibrary_Find(library, kPslFile, "psl_is_public_suffix2", found.isPublicSuffix, error)) {
            std::fprintf(stderr, "cookies: %s\n", error.c_str());
            found.isPublicSuffix = nullptr;
            return;
        }
        found.list = latest(nullptr);
        if (!found.list)
            found.list = builtin();
    });
    return found;
}

bool is_public_suffix(const std::string &domain)
{
    const SuffixList &suffix = suffixes();
    // Without a list a single label is all that is known to be one.
    if (!suffix.list)
        return domain.find('.') == std::string::npos;
    return suffix.isPublicSuffix(suffix.list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Max-Age: an optional "-" and decimal digits; anything else is no Max-Age
// at all. Far too large values are held at the largest one.
bool parse_max_age(std::string_view text, int64_t &out)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    int64_t n = 0;
    for (char c : text) {
        if (!is_digit(c))
            return false;
        int digit = c - '0';
        if (n > (std::numeric_limits<int64_t>::max() - digit) / 10)
            n = std::numeric_limits<int64_t>::max();
        else
            n = n * 10 + digit;
    }
    out = negative ? -n : n;
    return true;
}

// The cookie date of RFC 6265 (5.1.1): tokens between delimiters, the
// first of each kind taken (time, day, month, year), all four required and
// in range. Anything else is no date, so the attribute is ignored.
struct CookieDate {
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
};

bool is_date_delimiter(UBYTE c)
{
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// 1 to max digits at the start of token, not followed by another digit.
bool leading_number(std::string_view token, size_t min, size_t max, int &out, size_t &used)
{
    size_t n = 0;
    while (n < token.size() && is_digit(token[n]))
        n++;
    if (n < min || n > max)
        return false;
    out = 0;
    for (size_t i = 0; i < n; i++)
        out = out * 10 + (token[i] - '0');
    used = n;
    return true;
}

bool time_token(std::string_view token, CookieDate &d)
{
    int fields[3];
    size_t at = 0;
    for (int i = 0; i < 3; i++) {
        size_t used = 0;
        if (!leading_number(token.substr(at), 1, 2, fields[i], used))
            return false;
        at += used;
        if (i < 2) {
            if (at >= token.size() || token[at] != ':')
                return false;
            at++;
        }
    }
    d.hour = fields[0];
    d.minute = fields[1];
    d.second = fields[2];
    return true;
}

int month_token(std::string_view token)
{
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return 0;
    for (int i = 0; i < 12; i++)
        if (iequals(token.substr(0, 3), names[i]))
            return i + 1;
    return 0;
}

bool parse_cookie_date(std::string_view text, CookieDate &d)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_date_delimiter(UBYTE(text[at])))
            at++;
        size_t end = at;
        while (end < text.size() && !is_date_delimiter(UBYTE(text[end])))
            end++;
        std::string_view token = text.substr(at, end - at);
        at = end;
        if (token.empty())
            continue;
        int number = 0;
        size_t used = 0;
        if (d.hour < 0 && time_token(token, d))
            continue;
        if (d.day < 0 && leading_number(token, 1, 2, number, used)) {
            d.day = number;
            continue;
        }
        if (d.month < 0 && month_token(token)) {
            d.month = month_token(token);
            continue;
        }
        if (d.year < 0 && leading_number(token, 2, 4, number, used))
            d.year = number;
    }
    if (d.year >= 70 && d.year <= 99)
        d.year += 1900;
    else if (d.year >= 0 && d.year <= 69)
        d.year += 2000;
    if (d.hour < 0 || d.day < 0 || d.month < 0 || d.year < 0)
        return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    int last = d.month == 2 && !leap ? 28 : days[d.month - 1];
    return d.day >= 1 && d.day <= last && d.year >= 1601 && d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}

// The program time of a cookie date, or false when the text is none.
bool cookie_date_time(std::string_view text, int64_t &out)
{
    CookieDate d;
    if (!parse_cookie_date(text, d))
        return false;
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The checked fields in the header form, converted as header dates are.
    char canonical[96];
    std::snprintf(canonical, sizeof canonical, "Day, %02d %s %04d %02d:%02d:%02d GMT", d.day,
                  months[d.month - 1], d.year, d.hour, d.minute, d.second);
    out = Time_ParseHTTPDate(canonical);
    return true;
}

// The parts of one Set-Cookie value.
struct ParsedCookie {
    std::string_view name, value, path, comment, domain;
    bool named = false;
    bool hasDomain = false;
    bool hasExpiry = false;
    bool remove = false;  // Max-Age 0 or less
    bool secure = false;
    int64_t expiry = 0;
};

void parse_attribute(std::string_view key, std::string_view arg, int64_t now, ParsedCookie &p)
{
    if (iequals(key, "path")) {
        // A path that does not start with "/" is none: the default stands.
        p.path = !arg.empty() && arg.front() == '/' ? arg : std::string_view();
    } else if (iequals(key, "comment")) {
        p.comment = arg;
    } else if (iequals(key, "domain")) {
        if (!arg.empty()) {
            p.domain = arg;
            p.hasDomain = true;
        }
    } else if (iequals(key, "expires")) {
        int64_t when = 0;
        if (!p.hasExpiry && cookie_date_time(arg, when)) {
            // 0 would make it a session cookie; a date at or before 1970
            // is an expired one ("expires=Thu, 01 Jan 1970 ..." deletes).
            p.expiry = when > 0 ? when : 1;
            p.hasExpiry = true;
        }
    } else if (iequals(key, "max-age")) {
        int64_t seconds = 0;
        if (parse_max_age(arg, seconds)) {
            p.remove = seconds <= 0;
            if (seconds > 0)
                p.expiry = seconds > std::numeric_limits<int64_t>::max() - now ? std::numeric_limits<int64_t>::max()
                                                                              : now + seconds;
            p.hasExpiry = true;
        }
    } else if (iequals(key, "secure")) {
        p.secure = true;  // whatever value it carries
    }
}

// The name and value come from the first part only; a first part without
// "=" makes the whole value nothing. The rest are attributes, with or
// without a value.
void parse_parts(std::string_view text, int64_t now, ParsedCookie &p)
{
    size_t end = text.find(';');
    std::string_view first = text.substr(0, end);
    size_t eq = first.find('=');
    if (eq == std::string_view::npos)
        return;
    p.name = trim(first.substr(0, eq));
    p.value = trim(first.substr(eq + 1));
    p.named = true;
    while (end != std::string_view::npos) {
        size_t start = end + 1;
        end = text.find(';', start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
        eq = part.find('=');
        if (eq == std::string_view::npos)
            parse_attribute(trim(part), std::string_view(), now, p);
        else
            parse_attribute(trim(part.substr(0, eq)), trim(part.substr(eq + 1)), now, p);
    }
}

LONG policy_for(bool persistent)
{
    return Prefs_GetInt(persistent ? PREF_SECURITY_PERMCOOKIES : PREF_SECURITY_TEMPCOOKIES,
                        COOKIE_POLICY_ACCEPT);
}

CookieParseResult ask(const ParsedCookie &p, CONST_STRPTR host, Cookie *record, CookieAsker *asker)
{
    CookieRequest *request = CookieRequest_New(record);
    if (!request)
        return COOKIE_PARSE_NO_MEMORY;
    request->cr_Name.assign(p.name);
    request->cr_Value.assign(p.value);
    // A Domain attribute that made a host-only cookie sends it nowhere else.
    if (!record->c_HostOnly)
        request->cr_Domain.assign(p.domain);
    request->cr_Path.assign(p.path);
    request->cr_Comment.assign(p.comment);
    request->cr_Server.assign(host);
    request->cr_Expiry = p.expiry;
    request->cr_Secure = p.secure;
    if (asker) {
        request->cr_WakeTask = asker->ca_Task;
        request->cr_WakeSignals = asker->ca_Signals;
        asker->ca_Request = CookieRequest_Retain(request);
    }
    LONG answer = Cookie_AskUser(request);
    CookieRequest_Release(request);
    if (answer == COOKIE_ANSWER_PENDING)
        return COOKIE_PARSE_ASKING;
    if (asker) {
        CookieRequest_Release(asker->ca_Request);
        asker->ca_Request = nullptr;
    }
    return answer == COOKIE_ANSWER_ALLOW ? COOKIE_PARSE_STORED : COOKIE_PARSE_REJECTED;
}

}  // namespace

Cookie *Cookie_New(CONST_STRPTR name, CONST_STRPTR value, CONST_STRPTR domain, CONST_STRPTR path,
                   int64_t expiry, int64_t created, BOOL secure, BOOL hostOnly)
{
    CONST_STRPTR texts[4] = {name ? name : "", value ? value : "", domain ? domain : "",
                             path ? path : ""};
    size_t lengths[4];
    size_t total = sizeof(Cookie);
    for (int i = 0; i < 4; i++) {
        lengths[i] = std::strlen(texts[i]);
        total += lengths[i] + 1;
    }
    auto *cookie = static_cast<Cookie *>(AllocVec(total, MEMF_CLEAR));
    if (!cookie)
        return nullptr;
    char *at = reinterpret_cast<char *>(cookie + 1);
    STRPTR *fields[4] = {&cookie->c_Name, &cookie->c_Value, &cookie->c_Domain, &cookie->c_Path};
    for (int i = 0; i < 4; i++) {
        std::memcpy(at, texts[i], lengths[i] + 1);
        *fields[i] = at;
        at += lengths[i] + 1;
    }
    cookie->c_Node.ln_Name = cookie->c_Name;
    cookie->c_Secure = secure ? TRUE : FALSE;
    cookie->c_HostOnly = hostOnly ? TRUE : FALSE;
    cookie->c_Expiry = expiry;
    cookie->c_Created = created;
    return cookie;
}

void Cookie_Free(Cookie *cookie) { FreeVec(cookie); }

BOOL Cookie_HostIsAddress(CONST_STRPTR host)
{
    if (!host || !*host)
        return FALSE;
    std::string text(host);
    if (text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    if (text.find(':') != std::string::npos) {
        unsigned char address[16];
        return inet_pton(AF_INET6, text.c_str(), address) == 1;
    }
    // Digits and dots only: also the short forms ("127.1") resolvers take.
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.')
            return FALSE;
    }
    return digit ? TRUE : FALSE;
}

BOOL Cookie_DomainMatch(CONST_STRPTR host, CONST_STRPTR domain)
{
    if (!host || !domain)
        return FALSE;
    // Files written by earlier versions keep the Domain attribute as given.
    if (*domain == '.')
        domain++;
    if (!*host || !*domain)
        return FALSE;
    size_t hl = std::strlen(host);
    size_t dl = std::strlen(domain);
    if (hl == dl)
        return Stricmp(host, domain) == 0 ? TRUE : FALSE;
    // An address has no parent domains.
    if (hl < dl || host[hl - dl - 1] != '.' || Cookie_HostIsAddress(domain))
        return FALSE;
    return Stricmp(host + hl - dl, domain) == 0 ? TRUE : FALSE;
}

BOOL Cookie_PathMatch(CONST_STRPTR requestPath, CONST_STRPTR cookiePath)
{
    std::string_view request = requestPath ? requestPath : "";
    std::string_view cookie = cookiePath ? cookiePath : "";
    // Both sides without their leading "/" (request paths of URL parts
    // have none; older files kept a Path attribute as it came).
    if (!request.empty() && request.front() == '/')
        request.remove_prefix(1);
    if (!cookie.empty() && cookie.front() == '/')
        cookie.remove_prefix(1);
    if (cookie.empty())
        return TRUE;
    if (request.substr(0, cookie.size()) != cookie)
        return FALSE;
    // "/docs" goes to "/docs" and "/docs/x", not to "/docsx".
    return request.size() == cookie.size() || cookie.back() == '/' || request[cookie.size()] == '/' ? TRUE
                                                                                                    : FALSE;
}

BOOL Cookie_GoesToHost(const Cookie *cookie, CONST_STRPTR host)
{
    if (!cookie || !host)
        return FALSE;
    if (cookie->c_HostOnly)
        return *host && Stricmp(host, cookie->c_Domain) == 0 ? TRUE : FALSE;
    return Cookie_DomainMatch(host, cookie->c_Domain);
}

CookieParseResult Cookie_ParseSetCookie(CONST_STRPTR value, CONST_STRPTR host, CookieAsker *asker)
{
    return Cookie_ParseSetCookieAt(value, host, Time_Now(), asker);
}

CookieParseResult Cookie_ParseSetCookieAt(CONST_STRPTR value, CONST_STRPTR host, int64_t now,
                                          CookieAsker *asker)
{
    if (asker)
        asker->ca_Request = nullptr;
    if (!value || !host || !*host)
        return COOKIE_PARSE_IGNORED;

    ParsedCookie p;
    parse_parts(value, now, p);
    if (!p.named || p.name.empty())
        return COOKIE_PARSE_IGNORED;
    if (has_control(p.name) || has_control(p.value) || has_control(p.path) || has_control(p.domain))
        return COOKIE_PARSE_IGNORED;

    std::string server = lower(host);
    std::string domain = server;
    bool hostOnly = true;
    if (p.hasDomain) {
        std::string_view given = p.domain;
        if (given.front() == '.')
            given.remove_prefix(1);
        domain = lower(given);
        if (!labels_whole(domain) || !has_inner_dot(domain))
            return COOKIE_PARSE_IGNORED;
        if (Cookie_HostIsAddress(server.c_str())) {
            if (domain != server)
                return COOKIE_PARSE_IGNORED;
        } else if (is_public_suffix(domain)) {
            // A host that is itself a public suffix may keep a cookie for
            // itself alone; for anyone else the whole cookie is refused.
            if (domain != server)
                return COOKIE_PARSE_IGNORED;
        } else {
            if (!Cookie_DomainMatch(server.c_str(), domain.c_str()))
                return COOKIE_PARSE_IGNORED;
            hostOnly = false;
        }
    }
    std::string path = p.path.empty() ? std::string("/") : std::string(p.path);
    std::string name(p.name);
    if (p.remove) {
        Cookies_Delete(name.c_str(), domain.c_str(), path.c_str());
        return COOKIE_PARSE_DELETED;
    }

    LONG policy = policy_for(p.expiry != 0);
    if (policy != COOKIE_POLICY_ASK && policy != COOKIE_POLICY_ACCEPT)
        return COOKIE_PARSE_REJECTED;
    std::string cookieValue(p.value);
    Cookie *record = Cookie_New(name.c_str(), cookieValue.c_str(), domain.c_str(), path.c_str(),
                                p.expiry, now, p.secure ? TRUE : FALSE, hostOnly ? TRUE : FALSE);
    if (!record)
        return COOKIE_PARSE_NO_MEMORY;
    if (policy == COOKIE_POLICY_ASK)
        return ask(p, host, record, asker);
    Cookies_Add(record);
    return COOKIE_PARSE_STORED;
}

LONG Cookie_BuildHeader(CONST_STRPTR host, CONST_STRPTR path, std::string &request, BOOL secure)
{
    return Cookie_BuildHeaderAt(host, path, request, secure, Time_Now());
}

LONG Cookie_BuildHeaderAt(CONST_STRPTR host, CONST_STRPTR path, std::string &request, BOOL secure,
                          int64_t now)
{
    if (!host || !*host)
        return 0;
    LONG count = 0;
    ObtainSemaphoreShared(&Cookies_Semaphore);
    List *list = Cookies_List();
    for (Node *node = list->lh_Head; node->ln_Succ; node = node->ln_Succ) {
        const Cookie *cookie = reinterpret_cast<const Cookie *>(node);
        if (cookie->c_Secure && !secure)
            continue;
        if (cookie->c_Expiry != 0 && cookie->c_Expiry <= now)
            continue;
        if (!Cookie_GoesToHost(cookie, host) || !Cookie_PathMatch(path, cookie->c_Path))
            continue;
        request += count == 0 ? "Cookie:" : ";";
        request += ' ';
        request += cookie->c_Name;
        request += '=';
        request += cookie->c_Value;
        count++;
    }
    ReleaseSemaphore(&Cookies_Semaphore);
    if (count)
        request += "\r\n";
    return count;
}
