// The select list of a form.

#include "document/SelectClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "document/FormElement.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "net/FormMemory.h"
#include "platform/base/Hook.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Text.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"
#include "document/JSOptionClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"

namespace {

// Texts are offsets of terminated strings in SelectState::chars, so an
// option costs one small record and its bytes, not three strings.
struct SelectOption {
    // An offset and not a pointer, because chars may move in memory each time an option is added.
    ULONG text;
    ULONG value;
    ULONG shown;  // the text as the list shows it (the text itself without escapes)
    // Tells an option without a value from one whose value is empty; without a value, the text is
    // what the form sends.
    bool hasValue;
    bool selected;
    JSObject *script;  // its JSOptionClass object once a script read it; a collector root
};

// What the group keeps beside its placeholder or gadget.
struct SelectState {
    std::vector<SelectOption> options;
    std::string chars;                     // the options' texts and values
    // Ends with a NULL entry, so it is one longer than options. Its pointers hold only as long as
    // chars does not grow, which is why options are refused once the gadget is built.
    std::vector<const char *> texts;       // the list's source array (into chars; made once at the end)
    // The Popobject gets the address of this hook, so it has to live as long as the gadget does.
    Hook windowHook;
    JSPropertyList properties;             // names scripts set; their objects are collector roots

    const char *at(ULONG offset) const { return chars.c_str() + offset; }
};

// An object passes through two phases. While the page is parsed it is a group around an empty
// rectangle, and options only gather in state. MM_Select_Finish then builds the real gadget, swaps
// it in and sets kind. Methods that need a gadget test kind first.
struct SelectData {
    LayoutBox box;
    HTMLDoc *doc;
    Object *form;
    char *name;
    LONG size;
    LONG multiple;
    // The placeholder rectangle until the select is finished, then the Popobject or the Listview.
    Object *gadget;
    // 0 while no gadget is built, 1 for a pop-up, 2 for an open list.
    LONG kind;
    Object *popupList;
    Object *popupText;
    Object *popupButton;
    LONG choice;  // the pop-up's choice while its list is not built (-1 none)
    // Allocated on its own, because the instance data is raw memory in which no C++ constructor or
    // destructor runs for the vectors and strings.
    SelectState *state;
    LONG formIndex;
    LONG index;
    LONG onBlur, onChange, onFocus;
};

MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

constexpr char escape = 27;  // what GUI_StripEscapesInto marks

const JSPropDesc select_properties[] = {
    {"onblur", JSVALUE_FUNCTION, FORM_MEMBER_ONBLUR},
    {"onfocus", JSVALUE_FUNCTION, FORM_MEMBER_ONFOCUS},
    {"onchange", JSVALUE_FUNCTION, FORM_MEMBER_ONCHANGE},
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"blur", JSVALUE_FUNCTION, FORM_MEMBER_BLUR},
    {"focus", JSVALUE_FUNCTION, FORM_MEMBER_FOCUS},
    {"options", JSVALUE_OBJECT, FORM_MEMBER_OPTIONS},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {"selectedIndex", JSVALUE_NUMBER, FORM_MEMBER_SELECTEDINDEX},
    {"length", JSVALUE_NUMBER, FORM_MEMBER_LENGTH},
    {nullptr, 0, 0},
};

SelectData *data_of(IClass *cl, Object *obj) { return static_cast<SelectData *>(INST_DATA(cl, obj)); }

// The list view whose active entry is the choice.
Object *choice_list(const SelectData *data) { return data->kind == 1 ? data->popupList : data->kind == 2 ? data->gadget : nullptr; }

LONG active_of(const SelectData *data)
{
    // A pop-up that was never opened has no list to ask, so the remembered choice answers. Once
    // the list exists it is the only source, and data->choice is no longer read.
    if (data->kind == 1 && !data->popupList)
        return data->choice;
    IPTR active = MUIV_List_Active_Off;
    Object *list = choice_list(data);
    if (!list || !GetAttr(MUIA_List_Active, list, &active))
        return -1;
    return LONG(SIPTR(active));
}

void show_choice(SelectData *data)
{
    LONG active = active_of(data);
    // The + 1 leaves out the closing NULL: with 3 options texts holds 4 entries, so position 2
    // passes (3 < 4) and position 3 does not.
    if (data->popupText && active >= 0 && size_t(active) + 1 < data->state->texts.size())
        SetAttrs(data->popupText, MUIA_Text_Contents, data->state->texts[size_t(active)], TAG_DONE);
}

// A new choice: on the list (the gadget, or the pop-up's once built, which
// shows it through its notification), else kept, as the list would keep it.
void set_choice(SelectData *data, LONG choice)
{
    if (Object *list = choice_list(data)) {
        SetAttrs(list, MUIA_List_Active, choice, TAG_DONE);
        return;
    }
    // With 3 options, 0 to 2 are kept and anything else becomes -1, no choice.
    data->choice = choice >= 0 && size_t(choice) < data->state->options.size() ? choice : -1;
    show_choice(data);
}

// The positions chosen now, in list order.
std::vector<LONG> chosen(const SelectData *data)
{
    std::vector<LONG> positions;
    if (data->kind == 1) {
        LONG active = active_of(data);
        if (active >= 0)
            positions.push_back(active);
    } else if (data->kind == 2) {
        LONG pos = MUIV_List_NextSelected_Start;
        // The guard allows one call more than there are options, enough to reach the end mark, so
        // the loop stops even if the list never reports its end.
        for (size_t guard = 0; guard <= data->state->options.size(); ++guard) {
            // The list reads the previous position from pos and writes the next selected one back.
            DoMethod(data->gadget, MUIM_List_NextSelected, &pos);
            if (pos == MUIV_List_NextSelected_End)
                break;
            positions.push_back(pos);
        }
    }
    return positions;
}

void set_attributes(SelectData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_FormElement_Name:
            // A NULL name is ignored and the earlier one stays.
            if (tag->ti_Data)
                Layout_ReplaceString(&data->name, reinterpret_cast<const char *>(tag->ti_Data));
            break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_FormIndex: data->formIndex = LONG(tag->ti_Data); break;
        case MA_FormElement_Index: data->index = LONG(tag->ti_Data); break;
        case MA_Select_Size: data->size = LONG(tag->ti_Data); break;
        case MA_Select_Multiple: data->multiple = tag->ti_Data ? 1 : 0; break;
        default: break;
        }
    }
}

IPTR window_hook(Hook *hook, APTR object, APTR window)
{
    (void)hook;
    // Makes the opened list the default object of the pop-up's window, so it gets the key strokes
    // when no other object there is active.
    SetAttrs(static_cast<Object *>(window), MUIA_Window_DefaultObject, object, TAG_DONE);
    return 0;
}

LONG widest_text(Object *obj, const SelectState *state)
{
    LONG widest = 0;
    TextFont *font = _font(obj);
    // A RastPort of its own lets the texts be measured before the object has a window, and leaves
    // the font of any other RastPort alone.
    RastPort rp;
    InitRastPort(&rp);
    if (font)
        SetFont(&rp, font);
    // The array's closing NULL comes by here too and must be skipped.
    for (const char *text : state->texts)
        if (text)
            widest = std::max(widest, LONG(TextLength(&rp, text, ULONG(std::strlen(text)))));
    return widest;
}

// Puts the options' marks (or a remembered choice) on the built gadget.
void apply_marks(SelectData *data, const UBYTE *remembered, ULONG length)
{
    const std::vector<SelectOption> &options = data->state->options;
    for (size_t i = 0; i < options.size(); ++i) {
        // Without remembered marks the page's own count, as on building and on a form reset.
        // Remembered marks may be fewer than the options if the page has changed since; options
        // beyond their length count as off.
        bool on = remembered ? (i < length && remembered[i]) : options[i].selected;
        if (data->kind == 1) {
            // Each marked option replaces the one before, so the last mark wins when a page marks
            // several options of a pop-up.
            if (on)
                set_choice(data, LONG(i));
        } else if (data->multiple || !remembered) {
            // In a multiple list every entry is switched on or off, which also clears what the
            // user had selected. A single list only moves its active entry to a marked option.
            if (data->multiple)
                DoMethod(data->gadget, MUIM_List_Select, LONG(i), on ? MUIV_List_Select_On : MUIV_List_Select_Off, nullptr);
            else if (on)
                SetAttrs(data->gadget, MUIA_NoNotify, TRUE, MUIA_List_Active, LONG(i), TAG_DONE);
        } else if (on) {
            // MUIA_NoNotify keeps this from reaching the MM_Select_Changed notification, so
            // restoring a remembered choice does not run the page's onchange handler.
            SetAttrs(data->gadget, MUIA_NoNotify, TRUE, MUIA_List_Active, LONG(i), TAG_DONE);
        }
    }
}

// The pop-up's list, made when it first opens (or a caller asks for it):
// most pop-ups on a page are never opened.
Object *popup_list(Object *obj, SelectData *data)
{
    // Callers may ask at any time: the list is made once and returned from then on, and a select
    // that is no pop-up gets NULL.
    if (data->kind != 1 || data->popupList)
        return data->popupList;
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_SourceArray,
                                 data->state->texts.data(), TAG_DONE);
    Object *view = list ? MUI_NewObject("Listview.mui", MUIA_CycleChain, TRUE, MUIA_Listview_List, list, TAG_DONE)
                        : nullptr;
    if (!view) {
        MUI_DisposeObject(list);
        return nullptr;
    }
    // Hands the kept choice over to the new list. This comes before the notifications are added,
    // so building the list does not itself trigger them.
    if (data->choice >= 0)
        SetAttrs(view, MUIA_List_Active, data->choice, TAG_DONE);
    data->popupList = view;
    // From here the Popobject owns the view and disposes of it together with itself.
    SetAttrs(data->gadget, MUIA_Popobject_Object, view, TAG_DONE);
    // The text beside the button follows each move of the active entry, but no change is reported
    // to scripts yet.
    DoMethod(view, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, obj, 1, MM_Select_ShowChoice);
    // A double click settles the choice: this notification closes the pop-up as successful, and
    // the next one queues the change event.
    DoMethod(view, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, data->gadget, 2, MUIM_Popstring_Close, TRUE);
    DoMethod(view, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 1, MM_Select_Changed);
    return view;
}

Object *build_popup(Object *obj, SelectData *data, LONG widest, LONG last)
{
    SelectState *state = data->state;
    data->popupText = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_FixWidth, widest + 8,
                                    MUIA_Text_SetMin, FALSE, MUIA_Text_SetMax, FALSE, MUIA_Background, MUII_TextBack,
                                    MUIA_Text_Literal, TRUE, TAG_DONE);
    data->popupButton = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
    if (!data->popupText || !data->popupButton) {
        MUI_DisposeObject(data->popupText);
        MUI_DisposeObject(data->popupButton);
        data->popupText = data->popupButton = nullptr;
        return nullptr;
    }
    // Before the pop-up's own notification on the button, which opens it.
    DoMethod(data->popupButton, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_Select_BuildList);
    state->windowHook.h_Entry = window_hook;
    Object *popup = MUI_NewObject("Popobject.mui", MUIA_Popstring_Button, data->popupButton, MUIA_Popstring_String,
                                  data->popupText, MUIA_Popobject_WindowHook, &state->windowHook, TAG_DONE);
    if (!popup) {
        data->popupText = data->popupButton = nullptr;
        return nullptr;
    }
    SetAttrs(data->popupButton, MUIA_CycleChain, TRUE, TAG_DONE);
    // Has to come before set_choice: active_of consults data->choice only for kind 1, and with
    // kind 0 the text would stay empty.
    data->kind = 1;
    // With no option marked the first is chosen. A select without options turns the 0 into -1 and
    // shows no text.
    set_choice(data, last >= 0 ? last : 0);
    return popup;
}

Object *build_list(Object *obj, SelectData *data, LONG widest)
{
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_FixWidth, widest + 32,
                                 MUIA_List_SourceArray, data->state->texts.data(), TAG_DONE);
    Object *view = list ? MUI_NewObject("Listview.mui", MUIA_CycleChain, TRUE, MUIA_Listview_MultiSelect,
                                        data->multiple ? MUIV_Listview_MultiSelect_Shifted : MUIV_Listview_MultiSelect_None,
                                        MUIA_Listview_List, list, TAG_DONE)
                        : nullptr;
    if (!view) {
        MUI_DisposeObject(list);
        return nullptr;
    }
    // Both fields are needed by apply_marks just below, which picks its branch by kind and sends
    // the selections to data->gadget.
    data->kind = 2;
    data->gadget = view;
    apply_marks(data, nullptr, 0);
    // Added after the marks are set, so that only later moves of the active entry count as
    // changes.
    DoMethod(view, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, obj, 1, MM_Select_Changed);
    return view;
}

IPTR on_Finish(Object *obj, SelectData *data)
{
    // A second call finds the gadget built and leaves it alone.
    if (data->kind)
        return 0;
    SelectState *state = data->state;
    LONG last = -1;
    for (size_t i = 0; i < state->options.size(); ++i) {
        SelectOption &option = state->options[i];
        option.shown = option.text;
        if (std::strchr(state->at(option.text), escape)) {
            // The same length: an escape becomes a mark.
            size_t length = std::strlen(state->at(option.text));
            option.shown = ULONG(state->chars.size());
            // Grown before either pointer is taken, since resizing may move the characters. A text
            // of 3 bytes gets 4 here, with its terminator; the original stays as it was for
            // scripts and for sending the form.
            state->chars.resize(state->chars.size() + length + 1);
            GUI_StripEscapesInto(state->at(option.text), state->chars.data() + option.shown, ULONG(length + 1));
        }
        if (option.selected)
            last = LONG(i);
    }
    // Pointers are taken only now, after the loop above has added its last display text; any
    // earlier ones could point into memory that chars has left.
    state->texts.clear();
    state->texts.reserve(state->options.size() + 1);
    for (const SelectOption &option : state->options)
        state->texts.push_back(state->at(option.shown));
    state->texts.push_back(nullptr);
    LONG widest = widest_text(obj, state);
    // Kept aside because build_list overwrites data->gadget while the rectangle is still the
    // group's child.
    Object *placeholder = data->gadget;
    // A size above 1 or a multiple choice needs an open list; anything else becomes a pop-up.
    Object *gadget = (data->size > 1 || data->multiple) ? build_list(obj, data, widest)
                                                        : build_popup(obj, data, widest, last);
    if (!gadget) {
        // The rectangle remains the child, and kind 0 makes collecting, remembering and resetting
        // skip this select.
        data->gadget = placeholder;
        data->kind = 0;
        return 0;
    }
    ULONG length = 0;
    // A choice remembered for this page, form and element overrides the marks of the page. It is
    // applied after the build, as apply_marks needs kind and, for a list, the gadget.
    if (auto remembered = static_cast<const UBYTE *>(
            FormMemory_Lookup(FormElement_PageURL(data->doc), ULONG(data->index), ULONG(data->formIndex), &length)))
        apply_marks(data, remembered, length);
    // The bracket makes the group lay itself out once for both steps. OM_REMMEMBER only detaches
    // the rectangle, so it has to be disposed of separately afterwards.
    DoMethod(obj, MUIM_Group_InitChange);
    DoMethod(obj, OM_REMMEMBER, placeholder);
    DoMethod(obj, OM_ADDMEMBER, gadget);
    DoMethod(obj, MUIM_Group_ExitChange);
    MUI_DisposeObject(placeholder);
    // For a pop-up this is the first time the field holds the Popobject, which popup_list later
    // needs to attach the list.
    data->gadget = gadget;
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    Object *placeholder = MUI_NewObject("Rectangle.mui", TAG_DONE);
    if (!placeholder)
        return 0;
    // Puts the placeholder in front of the caller's tags; TAG_MORE continues with the original
    // list without copying it.
    TagItem tags[] = {
        {MUIA_Group_Child, reinterpret_cast<IPTR>(placeholder)},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    SelectData *data = data_of(cl, obj);
    data->gadget = placeholder;
    data->state = new (std::nothrow) SelectState();
    if (!data->state) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    SelectData *data = data_of(cl, obj);
    MethodQueue_Forget(obj);
    Layout_FreeString(&data->name);
    SelectState *state = data->state;
    // The collector frees them once no script holds them.
    for (SelectOption &option : state->options)
        JSGC_RemoveRoot(option.script);
    // The values are read from the list's nodes, so their roots go before the list is freed. The
    // walk ends at the list's tail, whose successor is NULL.
    for (MinNode *n = state->properties.list.mlh_Head; n->mln_Succ; n = n->mln_Succ)
        JSGC_RemoveRoot(reinterpret_cast<JSPropertyNode *>(n)->value);
    JS_FreePropertyList(&state->properties);
    IPTR done = DoSuperMethodA(cl, obj, msg);
    delete state;  // after the gadget, whose list still points into it
    return done;
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    SelectData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("Select"); return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_FormElement_Value: *store = 0; return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The option a digit name stands for (0 <= n < count), or -1.
LONG option_number(const SelectData *data, const char *name)
{
    // At most 9 digits are accepted, so the number always fits a LONG: 999999999 is the largest
    // that strtol can see here.
    if (!name || !*name || !JS_IsIndexName(name) || std::strlen(name) > 9)
        return -1;
    LONG n = LONG(std::strtol(name, nullptr, 10));
    // With 3 options, "2" gives 2 and "3" gives -1, which lets the name be looked up as an
    // ordinary property.
    return size_t(n) < data->state->options.size() ? n : -1;
}

// The option's script object, made on first need and kept with the option.
JSObject *option_object(Object *obj, SelectData *data, LONG n)
{
    SelectOption &option = data->state->options[size_t(n)];
    if (!option.script && JSOption_GetClass()) {
        const SelectState *state = data->state;
        option.script = JS_NewObjectTags(JSOption_GetClass(), MA_JsOption_Text, state->at(option.text), MA_JsOption_Value,
                                         option.hasValue ? state->at(option.value) : nullptr, MA_JsOption_Selected,
                                         option.selected ? 1 : 0, MA_JsOption_Owner, obj, MA_JsOption_Index, n, TAG_DONE);
        // The record is ordinary memory that the collector does not search, so without a root the
        // object could be freed while the option still points to it.
        JSGC_AddRoot(option.script);
    }
    return option.script;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    SelectData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(select_properties, msg->name);
    if (!row) {
        // Names are tried in a fixed order: the table, then option numbers, then properties set by
        // scripts, and last the superclass.
        LONG n = option_number(data, msg->name);
        JSObject *option = n >= 0 ? option_object(obj, data, n) : nullptr;
        if (!option) {
            JSPropertyNode *node = JS_FindProperty(&data->state->properties, msg->name);
            if (!node)
                return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
            option = node->value;
        }
        JSReply_Object(msg->reply, option);
        return 1;
    }
    switch (row->id) {
    case FORM_MEMBER_NAME: JSReply_String(msg->reply, data->name ? data->name : ""); return 1;
    case FORM_MEMBER_TYPE: JSReply_String(msg->reply, data->multiple ? "select-multiple" : "select-one"); return 1;
    // The select answers as its own options array, so options[2] and options.length come back to
    // this same method.
    case FORM_MEMBER_OPTIONS: JSReply_Object(msg->reply, static_cast<JSObject *>(obj)); return 1;
    case FORM_MEMBER_FORM: JSReply_Object(msg->reply, static_cast<JSObject *>(data->form)); return 1;
    case FORM_MEMBER_SELECTEDINDEX: JSReply_Integer(msg->reply, active_of(data)); return 1;
    case FORM_MEMBER_LENGTH: JSReply_Integer(msg->reply, LONG(data->state->options.size())); return 1;
    default: JSReply_Method(msg->reply, -row->id); return 1;
    }
}

// A name outside the table given an object (options[n] = new Option(...)):
// kept as the script's own; the list on the page does not change.
IPTR set_own_property(SelectData *data, MP_JsSetProperty *msg)
{
    // Only objects are kept, and the number of an existing option is refused: with 3 options,
    // options[3] = new Option(...) is stored while the same for options[2] returns 0.
    if (msg->type != JSVALUE_OBJECT || !msg->value || option_number(data, msg->name) >= 0)
        return 0;
    JSObject *value = *static_cast<JSObject *const *>(msg->value);
    JSPropertyNode *old = JS_FindProperty(&data->state->properties, msg->name);
    // Read before JS_SetProperty, which may overwrite the value in the node.
    JSObject *replaced = old ? old->value : nullptr;
    if (!JS_SetProperty(&data->state->properties, msg->name, value))
        return 0;
    // The old root is removed only after the new value is stored, so a failure leaves the old
    // property rooted. Setting the same object again removes one root and adds one, and the object
    // stays rooted.
    JSGC_RemoveRoot(replaced);
    JSGC_AddRoot(value);
    return 1;
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    SelectData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(select_properties, msg->name);
    if (!row)
        return set_own_property(data, msg);
    switch (row->id) {
    case FORM_MEMBER_ONBLUR: return FormElement_HandlerOf(msg->value, msg->type, &data->onBlur);
    case FORM_MEMBER_ONFOCUS: return FormElement_HandlerOf(msg->value, msg->type, &data->onFocus);
    case FORM_MEMBER_ONCHANGE: return FormElement_HandlerOf(msg->value, msg->type, &data->onChange);
    case FORM_MEMBER_SELECTEDINDEX: {
        if (msg->type != JSVALUE_NUMBER || !msg->value || !data->kind)
            return 0;
        double number = 0;
        // Copied bytewise, so the value need not be aligned for a double.
        std::memcpy(&number, msg->value, sizeof number);
        set_choice(data, LONG(number));
        return 1;
    }
    default: return 0;
    }
}

IPTR on_CollectValue(Object *obj, SelectData *data, MP_Form_Element *msg)
{
    // The request names the form being sent. Selects of another form or of none, disabled ones and
    // those without a gadget add nothing.
    if (!data->form || msg->form != data->form || FormElement_Disabled(obj) || !data->kind)
        return 0;
    for (LONG pos : chosen(data)) {
        if (pos < 0 || size_t(pos) >= data->state->options.size())
            continue;
        const SelectOption &option = data->state->options[size_t(pos)];
        // One field for each chosen option, so a multiple select can send its name several times.
        // An option without a value sends its text: "Red" goes out as "Red".
        DoMethod(data->form, MM_Form_AddField, data->name, data->state->at(option.hasValue ? option.value : option.text),
                 -1, 0);
    }
    return 0;
}

IPTR on_RememberValue(SelectData *data)
{
    if (!data->kind)
        return 0;
    // One byte per option in list order, the form in which apply_marks reads them back: the second
    // and fourth of 4 chosen give 0 1 0 1.
    std::vector<UBYTE> marks(data->state->options.size(), 0);
    for (LONG pos : chosen(data))
        if (pos >= 0 && size_t(pos) < marks.size())
            marks[size_t(pos)] = 1;
    FormMemory_Store(FormElement_PageURL(data->doc), ULONG(data->index), ULONG(data->formIndex), marks.data(),
                     LONG(marks.size()));
    return 0;
}

// The offset of a terminated copy of text in the state's characters.
ULONG append(SelectState *state, const char *text)
{
    // Taken before the text is added, so it is where the copy starts: with 5 bytes present, "ab"
    // gets offset 5 and the total becomes 8.
    auto offset = ULONG(state->chars.size());
    state->chars.append(text ? text : "");
    state->chars.push_back('\0');
    return offset;
}

IPTR on_AddOption(SelectData *data, MP_Select_AddOption *msg)
{
    // Once the gadget is built, more characters could move chars and leave the list's text
    // pointers dangling.
    if (data->kind)
        return 0;
    SelectState *state = data->state;
    SelectOption option{0, 0, 0, msg->value != nullptr, msg->selected != 0, nullptr};
    option.text = append(state, msg->text);
    // Without a value both offsets name the same copy, and no second one is stored.
    option.value = msg->value ? append(state, msg->value) : option.text;
    state->options.push_back(option);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // During OM_NEW obj is not an instance yet, so this pointer means nothing there; on_New works
    // out its own after the superclass has made the object.
    SelectData *data = data_of(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET:
        set_attributes(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_GoInactive:
    case MUIM_GoActive: return FormElement_Focus(cl, obj, msg, data->doc, data->onFocus, data->onBlur);
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty:
        // Only says that the option or property exists; the option's script object is not made
        // until the property is read.
        if (option_number(data, reinterpret_cast<MP_JsFindProperty *>(msg)->name) >= 0 ||
            JS_FindProperty(&data->state->properties, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return JSVALUE_OBJECT;
        return FormElement_FindProperty(cl, obj, msg, select_properties);
    case MM_JsListProperties: {
        IPTR done = FormElement_ListProperties(cl, obj, msg, select_properties);
        JS_EnumerateList(reinterpret_cast<MP_JsListProperties *>(msg)->names, &data->state->properties);
        return done;
    }
    case MM_JsCallMethod: {
        auto *call = reinterpret_cast<MP_JsCallMethod *>(msg);
        if (call->member != IPTR(FORM_MEMBER_FOCUS) && call->member != IPTR(FORM_MEMBER_BLUR))
            return 0;
        FormElement_QueueFocus(obj, call->member == IPTR(FORM_MEMBER_FOCUS));
        return 1;
    }
    case MM_FormElement_Redraw: MUI_Redraw(obj, MADF_DRAWOBJECT); return 0;
    case MM_Layout_MinMax: return reinterpret_cast<IPTR>(FormElement_MinMax(obj, &data->box, false));
    case MM_Layout_Place: return reinterpret_cast<IPTR>(FormElement_Place(&data->box));
    case MM_Form_ResetElement:
        // A reset names its form, and selects of other forms ignore it. The NULL marks make
        // apply_marks go back to those of the page.
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form && data->kind) {
            apply_marks(data, nullptr, 0);
            show_choice(data);
        }
        return 0;
    case MM_Form_RememberValue: return on_RememberValue(data);
    case MM_Form_CollectValue: return on_CollectValue(obj, data, reinterpret_cast<MP_Form_Element *>(msg));
    case MM_Select_AddOption: return on_AddOption(data, reinterpret_cast<MP_Select_AddOption *>(msg));
    case MM_Select_Finish: return on_Finish(obj, data);
    case MM_Select_ShowChoice: show_choice(data); return 0;
    // Sent when the pop-up button is released, ahead of the Popobject's own reaction, so the list
    // is in place when the window opens.
    case MM_Select_BuildList: popup_list(obj, data); return 0;
    case MM_Select_Changed: FormElement_QueueEvent(data->doc, FORM_EVENT_CHANGE, data->onChange, obj); return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL SelectClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(SelectData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void SelectClass_Delete()
{
    // A class that could not be deleted keeps its pointer, so SelectClass_Create does not make a
    // second one beside it.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *SelectClass_Get() { return g_class; }

LONG Select_Kind(Object *select)
{
    // Any object may be passed in: one of another class, or NULL, gives 0, the same answer as a
    // select that is not finished.
    if (!g_class || !select || OCLASS(select) != g_class->mcc_Class)
        return 0;
    return data_of(g_class->mcc_Class, select)->kind;
}

Object *Select_ListView(Object *select)
{
    if (!Select_Kind(select))
        return nullptr;
    SelectData *data = data_of(g_class->mcc_Class, select);
    // Asking for a pop-up's list builds it even if the user never opened it; the result is NULL if
    // that fails.
    return data->kind == 1 ? popup_list(select, data) : choice_list(data);
}
