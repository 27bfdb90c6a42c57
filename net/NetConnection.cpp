// Connection data: texts, the document buffer and save files, headers,
// failure reports, sockets and freeing.

#include "net/NetConnection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/DiskCache.h"
#include "net/GUIRequest.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "net/NetStatusBoard.h"
#include "net/MemCache.h"
#include "net/NetShared.h"
#include "platform/base/Latin1.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/dos/File.h"
#include "platform/exec/Pool.h"
#include "platform/tls/TlsConnection.h"

// A null text clears the stored one. A longer text keeps its first 255 characters.
void Conn_SetText(NetConnection *conn, CONST_STRPTR text)
{
    conn->nc_Text.assign(text ? text : "");
    if (conn->nc_Text.size() > CONN_TEXT_MAX)
        conn->nc_Text.resize(CONN_TEXT_MAX);
}

// The new block is allocated and filled before the old one is freed, so a failed allocation
// returns with the buffer, nc_Size and nc_Used unchanged.
LONG Conn_ResizeBuffer(NetConnection *conn, ULONG size)
{
    auto *buffer = new (std::nothrow) UBYTE[size];
    if (!buffer)
        return -1;
    // One byte stays reserved for the closing zero: with 100 bytes used and a size of 50, 49 bytes
    // are kept and the zero goes to index 49. A size of 0 keeps nothing and has no room for the
    // zero.
    ULONG keep = std::min(conn->nc_Used, size ? size - 1 : 0);
    if (keep)
        std::memcpy(buffer, conn->nc_Data, keep);
    if (size)
        buffer[keep] = 0;
    delete[] conn->nc_Data;
    conn->nc_Data = buffer;
    // Must run while nc_Size still holds the old size, as the cache sum moves by the difference:
    // 4096 to 10240 adds 6144.
    MemCache_NoteSize(conn->nc_Size, size);
    conn->nc_Size = size;
    conn->nc_Used = keep;
    return 0;
}

namespace {

BOOL write_memory(NetConnection *conn, const UBYTE *bytes, ULONG length)
{
    NetShared_Lock();
    // The test is >= because the closing zero needs a byte too: data that would fill the buffer
    // exactly also makes it grow.
    if (uint64_t(conn->nc_Used) + length >= conn->nc_Size) {
        uint64_t size;
        // Later growth adds one and a half times the present size, or the new length plus one if
        // that is more. With 4096 bytes, 4000 of them used and 200 arriving, the new size is 4096
        // + 6144 = 10240, so many small writes cause few copies.
        if (!conn->nc_Data)
            size = std::max<uint64_t>(uint64_t(length) + 1, 4096);
        else
            size = conn->nc_Size + std::max<uint64_t>(uint64_t(length) + 1, 3 * (uint64_t(conn->nc_Size) / 2));
        size = std::max<uint64_t>(size, uint64_t(conn->nc_Used) + length + 1);
        // The size is worked out in 64 bits and checked here, before the cast to ULONG could cut
        // it.
        if (size > 0xffffffffu || Conn_ResizeBuffer(conn, ULONG(size)) != 0) {
            NetShared_Unlock();
            return FALSE;  // a buffer that cannot grow fails the transfer
        }
    }
    std::memcpy(conn->nc_Data + conn->nc_Used, bytes, length);
    conn->nc_Used += length;
    // The zero lies past nc_Used and is not counted as document data.
    conn->nc_Data[conn->nc_Used] = 0;
    conn->nc_Received += length;
    NetShared_Unlock();
    NetStatus_AddReceived(conn->nc_StatusSlot, length);
    return TRUE;
}

// Each save file receives exactly the document bytes at or past its
// request's start offset.
BOOL write_files(NetConnection *conn, const UBYTE *bytes, ULONG length)
{
    // begin and end are positions in the whole document, not in this transfer. With a range offset
    // of 1000 and 500 bytes received, a block of 300 covers 1500 to 1800. A request starting at
    // 1600 then gets the last 200 bytes, and one starting at 2000 gets none.
    uint64_t begin = uint64_t(conn->nc_RangeOffset) + conn->nc_Received.load();
    uint64_t end = begin + length;
    BOOL ok = TRUE;
    for (NetRequest *request : conn->nc_Requests) {
        if (!request->nr_SaveFile)
            continue;
        uint64_t from = std::max<uint64_t>(begin, request->nr_StartOffset.load());
        if (from >= end)
            continue;
        LONG count = LONG(end - from);
        // A short write makes the result FALSE, but the remaining files still get their bytes.
        if (Write(request->nr_SaveFile, bytes + (from - begin), count) != count)
            ok = FALSE;
    }
    // Counted even after a failed write, since the next block's document position is derived from
    // this sum.
    conn->nc_Received += length;
    NetStatus_AddReceived(conn->nc_StatusSlot, length);
    return ok;
}

}  // namespace

// An empty write succeeds without touching nc_LastDataTime, so it does not count as activity.
// nc_KeepInMemory picks the target on each call and so must be set before the first byte of a
// page.
BOOL Conn_Write(NetConnection *conn, CONST_APTR bytes, LONG length)
{
    if (length <= 0)
        return TRUE;
    conn->nc_LastDataTime = ULONG(Time_SecondsSinceStart());
    auto *data = static_cast<const UBYTE *>(bytes);
    if (conn->nc_KeepInMemory)
        return write_memory(conn, data, ULONG(length));
    return write_files(conn, data, ULONG(length));
}

BOOL Conn_WriteString(NetConnection *conn, CONST_STRPTR text)
{
    return Conn_Write(conn, text, LONG(std::strlen(text)));
}

BOOL Conn_Printf(NetConnection *conn, CONST_STRPTR format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return FALSE;
    // vsnprintf returns the length the full text would have had, so a 3000-character result is
    // limited to the 2047 characters really in the buffer.
    return Conn_Write(conn, buffer, std::min<LONG>(length, LONG(sizeof buffer) - 1));
}

// Works in one pass over the source, so the references it inserts are not escaped again. Text that
// already holds references has their "&" escaped once more. NULL gives an empty string.
std::string Conn_EscapeHTML(CONST_STRPTR text)
{
    std::string out;
    if (!text)
        return out;
    for (CONST_STRPTR p = text; *p; p++) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += *p;
        }
    }
    return out;
}

BOOL Conn_WriteEscaped(NetConnection *conn, CONST_STRPTR text)
{
    std::string escaped = Conn_EscapeHTML(text);
    return Conn_Write(conn, escaped.data(), LONG(escaped.size()));
}

namespace {

// The tc_Walk callback of Conn_Transfer. Each view is a local snapshot of the request's atomic
// fields and is gone once visit returns.
void walk_requests(APTR connection, TransferVisit visit, APTR context)
{
    for (NetRequest *request : static_cast<NetConnection *>(connection)->nc_Requests) {
        TransferRequestView view{request->nr_Closed.load() ? TRUE : FALSE, request->nr_ProgressDisplay.load(),
                                 request->nr_StatusDisplay.load()};
        visit(context, view);
    }
}

}  // namespace

// The result points into the connection itself: the next call overwrites it, and it ends with the
// connection. The values are copies, so call again after the slot or the lengths change.
const TransferConnection *Conn_Transfer(NetConnection *conn)
{
    TransferConnection &view = conn->nc_Transfer;
    view.tc_Connection = conn;
    view.tc_Walk = walk_requests;
    view.tc_StatusSlot = conn->nc_StatusSlot;
    view.tc_Expected = conn->nc_Expected.load();
    view.tc_Received = conn->nc_Received.load();
    return &view;
}

void Conn_BeginPage(NetConnection *conn, CONST_STRPTR mimeType)
{
    conn->nc_KeepInMemory = true;
    conn->nc_MimeType = mimeType;
}

void Conn_MarkFailed(NetConnection *conn, CONST_STRPTR text)
{
    if (text)
        Conn_SetText(conn, text);
    // A negative error makes Conn_Fail call the failure a local one; an error set earlier is kept.
    if (conn->nc_Error == 0)
        conn->nc_Error = -1;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    conn->nc_State = CONN_FAILED;
}

void Conn_Fail(NetConnection *conn)
{
    // A saved transfer must not get the error page as its document, so its failure goes to the
    // log. The preference sends other failures there too.
    if (!conn->nc_SavePath.empty() || Prefs_GetInt(PREF_GENERAL_ERRORREQUESTERS, 1)) {
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, conn->nc_Error, conn->nc_WorkingURL.c_str(),
                     conn->nc_Text.c_str());
        Transfer_NotifyEnd(Conn_Transfer(conn));
        return;
    }
    NetShared_Lock();
    // Drops what had arrived, so the error page replaces a partial document instead of following
    // it. The buffer itself is kept for reuse.
    conn->nc_Used = 0;
    if (conn->nc_Data)
        conn->nc_Data[0] = 0;
    NetShared_Unlock();
    conn->nc_KeepInMemory = true;
    conn->nc_MimeType = "text/html";
    CONST_STRPTR kind = CatalogStrings[conn->nc_Error < 0 ? MSG_A_LOCAL_ERROR_OCCURED : MSG_A_NETWORK_ERROR_OCCURED];
    // The text may quote outside input, so it is escaped before it goes into the page.
    std::string text = Conn_EscapeHTML(conn->nc_Text.c_str());
    // The page is built whole: the catalog format is checked to hold two %s.
    CONST_STRPTR format = CatalogStrings[MSG_TREVANE_PAGE_RETRIEVAL_FAILED];
    int length = std::snprintf(nullptr, 0, format, kind, text.c_str());
    if (length < 0)
        return;
    // The first snprintf only measured. The extra byte takes the zero that the second one writes,
    // and the resize below removes it again.
    std::string page(size_t(length) + 1, '\0');
    std::snprintf(page.data(), page.size(), format, kind, text.c_str());
    page.resize(size_t(length));
    Conn_Write(conn, page.data(), LONG(page.size()));
    Transfer_NotifyEnd(Conn_Transfer(conn));
}

// The pointer leads into nc_Headers and holds only until that list or the value changes.
CONST_STRPTR Conn_GetHeader(const NetConnection *conn, CONST_STRPTR name)
{
    if (!name)
        return nullptr;
    for (const NetHeader &header : conn->nc_Headers)
        if (Stricmp(header.name.c_str(), name) == 0)
            return header.value.c_str();
    return nullptr;
}

void Conn_CloseSockets(NetConnection *conn)
{
    // The TLS link first: its closing alert goes out while the socket is open.
    if (conn->nc_Tls) {
        (void)Tls_Shutdown(conn->nc_Tls);
        Tls_Close(conn->nc_Tls);
        conn->nc_Tls = nullptr;
    }
    conn->nc_TlsPhase = 0;
    LineBuffer_Stop(&conn->nc_Lines);
    if (conn->nc_ControlSocket >= 0) {
        CloseSocket(conn->nc_ControlSocket);
        NetServer_AddOpenSockets(-1);
        // The lamp goes off before the status slot is given back below, because the view passed
        // here carries the slot number.
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_OFF);
    }
    if (conn->nc_DataSocket >= 0)
        CloseSocket(conn->nc_DataSocket);
    conn->nc_ControlSocket = -1;
    conn->nc_DataSocket = -1;
    conn->nc_Interest = 0;
    conn->nc_SubState = 0;  // every client starts in its first sub-state
    if (conn->nc_StatusSlot >= 0) {
        NetStatus_ClearSlot(conn->nc_StatusSlot);
        NetServer_FreeStatusSlot(conn->nc_StatusSlot);
    }
    conn->nc_StatusSlot = -1;
}

void Conn_RewriteSaveFiles(NetConnection *conn)
{
    for (NetRequest *request : conn->nc_Requests) {
        if (!request->nr_SaveFile || request->nr_StartOffset.load() == 0)
            continue;
        // Closed before the same path is opened anew. With the start offset at 0, write_files then
        // delivers from the document's first byte.
        Close(request->nr_SaveFile);
        request->nr_StartOffset = 0;
        STRPTR path = request->nr_SavePath.load();
        request->nr_SaveFile = path ? Open(path, MODE_NEWFILE) : 0;
        // A request whose file could not be opened stays in the list; write_files passes over it
        // because nr_SaveFile is 0.
        if (!request->nr_SaveFile)
            request->nr_SaveFailed = 1;
    }
}

void Conn_StoreInDiskCache(NetConnection *conn)
{
    DiskCacheDocument document;
    // The document only borrows the connection's strings and buffer, so these must stay unchanged
    // until the store call returns.
    document.dcd_URL = conn->nc_URLKey.c_str();
    document.dcd_MimeType = conn->nc_MimeType.c_str();
    document.dcd_Data = conn->nc_Data;
    document.dcd_Length = conn->nc_Used;
    document.dcd_Expected = conn->nc_Expected.load();
    document.dcd_Expires = conn->nc_Expires;
    document.dcd_PostsForm = conn->nc_FormBody ? TRUE : FALSE;
    document.dcd_Secure = conn->nc_Secure ? TRUE : FALSE;
    DiskCacheHit held;
    held.dch_Lock = conn->nc_CacheLock;
    // The lock now belongs to held; clearing it here keeps Conn_Free from releasing it a second
    // time.
    conn->nc_CacheLock = 0;
    (void)DiskCache_StoreEntry(&document, &held);
}

void Conn_Free(NetConnection *conn)
{
    if (conn->nc_Question) {
        (void)GUIRequest_GiveUp(conn->nc_Question);
        GUIRequest_Release(conn->nc_Question);
        conn->nc_Question = nullptr;
    }
    if (conn->nc_CacheLock) {
        DiskCacheHit hit;
        hit.dch_Lock = conn->nc_CacheLock;
        DiskCache_ReleaseHit(&hit);
        conn->nc_CacheLock = 0;
    }
    if (conn->nc_LocalFile)
        Close(conn->nc_LocalFile);
    conn->nc_LocalFile = 0;
    // Runs while the requests still exist, since the view used to switch off the lamp can walk
    // them.
    Conn_CloseSockets(conn);
    for (NetRequest *request : conn->nc_Requests)
        NetRequest_Free(request);
    conn->nc_Requests.clear();
    NetShared_Lock();
    delete[] conn->nc_Data;
    conn->nc_Data = nullptr;
    // Takes the buffer out of the cache sum; otherwise MemCache_ApplyLimit would go on counting it
    // and free other entries too early.
    MemCache_NoteSize(conn->nc_Size, 0);
    conn->nc_Size = 0;
    NetShared_Unlock();
    // The line buffer lives in nc_Pool, so it is freed before the pool is deleted.
    LineBuffer_Free(&conn->nc_Lines);
    if (conn->nc_Pool)
        DeletePool(conn->nc_Pool);
    delete conn;
}
