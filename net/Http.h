#pragma once
// The HTTP client: the protocol machine of connections of kind PROTO_HTTP
// (http, https, and gopher and wais URLs fetched as HTTP requests). It
// builds the request, reads the status line and the header, retries with
// credentials, falls back to HTTP/1.0 for hosts that need it, reads plain
// and chunked bodies, parks links for re-use, answers 304s from the disk
// cache and stores finished documents there.
//
// Sub-states (nc_SubState): 0 send the request, 1 status line, 2 header
// lines, 3 interpret the header, 4 start the body (after the owner's
// decision), 5 body data, 6 chunk-size line, 7 the line ending a chunk,
// 8 trailer lines, 20 fail: no TLS layer.
//
// https: a TLS link over the control socket (platform/tls), its handshake
// driven by the server's wait like every other socket. An unverifiable
// certificate becomes a question to the user (GUI request of kind GUIREQUEST_CERTIFICATE) that the
// connection waits for as a state of its own; no answer or "no" fails the
// transfer. Nothing of an https transfer ever goes out in the clear.
// Through a proxy, https runs in a CONNECT tunnel (nc_Secure SECURE_TUNNEL while the
// proxy's answer is pending).
//
// Threads: Http_Init and Http_Cleanup in the main task (Http_Cleanup after
// the network server stopped); Http_BuildUserAgent, Http_UserAgent and
// Http_JudgeRedirect in any task; the rest in the
// network server task, under the connection-list lock. Nothing here waits
// for the user: questions (credentials, certificates, cookies) are posted
// and collected later.

#include <string>

#include "net/NetConnection.h"
#include "platform/base/Types.h"

struct TlsContext;

// The HTTP client's sub-states (nc_SubState while the connection is in
// CONN_PROTOCOL or CONN_DATA); about:memcache shows the numbers.
enum HttpSubState : LONG {
    HTTP_SEND = 0,        // secure the link if asked, then send the request
    HTTP_STATUS = 1,      // read the status line
    HTTP_HEADER = 2,      // read header lines
    HTTP_INTERPRET = 3,   // act on the complete header
    HTTP_START_BODY = 4,  // the owners decided; start the body
    HTTP_BODY = 5,        // body bytes (plain, or one chunk's data)
    HTTP_CHUNK_SIZE = 6,  // read a chunk-size line
    HTTP_CHUNK_END = 7,   // read the line that ends a chunk's data
    HTTP_TRAILER = 8,     // read the trailer after the last chunk
    HTTP_NO_TLS = 20,     // https asked for and no TLS layer to be had
};

// Phases of the secure link inside HTTP_SEND (nc_TlsPhase).
enum HttpTlsPhase : LONG {
    HTTP_TLS_NONE = 0,       // not started
    HTTP_TLS_HANDSHAKE = 1,  // handshake running
    HTTP_TLS_QUESTION = 2,   // the certificate question is with the user
    HTTP_TLS_READY = 3,      // trusted: the request may go
};

// Bounds of our own: the longest request text (a longer one fails the
// transfer), silent reconnects of one transfer, credential retries.
constexpr size_t HTTP_REQUEST_MAX = 64 * 1024;
constexpr LONG HTTP_RECONNECT_MAX = 3;
constexpr LONG HTTP_AUTH_TRIES_MAX = 2;
// The most bytes of a response header (status line and header lines, and
// again of the trailer after the last chunk); a longer one fails.
constexpr ULONG HTTP_HEADER_MAX = 256 * 1024;
// The most redirects one chain follows.
constexpr ULONG HTTP_REDIRECT_MAX = 20;

// The multipart boundary of posted form bodies.
constexpr CONST_STRPTR HTTP_MULTIPART_BOUNDARY = "X-T3MultiPart2-X";

/// Registers the machine with the network server (before NetServer_Start).
/// Main task.
void Http_Init();

/// Deletes the TLS context (after NetServer_Stop). Main task.
void Http_Cleanup();

/// Rebuilds the User-Agent text from PREF_NET_SPOOF / PREF_NET_SPOOFAGENT
/// (at most 127 characters): "AmigaTrevane/3.3.123 (<system>/<cpu>
/// native)" or the spoofed text. Any task (the settings window calls it
/// when the identity changes); the text is kept under a lock.
void Http_BuildUserAgent();
/// The current User-Agent text (a copy), built on first use. Any task.
[[nodiscard]] std::string Http_UserAgent();

/// Starts an HTTP transfer: protocol kind PROTO_HTTP, the host to reach is the
/// proxy (when proxyHost is not NULL) or the URL's host; then the name
/// look-up (state CONN_LOOKUP or CONN_CONNECT). Server task.
void Http_Open(NetConnection *conn, CONST_STRPTR proxyHost, LONG proxyPort);

/// The same for https: directly (proxyHost NULL) or through a proxy's
/// CONNECT tunnel. Server task.
void Http_OpenSecure(NetConnection *conn, CONST_STRPTR proxyHost, LONG proxyPort);

/// The protocol machine (states CONN_PROTOCOL and CONN_DATA). Server task.
void Http_Step(NetConnection *conn);

/// The TLS context of https transfers, made on first need (NULL when the
/// layer cannot make one). Server task.
[[nodiscard]] TlsContext *Http_TlsContext();
/// Replaces the context (tests: one that trusts a test authority). The
/// previous one is the caller's. Before any https transfer runs.
void Http_SetTlsContext(TlsContext *context);

// ---- The parts of the machine (one file each) ----

/// The request text for the connection into out (the form body not
/// included; *body and *bodyLength get it, NULL/0 when none). FALSE, with
/// the reason in *why, when the text would pass HTTP_REQUEST_MAX or the
/// request line or Host would hold a blank or a control byte. Server task.
[[nodiscard]] BOOL Http_BuildRequest(NetConnection *conn, std::string &out, const UBYTE **body, ULONG *bodyLength,
                                     CONST_STRPTR *why);

/// "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n" of a program
/// time. Any task.
[[nodiscard]] std::string Http_IfModifiedSince(int64_t programTime);

/// HTTP_SEND: the TLS link when secure, then the request. Server task.
void Http_SendRequest(NetConnection *conn);
/// Sub-states CONN_LOOKUP, CONN_CONNECT and CONN_CONNECTING. Server task.
void Http_ReadStatusLine(NetConnection *conn, STRPTR line);
void Http_ReadHeaderLine(NetConnection *conn, STRPTR line);
void Http_InterpretHeader(NetConnection *conn);
/// Sub-states CONN_PROTOCOL to 8. Server task.
void Http_StartBody(NetConnection *conn);
void Http_ReadBody(NetConnection *conn);
void Http_ReadChunkLine(NetConnection *conn, STRPTR line);

/// The Base64 proxy credentials ("" until a proxy login was given) and
/// the number of proxy logins made. Server task.
[[nodiscard]] std::string Http_ProxyCredentials();
[[nodiscard]] ULONG Http_ProxyLogins();
void Http_SetProxyCredentials(CONST_STRPTR base64);
/// Forgets the proxy login and its count (the next 407 asks again). Any task.
void Http_ClearProxyCredentials();

/// The end of a link that failed: "Link broken (%u, %s)", logged, state CONN_FAILED.
void Http_LinkBroken(NetConnection *conn, LONG error);
/// Closes the sockets and goes to state CONN_CONNECT for a new attempt (HTTP_SEND).
/// FALSE when the bound of silent reconnects is reached (nothing done).
BOOL Http_Reconnect(NetConnection *conn);
/// A new attempt without the bound (credentials, HTTP/1.0 fallback,
/// resume): sockets closed, state CONN_CONNECT, HTTP_SEND; through a proxy an https
/// link starts with a new tunnel.
void Http_Restart(NetConnection *conn);
/// A successful end: park or close, state CONN_DONE, displays told, disk cache.
void Http_Complete(NetConnection *conn);
/// Parks the link (when the server keeps it) while the line buffer holds
/// the answer's whole body and nothing more: the next transfer to the
/// host need not wait for this one's owner. Server task.
void Http_ParkWhenBodyHeld(NetConnection *conn);
/// Fails the transfer with text (error -1 unless one is set): state CONN_FAILED.
void Http_Fail(NetConnection *conn, CONST_STRPTR text);
/// Fails the transfer for an answer that breaks the protocol (error
/// EPROTO, a network error) with text.
void Http_ProtocolError(NetConnection *conn, CONST_STRPTR text);
/// Starts line reading on the control socket (through TLS when secure).
/// FALSE when the buffer cannot be made.
BOOL Http_StartLines(NetConnection *conn);

/// Secure link: HTTP_SEND work before the request. TRUE when the link is
/// trusted and the request may go now; FALSE while waiting (or failed:
/// then the state is CONN_FAILED). Server task.
BOOL Http_SecureStep(NetConnection *conn);
/// Reads up to length bytes from the control socket, through TLS when the
/// link is secure: the count, 0 at the end, -1 with Errno() EAGAIN when
/// nothing is there now, -1 otherwise on an error. Server task.
LONG Http_RecvRaw(NetConnection *conn, APTR buffer, LONG length);
/// Decrypted bytes held by the TLS link (0 when plain).
[[nodiscard]] ULONG Http_TlsPending(const NetConnection *conn);

// ---- Redirects (R11) ----

/// What an owner that follows redirects decides for the next hop.
enum HttpRedirectVerdict : LONG {
    HTTP_REDIRECT_FOLLOW = 0,     // open the final URL
    HTTP_REDIRECT_TOO_MANY = 1,   // the chain passed HTTP_REDIRECT_MAX: show an error page
    HTTP_REDIRECT_LOCAL = 2,      // a network URL may not lead to file: or another local scheme
};

/// Judges the hop from url to target after hops redirects already
/// followed in this chain. Any task.
[[nodiscard]] HttpRedirectVerdict Http_JudgeRedirect(CONST_STRPTR url, CONST_STRPTR target, ULONG hops);

/// TRUE for the schemes fetched over the network (http, https, ftp,
/// gopher, wais; no scheme counts as http). Any task.
[[nodiscard]] BOOL Http_IsNetworkURL(CONST_STRPTR url);
