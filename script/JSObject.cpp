/*
 * Answers the messages that script classes fall back on and keeps the ordered property lists
 * behind them. A list holds either compact slots for the elements 0, 1, 2 and so on, or linked
 * nodes; JS_MakeElementNodes turns slots into nodes before a node is added. A node holds a plain
 * value itself or points at an object, and gets a wrapper when somebody needs one. Lookups use the
 * element table, the name index or a short walk, which must stay in step with the list. JS_Init
 * comes before the first object; JS_Cleanup frees objects before classes.
 */
#include "script/JSObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSEvent.h"
#include "script/JSLink.h"
#include "script/JSMimeType.h"
#include "script/JSNavigator.h"
#include "script/JSPlugin.h"
#include "script/JSGC.h"
#include "script/JSList.h"
#include "script/JSRuntime.h"
#include "script/JSSlab.h"
#include "script/JSStack.h"

namespace {

IClass *object_class = nullptr;
bool initialised = false;

const JSPropDesc base_table[] = {
    {"valueOf", JSVALUE_FUNCTION, JSMEMBER_VALUEOF},
    {nullptr, 0, 0},
};

// The copy belongs to the caller and goes back with std::free. NULL comes back for a NULL text and
// when memory is short.
char *copy_text(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

// The object's rarely set fields; made when `make` (NULL when memory is
// short, or when there is none and none is asked for).
JSObjectExtra *extra_of(JSObjectData *data, bool make)
{
    // The block comes from the slab, so it must go back through JSSlab_Free with the same size.
    // Callers ask for it only with a value to store; clearing a field of an object without one
    // allocates nothing.
    if (!data->extra && make)
        if (void *block = JSSlab_Alloc(sizeof(JSObjectExtra)))
            data->extra = new (block) JSObjectExtra{};
    return data->extra;
}

const char *name_of(const JSObjectData *data) { return data->extra ? data->extra->name : nullptr; }

// The class name a script object keeps in its header word.
const char *class_name_of(Object *obj) { return reinterpret_cast<const char *>(OBJECT_WORD(obj)); }
// The pointer is stored, not the text, so the name must outlive the object. The classes pass
// string literals.
void set_class_name(Object *obj, const char *name) { OBJECT_WORD(obj) = reinterpret_cast<IPTR>(name); }

// Serves both OM_NEW and OM_SET. Tags are taken in order, so the last of two equal tags wins, and
// unknown ones are left to other classes.
void parse_tags(Object *obj, JSObjectData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_JsName: {
            const char *name = reinterpret_cast<const char *>(tag->ti_Data);
            const char *old = name_of(data);
            // This also covers a caller that passes the object's own name pointer, which would
            // otherwise be freed before it is copied.
            if (old && name && std::strcmp(old, name) == 0)
                break;  // the same name again (a reused variable object)
            if (JSObjectExtra *extra = extra_of(data, name != nullptr)) {
                std::free(extra->name);
                extra->name = copy_text(name);
            }
            break;
        }
        case MA_JsId:
            if (JSObjectExtra *extra = extra_of(data, tag->ti_Data != 0)) {
                std::free(extra->id);
                extra->id = copy_text(reinterpret_cast<const char *>(tag->ti_Data));
            }
            break;
        case MA_JsClassName:
            set_class_name(obj, reinterpret_cast<const char *>(tag->ti_Data));
            break;
        case MA_JsBaseURL:
            // Unlike name and id, the base URL is borrowed: it is not copied here and not freed in
            // OM_DISPOSE.
            if (JSObjectExtra *extra = extra_of(data, tag->ti_Data != 0))
                extra->baseURL = reinterpret_cast<const char *>(tag->ti_Data);
            break;
        case MA_JsLevel:
            if (JSObjectExtra *extra = extra_of(data, tag->ti_Data != 0))
                extra->level = LONG(tag->ti_Data);
            break;
        case MA_JsUndefined:
            data->undefinedMarker = tag->ti_Data != 0;
            break;
        case MA_JsArrayLike:
            data->arrayLike = tag->ti_Data != 0;
            break;
        case MA_JsImplicit:
            data->implicit = tag->ti_Data != 0;
            break;
        default:
            break;
        }
    }
}

// Most objects never get a property: their list is made on first need, and
// reads of an object without one see this empty list.
JSPropertyList empty_list;

// The empty list is shared between objects and must not be changed. Code that adds something takes
// ensure_list instead; a delete may use this one, since it finds nothing to remove.
JSPropertyList *list_of(JSObjectData *data) { return data->properties ? data->properties : &empty_list; }

// Answers NULL when memory is short, and the object is then still without a list.
JSPropertyList *ensure_list(JSObjectData *data)
{
    if (!data->properties)
        if (void *block = JSSlab_Alloc(sizeof(JSPropertyList)))
            data->properties = new (block) JSPropertyList();
    return data->properties;
}

// Plain Objects and Arrays hold the value wrappers of their properties
// alone (the interpreter makes a new one for every write, and reads give the
// primitive), so a replaced or deleted wrapper can go at once.
bool owns_its_values(Object *obj)
{
    // The exact class is compared, not the chain of superclasses: objects of derived classes may
    // hold objects that others still use.
    IClass *cl = OCLASS(obj);
    return cl == object_class || cl == JSArray_GetClass();
}

// Every held value of the list made a wrapper (false when memory is short).
bool wrap_held_values(JSPropertyList *list)
{
    // JS_NodeObject lowers heldValues with each wrapper it makes, so the walk ends after the last
    // held value, not at the end of the list.
    for (MinNode *n = list->list.mlh_Head; list->heldValues && n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        if (node->held && !JS_NodeObject(list, node))
            return false;
    }
    return true;
}

// The list with every element a node and every value an object, for those
// who walk it (NULL when memory is short).
JSPropertyList *node_list(JSObjectData *data)
{
    // Outside callers read the nodes and their object pointers directly and know neither slots nor
    // held values, so both are converted before the list is handed out.
    JSPropertyList *list = ensure_list(data);
    return list && JS_MakeElementNodes(list) && wrap_held_values(list) ? list : nullptr;
}

// The compact element a name stands for, or NULL.
[[gnu::noinline]] double *compact_element_named(JSPropertyList *list, const char *name)
{
    LONG index = JS_ElementIndex(name);
    return index >= 0 ? JS_CompactElement(list, ULONG(index)) : nullptr;
}

inline double *compact_element(JSObjectData *data, const char *name)
{
    // One unsigned comparison rules out names that do not start with a digit: a character below
    // '0', and the zero of an empty name, wrap round to more than 9. Most lookups end here without
    // a call.
    if (static_cast<unsigned char>(name[0] - '0') > 9 || !data->properties || !data->properties->elements ||
        data->properties->elements->values.empty())
        [[likely]] return nullptr;
    return compact_element_named(data->properties, name);
}

// An Array's element write of an object: into the compact store (a wrapper
// the engine made for a number as its number, the wrapper left to the
// collector) when the element is there or comes next. False: the general
// write.
bool store_compact(JSPropertyList *list, const char *name, JSObject *value)
{
    // A name such as "017" is no element index, gives -1 and goes to the general write.
    LONG index = JS_ElementIndex(name);
    return index >= 0 && JS_StoreCompactObject(list, ULONG(index), value);
}

// The node at a position of the list (0 = first), or NULL.
JSPropertyNode *node_at(const JSPropertyList *list, ULONG position)
{
    // Without this test a position past the end would walk off the list. The walk itself costs one
    // step for each node before the position.
    if (position >= list->count)
        return nullptr;
    const MinNode *node = list->list.mlh_Head;
    for (ULONG i = 0; i < position; i++)
        node = node->mln_Succ;
    return reinterpret_cast<JSPropertyNode *>(const_cast<MinNode *>(node));
}

// For property messages 1 means done and 0 means not found or refused. Derived classes handle what
// is their own and pass the rest here; what is unknown here goes to the root class.
IPTR object_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!created)
            return 0;
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, created));
        // No collection has seen the object yet: -1 makes the first MM_JsSetContext with another
        // number mark its properties.
        data->generation = -1;
        data->gcPlace = -1;
        data->receiver = 0;
        // Set before the tags are read, so that a derived class's MA_JsClassName replaces it.
        set_class_name(created, "Object");
        parse_tags(created, data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(created);
    }
    case OM_DISPOSE: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        // Taken from the collector first, so it cannot come across an object whose parts are
        // already freed.
        JSGC_Unregister(obj);
        if (data->properties) {
            // The list was built in a slab block, so it is emptied, destroyed and given back in
            // three steps; delete does not fit such a block. The objects its properties point at
            // are not disposed of here.
            JS_FreePropertyList(data->properties);
            data->properties->~JSPropertyList();
            JSSlab_Free(data->properties, sizeof(JSPropertyList));
            data->properties = nullptr;
        }
        if (data->extra) {
            std::free(data->extra->id);
            std::free(data->extra->name);
            JSSlab_Free(data->extra, sizeof(JSObjectExtra));
            data->extra = nullptr;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET:
        parse_tags(obj, static_cast<JSObjectData *>(INST_DATA(cl, obj)), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        auto *get = reinterpret_cast<opGet *>(msg);
        switch (get->opg_AttrID) {
        case MA_JsLevel: *get->opg_Storage = IPTR(data->extra ? data->extra->level : 0); return 1;
        case MA_JsName: *get->opg_Storage = reinterpret_cast<IPTR>(name_of(data)); return 1;
        case MA_JsId: *get->opg_Storage = reinterpret_cast<IPTR>(data->extra ? data->extra->id : nullptr); return 1;
        case MA_JsClassName: *get->opg_Storage = reinterpret_cast<IPTR>(class_name_of(obj)); return 1;
        case MA_JsUndefined: *get->opg_Storage = data->undefinedMarker; return 1;
        case MA_JsPropertyList: *get->opg_Storage = reinterpret_cast<IPTR>(node_list(data)); return 1;
        case MA_JsBaseURL:
            *get->opg_Storage = reinterpret_cast<IPTR>(data->extra ? data->extra->baseURL : nullptr);
            return 1;
        case MA_JsImplicit: *get->opg_Storage = data->implicit; return 1;
        default: return DoSuperMethodA(cl, obj, msg);
        }
    }
    case MM_JsSetContext: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        LONG generation = LONG(reinterpret_cast<MP_JsSetContext *>(msg)->generation);
        // An object reached a second time in the same collection is not walked again. This ends
        // the marking when two objects refer to each other.
        if (data->generation != generation) {
            data->generation = generation;
            for (MinNode *n = list_of(data)->list.mlh_Head; n->mln_Succ; n = n->mln_Succ)
                JSGC_MarkLater(JS_NodeValue(reinterpret_cast<JSPropertyNode *>(n)), generation);
            // Slots of numbers and truth values need no marking, so they are walked only after an
            // object has been stored among them.
            if (const JSElementStore *store = list_of(data)->elements; store && store->objects)
                JS_MarkSlots(store->values, generation);
        }
        return 1;
    }
    case MM_JsGetContext:
        return IPTR(static_cast<JSObjectData *>(INST_DATA(cl, obj))->generation);
    case MM_JsNameEquals: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        const char *name = reinterpret_cast<MP_JsNameEquals *>(msg)->name;
        return name_of(data) && name && std::strcmp(name_of(data), name) == 0;
    }
    case MM_JsGetProperty: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        // Answered before the properties, so a script cannot replace valueOf by storing one of
        // that name. MM_JsFindProperty keeps the same order.
        if (std::strcmp(m->name, "valueOf") == 0) {
            JSReply_Method(m->reply, -JSMEMBER_VALUEOF);
            return 1;
        }
        if (const double *slot = compact_element(data, m->name)) {
            JS_ReplySlot(m->reply, *slot);
            return 1;
        }
        if (JSPropertyNode *node = JS_FindNode(list_of(data), m->name)) {
            JS_ReplyNode(m->reply, node);
            return 1;
        }
        // Only a name that matched no property is tried as a position: "2" then reads the third
        // node. A property really called "2" wins.
        if (data->arrayLike && *m->name && JS_IsIndexName(m->name)) {
            if (JSPropertyNode *node = node_at(list_of(data), ULONG(std::strtoul(m->name, nullptr, 10)))) {
                JS_ReplyNode(m->reply, node);
                return 1;
            }
        }
        return 0;
    }
    case MM_JsSetProperty: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        auto *m = reinterpret_cast<MP_JsSetProperty *>(msg);
        // Plain values do not come this way: they arrive in a wrapper or are stored by
        // JSObject_HoldValue.
        if (m->type != JSVALUE_OBJECT)
            return 0;
        JSObject *value = *static_cast<JSObject *const *>(m->value);
        JSPropertyList *list = ensure_list(data);
        if (!list)
            return 0;
        // Only a true Array whose digit names do not stand for positions may use the compact
        // store.
        if (static_cast<unsigned char>(m->name[0] - '0') <= 9 && !data->arrayLike && OCLASS(obj) == JSArray_GetClass() &&
            store_compact(list, m->name, value))
            return 1;
        // The old wrapper is noted before the write and released only after it has succeeded, so a
        // failed write leaves the property usable. Writing the same object again gives NULL here,
        // or the value just stored would be released.
        JSPropertyNode *old = owns_its_values(obj) ? JS_FindNode(list, m->name) : nullptr;
        JSObject *replaced = old && JS_NodeValue(old) != value ? JS_NodeValue(old) : nullptr;
        if (!JS_SetProperty(list, m->name, value))
            return 0;
        JSRuntime_ReleaseVariableObject(replaced);  // only a wrapper nothing else sees
        return 1;
    }
    case MM_JsFindProperty: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        const char *name = reinterpret_cast<MP_JsFindProperty *>(msg)->name;
        if (std::strcmp(name, "valueOf") == 0)
            return JSVALUE_FUNCTION;
        // A number or text held without a wrapper is also reported as JSVALUE_OBJECT, so the
        // answer does not depend on how the value is stored.
        if (compact_element(data, name) || JS_FindNode(list_of(data), name))
            return JSVALUE_OBJECT;
        // In an array-like object a position below the number of nodes counts as present, in line
        // with the read above.
        if (data->arrayLike && *name && JS_IsIndexName(name))
            return std::strtoul(name, nullptr, 10) < list_of(data)->count ? ULONG(JSVALUE_NUMBER) : 0;
        return 0;
    }
    case MM_JsListProperties:
        JS_EnumerateList(reinterpret_cast<MP_JsListProperties *>(msg)->names,
                         list_of(static_cast<JSObjectData *>(INST_DATA(cl, obj))));
        return 1;
    case MM_JsCallMethod: {
        auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
        if (m->member != JSMEMBER_VALUEOF)
            return DoSuperMethodA(cl, obj, msg);
        // The argument is optional; radix 0 says that none was given. Only the first is popped and
        // counted off.
        LONG radix = 0;
        if (*m->argc > 0) {
            radix = JSStack_PopInteger(m->context);
            --*m->argc;
        }
        std::string text;
        MP_JsToString ts{MM_JsToString, &text, IPTR(radix)};
        // Sent to the object itself and not handled here, so that a derived class supplies its own
        // text.
        DoMethodA(obj, reinterpret_cast<Msg>(&ts));
        JSReply_Text(m->reply, std::move(text));
        return 1;
    }
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text =
            JS_FormatObjectText(class_name_of(obj));
        return 1;
    case MM_JsToNumber: {
        std::string text;
        MP_JsToString ts{MM_JsToString, &text, 0};
        DoMethodA(obj, reinterpret_cast<Msg>(&ts));
        if (text.size() > 127)
            text.resize(127);
        double value;
        // The whole text must be a number. From "12px" only 2 of 4 characters would be used, so
        // the conversion fails and *value stays untouched.
        size_t used = JSValue_ScanNumber(text.data(), text.size(), &value);
        if (!used || used != text.size())
            return 0;
        *reinterpret_cast<MP_JsToNumber *>(msg)->value = value;
        return 1;
    }
    case MM_JsDeleteProperty: {
        JSPropertyList *list = list_of(static_cast<JSObjectData *>(INST_DATA(cl, obj)));
        const char *name = reinterpret_cast<MP_JsDeleteProperty *>(msg)->name;
        JSPropertyNode *node = JS_FindNode(list, name);
        // Read before the delete, because the node is freed with it. A name that is not there also
        // answers 1.
        JSObject *value = node && owns_its_values(obj) ? JS_NodeValue(node) : nullptr;
        JS_DeleteProperty(list, name);
        JSRuntime_ReleaseVariableObject(value);
        return 1;
    }
    // The answer is the object itself or 0, which lets a derived class pass the question on to its
    // children and return the first hit.
    case MM_JsFindByName: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        const char *text = reinterpret_cast<MP_JsFind *>(msg)->text;
        return name_of(data) && text && std::strcmp(name_of(data), text) == 0 ? reinterpret_cast<IPTR>(obj) : 0;
    }
    case MM_JsFindById: {
        auto *data = static_cast<JSObjectData *>(INST_DATA(cl, obj));
        const char *text = reinterpret_cast<MP_JsFind *>(msg)->text;
        const char *id = data->extra ? data->extra->id : nullptr;
        return id && text && std::strcmp(id, text) == 0 ? reinterpret_cast<IPTR>(obj) : 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// The value-stack hooks, answered through the protocol.
bool hook_to_string(JSObject *object, std::string *text) { return JSObject_ToText(object, text); }

bool hook_to_number(JSObject *object, double *value)
{
    MP_JsToNumber m{MM_JsToNumber, value};
    return JS_Do(object, reinterpret_cast<Msg>(&m)) != 0;
}

bool hook_to_boolean(JSObject *object, LONG *value)
{
    MP_JsToBoolean m{MM_JsToBoolean, value};
    return JS_Do(object, reinterpret_cast<Msg>(&m)) != 0;
}

// Climbs from the object's class to the base class, so a derived class counts as the kind it comes
// from. Arrays and functions match none of the tests and are plain.
JSObjectKind hook_kind(JSObject *object)
{
    IClass *cl = OCLASS(static_cast<Object *>(object));
    for (; cl; cl = cl->cl_Super) {
        if (cl == JSObjRef_GetClass())
            return JSOBJECT_OBJREF;
        if (cl == JSNumber_GetClass())
            return JSOBJECT_NUMBER;
        if (cl == JSBoolean_GetClass())
            return JSOBJECT_BOOLEAN;
        if (cl == JSString_GetClass())
            return JSOBJECT_STRING;
        if (cl == JSDate_GetClass())
            return JSOBJECT_DATE;
        if (cl == object_class)
            break;
    }
    return JSOBJECT_PLAIN;
}

bool hook_is_undefined(JSObject *object)
{
    // JSObject_Data gives NULL for NULL and for objects of other classes, which are therefore not
    // undefined.
    JSObjectData *data = JSObject_Data(object);
    return data && data->undefinedMarker;
}

bool hook_is_plain(JSObject *object)
{
    // No NULL test is made here: the object must exist. Only the base class itself counts, not
    // classes derived from it.
    auto *obj = static_cast<Object *>(object);
    return OCLASS(obj) == object_class && !static_cast<JSObjectData *>(INST_DATA(object_class, obj))->undefinedMarker;
}

JSObject *hook_wrap(JSContext *context, const JSValue *value)
{
    (void)context;
    // The wrappers are marked implicit, which lets them be turned back into bare values. An object
    // needs no wrapper and gives NULL, as does a lack of memory.
    switch (value->type) {
    case JSVALUE_NUMBER: return JSNumber_New(value->number, true);
    case JSVALUE_STRING: return JSString_New(value->text, value->textLength, true);
    case JSVALUE_BOOLEAN: return JSBoolean_New(value->boolean, true);
    case JSVALUE_FUNCTION:
        return JSFunction_New(value->function, true);
    default: return nullptr;
    }
}

// Script objects come from the small-block pages: no allocator header and
// no list link, 64 bytes for a plain Object instead of 96.
const ClassAllocator object_allocator = {JSSlab_AllocObject, JSSlab_FreeObject};

// Filled by position, so the order must follow the fields of JSObjectHooks.
const JSObjectHooks stack_hooks = {
    hook_to_string, hook_to_number, hook_to_boolean, JSObject_ClassName, hook_kind,
    JSObjRef_Target, hook_is_undefined, JSString_Value, JSFunction_Value, hook_wrap, hook_is_plain,
};

}  // namespace

IClass *JSObject_GetClass() { return object_class; }

bool JS_Init()
{
    if (initialised)
        return true;
    // Made first, because the other classes name it as their superclass when they are created.
    object_class = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(JSObjectData), 0);
    if (!object_class)
        return false;
    SetClassDispatcher(object_class, object_dispatch);
    SetClassAllocator(object_class, &object_allocator);
    // The chain stops at the first failure, so the undo runs over a partly made set. `initialised`
    // stays false, and JS_Init can be called again.
    if (!JSArray_CreateClass() || !JSFunction_CreateClass() || !JSObjRef_CreateClass() ||
        !JSNumber_CreateClass() || !JSBoolean_CreateClass() || !JSString_CreateClass() ||
        !JSMath_CreateClass() || !JSDate_CreateClass() || !JSRegExp_CreateClass() ||
        !JSNavigator_CreateClass() || !JSPlugin_CreateClass() || !JSMimeType_CreateClass() ||
        !JSEvent_CreateClass() || !JSLink_CreateClass()) {
        JSClasses_Delete();
        FreeClass(object_class);
        object_class = nullptr;
        return false;
    }
    JSStack_SetObjectHooks(&stack_hooks);
    initialised = true;
    return true;
}

void JS_Cleanup()
{
    if (!initialised)
        return;
    // The order matters: FreeClass refuses a class that still has objects or subclasses. Collected
    // objects go first, then the recycled ones, then the derived classes, and the base class last.
    JSGC_FreeAll();
    JSRuntime_FlushRecycled();
    JSClasses_Delete();
    FreeClass(object_class);
    object_class = nullptr;
    JSStack_SetObjectHooks(nullptr);
    initialised = false;
}

// A NULL class gives false too, so the test also works before a class has been made.
bool JS_IsInstance(JSObject *object, IClass *cl)
{
    if (!object || !cl)
        return false;
    for (IClass *c = OCLASS(static_cast<Object *>(object)); c; c = c->cl_Super)
        if (c == cl)
            return true;
    return false;
}

bool JSObject_SetVariableName(JSObjectData *data, std::string_view name, LONG level)
{
    JSObjectExtra *extra = extra_of(data, true);
    if (!extra)
        return false;
    char *old = extra->name;
    // The name has a length but need not end in a zero. Comparing its characters is not enough:
    // "ab" matches the start of an old "abc", and the character at place 2 tells them apart.
    if (!old || std::strncmp(old, name.data(), name.size()) != 0 || old[name.size()]) {
        // A reused wrapper mostly has a name of about the same length: its
        // block can usually stay where it is.
        auto *copy = static_cast<char *>(std::realloc(old, name.size() + 1));
        // A failed realloc keeps the old block, so the object still has its previous name and
        // level.
        if (!copy)
            return false;
        std::memcpy(copy, name.data(), name.size());
        copy[name.size()] = 0;
        extra->name = copy;
    }
    extra->level = level;
    return true;
}

JSObjectData *JSObject_Data(JSObject *object)
{
    if (!JS_IsInstance(object, object_class))
        return nullptr;
    return static_cast<JSObjectData *>(INST_DATA(object_class, static_cast<Object *>(object)));
}

bool JSObject_IsScriptObject(JSObject *object) { return JS_IsInstance(object, object_class); }

// Converts compact elements and held values on the way, so it can change how the list is stored
// and can fail for want of memory.
JSPropertyList *JSObject_PropertyList(JSObject *object)
{
    JSObjectData *data = JSObject_Data(object);
    return data ? node_list(data) : nullptr;
}

// The object is registered with the collector, which needs to know it to free it. A failed
// creation is passed on as NULL.
JSObject *JS_NewObject(IClass *cl, const TagItem *tags)
{
    Object *object = NewObjectA(cl, nullptr, tags);
    if (object)
        JSGC_Register(object);
    return object;
}

const JSPropDesc *JSProps_Find(const JSPropDesc *table, const char *name)
{
    for (; table && table->name; ++table)
        if (std::strcmp(table->name, name) == 0)
            return table;
    return nullptr;
}

// 0 means not found, so a table must not give that id to a row.
LONG JSProps_GetId(const JSPropDesc *table, const char *name)
{
    const JSPropDesc *row = JSProps_Find(table, name);
    return row ? row->id : 0;
}

ULONG JSProps_QueryType(const char *name, const JSPropDesc *table, const JSPropertyList *list)
{
    if (const JSPropDesc *row = JSProps_Find(table, name))
        return row->type;
    return list && JS_FindNode(list, name) ? ULONG(JSVALUE_OBJECT) : 0;
}

// There are three outcomes. With *handled set the reply is complete; otherwise a non-zero result
// is the id of a table row whose value the caller must supply, and 0 means unknown. Without the
// flag, id 1 would look like a finished answer.
LONG JSProps_DefaultGet(MP_JsGetProperty *msg, const JSPropDesc *table, const JSPropertyList *list, bool *handled)
{
    *handled = false;
    if (const JSPropDesc *row = JSProps_Find(table, msg->name)) {
        if (row->type == JSVALUE_FUNCTION) {
            JSReply_Method(msg->reply, -row->id);
            *handled = true;
            return 1;
        }
        return row->id;
    }
    if (JSPropertyNode *node = list ? JS_FindNode(list, msg->name) : nullptr) {
        JS_ReplyNode(msg->reply, node);
        *handled = true;
        return 1;
    }
    return 0;
}

// NULL becomes an empty text of length 0, so readers of the reply get a valid pointer.
void JSReply_String(JSReply *reply, const char *text) { JSReply_StringLength(reply, text ? text : "", text ? ULONG(std::strlen(text)) : 0); }

// The characters are not copied: they must stay valid until the reply has been read.
void JSReply_StringLength(JSReply *reply, const char *chars, ULONG length)
{
    reply->type = JSVALUE_STRING;
    reply->value = reinterpret_cast<IPTR>(chars);
    reply->length = length;
}

void JSReply_Text(JSReply *reply, std::string text)
{
    // The text is moved into the reply before its address is taken; a pointer to the parameter's
    // own characters would be dead on return.
    reply->scratch = std::move(text);
    JSReply_StringLength(reply, reply->scratch.data(), ULONG(reply->scratch.size()));
}

void JSReply_Method(JSReply *reply, LONG negatedId)
{
    reply->type = JSVALUE_FUNCTION;
    reply->value = IPTR(negatedId);
    reply->length = 4;
}

void JSReply_Object(JSReply *reply, JSObject *object)
{
    reply->type = JSVALUE_OBJECT;
    reply->value = reinterpret_cast<IPTR>(object);
    reply->length = 4;
}

void JSReply_Number(JSReply *reply, double value)
{
    reply->type = JSVALUE_NUMBER;
    reply->number = value;
    // The value points into the same reply, so a plain copy of the structure would still refer to
    // the first one.
    reply->value = reinterpret_cast<IPTR>(&reply->number);
    reply->length = 8;
}

void JSReply_Integer(JSReply *reply, LONG value) { JSReply_Number(reply, double(value)); }

void JSReply_Boolean(JSReply *reply, LONG value)
{
    reply->type = JSVALUE_BOOLEAN;
    reply->value = value ? 1 : 0;
    reply->length = 4;
}

namespace {

// Up to 8 properties are found by walking the list; the ninth makes the name index.
constexpr ULONG index_threshold = 8;

// The allocation of a node with a name of that length.
size_t node_size(ULONG nameLength) { return offsetof(JSPropertyNode, name) + nameLength + 1; }
// The size is worked out from the node's name, so the name must still be intact when the node is
// freed.
void free_node(JSPropertyNode *node) { JSSlab_Free(node, node_size(ULONG(JS_NodeName(node).size()))); }

// A longer held text's block: its length, then the characters and a zero.
size_t long_text_size(ULONG length) { return sizeof(ULONG) + length + 1; }

// Gives back the block of a longer text the node holds (nothing else).
void free_long_text(const JSPropertyNode *node)
{
    // A shortLength above the limit is the mark of a text in its own block, set by hold(). Shorter
    // texts lie in the node and have nothing to free.
    if (node->held == JSVALUE_STRING && node->shortLength > JSPROPERTY_SHORTTEXT)
        JSSlab_Free(node->chars, long_text_size(JS_NodeTextLength(node)));
}

// The node no longer holds its value itself.
void free_held(JSPropertyList *list, JSPropertyNode *node)
{
    // The value word is left as it was, so the caller must store a new object or value before
    // anybody reads the node.
    if (!node->held)
        return;
    free_long_text(node);
    node->held = 0;
    list->heldValues--;
}

// Makes the node hold the value (a number, truth value or text); false when
// memory is short, with the node as it was.
bool hold(JSPropertyList *list, JSPropertyNode *node, const JSHeldValue &value)
{
    char *chars = nullptr;
    // A long text gets its block, filled, before the old value is released. A failure therefore
    // changes nothing, and a text that comes from the node's old block is copied in time.
    if (value.type == JSVALUE_STRING && value.length > JSPROPERTY_SHORTTEXT) {
        if (!(chars = static_cast<char *>(JSSlab_Alloc(long_text_size(value.length)))))
            return false;
        std::memcpy(chars, &value.length, sizeof(ULONG));
        std::memcpy(chars + sizeof(ULONG), value.chars, value.length);
        chars[sizeof(ULONG) + value.length] = 0;
    }
    free_held(list, node);
    switch (value.type) {
    case JSVALUE_NUMBER: node->number = value.number; break;
    case JSVALUE_BOOLEAN: node->boolean = value.boolean; break;
    default:
        if (chars) {
            node->chars = chars;
            node->shortLength = UBYTE(JSPROPERTY_SHORTTEXT + 1);
        } else {
            // memmove, because a property assigned to itself brings its own shortText as the
            // source.
            std::memmove(node->shortText, value.chars, value.length);
            node->shortText[value.length] = 0;
            node->shortLength = UBYTE(value.length);
        }
        break;
    }
    node->held = value.type;
    // free_held has already taken off a value held before, so writing over one leaves the count
    // unchanged.
    list->heldValues++;
    return true;
}

bool hold_property(JSPropertyList *list, const char *name, const JSHeldValue &value, JSPropertyNode *old);

}  // namespace

// A text is only pointed at, not copied, so the result is good as long as *value is. Objects and
// functions answer false and have to be stored as objects.
bool JS_HeldOf(const JSValue *value, JSHeldValue *held)
{
    switch (value->type) {
    case JSVALUE_NUMBER: *held = JSHeldValue{JSVALUE_NUMBER, value->number}; return true;
    case JSVALUE_BOOLEAN: *held = JSHeldValue{JSVALUE_BOOLEAN, 0, value->boolean}; return true;
    case JSVALUE_STRING: *held = JSHeldValue{JSVALUE_STRING, 0, 0, value->text, value->textLength}; return true;
    default: return false;
    }
}

namespace {

// The number of a plain decimal index name ("0", "17"; not "017"), or -1.
LONG dense_index(std::string_view name)
{
    // At most 8 digits, so the largest index is 99999999 and the sum below cannot overflow. "17"
    // is built as 1, then 1 * 10 + 7.
    if (name.empty() || name.size() > 8 || (name[0] == '0' && name.size() > 1))
        return -1;
    LONG value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

const JSElementStore no_elements;

const JSElementStore &elements_of(const JSPropertyList *list) { return list->elements ? *list->elements : no_elements; }

// The list's element parts, made on first need; NULL when memory is short.
JSElementStore *make_elements(JSPropertyList *list)
{
    if (!list->elements)
        list->elements = new (std::nothrow) JSElementStore();
    return list->elements;
}

// Enters an index-named node in the element table; false when it is no
// index name, lies too far out or memory is short.
bool dense_put(JSPropertyList *list, JSPropertyNode *node)
{
    // The count does not include the new node yet: with 10 properties, indexes up to 84 are taken.
    // False is no error, as index_put then enters the node in the name index when there is one.
    LONG index = dense_index(JS_NodeName(node));
    // Only as far as the elements reach, so a far index makes no big table.
    if (index < 0 || ULONG(index) > 2 * list->count + 64)
        return false;
    JSElementStore *store = make_elements(list);
    if (!store)
        return false;
    try {
        // Grown by half beyond the index, so appending elements one by one does not resize each
        // time: index 100 makes 151 places.
        if (store->dense.size() <= size_t(index))
            store->dense.resize(size_t(index) + 1 + size_t(index) / 2, nullptr);
        store->dense[size_t(index)] = node;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// The pointer is compared and not just the name, since an index-named node may have been refused
// by the table and live in the name index.
bool in_dense(const JSPropertyList *list, const JSPropertyNode *node)
{
    LONG index = dense_index(JS_NodeName(node));
    const std::vector<JSPropertyNode *> &dense = elements_of(list).dense;
    return index >= 0 && size_t(index) < dense.size() && dense[size_t(index)] == node;
}

// Puts a node that the element table does not hold into the name index.
void hash_put(JSPropertyList *list, JSPropertyNode *node)
{
    (*list->more->names)[JS_NodeName(node)] = node;
    // While this count is 0, index_find can answer that an index is missing without searching the
    // names.
    if (dense_index(JS_NodeName(node)) >= 0)
        list->more->hashedIndexNames++;
}

// A name of digits only, of which the list keeps count (JSListIndex).
bool digit_name(const char *name, size_t length) { return length && JS_IsIndexName(name); }

// The list's record of many or digit names, made on first need with every
// name so far counted as another name (a list without it has no digit
// name); NULL when memory is short.
JSListIndex *more_of(JSPropertyList *list)
{
    if (!list->more)
        if ((list->more = new (std::nothrow) JSListIndex))
            list->more->otherNames = list->count;
    return list->more;
}

void dense_erase(JSPropertyList *list, const JSPropertyNode *node)
{
    if (in_dense(list, node))
        list->elements->dense[size_t(dense_index(JS_NodeName(node)))] = nullptr;
}

JSPropertyNode *index_find(const JSPropertyList *list, std::string_view name);

// Property names are mostly a few letters: compared in place, not by a call.
inline bool same_chars(const char *chars, std::string_view name)
{
    // The caller must have checked that both have the same length; neither branch looks for an
    // end.
    if (name.size() > 8)
        return std::memcmp(chars, name.data(), name.size()) == 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (chars[i] != name[i])
            return false;
    return true;
}

// Asking for one element as a node converts them all. The second lookup cannot come back here,
// because a successful conversion leaves no compact values.
[[gnu::noinline]] JSPropertyNode *compact_as_node(const JSPropertyList *list, std::string_view name)
{
    // Made in listing order, a far element may miss the element table: asked again by name.
    return JS_MakeElementNodes(const_cast<JSPropertyList *>(list)) ? index_find(list, name) : nullptr;
}

// A list's search for a name at least as long as a node counts itself.
[[gnu::noinline]] JSPropertyNode *long_name_find(const JSPropertyList *list, std::string_view name)
{
    for (const MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(const_cast<MinNode *>(n));
        // The stored length stops at JSPROPERTY_LONGNAME, so two long names can show the same
        // length and still differ. The full names are compared.
        if (node->nameLength == JSPROPERTY_LONGNAME && JS_NodeName(node) == name)
            return node;
    }
    return nullptr;
}

// Tries the cheapest way first: the element table, the compact slots, the name index, and a walk
// of at most 8 nodes when there is no index. The node may hold its value without an object.
JSPropertyNode *index_find(const JSPropertyList *list, std::string_view name)
{
    LONG index = dense_index(name);
    if (index >= 0 && list->elements) {
        const JSElementStore &store = *list->elements;
        if (size_t(index) < store.dense.size() && store.dense[size_t(index)])
            return store.dense[size_t(index)];
        // A compact element asked for as a node (the list has no other node,
        // so a name that is none of them is not there).
        if (size_t(index) < store.values.size()) [[unlikely]]
            return compact_as_node(list, name);
    }
    if (list->more && list->more->names) {
        // Index names that the table refused are in the name index. When there are none, an index
        // not found above does not exist, as in a read past an array's end.
        if (index >= 0 && list->more->hashedIndexNames == 0)
            return nullptr;
        auto it = list->more->names->find(name);
        return it == list->more->names->end() ? nullptr : it->second;
    }
    if (name.size() >= JSPROPERTY_LONGNAME) [[unlikely]]
        return long_name_find(list, name);
    for (const MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(const_cast<MinNode *>(n));
        if (node->nameLength == name.size() && same_chars(node->name, name))
            return node;
    }
    return nullptr;
}

void index_erase(JSPropertyList *list, const JSPropertyNode *node)
{
    if (in_dense(list, node)) {
        dense_erase(list, node);
        return;
    }
    std::string_view name = JS_NodeName(node);
    // The count drops only when an entry was really erased, so it stays equal to the index names
    // in the map.
    if (list->more && list->more->names && list->more->names->erase(name) && dense_index(name) >= 0)
        list->more->hashedIndexNames--;
}

// Enters a node (already linked) in the index, making the index when the
// list has grown past the threshold. False when memory is short.
bool index_put(JSPropertyList *list, JSPropertyNode *node)
{
    // A node belongs to the element table or to the name index, not to both; index_erase relies on
    // this when it stops after the table.
    bool placed = dense_put(list, node);
    try {
        if (!list->more || !list->more->names) {
            if (list->count + 1 <= index_threshold)
                return true;
            JSListIndex *more = more_of(list);
            if (!more)
                throw std::bad_alloc();
            auto *index = new std::unordered_map<std::string_view, JSPropertyNode *>();
            more->names = index;
            more->hashedIndexNames = 0;
            try {
                for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
                    auto *other = reinterpret_cast<JSPropertyNode *>(n);
                    // The new node is already linked, so the walk meets it too. It is left out
                    // here and entered below.
                    if (other != node && !in_dense(list, other))
                        hash_put(list, other);
                }
            } catch (const std::bad_alloc &) {
                // A half-filled index would hide properties that the walk can still find, so it is
                // dropped whole.
                delete index;
                more->names = nullptr;
                more->hashedIndexNames = 0;
                throw;
            }
        }
        if (!placed)
            hash_put(list, node);
    } catch (const std::bad_alloc &) {
        // The caller frees the node after a failure, so the table must not keep a pointer to it.
        if (placed)
            dense_erase(list, node);
        return false;
    }
    return true;
}

// Accepts leading zeros, unlike dense_index: "017" counts as 17 here. Nothing, other characters or
// more than 9 digits give -1.
LONG index_value(const char *name, ULONG length)
{
    if (!length || length > 9 || !JS_IsIndexName(name))
        return -1;
    return LONG(std::strtol(name, nullptr, 10));
}

// After the node's count: a list without its record (JSListIndex) counts
// nothing (each name is another name then); a digit name's append made it.
void note_added(JSPropertyList *list, const JSPropertyNode *node)
{
    // highestCache is the highest index, or -2 when it is not known. It can be carried on only
    // while each name is an index: adding 4 to a highest of 2 gives 4. A list whose count is now 1
    // starts afresh from -1.
    JSListIndex *more = list->more;
    if (!more)
        return;
    LONG index = index_value(node->name, node->nameLength);
    if (index < 0 && !digit_name(node->name, node->nameLength)) {
        more->otherNames++;
        more->highestCache = -2;
    } else if (index < 0 || more->otherNames) {
        more->highestCache = -2;
    } else if (more->highestCache != -2 || list->count == 1) {
        LONG known = list->count == 1 ? -1 : more->highestCache;
        more->highestCache = index > known ? index : known;
    }
}

// Removing an index below the highest changes nothing: without 3, a highest of 7 still holds.
// Removing 7 leaves the next one unknown, so the cache becomes -2. The node's name is read, so
// this must come before the node is freed.
void note_removed(JSPropertyList *list, const JSPropertyNode *node)
{
    JSListIndex *more = list->more;
    if (!more)
        return;
    LONG index = index_value(node->name, node->nameLength);
    if (index < 0 && !digit_name(node->name, node->nameLength)) {
        more->otherNames--;
        more->highestCache = -2;
    } else if (index < 0 || index >= more->highestCache) {
        more->highestCache = -2;
    }
}

}  // namespace

JSPropertyNode *JS_FindProperty(const JSPropertyList *list, const char *name)
{
    return JS_FindPropertyNamed(list, std::string_view(name));
}

// For callers that read the object pointer: a held value gets its wrapper first, and NULL comes
// back when that cannot be made. JS_FindNode leaves the value as it is.
JSPropertyNode *JS_FindPropertyNamed(const JSPropertyList *list, std::string_view name)
{
    JSPropertyNode *node = index_find(list, name);
    return node && node->held && !JS_NodeObject(const_cast<JSPropertyList *>(list), node) ? nullptr : node;
}

JSPropertyNode *JS_FindNode(const JSPropertyList *list, std::string_view name) { return index_find(list, name); }

// The wrapper takes the place of the held value, so later calls give the same object. It is built
// before the held text is freed, and on failure the node keeps what it had.
JSObject *JS_NodeObject(JSPropertyList *list, JSPropertyNode *node)
{
    if (!node->held)
        return node->value;
    JSObject *object = nullptr;
    switch (node->held) {
    case JSVALUE_NUMBER: object = JSNumber_New(node->number, true); break;
    case JSVALUE_BOOLEAN: object = JSBoolean_New(node->boolean, true); break;
    case JSVALUE_STRING: object = JSString_New(JS_NodeText(node), JS_NodeTextLength(node), true); break;
    default: break;
    }
    if (object) {
        free_held(list, node);
        node->value = object;
    }
    return object;
}

// No wrapper is made. A held text is replied by its address in the node, so it is valid only until
// the property is written or removed.
void JS_ReplyNode(JSReply *reply, const JSPropertyNode *node)
{
    switch (node->held) {
    case JSVALUE_NUMBER: JSReply_Number(reply, node->number); break;
    case JSVALUE_BOOLEAN: JSReply_Boolean(reply, node->boolean); break;
    case JSVALUE_STRING: JSReply_StringLength(reply, JS_NodeText(node), JS_NodeTextLength(node)); break;
    default: JSReply_Object(reply, node->value); break;
    }
}

LONG JS_ElementIndex(std::string_view name) { return dense_index(name); }

bool JS_AppendCompactElement(JSPropertyList *list, ULONG index, double slot)
{
    // Compact elements exist only in a list without nodes and without gaps: with 3 elements, only
    // index 3 can be appended. The upper limit matches the 8 digits that dense_index can read
    // back.
    if (list->count || index != elements_of(list).values.size() || index >= 100000000)
        return false;
    JSElementStore *store = make_elements(list);
    if (!store)
        return false;
    try {
        store->values.push_back(slot);
        if (store->stamps.empty())
            return true;  // in index order, the new one last
        store->stamps.push_back(store->nextStamp);
    } catch (const std::bad_alloc &) {
        store->values.resize(store->stamps.size());
        return false;
    }
    // Renumbering before the counter wraps keeps later stamps above earlier ones; the listing
    // order does not change.
    if (++store->nextStamp == 0xffffffffu)
        JS_RenumberStamps(list);
    return true;
}

bool JS_StoreCompactObject(JSPropertyList *list, ULONG index, JSObject *object)
{
    if (const double *number = JSNumber_ImplicitSlot(object))
        return JS_StoreCompactNumber(list, index, *number);
    // An address past 48 bits (no heap of today's systems gives one) stays in a node.
    if (IPTR(object) > JSSLOT_PAYLOAD || !JS_StoreCompactSlot(list, index, JS_SlotOfObject(object)))
        return false;
    // Tells the collector's walk to look at the slots. Without it an object held only here would
    // be freed while the array still had its address.
    list->elements->objects = true;
    return true;
}

void JS_MarkSlots(const std::vector<double> &slots, LONG generation)
{
    for (double slot : slots)
        if (JS_SlotIsObject(slot))
            JSGC_MarkLater(JS_SlotObject(slot), generation);
}

void JS_ReplySlot(JSReply *reply, double slot)
{
    if (JS_SlotIsNumber(slot))
        JSReply_Number(reply, slot);
    else if (JS_SlotIsObject(slot))
        JSReply_Object(reply, JS_SlotObject(slot));
    else
        JSReply_Boolean(reply, JS_SlotBoolean(slot));
}

namespace {

// The compact elements' indexes in listing order.
std::vector<ULONG> listing_order(const JSPropertyList *list)
{
    // Without stamps the elements list in index order. With stamps the oldest write comes first:
    // stamps 5, 2, 3 give the order 1, 2, 0. Memory can run out here, which JS_MakeElementNodes
    // catches.
    const JSElementStore &store = elements_of(list);
    std::vector<ULONG> order(store.values.size());
    for (ULONG i = 0; i < order.size(); i++)
        order[i] = i;
    if (!store.stamps.empty())
        std::sort(order.begin(), order.end(), [&store](ULONG a, ULONG b) { return store.stamps[a] < store.stamps[b]; });
    return order;
}

}  // namespace

// Called with an element store in place. The elements so far get their own index as stamp, which
// is the order they had without stamps, and the next write gets a higher one.
bool JS_MakeStamps(JSPropertyList *list)
{
    JSElementStore *store = list->elements;
    try {
        store->stamps.resize(store->values.size());
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (ULONG i = 0; i < store->stamps.size(); i++)
        store->stamps[i] = i;
    store->nextStamp = ULONG(store->stamps.size());
    return true;
}

void JS_RenumberStamps(JSPropertyList *list)
{
    // The order must be taken before the first stamp is overwritten, because it is sorted by the
    // old stamps.
    std::vector<ULONG> order = listing_order(list);
    for (ULONG i = 0; i < order.size(); i++)
        list->elements->stamps[order[i]] = i;
    list->elements->nextStamp = ULONG(order.size());
}

// Leaves a list with no compact values, or, on failure, the list exactly as it was. Lists without
// any return at once, which makes the call cheap enough to precede each append.
bool JS_MakeElementNodes(JSPropertyList *list)
{
    JSElementStore *store = list->elements;
    if (!store || store->values.empty())
        return true;
    std::vector<double> values;
    std::vector<ULONG> stamps, order;
    try {
        order = listing_order(list);
    } catch (const std::bad_alloc &) {
        return false;
    }
    ULONG nextStamp = store->nextStamp;
    bool objects = store->objects;
    // JS_AppendPropertyNode calls this function itself; with the values swapped out that inner
    // call has nothing to do and returns.
    values.swap(store->values);  // the appends below see a list without them
    stamps.swap(store->stamps);
    store->objects = false;
    for (ULONG index : order) {
        char name[16];
        int length = std::snprintf(name, sizeof name, "%lu", static_cast<unsigned long>(index));
        double slot = values[index];
        bool object = JS_SlotIsObject(slot);
        // An object goes into the new node directly. A number or truth value is added with NULL
        // first and then held by the node just appended, the last in the list.
        if (!JS_AppendPropertyNode(list, name, ULONG(length), object ? JS_SlotObject(slot) : nullptr) ||
            (!object && !hold(list, reinterpret_cast<JSPropertyNode *>(list->list.mlh_TailPred),
                              JS_SlotIsNumber(slot) ? JSHeldValue{JSVALUE_NUMBER, slot}
                                                    : JSHeldValue{JSVALUE_BOOLEAN, 0, JS_SlotBoolean(slot)}))) {
            // Emptying the whole list loses nothing else, since a list with compact values had no
            // nodes before. The objects are not freed with the nodes, so the slots that go back
            // are still good.
            JS_FreePropertyList(list);  // back to the slots
            store->values.swap(values);
            store->stamps.swap(stamps);
            store->nextStamp = nextStamp;
            store->objects = objects;
            return false;
        }
    }
    store->nextStamp = 0;
    return true;
}

void JS_RemovePropertyNode(JSPropertyList *list, JSPropertyNode *node)
{
    // The name index uses the node's own characters as its key, so the entry must be gone before
    // the node is freed. note_removed and free_held read the node as well, which leaves free_node
    // for last.
    index_erase(list, node);
    JSList_Remove(&node->node);
    list->count--;
    note_removed(list, node);
    free_held(list, node);
    free_node(node);
}

void JS_DeleteProperty(JSPropertyList *list, const char *name)
{
    if (JSPropertyNode *node = JS_FindNode(list, name))
        JS_RemovePropertyNode(list, node);
}

// The caller must know that the name is new; no search is made here. On false the list has the
// same properties as before.
bool JS_AppendPropertyNode(JSPropertyList *list, const char *name, ULONG nameLength, JSObject *object)
{
    // The record has to exist before a digit name is counted, because more_of takes each property
    // so far as another name.
    if (!JS_MakeElementNodes(list) || (digit_name(name, nameLength) && !more_of(list)))
        return false;
    auto *node = static_cast<JSPropertyNode *>(JSSlab_Alloc(node_size(nameLength)));
    if (!node)
        return false;
    node->value = object;
    node->held = 0;
    // Longer names are cut to this mark in the byte; JS_NodeName then gives the full length.
    node->nameLength = UBYTE(std::min(nameLength, JSPROPERTY_LONGNAME));
    std::memcpy(node->name, name, nameLength);
    node->name[nameLength] = 0;
    JSList_AddTail(&list->list, &node->node);
    if (!index_put(list, node)) {
        JSList_Remove(&node->node);
        free_node(node);
        return false;
    }
    // Raised only now: index_put works with the count without the new node, and note_added with
    // the count including it.
    list->count++;
    note_added(list, node);
    return true;
}

bool JS_SetProperty(JSPropertyList *list, const char *name, JSObject *object)
{
    // Setting a name again moves it to the end with its new value; the
    // set of names (and so the highest index) stays what it was.
    if (!JS_MakeElementNodes(list))
        return false;
    if (JSPropertyNode *old = JS_FindNode(list, name)) {
        // A held value is given up before the object pointer takes its place. An object that was
        // there before is not released; that is up to the caller.
        free_held(list, old);
        old->value = object;
        JSList_Remove(&old->node);
        JSList_AddTail(&list->list, &old->node);
        return true;
    }
    return JS_AppendPropertyNode(list, name, ULONG(std::strlen(name)), object);
}

// Stores a plain value without making an object for it. False means that this way does not fit or
// memory is short, with the property as it was, and the caller can take the general write.
bool JSObject_HoldValue(JSObject *object, const char *name, const JSValue *value)
{
    auto *obj = static_cast<Object *>(object);
    JSHeldValue held;
    if (!obj || !JS_HeldOf(value, &held))
        return false;
    IClass *cl = OCLASS(obj);
    bool array = cl == JSArray_GetClass();
    // Only plain Objects and Arrays: another class may give a name its own meaning in its
    // dispatcher, which this path does not ask.
    if (cl != object_class && !array)
        return false;
    auto *data = static_cast<JSObjectData *>(INST_DATA(object_class, obj));
    // Arrays whose digit names also stand for list positions hold values too;
    // other objects of that kind do not.
    if ((data->arrayLike && !array) || data->undefinedMarker || std::strcmp(name, "valueOf") == 0)
        return false;
    if (array && !(*name && JS_IsIndexName(name)))
        return false;  // other names may be the class's own (length)
    JSPropertyList *list = ensure_list(data);
    if (!list)
        return false;
    // A slot can carry a number or a truth value but no text, so a text needs a node.
    if (array && !data->arrayLike && held.type != JSVALUE_STRING) {
        // Over a compact element, or as the next one.
        LONG index = JS_ElementIndex(name);
        double slot = held.type == JSVALUE_NUMBER ? JS_SlotOfNumber(held.number) : JS_SlotOfBoolean(held.boolean);
        if (index >= 0 && JS_StoreCompactSlot(list, ULONG(index), slot))
            return true;
    }
    JSPropertyNode *old = JS_FindNode(list, name);
    // Noted before the write, which overwrites the pointer. The old wrapper is released only after
    // the new value is in place.
    JSObject *replaced = old ? JS_NodeValue(old) : nullptr;
    if (!hold_property(list, name, held, old))
        return false;
    JSRuntime_ReleaseVariableObject(replaced);  // only a wrapper nothing else sees
    return true;
}

// For a bare list: unlike JSObject_HoldValue it does not release a wrapper that is replaced.
bool JS_HoldProperty(JSPropertyList *list, const char *name, const JSHeldValue &value)
{
    return hold_property(list, name, value, JS_FindNode(list, name));
}

namespace {

// JS_HoldProperty with the node of that name already looked up (NULL: none).
bool hold_property(JSPropertyList *list, const char *name, const JSHeldValue &value, JSPropertyNode *old)
{
    if (old) {
        if (!hold(list, old, value))
            return false;
        // In a list of this kind the end marker has no successor, so this is false for the last
        // node, which needs no move.
        if (old->node.mln_Succ->mln_Succ) {  // a write moves the property to the end
            JSList_Remove(&old->node);
            JSList_AddTail(&list->list, &old->node);
        }
        return true;
    }
    if (!JS_AppendPropertyNode(list, name, ULONG(std::strlen(name)), nullptr))
        return false;
    auto *node = reinterpret_cast<JSPropertyNode *>(list->list.mlh_TailPred);
    if (hold(list, node, value))
        return true;
    // Without the value the new node would be a property with a NULL object, so it is taken out
    // again.
    JS_RemovePropertyNode(list, node);
    return false;
}

}  // namespace

// Builds a new node, since the name is part of the node's block, and puts it where the old one
// was. The old node is freed early: its pointer is dead afterwards, and `name` must not point into
// it.
void JS_RenameProperty(JSPropertyList *list, JSPropertyNode *node, const char *name)
{
    ULONG length = ULONG(std::strlen(name));
    // The value moves as it is: a held one (a long text's block too) goes
    // with the node's value word.
    JSPropertyNode moved = *node;
    if (node->held) {
        // Cleared so that JS_RemovePropertyNode does not free a long text that `moved` still
        // refers to. The count is lowered here because free_held now skips the node.
        node->held = 0;  // the block is the new node's now
        list->heldValues--;
    }
    MinNode *pred = node->node.mln_Pred;
    JS_RemovePropertyNode(list, node);
    if (JSPropertyNode *clash = JS_FindNode(list, name)) {
        // A property that already has the new name gives way. If it is the neighbour to link
        // behind, the place moves one back: in a, b, c, renaming c to b removes the old b and
        // links the new node after a.
        if (&clash->node == pred)
            pred = clash->node.mln_Pred;
        JS_RemovePropertyNode(list, clash);
    }
    auto *fresh = digit_name(name, length) && !more_of(list)
                      ? nullptr
                      : static_cast<JSPropertyNode *>(JSSlab_Alloc(node_size(length)));
    if (!fresh) {
        // The old node is gone and no new one took over the text, so its block has to be given
        // back here.
        free_long_text(&moved);
        return;
    }
    // Takes over all that stands before the name: value, held type and short text. The links and
    // the length copied with it are set again below.
    std::memcpy(static_cast<void *>(fresh), &moved, offsetof(JSPropertyNode, name));
    fresh->nameLength = UBYTE(std::min(length, JSPROPERTY_LONGNAME));
    std::memcpy(fresh->name, name, length + 1);
    // Back into the same place of the list.
    fresh->node.mln_Pred = pred;
    fresh->node.mln_Succ = pred->mln_Succ;
    pred->mln_Succ->mln_Pred = &fresh->node;
    pred->mln_Succ = &fresh->node;
    if (!index_put(list, fresh)) {
        JSList_Remove(&fresh->node);
        free_long_text(fresh);
        free_node(fresh);
        return;
    }
    list->count++;
    if (fresh->held)
        list->heldValues++;
    note_added(list, fresh);
}

// A negative length means that the text ends in a zero and is measured here. The wrapper also gets
// the property's name as its own.
bool JS_SetStringProperty(JSPropertyList *list, const char *name, const char *text, LONG length)
{
    ULONG n = length < 0 ? ULONG(std::strlen(text)) : ULONG(length);
    JSObject *value = JSString_New(text, n, true);
    if (!value)
        return false;
    SetAttrs(static_cast<Object *>(value), MA_JsName, name);
    return JS_SetProperty(list, name, value);
}

bool JS_SetNumberProperty(JSPropertyList *list, const char *name, double number)
{
    JSObject *value = JSNumber_New(number, true);
    if (!value)
        return false;
    SetAttrs(static_cast<Object *>(value), MA_JsName, name);
    return JS_SetProperty(list, name, value);
}

// Frees nodes and held texts but no objects, which belong to the collector. The list is empty and
// usable afterwards.
void JS_FreePropertyList(JSPropertyList *list)
{
    MinNode *n = list->list.mlh_Head;
    while (n->mln_Succ) {
        // Read before the node is freed, since the link lies in the node.
        MinNode *next = n->mln_Succ;
        free_held(list, reinterpret_cast<JSPropertyNode *>(n));
        free_node(reinterpret_cast<JSPropertyNode *>(n));
        n = next;
    }
    NewMinList(&list->list);
    delete list->more;
    list->more = nullptr;
    if (list->elements) {  // kept: a failed JS_MakeElementNodes puts its slots back
        list->elements->dense.clear();
        list->elements->values.clear();
        list->elements->stamps.clear();
        list->elements->nextStamp = 0;
        list->elements->objects = false;
    }
    list->count = 0;
    list->heldValues = 0;
}

// At most one of the two loops has anything to list, because compact elements and nodes do not
// occur together. The names are copies, so they stay good when the list changes.
void JS_EnumerateList(std::vector<std::string> *names, const JSPropertyList *list)
{
    for (ULONG index : listing_order(list))
        names->push_back(std::to_string(index));
    for (const MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<const JSPropertyNode *>(n);
        names->emplace_back(JS_NodeName(node));
    }
}

void JS_EnumerateTable(std::vector<std::string> *names, const JSPropDesc *table)
{
    // Functions are left out unless their name starts with "on": navigator's appName is listed and
    // javaEnabled is not.
    for (; table && table->name; ++table)
        if (table->type != JSVALUE_FUNCTION || std::strncmp(table->name, "on", 2) == 0)
            names->emplace_back(table->name);
}

std::string JS_FormatObjectText(const char *className)
{
    return std::string("[object ") + (className ? className : "[UNKNOWN]") + "]";
}

// An empty name passes as well, so callers that need a digit test for it separately.
bool JS_IsIndexName(const char *name)
{
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

bool JSObject_ToText(JSObject *object, std::string *text, LONG radix)
{
    MP_JsToString m{MM_JsToString, text, IPTR(radix)};
    return JS_Do(object, reinterpret_cast<Msg>(&m)) != 0;
}

// The pointer is the one stored in the object, not a copy. NULL comes back for no object and when
// the attribute is not answered.
const char *JSObject_ClassName(JSObject *object)
{
    IPTR name = 0;
    if (!object || !GetAttr(MA_JsClassName, static_cast<Object *>(object), &name))
        return nullptr;
    return reinterpret_cast<const char *>(name);
}

void JSObject_Mark(JSObject *object, LONG generation) { JSGC_MarkLater(object, generation); }

const JSPropDesc *JSObject_BaseTable() { return base_table; }
