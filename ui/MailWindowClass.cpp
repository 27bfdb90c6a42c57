// The mail compose window.

#include "ui/MailWindowClass.h"

#include <cstring>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/Mail.h"
#include "platform/base/TagItem.h"
#include "platform/dos/File.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/InklinescrollClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "ui/AppClass.h"
#include "ui/WindowList.h"

namespace {

// Builds a compose window from string fields, a text editor and two buttons, and sends at most one
// message at a time from it. Button presses and the close gadget push a method on the application,
// and the dispatcher takes it to the send or close handler. Sending keeps a job in the instance
// data and disables the parts; when the sending task reports its end, the handler frees the job
// and either closes the window or enables the parts and shows the error. The enumerators index the
// parts array and are the numbers MailWindow_Part takes, so PART_COUNT must stay last.
enum Part : ULONG { TO, CC, SUBJECT, BODY, SEND, CANCEL, PART_COUNT };

// The parts are borrowed: they belong to the window's object tree and go with it. A job belongs to
// the window, which must free it.
struct MailWindowData {
    Object *parts[PART_COUNT];
    MailJob *job;  // the message being sent, NULL when none
};

MUI_CustomClass *g_class = nullptr;

// Works only with this class as cl, because INST_DATA applies that class's offset; functions
// outside the dispatcher therefore pass g_class->mcc_Class.
MailWindowData *data_of(IClass *cl, Object *obj) { return static_cast<MailWindowData *>(INST_DATA(cl, obj)); }

Object *label(CONST_STRPTR text)
{
    return MUI_MakeObject(MUIO_Label, IPTR(text), IPTR(MUIO_Label_DoubleFrame));
}

Object *field(CONST_STRPTR text, IPTR length)
{
    return MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, length,
                         MUIA_String_Contents, IPTR(text ? text : ""), MUIA_CycleChain, 1, TAG_DONE);
}

// The method is pushed, not called, so it runs after the button's own event handling is over. The
// 4 counts the values after it; the 1 counts only the method id.
void on_press(Object *button, Object *window, IPTR method)
{
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 4, MUIM_Application_PushMethod,
             window, 1, method);
}

// A NULL gadget or attribute gives "", so a string can be built from the result without a check.
CONST_STRPTR contents(Object *gadget, IPTR attribute = MUIA_String_Contents)
{
    auto text = gadget ? reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(gadget, attribute)) : nullptr;
    return text ? text : "";
}

// Cancel is disabled too; during a send the close gadget remains the way to close the window.
void set_sending(MailWindowData *data, BOOL sending)
{
    for (Object *part : data->parts)
        if (part)
            SetAttrs(part, MUIA_Disabled, sending, TAG_DONE);
}

// Only for objects without a parent, since a group disposes of its own children.
void dispose_parts(Object **parts, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (parts[i])
            MUI_DisposeObject(parts[i]);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem *list = msg->ops_AttrList;
    // An absent tag gives NULL, which field() and the body's own test below turn into "".
    auto text = [&](IPTR tag) { return reinterpret_cast<CONST_STRPTR>(GetTagData(tag, 0, list)); };
    Object *p[PART_COUNT] = {};
    p[TO] = field(text(MA_MailWindow_To), MAILWINDOW_TO_MAX);
    p[CC] = field(text(MA_MailWindow_Cc), MAILWINDOW_TO_MAX);
    p[SUBJECT] = field(text(MA_MailWindow_Subject), MAILWINDOW_SUBJECT_MAX);
    CONST_STRPTR body = text(MA_MailWindow_Body);
    p[BODY] = MUI_NewObject("Inklinescroll.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Contents,
                            IPTR(body ? body : ""), MUIA_CycleChain, 1, TAG_DONE);
    p[SEND] = GUI_MakeButton(MSG_SEND_MAIL);
    p[CANCEL] = GUI_MakeButton(MSG_CANCEL_825);
    Object *labels[] = {label(CatalogStrings[MSG_TO]), label("Cc:"), label(CatalogStrings[MSG_SUBJECT_823])};
    // All nine objects are checked before any is put into a group, so on failure each is still
    // without a parent and can be disposed of singly.
    bool complete = true;
    for (Object *part : p)
        complete = complete && part;
    for (Object *l : labels)
        complete = complete && l;
    if (!complete) {
        dispose_parts(p, PART_COUNT);
        dispose_parts(labels, 3);
        return 0;
    }
    Object *table = MUI_NewObject("Group.mui", MUIA_Group_Columns, 2, MUIA_Group_Child, labels[0], MUIA_Group_Child,
                                  p[TO], MUIA_Group_Child, labels[1], MUIA_Group_Child, p[CC], MUIA_Group_Child,
                                  labels[2], MUIA_Group_Child, p[SUBJECT], TAG_DONE);
    Object *buttons = table ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, p[SEND],
                                            MUIA_Group_Child, p[CANCEL], TAG_DONE)
                            : nullptr;
    Object *root = buttons ? MUI_NewObject("Group.mui", MUIA_Group_Child, table, MUIA_Group_Child, p[BODY],
                                           MUIA_Group_Child, buttons, TAG_DONE)
                           : nullptr;
    if (!root) {
        for (Object *group : {buttons, table})
            if (group)
                MUI_DisposeObject(group);
        return 0;
    }
    // TAG_MORE continues with the caller's list, which is how the MUIA_Window_ID given by
    // Mail_OpenComposer reaches the superclass.
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_SEND_MAIL_826])},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(p[TO])},
        {TAG_MORE, IPTR(list)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    // Until this call returns, obj is not yet the new window, so the instance data can be reached
    // only afterwards.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    MailWindowData *data = data_of(cl, obj);
    std::memcpy(data->parts, p, sizeof p);
    data->job = nullptr;
    // Position 0 is the start of the text, ahead of the signature that Mail_OpenComposer appends.
    SetAttrs(p[BODY], MUIA_Inkline_Cursor, 0, TAG_DONE);
    on_press(p[SEND], obj, MM_MailWindow_Send);
    on_press(p[CANCEL], obj, MM_MailWindow_Close);
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_MailWindow_Close);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    MailWindowData *data = data_of(cl, obj);
    // The sending task ends before the window goes, so nothing it queues
    // can reach a freed window.
    Mail_Free(data->job);
    data->job = nullptr;
    // Must follow Mail_Free: with the task still running, it could queue another
    // MM_MailWindow_Sent after this call.
    MethodQueue_Forget(obj);
    WindowList_RemoveMenuItem(obj);
    return DoSuperMethodA(cl, obj, msg);
}

// The text is an argument of "%s", so percent signs in a server's reply are shown as they are.
// window may be NULL, as when no compose window could be made.
void show_error(Object *window, CONST_STRPTR text)
{
    (void)MUI_Request(App_Object, window, 0, CatalogStrings[MSG_AN_ERROR_OCCURED], CatalogStrings[MSG_CANCEL], "%s",
                      text);
}

// Only marks the window and queues the closing, so obj is still valid when this returns to on_Sent
// or the dispatcher.
IPTR on_Close(IClass *, Object *obj)
{
    WindowList_MarkClosing(obj);
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_PushMethod, App_Object, 1, MM_App_CloseMarkedWindows);
    return 0;
}

IPTR on_Send(IClass *cl, Object *obj)
{
    MailWindowData *data = data_of(cl, obj);
    // A second press may have been queued before the gadgets were disabled; it must not replace
    // the running job.
    if (data->job)
        return 0;
    MailMessage message{contents(data->parts[TO]), contents(data->parts[CC]), contents(data->parts[SUBJECT]),
                        contents(data->parts[BODY], MUIA_Inkline_Contents)};
    MailSettings settings = Mail_Settings();
    if (settings.sender.address.empty()) {
        show_error(obj, MAIL_NO_SENDER);
        return 0;
    }
    data->job = Mail_Start(message, settings, obj, MM_MailWindow_Sent);
    if (!data->job) {
        App_Beep();
        return 0;
    }
    // Disabled only once a job exists, so a failed start leaves the fields usable. A task that
    // ends at once cannot overtake this line, because its queued method is handled after on_Send
    // returns.
    set_sending(data, TRUE);
    return 0;
}

IPTR on_Sent(IClass *cl, Object *obj)
{
    MailWindowData *data = data_of(cl, obj);
    // Ignores a report that has no job or comes while the job still runs.
    if (!data->job || Mail_Poll(data->job, nullptr) == MAIL_RUNNING)
        return 0;
    std::string error;
    // The error text has to be fetched before Mail_Free ends the job.
    LONG state = Mail_Poll(data->job, &error);
    Mail_Free(data->job);
    data->job = nullptr;
    set_sending(data, FALSE);
    if (state == MAIL_SENT)
        return on_Close(cl, obj);
    show_error(obj, error.c_str());
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_MailWindow_Close: return on_Close(cl, obj);
    case MM_MailWindow_Send: return on_Send(cl, obj);
    case MM_MailWindow_Sent: return on_Sent(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// An empty path or a file that cannot be opened gives an empty signature.
std::string signature()
{
    std::string path, text;
    Prefs_CopyString(PREF_NET_SIGNATURE, "S:.signature", path);
    BPTR file = path.empty() ? 0 : Open(path.c_str(), MODE_OLDFILE);
    if (!file)
        return text;
    char buffer[4096];
    LONG got;
    // Read gives 0 at the end and -1 on an error; both stop the loop and keep what was read. Short
    // reads can pass the limit: 65535 bytes plus a block of 4096 make 69631, cut to 65536 below.
    while (text.size() < size_t(MAILWINDOW_SIGNATURE_MAX) && (got = Read(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    Close(file);
    if (text.size() > size_t(MAILWINDOW_SIGNATURE_MAX))
        text.resize(size_t(MAILWINDOW_SIGNATURE_MAX));
    return text;
}

}  // namespace

BOOL MailWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(MailWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// The pointer is kept when the class cannot be deleted, so a later call can try again.
void MailWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *MailWindow_GetClass() { return g_class; }

Object *Mail_OpenComposer(CONST_STRPTR recipient, CONST_STRPTR subject, CONST_STRPTR text, CONST_STRPTR cc)
{
    ULONG number = WindowList_FreeNumber();
    std::string body = std::string(text ? text : "") + signature();
    // Number 0 means none is free. The identifier's low byte is zero, so number 3 gives
    // 0x504E4D03. body must live until the object is made.
    Object *window = g_class && App_Object && number
                         ? NewObject(g_class->mcc_Class, nullptr, MUIA_Window_ID, MAILWINDOW_ID | number,
                                     MA_MailWindow_To, IPTR(recipient), MA_MailWindow_Cc, IPTR(cc),
                                     MA_MailWindow_Subject, IPTR(subject), MA_MailWindow_Body, IPTR(body.c_str()),
                                     TAG_DONE)
                         : nullptr;
    if (!window || !WindowList_AddPlain(window, CatalogStrings[MSG_SEND_MAIL_826], number)) {
        if (window)
            MUI_DisposeObject(window);
        // One window that cannot be made does not end the program.
        show_error(nullptr, "The mail window could not be made.");
        return nullptr;
    }
    // A MUI window can open only as a member of an application. Until here it had no parent, so
    // the failure path could dispose of it directly.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    return window;
}

// A URL that does not parse returns NULL without a requester, unlike a window that cannot be made.
Object *Mail_OpenMailto(CONST_STRPTR url)
{
    MailMessage message;
    if (!MailMessage_ParseMailto(url, message))
        return nullptr;
    return Mail_OpenComposer(message.to.c_str(), message.subject.c_str(), message.body.c_str(), message.cc.c_str());
}

Object *MailWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class || index >= PART_COUNT)
        return nullptr;
    return data_of(g_class->mcc_Class, window)->parts[index];
}

// Stays TRUE after the task has ended until on_Sent has handled the report.
BOOL MailWindow_IsSending(Object *window)
{
    return window && g_class && data_of(g_class->mcc_Class, window)->job ? TRUE : FALSE;
}
