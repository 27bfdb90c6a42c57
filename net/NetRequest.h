#pragma once
// The transfer request API: how every part of the program fetches a URL.
// A client opens a NetRequest; the request goes as a message to the network
// server (net/NetServer.h), which attaches it to a NetConnection and tells
// the owner object of its progress with three methods queued through the
// method queue, in this order: MM_Transfer_Answered (exactly once),
// MM_Transfer_Progress (at least once), MM_Transfer_Done (exactly once).
// Each comes as a TransferMsg. After Answered nothing more arrives until the
// owner decides with NetRequest_Complete, NetRequest_SaveToFile or
// NetRequest_Close; after NetRequest_Close nothing at all, not even a
// notification that was already queued.
//
// Ownership: the caller owns the request from NetRequest_Open until
// NetRequest_Close; afterwards the server frees it and the caller must not
// touch it. Strings returned by accessors belong to the request or to its
// connection (the server) and stay valid while the request is open. The
// data buffer moves while it grows: read it under NetShared_Lock.
//
// Threads: every function may be called from any task. Notifications run in
// the main task. Owners are objects of the main task; NetRequest_Close from
// the main task frees the notification relay at once, from another task the
// relay frees itself in the main task after every notification is dropped.

#include <atomic>

#include "include/NetIds.h"
#include "net/NetShared.h"
#include "platform/base/Types.h"
#include "platform/exec/MsgPort.h"
#include "platform/intuition/Object.h"

struct NetConnection;

// Request flags.
constexpr ULONG NETREQF_RELOAD = 0x1;      // do not join a running transfer, do not keep its copy
constexpr ULONG NETREQF_DOCUMENT = 0x2;    // set by browser windows; not read by the server
constexpr ULONG NETREQF_TIMESTAMPS = 0x4;  // millisecond time stamps in the notifications
constexpr ULONG NETREQF_DOWNLOAD = 0x8;    // set by the download manager; not read by the server
// Set only by the form code on the requests it opens: then, and only then,
// a form marker ("?{n}" and 0xBF) at the end of the URL sends stored form
// body n. Any other request whose URL carries a marker (typed, link, image,
// redirect, history, plug-in) goes out as a plain GET without a body.
constexpr ULONG NETREQF_FORM = 0x10;
// The URL holds what the user typed into a password field (a form sent by
// GET): its document goes into neither the memory nor the disk cache.
constexpr ULONG NETREQF_SECRET = 0x20;

// Completion modes.
constexpr UBYTE NETREQ_UNDECIDED = 0;
constexpr UBYTE NETREQ_MEMORY = 1;
constexpr UBYTE NETREQ_FILE = 2;
constexpr UBYTE NETREQ_DELIVERED = 255;

// The owner value of a request of the image decoder plug-in.
inline Object *const NETREQ_DECODER_OWNER = reinterpret_cast<Object *>(IPTR(-1));

struct NetRequest {
    Message nr_Message;             // put to the server's request port, never replied
    STRPTR nr_URL;                  // normalised: no fragment, form marker at the end
    STRPTR nr_FullURL;              // with the fragment
    STRPTR nr_Referrer;             // or NULL
    std::atomic<STRPTR> nr_SavePath;  // shared-pool copy, or NULL
    std::atomic<NetConnection *> nr_Connection;  // NULL until the server took the request
    BPTR nr_SaveFile;               // opened by the server for a save-to-file request
    Object *nr_Owner;               // NULL none, NETREQ_DECODER_OWNER, or an object
    Object *nr_Relay;               // our target of the queued notifications (NULL without owner)
    std::atomic<Object *> nr_ProgressDisplay;
    std::atomic<Object *> nr_StatusDisplay;
    std::atomic<UBYTE> nr_Closed;
    UBYTE nr_Level;                 // 0 none, 1 answered, 2 progress, 3 done (server only)
    std::atomic<UBYTE> nr_CompletionMode;
    ULONG nr_Timeout;               // seconds, 0 none
    std::atomic<ULONG> nr_StartOffset;
    ULONG nr_Flags;
    std::atomic<UBYTE> nr_SaveFailed;  // the save file could not be written whole (server sets)
    // Progress coalescing: a Progress notice waits in the queue (cleared by
    // the relay as it delivers it), the latest position the server saw, and
    // when the last one was queued (ms since start, server only).
    std::atomic<UBYTE> nr_ProgressQueued;
    std::atomic<ULONG> nr_LatestPosition;
    uint64_t nr_ProgressQueuedAt;
};

// The message of the three notifications.
struct TransferMsg {
    IPTR MethodID;          // MM_Transfer_Answered, _Progress or _Done
    NetRequest *request;
    IPTR timeStamp;         // ms since start with NETREQF_TIMESTAMPS, else 0
    IPTR position;          // bytes received plus the start offset
};

/// Opens a request for url (NULL counts as "") and sends it to the server.
/// referrer may be NULL; the strings are copied. Returns NULL when memory
/// is short or the server is not running (nothing is sent then).
[[nodiscard]] NetRequest *NetRequest_Open(CONST_STRPTR url, CONST_STRPTR referrer, Object *owner,
                                          Object *progressDisplay, Object *statusDisplay,
                                          ULONG timeout, ULONG flags);

/// 1 when done, -1 when failed (also when the transfer ended but this
/// request's save file could not be written whole), else 0 (also before the
/// server took it).
[[nodiscard]] LONG NetRequest_GetState(NetRequest *request);

/// Marks the request closed: nothing more reaches the owner. NULL ignored.
void NetRequest_Close(NetRequest *request);

/// Answers MM_Transfer_Answered: keep the document in memory.
void NetRequest_Complete(NetRequest *request);

/// Answers MM_Transfer_Answered: write the document to file from offset on.
void NetRequest_SaveToFile(NetRequest *request, CONST_STRPTR file, ULONG startOffset);

/// Ends the transfer as failed; the owner still gets the notifications left.
void NetRequest_Abort(NetRequest *request);

/// The finished connection is not kept as a memory-cache entry.
void NetRequest_DontKeep(NetRequest *request);

/// Replaces the data of a finished transfer's connection by a copy of
/// buffer (length < 0: a text, its terminating zero kept behind the data);
/// the received count becomes the new length. Nothing happens while the
/// transfer runs or after it failed.
void NetRequest_ReplaceData(NetRequest *request, CONST_APTR buffer, LONG length);

void NetRequest_SetDisplays(NetRequest *request, Object *progressDisplay, Object *statusDisplay);

// Accessors: neutral values (NULL, "" or 0) while no connection serves the
// request.
[[nodiscard]] CONST_STRPTR NetRequest_GetURL(NetRequest *request);
[[nodiscard]] CONST_STRPTR NetRequest_GetFullURL(NetRequest *request);
[[nodiscard]] CONST_STRPTR NetRequest_GetReferrer(NetRequest *request);
[[nodiscard]] CONST_STRPTR NetRequest_GetMimeType(NetRequest *request);
/// The last "." in the path of the connection's URL, or NULL.
[[nodiscard]] CONST_STRPTR NetRequest_GetExtension(NetRequest *request);
/// The data buffer (NULL while empty); under NetShared_Lock while it runs.
[[nodiscard]] CONST_STRPTR NetRequest_GetData(NetRequest *request);
[[nodiscard]] ULONG NetRequest_GetReceived(NetRequest *request);
[[nodiscard]] ULONG NetRequest_GetPosition(NetRequest *request);
/// The announced length; 0 or -1 when unknown.
[[nodiscard]] LONG NetRequest_GetExpectedLength(NetRequest *request);
/// The URL after a redirection or an added directory slash, or NULL.
[[nodiscard]] CONST_STRPTR NetRequest_GetFinalURL(NetRequest *request);
[[nodiscard]] CONST_STRPTR NetRequest_GetErrorText(NetRequest *request);
/// The value of a response header (name in any case), or NULL.
[[nodiscard]] CONST_STRPTR NetRequest_GetHeader(NetRequest *request, CONST_STRPTR name);
/// 0 internal page or none, 1 disk cache or local file, 2 HTTP/1.1,
/// 3 HTTP/1.0, 4 FTP.
[[nodiscard]] LONG NetRequest_GetSourceKind(NetRequest *request);
[[nodiscard]] BOOL NetRequest_IsSecure(NetRequest *request);

/// The relay class behind the notifications (made by NetServer_Start, freed
/// by NetServer_Stop). Main task.
BOOL NetRequest_InitRelayClass();
void NetRequest_FreeRelayClass();

/// The image decoder's wake-up: called (by the network server, holding its
/// notification lock, so it must only signal) whenever a request whose
/// owner is NETREQ_DECODER_OWNER moves on. The loader of the decoder sets
/// it; NULL removes it. Any task.
void NetRequest_SetDecoderWake(void (*wake)());

/// Server side: queues the notification of level (1..3) to the request's
/// owner unless the request is closed; TRUE when it was not closed.
BOOL NetRequest_Notify(NetRequest *request, UBYTE level, ULONG position);

/// The least time between two Progress notices of one request: what a
/// gauge and a progressive display need, far less often than data comes.
constexpr uint64_t NETREQ_PROGRESS_INTERVAL_MS = 40;

/// Server side: a further Progress notice, coalesced. Nothing is queued
/// while one waits in the queue (the owner, running it, finds all the data
/// there is, and it carries the latest position), nor within
/// NETREQ_PROGRESS_INTERVAL_MS of the last. FALSE when the notice is owed:
/// ask again at a later pass (the data it tells of is unannounced).
BOOL NetRequest_NotifyProgress(NetRequest *request, ULONG position);
/// Server side: frees a closed request (its save file, save path, block).
void NetRequest_Free(NetRequest *request);
