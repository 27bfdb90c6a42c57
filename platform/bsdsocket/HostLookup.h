#pragma once
// Host name look-up for the resolver processes, IPv4 and IPv6, on the
// system's reentrant resolver (getaddrinfo). A host may be a name, a dotted
// IPv4 address or an IPv6 literal, with or without the brackets a URL puts
// around it ("[::1]").
//
// Threads: any thread may call; every call blocks only its caller (a slow
// name server holds up only the thread that asked).

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "platform/base/Types.h"

// One address of a host.
struct HostAddress {
    LONG family = AF_INET;  // AF_INET or AF_INET6
    UBYTE bytes[16] = {};   // network byte order: 4 bytes for IPv4, 16 for IPv6
    ULONG scopeId = 0;      // IPv6 zone (link-local addresses), else 0
};

// What a look-up found.
struct HostLookupResult {
    std::string canonicalName;         // the resolver's official name; the name itself when it reports none
    std::vector<HostAddress> addresses;  // in the resolver's order of preference, each once
};

// Outcome of HostLookup_Resolve.
constexpr LONG HOSTLOOKUP_OK = 0;
constexpr LONG HOSTLOOKUP_NOT_FOUND = 1;  // no such host, or no address of the asked family
constexpr LONG HOSTLOOKUP_TRY_AGAIN = 2;  // the name server failed for now
constexpr LONG HOSTLOOKUP_FAILED = 3;     // any other failure (bad name, no memory, system error)

// Looks the host up. family: AF_UNSPEC (both), AF_INET or AF_INET6. A
// numeric address is taken as it stands, without asking a name server, and
// is its own canonical name. Fills out (cleared first) and returns
// HOSTLOOKUP_OK, or another HOSTLOOKUP_ value with out empty. NULL or ""
// give HOSTLOOKUP_NOT_FOUND.
[[nodiscard]] LONG HostLookup_Resolve(CONST_STRPTR host, LONG family, HostLookupResult &out);

// The address of a numeric host: a dotted IPv4 address (in the forms
// inet_addr takes) or an IPv6 literal, brackets allowed. FALSE when the
// host is not numeric.
[[nodiscard]] BOOL HostLookup_Numeric(CONST_STRPTR host, HostAddress &out);

// An IPv4 address from its 32-bit network-order form (as inet_addr gives).
[[nodiscard]] HostAddress HostLookup_FromIPv4(ULONG networkOrder);

// The 32-bit network-order form of an IPv4 address; 0 for an IPv6 one.
[[nodiscard]] ULONG HostLookup_ToIPv4(const HostAddress &address);

// Fills *out with a socket address for connect/bind (sockaddr_in or
// sockaddr_in6) and returns its length in bytes.
LONG HostLookup_ToSockaddr(const HostAddress &address, UWORD port, struct sockaddr_storage *out);

// The address of a socket address (the reverse of HostLookup_ToSockaddr);
// FALSE for a family other than AF_INET and AF_INET6. port may be NULL.
BOOL HostLookup_FromSockaddr(const struct sockaddr *address, HostAddress &out, UWORD *port);

// The text form: "127.0.0.1", "::1" (without brackets; a zone is not shown).
[[nodiscard]] std::string HostLookup_FormatAddress(const HostAddress &address);

// The host without the brackets of an IPv6 literal ("[::1]" -> "::1"); any
// other text as it stands.
[[nodiscard]] std::string HostLookup_StripBrackets(CONST_STRPTR host);
