#include "net/Cookie.h"

#include <arpa/inet.h>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/Prefs.h"
#include "core/Time.h"
#include "include/PrefIds.h"
#include "net/CookieRequest.h"
#include "net/Cookies.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"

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
        if (c < '0' || c > '9')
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

void parse_parts(std::string_view text, int64_t now, ParsedCookie &p)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = trim(text.substr(start, end - start));
        start = end + 1;
        size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            if (iequals(part, "secure"))
                p.secure = true;
            continue;  // any other part without "=" says nothing
        }
        std::string_view key = trim(part.substr(0, eq));
        std::string_view arg = trim(part.substr(eq + 1));
        if (iequals(key, "path")) {
            p.path = arg;
        } else if (iequals(key, "comment")) {
            p.comment = arg;
        } else if (iequals(key, "domain")) {
            if (!arg.empty()) {
                p.domain = arg;
                p.hasDomain = true;
            }
        } else if (iequals(key, "expires")) {
            if (!p.hasExpiry) {
                std::string date(arg);
                int64_t when = Time_ParseHTTPDate(date.c_str());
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
                    p.expiry = seconds > std::numeric_limits<int64_t>::max() - now
                                   ? std::numeric_limits<int64_t>::max()
                                   : now + seconds;
                p.hasExpiry = true;
            }
        } else if (!p.named) {
            p.name = key;
            p.value = arg;
            p.named = true;
        }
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
    if (p.hasDomain)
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
                   int64_t expiry, int64_t created, BOOL secure)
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
    if (!requestPath)
        requestPath = "";
    if (!cookiePath)
        cookiePath = "";
    if (*requestPath == '/')
        requestPath++;
    if (*cookiePath == '/')
        cookiePath++;
    size_t n = std::strlen(cookiePath);
    if (n == 0)
        return TRUE;
    if (std::strlen(requestPath) < n)
        return FALSE;
    return Strnicmp(requestPath, cookiePath, LONG(n)) == 0 ? TRUE : FALSE;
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
    if (p.hasDomain) {
        std::string_view given = p.domain;
        if (given.front() == '.')
            given.remove_prefix(1);
        domain = lower(given);
        if (!has_inner_dot(domain))
            return COOKIE_PARSE_IGNORED;
        if (Cookie_HostIsAddress(server.c_str()) && domain != server)
            return COOKIE_PARSE_IGNORED;
        if (!Cookie_DomainMatch(server.c_str(), domain.c_str()))
            return COOKIE_PARSE_IGNORED;
    }
    std::string name(p.name);
    if (p.remove) {
        Cookies_Delete(name.c_str(), domain.c_str());
        return COOKIE_PARSE_DELETED;
    }

    LONG policy = policy_for(p.expiry != 0);
    if (policy != COOKIE_POLICY_ASK && policy != COOKIE_POLICY_ACCEPT)
        return COOKIE_PARSE_REJECTED;
    std::string cookieValue(p.value);
    std::string path = p.path.empty() ? std::string("/") : std::string(p.path);
    Cookie *record = Cookie_New(name.c_str(), cookieValue.c_str(), domain.c_str(), path.c_str(),
                                p.expiry, now, p.secure ? TRUE : FALSE);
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
        if (!Cookie_DomainMatch(host, cookie->c_Domain) || !Cookie_PathMatch(path, cookie->c_Path))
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
