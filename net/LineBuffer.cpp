// The line buffer: lines cut at LF (a CR before it dropped) out of what the
// control or data socket delivers. See LineBuffer.h.

#include "net/LineBuffer.h"

#include <cerrno>
#include <cstring>

#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Pool.h"

namespace {

constexpr ULONG kReadableBits = LINEBUFFER_CONTROL_READABLE | LINEBUFFER_DATA_READABLE;

LONG socket_read(APTR, LONG socket, UBYTE *buffer, LONG length)
{
    return bsdsocket::recv(socket, buffer, length, 0);
}

LONG socket_pending(APTR, LONG socket)
{
    LONG pending = 0;
    return IoctlSocket(socket, FIONREAD, reinterpret_cast<char *>(&pending)) == 0 ? pending : 0;
}

void set_interest(LineBuffer *lb, ULONG bit)
{
    if (lb->lb_Interest)
        *lb->lb_Interest = (*lb->lb_Interest & ~kReadableBits) | bit;
}

ULONG mode_bit(LONG mode)
{
    return mode == LINEBUFFER_CONTROL ? LINEBUFFER_CONTROL_READABLE
           : mode == LINEBUFFER_DATA  ? LINEBUFFER_DATA_READABLE
                                      : 0;
}

bool allocate(LineBuffer *lb)
{
    if (lb->lb_Buffer)
        return true;
    lb->lb_Buffer = static_cast<STRPTR>(AllocPooled(lb->lb_Pool, LINEBUFFER_INITIAL_SIZE));
    if (!lb->lb_Buffer)
        return false;
    lb->lb_Size = LINEBUFFER_INITIAL_SIZE;
    return true;
}

void clear(LineBuffer *lb)
{
    lb->lb_Fill = 0;
    lb->lb_LineLength = 0;
    lb->lb_Scanned = 0;
    lb->lb_Buffer[0] = 0;
}

// Doubles the buffer (at most to the longest line plus its zero byte).
bool grow(LineBuffer *lb)
{
    ULONG limit = LINEBUFFER_MAX_LINE + 1;
    if (lb->lb_Size >= limit)
        return false;
    ULONG size = lb->lb_Size > limit / 2 ? limit : lb->lb_Size * 2;
    auto *bigger = static_cast<STRPTR>(AllocPooled(lb->lb_Pool, size));
    if (!bigger)
        return false;
    memcpy(bigger, lb->lb_Buffer, lb->lb_Fill + 1);
    FreePooled(lb->lb_Pool, lb->lb_Buffer, lb->lb_Size);
    lb->lb_Buffer = bigger;
    lb->lb_Size = size;
    return true;
}

// Outcome of one fill from the socket.
enum class Fill { Bytes, Nothing, Ended };

// Reads into the free room: the control socket as long as it reports more
// pending, the data socket once. An end sets lb_Error (the errno left by an
// earlier call would tell nothing about a close).
Fill fill_from_socket(LineBuffer *lb, LONG socket, bool control)
{
    LineBufferRead read = lb->lb_Read ? lb->lb_Read : socket_read;
    LineBufferPending pending = lb->lb_Pending ? lb->lb_Pending : socket_pending;
    ULONG total = 0;
    for (;;) {
        ULONG room = lb->lb_Size - 1 - lb->lb_Fill - total;
        if (room == 0)
            break;
        LONG got = read(lb->lb_UserData, socket, reinterpret_cast<UBYTE *>(lb->lb_Buffer) + lb->lb_Fill + total,
                        LONG(room));
        if (got > 0) {
            total += ULONG(got);
        } else if (got == 0) {
            if (total == 0) {
                lb->lb_Error = ECONNRESET;
                return Fill::Ended;
            }
            break;
        } else {
            LONG error = Errno();
            bool transient = error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
            if (total == 0) {
                if (transient)
                    return Fill::Nothing;
                lb->lb_Error = error ? error : ECONNRESET;
                return Fill::Ended;
            }
            break;
        }
        if (!control || pending(lb->lb_UserData, socket) <= 0)
            break;
    }
    lb->lb_Fill += total;
    lb->lb_Buffer[lb->lb_Fill] = 0;
    return Fill::Bytes;
}

// Cuts the first line out of the held bytes when there is one.
STRPTR take_line(LineBuffer *lb)
{
    ULONG from = lb->lb_Scanned < lb->lb_Fill ? lb->lb_Scanned : lb->lb_Fill;
    auto *lf = static_cast<char *>(memchr(lb->lb_Buffer + from, '\n', lb->lb_Fill - from));
    if (!lf) {
        lb->lb_Scanned = lb->lb_Fill;
        return nullptr;
    }
    ULONG length = ULONG(lf - lb->lb_Buffer) + 1;
    *lf = 0;
    lb->lb_TextLength = length - 1;
    if (length >= 2 && lb->lb_Buffer[length - 2] == '\r') {
        lb->lb_Buffer[length - 2] = 0;
        lb->lb_TextLength--;
    }
    lb->lb_LineLength = length;
    lb->lb_Scanned = length;
    lb->lb_State = LINEBUFFER_LINE;
    return lb->lb_Buffer;
}

}  // namespace

STRPTR LineBuffer_Init(LineBuffer *lb)
{
    if (!lb || !allocate(lb))
        return nullptr;
    clear(lb);
    lb->lb_Mode = LINEBUFFER_CONTROL;
    lb->lb_State = LINEBUFFER_MORE;
    lb->lb_Error = 0;
    set_interest(lb, LINEBUFFER_CONTROL_READABLE);
    return lb->lb_Buffer;
}

BOOL LineBuffer_InitData(LineBuffer *lb)
{
    if (!lb || !allocate(lb))
        return FALSE;
    clear(lb);
    lb->lb_Mode = LINEBUFFER_DATA;
    lb->lb_State = LINEBUFFER_MORE;
    lb->lb_Error = 0;
    set_interest(lb, LINEBUFFER_DATA_READABLE);
    return TRUE;
}

void LineBuffer_Stop(LineBuffer *lb)
{
    if (!lb)
        return;
    lb->lb_Mode = LINEBUFFER_OFF;
    set_interest(lb, 0);
}

void LineBuffer_Terminate(LineBuffer *lb)
{
    if (!lb)
        return;
    if (lb->lb_Buffer)
        lb->lb_Buffer[lb->lb_Fill] = 0;
    lb->lb_Mode = LINEBUFFER_CONTROL;
    set_interest(lb, LINEBUFFER_CONTROL_READABLE);
}

STRPTR LineBuffer_ReadLine(LineBuffer *lb)
{
    if (!lb || !lb->lb_Buffer) {
        if (lb)
            lb->lb_State = LINEBUFFER_MORE;
        return nullptr;
    }
    for (;;) {
        if (STRPTR line = take_line(lb))
            return line;
        ULONG bit = mode_bit(lb->lb_Mode);
        if (!bit || !lb->lb_Ready || !(*lb->lb_Ready & bit)) {
            lb->lb_State = LINEBUFFER_MORE;
            return nullptr;
        }
        bool control = lb->lb_Mode == LINEBUFFER_CONTROL;
        LONG socket = control ? lb->lb_ControlSocket : lb->lb_DataSocket;
        // A full buffer without a line feed grows; a line past the limit
        // fails the link rather than being cut.
        if (lb->lb_Fill + 1 >= lb->lb_Size && !grow(lb)) {
            lb->lb_Error = lb->lb_Size >= LINEBUFFER_MAX_LINE + 1 ? EMSGSIZE : ENOMEM;
            lb->lb_State = LINEBUFFER_ENDED;
            return nullptr;
        }
        switch (fill_from_socket(lb, socket, control)) {
        case Fill::Ended:
            lb->lb_State = LINEBUFFER_ENDED;
            return nullptr;
        case Fill::Nothing:
            *lb->lb_Ready &= ~bit;
            lb->lb_State = LINEBUFFER_MORE;
            return nullptr;
        case Fill::Bytes:
            // The ready bit stays only when the buffer filled up and the
            // socket still holds bytes, so a long line is read on at once.
            LineBufferPending pending = lb->lb_Pending ? lb->lb_Pending : socket_pending;
            if (lb->lb_Fill + 1 < lb->lb_Size || pending(lb->lb_UserData, socket) <= 0)
                *lb->lb_Ready &= ~bit;
            break;
        }
    }
}

void LineBuffer_Consume(LineBuffer *lb, ULONG n)
{
    if (!lb || !lb->lb_Buffer || n > lb->lb_Fill)
        return;
    memmove(lb->lb_Buffer, lb->lb_Buffer + n, lb->lb_Fill - n);
    lb->lb_Fill -= n;
    lb->lb_Buffer[lb->lb_Fill] = 0;
    lb->lb_LineLength -= lb->lb_LineLength < n ? lb->lb_LineLength : n;
    lb->lb_Scanned = lb->lb_Scanned > n ? lb->lb_Scanned - n : 0;
}

void LineBuffer_ConsumeLine(LineBuffer *lb)
{
    if (lb)
        LineBuffer_Consume(lb, lb->lb_LineLength);
}

void LineBuffer_Free(LineBuffer *lb)
{
    if (!lb || !lb->lb_Buffer)
        return;
    FreePooled(lb->lb_Pool, lb->lb_Buffer, lb->lb_Size);
    lb->lb_Buffer = nullptr;
    lb->lb_Size = 0;
    lb->lb_Fill = 0;
    lb->lb_LineLength = 0;
    lb->lb_Scanned = 0;
}
