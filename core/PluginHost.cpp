// The plug-in host: loading "PROGDIR:Plugins", the callback table, the
// look-ups by scheme, type and extension, and the hook codes.

#include "core/PluginHost.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "core/App.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/PluginList.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "platform/base/Latin1.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Pattern.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIClass.h"

namespace {

// Loads plug-in libraries from a drawer, gives those of interface version 2 and up a table of host
// functions, and routes URLs, MIME types, extensions and hook codes to them. Loading checks the
// drawer, scans it, opens each file and keeps its tag list in a node of g_plugins. The look-ups
// walk these nodes in load order and call the plug-in through its library vectors. Nodes and tag
// lists are used in place, so pointers to them end with Plugin_UnloadAll, which closes the
// libraries and frees the nodes.
constexpr const char *PLUGIN_PATTERN = "#?.TPlug(%|.elf)";
constexpr LONG SCAN_BUFFER = 2048;
// NextTagItem follows TAG_MORE links, so a chain of tags that leads back to itself would never
// end; every walk here stops after this many tags.
constexpr ULONG TAG_LIMIT = 4096;            // tags read from one plug-in
constexpr size_t EXTENSION_LIST_MAX = 1024;  // characters of an extension list looked at
// Bounds the search for the terminating zero. The largest text plus its zero, 67108865 bytes,
// still fits a LONG.
constexpr size_t DOCUMENT_TEXT_MAX = 64u << 20;  // a document handed over as text
constexpr ULONG GOTO_FLAGS = 0x04 | 0x08;    // record in the history; the message owns the URL
constexpr ULONG GOTO_RELOAD = 0x02;
constexpr ULONG GOTO_OWNS_TARGET = 0x20;
constexpr LONG DEFAULT_IMAGE_WIDTH = 32;
constexpr LONG DEFAULT_IMAGE_HEIGHT = 14;
constexpr ULONG DEFAULT_IMAGE_DEPTH = 3;
// Eight colours of three 32-bit components, as the toolkit's bitmaps take
// them: the ground 0x95 grey, the plug dark, its pins light.
constexpr ULONG grey(UBYTE level) { return ULONG(level) * 0x01010101u; }
// The default picture uses only the indexes 0 to 2; the remaining entries repeat the ground, since
// three bit-planes can address eight colours. A component is its byte repeated four times, so 0x40
// becomes 0x40404040.
constexpr ULONG DEFAULT_PALETTE[24] = {
    grey(0x95), grey(0x95), grey(0x95), grey(0x40), grey(0x40), grey(0x40), grey(0xE0), grey(0xE0),
    grey(0xE0), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95),
    grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95), grey(0x95)};

using QueryFunction = const TagItem *(*)();
using OpenFunction = void *(*)(const char *url);
using DataFunction = const void *(*)(void *handle);
using HandleFunction = void (*)(void *handle);
using LengthFunction = LONG (*)(void *handle);
using ClassFunction = IClass *(*)(const char *typeOrExtension);
using TableFunction = void (*)(const PluginCallbacks *table, ULONG size);
using VoidFunction = void (*)();
using PluginHookEntry = void (*)(ULONG code, PluginDisplayInfo *display);

std::vector<PluginNode *> g_plugins;
// Set even when the drawer is missing or refused: a second Plugin_LoadAll then does nothing until
// Plugin_UnloadAll has run.
bool g_loaded = false;
// Held shared by a fetch of the network server, exclusive while unloading.
std::shared_mutex g_listLock;
// A copy of the table last given to Plugin_InstallCallbacks, kept apart from the finished tables
// so that fill_tables can rebuild them at any time.
PluginCallbacks g_installed{};
// Two copies, as plug-ins written for either call convention expect; here
// both hold the same functions.
PluginCallbacks g_table68k{};
PluginCallbacks g_tableNative{};
// Refusals outlast Plugin_UnloadAll; the next load clears them.
std::vector<std::string> g_refusals;
BitMap g_defaultImage{};
UBYTE g_defaultPlanes[3][4 * 14]{};

// An entry may be absent, so callers test the result before they call it.
template <typename Function>
Function vector_of(const PluginNode *node, LONG offset)
{
    return Library_VectorAs<Function>(node->pn_Library, offset);
}

// --- Stand-ins for entries nobody installed: each answers nothing.
void *no_open(const char *, const char *, Object *, LONG) { return nullptr; }
LONG no_state(void *) { return -1; }
void no_action(void *) {}
const char *no_text(void *) { return nullptr; }
ULONG no_count(void *) { return 0; }
LONG no_length(void *) { return -1; }
void no_save(void *, const char *, ULONG) {}
void no_lock() {}
ULONG no_join(const char *, const char *, char *out, ULONG size)
{
    // The buffer still becomes an empty string, so a plug-in that ignores the 0 result reads no
    // stale bytes. With size 0 there is no room even for the terminator.
    if (out && size)
        out[0] = 0;
    return 0;
}
ULONG no_color(const char *, UBYTE *red, UBYTE *green, UBYTE *blue)
{
    // Each component pointer may be NULL; those given are set to 0, so the plug-in never reads an
    // unset colour.
    for (UBYTE *p : {red, green, blue})
        if (p)
            *p = 0;
    return 0;
}

// --- The entries the host fills itself.
IPTR push_sync(Object *object, MethodMsg *message)
{
    // A missing argument gives 0, while a call the queue could not run gives METHODQUEUE_NOT_RUN.
    // A plug-in calling from another task waits here for the main task and must hold no lock that
    // task may need.
    if (!object || !message)
        return 0;
    return MethodQueue_PushSync(object, message);
}

STRPTR copy_text(const char *text)
{
    size_t length = std::strlen(text) + 1;
    auto copy = static_cast<STRPTR>(AllocVec(length, 0));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

// The window takes over the copies; a NULL target is neither copied nor
// marked as owned.
void goto_url(const char *url, const char *target, LONG flag)
{
    if (!url || !App_Object)
        return;
    // The method runs later in the main task, when the plug-in's own strings may be gone, hence
    // the copies.
    STRPTR urlCopy = copy_text(url);
    STRPTR targetCopy = target ? copy_text(target) : nullptr;
    // Either both copies exist or nothing is sent. FreeVec ignores NULL, so the one that failed
    // needs no test.
    if (!urlCopy || (target && !targetCopy)) {
        FreeVec(urlCopy);
        FreeVec(targetCopy);
        App_Beep();
        return;
    }
    // GOTO_OWNS_TARGET follows the copy, not the argument's value. A reload with a target gives
    // 0x0C | 0x02 | 0x20 = 0x2E; a plain call gives 0x0C.
    IPTR flags = GOTO_FLAGS | (flag ? GOTO_RELOAD : 0) | (targetCopy ? GOTO_OWNS_TARGET : 0);
    // The count must match the six words that follow: MethodQueue_Push cuts a larger count, but a
    // smaller one would lose the last words, here the flags.
    MethodQueue_Push(App_Object, 6, MM_App_ToActiveWindowTarget, MM_Browser_GotoURL, IPTR(urlCopy), IPTR(0),
                     IPTR(targetCopy), flags);
}

MUI_CustomClass *create_class(const char *superName, ULONG dataSize,
                              IPTR (*dispatcher)(IClass *, Object *, MethodMsg *))
{
    if (!superName || !dispatcher)
        return nullptr;
    return MUI_CreateCustomClass(nullptr, superName, nullptr, dataSize, dispatcher);
}

BOOL delete_class(MUI_CustomClass *customClass)
{
    // FALSE also comes back when the toolkit refuses because the class still has objects or
    // subclasses; the class then stays alive.
    return customClass ? MUI_DeleteCustomClass(customClass) : FALSE;
}

IClass *class_of(MUI_CustomClass *customClass)
{
    return customClass ? customClass->mcc_Class : nullptr;
}

IPTR do_super_method(IClass *cl, Object *object, MethodMsg *message)
{
    // The search starts at the superclass of cl, so cl must be the class whose dispatcher is
    // running. Passing the object's own class from a base class dispatcher would call that
    // dispatcher again.
    return cl && object && message ? DoSuperMethodA(cl, object, message) : 0;
}

IPTR do_method(Object *object, MethodMsg *message)
{
    return object && message ? DoMethodA(object, message) : 0;
}

void *inst_data(IClass *cl, Object *object)
{
    // The result is an offset into the object that belongs to cl, so the object must be of that
    // class or a subclass.
    return cl && object ? INST_DATA(cl, object) : nullptr;
}

void get_box(Object *object, LONG box[4])
{
    if (!box)
        return;
    // The box is the inner area without frame and spacing, in window coordinates. Without an
    // object it is all 0, so the plug-in never reads unset numbers.
    box[0] = object ? _mleft(object) : 0;
    box[1] = object ? _mtop(object) : 0;
    box[2] = object ? _mwidth(object) : 0;
    box[3] = object ? _mheight(object) : 0;
}

void fill_rect(Object *object, LONG left, LONG top, LONG width, LONG height, ULONG rgb)
{
    // _rp reads through the render info, which exists only while the object is set up, so that
    // test has to come first.
    if (!object || !muiRenderInfo(object) || width <= 0 || height <= 0)
        return;
    RastPort *rp = _rp(object);
    if (!rp)
        return;
    // Clips the rectangle to the object's inner area. Right and bottom edges are inclusive, hence
    // the -1: left 10 and width 5 cover the columns 10 to 14. Nothing is drawn when the two areas
    // do not meet.
    const LONG x0 = std::max(left, _mleft(object));
    const LONG y0 = std::max(top, _mtop(object));
    const LONG x1 = std::min(left + width - 1, _mright(object));
    const LONG y1 = std::min(top + height - 1, _mbottom(object));
    if (x0 > x1 || y0 > y1)
        return;
    // The mask drops the top byte, so only the 0xRRGGBB part reaches the pen.
    SetRPAttrs(rp, RPTAG_APenColor, rgb & 0xFFFFFF, TAG_DONE);
    RectFill(rp, x0, y0, x1, y1);
}

void redraw(Object *object)
{
    if (object)
        MUI_Redraw(object, MADF_DRAWOBJECT);
}

Object *new_object(const char *className, const TagItem *tags)
{
    return className ? MUI_NewObjectA(className, tags) : nullptr;
}

void dispose_object(Object *object)
{
    if (object)
        MUI_DisposeObject(object);
}

template <typename Entry>
void take(Entry &slot, Entry installed, Entry fallback)
{
    slot = installed ? installed : fallback;
}

// Rebuilds both tables in place from g_installed. Plug-ins receive the address of a table, so one
// that keeps it also sees callbacks installed later. Function slots are never left NULL, which
// lets a plug-in call them without a test.
void fill_tables()
{
    PluginCallbacks &t = g_table68k;
    const PluginCallbacks &in = g_installed;
    t = PluginCallbacks{};
    t.pc_Version = PLUGINCALLBACKS_VERSION;
    t.pc_Zero = 0;
    take(t.pc_Open, in.pc_Open, no_open);
    take(t.pc_GetState, in.pc_GetState, no_state);
    take(t.pc_Close, in.pc_Close, no_action);
    take(t.pc_GetMimeType, in.pc_GetMimeType, no_text);
    take(t.pc_GetData, in.pc_GetData, no_text);
    take(t.pc_GetReceived, in.pc_GetReceived, no_count);
    take(t.pc_GetExpectedLength, in.pc_GetExpectedLength, no_length);
    take(t.pc_Complete, in.pc_Complete, no_action);
    take(t.pc_SaveToFile, in.pc_SaveToFile, no_save);
    take(t.pc_GetFinalURL, in.pc_GetFinalURL, no_text);
    take(t.pc_GetURL, in.pc_GetURL, no_text);
    take(t.pc_Lock, in.pc_Lock, no_lock);
    take(t.pc_Unlock, in.pc_Unlock, no_lock);
    take(t.pc_Abort, in.pc_Abort, no_action);
    take(t.pc_GetFinalURL2, in.pc_GetFinalURL2, t.pc_GetFinalURL);
    // The entries set without take belong to the host: values for them in an installed table are
    // ignored.
    t.pc_PushSync = push_sync;
    t.pc_GotoURL = goto_url;
    take(t.pc_JoinURL, in.pc_JoinURL, no_join);
    take(t.pc_ParseColor, in.pc_ParseColor, no_color);
    t.pc_CreateClass = create_class;
    t.pc_DeleteClass = delete_class;
    t.pc_ClassOf = class_of;
    t.pc_DoSuperMethod = do_super_method;
    t.pc_DoMethod = do_method;
    t.pc_InstData = inst_data;
    t.pc_GetBox = get_box;
    t.pc_FillRect = fill_rect;
    t.pc_Redraw = redraw;
    t.pc_NewObject = new_object;
    t.pc_DisposeObject = dispose_object;
    g_tableNative = t;
}

// The picture a plug-in shows until it gives one of its own: a plug on a
// grey ground, three bit-planes of 32 x 14 pixels (4 bytes a row).
void build_default_image()
{
    // Depth is set only after the drawing below, so it marks the picture as done; every plug-in
    // loaded calls this, but the planes are drawn once.
    if (g_defaultImage.Depth)
        return;
    for (LONG y = 0; y < DEFAULT_IMAGE_HEIGHT; ++y)
        for (LONG x = 0; x < DEFAULT_IMAGE_WIDTH; ++x) {
            bool body = x >= 4 && x < 20 && y >= 2 && y < 12;
            bool pins = x >= 20 && x < 28 && (y == 4 || y == 5 || y == 8 || y == 9);
            ULONG index = body ? 1 : pins ? 2 : 0;
            // Bit n of the colour index goes to plane n, and the leftmost pixel is the top bit of
            // its byte. The body pixel x 5, y 2 has index 1: plane 0, byte 2 * 4 + 0 = 8, bit 0x80
            // >> 5 = 0x04.
            for (ULONG plane = 0; plane < DEFAULT_IMAGE_DEPTH; ++plane)
                if (index & (1u << plane))
                    g_defaultPlanes[plane][size_t(y) * 4 + size_t(x / 8)] |= UBYTE(0x80 >> (x % 8));
        }
    g_defaultImage.BytesPerRow = 4;
    g_defaultImage.Rows = DEFAULT_IMAGE_HEIGHT;
    g_defaultImage.Width = DEFAULT_IMAGE_WIDTH;
    g_defaultImage.Depth = DEFAULT_IMAGE_DEPTH;
    for (ULONG plane = 0; plane < DEFAULT_IMAGE_DEPTH; ++plane)
        g_defaultImage.Planes[plane] = g_defaultPlanes[plane];
}

bool ends_with_nocase(const std::string &name, const char *suffix)
{
    size_t n = std::strlen(suffix);
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping; a
    // file called just ".elf" does not match.
    return name.size() > n && Stricmp(reinterpret_cast<CONST_STRPTR>(name.c_str() + name.size() - n),
                                       suffix) == 0;
}

void refuse(const std::string &path, const std::string &why)
{
    // Kept twice: in the list Plugin_Refusals returns, and in the error log for the user.
    g_refusals.push_back(path + ": " + why);
    std::string text = "The plug-in was not loaded: " + why;
    ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_WARNING, 0, reinterpret_cast<CONST_STRPTR>(path.c_str()),
                 reinterpret_cast<CONST_STRPTR>(text.c_str()));
}

void read_tags(PluginNode *node)
{
    // A plug-in without a version tag counts as version 1 and so gets no callback table, start,
    // hook or cleanup call. When a tag is repeated the last one wins, whereas has_tag reports the
    // first.
    node->pn_APIVersion = 1;
    const TagItem *state = node->pn_Tags;
    ULONG count = 0;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (++count > TAG_LIMIT)
            break;
        switch (tag->ti_Tag) {
        case PLUGINTAG_APIVERSION: node->pn_APIVersion = LONG(tag->ti_Data); break;
        case PLUGINTAG_HOOKS: node->pn_HookFlag = tag->ti_Data; break;
        case PLUGINTAG_BROADCAST: node->pn_Broadcast = tag->ti_Data; break;
        default: break;
        }
    }
}

bool has_tag(const PluginNode *node, Tag wanted, IPTR *value = nullptr)
{
    const TagItem *state = node->pn_Tags;
    ULONG count = 0;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (++count > TAG_LIMIT)
            break;
        if (tag->ti_Tag == wanted) {
            if (value)
                *value = tag->ti_Data;
            return true;
        }
    }
    return false;
}

// Every text of one tag, in tag order.
std::vector<const char *> tag_texts(const PluginNode *node, Tag wanted)
{
    // The pointers lead into the plug-in's own memory and are valid only while its library is
    // open.
    std::vector<const char *> texts;
    const TagItem *state = node->pn_Tags;
    ULONG count = 0;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (++count > TAG_LIMIT)
            break;
        if (tag->ti_Tag == wanted && tag->ti_Data)
            texts.push_back(reinterpret_cast<const char *>(tag->ti_Data));
    }
    return texts;
}

std::vector<std::string> words_of(const char *list)
{
    std::string copy(list, strnlen(list, EXTENSION_LIST_MAX));
    std::vector<std::string> words;
    size_t at = 0;
    while (at < copy.size()) {
        size_t end = copy.find(' ', at);
        if (end == std::string::npos)
            end = copy.size();
        // Skips the empty pieces between neighbouring spaces: "mp3  ogg" gives "mp3" and "ogg",
        // and nothing for the second space.
        if (end > at)
            words.push_back(copy.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// One file of the drawer, checked before it is opened.
struct Candidate {
    std::string name;
    LONG type;
    ULONG protection;
};

// The drawer itself: a real drawer inside the program drawer, not a link
// to somewhere else, and not writable by others.
bool drawer_is_sound(BPTR drawer)
{
    FileInfoBlock fib{};
    // A positive entry type means a directory; files have a negative one.
    if (!Examine(drawer, &fib) || fib.fib_DirEntryType <= 0) {
        refuse(PLUGIN_DRAWER, "not a drawer");
        return false;
    }
    if (fib.fib_Protection & FIBF_OTR_WRITE) {
        refuse(PLUGIN_DRAWER, "the drawer is writable by others");
        return false;
    }
    BPTR home = Lock("PROGDIR:", SHARED_LOCK);
    std::string homePath = home ? reinterpret_cast<const char *>(Dos_LockPath(home)) : "";
    if (home)
        UnLock(home);
    std::string drawerPath = reinterpret_cast<const char *>(Dos_LockPath(drawer));
    // The root path already ends in a slash, so it is handled apart: "/" gives "/Plugins", while
    // "/opt/app" gives "/opt/app/Plugins". Comparing the paths of the locks catches a drawer name
    // that leads elsewhere.
    std::string expected = homePath == "/" ? "/Plugins" : homePath + "/Plugins";
    if (homePath.empty() || drawerPath != expected) {
        refuse(PLUGIN_DRAWER, "the drawer lies outside the program drawer");
        return false;
    }
    return true;
}

std::vector<Candidate> scan(BPTR drawer)
{
    std::vector<Candidate> found;
    // ParsePatternNoCase needs twice the pattern's length plus 2 bytes. The 16 characters of
    // PLUGIN_PATTERN need 34, and 42 are there; a longer pattern needs a larger buffer. The %
    // matches nothing, so the names end in ".TPlug" or ".TPlug.elf".
    char pattern[2 * 20 + 2];
    if (ParsePatternNoCase(PLUGIN_PATTERN, reinterpret_cast<STRPTR>(pattern),
                           sizeof pattern) < 0) {
        DisplayBeep(nullptr);
        return found;
    }
    auto control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    std::vector<ULONG> buffer(SCAN_BUFFER / sizeof(ULONG));
    if (!control)
        return found;
    control->eac_MatchString = reinterpret_cast<STRPTR>(pattern);
    BOOL more = FALSE;
    do {
        // ED_PROTECTION also fills the name and type, the fields load_one checks before it opens a
        // file.
        more = ExAll(drawer, buffer.data(), SCAN_BUFFER, ED_PROTECTION, control);
        // FALSE with ERROR_NO_MORE_ENTRIES is the normal end, and that last batch still has
        // entries to read. Any other error stops the scan but keeps the files found so far.
        if (!more && IoErr() != ERROR_NO_MORE_ENTRIES) {
            DisplayBeep(nullptr);
            break;
        }
        ExAllData *ed = control->eac_Entries ? Dos_ExAllFirst(buffer.data()) : nullptr;
        // The name is copied into the candidate because the next ExAll call reuses the buffer. A
        // batch may hold no entries while more are to come.
        for (ULONG i = 0; ed && i < control->eac_Entries; ++i, ed = ed->ed_Next)
            found.push_back({reinterpret_cast<const char *>(ed->ed_Name), ed->ed_Type, ed->ed_Prot});
    } while (more);
    FreeDosObject(DOS_EXALLCONTROL, control);
    // Load order is name order, so which of two plug-ins wins does not
    // depend on the file system.
    std::sort(found.begin(), found.end(), [](const Candidate &a, const Candidate &b) { return a.name < b.name; });
    return found;
}

void load_one(const Candidate &file)
{
    // Opens one file and turns it into a node. The checks on type and protection come before
    // OpenLibrary, because opening may already run the plug-in's code. Each failure is recorded
    // and leaves the other files unaffected.
    std::string path = std::string(PLUGIN_DRAWER) + "/" + file.name;
    if (file.type == ST_SOFTLINK) {
        refuse(path, "a link is not loaded");
        return;
    }
    if (file.type != ST_FILE) {
        refuse(path, "not a plain file");
        return;
    }
    if (file.protection & FIBF_OTR_WRITE) {
        refuse(path, "the file is writable by others");
        return;
    }
    Library *library = OpenLibrary(reinterpret_cast<CONST_STRPTR>(path.c_str()), 0);
    if (!library) {
        refuse(path, reinterpret_cast<const char *>(Library_ErrorText()));
        return;
    }
    auto *node = new PluginNode{};
    node->pn_Library = library;
    auto query = vector_of<QueryFunction>(node, PLUGINVEC_QUERY);
    if (!query) {
        delete node;
        CloseLibrary(library);
        refuse(path, "it has no query entry");
        return;
    }
    size_t dot = file.name.find('.');
    // The name ends at the first dot, so "Foo.TPlug.elf" becomes "Foo". Both names are cut one
    // short of their field, which leaves room for the zero the memcpy brings along.
    std::string name = file.name.substr(0, std::min<size_t>(dot, sizeof node->pn_Name - 1));
    std::memcpy(node->pn_Name, name.c_str(), name.size() + 1);
    std::string fileName = file.name.substr(0, sizeof node->pn_FileName - 1);
    std::memcpy(node->pn_FileName, fileName.c_str(), fileName.size() + 1);
    node->pn_Native = ends_with_nocase(file.name, ".elf") ? TRUE : FALSE;
    node->pn_Tags = query();
    read_tags(node);
    node->pn_Settings = node->pn_HookFlag ? TRUE : FALSE;
    // From here the node and its library belong to g_plugins, and Plugin_UnloadAll releases them;
    // the failures above had to do it themselves.
    g_plugins.push_back(node);
    if (node->pn_APIVersion >= 2) {
        // Here the mere presence of the tag counts, not its value.
        bool native = node->pn_Native && has_tag(node, PLUGINTAG_NATIVETABLE);
        if (auto give = vector_of<TableFunction>(node, PLUGINVEC_CALLBACKS))
            give(native ? &g_tableNative : &g_table68k, ULONG(sizeof(PluginCallbacks)));
    }
    // Filled before Plugin_LoadAll sends the first hook, because every hook receives this
    // structure.
    node->pn_Display.pdi_Name = node->pn_Name;
    build_default_image();
    node->pn_Display.pdi_Image = &g_defaultImage;
    node->pn_Display.pdi_Palette = DEFAULT_PALETTE;
    node->pn_Display.pdi_SettingsObject = nullptr;
}

// What the script objects read of the loaded plug-ins.
std::vector<PluginListEntry> list_entries()
{
    std::vector<PluginListEntry> entries;
    // After an unload the list is empty, so the source that Plugin_LoadAll sets may stay
    // installed.
    for (const PluginNode *node : g_plugins)
        entries.push_back({node, node->pn_Name, node->pn_Tags});
    return entries;
}

}  // namespace

void Plugin_LoadAll()
{
    if (g_loaded)
        return;
    // Stays held through the start calls and first hooks, so a fetch from another task waits until
    // all plug-ins are ready.
    std::unique_lock<std::shared_mutex> hold(g_listLock);
    g_loaded = true;
    g_refusals.clear();
    // Must precede load_one, which hands the tables out.
    fill_tables();
    PluginList_SetSource(list_entries);
    BPTR drawer = Lock(PLUGIN_DRAWER, SHARED_LOCK);
    if (!drawer)
        return;
    if (drawer_is_sound(drawer))
        for (const Candidate &file : scan(drawer))
            load_one(file);
    UnLock(drawer);
    // A second pass, so that every plug-in is already in g_plugins when the first one starts.
    // LOADED and READY go out even without the hook tag, unlike the hooks sent at unloading.
    for (PluginNode *node : g_plugins) {
        if (node->pn_APIVersion < 2)
            continue;
        if (auto start = vector_of<VoidFunction>(node, PLUGINVEC_START))
            start();
        Plugin_SendHook(node, PLUGINHOOK_LOADED);
        Plugin_SendHook(node, PLUGINHOOK_READY);
    }
}

void Plugin_UnloadAll()
{
    if (!g_loaded)
        return;
    // Waits for fetches in progress: they run plug-in code and walk the nodes freed below.
    std::unique_lock<std::shared_mutex> hold(g_listLock);
    const bool save = Prefs_GetInt(PREF_GENERAL_SAVEONEXIT, 1) != 0;
    for (PluginNode *node : g_plugins) {
        if (node->pn_APIVersion >= 2) {
            if (node->pn_HookFlag) {
                // Settings are saved before UNLOADING and cleanup, while the plug-in still has its
                // state.
                if (save && node->pn_Settings)
                    Plugin_SendHook(node, PLUGINHOOK_SAVESETTINGS);
                Plugin_SendHook(node, PLUGINHOOK_UNLOADING);
            }
            // The cleanup entry is code inside the library, so it has to run before CloseLibrary.
            if (auto cleanup = vector_of<VoidFunction>(node, PLUGINVEC_CLEANUP))
                cleanup();
        }
        CloseLibrary(node->pn_Library);
        delete node;
    }
    g_plugins.clear();
    g_loaded = false;
}

UBYTE *Plugin_FetchProtocolData(CONST_STRPTR url, LONG *length)
{
    if (!url)
        return nullptr;
    // Shared, so several fetches can run at once and a plug-in's entries may be called from more
    // than one task at a time.
    std::shared_lock<std::shared_mutex> hold(g_listLock);
    for (const PluginNode *node : g_plugins) {
        for (const char *prefix : tag_texts(node, PLUGINTAG_URLPREFIX)) {
            LONG n = LONG(std::strlen(prefix));
            // An empty prefix would match every URL, since comparing 0 characters finds no
            // difference.
            if (n == 0 || Strnicmp(url, prefix, n) != 0)
                continue;
            auto open = vector_of<OpenFunction>(node, PLUGINVEC_OPEN);
            auto data = vector_of<DataFunction>(node, PLUGINVEC_DATA);
            auto close = vector_of<HandleFunction>(node, PLUGINVEC_CLOSE);
            // Open and data are required, close is optional. When a matching plug-in gives no
            // handle or no data, the search goes on with the next prefix or plug-in.
            void *handle = open && data ? open(reinterpret_cast<const char *>(url)) : nullptr;
            if (!handle)
                continue;
            const void *bytes = data(handle);
            if (!bytes) {
                if (close)
                    close(handle);
                continue;
            }
            LONG size = -1;
            IPTR reports = 0;
            auto lengthOf = vector_of<LengthFunction>(node, PLUGINVEC_LENGTH);
            // The tag must be present with a value other than 0; a negative answer is treated like
            // no report.
            if (lengthOf && has_tag(node, PLUGINTAG_REPORTSLENGTH, &reports) && reports)
                size = lengthOf(handle);
            // Without a reported length the data is a text with its zero
            // (only the text itself is read; the zero is the copy's).
            size_t readable = size_t(size);
            // A text of 5 characters gives readable 5 and size 6. The copy then has 7 bytes, of
            // which 5 are copied and the rest stay 0 through MEMF_CLEAR, so the zero counted in
            // size is there.
            if (size < 0) {
                readable = strnlen(static_cast<const char *>(bytes), DOCUMENT_TEXT_MAX);
                size = LONG(readable + 1);
            }
            auto *copy = static_cast<UBYTE *>(AllocVec(IPTR(size) + 1, MEMF_CLEAR));
            if (copy)
                std::memcpy(copy, bytes, readable);
            // The handle is closed only after the copy, as the data belongs to the plug-in.
            if (close)
                close(handle);
            // Short memory ends the search; no other plug-in is asked.
            if (!copy)
                return nullptr;
            if (length)
                *length = size;
            return copy;
        }
    }
    return nullptr;
}

void Plugin_FreeData(UBYTE *data)
{
    // The counterpart to the AllocVec in Plugin_FetchProtocolData; NULL is allowed.
    FreeVec(data);
}

IClass *Plugin_CreateForMimeType(CONST_STRPTR mimeType, CONST_STRPTR fileName)
{
    // Walks g_plugins without g_listLock, as the look-ups below do, so it must run in the task
    // that loads and unloads plug-ins.
    if (mimeType && *mimeType) {
        for (const PluginNode *node : g_plugins)
            for (const char *type : tag_texts(node, PLUGINTAG_MIMETYPE))
                if (Stricmp(type, mimeType) == 0) {
                    auto make = vector_of<ClassFunction>(node, PLUGINVEC_GETCLASS);
                    // The first plug-in with the type decides: if it gives no class, neither a
                    // later plug-in nor the file name is tried. It receives its own spelling of
                    // the type, not the caller's.
                    return make ? make(type) : nullptr;
                }
    }
    if (!fileName)
        return nullptr;
    // The last dot counts: "clip.tar.swf" is looked up as ".swf".
    const char *dot = std::strrchr(reinterpret_cast<const char *>(fileName), '.');
    if (!dot)
        return nullptr;
    return static_cast<IClass *>(Plugin_FindByExtension(dot, TRUE));
}

APTR Plugin_FindByExtension(CONST_STRPTR extension, BOOL create)
{
    // The extension needs its dot and at least one character after it.
    if (!extension || extension[0] != '.' || !extension[1])
        return nullptr;
    CONST_STRPTR wanted = extension + 1;
    for (PluginNode *node : g_plugins)
        for (const char *list : tag_texts(node, PLUGINTAG_EXTENSIONS))
            for (const std::string &word : words_of(list)) {
                if (Stricmp(reinterpret_cast<CONST_STRPTR>(word.c_str()), wanted) != 0)
                    continue;
                // The result's type depends on create: a PluginNode here, an IClass below. Callers
                // must cast to match.
                if (!create)
                    return node;
                auto make = vector_of<ClassFunction>(node, PLUGINVEC_GETCLASS);
                return make ? make(reinterpret_cast<const char *>(wanted)) : nullptr;
            }
    return nullptr;
}

void Plugin_SendHook(PluginNode *node, ULONG code)
{
    if (!node || node->pn_APIVersion < 2)
        return;
    if (auto hook = vector_of<PluginHookEntry>(node, PLUGINVEC_HOOK))
        hook(code, &node->pn_Display);
}

void Plugin_BroadcastHook(ULONG code)
{
    for (PluginNode *node : g_plugins)
        if (node->pn_HookFlag && node->pn_Settings)
            Plugin_SendHook(node, code);
}

const std::vector<PluginNode *> &Plugin_List()
{
    return g_plugins;
}

std::vector<PluginDescription> Plugin_Describe()
{
    std::vector<PluginDescription> list;
    for (const PluginNode *node : g_plugins) {
        PluginDescription d;
        // The node pointer must not be used after Plugin_UnloadAll, which deletes the node.
        d.node = node;
        d.name = node->pn_Name;
        d.fileName = node->pn_FileName;
        for (const char *text : tag_texts(node, PLUGINTAG_NAME))
            d.names.push_back(text);
        std::vector<const char *> info = tag_texts(node, PLUGINTAG_INFO);
        d.description = info.empty() ? "" : info.front();
        for (const char *text : tag_texts(node, PLUGINTAG_MIMETYPE))
            d.mimeTypes.push_back(text);
        for (const char *text : tag_texts(node, PLUGINTAG_EXTENSIONS))
            for (const std::string &word : words_of(text))
                d.extensions.push_back(word);
        for (const char *text : tag_texts(node, PLUGINTAG_URLPREFIX))
            d.schemes.push_back(text);
        list.push_back(std::move(d));
    }
    return list;
}

void Plugin_InstallCallbacks(const PluginCallbacks *table)
{
    g_installed = table ? *table : PluginCallbacks{};
    fill_tables();
}

const PluginCallbacks *Plugin_Callbacks()
{
    return &g_table68k;
}

const std::vector<std::string> &Plugin_Refusals()
{
    return g_refusals;
}
