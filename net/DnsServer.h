#pragma once
// The four name resolver processes "T's DNS Server 1" .. "T's DNS Server 4"
// (priority 2). Each serves lookup messages on its own port, so a slow name
// server holds up only the look-ups queued behind it, never the network
// server's loop. Results go into the host cache (Dns.h).
//
// Threads and locks: Dns_StartServers and Dns_StopServers belong to the
// task that runs the network server's start and stop (never two at once);
// Dns_SendRequest may be called from any task while the servers run or
// after they stopped. One mutex (the hand-off lock) guards the resolvers'
// ports and last names, so a message is either put to a live port or
// replied at once, never lost.

#include "net/Dns.h"
#include "platform/base/Types.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/exec/MsgPort.h"

constexpr LONG DNS_SERVER_COUNT = 4;
constexpr LONG DNS_SERVER_PRIORITY = 2;

// A look-up: set dl_Message.mn_ReplyPort and dl_Host, send it with
// Dns_SendRequest; it comes back to the reply port with dl_Result, NULL when
// the name could not be resolved (or the resolvers are stopping). The
// sender owns the record and the host text; both must stay until the reply.
struct DnsLookupMsg {
    Message dl_Message;
    CONST_STRPTR dl_Host;      // the name, a dotted IPv4 address or an IPv6 literal ("[::1]" too)
    DnsHostEntry *dl_Result;   // written by the resolver before the reply
};

// The name look-up the resolvers call on a cache miss for a name that is not
// numeric (fills out, returns a HOSTLOOKUP_ value). Tests put their own in
// place; the standard one is HostLookup_Resolve for both families.
using DnsLookupFunction = LONG (*)(CONST_STRPTR host, HostLookupResult &out);

// Replaces the look-up function; NULL restores the standard one. Any task.
void Dns_SetLookupFunction(DnsLookupFunction function);

// Starts the four resolvers and waits (at most about 5 seconds) until each
// has its port. Returns the number of resolvers that run (4 when all went
// well); a resolver that did not start answers its share of the messages
// with NULL. Calling it while they run returns the number running.
LONG Dns_StartServers();

// Stops the resolvers: each finishes the look-up it is in, replies every
// message still queued (result NULL), deletes its port and ends; returns
// when all have ended. Later messages are replied at once with NULL. A
// look-up blocked in the system resolver delays this until it returns.
void Dns_StopServers();

// Hands the message to the resolver that looks up (or last looked up) the
// same name, else to the next in turn; replies it at once with result NULL
// when that resolver has no port. Any task.
void Dns_SendRequest(DnsLookupMsg *message);

// The entry of each resolver process (its number is the last character of
// its name). Started by Dns_StartServers.
LONG Dns_ServerMain();
