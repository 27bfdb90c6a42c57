// Sub-states CONN_PROTOCOL-8 of the HTTP client: starting the body after the owner's
// decision, plain and chunked body data, and the trailer.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "net/ConnConnect.h"
#include "net/Http.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/dos/File.h"

namespace {

// Progress is reported every PIECE bytes; a read takes up to READ_SIZE.
constexpr LONG PIECE = 2048;
constexpr LONG READ_SIZE = 256 * 1024;
// Bytes read from one connection in one pass: the pass stays short for the
// others while a fast link is not held to one small piece per wait.
constexpr LONG PASS_BUDGET = 1024 * 1024;
// A known length is allocated at once only up to this; beyond, the buffer
// grows as data arrives (an announced length is not yet data).
constexpr LONG PREALLOCATE_MAX = 64 * 1024 * 1024;
constexpr ULONG STALL_SECONDS = 4;

LONG socket_pending(LONG socket)
{
    LONG pending = 0;
    return IoctlSocket(socket, FIONREAD, reinterpret_cast<char *>(&pending)) == 0 ? pending : 0;
}

ULONG now_seconds()
{
    return ULONG(Time_SecondsSinceStart());
}

// The body ended short, or its framing broke: a failed transfer with its
// reason, nothing cached. What arrived stays (a page shows what it has).
void ended_short(NetConnection *conn, CONST_STRPTR text, LONG error = EPROTO)
{
    Conn_CloseSockets(conn);
    conn->nc_Error = error;
    Conn_MarkFailed(conn, text);
    Transfer_NotifyEnd(Conn_Transfer(conn));
}

// "... (1000 of 5000 bytes)" for a body that ended before its length.
void ended_before_length(NetConnection *conn)
{
    char text[CONN_TEXT_MAX + 1];
    if (conn->nc_Chunked)
        std::snprintf(text, sizeof text, "The link ended inside a chunk of the document (%lu bytes arrived)",
                      (unsigned long)conn->nc_Received.load());
    else
        std::snprintf(text, sizeof text, "The link ended before the whole document arrived (%lu of %ld bytes)",
                      (unsigned long)(conn->nc_Received.load() + conn->nc_RangeOffset),
                      long(conn->nc_Expected.load()));
    ended_short(conn, text);
}

bool length_reached(const NetConnection *conn)
{
    LONG expected = conn->nc_Expected.load();
    return expected >= 0 && uint64_t(conn->nc_Received.load()) + conn->nc_RangeOffset >= uint64_t(expected);
}

LONG wanted_bytes(const NetConnection *conn)
{
    if (conn->nc_Chunked)
        return LONG(conn->nc_ChunkRemaining);
    LONG expected = conn->nc_Expected.load();
    if (expected >= 0) {
        int64_t left = int64_t(expected) - int64_t(conn->nc_Received.load()) - int64_t(conn->nc_RangeOffset);
        return left > 0 ? LONG(left) : 0;
    }
    return READ_SIZE;
}

// Takes data in: FALSE when the transfer failed (the buffer cannot grow or
// a save file cannot be written).
bool take(NetConnection *conn, const void *bytes, LONG length)
{
    if (!Conn_Write(conn, bytes, length)) {
        Http_Fail(conn, "Out of memory");
        return false;
    }
    ULONG received = conn->nc_Received.load();
    if (received >= conn->nc_NextReport) {
        conn->nc_NextReport = received + PIECE;
        conn->nc_ReportNow = true;
    }
    if (conn->nc_Stalled) {
        conn->nc_Stalled = false;
        conn->nc_Transfer.tc_Stalled = FALSE;
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_RECEIVING);
    }
    conn->nc_LastDataTime = now_seconds();
    if (conn->nc_Chunked) {
        conn->nc_ChunkRemaining -= ULONG(length);
        if (conn->nc_ChunkRemaining == 0) {
            LineBuffer_Terminate(&conn->nc_Lines);
            conn->nc_SubState = HTTP_CHUNK_END;
        }
    }
    return true;
}

}  // namespace

void Http_StartBody(NetConnection *conn)
{
    if (conn->nc_RangeOffset != 0 && conn->nc_RangeState == RANGE_ACCEPTED) {
        // Resume: the request goes again with a Range line. The delivery
        // after its answer opens the save files again (for appending).
        for (NetRequest *request : conn->nc_Requests)
            if (request->nr_SaveFile) {
                Close(request->nr_SaveFile);
                request->nr_SaveFile = 0;
            }
        Http_Restart(conn);
        return;
    }
    if (conn->nc_RangeOffset != 0 && conn->nc_RangeState == RANGE_REFUSED) {
        // The server takes no ranges: the answer is the document from its
        // start, which may have changed, so the save files start again.
        conn->nc_RangeOffset = 0;
        Conn_RewriteSaveFiles(conn);
    }
    LONG expected = conn->nc_Expected.load();
    if (conn->nc_KeepInMemory && expected >= 0 && !conn->nc_Chunked && expected <= PREALLOCATE_MAX &&
        ULONG(expected) + 1 > conn->nc_Size) {
        NetShared_Lock();
        LONG result = Conn_ResizeBuffer(conn, ULONG(expected) + 1);
        NetShared_Unlock();
        if (result != 0) {
            Http_Fail(conn, "Out of memory");
            return;
        }
    }
    if (conn->nc_Chunked) {
        LineBuffer_Terminate(&conn->nc_Lines);
        conn->nc_SubState = HTTP_CHUNK_SIZE;
    } else {
        conn->nc_Interest |= CONN_CONTROL_READ;
        conn->nc_SubState = HTTP_BODY;
    }
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_RECEIVING);
    if (expected >= 0 && !conn->nc_Chunked)
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_RECEIVING_PAGE_TOTAL_BYTES], unsigned(expected));
    else
        Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_RECEIVING_PAGE_UNKNOWN_SIZE]);
    conn->nc_StartTime = now_seconds();
    conn->nc_Transfer.tc_StartTime = Transfer_Now();
    conn->nc_LastDataTime = now_seconds();
    conn->nc_NextReport = conn->nc_Received.load() + PIECE;
    Transfer_ReportProgress(Conn_Transfer(conn));
    // Nothing of the body may be left waiting in the line buffer.
    if (!conn->nc_Chunked && length_reached(conn))
        Http_Complete(conn);
}

void Http_ReadBody(NetConnection *conn)
{
    LONG budget = PASS_BUDGET;
    bool moved = false;
    // Bytes held by the line buffer or the TLS link are taken whatever the
    // budget: no wait would report them.
    while (conn->nc_SubState == HTTP_BODY && conn->nc_State == CONN_DATA &&
           (budget > 0 || conn->nc_Lines.lb_Fill > 0 || Http_TlsPending(conn) > 0)) {
        LONG wanted = wanted_bytes(conn);
        if (wanted <= 0)
            break;
        LineBuffer &lines = conn->nc_Lines;
        if (lines.lb_Fill > 0) {
            LONG count = LONG(lines.lb_Fill) < wanted ? LONG(lines.lb_Fill) : wanted;
            if (!take(conn, lines.lb_Buffer, count))
                return;
            LineBuffer_Consume(&lines, ULONG(count));
            moved = true;
            budget -= count;
        } else if ((conn->nc_Ready & CONN_CONTROL_READ) || Http_TlsPending(conn) > 0) {
            // Only the server task reads bodies: one buffer serves every link.
            static char piece[READ_SIZE];
            LONG size = wanted < READ_SIZE ? wanted : READ_SIZE;
            LONG got = Conn_Recv(conn, piece, size);
            if (got < 0 && (Errno() == EAGAIN || Errno() == EWOULDBLOCK || Errno() == EINTR)) {
                conn->nc_Ready &= ~CONN_CONTROL_READ;
                break;
            }
            if (got <= 0) {
                // The end of the link: a success only when nothing was due.
                conn->nc_Ready &= ~CONN_CONTROL_READ;
                // A reset or read error is never a complete document.
                if (got == 0 && !conn->nc_Chunked && (conn->nc_Expected.load() < 0 || length_reached(conn))) {
                    conn->nc_ServerKeeps = false;
                    Http_Complete(conn);
                } else if (got == 0) {
                    ended_before_length(conn);
                } else {
                    Http_LinkBroken(conn, Errno());
                }
                return;
            }
            if (!take(conn, piece, got))
                return;
            moved = true;
            budget -= got;
            // Drained for now: the socket blocks, so it is read again only
            // after the wait reports it.
            if (Http_TlsPending(conn) == 0 && (got < size || socket_pending(conn->nc_ControlSocket) <= 0))
                conn->nc_Ready &= ~CONN_CONTROL_READ;
        } else {
            break;
        }
        if (!conn->nc_Chunked && length_reached(conn)) {
            Http_Complete(conn);
            return;
        }
    }
    if (moved) {
        Transfer_ReportProgress(Conn_Transfer(conn));
        return;
    }
    if (conn->nc_SubState == HTTP_BODY && !conn->nc_Stalled && now_seconds() - conn->nc_LastDataTime > STALL_SECONDS) {
        conn->nc_Stalled = true;
        conn->nc_Transfer.tc_Stalled = TRUE;
        conn->nc_ReportNow = true;
        conn->nc_NextReport = conn->nc_Received.load() + PIECE;
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_STALLED);
        Transfer_ReportProgress(Conn_Transfer(conn));
    }
}

namespace {

// Hexadecimal digits, then nothing but blanks and extensions behind a ";";
// FALSE for anything else or a size that does not fit.
bool chunk_size(CONST_STRPTR line, ULONG *size)
{
    uint64_t value = 0;
    int digits = 0;
    for (; *line; line++) {
        char c = *line;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + uint64_t(digit);
        if (value > 0x7fffffff)
            return false;
        digits++;
    }
    if (!digits)
        return false;
    while (*line == ' ' || *line == '\t')
        line++;
    if (*line && *line != ';')
        return false;
    *size = ULONG(value);
    return true;
}

}  // namespace

void Http_ReadChunkLine(NetConnection *conn, STRPTR line)
{
    LineBuffer *lb = &conn->nc_Lines;
    if (!line) {
        Http_LinkBroken(conn, lb->lb_Error);
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_OFF);
        return;
    }
    switch (conn->nc_SubState) {
    case HTTP_CHUNK_SIZE: {
        ULONG size = 0;
        if (!chunk_size(line, &size) || std::strlen(line) != lb->lb_TextLength) {
            LineBuffer_ConsumeLine(lb);
            // A size line that is none: the body cannot be trusted.
            ended_short(conn, "Server sent an invalid chunk size");
            return;
        }
        LineBuffer_ConsumeLine(lb);
        if (size == 0) {
            conn->nc_HeaderBytes = 0;
            conn->nc_SubState = HTTP_TRAILER;
            return;
        }
        conn->nc_ChunkRemaining = size;
        LineBuffer_Stop(lb);
        conn->nc_Interest |= CONN_CONTROL_READ;
        conn->nc_SubState = HTTP_BODY;
        Http_ReadBody(conn);
        return;
    }
    case HTTP_CHUNK_END: {
        // The data of a chunk ends with its line end, nothing else: other
        // bytes mean the size was not the data's.
        bool empty = lb->lb_TextLength == 0;
        LineBuffer_ConsumeLine(lb);
        if (!empty) {
            ended_short(conn, "Server sent more data than the chunk size said");
            return;
        }
        conn->nc_SubState = HTTP_CHUNK_SIZE;
        return;
    }
    default: {
        bool last = !*line;  // the empty line ends the trailer
        conn->nc_HeaderBytes += lb->lb_LineLength;
        LineBuffer_ConsumeLine(lb);
        if (conn->nc_HeaderBytes > HTTP_HEADER_MAX) {
            ended_short(conn, "The server's trailer is longer than 256 KiB");
            return;
        }
        if (last)
            Http_Complete(conn);
        return;
    }
    }
}
