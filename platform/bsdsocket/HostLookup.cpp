/*
 * Turns host text into addresses and converts addresses to and from socket addresses, 32-bit words
 * and text. HostLookup_Resolve first tries the text as a number through HostLookup_Numeric and
 * asks the resolver only when that fails; both run getaddrinfo through look_up and read its
 * entries with HostLookup_FromSockaddr. Nothing is kept between calls. Ports cross this interface
 * in host byte order, address bytes in network order.
 */
#include "platform/bsdsocket/HostLookup.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace {

// Comparing all 16 bytes works for IPv4 too: HostLookup_FromSockaddr resets the address before
// filling it, so the 12 unused bytes are zero on both sides.
bool same_address(const HostAddress &a, const HostAddress &b)
{
    return a.family == b.family && a.scopeId == b.scopeId && std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

LONG outcome_of(int gai_error)
{
    switch (gai_error) {
    case 0:
        return HOSTLOOKUP_OK;
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return HOSTLOOKUP_NOT_FOUND;
    case EAI_AGAIN:
        return HOSTLOOKUP_TRY_AGAIN;
    default:
        return HOSTLOOKUP_FAILED;
    }
}

// getaddrinfo with one entry per address (stream sockets only).
int look_up(const std::string &host, LONG family, int flags, addrinfo **list)
{
    addrinfo hints = {};
    hints.ai_family = family;
    // Without a socket type getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return getaddrinfo(host.c_str(), nullptr, &hints, list);
}

}  // namespace

std::string HostLookup_StripBrackets(CONST_STRPTR host)
{
    if (!host) return std::string();
    size_t length = std::strlen(host);
    // The length test keeps a lone "[" from being read as both ends; "[]" becomes an empty string.
    if (length >= 2 && host[0] == '[' && host[length - 1] == ']') return std::string(host + 1, length - 2);
    return std::string(host, length);
}

BOOL HostLookup_FromSockaddr(const struct sockaddr *address, HostAddress &out, UWORD *port)
{
    if (!address) return FALSE;
    out = HostAddress();
    if (address->sa_family == AF_INET) {
        sockaddr_in in;
        // Copying instead of casting makes the alignment of the caller's buffer irrelevant, but
        // the buffer must hold a whole sockaddr_in.
        std::memcpy(&in, address, sizeof in);
        out.family = AF_INET;
        std::memcpy(out.bytes, &in.sin_addr, 4);
        if (port) *port = ntohs(in.sin_port);
        return TRUE;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, address, sizeof in6);
        out.family = AF_INET6;
        std::memcpy(out.bytes, &in6.sin6_addr, 16);
        out.scopeId = in6.sin6_scope_id;
        if (port) *port = ntohs(in6.sin6_port);
        return TRUE;
    }
    return FALSE;
}

LONG HostLookup_Resolve(CONST_STRPTR host, LONG family, HostLookupResult &out)
{
    out.canonicalName.clear();
    out.addresses.clear();
    if (!host || !*host) return HOSTLOOKUP_NOT_FOUND;
    std::string name = HostLookup_StripBrackets(host);

    HostAddress numeric;
    if (HostLookup_Numeric(host, numeric)) {
        // A literal of the wrong family ends here, so "::1" asked for as AF_INET never reaches the
        // resolver.
        if (family != AF_UNSPEC && family != numeric.family) return HOSTLOOKUP_NOT_FOUND;
        out.canonicalName = name;
        out.addresses.push_back(numeric);
        return HOSTLOOKUP_OK;
    }

    addrinfo *list = nullptr;
    int error = look_up(name, family, AI_CANONNAME, &list);
    if (error != 0) return outcome_of(error);
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        HostAddress address;
        if (!HostLookup_FromSockaddr(entry->ai_addr, address, nullptr)) continue;
        bool seen = false;
        for (const HostAddress &known : out.addresses) seen = seen || same_address(known, address);
        if (!seen) out.addresses.push_back(address);
    }
    // getaddrinfo puts the canonical name in the first entry only, and it must be copied before
    // the list is freed.
    if (list && list->ai_canonname && *list->ai_canonname) out.canonicalName = list->ai_canonname;
    else out.canonicalName = name;
    freeaddrinfo(list);
    if (out.addresses.empty()) {
        out.canonicalName.clear();
        return HOSTLOOKUP_NOT_FOUND;
    }
    return HOSTLOOKUP_OK;
}

BOOL HostLookup_Numeric(CONST_STRPTR host, HostAddress &out)
{
    if (!host || !*host) return FALSE;
    std::string name = HostLookup_StripBrackets(host);
    // "[]" passes the first test but has nothing left between its brackets.
    if (name.empty()) return FALSE;
    addrinfo *list = nullptr;
    // AI_NUMERICHOST makes a real name fail at once instead of asking a name server.
    if (look_up(name, AF_UNSPEC, AI_NUMERICHOST, &list) != 0) return FALSE;
    BOOL found = list ? HostLookup_FromSockaddr(list->ai_addr, out, nullptr) : FALSE;
    freeaddrinfo(list);
    return found;
}

HostAddress HostLookup_FromIPv4(ULONG networkOrder)
{
    HostAddress address;
    address.family = AF_INET;
    std::memcpy(address.bytes, &networkOrder, 4);
    return address;
}

ULONG HostLookup_ToIPv4(const HostAddress &address)
{
    if (address.family != AF_INET) return 0;
    ULONG value;
    std::memcpy(&value, address.bytes, 4);
    return value;
}

LONG HostLookup_ToSockaddr(const HostAddress &address, UWORD port, struct sockaddr_storage *out)
{
    std::memset(out, 0, sizeof *out);
    if (address.family == AF_INET6) {
        sockaddr_in6 in6 = {};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        std::memcpy(&in6.sin6_addr, address.bytes, 16);
        in6.sin6_scope_id = address.scopeId;
        std::memcpy(out, &in6, sizeof in6);
        return static_cast<LONG>(sizeof in6);
    }
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    std::memcpy(&in.sin_addr, address.bytes, 4);
    std::memcpy(out, &in, sizeof in);
    return static_cast<LONG>(sizeof in);
}

std::string HostLookup_FormatAddress(const HostAddress &address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (!inet_ntop(address.family == AF_INET6 ? AF_INET6 : AF_INET, address.bytes, text, sizeof text)) return std::string();
    return std::string(text);
}
