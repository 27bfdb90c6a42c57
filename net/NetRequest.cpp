// The transfer request API: request blocks in the shared pool, URL
// normalisation, the owner's answers, the accessors, and the relay object
// through which notifications are queued so that closing a request can drop
// exactly its own queued notifications (MethodQueue_Forget on the relay).

#include "net/NetRequest.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/MethodQueue.h"
#include "core/Time.h"
#include "net/NetConnection.h"
#include "net/MemCache.h"
#include "net/NetServer.h"
#include "net/TransferStatus.h"
#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"

namespace {

// Serialises the server's "not closed, so queue" against the owner's
// "closed, so forget": once NetRequest_Close has passed it, no notification
// of the request can be queued any more.
std::mutex g_notifyLock;
std::atomic<void (*)()> g_decoderWake{nullptr};

IClass *g_relayClass = nullptr;

struct RelayData {
    Object *owner;
};

IPTR relay_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Transfer_Progress: {
        // Cleared before the owner reads the data: whatever comes after it
        // gets a notice of its own.
        auto *m = reinterpret_cast<TransferMsg *>(msg);
        m->request->nr_ProgressQueued.store(0);
        m->position = m->request->nr_LatestPosition.load();
        return DoMethodA(static_cast<RelayData *>(INST_DATA(cl, obj))->owner, msg);
    }
    case MM_Transfer_Answered:
    case MM_Transfer_Done:
        // Nothing of the relay is touched after the owner's method: the
        // owner may close the request (and so free the relay) inside it.
        return DoMethodA(static_cast<RelayData *>(INST_DATA(cl, obj))->owner, msg);
    case MM_TransferRelay_Dispose:
        DisposeObject(obj);
        return 0;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Blanks become %20, except a run of blanks at the end, which goes; control
// bytes become escapes too, so no URL can carry a line end into a request.
std::string escape_blanks_and_controls(CONST_STRPTR url)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    size_t length = std::strlen(url);
    while (length > 0 && url[length - 1] == ' ')
        length--;
    out.reserve(length + 16);
    for (size_t i = 0; i < length; i++) {
        UBYTE c = UBYTE(url[i]);
        if (c <= ' ' || c == 0x7f) {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Cuts the fragment off; a stored-form marker ("?{n}" + 0xBF) behind the
// fragment moves to where the "#" was.
void cut_fragment(STRPTR url)
{
    STRPTR hash = std::strchr(url, '#');
    if (!hash)
        return;
    STRPTR question = std::strrchr(hash + 1, '?');
    if (question && question[1] == '{') {
        std::memmove(hash, question, std::strlen(question) + 1);
        return;
    }
    *hash = 0;
}

NetConnection *conn_of(NetRequest *request)
{
    return request ? request->nr_Connection.load(std::memory_order_acquire) : nullptr;
}

}  // namespace

BOOL NetRequest_InitRelayClass()
{
    if (g_relayClass)
        return TRUE;
    g_relayClass = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(RelayData), 0);
    if (!g_relayClass)
        return FALSE;
    SetClassDispatcher(g_relayClass, relay_dispatch);
    return TRUE;
}

void NetRequest_FreeRelayClass()
{
    if (g_relayClass && FreeClass(g_relayClass))
        g_relayClass = nullptr;
}

NetRequest *NetRequest_Open(CONST_STRPTR url, CONST_STRPTR referrer, Object *owner,
                            Object *progressDisplay, Object *statusDisplay, ULONG timeout,
                            ULONG flags)
{
    if (!NetServer_IsRunning())
        return nullptr;
    std::string normal = escape_blanks_and_controls(url ? url : "");
    size_t urlSize = normal.size() + 1;
    size_t referrerSize = referrer ? std::strlen(referrer) + 1 : 0;
    size_t total = sizeof(NetRequest) + 2 * urlSize + referrerSize;
    if (total > 0x7fffffff)
        return nullptr;
    void *block = NetMem_Alloc(ULONG(total));
    if (!block)
        return nullptr;
    auto *request = new (block) NetRequest{};
    auto *strings = reinterpret_cast<char *>(request + 1);
    request->nr_URL = strings;
    std::memcpy(request->nr_URL, normal.c_str(), urlSize);
    request->nr_FullURL = strings + urlSize;
    std::memcpy(request->nr_FullURL, normal.c_str(), urlSize);
    if (referrer) {
        request->nr_Referrer = strings + 2 * urlSize;
        std::memcpy(request->nr_Referrer, referrer, referrerSize);
    }
    cut_fragment(request->nr_URL);

    request->nr_Owner = owner;
    if (owner && owner != NETREQ_DECODER_OWNER) {
        request->nr_Relay = NewObject(g_relayClass, nullptr, TAG_DONE);
        if (!request->nr_Relay) {
            request->~NetRequest();
            NetMem_Free(block);
            return nullptr;
        }
        static_cast<RelayData *>(INST_DATA(g_relayClass, request->nr_Relay))->owner = owner;
    }
    request->nr_ProgressDisplay = progressDisplay;
    request->nr_StatusDisplay = statusDisplay;
    request->nr_Timeout = timeout;
    request->nr_Flags = flags;
    if (!NetServer_PutRequest(request)) {
        if (request->nr_Relay)
            DisposeObject(request->nr_Relay);
        request->~NetRequest();
        NetMem_Free(block);
        return nullptr;
    }
    return request;
}

void NetRequest_SetDecoderWake(void (*wake)())
{
    g_decoderWake.store(wake);
}

BOOL NetRequest_Notify(NetRequest *request, UBYTE level, ULONG position)
{
    std::lock_guard<std::mutex> hold(g_notifyLock);
    if (request->nr_Closed.load())
        return FALSE;
    request->nr_LatestPosition.store(position);
    if (level == 2) {
        if (request->nr_Relay) {
            request->nr_ProgressQueued.store(1);
            request->nr_ProgressQueuedAt = Time_MillisSinceStart();
        }
    }
    if (request->nr_Relay) {
        IPTR stamp = (request->nr_Flags & NETREQF_TIMESTAMPS) ? IPTR(Time_MillisSinceStart()) : 0;
        MethodQueue_Push(request->nr_Relay, 4, NetId_TransferMethod(level), request, stamp,
                         IPTR(position));
    }
    // The image decoder reads its requests itself once woken; a NULL owner
    // hears nothing.
    if (request->nr_Owner == NETREQ_DECODER_OWNER)
        if (void (*wake)() = g_decoderWake.load())
            wake();
    return TRUE;
}

BOOL NetRequest_NotifyProgress(NetRequest *request, ULONG position)
{
    // Without a relay nothing is queued: the decoder's wake-up is cheap.
    if (!request->nr_Relay) {
        (void)NetRequest_Notify(request, 2, position);
        return TRUE;
    }
    request->nr_LatestPosition.store(position);
    if (request->nr_ProgressQueued.load())
        return TRUE;
    if (Time_MillisSinceStart() - request->nr_ProgressQueuedAt < NETREQ_PROGRESS_INTERVAL_MS)
        return FALSE;
    (void)NetRequest_Notify(request, 2, position);
    return TRUE;
}

void NetRequest_Close(NetRequest *request)
{
    if (!request)
        return;
    Object *relay;
    {
        std::lock_guard<std::mutex> hold(g_notifyLock);
        if (request->nr_Closed.load())
            return;
        relay = request->nr_Relay;
        request->nr_Relay = nullptr;
        // Asked while the request still holds its connection: after the
        // close the server may free both.
        if (NetConnection *conn = conn_of(request); conn && conn->nc_Waiting.load())
            NetServer_NoteWaitingChange();
        request->nr_Closed.store(1);
    }
    if (relay) {
        MethodQueue_Forget(relay);
        if (FindTask(nullptr) == Exec_MainTask())
            DisposeObject(relay);
        else
            MethodQueue_Push(relay, 1, MM_TransferRelay_Dispose);
    }
    NetServer_Wake();
}

void NetRequest_Free(NetRequest *request)
{
    if (request->nr_SaveFile)
        Close(request->nr_SaveFile);
    NetMem_Free(request->nr_SavePath.load());
    if (request->nr_Relay)  // never closed: the server is stopping
        DisposeObject(request->nr_Relay);
    request->~NetRequest();
    NetMem_Free(request);
}

void NetRequest_Complete(NetRequest *request)
{
    if (!request)
        return;
    request->nr_CompletionMode.store(NETREQ_MEMORY);
    if (NetConnection *conn = conn_of(request))
        conn->nc_CompletionRequests++;
    NetServer_Wake();
}

void NetRequest_SaveToFile(NetRequest *request, CONST_STRPTR file, ULONG startOffset)
{
    if (!request)
        return;
    if (file) {
        size_t length = std::strlen(file) + 1;
        if (auto *copy = static_cast<STRPTR>(NetMem_Alloc(ULONG(length)))) {
            std::memcpy(copy, file, length);
            NetMem_Free(request->nr_SavePath.exchange(copy));
        }
    }
    request->nr_StartOffset.store(startOffset);
    // The gauge goes idle: the download manager shows the transfer from here.
    if (Object *display = request->nr_ProgressDisplay.load())
        MethodQueue_Push(display, 1, MM_TransferGauge_Idle);
    request->nr_CompletionMode.store(NETREQ_FILE);
    if (NetConnection *conn = conn_of(request))
        conn->nc_CompletionRequests++;
    NetServer_Wake();
}

void NetRequest_Abort(NetRequest *request)
{
    if (NetConnection *conn = conn_of(request)) {
        conn->nc_Abort.store(true);
        if (conn->nc_Waiting.load())
            NetServer_NoteWaitingChange();
    }
    // Waking costs nothing and makes the abort seen at once.
    NetServer_Wake();
}

void NetRequest_DontKeep(NetRequest *request)
{
    if (NetConnection *conn = conn_of(request))
        conn->nc_KeepAsCache.store(false);
}

void NetRequest_ReplaceData(NetRequest *request, CONST_APTR buffer, LONG length)
{
    // Only a finished document: the server still writes a running one.
    NetConnection *conn = conn_of(request);
    if (!conn || !buffer || NetRequest_GetState(request) != 1)
        return;
    ULONG size = length < 0 ? ULONG(std::strlen(static_cast<CONST_STRPTR>(buffer)) + 1) : ULONG(length);
    // Readers take the received count as the data's length: it follows the
    // new data (a text without its terminating zero).
    const ULONG dataLength = length < 0 ? size - 1 : size;
    auto *copy = new (std::nothrow) UBYTE[size + 1];
    if (!copy)
        return;
    std::memcpy(copy, buffer, size);
    copy[size] = 0;
    NetShared_Lock();
    delete[] conn->nc_Data;
    conn->nc_Data = copy;
    MemCache_NoteSize(conn->nc_Size, size + 1);
    conn->nc_Size = size + 1;
    conn->nc_Used = dataLength;
    conn->nc_Received = dataLength;
    NetShared_Unlock();
}

void NetRequest_SetDisplays(NetRequest *request, Object *progressDisplay, Object *statusDisplay)
{
    if (!request)
        return;
    request->nr_ProgressDisplay.store(progressDisplay);
    request->nr_StatusDisplay.store(statusDisplay);
}

LONG NetRequest_GetState(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    if (!conn)
        return 0;
    LONG state = conn->nc_State.load();
    if (state == CONN_DONE && request->nr_SaveFailed.load())
        return -1;
    return state == CONN_DONE ? 1 : state == CONN_FAILED ? -1 : 0;
}

CONST_STRPTR NetRequest_GetURL(NetRequest *request) { return request ? request->nr_URL : nullptr; }
CONST_STRPTR NetRequest_GetFullURL(NetRequest *request) { return request ? request->nr_FullURL : nullptr; }
CONST_STRPTR NetRequest_GetReferrer(NetRequest *request) { return request ? request->nr_Referrer : nullptr; }

CONST_STRPTR NetRequest_GetMimeType(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? conn->nc_MimeType.c_str() : "";
}

CONST_STRPTR NetRequest_GetExtension(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    if (!conn || !conn->nc_Parts.path)
        return nullptr;
    return std::strrchr(conn->nc_Parts.path, '.');
}

CONST_STRPTR NetRequest_GetData(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? reinterpret_cast<CONST_STRPTR>(conn->nc_Data) : nullptr;
}

ULONG NetRequest_GetReceived(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? conn->nc_Received.load() : 0;
}

ULONG NetRequest_GetPosition(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? conn->nc_Received.load() + request->nr_StartOffset.load() : 0;
}

LONG NetRequest_GetExpectedLength(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? conn->nc_Expected.load() : 0;
}

CONST_STRPTR NetRequest_GetFinalURL(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn && !conn->nc_FinalURL.empty() ? conn->nc_FinalURL.c_str() : nullptr;
}

CONST_STRPTR NetRequest_GetErrorText(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn ? conn->nc_Text.c_str() : "";
}

CONST_STRPTR NetRequest_GetHeader(NetRequest *request, CONST_STRPTR name)
{
    NetConnection *conn = conn_of(request);
    return conn ? Conn_GetHeader(conn, name) : nullptr;
}

LONG NetRequest_GetSourceKind(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    if (!conn)
        return 0;
    if (conn->nc_FromDiskCache || conn->nc_Protocol == PROTO_LOCAL)
        return 1;
    switch (conn->nc_Protocol) {
    case PROTO_HTTP: return conn->nc_HTTP11 ? 2 : 3;
    case PROTO_FTP: return 4;
    default: return 0;
    }
}

BOOL NetRequest_IsSecure(NetRequest *request)
{
    NetConnection *conn = conn_of(request);
    return conn && conn->nc_Secure ? TRUE : FALSE;
}
