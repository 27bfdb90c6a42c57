// A MAP element: its name, its default area, and the areas in order.

#include "document/ImageMapClass.h"

#include <cstring>
#include <string_view>

#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/HTMLTokAttr.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Instance data of one map. on_New writes only the attributes it is given, so the code counts on
// the instance memory starting zeroed: null texts, no array, both counts 0. The three texts are
// the map's own copies, while doc is a plain pointer that on_Dispose leaves alone.
struct MapData {
    LayoutBox box;  // never changed: a map takes no room
    HTMLDoc *doc;
    char *name;
    char *defaultURL;
    char *defaultTarget;
    // The areas, owned by the layout group they were added to.
    Object **areas;
    // Slots in use; areaCapacity counts the slots allocated. areaCount never exceeds it, and areas
    // is null while areaCapacity is 0.
    ULONG areaCount;
    ULONG areaCapacity;
};

MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

// Valid only for an object of class cl. Functions called from outside the dispatcher have to check
// the object's class before they use it.
MapData *data_of(IClass *cl, Object *obj) { return static_cast<MapData *>(INST_DATA(cl, obj)); }

// Shared by OM_NEW and OM_SET. Tags of other classes are skipped here without an error, because
// the superclass gets the same list.
void set_attributes(MapData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        // Cast before the tag is known; only the three text cases use it as a string.
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_ImageMap_Name: Layout_ReplaceString(&data->name, text); break;
        case MA_ImageMap_DefaultURL: Layout_ReplaceString(&data->defaultURL, text); break;
        case MA_ImageMap_DefaultTarget: Layout_ReplaceString(&data->defaultTarget, text); break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The map's own tags come first and TAG_MORE chains to the caller's list, so nothing is
    // copied. The array may live on the stack because it is used only during the superclass call
    // below.
    TagItem tags[] = {
        {MUIA_CustomBackfill, TRUE},
        {MUIA_FillArea, FALSE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // Possible only now: the Area data that holds mad_Flags exists once the superclass has made
    // the object.
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

// The map's own memory goes first, since the superclass frees the instance data and nothing in it
// may be touched after that call.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    MapData *data = data_of(cl, obj);
    for (char **field : {&data->name, &data->defaultURL, &data->defaultTarget})
        Layout_FreeString(field);
    // Frees only the array of pointers, not the areas. A map that never got an area passes null,
    // which FreeVec accepts.
    FreeVec(data->areas);
    data->areas = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Texts are answered as pointers to the map's own copies, not as new ones. A caller that needs one
// beyond the next change of that attribute, or beyond the map's life, must copy it.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    MapData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_ImageMap_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_ImageMap_DefaultURL: *store = reinterpret_cast<IPTR>(data->defaultURL); return TRUE;
    case MA_ImageMap_DefaultTarget: *store = reinterpret_cast<IPTR>(data->defaultTarget); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("Map"); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Box(IClass *cl, Object *obj) { return reinterpret_cast<IPTR>(&data_of(cl, obj)->box); }

// Answers 1 when the area was stored; 0 for a null value or when memory runs out, with the map
// unchanged. Duplicates are not looked for, so an object appended twice takes two slots.
IPTR on_ArrayAppend(IClass *cl, Object *obj, MP_JsArrayAppend *msg)
{
    MapData *data = data_of(cl, obj);
    if (!msg->value)
        return 0;
    if (data->areaCount == data->areaCapacity) {
        // Doubling keeps reallocations rare: the first append makes 8 slots, and the ninth finds
        // areaCount 8 equal to areaCapacity 8, makes 16 and copies 8 pointers.
        ULONG capacity = data->areaCapacity ? data->areaCapacity * 2 : 8;
        auto *areas = static_cast<Object **>(AllocVec(sizeof(Object *) * capacity, MEMF_ANY));
        if (!areas)
            return 0;
        // On the first growth areas is still null, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (data->areaCount)
            std::memcpy(areas, data->areas, sizeof(Object *) * data->areaCount);
        // The old array is freed only after the copy, so the failed allocation above leaves the
        // list intact.
        FreeVec(data->areas);
        data->areas = areas;
        data->areaCapacity = capacity;
    }
    data->areas[data->areaCount++] = static_cast<Object *>(msg->value);
    return 1;
}

IPTR on_NameEquals(IClass *cl, Object *obj, MP_ImageMap_NameEquals *msg)
{
    MapData *data = data_of(cl, obj);
    const char *name = msg->name;
    if (!name || !data->name)
        return 0;
    // USEMAP refers to a map as a fragment: "#nav" is compared as "nav" and finds a map named
    // "NAV", as Stricmp ignores case. Only one '#' is dropped, and only from the name asked for,
    // not from the stored one.
    if (*name == '#')
        ++name;
    if (Stricmp(name, data->name) != 0)
        return 0;
    if (msg->result)
        *msg->result = obj;
    return 1;
}

// Passes the very same message on to each area, so areas must understand MM_ImageMap_HitTest with
// this layout. The first non-zero answer ends the search; where areas overlap, the one appended
// earlier wins.
IPTR on_HitTest(IClass *cl, Object *obj, MP_ImageMap_HitTest *msg)
{
    MapData *data = data_of(cl, obj);
    for (ULONG i = 0; i < data->areaCount; ++i)
        if (IPTR hit = DoMethodA(data->areas[i], reinterpret_cast<Msg>(msg)))
            return hit;
    return 0;
}

// Scripts read the map as an array of its areas.
IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    MapData *data = data_of(cl, obj);
    if (msg->name && std::strcmp(msg->name, "length") == 0) {
        JSReply_Integer(msg->reply, LONG(data->areaCount));
        return 1;
    }
    LONG index = msg->name ? JS_ElementIndex(std::string_view(msg->name)) : -1;
    // The sign is tested before the cast to unsigned. With 3 areas, index 2 answers the last one;
    // index 3, a negative index and other names go to the superclass.
    if (index >= 0 && ULONG(index) < data->areaCount) {
        JSReply_Object(msg->reply, data->areas[index]);
        return 1;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    // Answered without the superclass, so Area paints neither frame nor background for a map.
    case MUIM_Draw: return 0;
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsArrayAppend: return on_ArrayAppend(cl, obj, reinterpret_cast<MP_JsArrayAppend *>(msg));
    case MM_Layout_MinMax: return on_Box(cl, obj);
    case MM_Layout_Place: return on_Box(cl, obj);
    case MM_ImageMap_NameEquals: return on_NameEquals(cl, obj, reinterpret_cast<MP_ImageMap_NameEquals *>(msg));
    case MM_ImageMap_HitTest: return on_HitTest(cl, obj, reinterpret_cast<MP_ImageMap_HitTest *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// May be called again: an existing class is kept and the answer is TRUE.
BOOL ImageMap_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(MapData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// MUI refuses to delete a class that is still in use. g_class is then kept, so the remaining
// objects still work and the call can be repeated.
void ImageMap_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ImageMap_GetClass() { return g_class; }

Object *ImageMap_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call || !call->doc || !call->doc->tokenizer)
        return nullptr;
    return NewObject(g_class->mcc_Class, nullptr, MA_Layout_Doc, reinterpret_cast<IPTR>(call->doc), MA_ImageMap_Name,
                     HTMLTok_GetAttrString(call->doc->tokenizer, "NAME"), TAG_DONE);
}

// Takes null and objects of other classes, answering 0. The class must match exactly, which makes
// the data_of below valid.
ULONG ImageMap_AreaCount(Object *map)
{
    if (!g_class || !map || OCLASS(map) != g_class->mcc_Class)
        return 0;
    return data_of(g_class->mcc_Class, map)->areaCount;
}

Object *ImageMap_Area(Object *map, ULONG index)
{
    // Also covers a null or foreign map: its count is 0, so every index is refused before data_of
    // is reached.
    if (index >= ImageMap_AreaCount(map))
        return nullptr;
    return data_of(g_class->mcc_Class, map)->areas[index];
}
