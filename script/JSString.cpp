/*
 * Implements the script's String object as a class whose instances each own one zero-terminated
 * text, with a dispatcher that answers reads, writes, conversions, property lookups and method
 * calls on it. Method calls go on to JSString_CallMethod, and messages or names not handled here
 * go to the superclass. Text comes in by copy through set_value, or by handing over a whole
 * allocation through JSString_Adopt. JSString_CreateClass has to succeed before objects are made,
 * because the functions share string_class.
 */
#include <cstdlib>
#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSStack.h"

namespace {

IClass *string_class = nullptr;

// set_value reads these fields in a new instance before anything here has stored to them, so they
// must start out zeroed.
struct StringData {
    char *chars;  // own copy, zero-terminated
    ULONG length;
    ULONG offset;  // where chars lie in their allocation (a text taken from the stack)
};

// free() needs the start of the block, which is not chars when an adopted text begins further in.
// NULL stays NULL, which free() accepts.
char *allocation_of(const StringData *data) { return data->chars ? data->chars - data->offset : nullptr; }

bool set_value(StringData *data, const char *chars, ULONG length)
{
    // The block grows in place unless the new text lies inside it or
    // further into its allocation.
    bool inside = data->chars && chars >= data->chars && chars <= data->chars + data->length;
    // realloc could move or cut the very characters being copied, and it must not be given a
    // pointer into the middle of a block. Both cases take a new block instead.
    bool fresh = inside || data->offset;
    auto *copy = static_cast<char *>(fresh ? std::malloc(size_t(length) + 1)
                                           : std::realloc(data->chars, size_t(length) + 1));
    // Nothing has been changed yet, and a failed realloc keeps its block, so the object still
    // holds its old text.
    if (!copy)
        return false;
    if (length)
        std::memmove(copy, chars, length);
    // The old block goes only after the copy, since chars may point into it.
    if (fresh)
        std::free(allocation_of(data));
    copy[length] = 0;
    data->chars = copy;
    data->length = length;
    data->offset = 0;
    return true;
}

IPTR string_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // For OM_NEW obj is not an instance yet, so this comes before the instance data is looked up.
    if (msg->MethodID == OM_NEW) {
        // The class name is put in front of the caller's own tags, which follow through TAG_MORE.
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("String")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        // Storing the empty text at once means chars is never NULL in a finished object, which the
        // handlers below rely on.
        if (created && !set_value(static_cast<StringData *>(INST_DATA(cl, created)), "", 0)) {
            DisposeObject(created);
            return 0;
        }
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<StringData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    // The text is freed first because the superclass releases the instance that data lies in.
    case OM_DISPOSE:
        std::free(allocation_of(data));
        data->chars = nullptr;
        return DoSuperMethodA(cl, obj, msg);
    // Hands out the object's own characters, not a copy: they hold until the text is replaced or
    // the object is disposed of.
    case MM_JsGetValue: {
        auto *m = reinterpret_cast<MP_JsGetValue *>(msg);
        *m->type = JSVALUE_STRING;
        *m->value = reinterpret_cast<IPTR>(data->chars);
        *m->length = data->length;
        return 1;
    }
    case MM_JsSetValue: {
        auto *m = reinterpret_cast<MP_JsSetValue *>(msg);
        return set_value(data, static_cast<const char *>(m->value), ULONG(m->length)) ? 1 : 0;
    }
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        const JSPropDesc *row = JSProps_Find(JSString_Table, m->name);
        // Methods are answered by their negated id, so indexOf with id 3 replies -3.
        if (row && row->type == JSVALUE_FUNCTION) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        // The table's one row that is no function is length, so the row needs no further check.
        if (row) {
            JSReply_Integer(m->reply, LONG(data->length));
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsFindProperty: {
        if (const JSPropDesc *row = JSProps_Find(JSString_Table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsListProperties:
        reinterpret_cast<MP_JsListProperties *>(msg)->names->emplace_back("length");
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsCallMethod: {
        auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
        IPTR answer = JSString_CallMethod(obj, data->chars, data->length, m);
        // Only -1 means the method is unknown here; 0 is an answer too and goes back to the
        // caller.
        if (answer == IPTR(-1))
            return DoSuperMethodA(cl, obj, msg);
        return answer;
    }
    case MM_JsToString:
        reinterpret_cast<MP_JsToString *>(msg)->text->assign(data->chars, data->length);
        return 1;
    case MM_JsToNumber:
        *reinterpret_cast<MP_JsToNumber *>(msg)->value = JSValue_TextToNumber(data->chars, data->length);
        return 1;
    case MM_JsToBoolean:
        // An object made by `new` is true whatever it holds (ECMA-262 9.2).
        *reinterpret_cast<MP_JsToBoolean *>(msg)->value = !JSObject_Data(obj)->implicit || data->length != 0;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSString_GetClass() { return string_class; }

bool JSString_CreateClass()
{
    string_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(StringData), 0);
    if (string_class)
        SetClassDispatcher(string_class, string_dispatch);
    return string_class != nullptr;
}

void JSString_DeleteClass()
{
    // FreeClass refuses while objects or subclasses remain; the pointer is then kept so that the
    // deletion can be tried again.
    if (string_class && FreeClass(string_class))
        string_class = nullptr;
}

bool JSString_Value(JSObject *object, const char **chars, ULONG *length)
{
    if (!JS_IsInstance(object, string_class))
        return false;
    auto *data = static_cast<StringData *>(INST_DATA(string_class, static_cast<Object *>(object)));
    *chars = data->chars;
    *length = data->length;
    return true;
}

// NULL comes back only when the object itself could not be made. An implicit object with an empty
// text converts to false, others to true.
JSObject *JSString_New(const char *chars, ULONG length, bool implicit)
{
    JSObject *object = JS_NewObjectTags(string_class, MA_JsImplicit, implicit);
    if (object && !set_value(static_cast<StringData *>(INST_DATA(string_class, static_cast<Object *>(object))),
                             chars, length))
        return object;  // the empty text stays; the collector frees it
    return object;
}

JSObject *JSString_NewHolder() { return JSString_New("", 0, false); }

// Takes over a malloc allocation without copying the text. The object must be a String, as this is
// not checked, and chars must lie in the allocation and already end in a zero, as none is written
// here.
void JSString_Adopt(JSObject *object, void *allocation, char *chars, ULONG length)
{
    auto *data = static_cast<StringData *>(INST_DATA(string_class, static_cast<Object *>(object)));
    std::free(allocation_of(data));
    auto *base = static_cast<char *>(allocation);
    // Worked out before realloc, which may move the block. With chars 32 bytes in and a length of
    // 200000, the block shrinks to 200033 bytes and the text is found again at base + 32.
    size_t offset = size_t(chars - base);
    // The spare room a growing text had goes back (a shrink stays in place).
    if (auto *shrunk = static_cast<char *>(std::realloc(base, offset + length + 1)))
        base = shrunk;
    data->chars = base + offset;
    data->length = length;
    data->offset = ULONG(offset);
}
