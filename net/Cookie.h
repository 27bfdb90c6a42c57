#pragma once
// Cookies: one record per stored cookie, the Set-Cookie parser with the
// user's cookie policy, and the Cookie request line. The list itself, its
// lock and "Cookies.1" are in net/Cookies.h; the question to the user is in
// net/CookieRequest.h.
//
// Scope as RFC 6265 (section 5) has it. A cookie set without a Domain
// attribute is host-only: it goes back to exactly the host that set it.
// Other domains match on label boundaries: a host matches a domain when it
// equals it or ends with "." and the domain (letters compared without
// regard to case). A Domain attribute must match the host that sets it,
// must contain a dot with a label on either side and no empty label, must
// not be a public suffix (the system's public suffix list; a host that is
// one may only set a host-only cookie for itself), and is refused on a host
// that is an IP address unless it equals it. Paths match on "/" boundaries
// ("/docs" goes to "/docs" and "/docs/x", not "/docsx"), letters compared
// exactly. A cookie is known by its name, domain and path: a new one
// replaces the stored one with all three equal.
//
// Threads: every function here may be called from any task (the network
// server for transfers, the main task for document.cookie); the store is
// guarded by Cookies_Semaphore.

#include <cstdint>
#include <string>

#include "platform/base/List.h"
#include "platform/base/Types.h"

struct CookieAsker;

// One cookie. The record and its four texts are one allocation (Cookie_New,
// Cookie_Free); the texts are never NULL.
struct Cookie {
    Node c_Node;        // link in the store's list (longest path first); ln_Name = c_Name
    UWORD c_Secure;     // TRUE: sent only over secure links
    UWORD c_HostOnly;   // TRUE: sent only to the host c_Domain itself
    STRPTR c_Name;
    STRPTR c_Value;
    STRPTR c_Domain;    // lower case; the host itself when the server gave none
    STRPTR c_Path;      // "/" when the server gave none (or one not starting with "/")
    int64_t c_Expiry;   // program time; 0: a session cookie (never saved)
    int64_t c_Created;  // program time it was stored
};

// What became of one Set-Cookie value.
enum CookieParseResult : LONG {
    COOKIE_PARSE_IGNORED = 0,   // no name=value first part, a refused domain, or a
                                // control character in a field: nothing changed
    COOKIE_PARSE_STORED = 1,    // accepted and stored (an older one of the same
                                // name, domain and path replaced)
    COOKIE_PARSE_DELETED = 2,   // Max-Age 0 or less: the stored one of that name,
                                // domain and path removed (perhaps none)
    COOKIE_PARSE_REJECTED = 3,  // the policy (or the answer it got at once) said no
    COOKIE_PARSE_ASKING = 4,    // the question is with the user; the cookie is
                                // stored when the answer is "allow"
    COOKIE_PARSE_NO_MEMORY = 5, // dropped: memory ran out
};

// The cookie policy values of PREF_SECURITY_TEMPCOOKIES (session cookies)
// and PREF_SECURITY_PERMCOOKIES (cookies with an expiry).
constexpr LONG COOKIE_POLICY_REJECT = 0;
constexpr LONG COOKIE_POLICY_ASK = 1;
constexpr LONG COOKIE_POLICY_ACCEPT = 2;

// A new record with copies of the texts (NULL texts become ""); the node's
// ln_Name points at the name. NULL when memory runs out.
[[nodiscard]] Cookie *Cookie_New(CONST_STRPTR name, CONST_STRPTR value, CONST_STRPTR domain,
                                 CONST_STRPTR path, int64_t expiry, int64_t created, BOOL secure,
                                 BOOL hostOnly = FALSE);

// Frees a record that is in no list; NULL is accepted.
void Cookie_Free(Cookie *cookie);

// TRUE when host lies in domain: equal, or host ends with "." + domain
// (without regard to case). A leading "." of domain is not part of it (older
// files keep it). An empty domain or host matches nothing.
[[nodiscard]] BOOL Cookie_DomainMatch(CONST_STRPTR host, CONST_STRPTR domain);

// TRUE when the cookie goes to host: the host itself for a host-only
// cookie, else Cookie_DomainMatch. NULL gives FALSE.
[[nodiscard]] BOOL Cookie_GoesToHost(const Cookie *cookie, CONST_STRPTR host);

// TRUE when the request path is the cookie path or lies under it: the
// cookie path is a prefix (letters compared exactly) that ends with "/" or
// is followed by "/" in the request path. Either side may come with or
// without its leading "/"; an empty cookie path (or "/") matches every path.
[[nodiscard]] BOOL Cookie_PathMatch(CONST_STRPTR requestPath, CONST_STRPTR cookiePath);

// TRUE when host is an IPv4 address in dotted form or an IPv6 address (with
// or without its brackets).
[[nodiscard]] BOOL Cookie_HostIsAddress(CONST_STRPTR host);

// Parses one Set-Cookie value received from host, applies the user's
// policy (PREF_SECURITY_PERMCOOKIES for a cookie with an expiry,
// PREF_SECURITY_TEMPCOOKIES for a session cookie) and stores, deletes or
// asks. Used for every Set-Cookie header and for document.cookie writes
// alike; script writes get no other policy than the user's.
//
// A question never blocks the caller: it is posted (Cookie_AskUser) and the
// call returns COOKIE_PARSE_ASKING. With asker NULL nobody waits for it
// (the cookie is stored if the user allows it). With an asker the caller
// gets its own reference in asker->ca_Request, is signalled when it is
// answered and collects the answer with CookieRequest_Poll (see
// net/CookieRequest.h); ca_Request is NULL for every other result.
// value or host NULL: COOKIE_PARSE_IGNORED. Any task.
CookieParseResult Cookie_ParseSetCookie(CONST_STRPTR value, CONST_STRPTR host, CookieAsker *asker = nullptr);

// The same against a given program time (Max-Age, creation time).
CookieParseResult Cookie_ParseSetCookieAt(CONST_STRPTR value, CONST_STRPTR host, int64_t now,
                                          CookieAsker *asker);

// Appends "Cookie: n1=v1; n2=v2\r\n" to request with every stored cookie
// that goes to host and path (a URL path, with or without its leading "/",
// no query) over a link that is secure or not, longest cookie path first;
// expired cookies are left out. Nothing is appended when none goes. Returns
// the number of cookies in the line. Any task (holds the store's lock
// shared).
LONG Cookie_BuildHeader(CONST_STRPTR host, CONST_STRPTR path, std::string &request, BOOL secure);

// The same against a given program time.
LONG Cookie_BuildHeaderAt(CONST_STRPTR host, CONST_STRPTR path, std::string &request, BOOL secure,
                          int64_t now);
