// The MimeType class.

#include "script/JSMimeType.h"

#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

// Serves the listing alone; on_GetProperty does not look here.
const JSPropDesc mimetype_table[] = {
    {"name", JSVALUE_STRING, 23},
    {"filename", JSVALUE_STRING, 205},
    {"description", JSVALUE_STRING, 202},
    {"length", JSVALUE_NUMBER, JSMEMBER_LENGTH},
    {nullptr, 0, 0},
};

IClass *mimetype_class = nullptr;

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("MimeType")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
}

// Only name is answered, and as a number; the other members are listed
// but read as nothing.
IPTR on_GetProperty(MP_JsGetProperty *msg)
{
    // Other names are not passed to the base class, so even valueOf and properties a script has
    // stored read as nothing.
    if (std::strcmp(msg->name, "name") != 0)
        return 0;
    JSReply_Integer(msg->reply, 1);
    return 1;
}

// The table's names come first, then those the base class finds in the object's property list.
IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, mimetype_table);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Writes, searches and method calls go to the base class; only creation, reading and listing
// differ from a plain object.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsGetProperty: return on_GetProperty(reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

bool JSMimeType_CreateClass()
{
    mimetype_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0);
    if (mimetype_class)
        SetClassDispatcher(mimetype_class, dispatcher);
    return mimetype_class != nullptr;
}

// The pointer is cleared only when FreeClass succeeds. It refuses while objects of the class
// exist, and the class then stays known here.
void JSMimeType_DeleteClass()
{
    if (mimetype_class && FreeClass(mimetype_class))
        mimetype_class = nullptr;
}
