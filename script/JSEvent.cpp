// The event object.

#include "script/JSEvent.h"

#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

constexpr size_t TYPE_SIZE = 128;
constexpr size_t VALUE_COUNT = 12;

// Instance data that JSEvent_CreateClass reserves behind the JSObject part; `values` is kept in
// value_slot order, not in tag order.
struct EventData {
    char type[TYPE_SIZE];
    LONG values[VALUE_COUNT];
};

// The row with the null name ends the table: neither JSProps_Find nor JS_EnumerateTable is given a
// length.
const JSPropDesc event_table[] = {
    {"type", JSVALUE_STRING, 204},    {"data", JSVALUE_OBJECT, 226},    {"height", JSVALUE_NUMBER, 100},
    {"layerx", JSVALUE_NUMBER, 231},  {"layery", JSVALUE_NUMBER, 232}, {"modifiers", JSVALUE_NUMBER, 227},
    {"pagex", JSVALUE_NUMBER, 229},   {"pagey", JSVALUE_NUMBER, 230},  {"screenx", JSVALUE_NUMBER, 233},
    {"screeny", JSVALUE_NUMBER, 234}, {"target", JSVALUE_OBJECT, 213}, {"which", JSVALUE_NUMBER, 228},
    {"width", JSVALUE_NUMBER, 101},   {"x", JSVALUE_NUMBER, 235},      {"y", JSVALUE_NUMBER, 236},
    {nullptr, 0, 0},
};

IClass *event_class = nullptr;

// The slot of each value tag: the twelfth goes third, the third to the
// eleventh follow it.
size_t value_slot(Tag tag)
{
    // Value1 and Value2 keep slots 0 and 1. Value3 has n = 2 and goes to slot 3, Value11 has n =
    // 10 and goes to slot 11, and Value12 has n = 11 and takes slot 2, so no two tags share a
    // slot.
    size_t n = size_t(tag - MA_JsEvent_Value1);
    if (n < 2)
        return n;
    return n == VALUE_COUNT - 1 ? 2 : n + 1;
}

void read_tags(EventData *data, const TagItem *tags)
{
    // NextTagItem moves this cursor and follows TAG_MORE links, so chained lists are read as one.
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MA_JsEvent_Type) {
            const char *text = reinterpret_cast<const char *>(tag->ti_Data);
            // strncpy writes no terminator when the text fills the room, hence the explicit one
            // below; a null text becomes the empty string.
            std::strncpy(data->type, text ? text : "", TYPE_SIZE - 1);
            data->type[TYPE_SIZE - 1] = '\0';
        } else if (tag->ti_Tag >= MA_JsEvent_Value1 && tag->ti_Tag <= MA_JsEvent_Value12) {
            // The range test above keeps the slot below VALUE_COUNT; this relies on the twelve tag
            // numbers being consecutive.
            data->values[value_slot(tag->ti_Tag)] = LONG(tag->ti_Data);
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // TAG_MORE chains the caller's list behind the class name without copying it; the array only
    // has to last for the superclass call.
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("event")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    // The superclass has to make the object first: during OM_NEW `obj` is not an instance yet, so
    // instance data is reached through `created`.
    auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
    if (created)
        read_tags(static_cast<EventData *>(INST_DATA(cl, created)), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(created);
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    // The row's value type is the answer, so names in the table never reach the superclass.
    if (const JSPropDesc *row = JSProps_Find(event_table, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    // The superclass gets the same message afterwards, so its names go to the same list.
    JS_EnumerateTable(msg->names, event_table);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Property reads are the plain object's: no member of the table is answered.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

bool JSEvent_CreateClass()
{
    // The class has no public name and is reached through JSEvent_GetClass; the JSObject class has
    // to exist before this call.
    event_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(EventData), 0);
    if (event_class)
        SetClassDispatcher(event_class, dispatcher);
    return event_class != nullptr;
}

void JSEvent_DeleteClass()
{
    // FreeClass fails while objects or subclasses remain; the pointer is then kept, so the class
    // stays usable and the call can be repeated.
    if (event_class && FreeClass(event_class))
        event_class = nullptr;
}

IClass *JSEvent_GetClass() { return event_class; }
