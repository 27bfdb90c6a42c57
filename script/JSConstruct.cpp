// `new`: the built-in constructors by name; any other name is a script
// constructor, for which a new Object becomes `this`.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script/JSClasses.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSStack.h"

namespace {

// Counts the values above the nearest marker and leaves the stack as it is. Raises an error when
// there is no marker, which drop_to_marker later relies on.
ULONG count_arguments(JSContext *context)
{
    ULONG argc = 0;
    for (MinNode *n = context->stack.mlh_Head; n->mln_Succ; n = n->mln_Succ, argc++)
        if (reinterpret_cast<JSValue *>(n)->type == JSVALUE_MARKER)
            return argc;
    JSContext_Raise(context, JSERR_NOMARKER);
}

// Removes the remaining arguments and the marker itself. Calling it twice for one construction
// would eat into the values below.
void drop_to_marker(JSContext *context)
{
    while (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
        JSStack_Drop(context);
    JSStack_Drop(context);
}

struct HostConstructor {
    std::string name;
    JSHostConstructor make;
};
// Shared by all contexts, with at most one entry for a name; searched before the built-in names.
std::vector<HostConstructor> host_constructors;

JSObject *check(JSContext *context, JSObject *object)
{
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return object;
}

// The Image stand-in outlives the run whose base URL it is given (a window
// keeps it from page to page), so it keeps a copy of its own.
IClass *image_class = nullptr;

IPTR image_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // The superclass builds the object first; its base URL pointer is then replaced by a copy that
    // this class owns.
    if (msg->MethodID == OM_NEW) {
        auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        JSObjectData *data = made ? JSObject_Data(made) : nullptr;
        JSObjectExtra *extra = data ? data->extra : nullptr;
        // The result of strdup is stored even when it is null. The OM_DISPOSE below then frees
        // nothing, instead of freeing the caller's string.
        if (extra && extra->baseURL && !(extra->baseURL = strdup(extra->baseURL))) {
            CoerceMethod(cl, made, OM_DISPOSE);
            return 0;
        }
        return reinterpret_cast<IPTR>(made);
    }
    if (msg->MethodID == OM_DISPOSE) {
        JSObjectData *data = JSObject_Data(obj);
        // The pointer is fetched before the superclass disposes of the object, since its data
        // cannot be read afterwards, and freed once the superclass is done with it.
        char *own = data && data->extra ? const_cast<char *>(data->extra->baseURL) : nullptr;
        IPTR done = DoSuperMethodA(cl, obj, msg);
        std::free(own);
        return done;
    }
    return DoSuperMethodA(cl, obj, msg);
}

void delete_image_class()
{
    // While an Image object still exists FreeClass fails, and the pointer stays valid for it.
    if (image_class && FreeClass(image_class))
        image_class = nullptr;
}

IClass *get_image_class()
{
    // Made on first use. If MakeClass fails the pointer stays null, and the next call tries again.
    if (!image_class && (image_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0)) != nullptr) {
        SetClassDispatcher(image_class, image_dispatch);
        JSClasses_DeleteLater(delete_image_class);
    }
    return image_class;
}

}  // namespace

// Expects the arguments on the stack above a marker. The count is taken before anything is popped,
// and arguments must be converted before drop_to_marker discards them. Names match exactly, case
// included.
JSObject *JSRun_Construct(JSContext *context, const char *name, bool *scriptConstructor)
{
    *scriptConstructor = false;
    ULONG argc = count_arguments(context);
    // The layers above may stand in for a built-in (the page's Image).
    for (const HostConstructor &host : host_constructors) {
        if (host.name != name)
            continue;
        JSStack_UnwindToMarker(context, false);
        // The constructor may leave arguments behind, as drop_to_marker clears them, but it must
        // not take the marker off itself.
        JSObject *made = host.make(context, argc);
        drop_to_marker(context);
        return check(context, made);
    }
    if (std::strcmp(name, "Object") == 0) {
        // Arguments to Object are discarded without being looked at.
        drop_to_marker(context);
        return check(context, JS_NewObject(JSObject_GetClass(), nullptr));
    }
    if (std::strcmp(name, "Array") == 0) {
        JSObject *array = check(context, JSArray_New());
        JSStack_UnwindToMarker(context, false);
        // Each argument becomes an element, a single number too: new Array(5) holds one element,
        // 5, and not five empty ones.
        for (ULONG i = 0; i < argc; i++) {
            JSObject *value;
            JSStack_PopObject(context, &value);
            MP_JsArrayAppend m{MM_JsArrayAppend, value};
            if (!JS_Do(array, reinterpret_cast<Msg>(&m)))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
        }
        drop_to_marker(context);
        return array;
    }
    if (std::strcmp(name, "Boolean") == 0) {
        // Without an argument the object holds false; Number likewise falls back to 0 and String
        // to the empty text.
        LONG value = argc ? JSStack_PopBoolean(context) : 0;
        drop_to_marker(context);
        return check(context, JSBoolean_New(value, false));
    }
    if (std::strcmp(name, "Number") == 0) {
        double value = argc ? JSStack_PopNumber(context) : 0;
        drop_to_marker(context);
        return check(context, JSNumber_New(value, false));
    }
    if (std::strcmp(name, "String") == 0) {
        std::string text = argc ? JSStack_PopText(context) : std::string();
        drop_to_marker(context);
        return check(context, JSString_New(text.data(), ULONG(text.size()), false));
    }
    if (std::strcmp(name, "Image") == 0) {
        // Up to two arguments go through number conversion and the results are thrown away;
        // drop_to_marker removes any others.
        for (ULONG i = 0; i < argc && i < 2; i++)
            (void)JSStack_PopNumber(context);
        drop_to_marker(context);
        // A stand-in until page image elements exist.
        IClass *cl = get_image_class();
        // A missing class is passed on as null, so check reports it as out of memory like a failed
        // object.
        return check(context, cl ? JS_NewObjectTags(cl, MA_JsClassName, "Image", MA_JsBaseURL, context->baseURL)
                                 : nullptr);
    }
    if (std::strcmp(name, "RegExp") == 0) {
        JSStack_UnwindToMarker(context, false);
        std::string pattern = argc > 0 ? JSStack_PopText(context) : std::string();
        // The pattern has to come off the stack before the flags. Flags are searched for letters
        // in any order, so "gi" and "ig" both set the two options, and other letters are ignored.
        std::string flags = argc > 1 ? JSStack_PopText(context) : std::string();
        drop_to_marker(context);
        return JSRegExp_Create(context, pattern.data(), ULONG(pattern.size()), flags.find('i') != std::string::npos,
                               flags.find('g') != std::string::npos);
    }
    // Nothing is dropped here: JSDate_Construct receives the arguments and the marker still on the
    // stack.
    if (std::strcmp(name, "Date") == 0)
        return JSDate_Construct(context, argc);
    *scriptConstructor = true;
    // The arguments and the marker stay on the stack for the script constructor, which the caller
    // learns of through the flag.
    return check(context, JS_NewObject(JSObject_GetClass(), nullptr));
}

// Replaces the entry for the name, or just removes it when make is null, which brings a built-in
// of that name back into use.
void JSRun_SetConstructor(const char *name, JSHostConstructor make)
{
    for (auto it = host_constructors.begin(); it != host_constructors.end(); ++it) {
        if (it->name == name) {
            // Erasing invalidates the iterator, so the loop must stop here; one match is enough
            // because names are unique in the list.
            host_constructors.erase(it);
            break;
        }
    }
    if (make)
        host_constructors.push_back({name, make});
}
