// Reading and writing the settings file.

#include "core/PrefsFile.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/DamagedFile.h"
#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/PrefsHooks.h"
#include "core/PrefsUpgrade.h"
#include "core/Time.h"
#include "core/Prefs_private.h"
#include "platform/base/BigEndian.h"
#include "platform/dos/Lock.h"
#include "platform/toolkit/BufferedFile.h"

namespace {

// Our own generator constants; files are readable only with these three.
constexpr ULONG SCRAMBLER_MULTIPLIER = 0x2E1C4A6Du;
constexpr ULONG SCRAMBLER_ADDEND = 0x0003B5C9u;
constexpr ULONG SCRAMBLER_OFFSET = 0x1D872B41u;

constexpr LONG FILE_BUFFER = 1024;
constexpr char VERSION_TAG[] = "$VER";
constexpr char VERSION_TEXT[] = ": Trevane_Prefs 3.3.123 (2.4.2002)";
static_assert(sizeof(VERSION_TAG) - 1 == 4 && sizeof(VERSION_TEXT) - 1 == 34);

// The writer's generator runs on from one write to the next, so two saves
// in the same second still get different seeds.
PrefsScrambler write_scrambler = {0};

BOOL (*write_fault_hook)(PrefsWriteStage, ULONG) = nullptr;

bool stage_passes(PrefsWriteStage stage, ULONG index)
{
    return !write_fault_hook || write_fault_hook(stage, index);
}

// One item as it was read, checked before anything is stored.
struct ReadItem {
    ULONG id;
    ULONG length;
    size_t offset;  // into the data buffer
};

bool read_exact(BufferedFile *file, void *buffer, LONG count)
{
    return count == 0 || BufferedFile_Read(file, buffer, count) == count;
}

// Reads items until the first damage; FALSE when the file is damaged.
bool read_items(BufferedFile *file, ULONG count, PrefsScrambler *scrambler,
                std::vector<ReadItem> &items, std::vector<UBYTE> &data)
{
    for (ULONG n = 0; n < count; n++) {
        UBYTE header[8];
        if (!read_exact(file, header, 8))
            return false;
        ReadItem item = {BE_Read32(header), BE_Read32(header + 4), data.size()};
        if (item.length > PREFS_MAX_ITEM_LENGTH)
            return false;
        data.resize(data.size() + item.length);
        if (!read_exact(file, data.data() + item.offset, LONG(item.length)))
            return false;
        for (ULONG k = 0; k < item.length; k++)
            data[item.offset + k] ^= UBYTE(PrefsScrambler_Next(scrambler));
        items.push_back(item);
    }
    // What follows the items tells whether the count and lengths were true.
    char tag[4];
    return read_exact(file, tag, 4) && std::memcmp(tag, VERSION_TAG, 4) == 0;
}

bool store_items(const std::vector<ReadItem> &items, const std::vector<UBYTE> &data)
{
    for (const ReadItem &item : items)
        if (!Prefs_SetData(item.id, item.length, data.data() + item.offset))
            return false;
    return true;
}

// An older file names its fonts by size and has no font classes.
BOOL has_older_fonts(const std::vector<ReadItem> &items)
{
    bool older = false;
    for (const ReadItem &item : items) {
        if (item.id == PREF_FONT_FACE)
            return FALSE;
        older |= (item.id >= PREF_FONT_LEGACYSIZE && item.id < PREF_FONT_LEGACYSIZE + 7) ||
                 item.id == PREF_FONT_LEGACYFIXED;
    }
    return older;
}

void after_read(BOOL magicRight, BOOL olderFonts)
{
    if (!magicRight)
        return;
    Prefs_UpgradeOlderSettings(olderFonts);
    if (Prefs_Hooks().buildUserAgent)
        Prefs_Hooks().buildUserAgent();
}

bool write_bytes(BufferedFile *file, const void *bytes, LONG count)
{
    return BufferedFile_Write(file, bytes, count) == count;
}

bool write_word(BufferedFile *file, ULONG value)
{
    UBYTE bytes[4];
    BE_Write32(bytes, value);
    return write_bytes(file, bytes, 4);
}

// Writes the whole file to an open new file; FALSE on any failure.
bool write_contents(BufferedFile *file)
{
    ULONG count = 0;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        if (item->pi_Length <= PREFS_MAX_ITEM_LENGTH)
            count++;
    ULONG seed = ULONG(Time_Now()) + PrefsScrambler_Next(&write_scrambler);
    PrefsScrambler_Seed(&write_scrambler, seed);
    if (!write_word(file, PREFS_FILE_MAGIC) || !write_word(file, count) || !write_word(file, seed))
        return false;

    UBYTE scrambled[PREFS_MAX_ITEM_LENGTH];
    ULONG index = 0;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item)) {
        if (item->pi_Length > PREFS_MAX_ITEM_LENGTH)
            continue;
        for (ULONG k = 0; k < item->pi_Length; k++)
            scrambled[k] = item->pi_Data[k] ^ UBYTE(PrefsScrambler_Next(&write_scrambler));
        if (!write_word(file, item->pi_Id) || !write_word(file, item->pi_Length) ||
            !write_bytes(file, scrambled, LONG(item->pi_Length)))
            return false;
        if (!stage_passes(PREFS_WRITE_ITEM, index++))
            return false;
    }
    return write_bytes(file, VERSION_TAG, 4) && write_bytes(file, VERSION_TEXT, 34);
}

} // namespace

void PrefsScrambler_Seed(PrefsScrambler *scrambler, ULONG seed)
{
    scrambler->state = LONG(seed - SCRAMBLER_OFFSET);
}

ULONG PrefsScrambler_Next(PrefsScrambler *scrambler)
{
    // Unsigned arithmetic: the product wraps as the 32-bit word does.
    ULONG value = (ULONG(scrambler->state) * SCRAMBLER_MULTIPLIER + SCRAMBLER_ADDEND) & 0x7FFFFFFFu;
    scrambler->state = LONG(value - SCRAMBLER_OFFSET);
    return value;
}

LONG Prefs_ReadFile(CONST_STRPTR path)
{
    prefs_detail::file_read_attempted = TRUE;
    BufferedFile *file = BufferedFile_Open(path, BUFFEREDFILE_READ, FILE_BUFFER);
    if (!file)
        return PREFS_READ_CANNOT_OPEN;

    UBYTE header[12];
    LONG got = BufferedFile_Read(file, header, 12);
    if (got >= 4 && BE_Read32(header) != PREFS_FILE_MAGIC) {
        BufferedFile_Close(file);
        return PREFS_READ_NOT_PREFS;
    }
    if (got != 12) {
        BufferedFile_Close(file);
        after_read(got >= 4, FALSE);
        return PREFS_READ_DAMAGED;
    }

    PrefsScrambler scrambler;
    PrefsScrambler_Seed(&scrambler, BE_Read32(header + 8));
    std::vector<ReadItem> items;
    std::vector<UBYTE> data;
    bool whole = read_items(file, BE_Read32(header + 4), &scrambler, items, data);
    BufferedFile_Close(file);

    whole &= store_items(items, data);
    after_read(TRUE, has_older_fonts(items));
    return whole ? PREFS_READ_OK : PREFS_READ_DAMAGED;
}

LONG Prefs_WriteFile(CONST_STRPTR path)
{
    if (!prefs_detail::file_read_attempted)
        return 0;
    const std::string target = path;
    const std::string fresh = target + ".new";
    const std::string backup = target + ".bak";

    // A ".new" left by an interrupted save is stale; removing it also makes
    // sure the file below is made here, private.
    DeleteFile(fresh.c_str());
    BufferedFile *file = BufferedFile_Open(fresh.c_str(), BUFFEREDFILE_PRIVATE, FILE_BUFFER);
    if (!file)
        return -1;
    bool ok = write_contents(file);
    ok &= BufferedFile_Close(file) != FALSE;
    if (!ok || !stage_passes(PREFS_WRITE_COMPLETE, 0)) {
        DeleteFile(fresh.c_str());
        return -1;
    }

    // The old file becomes ".bak" only when there is one: after a start that
    // found no file (or put a damaged one aside), ".bak" may hold the user's
    // last good settings.
    return Dos_ReplaceFile(fresh.c_str(), target.c_str(), backup.c_str(), TRUE) ? 0 : -1;
}

LONG Prefs_Load(CONST_STRPTR path)
{
    LONG result = Prefs_ReadFile(path);
    if (result == PREFS_READ_OK || result == PREFS_READ_DAMAGED)
        Prefs_CacheGlobals();
    if (result == PREFS_READ_DAMAGED) {
        // Saving writes the store: the file goes aside first, so neither the
        // settings after the damage nor the ".bak" (the last good file,
        // which a save rotates out only when a file is in place) is lost.
        (void)DamagedFile_KeepAside(path, ERRORLOG_TYPE_INTERNAL,
                                    "only the settings before the damage were applied");
        if (Prefs_Hooks().reportDamagedFile)
            Prefs_Hooks().reportDamagedFile(path);
    }
    Prefs_CreateCacheDir();
    if (Prefs_Hooks().readProxySettings)
        Prefs_Hooks().readProxySettings();
    return result == PREFS_READ_OK ? 0 : -1;
}

LONG Prefs_Save(CONST_STRPTR path)
{
    return Prefs_WriteFile(path);
}

void Prefs_SetWriteFaultHook(BOOL (*hook)(PrefsWriteStage stage, ULONG index))
{
    write_fault_hook = hook;
}
