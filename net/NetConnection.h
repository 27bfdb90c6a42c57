#pragma once
// NetConnection: one transfer of one URL, shared by every request for that
// URL, and once finished kept as a memory-cache entry. Only the network
// server task touches a connection, except for the fields marked atomic,
// which requests store from their owners' tasks (abort, keep, completion
// count) and the data buffer, which readers take under NetShared_Lock.
//
// A connection runs through the states of ConnState (nc_State); its
// protocol kind (ConnProtocol) says which client drives the protocol state.

#include <atomic>
#include <string>
#include <vector>

#include "net/DnsServer.h"
#include "net/LineBuffer.h"
#include "net/TransferStatus.h"
#include "net/URLParts.h"
#include "platform/base/Types.h"

struct NetRequest;

// The states of a connection. The numbers cross into the owners' tasks
// (NetRequest_GetState) and the about:memcache page, so they stay fixed.
enum ConnState : LONG {
    CONN_NEW = 0,         // made, nothing started
    CONN_LOOKUP = 1,      // the host name is with a resolver
    CONN_CONNECT = 2,     // the socket is to be opened
    CONN_CONNECTING = 3,  // the connect is under way
    CONN_PROTOCOL = 4,    // the protocol client talks to the server
    CONN_DECIDE = 5,      // the header is known; waiting for the owners' decision
    CONN_FAILED = 6,
    CONN_DATA = 7,        // the body arrives
    CONN_DONE = 8,
};

// Which client drives a connection.
enum ConnProtocol : LONG {
    PROTO_HTTP = 0,      // http, https, gopher and wais (as HTTP requests)
    PROTO_FTP = 1,
    PROTO_LOCAL = 2,     // file:
    PROTO_INTERNAL = 3,  // about: and the pages made here
};

// How the control link is secured (nc_Secure).
enum ConnSecure : UBYTE {
    SECURE_PLAIN = 0,
    SECURE_TLS = 1,
    SECURE_TUNNEL = 2,  // TLS, with the proxy's answer to CONNECT still to come
};

// What the server said of ranges (nc_RangeState).
enum ConnRange : LONG {
    RANGE_REQUESTED = -1,  // a Range request went out; its answer decides
    RANGE_REFUSED = 0,     // Accept-Ranges names no bytes
    RANGE_ACCEPTED = 1,    // bytes, or nothing said
};

// Interest and ready bits.
constexpr ULONG CONN_CONTROL_READ = 0x1;
constexpr ULONG CONN_CONTROL_WRITE = 0x2;
constexpr ULONG CONN_DATA_READ = 0x8;
constexpr ULONG CONN_DATA_WRITE = 0x10;

// Longest kept error or status text (longer ones are cut).
constexpr size_t CONN_TEXT_MAX = 255;
// Longest kept MIME type, server and realm texts.
constexpr size_t CONN_SHORT_MAX = 127;

struct NetHeader {
    std::string name;
    std::string value;
};

struct NetConnection {
    NetConnection *nc_Next = nullptr;  // the server's connection list, oldest first
    NetConnection *nc_Prev = nullptr;
    // In the server's queue of connections waiting for a place under the
    // connection limit instead of its list (read by request calls of any task).
    std::atomic<bool> nc_Waiting{false};
    // A memory-cache entry no request uses, kept at the list's front where
    // the server's passes do not walk (server task only).
    bool nc_Idle = false;
    // What every pass of the server looks at, kept together near the list
    // links (a pass walks every connection several times).
    LONG nc_ControlSocket = -1;
    LONG nc_DataSocket = -1;
    ULONG nc_Interest = 0;
    ULONG nc_Ready = 0;
    std::atomic<LONG> nc_State{CONN_NEW};  // read by NetRequest_GetState from any task
    LONG nc_Protocol = PROTO_HTTP;
    LONG nc_SubState = 0;
    LONG nc_Error = 0;
    LONG nc_Status = 0;
    ULONG nc_LastDataTime = 0;
    ULONG nc_StartTime = 0;
    LONG nc_FormBody = 0;
    std::vector<NetRequest *> nc_Requests;  // in list order
    std::atomic<bool> nc_KeepAsCache{false};
    std::atomic<bool> nc_Abort{false};
    std::atomic<LONG> nc_CompletionRequests{0};

    std::string nc_URLKey;       // the request's URL; later requests with this URL join
    std::string nc_Referrer;     // "" when none or when referrers are not sent
    std::string nc_ParseCopy;    // what URL_Parse cut into nc_Parts
    std::string nc_WorkingURL;   // nc_URLKey without a form marker
    URLParts nc_Parts{};
    std::string nc_FinalURL;     // "" when none
    std::string nc_SavePath;     // "" unless the transfer is saved


    std::string nc_Text;         // error or status text, at most CONN_TEXT_MAX
    std::vector<NetHeader> nc_Headers;
    std::string nc_Server = "Unknown";
    std::string nc_MimeType;     // at most CONN_SHORT_MAX
    std::string nc_Realm;

    // Data buffer: grows and is replaced under NetShared_Lock only; always
    // followed by a zero byte once allocated.
    UBYTE *nc_Data = nullptr;
    ULONG nc_Size = 0;
    ULONG nc_Used = 0;
    std::atomic<ULONG> nc_Received{0};
    std::atomic<LONG> nc_Expected{-1};

    LONG nc_StatusSlot = -1;
    DnsLookupMsg nc_Lookup{};      // out to a resolver while nc_LookupOut and not replied
    bool nc_LookupOut = false;
    std::string nc_HostName;       // the host to reach (the URL's or the proxy's)
    DnsHostEntry *nc_Host = nullptr;
    bool nc_Reused = false;        // the link came from the keep-alive pool
    BPTR nc_LocalFile = 0;       // open local file being delivered
    BPTR nc_CacheLock = 0;
    LONG nc_Port = 0;

    // Flags.
    bool nc_NotCacheable = false;
    bool nc_ReportNow = false;
    bool nc_Reload = false;
    UBYTE nc_Secure = SECURE_PLAIN;  // ConnSecure
    bool nc_KeepInMemory = false;
    bool nc_HTTP11 = false;
    bool nc_FromDiskCache = false;
    bool nc_Finished = false;    // the end of a transfer was seen once (keep flag decided)
    bool nc_IsLocalURL = false;  // a file: URL: joined only by requests allowed to load it

    LONG nc_RangeState = RANGE_REFUSED;  // ConnRange
    ULONG nc_RangeOffset = 0;
    ULONG nc_Timeout = 0;        // seconds, from the first request; 0 none
    // What the status helpers (net/TransferStatus.h) read; see Conn_Transfer.
    TransferConnection nc_Transfer;
    // The first request's own referrer: the local-file check looks at it
    // whatever the referrer setting says.
    std::string nc_RequestReferrer;

    // HTTP client (net/Http.h). Dates are program time, 0 when none.
    int64_t nc_CachedDate = 0;     // date of the disk-cache copy held in nc_CacheLock
    int64_t nc_CachedExpiry = 0;   // its expiry
    int64_t nc_Expires = 0;        // the answer's Expires
    int64_t nc_LastModified = 0;   // the answer's Last-Modified
    APTR nc_Pool = nullptr;        // holds the line buffer; made on first need
    LineBuffer nc_Lines;           // status, header and chunk lines
    bool nc_ViaProxy = false;
    bool nc_Chunked = false;
    bool nc_ServerKeeps = false;   // the server keeps the link after the answer
    bool nc_Stalled = false;
    bool nc_PostBody = false;      // the body of nc_FormBody goes out with the request
    LONG nc_AuthTries = 0;         // credential retries on this connection
    std::string nc_Credentials;    // Base64 "user:password" for Authorization
    ULONG nc_ChunkRemaining = 0;
    ULONG nc_NextReport = 0;
    LONG nc_Reconnects = 0;        // silent reconnects of this transfer
    ULONG nc_HeaderBytes = 0;      // of the answer's header (or trailer) read so far
    LONG nc_TlsPhase = 0;          // HTTP_TLS_* (net/Http.h)
    struct TlsConnection *nc_Tls = nullptr;  // the TLS link over the control socket
    struct GUIRequest *nc_Question = nullptr;  // a certificate or credential question out
    std::string nc_TargetHost;     // host:port asked through a proxy tunnel

    // The login a parked link is kept under besides address, host, port
    // and protocol ("" for HTTP): a parked link is taken again only by a
    // transfer with the same one.
    std::string nc_LoginKey;

    // FTP client (net/Ftp.h).
    std::string nc_FtpPath;        // the decoded path (without its leading "/")
    std::string nc_FtpUser;
    std::string nc_FtpPassword;
    std::string nc_FtpDirectory;   // from PWD, or the parked link's
    std::vector<std::string> nc_FtpWelcome;  // reply texts shown atop a listing
    std::string nc_FtpListingLine; // a listing line still without its end
    bool nc_FtpDropLine = false;   // the rest of an overlong listing line is dropped
    bool nc_FtpRestSent = false;   // this transfer asked for REST once
    bool nc_FtpListing = false;    // the document is a listing page
    bool nc_FtpDataEnded = false;  // the data link ended (or the known length arrived)
    LONG nc_FtpDataPort = 0;
    ULONG nc_FtpDeadline = 0;      // the data connect fails at this time (seconds since start)
    ULONG nc_FtpReplyLines = 0;    // lines of the reply being read
    ULONG nc_FtpDirectories = 0;   // listing counters
    ULONG nc_FtpFiles = 0;
    uint64_t nc_FtpTotal = 0;
};

/// Sets the error or status text (cut to CONN_TEXT_MAX). Server task.
void Conn_SetText(NetConnection *conn, CONST_STRPTR text);

/// Adds document data (memory mode: the buffer; file mode: the save files).
/// A negative length is ignored. Returns FALSE when the buffer could not
/// grow; the caller then fails the transfer. Server task.
BOOL Conn_Write(NetConnection *conn, CONST_APTR bytes, LONG length);
BOOL Conn_WriteString(NetConnection *conn, CONST_STRPTR text);
/// Formats into a 2048-byte buffer (longer results are cut), then writes.
BOOL Conn_Printf(NetConnection *conn, CONST_STRPTR format, ...) __attribute__((format(printf, 2, 3)));

/// Replaces the buffer by one of size bytes, keeping the used bytes (cut to
/// fit); returns 0, or -1 when memory is short (the old buffer stays).
/// Caller holds NetShared_Lock. Server task.
LONG Conn_ResizeBuffer(NetConnection *conn, ULONG size);

/// Reports a failure: error log, or the HTML error page as the document.
/// Server task.
void Conn_Fail(NetConnection *conn);

/// Marks the transfer failed without reporting it: the text (NULL keeps
/// the current one), error -1 unless one is set, not cacheable, report now,
/// state CONN_FAILED. Server task.
void Conn_MarkFailed(NetConnection *conn, CONST_STRPTR text);

/// The value of the first header named name (any case), or NULL. Server task
/// (and request accessors while the request is open).
[[nodiscard]] CONST_STRPTR Conn_GetHeader(const NetConnection *conn, CONST_STRPTR name);

/// The text with &, <, >, " and ' as character references (generated
/// pages insert every outside value this way). Any thread.
[[nodiscard]] std::string Conn_EscapeHTML(CONST_STRPTR text);
/// Conn_Write of Conn_EscapeHTML(text).
BOOL Conn_WriteEscaped(NetConnection *conn, CONST_STRPTR text);

/// The connection as the status helpers see it, brought up to date (status
/// slot, lengths, the walk over its requests). Server task.
[[nodiscard]] const TransferConnection *Conn_Transfer(NetConnection *conn);

/// Closes the sockets and clears interest, sub-state and status slot.
void Conn_CloseSockets(NetConnection *conn);

// The answer carries the document from its first byte although save files
// were opened to go on from their start offsets (the server took no range):
// each is written again from its start, never appended to. Server task.
void Conn_RewriteSaveFiles(NetConnection *conn);

/// Closes the local file and the sockets and frees the buffer; the caller
/// has taken the connection out of its list. Server task.
void Conn_Free(NetConnection *conn);

/// Stores the finished document held in memory in the disk cache (its URL
/// key, type, bytes, announced length, expiry and whether it posted a form
/// or came over a secure link). The cache lock the connection holds, if
/// any, goes with it. Server task.
void Conn_StoreInDiskCache(NetConnection *conn);

/// Sets the requests' completion flags and the state for a page made here
/// (internal pages, listings): keep in memory, MIME type.
void Conn_BeginPage(NetConnection *conn, CONST_STRPTR mimeType);
