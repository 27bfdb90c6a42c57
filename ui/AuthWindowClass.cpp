// The password question window.

#include "ui/AuthWindowClass.h"

#include <cstring>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/AuthQuestion.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// The fields take as much as the credential cache keeps.
constexpr IPTR FIELD_MAX = AUTH_USER_SIZE;

// The order is fixed from outside: AuthWindow_Part hands out parts by these numbers, and on_New
// fills its array by them. A new part in the middle would shift the indexes that callers pass.
enum Part : ULONG { SERVER, REALM, USER, PASSWORD, REMEMBER, FAILURE, OK, CANCEL, PART_COUNT };

struct AuthWindowData {
    // Borrowed pointers: the gadgets belong to the window's object tree and go with it. USER is
    // NULL for an FTP login and FAILURE is NULL unless the question is a retry, so check before
    // use.
    Object *parts[PART_COUNT];
    AuthQuestion *question;  // owned: disposed with the window
    // Set by the first MM_AuthWindow_Done, so a later one finds it and does nothing.
    BOOL done;
};

MUI_CustomClass *g_class = nullptr;

AuthWindowData *data_of(IClass *cl, Object *obj) { return static_cast<AuthWindowData *>(INST_DATA(cl, obj)); }

// The double-frame style lines the label's text up with the text inside the framed gadget beside
// it.
Object *label(ULONG id)
{
    return MUI_MakeObject(MUIO_Label, IPTR(CatalogStrings[id]), IPTR(MUIO_Label_DoubleFrame));
}

// A text from outside, shown as it is.
Object *literal_text(CONST_STRPTR text)
{
    return MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Literal, TRUE, MUIA_Text_Contents,
                         IPTR(text ? text : ""), TAG_DONE);
}

// The maximum length counts the closing NUL, so a field takes at most FIELD_MAX - 1 characters.
// Both kinds join the Tab cycle chain.
Object *field(BOOL secret)
{
    return MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, FIELD_MAX,
                         MUIA_String_Secret, secret, MUIA_CycleChain, 1, TAG_DONE);
}

// Makes target tell the application to push MM_AuthWindow_Done {ok} to window when attribute takes
// value. It is pushed, not called, because the method disposes of the window and with it the
// gadget whose notification is still running.
void push_done(Object *target, Object *window, IPTR attribute, IPTR value, IPTR ok)
{
    // The 5 counts the words after it (push method, window, 2, Done, ok); the 2 counts the words
    // of the pushed message. Both must change if an argument is added.
    DoMethod(target, MUIM_Notify, attribute, value, MUIV_Notify_Application, 5, MUIM_Application_PushMethod, window,
             2, MM_AuthWindow_Done, ok);
}

// Builds the whole gadget tree before calling the superclass, since the root object has to be in
// the tags Window.mui gets. Until the superclass has made the object there is no instance data, so
// the parts are kept in a local array. When this answers 0, the question still belongs to the
// caller.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem *list = msg->ops_AttrList;
    auto server = reinterpret_cast<CONST_STRPTR>(GetTagData(MA_AuthWindow_Server, 0, list));
    auto realm = reinterpret_cast<CONST_STRPTR>(GetTagData(MA_AuthWindow_Realm, 0, list));
    const BOOL retry = GetTagData(MA_AuthWindow_Retry, 0, list) ? TRUE : FALSE;
    const BOOL ftp = GetTagData(MA_AuthWindow_Flags, 0, list) ? TRUE : FALSE;
    auto *question = reinterpret_cast<AuthQuestion *>(GetTagData(MA_AuthWindow_Message, 0, list));

    Object *p[PART_COUNT] = {};
    p[SERVER] = literal_text(server);
    p[REALM] = literal_text(realm);
    p[USER] = ftp ? nullptr : field(FALSE);
    p[PASSWORD] = field(TRUE);
    p[REMEMBER] = MUI_MakeObject(MUIO_Checkmark, IPTR(CatalogStrings[MSG_REMEMBER_THIS_PASSWORD]));
    p[FAILURE] = retry ? MUI_NewObject("Text.mui", MUIA_Text_Contents, IPTR(CatalogStrings[MSG_AUTHENTICATION_FAILED]),
                                       TAG_DONE)
                       : nullptr;
    p[OK] = GUI_MakeButton(MSG_OK);
    p[CANCEL] = GUI_MakeButton(MSG_CANCEL);
    Object *labels[] = {label(MSG_SERVER), label(MSG_REALM), ftp ? nullptr : label(MSG_USERNAME),
                        label(MSG_PASSWORD), label(MSG_REMEMBER_THIS_PASSWORD)};
    Object *bar = GUI_MakeHBar();

    // The parts left out on purpose count as present: user field and label for FTP, failure line
    // for a first try.
    bool complete = p[SERVER] && p[REALM] && (ftp || (p[USER] && labels[2])) && p[PASSWORD] && p[REMEMBER] &&
                    (!retry || p[FAILURE]) && p[OK] && p[CANCEL] && labels[0] && labels[1] && labels[3] &&
                    labels[4] && bar;
    Object *root = nullptr;
    if (complete) {
        // At most 12 of the 16 entries are used: the column count, five rows of two children and
        // TAG_DONE. An FTP login uses 10.
        TagItem grid[16];
        size_t n = 0;
        grid[n++] = {MUIA_Group_Columns, 2};
        // Runs parallel to labels[]: entry i of both makes one row, so the two lists must keep the
        // same order.
        const Part rows[] = {SERVER, REALM, USER, PASSWORD, REMEMBER};
        for (size_t i = 0; i < 5; i++) {
            // For FTP the user field and its label are both NULL. Skipping the pair keeps the two
            // columns aligned.
            if (!p[rows[i]])
                continue;
            grid[n++] = {MUIA_Group_Child, IPTR(labels[i])};
            grid[n++] = {MUIA_Group_Child, IPTR(p[rows[i]])};
        }
        grid[n++] = {TAG_DONE, 0};
        Object *table = MUI_NewObjectA("Group.mui", grid);
        Object *buttons = table ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, p[OK],
                                                MUIA_Group_Child, p[CANCEL], TAG_DONE)
                                : nullptr;
        if (buttons)
            root = MUI_NewObject("Group.mui", MUIA_Group_Child, table, p[FAILURE] ? MUIA_Group_Child : TAG_IGNORE,
                                 p[FAILURE], MUIA_Group_Child, bar, MUIA_Group_Child, buttons, TAG_DONE);
        if (!root) {
            // The groups made own what they took; a failed group's children
            // are not freed again here (only when memory runs out).
            for (Object *group : {buttons, table})
                if (group)
                    MUI_DisposeObject(group);
            return 0;
        }
    }
    // Reached only when a part is missing. No group has been made by then, so nothing has a parent
    // yet and each object is freed singly.
    if (!root) {
        for (Object *part : p)
            if (part)
                MUI_DisposeObject(part);
        for (Object *l : labels)
            if (l)
                MUI_DisposeObject(l);
        if (bar)
            MUI_DisposeObject(bar);
        return 0;
    }
    // The caller's own tags follow through TAG_MORE, so ordinary window attributes still reach
    // Window.mui. The cursor starts in the first field to fill in, which is the password for FTP.
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_AUTHENTICATION_REQUIRED])},
        {MUIA_Window_ID, AUTHWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(ftp ? p[PASSWORD] : p[USER])},
        {TAG_MORE, IPTR(list)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    AuthWindowData *data = data_of(cl, obj);
    std::memcpy(data->parts, p, sizeof p);
    // From here on the window owns the question, and on_Dispose will dispose of it.
    data->question = question;
    data->done = FALSE;
    SetAttrs(p[REMEMBER], MUIA_Selected, Prefs_GetInt(PREF_GENERAL_REMEMBERPASSWORD, 1) ? TRUE : FALSE, TAG_DONE);
    push_done(p[OK], obj, MUIA_Pressed, FALSE, 1);
    // The acknowledged value is the field's text, which differs each time, hence MUIV_EveryTime
    // instead of a fixed value to wait for.
    push_done(p[PASSWORD], obj, MUIA_String_Acknowledge, MUIV_EveryTime, 1);
    push_done(p[CANCEL], obj, MUIA_Pressed, FALSE, 0);
    push_done(obj, obj, MUIA_Window_CloseRequest, TRUE, 0);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // All of this comes before the superclass call, after which the instance data is gone. The
    // question is NULL when open_question has taken it back.
    AuthWindowData *data = data_of(cl, obj);
    if (data->question) {
        // Cleared first, so that the question does not point at a window that is being disposed of
        // while it is answered and freed.
        data->question->aq_Window = nullptr;
        AuthQuestion_Dispose(data->question);  // "cancel" unless answered
        data->question = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// Never answers NULL: a missing field (the user field for FTP) and an empty one both give "". The
// text belongs to the gadget, so use it before the field is changed or disposed of.
CONST_STRPTR contents(Object *field)
{
    auto text = field ? reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(field, MUIA_String_Contents)) : nullptr;
    return text ? text : "";
}

// Ends the dialogue for Ok (ok non-zero) and Cancel (0) alike. Neither obj nor data may be touched
// after the disposal at the end.
IPTR on_Done(IClass *cl, Object *obj, IPTR ok)
{
    AuthWindowData *data = data_of(cl, obj);
    if (data->done)
        return 0;
    data->done = TRUE;
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    // Has to come before the password field is emptied, because the texts passed are read from the
    // gadgets.
    AuthQuestion_Answer(data->question, ok ? TRUE : FALSE, contents(data->parts[USER]),
                        contents(data->parts[PASSWORD]), GUI_GetAttr(data->parts[REMEMBER], MUIA_Selected) ? TRUE : FALSE);
    // The typed password does not stay in the field's buffer.
    SetAttrs(data->parts[PASSWORD], MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(""), TAG_DONE);
    if (App_Object) {
        // A second press already pushed must not reach the disposed window.
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
        // The application must let go of the window before it is disposed of, or it would keep a
        // dead member.
        DoMethod(App_Object, OM_REMMEMBER, obj);
    }
    MUI_DisposeObject(obj);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    // Word 0 is the method identifier and word 1 the ok flag that push_done and close_question
    // send.
    case MM_AuthWindow_Done: return on_Done(cl, obj, reinterpret_cast<IPTR *>(msg)[1]);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The open hook. TRUE means the window has taken over the question; on FALSE it stays with the
// caller, and no window is left behind.
BOOL open_question(AuthQuestion *question, APTR)
{
    if (!g_class || !App_Object)
        return FALSE;
    Object *window = NewObject(g_class->mcc_Class, nullptr, MA_AuthWindow_Server, IPTR(question->aq_Server),
                               MA_AuthWindow_Realm, IPTR(question->aq_Realm), MA_AuthWindow_Retry,
                               question->aq_RetryCount, MA_AuthWindow_Flags, question->aq_FTP, MA_AuthWindow_Message,
                               IPTR(question), TAG_DONE);
    if (!window)
        return FALSE;
    question->aq_Window = window;
    // A MUI window can open only as a member of an application, so it is added first.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Setting the attribute reports no failure, so it is read back: it stays FALSE when the window
    // could not be opened.
    if (GUI_GetAttr(window, MUIA_Window_Open))
        return TRUE;
    // Not shown: the question goes back to its list, which answers it.
    data_of(g_class->mcc_Class, window)->question = nullptr;
    // With the links cut in both directions, disposing of the window neither answers nor frees the
    // question.
    question->aq_Window = nullptr;
    DoMethod(App_Object, OM_REMMEMBER, window);
    MUI_DisposeObject(window);
    return FALSE;
}

// The close hook: ends the question as cancelled. If an Ok was pushed earlier and runs first, that
// answer stands and the pushed cancel is killed with the window.
void close_question(AuthQuestion *question, APTR)
{
    auto *window = static_cast<Object *>(question->aq_Window);
    if (window && App_Object &&
        DoMethod(App_Object, MUIM_Application_PushMethod, window, 2, MM_AuthWindow_Done, 0))
        return;
    // No way to push: answer now.
    if (window)
        DoMethod(window, MM_AuthWindow_Done, 0);
    else {
        // Without a window there is no on_Done or on_Dispose to do these two steps, so they are
        // done here.
        AuthQuestion_Answer(question, FALSE, nullptr, nullptr, FALSE);
        AuthQuestion_Dispose(question);
    }
}

}  // namespace

BOOL AuthWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(AuthWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void AuthWindow_DeleteClass()
{
    // Deleting fails while the class still has objects. The pointer is then kept, so the class
    // stays usable and the call can be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *AuthWindow_GetClass() { return g_class; }

BOOL AuthWindow_Install()
{
    if (!AuthWindow_CreateClass())
        return FALSE;
    AuthWindowHooks hooks{open_question, close_question, nullptr};
    AuthQuestion_SetWindowHooks(&hooks);
    return TRUE;
}

void AuthWindow_Uninstall()
{
    // The hooks go first, so that no new question can ask for a window while the class is being
    // freed.
    AuthQuestion_SetWindowHooks(nullptr);
    AuthWindow_DeleteClass();
}

Object *AuthWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class || index >= PART_COUNT)
        return nullptr;
    // The window must be an object of this class: its instance data is read without a check of its
    // type.
    return data_of(g_class->mcc_Class, window)->parts[index];
}
