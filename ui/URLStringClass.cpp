// The location field: a text field that completes URLs, takes dropped
// links and names itself in its label.

#include "ui/URLStringClass.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "net/URLHistory.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Extends a text field with completion while typing, links dropped on it, and a label that tells
// whether the field is active. After a typed character on_Typed passes the contents to
// URLString_Complete, which either adds a scheme or looks for a URL in the history, and writes a
// result back with the added tail marked. on_DeleteBack looks at that mark. A drop puts the link's
// URL into the field and, script URLs aside, acknowledges it like an entered one. The label is
// only referred to, while the drag title is the object's own copy.
struct URLStringData {
    Object *label;           // the TextLabelClass label, or NULL
    std::string *dragTitle;  // MA_Drag_Title
};

// The longest text that completion works on; with "http://" in front it
// still fits the field.
constexpr size_t COMPLETION_TEXT = 243;

MUI_CustomClass *g_class = nullptr;

URLStringData *data_of(IClass *cl, Object *obj) { return static_cast<URLStringData *>(INST_DATA(cl, obj)); }

// The pointer is the field's own, not a copy, and NULL becomes an empty string, so callers need no
// test.
CONST_STRPTR contents_of(Object *obj)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, MUIA_String_Contents));
    return text ? text : "";
}

// Letters followed by ":".
bool has_scheme(const char *text)
{
    size_t i = 0;
    while (std::isalpha(static_cast<unsigned char>(text[i])))
        ++i;
    return i > 0 && text[i] == ':';
}

void fill(URLStringCompletion &out, const std::string &text, size_t start, size_t end)
{
    // Cuts the text to the room in out.text and pulls the marks back to the cut, so they never
    // point past the end.
    out.changed = true;
    const size_t length = std::min(text.size(), sizeof out.text - 1);
    std::memcpy(out.text, text.data(), length);
    out.text[length] = 0;
    out.markStart = ULONG(std::min(start, length));
    out.markEnd = ULONG(std::min(end, length));
}

void take_tags(URLStringData *data, const TagItem *tags)
{
    if (TagItem *tag = FindTagItem(MA_URLString_Label, tags))
        data->label = reinterpret_cast<Object *>(tag->ti_Data);
    // The title is copied, but the label above is only remembered and must stay alive while it is
    // set here.
    if (TagItem *tag = FindTagItem(MA_Drag_Title, tags))
        data->dragTitle->assign(tag->ti_Data ? reinterpret_cast<CONST_STRPTR>(tag->ti_Data) : "");
}

void show_label(IClass *cl, Object *obj, ULONG text)
{
    // The label does not copy its text, so it is given a catalogue string, not a temporary one.
    if (Object *label = data_of(cl, obj)->label)
        SetAttrs(label, MA_TextLabel_Text, CatalogStrings[text], TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *title = new (std::nothrow) std::string();
    if (!title)
        return 0;
    TagItem tags[] = {{MUIA_Frame, MUIV_Frame_String},
                      {MUIA_String_MaxLen, URLSTRING_MAXLEN},
                      {MUIA_Draggable, TRUE},
                      {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj) {
        delete title;
        return 0;
    }
    // The fields are set before take_tags runs, because it assigns through dragTitle.
    URLStringData *data = data_of(cl, obj);
    *data = {nullptr, title};
    take_tags(data, msg->ops_AttrList);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    delete data_of(cl, obj)->dragTitle;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    take_tags(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    switch (msg->opg_AttrID) {
    case MA_Drag_URL: *msg->opg_Storage = IPTR(contents_of(obj)); return TRUE;
    case MA_Drag_Title: *msg->opg_Storage = IPTR(data_of(cl, obj)->dragTitle->c_str()); return TRUE;
    case MA_URLString_Label: *msg->opg_Storage = IPTR(data_of(cl, obj)->label); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_DragQuery(Object *obj, const MUIP_DragQuery *msg)
{
    // Another object that answers MA_Drag_URL with a nonzero value is accepted, the toolbar logo
    // among them; the field refuses itself.
    if (!msg->obj || msg->obj == obj || !GUI_GetAttr(msg->obj, MA_Drag_URL))
        return MUIV_DragQuery_Refuse;
    return MUIV_DragQuery_Accept;
}

IPTR on_GoInactive(IClass *cl, Object *obj, Msg msg)
{
    show_label(cl, obj, MSG_LOCATION);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_GoActive(IClass *cl, Object *obj, Msg msg)
{
    show_label(cl, obj, MSG_GOTO);
    return DoSuperMethodA(cl, obj, msg);
}

// A dropped link goes where a typed one would; a script URL from a drop
// only shows, since a page's link must not run script in this window.
IPTR on_DragDrop(Object *obj, const MUIP_DragDrop *msg)
{
    auto url = reinterpret_cast<CONST_STRPTR>(msg->obj ? GUI_GetAttr(msg->obj, MA_Drag_URL) : 0);
    if (!url)
        return 0;
    const std::string copy = url;  // the source may change when the field does
    SetAttrs(obj, MUIA_String_Contents, copy.c_str(), TAG_DONE);
    if (strncasecmp(copy.c_str(), "javascript:", 11) != 0)
        SetAttrs(obj, MUIA_String_Acknowledge, contents_of(obj), TAG_DONE);
    return 0;
}

// Backspace over a completion takes the marked part and the character the
// user meant.
IPTR on_DeleteBack(IClass *cl, Object *obj, Msg msg)
{
    // Read before the first superclass call, which removes the mark. Equal positions mean that
    // nothing is marked, and one call is enough.
    const bool marked = GUI_GetAttr(obj, MUIA_Inkline_MarkStart) != GUI_GetAttr(obj, MUIA_Inkline_MarkEnd);
    DoSuperMethodA(cl, obj, msg);
    return marked ? DoSuperMethodA(cl, obj, msg) : 0;
}

IPTR on_Typed(IClass *cl, Object *obj, Msg msg)
{
    const IPTR result = DoSuperMethodA(cl, obj, msg);
    // Character 13 is the Return key; completing then would change a text that was just entered.
    if (reinterpret_cast<IPTR *>(msg)[1] == 13)
        return result;
    const URLStringCompletion completion = URLString_Complete(contents_of(obj));
    // The mark is set backwards, its start at the far end and its end at the cursor. With 13
    // characters typed and a URL of 23 found, markStart is 13 and markEnd 23: the cursor stays at
    // 13 and the ten characters after it are marked. MUIA_NoNotify keeps the change from setting
    // off notifications.
    if (completion.changed)
        SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Inkline_Contents, completion.text, MUIA_Inkline_Cursor,
                 completion.markStart, MUIA_Inkline_MarkEnd, completion.markStart, MUIA_Inkline_MarkStart,
                 completion.markEnd, TAG_DONE);
    return result;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_DragQuery: return on_DragQuery(obj, reinterpret_cast<MUIP_DragQuery *>(msg));
    case MUIM_GoInactive: return on_GoInactive(cl, obj, msg);
    case MUIM_GoActive: return on_GoActive(cl, obj, msg);
    case MUIM_DragDrop: return on_DragDrop(obj, reinterpret_cast<MUIP_DragDrop *>(msg));
    case MUIM_Inkline_DeleteBack: return on_DeleteBack(cl, obj, msg);
    case MUIM_Inkline_Typed: return on_Typed(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL URLString_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Inkline.mcc", nullptr, sizeof(URLStringData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void URLString_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *URLString_GetClass() { return g_class; }

URLStringCompletion URLString_Complete(CONST_STRPTR contents)
{
    URLStringCompletion out = {};
    // Nothing is completed before the text has a dot, so a single word stays as typed.
    if (!contents || !std::strchr(contents, '.'))
        return out;
    while (*contents == ' ' || *contents == '\t')
        ++contents;
    const std::string typed(contents, std::min(std::strlen(contents), COMPLETION_TEXT));
    if (!has_scheme(typed.c_str())) {
        const std::string text = (typed.compare(0, 4, "ftp.") == 0 ? "ftp://" : "http://") + typed;
        fill(out, text, text.size(), text.size());
        return out;
    }
    // The part past the typed text becomes the mark. fill copies the found URL, so the history's
    // pointer is not kept.
    if (CONST_STRPTR url = URLHistory_Complete(typed.c_str()))
        fill(out, url, typed.size(), std::strlen(url));
    return out;
}
