// The tear-off layout store and its file beside the settings file.

#include "ui/TearOffStore.h"

#include <cstring>

#include "core/PrefsFile.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/iff/IFFParse.h"
#include "platform/mui/DataspaceClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Keeps one dataspace object and moves its records to and from an IFF file. TearOffStore_Create
// makes the object and loads it; TearOffStore_Load and TearOffStore_Save do nothing until then.
// Both get their file name from TearOffStore_Path, so they agree on the place.
constexpr ULONG ID_PREF = MAKE_ID('P', 'R', 'E', 'F');
constexpr ULONG ID_TEAR = MAKE_ID('T', 'E', 'A', 'R');
constexpr char FILE_NAME[] = "Trevane.tearoff";
constexpr char ENV_FILE[] = "ENV:MUI/Trevane.tearoff";

Object *g_store = nullptr;

// A handle on a dos file, or NULL when memory is short.
IFFHandle *handle_on(BPTR file)
{
    IFFHandle *iff = AllocIFF();
    if (iff) {
        // The handle only borrows the file: FreeIFF does not close it, the caller does.
        iff->iff_Stream = IPTR(file);
        InitIFFasDOS(iff);
    }
    return iff;
}

// The parse result of the file's TEAR chunk into the store.
LONG read_into(BPTR file)
{
    IFFHandle *iff = handle_on(file);
    if (!iff)
        return IFFERR_NOMEM;
    LONG result = OpenIFF(iff, IFFF_READ);
    if (result == 0) {
        // With this stop set, ParseIFF returns 0 on entering the chunk, just where the dataspace
        // starts reading. A file without the chunk ends in an error code instead, and the caller
        // then clears the store.
        result = StopChunk(iff, ID_PREF, ID_TEAR);
        if (result == 0)
            result = ParseIFF(iff, IFFPARSE_SCAN);
        if (result == 0)
            result = LONG(DoMethod(g_store, MUIM_Dataspace_ReadIFF, iff));
        CloseIFF(iff);
    }
    FreeIFF(iff);
    return result;
}

bool write_from(BPTR file)
{
    IFFHandle *iff = handle_on(file);
    if (!iff)
        return false;
    bool ok = OpenIFF(iff, IFFF_WRITE) == 0;
    if (ok) {
        // The FORM's size is not known yet, so PopChunk fills it in at the end. The first failing
        // step skips the others.
        ok = PushChunk(iff, ID_PREF, ID_FORM, IFFSIZE_UNKNOWN) == 0 &&
             DoMethod(g_store, MUIM_Dataspace_WriteIFF, iff, ID_PREF, ID_TEAR) == 0 && PopChunk(iff) == 0;
        CloseIFF(iff);
    }
    FreeIFF(iff);
    return ok;
}

}  // namespace

std::string TearOffStore_Path(CONST_STRPTR settingsPath)
{
    if (!settingsPath || !*settingsPath)
        settingsPath = PREFS_FILE_DEFAULT_PATH;
    // PathPart points behind the drawer: "PROGDIR:Trevane.prefs" leaves "PROGDIR:", which gives
    // "PROGDIR:Trevane.tearoff".
    const std::string drawer(settingsPath, size_t(PathPart(settingsPath) - settingsPath));
    return Dos_AddPart(drawer, FILE_NAME);
}

BOOL TearOffStore_Create(CONST_STRPTR settingsPath)
{
    // A second call keeps the object, since others may hold it, and only loads again.
    if (!g_store)
        g_store = MUI_NewObject("Dataspace.mui", TAG_DONE);
    if (!g_store)
        return FALSE;
    (void)TearOffStore_Load(settingsPath);
    // The load's result does not matter: an empty store is usable too.
    return TRUE;
}

void TearOffStore_Dispose()
{
    if (g_store)
        MUI_DisposeObject(g_store);
    g_store = nullptr;
}

Object *TearOffStore_Get() { return g_store; }

LONG TearOffStore_Load(CONST_STRPTR settingsPath)
{
    if (!g_store)
        return 0;
    BPTR file = Open(TearOffStore_Path(settingsPath).c_str(), MODE_OLDFILE);
    if (!file)
        file = Open(ENV_FILE, MODE_OLDFILE);
    if (!file)
        return 0;
    const LONG parsed = read_into(file);
    const BOOL closed = Close(file);
    // A damaged file leaves no half layout behind.
    if (parsed != 0)
        DoMethod(g_store, MUIM_Dataspace_Clear);
    return LONG(closed);
}

BOOL TearOffStore_Save(CONST_STRPTR settingsPath)
{
    if (!g_store)
        return TRUE;
    const std::string path = TearOffStore_Path(settingsPath);
    // Written beside the target, so a failure midway leaves the old layout file untouched.
    const std::string partial = path + ".new";
    BPTR file = Dos_OpenWithPermissions(partial.c_str(), MODE_NEWFILE, 0600);
    if (!file)
        return FALSE;
    const bool written = write_from(file);
    // Close comes first in the test so that the file is closed even after a failed write. A
    // failing Close counts as a failed write too.
    if (!Close(file) || !written) {
        (void)DeleteFile(partial.c_str());
        return FALSE;
    }
    return Dos_ReplaceFile(partial.c_str(), path.c_str(), (path + ".bak").c_str(), FALSE);
}
