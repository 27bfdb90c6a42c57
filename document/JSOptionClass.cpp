// The script view of one SELECT entry.

#include "document/JSOptionClass.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "include/DocumentIds.h"
#include "include/ScriptIds.h"
#include "platform/intuition/IClass.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSStack.h"

namespace {

// Implements a class on top of the JSObject base whose instances each hold one entry's text,
// value, index and two flags. C++ code writes them as attributes through set_attributes; scripts
// reach them by name through the four property methods, which look the name up in option_table and
// pass names they do not handle to the base class. A script's new Option runs construct, which
// makes an object of g_class and so ends in on_New. JSOption_CreateClass has to succeed before an
// object can be made, and JSOption_DeleteClass withdraws the constructor before it frees the
// class.
enum Member : LONG {
    MEMBER_TEXT = 290,
    MEMBER_VALUE = 24,
    MEMBER_INDEX = 291,
    MEMBER_SELECTED = 292,
    MEMBER_DEFAULTSELECTED = 293,
};

// on_ListProperties walks to the row without a name, so a new member goes before it. The middle
// column is what on_FindProperty answers for a name.
const JSPropDesc option_table[] = {
    {"text", JSVALUE_STRING, MEMBER_TEXT},
    {"value", JSVALUE_STRING, MEMBER_VALUE},
    {"index", JSVALUE_NUMBER, MEMBER_INDEX},
    {"selected", JSVALUE_BOOLEAN, MEMBER_SELECTED},
    {"defaultSelected", JSVALUE_BOOLEAN, MEMBER_DEFAULTSELECTED},
    {nullptr, 0, 0},
};

// Instance memory is raw and on_New clears it with memset, so the two strings are held by pointer;
// std::string members would never be constructed.
struct OptionData {
    Object *owner;
    LONG defaultSelected;
    LONG selected;
    LONG index;
    std::string *text;
    std::string *value;
    char name[12];  // the index as text, each object its own (a name read stays valid)
};

// Stays set when FreeClass refuses, so objects still alive keep a valid class.
IClass *g_class = nullptr;

OptionData *data_of(IClass *cl, Object *obj) { return static_cast<OptionData *>(INST_DATA(cl, obj)); }

// The null test is needed because assigning a null pointer to a std::string is undefined.
void set_text(std::string *field, IPTR text) { field->assign(text ? reinterpret_cast<const char *>(text) : ""); }

// Runs at creation and for OM_SET, and needs both strings allocated. Unknown tags are skipped, as
// the superclass is given the same list. The two flags are reduced to 1 or 0, so a tag value of
// 256 reads back as 1.
void set_attributes(OptionData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_JsOption_Owner: data->owner = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_JsOption_DefaultSelected: data->defaultSelected = tag->ti_Data ? 1 : 0; break;
        case MA_JsOption_Selected: data->selected = tag->ti_Data ? 1 : 0; break;
        case MA_JsOption_Index: data->index = LONG(tag->ti_Data); break;
        case MA_JsOption_Text: set_text(data->text, tag->ti_Data); break;
        case MA_JsOption_Value: set_text(data->value, tag->ti_Data); break;
        default: break;
        }
    }
}

// --- Methods, in dispatcher order.

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class name stands before the caller's list, which TAG_MORE chains on, so one list
    // carries both to the superclass.
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("option")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet super{OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    OptionData *data = data_of(cl, obj);
    // Clears both string pointers before the allocations, and leaves the index 0 when no tag sets
    // it.
    std::memset(data, 0, sizeof(*data));
    data->text = new (std::nothrow) std::string;
    data->value = new (std::nothrow) std::string;
    if (!data->text || !data->value) {
        // CoerceMethod enters this class's own dispatcher, not that of a subclass whose data is
        // not set up yet. on_Dispose then deletes whichever string was made, since deleting null
        // does nothing.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Has to follow the allocations, because the text tags write into the strings.
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    OptionData *data = data_of(cl, obj);
    delete data->text;
    delete data->value;
    // The superclass still works on the object after this, so no freed address is left in it.
    data->text = data->value = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID != MA_JsName)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    OptionData *data = data_of(cl, obj);
    // Written afresh at each read, so a changed index shows at once. Twelve bytes hold the longest
    // result: -2147483648 has 11 characters, plus the terminator.
    std::snprintf(data->name, sizeof data->name, "%d", int(data->index));
    *msg->opg_Storage = reinterpret_cast<IPTR>(data->name);
    return TRUE;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    OptionData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(option_table, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    // The length is passed along because on_SetProperty stores a counted text, which may contain a
    // zero byte.
    case MEMBER_TEXT: JSReply_StringLength(msg->reply, data->text->c_str(), ULONG(data->text->size())); return 1;
    case MEMBER_VALUE: JSReply_StringLength(msg->reply, data->value->c_str(), ULONG(data->value->size())); return 1;
    case MEMBER_INDEX: JSReply_Integer(msg->reply, data->index); return 1;
    case MEMBER_SELECTED: JSReply_Integer(msg->reply, data->selected); return 1;
    // Only defaultSelected is left for this branch. A row added to the table without a case of its
    // own would be answered with that flag too.
    default: JSReply_Integer(msg->reply, data->defaultSelected); return 1;
    }
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    OptionData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(option_table, msg->name);
    // Finding a row is not enough: index, selected and defaultSelected are in the table but are
    // not written here.
    if (!row || (row->id != MEMBER_TEXT && row->id != MEMBER_VALUE))
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    std::string *field = row->id == MEMBER_TEXT ? data->text : data->value;
    // No conversion is made: a message of another type, such as a number, or one with a null value
    // leaves the field empty.
    if (msg->type == JSVALUE_STRING && msg->value)
        field->assign(static_cast<const char *>(msg->value), msg->length);
    else
        field->clear();
    return 1;
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(option_table, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    // The own names go in first, ahead of those the superclass may add.
    for (const JSPropDesc *row = option_table; row->name; ++row)
        msg->names->push_back(row->name);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET:
        set_attributes(data_of(cl, obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// new Option(text, value, defaultSelected, selected): an entry of no list.
JSObject *construct(JSContext *context, ULONG argc)
{
    // Each pop takes one argument off the stack, so the order of these four lines is the order of
    // the script's arguments. With one argument only text is popped; the value is then empty and
    // both flags are 0.
    std::string text = argc > 0 ? JSStack_PopText(context) : std::string();
    std::string value = argc > 1 ? JSStack_PopText(context) : std::string();
    LONG defaultSelected = argc > 2 ? JSStack_PopBoolean(context) : 0;
    LONG selected = argc > 3 ? JSStack_PopBoolean(context) : 0;
    // set_text copies the characters, so the local strings need to live only until this call
    // returns. No index is given, so such an option keeps 0 and its name reads "0".
    return JS_NewObjectTags(g_class, MA_JsOption_Text, text.c_str(), MA_JsOption_Value, value.c_str(),
                            MA_JsOption_DefaultSelected, defaultSelected, MA_JsOption_Selected, selected, TAG_DONE);
}

}  // namespace

BOOL JSOption_CreateClass()
{
    if (g_class)
        return TRUE;
    // Without the base class nothing can be made and the answer is FALSE. The new class has no
    // public name and is reached through g_class.
    IClass *base = JSObject_GetClass();
    g_class = base ? MakeClass(nullptr, nullptr, base, sizeof(OptionData), 0) : nullptr;
    if (!g_class)
        return FALSE;
    // The dispatcher is in place before the constructor is announced, so a script cannot make an
    // object that has none.
    SetClassDispatcher(g_class, dispatcher);
    JSRun_SetConstructor("Option", construct);
    return TRUE;
}

void JSOption_DeleteClass()
{
    if (!g_class)
        return;
    // Done before the class is freed, so that no script can start a new object of a class that is
    // going away.
    JSRun_SetConstructor("Option", nullptr);
    // Refused while options live; the collector's shut-down frees them first.
    if (FreeClass(g_class))
        g_class = nullptr;
}

IClass *JSOption_GetClass() { return g_class; }
