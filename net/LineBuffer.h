#pragma once
// The line buffer of a connection: protocol lines (HTTP status and header
// lines, chunk sizes, FTP replies and listings) read from the connection's
// control or data socket. The buffer starts at 2048 bytes from the
// connection's pool and grows for a longer line, up to LINEBUFFER_MAX_LINE;
// a line longer than that fails the link (line state -1), it is never cut.
//
// The record is part of the connection. The connection sets lb_Pool, the
// sockets and the two words it shares with the server's wait: lb_Interest
// (what the wait should watch) and lb_Ready (what the last wait reported);
// the buffer sets and clears only the LINEBUFFER_ bits in them.
//
// Threads: the network server only (the task that owns the connection).

#include "platform/base/Types.h"

// The read-interest and ready bits the buffer uses in the connection's
// words (the connection's other bits are left alone).
constexpr ULONG LINEBUFFER_CONTROL_READABLE = 0x01;
constexpr ULONG LINEBUFFER_DATA_READABLE = 0x02;

// Line modes.
constexpr LONG LINEBUFFER_OFF = 0;
constexpr LONG LINEBUFFER_CONTROL = 1;
constexpr LONG LINEBUFFER_DATA = 2;

// Line states.
constexpr LONG LINEBUFFER_LINE = 1;     // a line was returned
constexpr LONG LINEBUFFER_MORE = 0;     // no complete line yet
constexpr LONG LINEBUFFER_ENDED = -1;   // the link ended or failed (or a line was too long)

constexpr ULONG LINEBUFFER_INITIAL_SIZE = 2048;
// The longest line taken, line feed included.
constexpr ULONG LINEBUFFER_MAX_LINE = 1024 * 1024;

// Reads up to length bytes from the socket: the count, 0 at the end of the
// link, -1 on an error (Errno() EAGAIN/EWOULDBLOCK/EINTR: nothing there now).
using LineBufferRead = LONG (*)(APTR userData, LONG socket, UBYTE *buffer, LONG length);
// The bytes that can be read from the socket without waiting (0 when none
// or unknown).
using LineBufferPending = LONG (*)(APTR userData, LONG socket);

struct LineBuffer {
    // Set by the connection.
    APTR lb_Pool = nullptr;            // the connection's pool
    LONG lb_ControlSocket = -1;
    LONG lb_DataSocket = -1;
    ULONG *lb_Interest = nullptr;      // the connection's interest word
    ULONG *lb_Ready = nullptr;         // the connection's ready word
    LineBufferRead lb_Read = nullptr;        // NULL: recv
    LineBufferPending lb_Pending = nullptr;  // NULL: FIONREAD
    APTR lb_UserData = nullptr;        // for lb_Read / lb_Pending (a TLS link)

    // The buffer's own.
    STRPTR lb_Buffer = nullptr;  // lb_Size bytes from lb_Pool; lb_Fill bytes held, then a zero byte
    ULONG lb_Size = 0;
    ULONG lb_Fill = 0;
    ULONG lb_LineLength = 0;     // the line returned last, line feed included
    ULONG lb_TextLength = 0;     // the same without its line end (a NUL inside makes strlen shorter)
    ULONG lb_Scanned = 0;        // bytes known to hold no line feed after the last line
    LONG lb_Mode = LINEBUFFER_OFF;
    LONG lb_State = LINEBUFFER_MORE;
    // Why the state became ENDED: the socket's error number, ECONNRESET when
    // the peer closed the link, EMSGSIZE for a line past the limit, ENOMEM
    // when the buffer could not grow; 0 before.
    LONG lb_Error = 0;
};

// Allocates the buffer when missing, empties it; control mode; interest:
// control socket readable. Returns the buffer, NULL when it cannot be
// allocated (then nothing else changed).
[[nodiscard]] STRPTR LineBuffer_Init(LineBuffer *lb);

// Empties the buffer (allocating it when missing); data mode; interest:
// data socket readable. FALSE when it cannot be allocated.
BOOL LineBuffer_InitData(LineBuffer *lb);

// Mode off; neither socket is watched for the buffer any more.
void LineBuffer_Stop(LineBuffer *lb);

// A zero byte behind the bytes held; control mode; interest: control
// socket readable.
void LineBuffer_Terminate(LineBuffer *lb);

// The next complete line (the buffer start, its LF and a CR before it
// replaced by zero bytes), or NULL with lb_State telling why (MORE: wait for
// the socket; ENDED: link closed, failed or line too long, lb_Error says which). The line stays
// in the buffer until consumed. Reads only when the mode's socket is
// reported ready in *lb_Ready.
[[nodiscard]] STRPTR LineBuffer_ReadLine(LineBuffer *lb);

// Drops n bytes from the front; ignored when n exceeds the bytes held.
void LineBuffer_Consume(LineBuffer *lb, ULONG n);

// Drops the line returned last.
void LineBuffer_ConsumeLine(LineBuffer *lb);

// Gives the buffer back to the pool (before the pool goes).
void LineBuffer_Free(LineBuffer *lb);
