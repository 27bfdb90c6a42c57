#pragma once
// CManager.mcc: the bookmark manager, a list of bookmarks in groups.
//
// Data (MUIA_CManager_Data, get; the object's, valid until the next load
// or MUIM_CManager_Release): {version, root group}. A group holds its
// entries, then its subgroups (first child, next sibling). Entries made by
// CManager_AllocEntry are handed over by MUIM_CManager_Add (the manager
// frees them; one refused is freed at once).
//
// MUIM_CManager_Load {path or NULL: MUIA_CManager_Path} reads a
// bookmark file ("G\tname", "E\ttype\tname\taddress\talias", "}" lines;
// TRUE when read; a missing file leaves an empty tree). What the file held
// that the format does not (lines of no known kind, fields longer than
// their room, unbalanced groups, a cut line) is read past as far as it
// can; MUIA_CManager_Damage (get) then tells the first of it ("" when the
// file was whole), so the caller can keep the file before it is saved over.
// MUIA_CManager_Path (init, set, get): the file loaded and saved. MUIM_CManager_Save
// {mode, 0} writes it (a fresh file moved into place); mode 1 first asks
// for the file (a save requester over the manager's window; the chosen
// file becomes MUIA_CManager_Path; FALSE on cancel). Saving clears
// MUIA_CManager_Changed, which becomes TRUE (notify) on every change.
// MUIM_CManager_Add {entry, 1} appends to the root group.
// MUIM_CManager_Import {format, path, 1} appends the links of a file to the
// root group: formats 0 and 1 HTML bookmark files, 2 a hotlist
// (CManagerFormats.h); FALSE when it cannot be read.
// MUIM_CManager_Export {which, path, 0} writes the entries as an HTML
// bookmark file: which 0 all, 1 web, 2 FTP entries; FALSE when it cannot
// be written.
// MUIM_CManager_Search opens the search window (a field and Find, in the
// manager's application; MUIA_CManager_SearchWindow, get): Return or Find
// makes the next entry holding the text the active row, or beeps.
// MUIM_CManager_Find {text, fromTop}: the same search as a call; answers
// the entry or NULL.
// MUIA_CManager_DoubleClickHook is called as hook(manager, entry) when a row
// is double-clicked. MUIM_CManager_Prepare is accepted (the data stay loaded).
// MUIM_CManager_Release frees the data. MUIA_CManager_Flag15, _Flag18 and
// _Digest are accepted and kept. Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

constexpr LONG CMENTRY_WEB = 2;
constexpr LONG CMENTRY_FTP = 3;

struct CManager_Entry {
    CManager_Entry *next;
    LONG type;
    char name[80];
    char address[256];
    char alias[40];
};

struct CManager_Group {
    CManager_Group *next;       // the next group of the same parent
    CManager_Group *subgroups;  // the first subgroup
    CManager_Entry *entries;    // the first entry
    char name[80];
};

struct CManager_Data {
    ULONG version;
    CManager_Group *root;
};

struct MUIP_CManager_Find {
    IPTR MethodID;
    CONST_STRPTR text;
    IPTR fromTop;
};

// A cleared entry of that type, or NULL when memory is short. Free with
// CManager_FreeEntry unless handed to MUIM_CManager_Add.
[[nodiscard]] CManager_Entry *CManager_AllocEntry(LONG type);
void CManager_FreeEntry(CManager_Entry *entry);

// The class (CManager.mcc); made by the registry.
MUI_CustomClass *CManagerClass_Create(void);

}  // extern "C"
