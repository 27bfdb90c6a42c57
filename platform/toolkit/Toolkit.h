#pragma once
// The maker's support library, built in: "zelmo_toolkit.library". Its
// operations are reachable two ways:
// - through the library's jump table by the vector offsets below
//   (OpenLibrary(TOOLKIT_LIBRARY_NAME, 0) after Toolkit_Install, then
//   Library_VectorAs<ToolkitOpenFileFunction>(base, TOOLKIT_VECTOR_OPENFILE));
// - as plain functions: BufferedFile.h, Digest.h, MimeType.h, MimeAction.h
//   and the Toolkit_ calls here.
//
// Threads: every call may come from any thread; the files, the digest and
// the MIME look-ups are used by the network server and the cache pruner
// too. The screen, the online state, the program name and the command
// sender are process-wide values under their own atomics or lock.

#include <string>

#include "platform/base/Types.h"
#include "platform/library/Library.h"
#include "platform/toolkit/BufferedFile.h"

constexpr const char *TOOLKIT_LIBRARY_NAME = "zelmo_toolkit.library";
constexpr UWORD TOOLKIT_LIBRARY_VERSION = 1;
constexpr UWORD TOOLKIT_LIBRARY_REVISION = 0;

// The interface version the session start accepts.
constexpr ULONG TOOLKIT_INTERFACE_VERSION = 1;

// Vector offsets of the library's operations.
constexpr LONG TOOLKIT_VECTOR_STARTSESSION = -30;
constexpr LONG TOOLKIT_VECTOR_ENDSESSION = -36;
constexpr LONG TOOLKIT_VECTOR_OPENLIBRARY = -42;
constexpr LONG TOOLKIT_VECTOR_OPENSYSTEMLIBRARY = -48;
constexpr LONG TOOLKIT_VECTOR_OPENFILE = -60;
constexpr LONG TOOLKIT_VECTOR_CLOSEFILE = -66;
constexpr LONG TOOLKIT_VECTOR_READ = -72;
constexpr LONG TOOLKIT_VECTOR_WRITE = -84;
constexpr LONG TOOLKIT_VECTOR_WRITEBYTE = -90;
constexpr LONG TOOLKIT_VECTOR_SEEK = -96;
constexpr LONG TOOLKIT_VECTOR_PRINTF = -108;
constexpr LONG TOOLKIT_VECTOR_READLINE = -126;
constexpr LONG TOOLKIT_VECTOR_DIGEST = -174;
constexpr LONG TOOLKIT_VECTOR_SETPROGRAMNAME = -252;
constexpr LONG TOOLKIT_VECTOR_SENDCOMMAND = -264;
constexpr LONG TOOLKIT_VECTOR_SCREEN = -312;
constexpr LONG TOOLKIT_VECTOR_MIMETYPE = -336;
constexpr LONG TOOLKIT_VECTOR_MIMEACTION = -342;
constexpr LONG TOOLKIT_VECTOR_ONLINE = -366;

// Indexes of the system libraries TOOLKIT_VECTOR_OPENSYSTEMLIBRARY opens.
constexpr LONG TOOLKIT_INDEX_ICON = 3;
constexpr LONG TOOLKIT_INDEX_IFFPARSE = 6;
constexpr LONG TOOLKIT_INDEX_DATATYPES = 8;
constexpr LONG TOOLKIT_INDEX_UNUSED = 9;
constexpr LONG TOOLKIT_INDEX_REXXSYSLIB = 10;

// Sends a scripting command; installed by the scripting port. Returns 1
// when the command was sent, 0 when not (no such port, ...).
typedef LONG (*ToolkitCommandSender)(CONST_STRPTR command, CONST_STRPTR port, CONST_STRPTR extension);

// The function types of the vectors, for Library_VectorAs.
typedef LONG (*ToolkitStartSessionFunction)(ULONG interfaceVersion, CONST_STRPTR versionText, IPTR *bases,
                                            APTR reserved);
typedef void (*ToolkitEndSessionFunction)(IPTR *bases);
typedef Library *(*ToolkitOpenLibraryFunction)(CONST_STRPTR name, ULONG version);
typedef Library *(*ToolkitOpenSystemLibraryFunction)(LONG index);
typedef BufferedFile *(*ToolkitOpenFileFunction)(CONST_STRPTR name, LONG mode, LONG bufferSize);
typedef BOOL (*ToolkitCloseFileFunction)(BufferedFile *file);
typedef LONG (*ToolkitReadFunction)(BufferedFile *file, APTR buffer, LONG count);
typedef LONG (*ToolkitWriteFunction)(BufferedFile *file, CONST_APTR buffer, LONG count);
typedef LONG (*ToolkitWriteByteFunction)(BufferedFile *file, LONG value);
typedef int64_t (*ToolkitSeekFunction)(BufferedFile *file, int64_t position, LONG mode);
typedef LONG (*ToolkitPrintfFunction)(BufferedFile *file, CONST_STRPTR format, const IPTR *argv);
typedef LONG (*ToolkitReadLineFunction)(BufferedFile *file, STRPTR buffer, LONG size);
typedef LONG (*ToolkitDigestFunction)(CONST_APTR buffer, size_t length, UBYTE *result);
typedef void (*ToolkitSetProgramNameFunction)(CONST_STRPTR name);
typedef LONG (*ToolkitSendCommandFunction)(CONST_STRPTR command, CONST_STRPTR port, CONST_STRPTR extension);
typedef APTR (*ToolkitScreenFunction)(APTR application);
typedef LONG (*ToolkitMimeTypeFunction)(CONST_STRPTR name, STRPTR buffer, APTR reserved1, APTR reserved2,
                                        APTR reserved3);
typedef LONG (*ToolkitMimeActionFunction)(CONST_STRPTR type, STRPTR drawer, STRPTR viewer, ULONG *action);
typedef LONG (*ToolkitOnlineFunction)(void);

// Registers the built-in library (and the stand-ins for the system
// libraries it opens by index) so OpenLibrary finds them. Safe to call more
// than once. TRUE when the library is registered.
BOOL Toolkit_Install(void);

// Session start (vector -30): interface version TOOLKIT_INTERFACE_VERSION,
// the program's version text, a record of four words that receives the
// graphics, utility, unused and layers bases (stand-ins: the program calls
// those interfaces directly). Returns 0 on success; 1 for another interface
// version or a NULL record (nothing written then).
LONG Toolkit_StartSession(ULONG interfaceVersion, CONST_STRPTR versionText, IPTR *bases, APTR reserved);
// Session end (vector -36) with the same record; NULL is accepted.
void Toolkit_EndSession(IPTR *bases);

// Vector -42: OpenLibrary by name and minimum version; NULL when none.
[[nodiscard]] Library *Toolkit_OpenLibrary(CONST_STRPTR name, ULONG version);
// Vector -48: a system library by index (TOOLKIT_INDEX_...); NULL for an
// unknown index. Closed with CloseLibrary.
[[nodiscard]] Library *Toolkit_OpenSystemLibrary(LONG index);

// Vector -252: keeps a copy of the program's name (NULL clears it).
void Toolkit_StoreProgramName(CONST_STRPTR name);
// The name last stored ("" before).
std::string Toolkit_GetProgramName();

// Vector -264: sends a scripting command to a port (its name or base name),
// with the file extension of its macros. Returns 1 when sent, 0 when not:
// until the scripting port installs its sender nothing is ever sent.
LONG Toolkit_SendCommand(CONST_STRPTR command, CONST_STRPTR port, CONST_STRPTR extension);
// Installs the sender (NULL removes it).
void Toolkit_SetCommandSender(ToolkitCommandSender sender);

// Vector -312: the screen requesters open on, whatever the application
// object; the value last given to Toolkit_SetScreen (NULL before).
APTR Toolkit_GetScreen(APTR application);
void Toolkit_SetScreen(APTR screen);

// Vector -336: the MIME type of a file name into buffer, which must hold
// MIMETYPE_MAX bytes; the three reserved pointers are ignored. 1 when a
// type was found and copied, else 0.
LONG Toolkit_GetMimeType(CONST_STRPTR name, STRPTR buffer, APTR reserved1, APTR reserved2, APTR reserved3);

// Vector -366: nonzero when the machine counts as online (1 at start).
LONG Toolkit_IsOnline(void);
void Toolkit_SetOnline(BOOL online);
