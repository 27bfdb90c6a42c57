// The session with the support library.

#include "core/Toolkit.h"

#include <array>

#include "platform/exec/Memory.h"
#include "platform/intuition/Intuition.h"
#include "platform/toolkit/Toolkit.h"

namespace {

// Where the support library is looked for, in this order.
constexpr CONST_STRPTR LIBRARY_PLACES[] = {
    "zelmo_toolkit.library",
    "LIBS/zelmo_toolkit.library",
    "/LIBS/zelmo_toolkit.library",
};

// Asking for this much makes the system give back what it can spare.
constexpr IPTR FLUSH_REQUEST_SIZE = 0x0fffffff;

// Pairs the number handed to the support library's opener with the base it answered; a null base
// means the entry still has to be opened.
struct IndexedBase {
    LONG index;
    Library *base;
};

// True only when Toolkit_Open opened intuition itself, so that Toolkit_Close leaves an intuition
// that was already open alone.
bool g_openedIntuition = false;
bool g_sessionStarted = false;
Library *g_toolkit = nullptr;
std::array<IPTR, TOOLKIT_BASE_COUNT> g_bases{};
// In the order they are opened.
std::array<IndexedBase, 5> g_indexed{{
    {TOOLKIT_INDEX_DATATYPES, nullptr},
    {TOOLKIT_INDEX_UNUSED, nullptr},
    {TOOLKIT_INDEX_ICON, nullptr},
    {TOOLKIT_INDEX_IFFPARSE, nullptr},
    {TOOLKIT_INDEX_REXXSYSLIB, nullptr},
}};

Library *open_support_library()
{
    for (CONST_STRPTR place : LIBRARY_PLACES)
        if (Library *library = OpenLibrary(place, 0))
            return library;
    return nullptr;
}

}  // namespace

BOOL Toolkit_Open()
{
    // A repeated call starts nothing: it answers how the first one ended. After a failure past
    // this library's opening it stays FALSE until Toolkit_Close clears g_toolkit.
    if (g_toolkit)
        return g_sessionStarted ? TRUE : FALSE;
    if (!Intuition_IsOpen()) {
        if (!Intuition_Open())
            return FALSE;
        g_openedIntuition = true;
    }
    (void)Toolkit_Install();
    g_toolkit = open_support_library();
    if (!g_toolkit) {
        // The block is never used, so a granted one goes straight back; the places are tried again
        // whether or not it was granted.
        if (APTR block = AllocVec(FLUSH_REQUEST_SIZE, MEMF_ANY))
            FreeVec(block);
        g_toolkit = open_support_library();
    }
    if (!g_toolkit)
        return FALSE;
    if (!Toolkit_OpenLibraries())
        return FALSE;
    auto start = Library_VectorAs<ToolkitStartSessionFunction>(g_toolkit, TOOLKIT_VECTOR_STARTSESSION);
    std::array<IPTR, TOOLKIT_BASE_COUNT> record{};
    // The start call counts as successful only when it answers 0. It fills a local record, so a
    // failed start leaves g_bases all zero.
    if (!start || start(TOOLKIT_INTERFACE_VERSION, TOOLKIT_PROGRAM_VERSION, record.data(), nullptr) != 0)
        return FALSE;
    g_bases = record;
    g_sessionStarted = true;
    return TRUE;
}

void Toolkit_Close()
{
    // The end call is reached through the library's own vector, so it has to come before
    // CloseLibrary.
    if (g_toolkit) {
        if (g_sessionStarted) {
            // The same record, in the same order, goes back.
            auto end = Library_VectorAs<ToolkitEndSessionFunction>(g_toolkit, TOOLKIT_VECTOR_ENDSESSION);
            std::array<IPTR, TOOLKIT_BASE_COUNT> record = g_bases;
            if (end)
                end(record.data());
            g_sessionStarted = false;
            g_bases.fill(0);
        }
        CloseLibrary(g_toolkit);
        g_toolkit = nullptr;
    }
    Toolkit_CloseLibraries();
    if (g_openedIntuition) {
        Intuition_Close();
        g_openedIntuition = false;
    }
}

BOOL Toolkit_OpenLibraries()
{
    auto open = Library_VectorAs<ToolkitOpenSystemLibraryFunction>(g_toolkit, TOOLKIT_VECTOR_OPENSYSTEMLIBRARY);
    if (!open)
        return FALSE;
    for (IndexedBase &library : g_indexed) {
        // Entries that already have a base are skipped, so a call after a partial failure goes on
        // with the missing ones.
        if (!library.base)
            library.base = open(library.index);
        if (!library.base)
            return FALSE;
    }
    return TRUE;
}

void Toolkit_CloseLibraries()
{
    for (IndexedBase &library : g_indexed) {
        CloseLibrary(library.base);
        library.base = nullptr;
    }
}

void Toolkit_SetProgramName()
{
    auto set = Library_VectorAs<ToolkitSetProgramNameFunction>(g_toolkit, TOOLKIT_VECTOR_SETPROGRAMNAME);
    if (set)
        set(TOOLKIT_PROGRAM_NAME);
}

Library *Toolkit_Base()
{
    // g_toolkit is set before the session starts, so the flag decides and not the pointer.
    return g_sessionStarted ? g_toolkit : nullptr;
}

IPTR Toolkit_SessionBase(ULONG index)
{
    return g_sessionStarted && index < TOOLKIT_BASE_COUNT ? g_bases[index] : 0;
}
