// The download manager's window: its list of downloads, its buttons, adding
// and removing entries, target and viewer paths. The transfers themselves
// are in ui/DownloadWindowTransfer.cpp.

#include "ui/DownloadWindowClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/NList.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "document/LinkAreaClass.h"
#include "document/PageCommands.h"
#include "include/CatalogIds.h"
#include "include/NetIds.h"
#include "include/PrefIds.h"
#include "net/NetRequest.h"
#include "platform/asl/AslRequest.h"
#include "platform/base/Hook.h"
#include "platform/base/TagItem.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/PopaslClass.h"
#include "ui/DownloadWindowData.h"
#include "ui/LinkHandOff.h"
#include "ui/QueuedRequesterClass.h"

namespace {

// The count sizes the titles array and the array DownloadWindow_Column hands to display_row. A new
// column also needs a title and a text in display_row and an entry in the MUIA_List_Format string
// of on_New, which describes seven columns too.
constexpr ULONG COLUMNS = 7;
// View numbers wrap here, so the names of temporary view files repeat after a hundred views.
constexpr ULONG VIEW_NUMBERS = 100;
// What a viewer requester starts at before the user chose one.
constexpr CONST_STRPTR VIEWER_DRAWER = "SYS:usr/bin";
constexpr CONST_STRPTR VIEWER_FILE = "xdg-open";
// The public screen a %p in a viewer command names.
constexpr CONST_STRPTR SCREEN_NAME = "Workbench";
// Asks ListChanged to read the list's active position itself.
constexpr IPTR ACTIVE_POSITION = IPTR(-2);

// Set by DownloadWindow_CreateClass and needed by DownloadWindow_Data, which reads it without a
// test. DownloadWindow_DeleteClass therefore keeps it while a window exists.
MUI_CustomClass *g_class = nullptr;
// The one window, or NULL. Download_CreateWindow stores it after the object is built and added to
// the application, so it is still NULL while on_New runs; on_Dispose clears it.
Object *g_window = nullptr;
Object *g_requester = nullptr;  // the one window's requester slot

DownloadWindowData *data_of(IClass *cl, Object *obj)
{
    return static_cast<DownloadWindowData *>(INST_DATA(cl, obj));
}

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

CONST_STRPTR catalog(ULONG number) { return CatalogStrings[number]; }

// The column titles; the column lists show them without the underline escape.
CONST_STRPTR title(ULONG number)
{
    CONST_STRPTR text = catalog(number);
    // The escape is the first two characters. A shorter text is used whole, so that the skip
    // cannot run past its end.
    return App_NListAvailable && std::strlen(text) >= 2 ? text + 2 : text;
}

// Fills one row for the list; a NULL item asks for the title row. The columns point straight into
// the entry's own strings, nothing is copied, so a changed text shows up only once the row is
// drawn again (DownloadWindow_RedrawEntry).
IPTR display_row(Hook *, APTR array, APTR item)
{
    auto columns = static_cast<CONST_STRPTR *>(array);
    auto *entry = static_cast<DownloadEntry *>(item);
    if (!entry) {
        const ULONG titles[COLUMNS] = {MSG_FILE, MSG_SIZE, MSG_STATE, MSG_TIME, MSG_ETE, MSG_RETRIES, MSG_URL_455};
        for (ULONG i = 0; i < COLUMNS; i++)
            columns[i] = title(titles[i]);
        return 0;
    }
    columns[0] = entry->targetPath.c_str();
    columns[1] = entry->sizeText.text();
    columns[2] = entry->stateText.text();
    columns[3] = entry->timeText.text();
    columns[4] = entry->estimateText.text();
    columns[5] = entry->retries.c_str();
    columns[6] = entry->shownURL.c_str();
    return 0;
}

// The end of an entry's life: it closes the request and frees the record. The list calls it for a
// removed row and for the rows left when it is disposed, so code that takes an entry out of the
// list must not delete it as well.
IPTR destruct_row(Hook *, APTR, APTR item)
{
    auto *entry = static_cast<DownloadEntry *>(item);
    if (entry) {
        NetRequest_Close(entry->request);
        delete entry;
    }
    return 0;
}

// The list is given the addresses of these two hooks, so they are globals and not locals of
// on_New.
Hook g_display = {display_row, nullptr};
Hook g_destruct = {destruct_row, nullptr};

DownloadEntry *entry_at(DownloadWindowData *data, LONG position)
{
    // A list with no active row reports -1, and MUIM_List_GetEntry gives negative positions
    // meanings of their own. They are sorted out here, so that "nothing active" yields no entry.
    if (position < 0)
        return nullptr;
    APTR entry = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, IPTR(position), &entry);
    return static_cast<DownloadEntry *>(entry);
}

// Searches the list row by row for the same address. The entry itself is not read; -1 means that
// no row holds it.
LONG find_entry(DownloadWindowData *data, const DownloadEntry *entry)
{
    const LONG count = LONG(GUI_GetAttr(data->list, MUIA_List_Entries));
    for (LONG i = 0; i < count; i++)
        if (entry_at(data, i) == entry)
            return i;
    return -1;
}

std::string view_name(LONG number)
{
    char name[24];
    // Two digits, taken modulo VIEW_NUMBERS: 7 gives "TViewTemp.07", 100 gives "TViewTemp.00" and
    // 107 gives "TViewTemp.07" again.
    std::snprintf(name, sizeof name, "TViewTemp.%02ld", long(number % VIEW_NUMBERS));
    return name;
}

std::string cache_drawer()
{
    std::string drawer;
    Prefs_CopyString(PREF_CACHE_DIR, "PROGDIR:Cache", drawer);
    return drawer;
}

// The test Download_FreePath applies to each candidate name. The context is the entry that looks
// for a name; it is left out, since its own path must not count as a conflict. Without a window
// there are no other downloads, so nothing is taken.
bool taken_by_other(const std::string &path, APTR context)
{
    auto *self = static_cast<DownloadEntry *>(context);
    DownloadWindowData *data = g_window ? DownloadWindow_Data(g_window) : nullptr;
    if (!data)
        return false;
    // Only a download writing now holds its path: a finished one's file is on
    // disk, and a waiting one has claimed nothing yet.
    for (const DownloadEntry *other : data->state->entries)
        if (other != self && other->buffers && other->request && other->targetPath == path)
            return true;
    return false;
}

// Window layout ------------------------------------------------------------

Object *make_drawer_row(Object **field)
{
    Object *label = MUI_MakeObject(MUIO_Label, catalog(MSG_DOWNLOAD_TO_448), MUIO_Label_DoubleFrame);
    std::string drawer;
    Prefs_CopyString(PREF_DOWNLOAD_DIR, "RAM:", drawer);
    *field = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 256,
                           MUIA_String_Contents, IPTR(drawer.c_str()), MUIA_CycleChain, 1, TAG_DONE);
    Object *button = *field ? MUI_MakeObject(MUIO_PopButton, MUII_PopDrawer) : nullptr;
    // The Popasl object takes over the string field and the button as its children, which decides
    // what has to be disposed below.
    Object *pop = button ? MUI_NewObject("Popasl.mui", MUIA_Popstring_String, IPTR(*field), MUIA_Popstring_Button,
                                         IPTR(button), ASLFR_TitleText, IPTR(catalog(MSG_DOWNLOAD_TO)),
                                         ASLFR_DrawersOnly, TRUE, TAG_DONE)
                         : nullptr;
    // Disposes exactly what has no parent yet. If pop was made it owns the field and the button,
    // so it goes alone; otherwise the button and the field go one by one.
    if (!label || !pop) {
        for (Object *part : {label, pop ? pop : button, pop ? nullptr : *field})
            if (part)
                MUI_DisposeObject(part);
        return nullptr;
    }
    return MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, label, MUIA_Group_Child, pop,
                         TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The instance data does not exist before the superclass has made the object, but the root
    // group has to be in the tags of that call. The parts are therefore collected in this local
    // record and copied into the object afterwards.
    DownloadWindowData parts{};
    Object *drawerRow = make_drawer_row(&parts.drawerField);
    parts.list = MUI_NewObject(App_ListClassName, MUIA_Frame, MUIV_Frame_InputList, MUIA_Font, MUIV_Font_Tiny,
                               MUIA_List_Title, TRUE, MUIA_List_Format, IPTR("BAR,BAR,BAR,BAR,BAR,BAR,MIW=5"),
                               MUIA_List_DisplayHook, IPTR(&g_display), MUIA_List_DestructHook, IPTR(&g_destruct),
                               TAG_DONE);
    parts.listview = parts.list ? MUI_NewObject(App_ListviewClassName, MUIA_Listview_List, IPTR(parts.list),
                                                MUIA_CycleChain, 1, TAG_DONE)
                                : nullptr;
    parts.retryButton = GUI_MakeButton(MSG_RETRY);
    parts.abortButton = GUI_MakeButton(MSG_ABORT);
    parts.cleanupButton = GUI_MakeButton(MSG_CLEANUP_LIST);
    Object *buttons = parts.retryButton && parts.abortButton && parts.cleanupButton
                          ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, parts.retryButton,
                                          MUIA_Group_Child, parts.abortButton, MUIA_Group_Child, parts.cleanupButton,
                                          TAG_DONE)
                          : nullptr;
    Object *root = drawerRow && parts.listview && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, drawerRow, MUIA_Group_Child, parts.listview,
                                       MUIA_Group_Child, buttons, TAG_DONE)
                       : nullptr;
    // Undoes a partial build by ownership: a listview takes its list along, and a button group
    // takes its three buttons. The buttons are disposed singly only when the group was not made.
    if (!root) {
        for (Object *part : {drawerRow, parts.listview ? parts.listview : parts.list, buttons})
            if (part)
                MUI_DisposeObject(part);
        if (!buttons)
            for (Object *part : {parts.retryButton, parts.abortButton, parts.cleanupButton})
                if (part)
                    MUI_DisposeObject(part);
        return 0;
    }
    // TAG_MORE chains the caller's attributes behind the window's own ones.
    TagItem tags[] = {
        {MUIA_Window_ID, DOWNLOADWINDOW_ID},
        {MUIA_Window_Title, IPTR(catalog(MSG_TREVANE_DOWNLOADS))},
        {MUIA_Window_Activate, FALSE},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    DownloadWindowData *data = data_of(cl, obj);
    *data = parts;
    // The state holds C++ objects such as the entries vector and the drawer strings, so it is
    // allocated apart from the raw instance memory. on_Dispose deletes it.
    data->state = new DownloadWindowState;
    data->requester = &g_requester;
    // Only fills in the timer record: once added to the application it sends
    // MM_DownloadWindow_Tick every 1000 ms. The field tickInstalled tells remove_tick whether it
    // was added.
    data->state->tick.ihn_Object = obj;
    data->state->tick.ihn_Millis = 1000;
    data->state->tick.ihn_Flags = MUIIHNF_TIMER;
    data->state->tick.ihn_Method = MM_DownloadWindow_Tick;
    // The number of entries is watched as well as the active row, because removing a row can put
    // another entry at the same active number. ListChanged gets ACTIVE_POSITION and not the
    // triggering value, which for MUIA_List_Entries would be a count.
    for (IPTR attribute : {MUIA_List_Active, MUIA_List_Entries})
        DoMethod(data->list, MUIM_Notify, attribute, MUIV_EveryTime, obj, 2, MM_DownloadWindow_ListChanged,
                 ACTIVE_POSITION);
    // The notification fires when MUIA_Pressed goes back to FALSE, that is when the button is
    // released. The row is looked up at that moment, not now.
    DoMethod(data->retryButton, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_DownloadWindow_Retry, ACTIVE_POSITION);
    DoMethod(data->abortButton, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_DownloadWindow_Abort, ACTIVE_POSITION);
    DoMethod(data->cleanupButton, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_DownloadWindow_CleanupList);
    // The closing is pushed to the application's queue, so it happens after the window has
    // finished handling the input that caused it. It only closes the window; the object, its list
    // and the running downloads stay.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 6,
             MUIM_Application_PushMethod, obj, 3, MUIM_Set, MUIA_Window_Open, FALSE);
    // No row yet: position -1 finds no entry, which labels the first button Retry and disables all
    // three.
    DoMethod(obj, MM_DownloadWindow_ListChanged, IPTR(-1));
    return IPTR(obj);
}

// Called from both on_Cleanup and on_Dispose. The flag makes the second call do nothing, and it is
// cleared even when the application is already gone.
void remove_tick(DownloadWindowData *data)
{
    if (data->state->tickInstalled && App_Object)
        DoMethod(App_Object, MUIM_Application_RemInputHandler, &data->state->tick);
    data->state->tickInstalled = false;
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    DownloadWindowData *data = data_of(cl, obj);
    // The temporary view files go with the window.
    const std::string drawer = cache_drawer();
    // The counter runs on past a hundred while the names repeat. With a counter of 102 the files
    // 02, 01, 00, 99 and so on are deleted, and at the end 02 and 01 are tried again; a file that
    // does not exist does not matter, so the result is dropped.
    for (LONG number = data->viewCounter; number >= 1; number--)
        (void)DeleteFile(Dos_AddPart(drawer, view_name(number)).c_str());
    // The requester must not answer to a window that is going, so it forgets this target first.
    // The slot is then compared again, because it may have changed during that call.
    if (Object *requester = *data->requester) {
        QueuedRequester_ForgetTarget(requester, obj);
        // While the application goes it disposes the requester itself.
        if (*data->requester == requester && App_Object) {
            DoMethod(App_Object, OM_REMMEMBER, requester);
            MUI_DisposeObject(requester);
        }
    }
    // From here on nothing may reach the object later: the timer, the queued methods and the
    // methods pushed to the application are all withdrawn before the superclass frees it.
    remove_tick(data);
    MethodQueue_Forget(obj);
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    if (g_window == obj)
        g_window = nullptr;
    // The pointer is saved because the instance data is gone once the superclass has disposed the
    // object.
    DownloadWindowState *state = data->state;
    // The vector only refers to entries which the list owns. It is emptied first, so that it holds
    // no pointers to freed entries while the list goes.
    state->entries.clear();
    IPTR result = DoSuperMethodA(cl, obj, msg);  // the list frees the entries and closes their requests
    delete state;
    return result;
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID == MA_DownloadWindow_Dir) {
        DownloadWindowData *data = data_of(cl, obj);
        // What stands in the window's drawer field wins over the preference, which serves only
        // when the field is empty. The result is a borrowed pointer; DownloadWindow_Dir copies it
        // at once.
        CONST_STRPTR field = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(data->drawerField, MUIA_String_Contents));
        *msg->opg_Storage = IPTR(field && *field ? field : Prefs_GetString(PREF_DOWNLOAD_DIR, "RAM:"));
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    remove_tick(data_of(cl, obj));
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_CleanupList(IClass *cl, Object *obj)
{
    DownloadWindowData *data = data_of(cl, obj);
    set(data->list, MUIA_List_Quiet, TRUE);
    // Works on a copy, because DownloadWindow_RemoveEntry erases from the vector this loop would
    // otherwise walk. Only finished downloads go; failed and paused ones stay, so that they can be
    // retried.
    const std::vector<DownloadEntry *> entries = data->state->entries;
    for (DownloadEntry *entry : entries)
        if (entry->state == DOWNLOAD_DONE)
            DownloadWindow_RemoveEntry(obj, entry);
    set(data->list, MUIA_List_Quiet, FALSE);
    return 0;
}

// The buttons by the state of the entry at position: Pause while it runs,
// Retry after a failure or a pause; Abort for any entry (also one waiting
// for an answer, which could not be removed otherwise).
IPTR on_ListChanged(IClass *cl, Object *obj, IPTR position)
{
    DownloadWindowData *data = data_of(cl, obj);
    if (position == ACTIVE_POSITION)
        position = GUI_GetAttr(data->list, MUIA_List_Active);
    // The cast through SIPTR brings back the sign, so "no active row" arrives as -1 and yields no
    // entry.
    const DownloadEntry *entry = entry_at(data, LONG(SIPTR(position)));
    CONST_STRPTR label = catalog(MSG_RETRY);
    // Here first stands for the Retry or Pause button. Cleanup is enabled as soon as a row is
    // active, whatever its state.
    bool first = false, abort = entry != nullptr, cleanup = entry != nullptr;
    if (entry) {
        switch (entry->state) {
        case DOWNLOAD_QUEUED:
        case DOWNLOAD_FETCHING:
        case DOWNLOAD_RESUMING:
        case DOWNLOAD_OVERWRITING:
            label = catalog(MSG_PAUSE);
            first = true;
            break;
        case DOWNLOAD_PAUSED:
        case DOWNLOAD_FAILED: first = true; break;
        // A finished download and one waiting for an answer have nothing to pause or retry: the
        // first button keeps the Retry label and is disabled.
        default: break;
        }
    }
    set(data->retryButton, MUIA_Text_Contents, IPTR(label));
    set(data->retryButton, MUIA_Disabled, first ? FALSE : TRUE);
    set(data->abortButton, MUIA_Disabled, abort ? FALSE : TRUE);
    set(data->cleanupButton, MUIA_Disabled, cleanup ? FALSE : TRUE);
    return 0;
}

IPTR on_Abort(IClass *cl, Object *obj, IPTR position)
{
    DownloadWindowData *data = data_of(cl, obj);
    if (position == ACTIVE_POSITION)
        position = GUI_GetAttr(data->list, MUIA_List_Active);
    // Aborting means removing the row, which closes the request by way of the destruct hook. The
    // part of the file already written is not touched here.
    if (DownloadEntry *entry = entry_at(data, LONG(SIPTR(position))))
        DownloadWindow_RemoveEntry(obj, entry);
    return 0;
}

// Adding a download (MM_DownloadWindow_Add).
IPTR on_Add(IClass *cl, Object *obj, const MP_DownloadWindow_Add *msg)
{
    DownloadWindowData *data = data_of(cl, obj);
    std::string name;
    if (!Download_NameFromURL(msg->url, name))
        return 0;
    // Until it is put into the vector and the list, the entry belongs to this method, and each
    // failure deletes it directly. Afterwards only DownloadWindow_RemoveEntry may free it.
    auto *entry = new DownloadEntry;
    const ULONG mode = ULONG(msg->mode);
    BOOL targetSet = (mode & DOWNLOAD_MODE_SAVEAS) ? DownloadWindow_ChooseFile(obj, entry, name.c_str())
                                                   : DownloadWindow_SetFile(entry, DownloadWindow_Dir(obj).c_str(),
                                                                            name.c_str());
    if (!targetSet) {
        delete entry;
        return 0;
    }
    // The mode word carries two things: its low byte becomes the entry's flags, and the bits above
    // DOWNLOAD_MODE_REQUEST_SHIFT go to requestFlags, of which only NETREQF_FORM is kept.
    entry->flags = mode & 0xff;
    entry->requestFlags = (mode >> DOWNLOAD_MODE_REQUEST_SHIFT) & NETREQF_FORM;
    // Serials count up and are not handed out again when an entry goes. A late answer to the
    // question of a removed download thus finds no entry, where a pointer could name freed memory.
    entry->serial = ++data->serialCounter;
    entry->shownURL = GUI_StripEscapes(Download_ShownURL(msg->url).c_str());
    entry->retries = "0";
    DownloadWindow_SetState(obj, entry, DOWNLOAD_QUEUED);
    if (!DownloadWindow_OpenRequest(obj, entry, msg->url, msg->referrer)) {
        delete entry;
        return 0;
    }
    data->state->entries.push_back(entry);
    // DownloadWindow_RemoveEntry ignores entries without this flag, so it has to be set before
    // anything can remove the row.
    entry->flags |= DOWNLOADF_INLIST;
    DoMethod(data->list, MUIM_List_InsertSingle, entry, MUIV_List_Insert_Bottom);
    set(data->list, MUIA_List_Active, GUI_GetAttr(data->list, MUIA_List_Entries) - 1);
    if (!GUI_GetAttr(obj, MUIA_Window_Open))
        set(obj, MUIA_Window_Open, TRUE);
    // Opening can fail without an error from the set call, so the attribute is read back. A
    // download without a visible window is taken out again, which also closes its request; entry
    // is invalid after that.
    if (!GUI_GetAttr(obj, MUIA_Window_Open)) {
        DownloadWindow_RemoveEntry(obj, entry);
        return 0;
    }
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // Message words are read only by the methods that have them.
    auto words = reinterpret_cast<IPTR *>(msg);
    auto transfer = reinterpret_cast<TransferMsg *>(msg);
    auto file = reinterpret_cast<MP_DownloadWindow_SetFile *>(msg);
    // A function and not a value, so that the second word is read only in the cases that call it;
    // a message such as OM_DISPOSE consists of the method number alone.
    auto entry = [words] { return reinterpret_cast<DownloadEntry *>(words[1]); };
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_Transfer_Answered: return DownloadWindow_TransferAnswered(obj, transfer);
    case MM_Transfer_Progress: return DownloadWindow_TransferProgress(obj, transfer);
    case MM_Transfer_Done: return DownloadWindow_TransferDone(obj, transfer);
    case MM_DownloadWindow_CleanupList: return on_CleanupList(cl, obj);
    case MM_DownloadWindow_ListChanged: return on_ListChanged(cl, obj, words[1]);
    case MM_DownloadWindow_Tick: return DownloadWindow_Tick(obj);
    case MM_DownloadWindow_Abort: return on_Abort(cl, obj, words[1]);
    case MM_DownloadWindow_RedrawEntry: DownloadWindow_RedrawEntry(obj, entry()); return 0;
    case MM_DownloadWindow_Retry: return DownloadWindow_Retry(obj, words[1]);
    case MM_DownloadWindow_Add: return on_Add(cl, obj, reinterpret_cast<MP_DownloadWindow_Add *>(msg));
    case MM_DownloadWindow_SetState: DownloadWindow_SetState(obj, entry(), ULONG(words[2])); return 0;
    case MM_DownloadWindow_RemoveEntry: DownloadWindow_RemoveEntry(obj, entry()); return 0;
    // The cast through SIPTR keeps a -1 negative when it is widened to the result type.
    case MM_DownloadWindow_FindEntry: return IPTR(SIPTR(find_entry(data_of(cl, obj), entry())));
    case MM_Requester_Answer: return DownloadWindow_ExistsAnswer(obj, words[1], words[2]);
    case MM_DownloadWindow_CopyURLs: DownloadWindow_CopyURLs(entry()); return 0;
    case MM_DownloadWindow_FileAnswer: return DownloadWindow_FileAnswer(obj, words[1], words[2]);
    case MM_DownloadWindow_FreeRequest: DownloadWindow_FreeRequest(entry()); return 0;
    case MM_DownloadWindow_FreeURLs: DownloadWindow_FreeURLs(entry()); return 0;
    case MM_DownloadWindow_SetFile: return DownloadWindow_SetFile(file->entry, file->drawer, file->name);
    case MM_DownloadWindow_ChooseFile: return DownloadWindow_ChooseFile(obj, entry(), reinterpret_cast<CONST_STRPTR>(words[2]));
    case MM_DownloadWindow_SetViewer: return DownloadWindow_SetViewer(file->entry, file->drawer, file->name);
    case MM_DownloadWindow_ChooseViewer: return DownloadWindow_ChooseViewer(obj, entry());
    case MM_DownloadWindow_StartViewer: DownloadWindow_StartViewer(obj, entry()); return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The hooks of the layers below.
BOOL browser_download(CONST_STRPTR url, CONST_STRPTR referrer, ULONG requestFlags)
{
    // A document the browser does not show: the media-type decision applies.
    return Download_Add(url, referrer, FALSE, FALSE, requestFlags);
}

// Asks for the document whatever its media type, unlike browser_download. The result can be
// dropped because Download_Add has already beeped on failure.
void link_download(const char *url, const char *referrer)
{
    (void)Download_Add(url, referrer, TRUE, FALSE);
}

void page_download(CONST_STRPTR url, CONST_STRPTR referrer, LONG, IPTR saveAs)
{
    (void)Download_Add(url, referrer, TRUE, saveAs ? TRUE : FALSE);
}

// Sets the download hooks of the layers below, or takes them away.
void set_hooks(bool installed)
{
    // Both hook tables are copied, changed in the one field and set again, so the hooks others
    // have placed in them survive.
    BrowserHooks hooks = *Browser_Hooks();
    hooks.download = installed ? browser_download : nullptr;
    Browser_SetHooks(&hooks);
    LinkArea_SetDownloadHook(installed ? link_download : nullptr);
    PageCommandHooks pageHooks = *PageCommands_GetHooks();
    pageHooks.download = installed ? page_download : nullptr;
    PageCommands_SetHooks(&pageHooks);
}

}  // namespace

// The window's own methods the transfer file calls ----------------------------

DownloadWindowData *DownloadWindow_Data(Object *obj)
{
    return data_of(g_class->mcc_Class, obj);
}

// Stores the state and sets the constant texts that go with it; show() drops a live buffer in
// favour of the constant. DOWNLOAD_FETCHING sets no text here, and a paused download keeps its
// size and times. The buttons are updated at the end, but the row is not drawn: callers that need
// that use DownloadWindow_RedrawEntry.
void DownloadWindow_SetState(Object *obj, DownloadEntry *entry, ULONG state)
{
    entry->state = state;
    switch (state) {
    case DOWNLOAD_QUEUED:
        entry->stateText.show(catalog(MSG_QUEUED));
        entry->sizeText.show("");
        entry->timeText.show("-:--:--");
        entry->estimateText.show("-:--:--");
        break;
    case DOWNLOAD_PAUSED: entry->stateText.show(catalog(MSG_PAUSE)); break;
    case DOWNLOAD_RESUMING: entry->stateText.show(catalog(MSG_RESUMING)); break;
    case DOWNLOAD_DONE: entry->estimateText.show("-:--:--"); break;
    case DOWNLOAD_FAILED:
        entry->stateText.show(catalog(MSG_FAILED));
        entry->sizeText.show("");
        break;
    case DOWNLOAD_FEEDBACK: entry->stateText.show(catalog(MSG_USER_FEEDBACK)); break;
    case DOWNLOAD_OVERWRITING: entry->stateText.show(catalog(MSG_OVERWRITING)); break;
    default: break;
    }
    DoMethod(obj, MM_DownloadWindow_ListChanged, ACTIVE_POSITION);
}

void DownloadWindow_RedrawEntry(Object *obj, DownloadEntry *entry)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    LONG position = find_entry(data, entry);
    if (position >= 0)
        DoMethod(data->list, MUIM_List_Redraw, IPTR(position));
}

// Takes an entry out of the window and frees it, so the caller's pointer is invalid on return. An
// entry that never got into the list is left alone and stays the caller's to delete.
void DownloadWindow_RemoveEntry(Object *obj, DownloadEntry *entry)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    if (!entry || !(entry->flags & DOWNLOADF_INLIST))
        return;
    // Cleared before the list is touched, so that a nested call for the same entry during the
    // removal does nothing.
    entry->flags &= ~(DOWNLOADF_INLIST | DOWNLOADF_NEWDATA);
    auto &entries = data->state->entries;
    // The vector lets go first; searches such as DownloadWindow_BySerial then cannot meet an entry
    // that is being freed.
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
    LONG position = find_entry(data, entry);
    if (position >= 0)
        DoMethod(data->list, MUIM_List_Remove, IPTR(position));  // its destruct hook frees it
    else
        destruct_row(nullptr, nullptr, entry);
}

void DownloadWindow_CopyURLs(DownloadEntry *entry)
{
    // Old copies are dropped even when there is no request to copy from. Call this before
    // DownloadWindow_FreeRequest: afterwards it would leave the entry without any URL to reopen.
    DownloadWindow_FreeURLs(entry);
    if (!entry->request)
        return;
    CONST_STRPTR url = NetRequest_GetURL(entry->request);
    CONST_STRPTR referrer = NetRequest_GetReferrer(entry->request);
    entry->url = url ? url : "";
    entry->hasURL = true;
    // A missing referrer is recorded as such by the flag, so that DownloadWindow_Reopen can pass
    // NULL and not an empty string.
    if (referrer) {
        entry->referrer = referrer;
        entry->hasReferrer = true;
    }
}

void DownloadWindow_FreeRequest(DownloadEntry *entry)
{
    NetRequest_Close(entry->request);
    // Cleared so that destruct_row does not close the same request again, and so that
    // taken_by_other no longer counts the entry as writing.
    entry->request = nullptr;
}

void DownloadWindow_FreeURLs(DownloadEntry *entry)
{
    entry->url.clear();
    entry->referrer.clear();
    entry->hasURL = entry->hasReferrer = false;
}

BOOL DownloadWindow_SetFile(DownloadEntry *entry, CONST_STRPTR drawer, CONST_STRPTR name)
{
    // Without a name the entry keeps its present file name, copied before the path is replaced.
    // For a target "Work:a.lha", the drawer "RAM:" and no name give "RAM:a.lha".
    std::string file = name ? name : entry->fileName();
    std::string folder = drawer ? drawer : "";
    if (file.empty() && folder.empty())
        return FALSE;
    entry->targetPath = Dos_AddPart(folder, file);
    return TRUE;
}

BOOL DownloadWindow_ChooseFile(Object *obj, DownloadEntry *entry, CONST_STRPTR name)
{
    DownloadWindowState *state = DownloadWindow_Data(obj)->state;
    // The drawer of the last successful choice comes before the window's drawer field.
    const std::string drawer = !state->lastSaveDrawer.empty() ? state->lastSaveDrawer : DownloadWindow_Dir(obj);
    char path[GUI_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", Dos_AddPart(drawer, name ? name : "").c_str());
    // The application sleeps while the file requester is open, so its windows take no input in the
    // meantime. It has to be woken on every way out, hence before the result is tested.
    if (App_Object)
        set(App_Object, MUIA_Application_Sleep, TRUE);
    BOOL chosen = GUI_FileRequest(catalog(MSG_DOWNLOAD_TO), TRUE, path, nullptr);
    if (App_Object)
        set(App_Object, MUIA_Application_Sleep, FALSE);
    if (!chosen)
        return FALSE;
    std::string chosenFile = FilePart(path);
    // PathPart points at the end of the drawer part: "RAM:x/a.txt" splits into "RAM:x" and
    // "a.txt", "Work:a.txt" into "Work:" and "a.txt". Dos_AddPart puts the separator back where
    // one is needed.
    std::string chosenDrawer(path, size_t(PathPart(path) - path));
    // A drawer alone is no target. The return comes before the drawer is remembered, so a failed
    // choice changes neither the entry nor the next starting point.
    if (chosenFile.empty())
        return FALSE;
    state->lastSaveDrawer = chosenDrawer;
    return DownloadWindow_SetFile(entry, chosenDrawer.c_str(), chosenFile.c_str());
}

BOOL DownloadWindow_SetViewer(DownloadEntry *entry, CONST_STRPTR drawer, CONST_STRPTR name)
{
    std::string program = name ? name : "";
    std::string folder = drawer ? drawer : "";
    if (program.empty() && folder.empty())
        return FALSE;
    // Without a drawer the name is taken as it stands, so it may be a whole command with
    // arguments. It is not quoted here, unlike the path from DownloadWindow_ChooseViewer.
    entry->viewer = folder.empty() ? program : Dos_AddPart(folder, program);
    return TRUE;
}

BOOL DownloadWindow_ChooseViewer(Object *obj, DownloadEntry *entry)
{
    DownloadWindowState *state = DownloadWindow_Data(obj)->state;
    const std::string drawer = !state->lastViewerDrawer.empty() ? state->lastViewerDrawer : VIEWER_DRAWER;
    const std::string file = !state->lastViewerFile.empty() ? state->lastViewerFile : VIEWER_FILE;
    char path[GUI_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", Dos_AddPart(drawer, file).c_str());
    if (App_Object)
        set(App_Object, MUIA_Application_Sleep, TRUE);
    BOOL chosen = GUI_FileRequest(catalog(MSG_APPLICATION), FALSE, path, nullptr);
    if (App_Object)
        set(App_Object, MUIA_Application_Sleep, FALSE);
    if (!chosen || !*FilePart(path))
        return FALSE;
    state->lastViewerFile = FilePart(path);
    state->lastViewerDrawer.assign(path, size_t(PathPart(path) - path));
    // A chosen program is a path: it is one word of the command, whatever it holds.
    std::string resolved;
    // A path that cannot be resolved is used as the user chose it.
    if (!Dos_ResolvePath(path, resolved))
        resolved = path;
    entry->viewer = "\"" + resolved + "\"";
    return TRUE;
}

void DownloadWindow_StartViewer(Object *, DownloadEntry *entry)
{
    // The viewer is an outside program: it gets the file's system path.
    std::string target;
    if (!Dos_ResolvePath(entry->targetPath.c_str(), target))
        target = entry->targetPath;
    std::vector<std::string> argv;
    bool built;
    // A command with a "%" places the file itself, by %f. One without gets the file as its last
    // argument: the viewer "show" becomes "show" and the target path.
    if (entry->viewer.find('%') != std::string::npos)
        built = LinkHandOff_BuildArgv(entry->viewer.c_str(), {{'f', target}, {'p', SCREEN_NAME}}, argv);
    else {
        built = LinkHandOff_BuildArgv(entry->viewer.c_str(), {}, argv);
        argv.push_back(target);
    }
    if (!built || argv.empty() || !LinkHandOff_Start(argv))
        App_Beep();
}

std::string DownloadWindow_Dir(Object *obj)
{
    return reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, MA_DownloadWindow_Dir));
}

BOOL DownloadWindow_OpenRequest(Object *obj, DownloadEntry *entry, CONST_STRPTR url, CONST_STRPTR referrer)
{
    // A negative setting counts as 0; converted directly to ULONG it would become a huge timeout.
    const ULONG timeout = ULONG(std::max<LONG>(Prefs_Globals.downloadTimeout.load(), 0));
    // Overwrites the pointer without closing an earlier request, so the entry must have none when
    // this is called. The window object is passed along as the receiver of the transfer methods.
    entry->request = NetRequest_Open(url, referrer, obj, nullptr, nullptr, timeout,
                                     NETREQF_TIMESTAMPS | NETREQF_DOWNLOAD | entry->requestFlags);
    return entry->request ? TRUE : FALSE;
}

// Starts an entry again from the URLs DownloadWindow_CopyURLs saved; the caller has set the state
// beforehand. The copies are dropped only once the new request is open. After a failure they stay,
// so a later retry can still use them.
void DownloadWindow_Reopen(Object *obj, DownloadEntry *entry)
{
    if (DownloadWindow_OpenRequest(obj, entry, entry->url.c_str(), entry->hasReferrer ? entry->referrer.c_str() : nullptr)) {
        DownloadWindow_FreeURLs(entry);
        if (!GUI_GetAttr(obj, MUIA_Window_Open))
            set(obj, MUIA_Window_Open, TRUE);
    } else {
        DownloadWindow_SetState(obj, entry, DOWNLOAD_FAILED);
        DownloadWindow_RedrawEntry(obj, entry);
    }
}

DownloadEntry *DownloadWindow_BySerial(Object *obj, LONG serial)
{
    for (DownloadEntry *entry : DownloadWindow_Data(obj)->state->entries)
        if (entry->serial == serial)
            return entry;
    return nullptr;
}

BOOL DownloadWindow_ViewTarget(Object *obj, DownloadEntry *entry)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    // Counted up before use, so the first view file is number 01; on_Dispose relies on this when
    // it counts back down to 1.
    data->viewCounter++;
    const std::string drawer = cache_drawer();
    if (!DownloadWindow_SetFile(entry, drawer.c_str(), view_name(data->viewCounter).c_str()))
        return FALSE;
    // Our own temporary file: an old one of the number is replaced, never asked about.
    (void)DeleteFile(entry->targetPath.c_str());
    return TRUE;
}

void DownloadWindow_AutoClose(Object *obj)
{
    // Only an empty list closes the window, and only when the preference asks for it. The object
    // stays and can be opened again.
    if (DownloadWindow_Data(obj)->state->entries.empty() && Prefs_GetInt(PREF_GENERAL_DLAUTOCLOSE, 0))
        set(obj, MUIA_Window_Open, FALSE);
}

std::string DownloadWindow_UniqueTarget(DownloadEntry *entry)
{
    // The entry is passed as the context, so that its own path does not count as taken.
    return Download_FreePath(entry->targetPath, taken_by_other, entry);
}

// Class and public functions ---------------------------------------------------

BOOL DownloadWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(DownloadWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void DownloadWindow_DeleteClass()
{
    // The class can go only after its window. If deleting fails the pointer stays, and a later
    // call can try again.
    if (g_class && !g_window && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *DownloadWindow_GetClass() { return g_class; }

Object *Download_Window() { return g_window; }

BOOL Download_CreateWindow()
{
    if (g_window)
        return TRUE;
    // Needs both the class and the application; lacking either counts as a failure, with a beep.
    Object *window = g_class && App_Object ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr;
    if (!window) {
        App_Beep();
        return FALSE;
    }
    // As a member of the application the window is disposed along with it.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    g_window = window;
    return TRUE;
}

BOOL Download_Add(CONST_STRPTR url, CONST_STRPTR referrer, BOOL keepAnyType, BOOL saveAs, ULONG requestFlags)
{
    if (!Download_CreateWindow())
        return FALSE;
    // Packs the choices into one word for MM_DownloadWindow_Add, with the request flag shifted
    // above the mode bits; on_Add takes them apart again.
    IPTR mode = DOWNLOAD_MODE_ADDED | (keepAnyType ? DOWNLOAD_MODE_KEEPTYPE : 0) | (saveAs ? DOWNLOAD_MODE_SAVEAS : 0) |
                (IPTR(requestFlags & NETREQF_FORM) << DOWNLOAD_MODE_REQUEST_SHIFT);
    IPTR added = DoMethod(g_window, MM_DownloadWindow_Add, url, referrer, mode);
    if (!added)
        App_Beep();
    return added ? TRUE : FALSE;
}

BOOL Download_OpenWindow()
{
    if (!Download_CreateWindow())
        return FALSE;
    set(g_window, MUIA_Window_Open, TRUE);
    // Reads the attribute back, since setting it does not tell whether the window really opened.
    return GUI_GetAttr(g_window, MUIA_Window_Open) ? TRUE : FALSE;
}

void Download_Install()
{
    set_hooks(true);
}

void Download_Uninstall()
{
    set_hooks(false);
}

Object *DownloadWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    DownloadWindowData *data = DownloadWindow_Data(window);
    switch (index) {
    case 0: return data->list;
    case 1: return data->drawerField;
    case 2: return data->retryButton;
    case 3: return data->abortButton;
    case 4: return data->cleanupButton;
    // The content of the requester slot, NULL while no requester exists.
    case 5: return *data->requester;
    default: return nullptr;
    }
}

std::string DownloadWindow_Column(Object *window, LONG row, ULONG column)
{
    if (!window || !g_class || column >= COLUMNS)
        return "";
    DownloadEntry *entry = entry_at(DownloadWindow_Data(window), row);
    if (!entry)
        return "";
    CONST_STRPTR columns[COLUMNS] = {};
    // Uses the list's own display hook, so the text is the one the row shows. A row outside the
    // list gives an empty string, and the result is a copy that outlives the entry.
    display_row(nullptr, columns, entry);
    return columns[column] ? columns[column] : "";
}
