// The page information window.

#include "ui/PageInfoWindowClass.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Toolkit.h"
#include "document/PageCommands.h"
#include "include/CatalogIds.h"
#include "include/NetIds.h"
#include "net/MailMessage.h"
#include "net/NetRequest.h"
#include "platform/base/List.h"
#include "platform/base/Latin1.h"
#include "platform/base/TagItem.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "platform/mui/WindowClass.h"
#include "ui/TextLabelClass.h"

namespace {

// The node comes first: the list of open windows links the instance data.
struct PageInfoWindowData {
    MinNode node;
    // PageInfoWindow_Find reaches a window through its list node and needs the way back to the
    // object.
    Object *window;
    // Stays NULL in the mail form, which is how PageInfoWindow_Find tells the two layouts apart.
    Object *urlField;
    Object *serverField;
    Object *mimeField;
    Object *addressField;
    Object *subjectField;
    Object *bodyEditor;
    Object *sizeField;
    Object *sourceField;
    // Set while the page's request is open. on_Done, on_Close and on_Dispose clear it after
    // closing, so a request is not closed twice and late messages no longer match.
    NetRequest *request;
    STRPTR url;  // own copy: the search compares the URL asked for, not the one shown
};

MUI_CustomClass *g_class = nullptr;
// Links nodes that lie inside the objects' instance data, so a window must be taken out before its
// object is freed.
MinList g_open;

PageInfoWindowData *data_of(IClass *cl, Object *obj) { return static_cast<PageInfoWindowData *>(INST_DATA(cl, obj)); }

// Skips a NULL object, since each layout leaves the fields of the other one unset.
void set(Object *obj, IPTR attribute, IPTR value)
{
    if (obj)
        SetAttrs(obj, attribute, value, TAG_DONE);
}

// A NULL text empties the field.
void set_text(Object *field, CONST_STRPTR text) { set(field, MUIA_String_Contents, IPTR(text ? text : "")); }

void dispose_all(std::initializer_list<Object *> parts)
{
    for (Object *part : parts)
        if (part)
            MUI_DisposeObject(part);
}

// Ignores case, so "HTTP:" and "MAILTO:" count as well.
bool has_prefix(CONST_STRPTR text, CONST_STRPTR prefix)
{
    return Strnicmp(text, prefix, LONG(std::strlen(prefix))) == 0;
}

// A read-only text field of a row.
Object *make_field(IPTR maxLen, bool option079b)
{
    // A maxLen of 0 turns its tag into TAG_IGNORE, which leaves the field's own default length in
    // force.
    return MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_Text, MUIA_Background, MUII_TextBack,
                         MUIA_Inkline_ReadOnly, TRUE, MUIA_Inkline_Option079b, option079b ? TRUE : FALSE,
                         maxLen ? MUIA_String_MaxLen : TAG_IGNORE, maxLen, TAG_DONE);
}

// One row: a label as wide as the widest of its layout, and its field.
// NULL (the field disposed) when it cannot be made.
Object *make_row(CONST_STRPTR label, const ULONG (&labels)[5], ULONG count, Object *field)
{
    // Room for the row's text, five size texts and the end tag.
    TagItem tags[7];
    ULONG n = 0;
    tags[n++] = {MA_TextLabel_Text, IPTR(label)};
    // The row's own label is left out by comparing pointers, which works because the caller passes
    // the entry of CatalogStrings itself. The other labels of the layout go in as size texts, so
    // every row reserves the same label width and the fields line up.
    for (ULONG i = 0; i < count; i++)
        if (CatalogStrings[labels[i]] != label)
            tags[n++] = {MA_TextLabel_SizeText, IPTR(CatalogStrings[labels[i]])};
    tags[n] = {TAG_DONE, 0};
    Object *text = TextLabel_GetClass() ? NewObjectA(TextLabel_GetClass()->mcc_Class, nullptr, tags) : nullptr;
    Object *row = text && field
                      ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, text, MUIA_Group_Child,
                                      field, TAG_DONE)
                      : nullptr;
    if (!row)
        dispose_all({text, field});
    return row;
}

// The order here is the order of the fields in make_rows; a label moved on its own would stand
// beside the wrong field.
constexpr ULONG INFO_LABELS[5] = {MSG_URL_534, MSG_SERVER_535, MSG_MIME_TYPE_536, MSG_SOURCE, MSG_SIZE_540};
// The two zeros only fill the array: the mail form has three rows, and loops over the labels stop
// at that count.
constexpr ULONG MAIL_LABELS[5] = {MSG_ADDRESS, MSG_SUBJEST, MSG_BODY, 0, 0};

// The rows of either layout into data's fields; FALSE (everything made
// disposed) when one cannot be made.
bool make_rows(PageInfoWindowData *data, bool mailForm, Object *(&rows)[5], ULONG &count)
{
    count = 0;
    // Three arrays run side by side: labels[i] names the object made[i], whose pointer goes to
    // *fields[i]. Fields of the other layout are not touched and stay NULL.
    Object **fields[5];
    Object *made[5];
    if (mailForm) {
        made[0] = make_field(256, true);
        made[1] = make_field(0, false);
        made[2] = MUI_NewObject("Inklinescroll.mcc", MUIA_Frame, MUIV_Frame_Text, MUIA_Inkline_Option0794, FALSE,
                                MUIA_Inkline_Option0776, TRUE, MUIA_Inkline_Option0788, FALSE, TAG_DONE);
        fields[0] = &data->addressField;
        fields[1] = &data->subjectField;
        fields[2] = &data->bodyEditor;
        count = 3;
    } else {
        made[0] = make_field(256, false);
        made[1] = make_field(0, false);
        made[2] = make_field(40, false);
        made[3] = make_field(0, false);
        made[4] = make_field(0, false);
        fields[0] = &data->urlField;
        fields[1] = &data->serverField;
        fields[2] = &data->mimeField;
        fields[3] = &data->sourceField;
        fields[4] = &data->sizeField;
        count = 5;
    }
    const ULONG(&labels)[5] = mailForm ? MAIL_LABELS : INFO_LABELS;
    bool ok = true;
    for (ULONG i = 0; i < count; i++) {
        // A field that could not be made gives no row. The loop still goes on, so every entry of
        // rows is set before the clean-up below reads it.
        rows[i] = made[i] ? make_row(CatalogStrings[labels[i]], labels, count, made[i]) : nullptr;
        *fields[i] = made[i];
        ok = ok && rows[i];
    }
    if (!ok) {
        // make_row disposed the field of a row it could not make.
        for (ULONG i = 0; i < count; i++) {
            // Disposing a row takes its label and field with it, so the field pointers just need
            // clearing.
            if (rows[i])
                MUI_DisposeObject(rows[i]);
            *fields[i] = nullptr;
        }
    }
    return ok;
}

// The content group: the rows, with the option under a "General" page
// beside an empty "SSL" one.
Object *make_content(bool option, Object *(&rows)[5], ULONG count)
{
    static CONST_STRPTR titles[] = {"General", "SSL", nullptr};
    Object *rowGroup = MUI_NewObject("Group.mui", TAG_DONE);
    if (!rowGroup)
        return nullptr;
    for (ULONG i = 0; i < count; i++)
        DoMethod(rowGroup, OM_ADDMEMBER, rows[i]);
    // PageInfoWindow_Open passes no option tag, so windows opened through it get the plain rows
    // without the register.
    if (!option)
        return rowGroup;
    Object *ssl = MUI_NewObject("Group.mui", TAG_DONE);
    Object *reg = ssl ? MUI_NewObject("Register.mui", MUIA_Register_Titles, titles, MUIA_Register_Frame, TRUE,
                                      MUIA_Background, MUII_RegisterBack, MUIA_Group_Child, rowGroup,
                                      MUIA_Group_Child, ssl, TAG_DONE)
                      : nullptr;
    if (!reg)
        dispose_all({rowGroup, ssl});
    return reg;
}

void fill_mail_form(PageInfoWindowData *data, CONST_STRPTR url)
{
    // The one mailto: parser of the program: the composer shows the same
    // subject and body for the same link.
    MailMessage message;
    // When the link cannot be parsed, the three fields stay empty and the window still opens.
    if (!MailMessage_ParseMailto(url, message))
        return;
    set_text(data->addressField, message.to.c_str());
    set_text(data->subjectField, message.subject.c_str());
    set_text(data->bodyEditor, message.body.c_str());
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto url = reinterpret_cast<CONST_STRPTR>(GetTagData(MA_PageInfoWindow_URL, 0, msg->ops_AttrList));
    if (!url)
        url = "";
    // Both switches count as on only for the value 1 exactly; a missing tag means off.
    const bool option = GetTagData(MA_PageInfoWindow_Option, 0, msg->ops_AttrList) == 1;
    const bool mailForm = GetTagData(MA_PageInfoWindow_MailForm, 0, msg->ops_AttrList) == 1;
    if (!mailForm) {
        // One information window per URL: an open one is brought forward, and returning 0 makes
        // NewObject give NULL instead of a second window. Mail forms skip this, so the same link
        // may have several.
        if (Object *open = PageInfoWindow_Find(url)) {
            set(open, MUIA_Window_Activate, TRUE);
            return 0;
        }
    }
    // One byte more for the terminating null. From here on each failing exit has to free the copy,
    // until the instance data owns it and on_Dispose does so.
    STRPTR copy = static_cast<STRPTR>(AllocVec(std::strlen(url) + 1, MEMF_ANY));
    if (!copy)
        return 0;
    std::strcpy(copy, url);

    // The superclass needs the finished content to make the window, and the instance data comes
    // only with that window, so the fields are gathered here and copied over afterwards.
    PageInfoWindowData fields{};
    Object *rows[5] = {};
    ULONG count = 0;
    if (!make_rows(&fields, mailForm, rows, count)) {
        FreeVec(copy);
        App_Beep();
        return 0;
    }
    Object *content = make_content(option, rows, count);
    if (!content) {
        for (ULONG i = 0; i < count; i++)
            MUI_DisposeObject(rows[i]);
        FreeVec(copy);
        IPTR code = IPTR(MUI_Error());
        (void)MUI_RequestA(App_Object, nullptr, 0, TOOLKIT_PROGRAM_VERSION, CatalogStrings[MSG_CANCEL],
                           CatalogStrings[MSG_INTERNAL_ERROR_FAILED_TO_67], &code);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_PAGE_INFORMATION])},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_LeftEdge, MUIV_Window_LeftEdge_Centered},
        {MUIA_Window_TopEdge, MUIV_Window_TopEdge_Centered},
        {MUIA_Window_Width, 320},
        {MUIA_Window_RootObject, IPTR(content)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj) {
        FreeVec(copy);
        return 0;
    }
    // The local structure has an empty node and no request, so the copy comes first, and the
    // window, the URL and the list link are filled in after it.
    PageInfoWindowData *data = data_of(cl, obj);
    *data = fields;
    data->window = obj;
    data->url = copy;
    AddTailMinList(&g_open, &data->node);
    if (mailForm) {
        fill_mail_form(data, url);
    } else {
        // Only the shown text loses the login; the request below and the copy used for searching
        // keep the full URL.
        set_text(data->urlField, PageInfoWindow_HideLogin(url).c_str());
        // The window itself is the receiver of the transfer messages. The request is stored before
        // NetRequest_Complete is called, because the handlers drop messages whose request is not
        // the stored one.
        data->request = NetRequest_Open(url, nullptr, obj, nullptr, nullptr, 0, 0);
        if (data->request)
            NetRequest_Complete(data->request);
    }
    // Pushed through the application, because on_Close disposes the window and must not do so
    // inside the window's own notification.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_PageInfoWindow_Close);
    return IPTR(obj);
}

// Serves a window disposed from outside as well as one that on_Close takes down. In the second
// case the request and the node are already cleared, and those steps are skipped.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PageInfoWindowData *data = data_of(cl, obj);
    if (data->request) {
        NetRequest_Close(data->request);
        data->request = nullptr;
    }
    // A linked node has a successor, if only the list's tail, so NULL here means the node is not
    // in the list.
    if (data->node.mln_Succ)
        RemoveMinNode(&data->node);
    data->node = {};
    MethodQueue_Forget(obj);
    // Before the superclass call, which frees the instance data that holds this pointer.
    FreeVec(data->url);
    data->url = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Answered(IClass *cl, Object *obj, const TransferMsg *msg)
{
    (void)obj;
    PageInfoWindowData *data = data_of(cl, obj);
    // Drops messages of a request that is already closed or belongs to another window.
    if (!data->request || msg->request != data->request)
        return 0;
    // The server name comes from the answer's headers, so it cannot be filled in before this
    // message. A server that sends none is shown as "Unknown".
    CONST_STRPTR server = NetRequest_GetHeader(msg->request, "Server");
    set_text(data->serverField, server ? server : "Unknown");
    set_text(data->mimeField, NetRequest_GetMimeType(msg->request));
    return 0;
}

IPTR on_Update(IClass *cl, Object *obj, const MP_PageInfoWindow_Update *msg)
{
    (void)obj;
    PageInfoWindowData *data = data_of(cl, obj);
    if (!data->request)
        return 0;
    // Indexed by the source kind. Kind 0, a page made by the program itself, is shown without a
    // state; kinds 1 to 4 get it in parentheses, so kind 4 when done reads as the FTP text
    // followed by the done text. Other kinds leave the field as it is.
    static constexpr ULONG KINDS[] = {MSG_INTERNAL_GENERATED_BY_TREVANE, MSG_CACHED_DISK, MSG_HTTP_1_1, MSG_HTTP,
                                      MSG_FTP};
    const LONG kind = NetRequest_GetSourceKind(data->request);
    CONST_STRPTR state = CatalogStrings[msg->done ? MSG_DONE_546 : MSG_IN_PROGRESS];
    char text[160];
    if (kind == 0)
        set_text(data->sourceField, CatalogStrings[KINDS[0]]);
    else if (kind > 0 && kind < 5) {
        std::snprintf(text, sizeof text, "%s (%s)", CatalogStrings[KINDS[kind]], state);
        set_text(data->sourceField, text);
    }
    const ULONG received = NetRequest_GetReceived(data->request);
    // "None" needs both an unknown length and no bytes received. An answer with a known length
    // that has brought nothing yet shows 0.
    if (NetRequest_GetExpectedLength(data->request) == -1 && received == 0)
        set_text(data->sizeField, "None");
    else {
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(received));
        set_text(data->sizeField, text);
    }
    return 0;
}

IPTR on_Progress(IClass *cl, Object *obj, const TransferMsg *msg)
{
    if (msg->request != data_of(cl, obj)->request)
        return 0;
    // Calls the handler directly with done at 0, so the state reads as in progress.
    MP_PageInfoWindow_Update update = {MM_PageInfoWindow_Update, 0};
    return on_Update(cl, obj, &update);
}

IPTR on_Done(IClass *cl, Object *obj, const TransferMsg *msg)
{
    PageInfoWindowData *data = data_of(cl, obj);
    if (!data->request || msg->request != data->request)
        return 0;
    MP_PageInfoWindow_Update update = {MM_PageInfoWindow_Update, 1};
    // The update reads its values from the request, so it must run before the request is closed.
    // The fields keep these last values afterwards.
    on_Update(cl, obj, &update);
    NetRequest_Close(data->request);
    data->request = nullptr;
    return 0;
}

IPTR on_Close(IClass *cl, Object *obj)
{
    PageInfoWindowData *data = data_of(cl, obj);
    NetRequest_Close(data->request);
    data->request = nullptr;
    if (data->node.mln_Succ)
        RemoveMinNode(&data->node);
    // Cleared so that on_Dispose, which runs inside the dispose call below, does not remove the
    // node a second time.
    data->node = {};
    MethodQueue_Forget(obj);
    set(obj, MUIA_Window_Open, FALSE);
    // The application must give up the window before it is disposed, or it would keep a member
    // that no longer exists.
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, obj);
    MUI_DisposeObject(obj);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_Transfer_Answered: return on_Answered(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Transfer_Progress: return on_Progress(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Transfer_Done: return on_Done(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_PageInfoWindow_Close: return on_Close(cl, obj);
    case MM_PageInfoWindow_Update: return on_Update(cl, obj, reinterpret_cast<MP_PageInfoWindow_Update *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Where the user name and password of the authority starting at from end
// (after the last "@" before the path), or 0 when there are none.
size_t login_end(const std::string &url, size_t from)
{
    // 0 can stand for "none" because from is at least 3, past the "://", so a login found ends
    // beyond it.
    size_t at = 0;
    for (size_t i = from; i < url.size(); i++) {
        const char c = url[i];
        // The authority ends here, so an "@" in the path or the query is not taken for a login.
        if (c == '/' || c == '?' || c == '#' || c == '\\')
            break;
        // No break: a later "@" before the path replaces an earlier one, so a password that
        // contains "@" is covered whole.
        if (c == '@')
            at = i + 1;
    }
    return at;
}

void page_info_hook(CONST_STRPTR url) { (void)PageInfoWindow_Open(url); }

}  // namespace

std::string PageInfoWindow_HideLogin(CONST_STRPTR url)
{
    std::string text = url ? url : "";
    const size_t scheme = text.find("://");
    // Without "://" there is no authority to search, so "mailto:a@b" comes back unchanged.
    if (scheme == std::string::npos)
        return text;
    const size_t from = scheme + 3;
    if (size_t end = login_end(text, from))
        text.erase(from, end - from);
    return text;
}

BOOL PageInfoWindow_CreateClass()
{
    if (!g_class) {
        // Only together with a new class: emptying the list on a repeated call would lose the
        // windows already open.
        NewMinList(&g_open);
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(PageInfoWindowData), dispatcher);
    }
    return g_class ? TRUE : FALSE;
}

void PageInfoWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PageInfoWindow_GetClass() { return g_class; }

BOOL PageInfoWindow_Install()
{
    if (!PageInfoWindow_CreateClass())
        return FALSE;
    // The hooks are copied, changed in one entry and set again, so the other entries keep what was
    // installed before. The same goes for the page commands below.
    BrowserHooks browser = *Browser_Hooks();
    browser.pageInfo = page_info_hook;
    Browser_SetHooks(&browser);
    PageCommandHooks page = *PageCommands_GetHooks();
    page.pageInfo = page_info_hook;
    PageCommands_SetHooks(&page);
    return TRUE;
}

LONG PageInfoWindow_Open(CONST_STRPTR url)
{
    const bool http = url && has_prefix(url, "http:/");
    const bool mail = url && has_prefix(url, "mailto:");
    // Other kinds of URL are refused with a beep and 0. For the accepted kinds the result is 1
    // even when no window was made.
    if (!http && !mail) {
        App_Beep();
        return 0;
    }
    Object *window = g_class ? NewObject(g_class->mcc_Class, nullptr, MA_PageInfoWindow_URL, url,
                                         MA_PageInfoWindow_MailForm, mail ? TRUE : FALSE, TAG_DONE)
                             : nullptr;
    if (!window) {
        App_Beep();
        return 1;
    }
    // MUI opens a window only as a member of an application, so this comes before the open
    // attribute is set.
    if (App_Object)
        DoMethod(App_Object, OM_ADDMEMBER, window);
    set(window, MUIA_Window_Open, TRUE);
    return 1;
}

Object *PageInfoWindow_Find(CONST_STRPTR url)
{
    if (!g_class || !url)
        return nullptr;
    // The walk ends at the list's tail, the one node without a successor, so an empty list ends it
    // at once.
    for (MinNode *node = g_open.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        // The cast holds because the node is the first member of the structure.
        auto *data = reinterpret_cast<PageInfoWindowData *>(node);
        // The comparison is exact, including case and any login in the URL.
        if (data->urlField && data->url && std::strcmp(data->url, url) == 0)
            return data->window;
    }
    return nullptr;
}

Object *PageInfoWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    PageInfoWindowData *data = data_of(g_class->mcc_Class, window);
    // Indexes 0 to 4 are the page layout, 5 to 7 the mail form. A field of the layout the window
    // does not have comes back as NULL, as does an index beyond the table.
    Object *parts[] = {data->urlField,    data->serverField,  data->mimeField,    data->sourceField,
                       data->sizeField,   data->addressField, data->subjectField, data->bodyEditor};
    return index < sizeof parts / sizeof parts[0] ? parts[index] : nullptr;
}
