#pragma once
// IFF streams: reading and writing FORM, LIST, CAT and PROP groups and their
// chunks over a dos file (InitIFFasDOS) or a clipboard unit (InitIFFasClip,
// Clipboard.h).
//
// Reading: OpenIFF(IFFF_READ), declare chunks of interest (StopChunk,
// PropChunk, StopOnExit), then ParseIFF. Every size in the stream is checked
// against its container and against what the stream really holds: a
// truncated or lying file ends with IFFERR_MANGLED (or IFFERR_SYNTAX /
// IFFERR_NOTIFF), never with a read past the data.
//
// Writing: OpenIFF(IFFF_WRITE), PushChunk / WriteChunkBytes / PopChunk.
// A top-level chunk is built in memory and reaches the stream when it is
// popped, with every size filled in and odd chunks padded; so sizes may be
// IFFSIZE_UNKNOWN on any stream, and nothing half-written reaches it.
//
// One handle belongs to one thread at a time; handles do not share state.

#include "platform/base/Types.h"

constexpr ULONG MAKE_ID(char a, char b, char c, char d)
{
    return ULONG(UBYTE(a)) << 24 | ULONG(UBYTE(b)) << 16 | ULONG(UBYTE(c)) << 8 | ULONG(UBYTE(d));
}

constexpr ULONG ID_FORM = MAKE_ID('F', 'O', 'R', 'M');
constexpr ULONG ID_LIST = MAKE_ID('L', 'I', 'S', 'T');
constexpr ULONG ID_CAT = MAKE_ID('C', 'A', 'T', ' ');
constexpr ULONG ID_PROP = MAKE_ID('P', 'R', 'O', 'P');
constexpr ULONG ID_FTXT = MAKE_ID('F', 'T', 'X', 'T');
constexpr ULONG ID_CHRS = MAKE_ID('C', 'H', 'R', 'S');

// OpenIFF modes.
constexpr LONG IFFF_READ = 0x4901;
constexpr LONG IFFF_WRITE = 0x4902;

// ParseIFF controls: SCAN runs to the next stop (a stop chunk entered, a
// stop-on-exit chunk left, or the end); STEP returns at every chunk entered
// (0) and left (IFFERR_EOC); RAWSTEP is STEP without property and stop
// handling.
constexpr LONG IFFPARSE_SCAN = 0x4911;
constexpr LONG IFFPARSE_STEP = 0x4912;
constexpr LONG IFFPARSE_RAWSTEP = 0x4913;

// PushChunk size when it is known only at PopChunk.
constexpr LONG IFFSIZE_UNKNOWN = -0x4920;

// Results (0 is success).
constexpr LONG IFFERR_EOF = -401;      // the stream's top-level chunk has ended, or it is empty
constexpr LONG IFFERR_EOC = -402;      // a chunk has just been left (STEP, or a stop-on-exit)
constexpr LONG IFFERR_NOSCOPE = -403;  // no chunk is open where one is needed
constexpr LONG IFFERR_NOMEM = -404;
constexpr LONG IFFERR_READ = -405;     // the stream reported an error
constexpr LONG IFFERR_WRITE = -406;
constexpr LONG IFFERR_MANGLED = -408;  // a size does not fit its container or the data ends early
constexpr LONG IFFERR_SYNTAX = -409;   // a bad chunk id or a chunk where none may be
constexpr LONG IFFERR_NOTIFF = -410;   // the stream does not start with FORM, LIST or CAT
constexpr LONG IFFERR_NOHOOK = -411;   // the handle has no stream, or is in the wrong mode

// One open chunk. For a group, cn_ID is FORM/LIST/CAT/PROP and cn_Type its
// type; for a data chunk, cn_Type is the type of the group it lies in.
// cn_Scan counts the bytes of the chunk read or written so far (a group's
// type counts).
struct ContextNode {
    ULONG cn_ID;
    ULONG cn_Type;
    LONG cn_Size;
    LONG cn_Scan;
};

// A property chunk's contents, owned by the handle; valid while its group is
// open (until the parse leaves the group, or CloseIFF).
struct StoredProperty {
    LONG sp_Size;
    APTR sp_Data;
};

struct IFFHandlePrivate;

struct IFFHandle {
    IPTR iff_Stream;  // the dos file (BPTR) or the ClipboardHandle *, set by the caller
    ULONG iff_Flags;  // the open mode, 0 when closed
    LONG iff_Depth;   // number of open chunks
    IFFHandlePrivate *iff_Private;
};

// A new handle, or NULL when memory is short. Free it with FreeIFF.
[[nodiscard]] IFFHandle *AllocIFF();
// Closes (when open) and frees the handle; NULL is allowed. The stream
// itself (file, clipboard) stays the caller's.
void FreeIFF(IFFHandle *iff);

// The handle's stream is the dos file in iff_Stream (Read and Write on it).
void InitIFFasDOS(IFFHandle *iff);
// The handle's stream is the ClipboardHandle * in iff_Stream (Clipboard.h).
void InitIFFasClip(IFFHandle *iff);

// 0, or IFFERR_NOHOOK without a stream, IFFERR_NOMEM.
[[nodiscard]] LONG OpenIFF(IFFHandle *iff, LONG rwMode);
// Ends the session; chunks still open in write mode are dropped unwritten.
// The handle can be opened again; declared chunks are forgotten.
void CloseIFF(IFFHandle *iff);

// See IFFPARSE_*. 0 when a chunk was entered; IFFERR_EOC, IFFERR_EOF or an error.
LONG ParseIFF(IFFHandle *iff, LONG control);

// Declarations for reading (0 or IFFERR_NOMEM). type is the group type the
// chunk lies in; for StopOnExit of a group, id is the group id (FORM).
LONG StopChunk(IFFHandle *iff, ULONG type, ULONG id);
LONG PropChunk(IFFHandle *iff, ULONG type, ULONG id);
LONG StopOnExit(IFFHandle *iff, ULONG type, ULONG id);

// The property of that type and id in the innermost open group that holds
// one, or NULL.
StoredProperty *FindProp(IFFHandle *iff, ULONG type, ULONG id);

// The innermost open chunk, or NULL.
ContextNode *CurrentChunk(IFFHandle *iff);

// Reads up to n bytes of the current data chunk; the count read (0 at its
// end) or an error.
LONG ReadChunkBytes(IFFHandle *iff, APTR buffer, LONG n);

// Opens a chunk for writing. type is the group type for FORM/LIST/CAT/PROP;
// 0 for a data chunk (it takes its group's). size is the byte count the
// chunk will hold (a group's includes its type) or IFFSIZE_UNKNOWN.
LONG PushChunk(IFFHandle *iff, ULONG type, ULONG id, LONG size);
// n bytes into the current chunk: n, or an error (nothing written).
LONG WriteChunkBytes(IFFHandle *iff, CONST_APTR buffer, LONG n);
// Closes the current chunk (its size filled in, an odd one padded); the
// top-level chunk then goes to the stream. 0 or an error.
LONG PopChunk(IFFHandle *iff);
