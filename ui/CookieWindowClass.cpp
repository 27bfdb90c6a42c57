// The cookie question window.

#include "ui/CookieWindowClass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/CatalogIds.h"
#include "include/UIIds.h"
#include "net/CookieRequest.h"
#include "net/GUIRequest.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// Asks the user whether to accept a cookie and sends the answer back to the waiting request.
// CookieWindow_Open makes a window for the request, shows it and lists it in g_open. Buttons,
// close gadget and abandoned requests all lead to on_Answer, mostly pushed through the
// application, which answers and disposes of the window. The request pointer is the shared state:
// while it is set an answer is owed, and whoever answers clears it, so each request is answered
// once. CookieWindow_Install must run before any question can arrive.
struct CookieWindowData {
    Object *text;
    Object *allow;
    Object *reject;
    GUIRequest *request;  // held until answered
};

MUI_CustomClass *g_class = nullptr;
std::vector<Object *> g_open;  // the open question windows, oldest first

CookieWindowData *data_of(IClass *cl, Object *obj) { return static_cast<CookieWindowData *>(INST_DATA(cl, obj)); }

// The 5 counts the arguments after it, from MUIM_Application_PushMethod to the answer; the 2
// counts the pushed method and its one argument. Pushing matters because on_Answer disposes of the
// very gadget whose notification is running.
void push_answer(Object *target, Object *window, IPTR attribute, IPTR value, LONG answer)
{
    DoMethod(target, MUIM_Notify, attribute, value, MUIV_Notify_Application, 5, MUIM_Application_PushMethod, window,
             2, MM_CookieWindow_Answer, IPTR(answer));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *request = reinterpret_cast<GUIRequest *>(GetTagData(MA_CookieWindow_Message, 0, msg->ops_AttrList));
    CookieRequest *cookie = request ? CookieRequest_FromGUIRequest(request) : nullptr;
    // Failing leaves the request unanswered, here and below; CookieWindow_Open then rejects it.
    if (!cookie)
        return 0;
    std::string question;
    CookieRequest_BuildText(cookie, question);
    Object *text = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Contents, IPTR(question.c_str()),
                                 TAG_DONE);
    Object *allow = GUI_MakeButton(MSG_ALLOW);
    Object *reject = GUI_MakeButton(MSG_REJECT_416);
    Object *buttons = allow && reject ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, allow,
                                                      MUIA_Group_Child, reject, TAG_DONE)
                                      : nullptr;
    Object *root = text && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, text, MUIA_Group_Child, buttons, TAG_DONE)
                       : nullptr;
    if (!root) {
        // A finished group owns both buttons and is disposed of in their place; they are listed
        // singly only without one. If Allow was made but Reject was not, the list is text, null,
        // allow, null.
        for (Object *part : {text, buttons, buttons ? nullptr : allow, buttons ? nullptr : reject})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_COOKIE_REQUEST])},
        {MUIA_Window_ID, COOKIEWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(reject)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    *data_of(cl, obj) = {text, allow, reject, request};
    // FALSE is the moment the button is let go.
    push_answer(allow, obj, MUIA_Pressed, FALSE, COOKIE_ANSWER_ALLOW);
    push_answer(reject, obj, MUIA_Pressed, FALSE, COOKIE_ANSWER_REJECT);
    push_answer(obj, obj, MUIA_Window_CloseRequest, TRUE, COOKIE_ANSWER_REJECT);
    return IPTR(obj);
}

// Does nothing for a window not in the list, so on_Answer and the on_Dispose that follows it may
// both call it.
void forget(Object *obj) { g_open.erase(std::remove(g_open.begin(), g_open.end(), obj), g_open.end()); }

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    CookieWindowData *data = data_of(cl, obj);
    forget(obj);
    // Still set only when the window goes without an answer, as in CookieWindow_Uninstall or after
    // a failed opening. The asker gets its reply here.
    if (data->request) {
        CookieRequest_AnswerGUIRequest(data->request, COOKIE_ANSWER_REJECT);
        data->request = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Answer(IClass *cl, Object *obj, IPTR answer)
{
    CookieWindowData *data = data_of(cl, obj);
    // An answer has already been given.
    if (!data->request)
        return 0;
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    forget(obj);
    GUIRequest *request = data->request;
    // Cleared before the reply, so the disposal at the end finds nothing to reject.
    data->request = nullptr;
    // Any value other than allow counts as reject.
    CookieRequest_AnswerGUIRequest(request, answer == IPTR(COOKIE_ANSWER_ALLOW) ? COOKIE_ANSWER_ALLOW
                                                                                : COOKIE_ANSWER_REJECT);
    if (App_Object) {
        // A second answer already pushed must not reach the disposed window.
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
        // The application must let go of the window before it is disposed of, or it would keep a
        // pointer to a dead member.
        DoMethod(App_Object, OM_REMMEMBER, obj);
    }
    // Frees obj and data with it; neither may be used after this.
    MUI_DisposeObject(obj);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    // The message is an array of IPTR: the method at 0, the answer at 1.
    case MM_CookieWindow_Answer: return on_Answer(cl, obj, reinterpret_cast<IPTR *>(msg)[1]);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL CookieWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(CookieWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void CookieWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *CookieWindow_GetClass() { return g_class; }

BOOL CookieWindow_Install()
{
    if (!CookieWindow_CreateClass())
        return FALSE;
    // The handler is registered before the ask hook, so the first question posted already finds
    // someone to open it.
    GUIRequestHandler handler{CookieWindow_Open, CookieWindow_RejectAbandoned, nullptr};
    GUIRequest_SetHandler(GUIREQUEST_COOKIE, &handler);
    Cookie_SetAskHook(CookieRequest_PostToGUIPort, CookieRequest_WakeGUIPort, nullptr);
    return TRUE;
}

void CookieWindow_Uninstall()
{
    // Takes down in reverse: no new questions first, then no handler, then the windows still open.
    Cookie_SetAskHook(nullptr, nullptr, nullptr);
    GUIRequest_SetHandler(GUIREQUEST_COOKIE, nullptr);
    // Each disposal takes its window out of g_open through on_Dispose, which is what ends the
    // loop.
    while (!g_open.empty()) {
        Object *window = g_open.front();
        if (App_Object) {
            DoMethod(App_Object, MUIM_Application_KillPushMethod, window, 0);
            DoMethod(App_Object, OM_REMMEMBER, window);
        }
        MUI_DisposeObject(window);  // rejects and leaves the list
    }
    CookieWindow_DeleteClass();
}

BOOL CookieWindow_Open(GUIRequest *request, APTR)
{
    CookieRequest *cookie = CookieRequest_FromGUIRequest(request);
    if (!cookie)
        return FALSE;  // not a cookie question: the port replies it
    Object *window = nullptr;
    if (g_class && App_Object && !CookieRequest_IsAbandoned(cookie))
        window = NewObject(g_class->mcc_Class, nullptr, MA_CookieWindow_Message, IPTR(request), TAG_DONE);
    // One exit for a missing class or application, an asker who gave up and a window that could
    // not be made.
    if (!window) {
        CookieRequest_AnswerGUIRequest(request, COOKIE_ANSWER_REJECT);
        return TRUE;
    }
    // A window has to be a member of the application before it can open.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Opening reports no failure, so the attribute is read back.
    if (!GUI_GetAttr(window, MUIA_Window_Open)) {
        DoMethod(App_Object, OM_REMMEMBER, window);
        MUI_DisposeObject(window);  // rejects
        return TRUE;
    }
    g_open.push_back(window);
    return TRUE;
}

void CookieWindow_RejectAbandoned(APTR)
{
    if (!g_class)
        return;
    // A copy, because a direct call below runs on_Answer, which takes the window out of g_open in
    // mid-loop.
    std::vector<Object *> windows = g_open;
    for (Object *window : windows) {
        CookieWindowData *data = data_of(g_class->mcc_Class, window);
        CookieRequest *cookie = data->request ? CookieRequest_FromGUIRequest(data->request) : nullptr;
        if (!cookie || !CookieRequest_IsAbandoned(cookie))
            continue;
        // Pushed where possible, called directly when the push fails, so the request is not left
        // hanging. Repeated pushes do no harm: the first answer kills the rest.
        if (!App_Object || !DoMethod(App_Object, MUIM_Application_PushMethod, window, 2, MM_CookieWindow_Answer,
                                     IPTR(COOKIE_ANSWER_REJECT)))
            DoMethod(window, MM_CookieWindow_Answer, IPTR(COOKIE_ANSWER_REJECT));
    }
}

Object *CookieWindow_OpenWindow(ULONG index) { return index < g_open.size() ? g_open[index] : nullptr; }

Object *CookieWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    CookieWindowData *data = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return data->text;
    case 1: return data->allow;
    case 2: return data->reject;
    default: return nullptr;
    }
}
