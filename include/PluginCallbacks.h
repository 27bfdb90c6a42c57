#pragma once
// What crosses between the program and a page plug-in
// ("PROGDIR:Plugins/<name>.TPlug", a shared object): the query tags a
// plug-in declares, the vector offsets of its entry points, the hook codes,
// the display record, the tags its embedded objects are made with, and the
// callback table the program hands it. Plain C ABI.
//
// Ownership: the query tag list and every text in it belong to the plug-in
// and stay valid until it is unloaded. The callback table belongs to the
// program and stays valid while the plug-in is loaded.
//
// Threads: the program calls a plug-in's look-up entries (open, data,
// length, close) from the network server task and every other entry from
// the main task. A plug-in may call callback entries 0 to 16 from any task;
// entries 17 and 18 from any task; the toolkit entries (19 on) from the main
// task only.

#include "platform/base/Types.h"

struct Object;
struct IClass;
struct MethodMsg;
struct MUI_CustomClass;
struct BitMap;
struct TagItem;

extern "C" {

// --- Query tags (the tag list the query entry answers).
#define PLUGINTAG_VERSION 0x80087176UL        // number
#define PLUGINTAG_REVISION 0x80087177UL       // number
#define PLUGINTAG_COPYRIGHT 0x80087178UL      // text
#define PLUGINTAG_INFO 0x80087179UL           // text: the description
#define PLUGINTAG_URLPREFIX 0x8008717AUL      // text: a URL prefix it serves ("tplug:")
#define PLUGINTAG_MIMETYPE 0x8008717BUL       // text: one MIME type it renders (one tag a type)
#define PLUGINTAG_APIVERSION 0x8008717CUL     // number (1 when absent)
#define PLUGINTAG_HOOKS 0x8008717DUL          // non-zero: takes the settings hook codes
#define PLUGINTAG_NAME 0x8008717EUL           // text: a name scripts see (any number of tags)
#define PLUGINTAG_EXTENSIONS 0x8008717FUL     // text: extensions it renders, blank-separated, no dots
#define PLUGINTAG_REPORTSLENGTH 0x80087180UL  // non-zero: the length entry tells data lengths
#define PLUGINTAG_BROADCAST 0x80087181UL      // number; kept, not used
#define PLUGINTAG_NATIVETABLE 0x80087182UL    // present: takes the native callback table

// --- Entry points by vector offset (platform/library jump table).
#define PLUGINVEC_QUERY (-30)      // const TagItem *(void)
#define PLUGINVEC_OPEN (-36)       // void *(const char *url): a handle or NULL
#define PLUGINVEC_DATA (-42)       // const void *(void *handle)
#define PLUGINVEC_CLOSE (-54)      // void (void *handle)
#define PLUGINVEC_GETCLASS (-60)   // IClass *(const char *typeOrExtension)
#define PLUGINVEC_CALLBACKS (-66)  // void (const PluginCallbacks *table, ULONG tableSize)
#define PLUGINVEC_CLEANUP (-72)    // void (void)
#define PLUGINVEC_START (-78)      // void (void)
#define PLUGINVEC_HOOK (-84)       // void (ULONG code, PluginDisplayInfo *display)
#define PLUGINVEC_LENGTH (-96)     // LONG (void *handle): negative = unknown

// --- Hook codes.
#define PLUGINHOOK_LOADED 0x4001UL         // after loading (then PLUGINHOOK_READY)
#define PLUGINHOOK_UNLOADING 0x4002UL      // before unloading
#define PLUGINHOOK_GETSETTINGS 0x4003UL    // put your settings object into pdi_SettingsObject
#define PLUGINHOOK_DROPSETTINGS 0x4004UL   // drop your settings object
#define PLUGINHOOK_APPLYSETTINGS 0x4005UL  // take over the values your settings object shows
#define PLUGINHOOK_READY 0x4006UL          // after PLUGINHOOK_LOADED
#define PLUGINHOOK_SAVESETTINGS 0x4007UL   // save your settings

// --- Tags an embedded object is made with (NewObject on the plug-in's class).
#define PLUGINOBJ_SRC 0x80088116UL        // text: the EMBED's SRC, or NULL
#define PLUGINOBJ_BUFFER1 0x80088118UL    // 128 bytes of the element, zero at first
#define PLUGINOBJ_REQUEST 0x80088119UL    // the element's transfer request, or NULL
#define PLUGINOBJ_BUFFER2 0x8008811AUL    // another 128 bytes
#define PLUGINOBJ_RESERVED 0x8008811BUL   // 0
#define PLUGINOBJ_BASEURL 0x8008811CUL    // text: the document's base URL
#define PLUGINOBJ_BASEURL2 0x8008811DUL   // the same text

// The display record handed with every hook code. The program fills the
// defaults; a plug-in may replace the name and the picture on
// PLUGINHOOK_LOADED and sets the settings object on PLUGINHOOK_GETSETTINGS.
struct PluginDisplayInfo {
    const char *pdi_Name;              // shown in the plug-ins window
    struct BitMap *pdi_Image;          // a planar picture; its left 24 x 14 pixels are shown
    const ULONG *pdi_Palette;          // its colours: three 32-bit components each
    struct Object *pdi_SettingsObject;  // a toolkit object of the plug-in, or NULL
};

// The version the table carries, and the number of entries that every
// table holds (more may follow: compare tableSize).
#define PLUGINCALLBACKS_VERSION 6
#define PLUGINCALLBACKS_ENTRIES 19

// The callback table. Requests are opaque. The first 19 entries are the
// table every plug-in API of version 2 knows; the toolkit entries after
// them let a plug-in build its classes on the program's object system,
// which it cannot reach otherwise (the program exports no symbols).
struct PluginCallbacks {
    ULONG pc_Version;  // PLUGINCALLBACKS_VERSION
    ULONG pc_Zero;     // 0

    // 0: opens a transfer (no displays, no time-out; flag non-zero: flags 1). NULL on failure.
    void *(*pc_Open)(const char *url, const char *referrer, struct Object *owner, LONG flag);
    LONG (*pc_GetState)(void *request);  // 1: 1 done, -1 failed, 0 running
    void (*pc_Close)(void *request);     // 2
    const char *(*pc_GetMimeType)(void *request);     // 3
    const char *(*pc_GetData)(void *request);         // 4: the document's memory buffer
    ULONG (*pc_GetReceived)(void *request);           // 5
    LONG (*pc_GetExpectedLength)(void *request);      // 6
    void (*pc_Complete)(void *request);               // 7: keep in memory and deliver
    void (*pc_SaveToFile)(void *request, const char *path, ULONG startOffset);  // 8
    const char *(*pc_GetFinalURL)(void *request);     // 9
    const char *(*pc_GetURL)(void *request);          // 10
    void (*pc_Lock)(void);                            // 11: while reading a growing buffer
    void (*pc_Unlock)(void);                          // 12
    void (*pc_Abort)(void *request);                  // 13
    const char *(*pc_GetFinalURL2)(void *request);    // 14: as 9
    // 15: runs the method in the main task and answers its result.
    IPTR (*pc_PushSync)(struct Object *object, struct MethodMsg *message);
    // 16: opens url in the active window (target: a window name or NULL);
    // flag non-zero reloads. Both texts are copied.
    void (*pc_GotoURL)(const char *url, const char *target, LONG flag);
    // 17: joins a relative URL to a base into out (size bytes with its
    // zero). Answers the length of the whole result; when that is size or
    // more, out holds only what fits (an empty text for size 0 is not written).
    ULONG (*pc_JoinURL)(const char *base, const char *relative, char *out, ULONG size);
    // 18: a colour text into its bytes; answers blue. NULL pointers are skipped.
    ULONG (*pc_ParseColor)(const char *text, UBYTE *red, UBYTE *green, UBYTE *blue);

    // --- The toolkit (main task only).
    // 19: a class below the named toolkit class ("Area.mui", "Group.mui"...)
    // with dataSize bytes of instance data; NULL when it cannot be made.
    struct MUI_CustomClass *(*pc_CreateClass)(const char *superName, ULONG dataSize,
                                              IPTR (*dispatcher)(struct IClass *, struct Object *, struct MethodMsg *));
    // 20: frees a class made by entry 19 (FALSE while objects of it live).
    BOOL (*pc_DeleteClass)(struct MUI_CustomClass *customClass);
    // 21: the class behind a class made by entry 19 (what PLUGINVEC_GETCLASS answers).
    struct IClass *(*pc_ClassOf)(struct MUI_CustomClass *customClass);
    // 22, 23: method calls.
    IPTR (*pc_DoSuperMethod)(struct IClass *cl, struct Object *object, struct MethodMsg *message);
    IPTR (*pc_DoMethod)(struct Object *object, struct MethodMsg *message);
    // 24: the object's instance data of the level of cl.
    void *(*pc_InstData)(struct IClass *cl, struct Object *object);
    // 25: the object's inner box on its window: left, top, width, height.
    void (*pc_GetBox)(struct Object *object, LONG box[4]);
    // 26: fills a rectangle of the object's window with a colour (0xRRGGBB),
    // clipped to the object's inner box. Only while the object draws.
    void (*pc_FillRect)(struct Object *object, LONG left, LONG top, LONG width, LONG height, ULONG rgb);
    // 27: asks the object to be drawn again.
    void (*pc_Redraw)(struct Object *object);
    // 28: an object of a named toolkit class ("Text.mui"...) or NULL; 29 disposes of one.
    struct Object *(*pc_NewObject)(const char *className, const struct TagItem *tags);
    void (*pc_DisposeObject)(struct Object *object);
};

}  // extern "C"
