// The screen object: the public screen's size and depth.

#include "script/JSScreen.h"

#include "platform/intuition/RootClass.h"
#include "platform/intuition/Screen.h"
#include "script/JSClasses.h"
#include "script/JSObject.h"

namespace {

IClass *screen_class = nullptr;

const JSPropDesc screen_table[] = {
    {"height", JSVALUE_NUMBER, 100},     {"width", JSVALUE_NUMBER, 101},
    {"availHeight", JSVALUE_NUMBER, 102}, {"availWidth", JSVALUE_NUMBER, 103},
    {"pixelDepth", JSVALUE_NUMBER, 104},  {"colorDepth", JSVALUE_NUMBER, 105},
    {nullptr, 0, 0},
};

// The screen is locked only for the read, so a runtime never opens the
// display before a script asks.
double screen_value(LONG id)
{
    Screen *screen = LockPubScreen(nullptr);
    if (!screen)
        return 0;
    double value = 0;
    switch (id) {
    case 100:
    case 102: value = screen->Height; break;
    case 101:
    case 103: value = screen->Width; break;
    default: value = screen->Depth; break;
    }
    UnlockPubScreen(nullptr, screen);
    return value;
}

IPTR screen_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Screen")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
    }
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        const JSPropDesc *row = JSProps_Find(screen_table, m->name);
        if (!row)
            return DoSuperMethodA(cl, obj, msg);
        JSReply_Number(m->reply, screen_value(row->id));
        return 1;
    }
    case MM_JsFindProperty:
        if (const JSPropDesc *row = JSProps_Find(screen_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsListProperties:
        JS_EnumerateTable(reinterpret_cast<MP_JsListProperties *>(msg)->names, screen_table);
        return DoSuperMethodA(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSScreen_GetClass() { return screen_class; }

bool JSScreen_CreateClass()
{
    if (screen_class)
        return true;
    screen_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0);
    if (!screen_class)
        return false;
    SetClassDispatcher(screen_class, screen_dispatch);
    JSClasses_DeleteLater(JSScreen_DeleteClass);
    return true;
}

void JSScreen_DeleteClass()
{
    if (screen_class && FreeClass(screen_class))
        screen_class = nullptr;
}

// The class is made with the first screen: JS_Init does not make it, so a
// program without screens (the script runner) links no display code.
JSObject *JSScreen_New() { return JSScreen_CreateClass() ? JS_NewObject(screen_class, nullptr) : nullptr; }
