// The form element: collects its controls' values and submits them.

#include "document/FormClass.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "net/PostData.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// One collected field.
struct FormField {
    std::string name;
    // The raw value as the control gave it; for a file, its whole contents, zero bytes included.
    // Encoding waits until the body is built.
    std::string value;
    bool file;
    std::string fileName;
};

// The form's state, and the meeting point of a submit: on_Submit points `fields` at a local list
// and sends MM_Form_CollectValue through the page, and the controls answer with messages that fill
// the list or set `secret` and `stopped`. The texts are owned here; the document is only borrowed.
struct FormData {
    LayoutBox box;  // stays zero: the form takes no room
    HTMLDoc *doc;
    char *action;
    char *target;
    char *scriptName;
    UWORD methodGet;
    UWORD multipart;
    std::vector<FormField> *fields;  // while a submit collects, else NULL
    BOOL secret;                     // a password field was collected
    BOOL stopped;                    // a control could not give its value
    // Held by pointer because no constructor runs on instance data. Made with the first radio and
    // deleted in on_Dispose; names are added but not taken out again.
    std::unordered_set<std::string> *radioNames;  // of the radios made so far, lower case; NULL: none
    BOOL radioNamesLost;                           // a name could not be noted: answer every radio
};

// These numbers join the rows of the table to the cases of the property methods; the last two also
// arrive as the member in on_CallMethod.
constexpr LONG member_action = 211;
constexpr LONG member_elements = 212;
constexpr LONG member_target = 213;
constexpr LONG member_method = 214;
constexpr LONG member_encoding = 215;
constexpr LONG member_submit = 239;
constexpr LONG member_reset = 240;

const JSPropDesc form_properties[] = {
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},   {"action", JSVALUE_STRING, member_action},
    {"encoding", JSVALUE_STRING, member_encoding}, {"method", JSVALUE_STRING, member_method},
    {"target", JSVALUE_STRING, member_target},     {"elements", JSVALUE_OBJECT, member_elements},
    {"submit", JSVALUE_FUNCTION, member_submit},   {"reset", JSVALUE_FUNCTION, member_reset},
    {"length", JSVALUE_NUMBER, FORM_MEMBER_LENGTH}, {nullptr, 0, 0},
};

MUI_CustomClass *g_class = nullptr;
// While this is NULL, forms are sent without a question.
FormConfirmHook g_confirm = nullptr;

constexpr ULONG script_object_flag = 0x80;

FormData *data_of(IClass *cl, Object *obj) { return static_cast<FormData *>(INST_DATA(cl, obj)); }

void set_attributes(FormData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Form_Action: Layout_ReplaceString(&data->action, text); break;
        case MA_Form_Target: Layout_ReplaceString(&data->target, text); break;
        // Only the low 16 bits count, so a value of 0x10000 would read as FALSE.
        case MA_Form_Multipart: data->multipart = UWORD(tag->ti_Data & 0xFFFF); break;
        case MA_Form_MethodGet: data->methodGet = UWORD(tag->ti_Data & 0xFFFF); break;
        case MA_JsName: Layout_ReplaceString(&data->scriptName, text); break;
        default: break;
        }
    }
}

// Line breaks of a text value as CR LF (a lone CR or LF, or a pair).
std::string crlf_lines(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // The LF of a pair is skipped so that it does not make a second break: "a\r\nb" keeps
            // one, while "a\n\rb" gets two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// URL-encoded: every line break as one %0D%0A.
std::string form_encode(const std::string &text)
{
    // Pairs and lone CRs first become a single LF, so the encoder meets just one kind of break.
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return URL_FormEncode(lines.c_str());
}

// A part header's quoted text: '"', CR and LF cannot end it.
std::string header_quoted(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"': out += "%22"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

// Fields named x and y with the values 1 and 2 give "x=1&y=2". Files have no place in this form
// and are passed over.
std::string urlencoded_body(const std::vector<FormField> &fields)
{
    std::string body;
    for (const FormField &field : fields) {
        if (field.file)
            continue;
        // Testing the body rather than the position keeps a skipped file at the front from leaving
        // a stray '&'.
        if (!body.empty())
            body += '&';
        // An ISINDEX field sends its bare value, without a name or '='.
        if (field.name != FORM_ISINDEX_NAME)
            body += form_encode(field.name) + '=';
        body += form_encode(field.value);
    }
    return body;
}

std::string multipart_body(const std::vector<FormField> &fields)
{
    std::string boundary = FORM_MULTIPART_BOUNDARY;
    // A boundary found inside a value would end that part early. If a value contains the plain
    // boundary, "-1" is appended and all values are searched again, then "-2", and so on. The loop
    // ends because finite values cannot contain every number.
    for (unsigned round = 1;; ++round) {
        bool clash = false;
        for (const FormField &field : fields)
            if (field.value.find(boundary) != std::string::npos) {
                clash = true;
                break;
            }
        if (!clash)
            break;
        boundary = std::string(FORM_MULTIPART_BOUNDARY) + "-" + std::to_string(round);
    }
    std::string body;
    for (const FormField &field : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + header_quoted(field.name) + '"';
        if (field.file) {
            body += "; filename=\"" + header_quoted(field.fileName) +
                    "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
            // File bytes go in untouched; changing line breaks, as for text values, would damage
            // binary data.
            body += field.value;
        } else {
            body += "\r\n\r\n" + crlf_lines(field.value);
        }
        body += "\r\n";
    }
    // The closing "--" marks the end of the body. A form without fields sends this line alone.
    body += "--" + boundary + "--\r\n";
    return body;
}

bool starts_with_nocase(const char *text, const char *prefix)
{
    return text && Strnicmp(text, prefix, LONG(std::strlen(prefix))) == 0;
}

// Hands a URL to the browser object together with the form's target and the page's base URL as
// referrer. After the message the three copies are no longer freed here; if it cannot be sent, all
// of them are.
void send_goto(FormData *data, const std::string &url, IPTR flags)
{
    Object *browser = FormElement_Browser(data->doc);
    const char *referrer = data->doc ? data->doc->baseURL : nullptr;
    char *urlCopy = Layout_CopyString(url.c_str());
    char *referrerCopy = Layout_CopyString(referrer);
    char *targetCopy = Layout_CopyString(data->target);
    // A missing referrer or target copy counts as a failure only if there was a text to copy.
    if (browser && urlCopy && (referrerCopy || !referrer) && (targetCopy || !data->target)) {
        DoMethod(browser, MM_Browser_GotoURL, urlCopy, referrerCopy, targetCopy, flags);
        return;
    }
    FreeVec(urlCopy);
    FreeVec(referrerCopy);
    FreeVec(targetCopy);
}

// The order matters: resolve the action, collect, give up if a control stopped it, ask the user,
// then build the URL or body. Nothing is stored or sent before the last step, so each early return
// simply drops the submit.
IPTR on_Submit(Object *obj, FormData *data)
{
    const char *action = data->action ? data->action : "";
    // A script action is passed on as written: it is not joined to the base, no fields are
    // collected and no question is asked.
    if (starts_with_nocase(action, "javascript:")) {
        send_goto(data, action, FORM_GOTOURL_FLAGS);
        return 0;
    }
    const char *base = data->doc ? data->doc->baseURL : nullptr;
    std::string resolved = URL_Join(base, action);
    if (resolved.empty())
        return 0;
    // The fragment is set aside and put back at the very end: "a/b#c" with x=1 becomes
    // "a/b?x=1#c". Otherwise the query would land behind the '#' and be part of the fragment.
    std::string fragment;
    size_t hash = resolved.find('#');
    if (hash != std::string::npos) {
        fragment = resolved.substr(hash);
        resolved.erase(hash);
    }

    std::vector<FormField> fields;
    // The local list is enough because the controls answer before DoMethod returns. The pointer is
    // cleared right after, so a later MM_Form_AddField finds no list and is ignored.
    data->fields = &fields;
    // A previous submit may have left either flag set.
    data->secret = data->stopped = FALSE;
    if (data->doc && data->doc->body)
        DoMethod(data->doc->body, MM_Form_CollectValue, obj);
    data->fields = nullptr;
    if (data->stopped)
        return 0;

    // Asked after collecting, so nobody has to confirm a submit that a control has already
    // stopped.
    bool mailto = starts_with_nocase(resolved.c_str(), "mailto:");
    // The colon is part of the comparison, so "https:" does not count as plain.
    bool plain = starts_with_nocase(resolved.c_str(), "http:");
    if (g_confirm && ((mailto && Prefs_GetInt(PREF_SECURITY_ASKMAILTOFORM, 1)) ||
                      (plain && Prefs_GetInt(PREF_SECURITY_WARNINSECUREFORM, 1))))
        if (!g_confirm(resolved.c_str(), mailto ? TRUE : FALSE))
            return 0;

    IPTR flags = FORM_GOTOURL_FLAGS | GOTOURL_FORM;
    std::string url;
    // A multipart form always goes out as a stored body, even when its method is GET, since its
    // parts do not fit in a query.
    if (data->methodGet && !data->multipart) {
        url = resolved + '?' + urlencoded_body(fields);
        // Only needed here, where the collected values, a password among them, stand in the URL
        // itself.
        if (data->secret)
            flags |= GOTOURL_SECRET;
    } else {
        std::string body = data->multipart ? multipart_body(fields) : urlencoded_body(fields);
        // The body is kept apart and the URL carries just its number. Number 0 means it could not
        // be stored, and the submit is dropped.
        ULONG number = PostData_Store(body.data(), LONG(body.size()), data->multipart ? TRUE : FALSE);
        if (!number)
            return 0;
        url = PostData_MarkerURL(resolved.c_str(), number);
    }
    send_goto(data, url + fragment, flags);
    return 0;
}

IPTR on_AddField(FormData *data, MP_Form_AddField *msg)
{
    // Outside a submit there is no list, so the field is dropped.
    if (!data->fields || !msg->name || !msg->value)
        return 0;
    // FileFieldClass makes the same test before it reads; this one holds for any sender.
    if (msg->fileName && !data->multipart)
        return 0;
    auto bytes = static_cast<const char *>(msg->value);
    // A negative length means text ending in a zero byte; otherwise exactly that many bytes are
    // copied, and 0 gives an empty value. The sender may free its buffer on return.
    size_t length = msg->length < 0 ? std::strlen(bytes) : size_t(msg->length);
    data->fields->push_back(
        {msg->name, std::string(bytes, length), msg->fileName != nullptr, msg->fileName ? msg->fileName : ""});
    return 0;
}

// The form holds no values itself: each control compares the form in the message with its own and
// restores its default.
IPTR on_DoReset(Object *obj, FormData *data)
{
    if (data->doc && data->doc->body)
        DoMethod(data->doc->body, MM_Form_ResetElement, obj);
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    // The area data exists only once the superclass has made the object.
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    FormData *data = data_of(cl, obj);
    // Submits and resets are queued with this object as their target, so they must go before it
    // does.
    MethodQueue_Forget(obj);
    for (char **field : {&data->action, &data->target, &data->scriptName})
        Layout_FreeString(field);
    // The set needs its destructor run, which freeing the instance data would not do.
    delete data->radioNames;
    data->radioNames = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The texts are lent and may be NULL. A later set, or a script that assigns action or target,
// replaces them, so callers should not keep the pointers.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    FormData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Form_Action: *store = reinterpret_cast<IPTR>(data->action); return TRUE;
    case MA_Form_Target: *store = reinterpret_cast<IPTR>(data->target); return TRUE;
    case MA_Form_MethodGet: *store = data->methodGet; return TRUE;
    case MA_Form_Multipart: *store = data->multipart; return TRUE;
    case MA_JsName: *store = reinterpret_cast<IPTR>(data->scriptName); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("Form"); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The scriptable controls of the form, in page order (file fields are not
// scriptable).
std::vector<Object *> controls_of(Object *form, FormData *data)
{
    // Built anew by walking the page on every call, so it follows changes to the page, but each
    // look-up by number or name costs a full walk.
    std::vector<Object *> controls;
    if (!data->doc)
        return controls;
    FormElement_Walk(data->doc->body, [&](Object *child) {
        IPTR className = 0;
        if (FormElement_FormOf(child) == form && GetAttr(MA_JsClassName, child, &className) && className)
            controls.push_back(child);
        return true;
    });
    return controls;
}

// The form's own properties win over its controls: a control named "action" is not reached by that
// name, only by its number. What neither gives goes to the superclass.
IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    FormData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(form_properties, msg->name);
    if (row) {
        switch (row->id) {
        case FORM_MEMBER_NAME: JSReply_String(msg->reply, data->scriptName ? data->scriptName : ""); return 1;
        case member_action: JSReply_String(msg->reply, data->action ? data->action : ""); return 1;
        case member_target: JSReply_String(msg->reply, data->target ? data->target : ""); return 1;
        case member_encoding:
            JSReply_String(msg->reply,
                           data->multipart ? "multipart/form-data" : "application/x-www-form-urlencoded");
            return 1;
        case member_method: JSReply_String(msg->reply, data->methodGet ? "GET" : "POST"); return 1;
        // The form doubles as its own elements list, so form.elements[0] and form[0] take the same
        // path.
        case member_elements: JSReply_Object(msg->reply, static_cast<JSObject *>(obj)); return 1;
        case FORM_MEMBER_LENGTH: JSReply_Integer(msg->reply, LONG(controls_of(obj, data).size())); return 1;
        // Only submit and reset get here. The negative number goes into the reply, while
        // on_CallMethod compares with the positive one.
        default: JSReply_Method(msg->reply, -row->id); return 1;
        }
    }
    // The controls by number, then by name (the first of that name).
    std::vector<Object *> controls = controls_of(obj, data);
    // A number out of range is still tried as a name: with 3 controls, "5" can find a control
    // named "5".
    if (JS_IsIndexName(msg->name)) {
        LONG index = JS_ElementIndex(msg->name);
        if (index >= 0 && size_t(index) < controls.size()) {
            JSReply_Object(msg->reply, static_cast<JSObject *>(controls[size_t(index)]));
            return 1;
        }
    }
    for (Object *control : controls) {
        IPTR name = 0;
        // The comparison heeds case, unlike that of the radio names below.
        if (GetAttr(MA_JsName, control, &name) && name && std::strcmp(reinterpret_cast<const char *>(name), msg->name) == 0) {
            JSReply_Object(msg->reply, static_cast<JSObject *>(control));
            return 1;
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    FormData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(form_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // The other properties of the table are read-only: the assignment ends here and does not reach
    // the superclass.
    if (row->id != member_action && row->id != member_target)
        return 0;
    if (msg->type != JSVALUE_STRING)
        return 0;
    // Copied before the old text is freed, so a failed copy leaves the property as it was.
    char *copy = FormElement_CopyScriptText(msg->value, msg->length);
    if (!copy)
        return 0;
    char **field = row->id == member_action ? &data->action : &data->target;
    FreeVec(*field);
    *field = copy;
    return 1;
}

IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    // Queued rather than run at once, so the script gets its answer before the form collects or
    // resets. The count is the number of values after it: the method ID and one argument for a
    // submit, the ID alone for a reset.
    if (msg->member == IPTR(member_submit))
        MethodQueue_Push(obj, 2, MM_Form_Submit, 0);
    else if (msg->member == IPTR(member_reset))
        MethodQueue_Push(obj, 1, MM_Form_DoReset);
    else
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    JSReply_Boolean(msg->reply, 1);
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    // Not passed on to the superclass, so nothing is painted for an object that takes no room.
    case MUIM_Draw: return 0;
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return FormElement_FindProperty(cl, obj, msg, form_properties);
    case MM_JsListProperties: return FormElement_ListProperties(cl, obj, msg, form_properties);
    case MM_JsFindByName: return Layout_JsFindSelf(obj, MM_JsFindByName, reinterpret_cast<MP_JsFind *>(msg)->text);
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    // Measuring and placing both answer with the same zero box.
    case MM_Layout_MinMax: return reinterpret_cast<IPTR>(&data_of(cl, obj)->box);
    case MM_Layout_Place: return reinterpret_cast<IPTR>(&data_of(cl, obj)->box);
    case MM_Form_AddField: return on_AddField(data_of(cl, obj), reinterpret_cast<MP_Form_AddField *>(msg));
    case MM_Form_Submit: return on_Submit(obj, data_of(cl, obj));
    case MM_Form_DoReset: return on_DoReset(obj, data_of(cl, obj));
    case MM_Form_QueueSubmit: MethodQueue_Push(obj, 2, MM_Form_Submit, 0); return 0;
    // Controls send this and the next message during collection; on_Submit clears both flags
    // beforehand and reads them afterwards.
    case MM_Form_HasSecret: data_of(cl, obj)->secret = TRUE; return 0;
    case MM_Form_StopSubmit: data_of(cl, obj)->stopped = TRUE; return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FormClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(FormData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FormClass_Delete()
{
    // If the deletion fails the pointer stays, and FormClass_Create would go on using that class.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FormClass_Get() { return g_class; }

void Form_SetConfirmHook(FormConfirmHook hook) { g_confirm = hook; }

namespace {

// "Size" and "SIZE" become one entry, and a NULL name counts as an empty one. The cast to unsigned
// char keeps codes above 127 from turning negative.
std::string folded_name(const char *name)
{
    std::string folded = name ? name : "";
    for (char &c : folded)
        c = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

void Form_NoteRadio(Object *form, const char *name)
{
    // The instance data may be read only from objects of exactly this class; anything else is
    // ignored.
    if (!g_class || !form || OCLASS(form) != g_class->mcc_Class)
        return;
    FormData *data = data_of(g_class->mcc_Class, form);
    if (data->radioNamesLost)
        return;
    // The exception is caught here so that it does not pass through the callers; the flag then
    // makes up for the incomplete set.
    try {
        if (!data->radioNames)
            data->radioNames = new std::unordered_set<std::string>;
        data->radioNames->insert(folded_name(name));
    } catch (const std::bad_alloc &) {
        // A name not noted: from now on every radio of the form walks.
        data->radioNamesLost = TRUE;
    }
}

// Only FALSE is a firm answer: no radio of that name was noted. Every doubt gives TRUE, whether a
// foreign object, a lost name or no memory, so the caller has to look for itself.
BOOL Form_HasRadio(Object *form, const char *name)
{
    if (!g_class || !form || OCLASS(form) != g_class->mcc_Class)
        return TRUE;
    const FormData *data = data_of(g_class->mcc_Class, form);
    if (data->radioNamesLost)
        return TRUE;
    // Folding the name needs memory too, so even the look-up can fail.
    try {
        return data->radioNames && data->radioNames->count(folded_name(name)) ? TRUE : FALSE;
    } catch (const std::bad_alloc &) {
        return TRUE;
    }
}
