#include "platform/toolkit/Toolkit.h"

#include <atomic>
#include <mutex>

#include "platform/toolkit/Digest.h"
#include "platform/toolkit/MimeAction.h"
#include "platform/toolkit/MimeType.h"

namespace {

// With a vector step of 6, offset -30 gives slot 0 and -366 gives slot 56; the five positions
// before -30 have no slot here.
constexpr size_t slot_of(LONG offset)
{
    return static_cast<size_t>(-offset / LIBRARY_VECTOR_STEP - 5);
}

// The cast drops the signature, so a caller must cast back to the exact type before calling. A
// changed function needs its typedef in the header changed with it.
template <typename Function>
LibraryFunction as_vector(Function function)
{
    return reinterpret_cast<LibraryFunction>(function);
}

// Sized by the lowest offset in use. A vector further down must take its place here, or put()
// would write past the array.
constexpr size_t vector_count = slot_of(TOOLKIT_VECTOR_ONLINE) + 1;

struct VectorTable {
    // Offsets without an operation, such as -54, keep a NULL slot.
    LibraryFunction slots[vector_count] = {};

    constexpr void put(LONG offset, LibraryFunction function) { slots[slot_of(offset)] = function; }
};

const VectorTable &vectors()
{
    // Built once and kept until the program ends, so the slots address given to the library
    // registration stays valid.
    static const VectorTable table = [] {
        VectorTable t;
        t.put(TOOLKIT_VECTOR_STARTSESSION, as_vector(&Toolkit_StartSession));
        t.put(TOOLKIT_VECTOR_ENDSESSION, as_vector(&Toolkit_EndSession));
        t.put(TOOLKIT_VECTOR_OPENLIBRARY, as_vector(&Toolkit_OpenLibrary));
        t.put(TOOLKIT_VECTOR_OPENSYSTEMLIBRARY, as_vector(&Toolkit_OpenSystemLibrary));
        t.put(TOOLKIT_VECTOR_OPENFILE, as_vector(&BufferedFile_Open));
        t.put(TOOLKIT_VECTOR_CLOSEFILE, as_vector(&BufferedFile_Close));
        t.put(TOOLKIT_VECTOR_READ, as_vector(&BufferedFile_Read));
        t.put(TOOLKIT_VECTOR_WRITE, as_vector(&BufferedFile_Write));
        t.put(TOOLKIT_VECTOR_WRITEBYTE, as_vector(&BufferedFile_WriteByte));
        t.put(TOOLKIT_VECTOR_SEEK, as_vector(&BufferedFile_Seek));
        t.put(TOOLKIT_VECTOR_PRINTF, as_vector(&BufferedFile_VPrintf));
        t.put(TOOLKIT_VECTOR_READLINE, as_vector(&BufferedFile_ReadLine));
        t.put(TOOLKIT_VECTOR_DIGEST, as_vector(&Digest_Compute));
        t.put(TOOLKIT_VECTOR_SETPROGRAMNAME, as_vector(&Toolkit_StoreProgramName));
        t.put(TOOLKIT_VECTOR_SENDCOMMAND, as_vector(&Toolkit_SendCommand));
        t.put(TOOLKIT_VECTOR_SCREEN, as_vector(&Toolkit_GetScreen));
        t.put(TOOLKIT_VECTOR_MIMETYPE, as_vector(&Toolkit_GetMimeType));
        t.put(TOOLKIT_VECTOR_MIMEACTION, as_vector(&MimeAction_Get));
        t.put(TOOLKIT_VECTOR_ONLINE, as_vector(&Toolkit_IsOnline));
        return t;
    }();
    return table;
}

// The system libraries opened by index. On this system they have no
// functions the program reaches through them; empty stand-ins are
// registered unless a real substitute registered the name first.
struct IndexedLibrary {
    LONG index;
    const char *name;
};

constexpr IndexedLibrary indexed_libraries[] = {
    {TOOLKIT_INDEX_ICON, "icon.library"},
    {TOOLKIT_INDEX_IFFPARSE, "iffparse.library"},
    {TOOLKIT_INDEX_DATATYPES, "datatypes.library"},
    {TOOLKIT_INDEX_UNUSED, "toolkit_index9.library"},
    {TOOLKIT_INDEX_REXXSYSLIB, "rexxsyslib.library"},
};

// The four bases a session hands back: graphics, utility, unused, layers.
// Nothing calls through them here, so they are tokens of ours, never
// registered and never closed.
Library session_bases[4] = {
    {"graphics.library", 1, 0, 0, 0, nullptr},
    {"utility.library", 1, 0, 0, 0, nullptr},
    {"toolkit_unused.library", 1, 0, 0, 0, nullptr},
    {"layers.library", 1, 0, 0, 0, nullptr},
};

// A string cannot be replaced atomically, so readers and writers share this lock.
struct ProgramName {
    std::mutex lock;
    std::string name;
};

ProgramName &program_name()
{
    static ProgramName instance;
    return instance;
}

// Each of these is a single pointer or flag that is read and set on its own, so no common lock is
// needed.
std::atomic<ToolkitCommandSender> command_sender{nullptr};
std::atomic<APTR> application_screen{nullptr};
std::atomic<bool> online{true};

}  // namespace

BOOL Toolkit_Install(void)
{
    // The registration runs once, even with several threads calling; later calls return the stored
    // result, also when it was FALSE.
    static const BOOL installed = [] {
        for (const IndexedLibrary &library : indexed_libraries)
            (void)Library_RegisterBuiltin(library.name, 1, 0, nullptr, 0);
        Library *toolkit = Library_RegisterBuiltin(TOOLKIT_LIBRARY_NAME, TOOLKIT_LIBRARY_VERSION,
                                                   TOOLKIT_LIBRARY_REVISION, vectors().slots, vector_count);
        return toolkit ? TRUE : FALSE;
    }();
    return installed;
}

LONG Toolkit_StartSession(ULONG interfaceVersion, CONST_STRPTR versionText, IPTR *bases, APTR reserved)
{
    if (interfaceVersion != TOOLKIT_INTERFACE_VERSION || !bases)
        return 1;
    // These are addresses of static objects, the same for every session, so sessions may overlap
    // or end in any order.
    for (size_t i = 0; i < 4; i++)
        bases[i] = reinterpret_cast<IPTR>(&session_bases[i]);
    return 0;
}

void Toolkit_EndSession(IPTR *bases)
{
    // The bases are tokens; nothing to release.
}

Library *Toolkit_OpenLibrary(CONST_STRPTR name, ULONG version)
{
    return OpenLibrary(name, version);
}

Library *Toolkit_OpenSystemLibrary(LONG index)
{
    for (const IndexedLibrary &library : indexed_libraries) {
        // Version 0 asks for no minimum, so a substitute of any version will do.
        if (library.index == index)
            return OpenLibrary(library.name, 0);
    }
    return nullptr;
}

void Toolkit_StoreProgramName(CONST_STRPTR name)
{
    ProgramName &stored = program_name();
    std::lock_guard<std::mutex> guard(stored.lock);
    // A std::string must not be assigned a NULL pointer, hence the empty text.
    stored.name = name ? name : "";
}

std::string Toolkit_GetProgramName()
{
    ProgramName &stored = program_name();
    std::lock_guard<std::mutex> guard(stored.lock);
    return stored.name;
}

LONG Toolkit_SendCommand(CONST_STRPTR command, CONST_STRPTR port, CONST_STRPTR extension)
{
    // Loaded once, so the pointer tested is the pointer called even if the sender is removed in
    // between. A call already under way may therefore outlast its removal.
    ToolkitCommandSender sender = command_sender.load();
    if (!sender || !command || !port)
        return 0;
    return sender(command, port, extension) ? 1 : 0;
}

void Toolkit_SetCommandSender(ToolkitCommandSender sender)
{
    command_sender.store(sender);
}

APTR Toolkit_GetScreen(APTR application)
{
    return application_screen.load();
}

void Toolkit_SetScreen(APTR screen)
{
    application_screen.store(screen);
}

LONG Toolkit_GetMimeType(CONST_STRPTR name, STRPTR buffer, APTR reserved1, APTR reserved2, APTR reserved3)
{
    // The vector passes no buffer size, so MIMETYPE_MAX is taken as given; a smaller buffer could
    // be overrun.
    return MimeType_FromName(name, buffer, MIMETYPE_MAX);
}

LONG Toolkit_IsOnline(void)
{
    return online.load() ? 1 : 0;
}

void Toolkit_SetOnline(BOOL online_now)
{
    // Any nonzero value counts as online, not just TRUE.
    online.store(online_now != FALSE);
}
