// CManager.mcc: bookmarks in groups, shown as a list, kept in a text file.

#include "platform/mui/CManagerClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/asl/AslRequest.h"
#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/CManagerFormats.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/WindowClass.h"

namespace {

// Keeps a tree of bookmark groups and shows its entries as one flat list. Loading, adding and
// importing change the tree under data.root and then go through show, which refills the list, and
// mark_changed; saving writes the tree as tab-separated lines that read_file understands. List
// rows are taken to stand in the order collect yields, which on_Find uses to turn an entry into a
// row number. Double clicks and the search window come back to the object as methods, through
// notifications. Creation loads nothing, so the tree is empty until a method fills it.
constexpr const char *kDefaultPath = "PROGDIR:Bookmarks";

struct CManagerData {
    // Its address is handed out by MUIA_CManager_Data, so callers look at the live tree, not at a
    // copy.
    CManager_Data data;
    Object *list;
    Hook *doubleClick;
    // The list gets this hook's address and the hook's h_Data leads back here, so both must stay
    // in place as long as the list uses them.
    Hook display;
    std::string *path;
    std::string *cells;
    IPTR digest;
    BOOL changed;
    Object *searchWindow;  // made by the first search, ours
    Object *searchField;
    std::string *damage;  // what the last load found damaged, "" when nothing
};

constexpr LONG kImportHotlist = 2;

IClass *g_class;

CManagerData *data_of(Object *obj) { return static_cast<CManagerData *>(INST_DATA(g_class, obj)); }

void copy_field(char *out, size_t size, const std::string &text)
{
    snprintf(out, size, "%s", text.c_str());
}

void free_group(CManager_Group *group) { CManagerFormats_FreeGroups(group); }

// Depth first: a group's entries, then its subgroups, then the next group beside it. Root entries
// A and B with a subgroup holding C give A, B, C. Row numbers depend on this order, so show and
// on_Find both use it.
void collect(CManager_Group *group, std::vector<CManager_Entry *> &out)
{
    for (; group; group = group->next) {
        for (CManager_Entry *e = group->entries; e; e = e->next)
            out.push_back(e);
        collect(group->subgroups, out);
    }
}

void show(CManagerData *data)
{
    std::vector<CManager_Entry *> rows;
    collect(data->data.root, rows);
    // Quiet holds back redrawing until the list is full again.
    SetAttrs(data->list, MUIA_List_Quiet, TRUE, TAG_DONE);
    DoMethod(data->list, MUIM_List_Clear);
    DoMethod(data->list, MUIM_List_Insert, rows.data(), static_cast<SIPTR>(rows.size()), MUIV_List_Insert_Bottom);
    SetAttrs(data->list, MUIA_List_Quiet, FALSE, TAG_DONE);
}

IPTR get_open(Object *window)
{
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, window, &open);
    return open ? TRUE : FALSE;
}

void mark_changed(Object *obj, CManagerData *data, BOOL changed)
{
    // Stored first, so that anyone notified by the SetAttrs below already reads the new state
    // through OM_GET.
    data->changed = changed;
    SetAttrs(obj, MUIA_CManager_Changed, changed, TAG_DONE);
}

IPTR display_row(Hook *hook, APTR array, APTR entry)
{
    auto *data = static_cast<CManagerData *>(hook->h_Data);
    auto **cells = static_cast<const char **>(array);
    auto *e = static_cast<CManager_Entry *>(entry);
    if (!e) {
        cells[0] = cells[1] = "";
        return 0;
    }
    // Names and addresses are the user's: no text engine escapes.
    for (int i = 0; i < 2; ++i) {
        // The list gets pointers into data->cells, so the text outlives this call; it holds until
        // the next row is asked for.
        data->cells[i].clear();
        for (const char *p = i == 0 ? e->name : e->address; *p; ++p)
            if (*p != '\033')
                data->cells[i] += *p;
        cells[i] = data->cells[i].c_str();
    }
    return 0;
}

std::vector<std::string> split_tabs(const std::string &line)
{
    // A line with n tabs gives n + 1 parts, empty ones included, so parts[0] exists even for an
    // empty line. E, tab, 1, tab, tab, b gives four parts, the third empty.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

CManager_Group *new_group(const std::string &name)
{
    auto *group = new (std::nothrow) CManager_Group{};
    if (group)
        copy_field(group->name, sizeof group->name, name);
    return group;
}

// Copies a field; false when it does not fit (the copy is cut).
bool copy_whole(char *out, size_t size, const std::string &text)
{
    copy_field(out, size, text);
    return text.size() < size;
}

bool is_number(const std::string &text)
{
    // For an empty std::string text[0] is the closing zero, so this may be read; the size test
    // then refuses it, as it does a lone minus sign. "-12" passes, "12a" does not.
    size_t digits = text[0] == '-' ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Reads the file into a new tree; NULL when the file cannot be opened.
// Whatever the file holds that this format does not (a line of no known
// kind, a field longer than its room, a group closed that was never
// opened or left open, a cut last line) is damage: *damage tells the first.
CManager_Group *read_file(CONST_STRPTR path, std::string *damage)
{
    damage->clear();
    BPTR file = Open(path, MODE_OLDFILE);
    if (!file)
        return nullptr;
    CManager_Group *root = new_group("");
    // Three stacks of equal depth, one level for each open group with the root at the bottom. The
    // tails hold the address of the pointer that the next entry or subgroup goes into, so
    // appending needs no walk and keeps the file's order.
    std::vector<CManager_Group *> stack{root};
    std::vector<CManager_Entry **> entryTails{root ? &root->entries : nullptr};
    std::vector<CManager_Group **> groupTails{root ? &root->subgroups : nullptr};
    char buffer[1024];
    unsigned number = 0;
    auto damaged = [&](const char *what) {
        if (damage->empty())
            *damage = "line " + std::to_string(number) + " " + what;
    };
    bool cutShort = false;
    while (root && FGets(file, buffer, sizeof buffer)) {
        std::string line = buffer;
        // A line longer than the buffer goes on in the next read: counted once.
        if (!cutShort)
            ++number;
        // FGets keeps the line end, so a piece without one was either cut by the buffer or is a
        // last line without its end. 1023 characters and the zero fill the buffer, which is how
        // the two are told apart.
        cutShort = line.empty() || line.back() != '\n';
        if (cutShort)
            damaged(line.size() + 1 >= sizeof buffer ? "is too long" : "is cut short");
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::vector<std::string> parts = split_tabs(line);
        // Tested before the popping branch so that the root level stays: the code below relies on
        // back() having something to return.
        if (parts[0] == "}" && stack.size() <= 1) {
            damaged("closes a group that was never opened");
        } else if (parts[0] == "}") {
            stack.pop_back();
            entryTails.pop_back();
            groupTails.pop_back();
        } else if (parts[0] == "G" && parts.size() >= 2) {
            CManager_Group *group = new_group(parts[1]);
            // Out of memory ends the reading, but what was read so far is still returned.
            if (!group)
                break;
            if (parts[1].size() >= sizeof group->name)
                damaged("holds a group name too long");
            *groupTails.back() = group;
            // The parent's slot moves on to the new group's next before the new level is pushed.
            // When A is opened and closed and then B is opened, A goes into root->subgroups, the
            // slot becomes &A->next, and B lands there.
            groupTails.back() = &group->next;
            stack.push_back(group);
            entryTails.push_back(&group->entries);
            groupTails.push_back(&group->subgroups);
        } else if (parts[0] == "E" && parts.size() >= 4 && is_number(parts[1])) {
            // The line has at least a type, a name and an address after the E; the alias may be
            // missing and then stays empty.
            CManager_Entry *entry = CManager_AllocEntry(static_cast<LONG>(strtol(parts[1].c_str(), nullptr, 10)));
            if (!entry)
                break;
            bool whole = copy_whole(entry->name, sizeof entry->name, parts[2]);
            // The copy stands before && so that it is made even when an earlier field was cut.
            whole = copy_whole(entry->address, sizeof entry->address, parts[3]) && whole;
            if (parts.size() >= 5)
                whole = copy_whole(entry->alias, sizeof entry->alias, parts[4]) && whole;
            if (!whole)
                damaged("holds a field too long");
            *entryTails.back() = entry;
            entryTails.back() = &entry->next;
        } else if (!line.empty()) {
            damaged("is no bookmark line");
        }
    }
    if (root && stack.size() > 1)
        damaged("ends inside a group");
    Close(file);
    return root;
}

// Tabs and line ends would break the line format: they become blanks.
std::string clean(const char *text)
{
    std::string out = text;
    for (char &c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// Writes what read_file reads: an E line per entry, with the alias even when it is empty, and each
// subgroup between its G line and a closing brace, nested by recursion. The root's own name is not
// written.
void write_group(std::string &out, const CManager_Group *group)
{
    for (const CManager_Entry *e = group->entries; e; e = e->next)
        out += "E\t" + std::to_string(e->type) + "\t" + clean(e->name) + "\t" + clean(e->address) + "\t" +
               clean(e->alias) + "\n";
    for (const CManager_Group *g = group->subgroups; g; g = g->next) {
        out += "G\t" + clean(g->name) + "\n";
        write_group(out, g);
        out += "}\n";
    }
}

bool write_file(CONST_STRPTR path, const CManager_Group *root)
{
    std::string text;
    if (root)
        write_group(text, root);
    // The text goes to a file beside the old one, which is not touched until the new one is
    // written and closed; a failure up to then leaves the old bookmarks as they are.
    std::string fresh = std::string(path) + ".new";
    // Bookmarks are the user's own: a left-over file would keep its mode,
    // the new one is private.
    DeleteFile(fresh.c_str());
    BPTR file = Dos_OpenWithPermissions(fresh.c_str(), MODE_NEWFILE, 0600);
    if (!file)
        return false;
    bool ok = Write(file, text.data(), static_cast<LONG>(text.size())) == static_cast<LONG>(text.size());
    // Close stands before && so that the file is closed even after a failed write; a failed close
    // counts as a failed save.
    ok = Close(file) && ok;
    return ok && Dos_ReplaceFile(fresh.c_str(), path, (std::string(path) + ".bak").c_str(), FALSE);
}

// A given path is used for this call without replacing the kept one. A file that cannot be opened
// leaves an empty tree and FALSE; a damaged one is shown as far as it was understood and counts as
// read, the first damage being kept for MUIA_CManager_Damage. If not even an empty root can be
// made, the old tree stays.
IPTR on_Load(Object *obj, CManagerData *data, CONST_STRPTR path)
{
    CManager_Group *root = read_file(path ? path : data->path->c_str(), data->damage);
    bool read = root != nullptr;
    if (!root)
        root = new_group("");
    if (!root)
        return FALSE;
    free_group(data->data.root);
    data->data.root = root;
    show(data);
    mark_changed(obj, data, FALSE);
    return read ? TRUE : FALSE;
}

// Takes over the entry: it is linked at the end of the root's own entries or, when no root can be
// made, freed with CManager_FreeEntry. The caller must not free it in either case, and it has to
// come from CManager_AllocEntry.
IPTR on_Add(Object *obj, CManagerData *data, CManager_Entry *entry)
{
    if (!entry)
        return FALSE;
    if (!data->data.root && !(data->data.root = new_group(""))) {
        CManager_FreeEntry(entry);
        return FALSE;
    }
    CManager_Entry **tail = &data->data.root->entries;
    while (*tail)
        tail = &(*tail)->next;
    entry->next = nullptr;
    *tail = entry;
    show(data);
    mark_changed(obj, data, TRUE);
    return TRUE;
}

bool ensure_root(CManagerData *data)
{
    // The root is missing before the first load and again after on_Release.
    return data->data.root || (data->data.root = new_group(""));
}

IPTR on_Import(Object *obj, CManagerData *data, IPTR format, CONST_STRPTR path)
{
    if (!path || !ensure_root(data))
        return FALSE;
    bool read = static_cast<LONG>(format) == kImportHotlist ? CManagerFormats_ReadHotlist(path, data->data.root)
                                                             : CManagerFormats_ReadHTML(path, data->data.root);
    if (!read)
        return FALSE;
    show(data);
    mark_changed(obj, data, TRUE);
    return TRUE;
}

// Leaves the changed flag alone: an export does not count as a save.
IPTR on_Export(CManagerData *data, IPTR which, CONST_STRPTR path)
{
    return CManagerFormats_WriteHTML(path, data->data.root, which) ? TRUE : FALSE;
}

// Save mode 1 asks for the file first; the chosen one is kept.
IPTR on_Save(Object *obj, CManagerData *data, IPTR mode)
{
    if (mode == 1) {
        // PathPart points at the end of the drawer part: PROGDIR:Bookmarks gives the drawer
        // "PROGDIR:" and the file "Bookmarks". The string must live until the request is done, as
        // the tags hold a pointer to it.
        std::string drawer(data->path->c_str(),
                           static_cast<size_t>(PathPart(data->path->c_str()) - data->path->c_str()));
        TagItem tags[] = {{ASLFR_TitleText, reinterpret_cast<IPTR>("Save bookmarks as...")},
                          {ASLFR_DoSaveMode, TRUE},
                          {ASLFR_InitialDrawer, reinterpret_cast<IPTR>(drawer.c_str())},
                          {ASLFR_InitialFile, reinterpret_cast<IPTR>(FilePart(data->path->c_str()))},
                          {ASLFR_Window, reinterpret_cast<IPTR>(_win(obj))},
                          {TAG_DONE, 0}};
        auto *request = static_cast<FileRequester *>(MUI_AllocAslRequest(ASL_FileRequest, tags));
        if (!request)
            return FALSE;
        bool chosen = MUI_AslRequest(request, nullptr) && request->fr_File && *request->fr_File;
        // Copied while the request still exists, since the names are read from it. The new path
        // stays even when writing to it then fails.
        if (chosen)
            *data->path = Dos_AddPart(request->fr_Drawer ? request->fr_Drawer : "", request->fr_File);
        MUI_FreeAslRequest(request);
        if (!chosen)
            return FALSE;
    }
    if (!write_file(data->path->c_str(), data->data.root))
        return FALSE;
    mark_changed(obj, data, FALSE);
    return TRUE;
}

bool matches(const CManager_Entry *e, CONST_STRPTR text)
{
    size_t length = std::strlen(text);
    // Tries every start that leaves enough characters for the text: "book" is found in "Notebook"
    // from position 4.
    for (const char *field : {e->name, e->address, e->alias})
        for (const char *p = field; *p && std::strlen(p) >= length; ++p)
            if (Strnicmp(p, text, static_cast<LONG>(length)) == 0)
                return true;
    return false;
}

// The next entry after the active row (from the top with fromTop) that
// holds the text in its name, address or alias, without regard to case;
// it becomes the active row.
IPTR on_Find(CManagerData *data, CONST_STRPTR text, IPTR fromTop)
{
    if (!text || !*text)
        return 0;
    std::vector<CManager_Entry *> rows;
    collect(data->data.root, rows);
    if (rows.empty())
        return 0;
    IPTR active = MUIV_List_Active_Off;
    GetAttr(MUIA_List_Active, data->list, &active);
    // Starts behind the active row and wraps, so that row itself is tried last: with 5 rows and
    // row 3 active the order is 4, 0, 1, 2, 3. With the last row active start is 5, which the
    // modulo below takes to 0.
    size_t start = fromTop || active == MUIV_List_Active_Off ? 0 : static_cast<size_t>(active) + 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        size_t row = (start + i) % rows.size();
        if (matches(rows[row], text)) {
            SetAttrs(data->list, MUIA_List_Active, static_cast<IPTR>(row), TAG_DONE);
            DoMethod(data->list, MUIM_List_Jump, static_cast<IPTR>(row));
            return reinterpret_cast<IPTR>(rows[row]);
        }
    }
    return 0;
}

// The search window: a field and Find; Return or Find looks for the next
// entry, a search that finds nothing beeps.
IPTR on_Search(Object *obj, CManagerData *data)
{
    Object *app = _app(obj);
    if (!app)
        return FALSE;
    if (!data->searchWindow) {
        Object *field = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE, TAG_DONE);
        Object *find = MUI_MakeObject(MUIO_Button, "_Find");
        Object *row = field && find ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, field,
                                                    MUIA_Group_Child, find, TAG_DONE)
                                    : nullptr;
        Object *window = row ? MUI_NewObject("Window.mui", MUIA_Window_Title, "Search bookmarks",
                                             MUIA_Window_RootObject, row, MUIA_Window_ActiveObject, field, TAG_DONE)
                             : nullptr;
        if (!window) {
            MUI_DisposeObject(row ? row : field);
            if (!row)
                MUI_DisposeObject(find);
            return FALSE;
        }
        // Until the application has taken the window it is ours to dispose. searchWindow is set at
        // the very end, so a failed attempt can be repeated.
        if (!DoMethod(app, OM_ADDMEMBER, window)) {
            MUI_DisposeObject(window);
            return FALSE;
        }
        // Both this and the button's notification send to obj, so the window must go before the
        // object does; on_Dispose sees to that.
        DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, obj, 1, MUIM_CManager_SearchNext);
        DoMethod(find, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MUIM_CManager_SearchNext);
        DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_Window_Open,
                 FALSE);
        data->searchWindow = window;
        data->searchField = field;
    }
    SetAttrs(data->searchWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    // Asked from the window itself, so the result tells whether it really opened.
    return get_open(data->searchWindow);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    auto *path = new (std::nothrow) std::string(
        reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_CManager_Path, reinterpret_cast<IPTR>(kDefaultPath), attrs)));
    auto *cells = new (std::nothrow) std::string[2];
    auto *damage = new (std::nothrow) std::string;
    Object *list = MUI_NewObject("List.mui", MUIA_List_Format, reinterpret_cast<IPTR>("BAR,"), MUIA_Frame,
                                 MUIV_Frame_InputList, TAG_DONE);
    Object *view = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE) : nullptr;
    if (!path || !cells || !damage || !view) {
        delete path;
        delete[] cells;
        delete damage;
        MUI_DisposeObject(view ? view : list);
        return 0;
    }
    // Our view comes first and the caller's tags follow through TAG_MORE, so the superclass gets
    // both in one list.
    TagItem tags[] = {{MUIA_Group_Child, reinterpret_cast<IPTR>(view)}, {TAG_MORE, reinterpret_cast<IPTR>(attrs)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete path;
        delete[] cells;
        delete damage;
        return 0;
    }
    CManagerData *data = data_of(obj);
    *data = CManagerData{};
    data->data.version = 1;
    data->list = list;
    data->path = path;
    data->cells = cells;
    data->damage = damage;
    data->doubleClick = reinterpret_cast<Hook *>(GetTagData(MUIA_CManager_DoubleClickHook, 0, attrs));
    data->digest = GetTagData(MUIA_CManager_Digest, 0, attrs);
    data->display = Hook{display_row, data};
    // Set after creation because the hook lies in the instance data, which did not exist when the
    // list was made.
    SetAttrs(list, MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&data->display), TAG_DONE);
    DoMethod(list, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 1, MUIM_CManager_OpenActive);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    CManagerData *data = data_of(obj);
    if (Object *window = data->searchWindow) {
        if (Object *app = MUI_ParentOf(window))
            DoMethod(app, OM_REMMEMBER, window);
        MUI_DisposeObject(window);
    }
    // What the data points to goes before the superclass call, which frees the data itself.
    free_group(data->data.root);
    delete data->path;
    delete[] data->cells;
    delete data->damage;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    CManagerData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_CManager_DoubleClickHook, msg->ops_AttrList))
        data->doubleClick = reinterpret_cast<Hook *>(tag->ti_Data);
    // The text is copied, so the caller's string may go; a null path is ignored. Setting a path
    // loads nothing by itself.
    if (const TagItem *tag = FindTagItem(MUIA_CManager_Path, msg->ops_AttrList); tag && tag->ti_Data)
        *data->path = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    CManagerData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    // The pointers given out here stay ours: the tree changes with later methods, and the path and
    // damage texts hold until their strings are next changed.
    case MUIA_CManager_Data: *msg->opg_Storage = reinterpret_cast<IPTR>(&data->data); return TRUE;
    case MUIA_CManager_Changed: *msg->opg_Storage = data->changed; return TRUE;
    case MUIA_CManager_Digest: *msg->opg_Storage = data->digest; return TRUE;
    case MUIA_CManager_SearchWindow: *msg->opg_Storage = reinterpret_cast<IPTR>(data->searchWindow); return TRUE;
    case MUIA_CManager_Path: *msg->opg_Storage = reinterpret_cast<IPTR>(data->path->c_str()); return TRUE;
    case MUIA_CManager_Damage: *msg->opg_Storage = reinterpret_cast<IPTR>(data->damage->c_str()); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The search window's field or Find: the next entry, or a beep.
IPTR on_SearchNext(CManagerData *data)
{
    IPTR text = 0;
    if (data->searchField)
        GetAttr(MUIA_String_Contents, data->searchField, &text);
    // Goes on from the active row, so pressing Find again steps through the matches and round to
    // the first. A null or empty text also ends in the beep.
    if (!on_Find(data, reinterpret_cast<CONST_STRPTR>(text), FALSE))
        DisplayBeep(nullptr);
    return 0;
}

IPTR on_Release(CManagerData *data)
{
    // The rows are cleared before the entries they show are freed. The root is then set to null so
    // that on_Dispose does not free the tree a second time and ensure_root can make a new one.
    DoMethod(data->list, MUIM_List_Clear);
    free_group(data->data.root);
    data->data.root = nullptr;
    return TRUE;
}

IPTR on_OpenActive(Object *obj, CManagerData *data)
{
    APTR entry = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
    // With no active row or no hook nothing is called, and the answer is TRUE all the same. The
    // hook gets this object and the entry, which still belongs to the tree.
    if (entry && data->doubleClick)
        CallHookPkt(data->doubleClick, obj, entry);
    return TRUE;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    // A method's arguments follow its MethodID, one IPTR each, so words[1] is the first of them.
    auto *words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_CManager_Load: return on_Load(obj, data_of(obj), reinterpret_cast<CONST_STRPTR>(words[1]));
    case MUIM_CManager_Save: return on_Save(obj, data_of(obj), words[1]);
    case MUIM_CManager_Add: return on_Add(obj, data_of(obj), reinterpret_cast<CManager_Entry *>(words[1]));
    case MUIM_CManager_Prepare: return TRUE;
    case MUIM_CManager_Import: return on_Import(obj, data_of(obj), words[1], reinterpret_cast<CONST_STRPTR>(words[2]));
    case MUIM_CManager_Export: return on_Export(data_of(obj), words[1], reinterpret_cast<CONST_STRPTR>(words[2]));
    case MUIM_CManager_Search: return on_Search(obj, data_of(obj));
    case MUIM_CManager_Find: return on_Find(data_of(obj), reinterpret_cast<CONST_STRPTR>(words[1]), words[2]);
    case MUIM_CManager_SearchNext: return on_SearchNext(data_of(obj));
    case MUIM_CManager_Release: return on_Release(data_of(obj));
    case MUIM_CManager_OpenActive: return on_OpenActive(obj, data_of(obj));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

CManager_Entry *CManager_AllocEntry(LONG type)
{
    // Zeroed memory gives empty texts and a null next. calloc goes with the free in
    // CManager_FreeEntry, so entries must not be made with new or released with delete.
    auto *entry = static_cast<CManager_Entry *>(calloc(1, sizeof(CManager_Entry)));
    if (entry)
        entry->type = type;
    return entry;
}

void CManager_FreeEntry(CManager_Entry *entry) { free(entry); }

MUI_CustomClass *CManagerClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(CManagerData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
