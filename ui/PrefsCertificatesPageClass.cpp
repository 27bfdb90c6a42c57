// The Certificates page: the certificate files of the program drawer, each
// active (trusted besides the system's store) or inactive, and the
// protocol switches of older versions, which have no effect.

#include "ui/PrefsCertificatesPageClass.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/base/Latin1.h"
#include "platform/dos/Path.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

// One file of the certificate drawers.
struct CertificateEntry {
    // 1 active, 0 inactive: now, and when the page listed it.
    LONG activeNow;
    // The drawer the file really lies in. A difference from activeNow is a move still to be made
    // by PrefsCertificates_Apply.
    LONG activeListed;
    std::string displayName;
    // The name on disk, used to build the path for the move; the list shows and sorts by
    // displayName.
    std::string fileName;
    // The start of the file as raw bytes, at most MAX_TEXT of them.
    std::string text;
};

namespace {

constexpr CONST_STRPTR ACTIVE_DRAWER = "PROGDIR:Certificates";
// Lies inside the active drawer; scan takes regular files only, so it does not turn up there as a
// certificate.
constexpr CONST_STRPTR INACTIVE_DRAWER = "PROGDIR:Certificates/Inactive";
constexpr LONG MAX_CANDIDATES = 16384;
constexpr std::streamsize MAX_TEXT = 64 * 1024;

struct PrefsCertificatesPageData {
    Object *list;
    Object *viewer;
    Object *activate;
    Object *deactivate;
};

MUI_CustomClass *g_class = nullptr;
// The program-wide list the page shows; closing the settings window empties it.
std::vector<CertificateEntry *> g_certificates;
// Kept apart from the list's size, because two empty drawers also count as read.
bool g_filled = false;
LONG g_candidateLimit = MAX_CANDIDATES;

PrefsCertificatesPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsCertificatesPageData *>(INST_DATA(cl, obj));
}

// Gives an empty string when the path cannot be resolved, which scan takes as a drawer that is not
// there.
std::string resolve(CONST_STRPTR name)
{
    std::string path;
    return Dos_ResolvePath(name, path) ? path : std::string();
}

void scan(CONST_STRPTR drawer, LONG active)
{
    const std::string dir = resolve(drawer);
    DIR *listing = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!listing)
        return;
    // Bounds the entries read from one drawer, skipped ones included.
    for (int guard = 0; guard < 10000; ++guard) {
        const dirent *item = readdir(listing);
        if (!item)
            break;
        const std::string path = dir + "/" + item->d_name;
        struct stat info {};
        // stat follows links, so a link to a regular file is listed as well.
        if (item->d_name[0] == '.' || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Both flags start out equal, so a fresh entry has no move pending.
        auto *entry = new (std::nothrow) CertificateEntry{active, active, item->d_name, item->d_name, {}};
        if (!entry)
            break;
        std::ifstream in(path, std::ios::binary);
        entry->text.resize(size_t(MAX_TEXT));
        in.read(entry->text.data(), MAX_TEXT);
        // Cuts the buffer to what was read: a file of 1500 bytes shrinks it from 65536 to 1500, a
        // longer file keeps its first 65536, and one that cannot be opened leaves an empty text.
        entry->text.resize(size_t(in.gcount()));
        g_certificates.push_back(entry);
    }
    closedir(listing);
}

// Reads the drawers once until PrefsCertificates_Apply empties the list, so a page made again in
// between still shows changes not yet applied.
void fill_list()
{
    if (g_filled)
        return;
    scan(ACTIVE_DRAWER, 1);
    scan(INACTIVE_DRAWER, 0);
    g_filled = true;
}

// A rename that never replaces a file that is there (POSIX rename would).
bool rename_no_replace(const std::string &from, const std::string &to)
{
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /* RENAME_NOREPLACE */) == 0)
        return true;
    // These two mean that the kernel or the file system does not know the call or its flag, and
    // only then is the link tried. Any other error is final and stays in errno for
    // Certificates_MoveFile.
    if (errno != ENOSYS && errno != EINVAL)
        return false;
#endif
    // link also fails with EEXIST when the target is there, so callers see the same error either
    // way.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    (void)unlink(from.c_str());
    return true;
}

IPTR display(Hook *, APTR columns, APTR entry)
{
    // Static, because the list reads the column text after the hook has returned.
    static char name[GUI_STRIP_BUFFER_SIZE];
    auto column = static_cast<CONST_STRPTR *>(columns);
    // A null entry asks for the title row, which stays blank.
    if (!entry) {
        column[0] = column[1] = "";
        return 0;
    }
    auto certificate = static_cast<const CertificateEntry *>(entry);
    // Follows activeNow, so the mark changes at once although the file moves only later.
    column[0] = certificate->activeNow ? "\327" : " ";
    // File names come from outside, so text escapes are taken out before the list would act on
    // them.
    column[1] = GUI_StripEscapesInto(certificate->displayName.c_str(), name, sizeof name);
    return 0;
}

IPTR compare(Hook *, APTR a, APTR b)
{
    // Widened through the signed type, so that a negative result stays negative in the returned
    // word.
    return IPTR(SIPTR(Stricmp(static_cast<const CertificateEntry *>(a)->displayName.c_str(),
                              static_cast<const CertificateEntry *>(b)->displayName.c_str())));
}

Hook g_display = {display, nullptr};
Hook g_compare = {compare, nullptr};

CertificateEntry *active_entry(PrefsCertificatesPageData *data)
{
    // Stays null when no row is active, which the callers test for.
    APTR entry = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
    return static_cast<CertificateEntry *>(entry);
}

IPTR on_Select(IClass *cl, Object *obj)
{
    PrefsCertificatesPageData *data = data_of(cl, obj);
    const CertificateEntry *entry = active_entry(data);
    if (!entry)
        return 0;
    // A certificate's text is outside text: shown as it is.
    PrefsPage_Set(data->viewer, MUIA_String_Contents, IPTR(entry->text.c_str()));
    // Only the button that would change something is enabled: an active certificate can be
    // deactivated, and the other way round.
    PrefsPage_Set(data->activate, MUIA_Disabled, entry->activeNow != 0);
    PrefsPage_Set(data->deactivate, MUIA_Disabled, entry->activeNow == 0);
    return 0;
}

IPTR on_SetActive(IClass *cl, Object *obj, const IPTR *words)
{
    PrefsCertificatesPageData *data = data_of(cl, obj);
    CertificateEntry *entry = active_entry(data);
    if (!entry)
        return 0;
    const IPTR mode = words[1];
    // Word 0 is the method and word 1 the mode: 1 and 0 set the state, 2 (the double click)
    // reverses it. With activeNow at 1, mode 2 gives 0.
    entry->activeNow = mode == 2 ? !entry->activeNow : LONG(mode);
    // The list holds only the pointer and cannot notice that the entry behind it has changed.
    DoMethod(data->list, MUIM_List_Redraw, MUIV_List_Redraw_Active);
    // Sets the two buttons again to suit the new state.
    return on_Select(cl, obj);
}

Object *protocol_switch(CONST_STRPTR label, ULONG id, ULONG help)
{
    // The TLS layer always asks for TLS 1.2 or newer: these only show what
    // older settings files say.
    PrefsBindings unused;
    // Bound in a local record that is dropped on return, so the page's own bindings do not include
    // these switches.
    Object *check = PrefsGadget_Help(PrefsGadget_MakeCheck(unused, id, 0), help);
    PrefsPage_Set(check, MUIA_Disabled, TRUE);
    Object *text = MUI_NewObject("Text.mui", MUIA_Text_Contents, label, MUIA_Font, MUIV_Font_Tiny, TAG_DONE);
    return PrefsPage_Row({text, check});
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // Must come before the rows are inserted below.
    fill_list();
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_Background, MUII_ListBack,
                                 MUIA_List_Format, "BAR,", MUIA_List_DisplayHook, &g_display, MUIA_List_CompareHook,
                                 &g_compare, TAG_DONE);
    Object *listview = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_CycleChain, TRUE, TAG_DONE)
                            : nullptr;
    // Without a list view nothing owns the list, so it has to go here.
    if (!listview && list)
        MUI_DisposeObject(list);
    Object *activate = GUI_MakeHelpButton(440, 141), *deactivate = GUI_MakeHelpButton(441, 142);
    Object *viewer = MUI_NewObject("Inklinescroll.mcc", MUIA_Frame, MUIV_Frame_Text, MUIA_Background, MUII_TextBack,
                                   MUIA_Inkline_ReadOnly, TRUE, TAG_DONE);
    Object *buttons = PrefsPage_Row({activate, deactivate});
    PrefsPage_Set(buttons, MUIA_Group_Spacing, 0);
    Object *content = PrefsPage_Group({
        PrefsPage_Frame(442, {PrefsPage_Row({PrefsPage_Group({listview, buttons}),
                                             MUI_NewObject("Balance.mui", TAG_DONE), viewer})}),
        PrefsPage_Row({protocol_switch("SSLv_2?", PREF_NET_SSLV2, 143), PrefsPage_HSpace(),
                       protocol_switch("SSLv_3?", PREF_NET_SSL3, 144), PrefsPage_HSpace(),
                       protocol_switch("TLSv_1?", PREF_NET_TLSV1, 145), PrefsPage_HSpace(),
                       protocol_switch("_Bugs?", PREF_NET_SSLBUGS, 146)}),
    });
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj)
        return 0;
    PrefsCertificatesPageData *data = data_of(cl, obj);
    *data = {list, viewer, activate, deactivate};
    // The rows are pointers into the program-wide list, which keeps ownership; the list object
    // sorts them with g_compare.
    for (CertificateEntry *entry : g_certificates)
        DoMethod(list, MUIM_List_InsertSingle, entry, MUIV_List_Insert_Sorted);
    // No row has been chosen yet; on_Select enables the fitting button.
    PrefsPage_Set(activate, MUIA_Disabled, TRUE);
    PrefsPage_Set(deactivate, MUIA_Disabled, TRUE);
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, obj, 1, MM_PrefsCertificates_Select);
    DoMethod(activate, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_PrefsCertificates_SetActive, 1);
    DoMethod(deactivate, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_PrefsCertificates_SetActive, 0);
    DoMethod(list, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 2, MM_PrefsCertificates_SetActive, 2);
    return IPTR(obj);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_PrefsCertificates_Select: return on_Select(cl, obj);
    case MM_PrefsCertificates_SetActive: return on_SetActive(cl, obj, reinterpret_cast<IPTR *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsCertificatesPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsCertificatesPageData), dispatcher);
}

void PrefsCertificatesPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsCertificatesPageClass_Get() { return g_class; }

BOOL Certificates_MoveFile(const CertificateEntry *entry)
{
    // Everything from the first dot on is replaced by a number: "root.old.pem" gives "root" and is
    // tried as "root.0", "root.1" and so on. A name without a dot is used whole.
    const std::string base = entry->fileName.substr(0, entry->fileName.find('.'));
    // The source follows the state when listed, the target the state now.
    const std::string from = resolve(entry->activeListed ? ACTIVE_DRAWER : INACTIVE_DRAWER) + "/" + entry->fileName;
    const std::string drawer = resolve(entry->activeNow ? ACTIVE_DRAWER : INACTIVE_DRAWER);
    for (LONG n = 0; n < g_candidateLimit; ++n) {
        const std::string to = drawer + "/" + base + "." + std::to_string(n);
        if (rename_no_replace(from, to))
            return TRUE;
        // Only a name already taken is worth another number; any other error would come back for
        // each of them.
        if (errno != EEXIST)
            return FALSE;
    }
    return FALSE;
}

// Ends the life of the entries: with ok the pending moves are made, without it they are forgotten.
// The page's list holds the same pointers, so it must not use its rows after this call.
void PrefsCertificates_Apply(BOOL ok)
{
    if (!g_filled)
        return;
    // Stays false without ok or without a changed entry, and then no drawer is made.
    bool moves = false;
    for (const CertificateEntry *entry : g_certificates)
        moves = moves || (ok && entry->activeNow != entry->activeListed);
    // The drawers are made for a move only (one that is there is fine).
    for (CONST_STRPTR drawer : {ACTIVE_DRAWER, INACTIVE_DRAWER}) {
        const std::string path = moves ? resolve(drawer) : std::string();
        if (!path.empty())
            (void)mkdir(path.c_str(), 0755);
    }
    for (CertificateEntry *entry : g_certificates) {
        if (ok && entry->activeNow != entry->activeListed)
            (void)Certificates_MoveFile(entry);
        delete entry;
    }
    g_certificates.clear();
    // Lets the next page read the drawers afresh and so pick up the new names.
    g_filled = false;
}

// Zero or a negative limit restores the default.
void PrefsCertificates_SetCandidateLimit(LONG limit) { g_candidateLimit = limit > 0 ? limit : MAX_CANDIDATES; }

Object *PrefsCertificates_Part(Object *page, ULONG part)
{
    // The record is read only from an object of exactly this class.
    if (!page || !g_class || OCLASS(page) != g_class->mcc_Class)
        return nullptr;
    PrefsCertificatesPageData *data = data_of(g_class->mcc_Class, page);
    switch (part) {
    case 0: return data->list;
    case 1: return data->viewer;
    case 2: return data->activate;
    case 3: return data->deactivate;
    default: return nullptr;
    }
}
