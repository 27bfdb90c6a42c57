#pragma once
// Opening libraries: our built-in substitutes by name, and shared objects
// (plug-ins) by path. Every library has a jump table; callers reach its
// functions by the negative vector offsets -30, -36, -42, ... (step 6), so
// plug-in code and its callers keep the numbering they were written with.
//
// Everything here is C ABI (plain structs, extern "C"), since the tables
// cross into shared objects.
//
// Threads: any thread may call every function; one lock guards the
// registry and the open counts. A table's functions are called without it.

#include "platform/base/Types.h"

extern "C" {

// One entry of a jump table. Callers cast it to the function's real type
// (Library_VectorAs below does that).
typedef void (*LibraryFunction)(void);

// The first vector offset and the distance between two vectors.
#define LIBRARY_FIRST_VECTOR (-30)
#define LIBRARY_VECTOR_STEP 6

// An open library. The record belongs to the registry: callers only read it,
// and only between their OpenLibrary and CloseLibrary.
struct Library {
    CONST_STRPTR name;               // registered name, or the file name of a shared object
    UWORD version;
    UWORD revision;
    LONG openCount;                  // opens not yet closed (read under the registry lock)
    ULONG vectorCount;               // slots in vectors[]
    const LibraryFunction *vectors;  // slot 0 is offset -30, slot 1 offset -36, ...
};

// What a shared object hands over. The object exports one function,
//     extern "C" const struct LibraryTable *TrevaneLibrary_Init(void);
// (LIBRARY_ENTRY_SYMBOL) which returns a table that stays valid until the
// object is unloaded. A NULL answer or another abiVersion refuses the load.
#define LIBRARY_ENTRY_SYMBOL "TrevaneLibrary_Init"
#define LIBRARY_ABI_VERSION 1

struct LibraryTable {
    ULONG abiVersion;                // LIBRARY_ABI_VERSION
    CONST_STRPTR name;               // the library's own name, or NULL (then the file name)
    UWORD version;
    UWORD revision;
    ULONG vectorCount;
    const LibraryFunction *vectors;  // slot 0 is offset -30
};

typedef const struct LibraryTable *(*LibraryInitFunction)(void);

// Registers a built-in library under a name (compared ignoring Latin-1
// case). The name is copied; the vectors array must stay valid for the rest
// of the run (a static table). Returns the library, or NULL when the name is
// empty, contains ":" or "/" (those are paths), or is already registered.
[[nodiscard]] struct Library *Library_RegisterBuiltin(CONST_STRPTR name, UWORD version, UWORD revision,
                                                      const LibraryFunction *vectors, ULONG vectorCount);

// Opens a library of at least the given version (0: any).
// - A name with ":" or "/" is a path: it is resolved as dos paths are
//   (assigns such as PROGDIR:), must be a regular file, and is loaded with
//   dlopen; opening the same file again shares the load.
// - Any other name is looked up among the built-in libraries.
// Returns the library, or NULL; then Library_ErrorText tells why and IoErr
// holds a dos error code.
[[nodiscard]] struct Library *OpenLibrary(CONST_STRPTR name, ULONG version);

// Closes one open. A shared object is unloaded when its last open closes;
// built-in libraries stay registered. NULL is ignored.
void CloseLibrary(struct Library *library);

// The function at a vector offset (-30, -36, ...), or NULL when the library
// is NULL, the offset is not a vector offset, or the table has no such slot.
LibraryFunction Library_Vector(const struct Library *library, LONG offset);

// Why the calling thread's last failed OpenLibrary failed (dlopen's own text
// for a shared object that would not load). The text belongs to the calling
// thread and stays valid until its next OpenLibrary. "" when none failed.
CONST_STRPTR Library_ErrorText(void);

}  // extern "C"

// The function at a vector offset as its real type, e.g.
//     auto query = Library_VectorAs<TagItem *(*)()>(lib, -30);
// NULL as Library_Vector.
template <typename Function>
inline Function Library_VectorAs(const Library *library, LONG offset)
{
    return reinterpret_cast<Function>(Library_Vector(library, offset));
}
