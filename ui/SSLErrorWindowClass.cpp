// The certificate error window.

#include "ui/SSLErrorWindowClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "include/UIIds.h"
#include "net/CertificateRequest.h"
#include "net/GUIRequest.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// Asks the user about a server certificate that failed its check and sends the decision back to
// the asker. SSLErrorWindow_Install registers the handler; SSLErrorWindow_Open then builds and
// opens one window per request, and its buttons push MM_SSLErrorWindow_Answer through the
// application, which replies and disposes the window. A non-null request in the instance data
// means that an answer is still owed, so each path clears it when it replies or hands the request
// back. g_open lists the windows on screen, for shut-down and for requests whose asker has given
// up.
enum Part : ULONG { TEXT, ONCE, SAVE, REJECT, PART_COUNT };

struct SSLErrorWindowData {
    Object *parts[PART_COUNT];
    CertificateRequest *request;  // the port's reference, held until answered
};

MUI_CustomClass *g_class = nullptr;
// A window enters this list only after it has really opened and leaves it through forget.
std::vector<Object *> g_open;  // the open windows, oldest first

SSLErrorWindowData *data_of(IClass *cl, Object *obj) { return static_cast<SSLErrorWindowData *>(INST_DATA(cl, obj)); }

// A text from the peer as the text engine shows a literal text: its escape
// characters (and, in a one-line text, every control character) left out,
// so it can neither switch styles nor name images.
std::string literal(CONST_STRPTR text, bool multiLine)
{
    std::string out;
    for (; text && *text; text++) {
        // The unsigned type matters: with a signed char, bytes above 0x7F would be negative, pass
        // the c < 0x20 test and be lost.
        const UBYTE c = UBYTE(*text);
        // Only the escape byte itself goes, so ESC b A becomes "bA". Newline and tab survive only
        // in multi-line text.
        if (c == 27 || c == 0x7F || (c < 0x20 && !(multiLine && (c == '\n' || c == '\t'))))
            continue;
        out += char(c);
    }
    return out;
}

std::string message_text(const CertificateRequest *request)
{
    std::string server = literal(request->crq_Server, false);
    std::string certificate = literal(request->crq_Certificate, true);
    CONST_STRPTR format = CatalogStrings[MSG_SSL_SERVER_AUTHENTICATION_FAILED];
    // The format's own placeholders are counted too, which leaves a little room to spare: "%s: %s"
    // with texts of 3 and 5 characters gets 6 + 3 + 5 + 1 = 15 bytes and needs 11.
    std::vector<char> out(std::strlen(format) + server.size() + certificate.size() + 1);
    std::snprintf(out.data(), out.size(), format, server.c_str(), certificate.c_str());
    return out.data();
}

// The answer is pushed rather than called directly because on_Answer disposes the window and its
// buttons, which must not happen while a button is still inside its own notification. The 5 counts
// the words after it, from MUIM_Application_PushMethod to the answer; the 2 counts the method and
// its one argument.
void push_answer(Object *target, Object *window, IPTR attribute, IPTR value, LONG answer)
{
    DoMethod(target, MUIM_Notify, attribute, value, MUIV_Notify_Application, 5, MUIM_Application_PushMethod, window,
             2, MM_SSLErrorWindow_Answer, IPTR(answer));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *request = reinterpret_cast<CertificateRequest *>(GetTagData(MA_SSLErrorWindow_Message, 0, msg->ops_AttrList));
    if (!request)
        return 0;
    const std::string text = message_text(request);
    Object *p[PART_COUNT] = {};
    p[TEXT] = MUI_NewObject("Text.mui", MUIA_InnerLeft, 10, MUIA_InnerRight, 10, MUIA_InnerTop, 10, MUIA_InnerBottom,
                            10, MUIA_Text_Contents, IPTR(text.c_str()), TAG_DONE);
    p[ONCE] = GUI_MakeButton(MSG_ACCEPT_THIS_TIME);
    p[SAVE] = GUI_MakeButton(MSG_ACCEPT_AND_SAVE);
    p[REJECT] = GUI_MakeButton(MSG_REJECT_CONNECTION);
    // Each group is tried only when its children exist, so one failure carries up to a null root
    // and is cleaned up in one place.
    Object *virt = p[TEXT] ? MUI_NewObject("Virtgroup.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Background,
                                           MUII_TextBack, MUIA_Group_Child, p[TEXT], TAG_DONE)
                           : nullptr;
    Object *scroll = virt ? MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_FreeHoriz, FALSE,
                                          MUIA_Scrollgroup_Contents, virt, TAG_DONE)
                          : nullptr;
    Object *buttons = p[ONCE] && p[SAVE] && p[REJECT]
                          ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, p[ONCE],
                                          MUIA_Group_Child, p[SAVE], MUIA_Group_Child, p[REJECT], TAG_DONE)
                          : nullptr;
    Object *root = scroll && buttons ? MUI_NewObject("Group.mui", MUIA_Background, MUII_RequesterBack,
                                                     MUIA_Group_Child, scroll, MUIA_Group_Child, buttons, TAG_DONE)
                                     : nullptr;
    if (!root) {
        // What a made group took goes with it.
        Object *loose[] = {scroll ? scroll : virt ? virt : p[TEXT], buttons, buttons ? nullptr : p[ONCE],
                           buttons ? nullptr : p[SAVE], buttons ? nullptr : p[REJECT]};
        // If only the Save button failed, for example, the list holds scroll, Once and Reject;
        // disposing scroll also frees the virtual group and the text inside it.
        for (Object *part : loose)
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    // These tags come before the caller's, which stay reachable through TAG_MORE. Reject is the
    // active object, so keyboard input starts on the refusal.
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_SSL_AUTHENTICATION_ERROR])},
        {MUIA_Window_ID, SSLERRORWINDOW_ID},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(p[REJECT])},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    SSLErrorWindowData *data = data_of(cl, obj);
    std::copy(std::begin(p), std::end(p), data->parts);
    // From here on the window owes the answer. The failures above return without touching the
    // request, which stays with the caller.
    data->request = request;
    // Closing the window counts as a rejection. The buttons fire when MUIA_Pressed goes back to
    // FALSE, that is on release.
    push_answer(obj, obj, MUIA_Window_CloseRequest, TRUE, CERTIFICATE_ANSWER_REJECT);
    push_answer(p[ONCE], obj, MUIA_Pressed, FALSE, CERTIFICATE_ANSWER_ONCE);
    push_answer(p[SAVE], obj, MUIA_Pressed, FALSE, CERTIFICATE_ANSWER_SAVE);
    push_answer(p[REJECT], obj, MUIA_Pressed, FALSE, CERTIFICATE_ANSWER_REJECT);
    return IPTR(obj);
}

// Does nothing for a window not in the list, so on_Answer and the on_Dispose that follows can both
// call it.
void forget(Object *obj) { g_open.erase(std::remove(g_open.begin(), g_open.end(), obj), g_open.end()); }

// The answer must be stored before the reply, because the request may belong to the asker again
// afterwards.
void reply(CertificateRequest *request, LONG answer)
{
    request->crq_Answer = answer;
    GUIRequest_Reply(&request->crq_Header);  // only drops it when the asker gave up
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    SSLErrorWindowData *data = data_of(cl, obj);
    forget(obj);
    // A window that goes without an answer, as at shut-down, still replies, so the asker is not
    // left waiting.
    if (data->request) {
        reply(data->request, CERTIFICATE_ANSWER_REJECT);
        data->request = nullptr;
    }
    // The superclass comes last, since it frees the object that holds data.
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Answer(IClass *cl, Object *obj, IPTR answer)
{
    SSLErrorWindowData *data = data_of(cl, obj);
    // Nothing is owed any more, so there is no second reply.
    if (!data->request)
        return 0;
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    forget(obj);
    // Another press may already be queued; it is removed because it would reach a disposed object.
    // Taking the window out of the application keeps the application from disposing it again.
    if (App_Object) {
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
        DoMethod(App_Object, OM_REMMEMBER, obj);
    }
    const LONG value = LONG(answer);
    CertificateRequest *request = data->request;
    // Cleared before MUI_DisposeObject, otherwise on_Dispose would reply to the same request a
    // second time.
    data->request = nullptr;
    // Only the two accepting values pass through; any other number becomes a rejection.
    reply(request, value == CERTIFICATE_ANSWER_ONCE || value == CERTIFICATE_ANSWER_SAVE ? value
                                                                                         : CERTIFICATE_ANSWER_REJECT);
    MUI_DisposeObject(obj);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    // Word 0 of the message is the method id, word 1 the answer.
    case MM_SSLErrorWindow_Answer: return on_Answer(cl, obj, reinterpret_cast<IPTR *>(msg)[1]);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL SSLErrorWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(SSLErrorWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void SSLErrorWindow_DeleteClass()
{
    // The pointer is kept when MUI refuses the deletion, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *SSLErrorWindow_GetClass() { return g_class; }

BOOL SSLErrorWindow_Install()
{
    // The class has to exist before the handler is set, because SSLErrorWindow_Open makes no
    // window without it.
    if (!SSLErrorWindow_CreateClass())
        return FALSE;
    GUIRequestHandler handler{SSLErrorWindow_Open, SSLErrorWindow_RejectAbandoned, nullptr};
    GUIRequest_SetHandler(GUIREQUEST_CERTIFICATE, &handler);
    return TRUE;
}

void SSLErrorWindow_Uninstall()
{
    // The handler goes first, so that no new window can open while the list is being emptied.
    GUIRequest_SetHandler(GUIREQUEST_CERTIFICATE, nullptr);
    // The loop ends because on_Dispose takes the window out of g_open; the class is deleted only
    // after the last one.
    while (!g_open.empty()) {
        Object *window = g_open.front();
        if (App_Object) {
            DoMethod(App_Object, MUIM_Application_KillPushMethod, window, 0);
            DoMethod(App_Object, OM_REMMEMBER, window);
        }
        MUI_DisposeObject(window);  // rejects and leaves the list
    }
    SSLErrorWindow_DeleteClass();
}

BOOL SSLErrorWindow_Open(GUIRequest *header, APTR)
{
    // The length is checked before the cast, as a shorter message would not contain the fields
    // written below.
    if (header->gr_Kind != GUIREQUEST_CERTIFICATE || header->gr_Message.mn_Length < sizeof(CertificateRequest))
        return FALSE;
    auto *request = reinterpret_cast<CertificateRequest *>(header);
    // The asker's texts are read only within their fields; until the user
    // accepts, the answer is reject.
    request->crq_Server[CERTIFICATE_SERVER_SIZE - 1] = 0;
    request->crq_Certificate[CERTIFICATE_TEXT_SIZE - 1] = 0;
    request->crq_Answer = CERTIFICATE_ANSWER_REJECT;
    Object *window = g_class && App_Object ? static_cast<Object *>(NewObject(
                                                 g_class->mcc_Class, nullptr, MA_SSLErrorWindow_Message,
                                                 IPTR(request), TAG_DONE))
                                           : nullptr;
    if (!window)
        return FALSE;
    // A MUI window can open only as a member of an application, hence this order.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Setting the attribute reports no failure, so it is read back to learn whether the window
    // opened.
    if (!GUI_GetAttr(window, MUIA_Window_Open)) {
        // Without this, on_Dispose would reply as well and the request would be answered twice.
        data_of(g_class->mcc_Class, window)->request = nullptr;  // the port replies it
        DoMethod(App_Object, OM_REMMEMBER, window);
        MUI_DisposeObject(window);
        return FALSE;
    }
    g_open.push_back(window);
    return TRUE;
}

void SSLErrorWindow_RejectAbandoned(APTR)
{
    if (!g_class)
        return;
    // Works on a copy, because the direct call below removes the window from g_open during the
    // loop.
    std::vector<Object *> windows = g_open;
    for (Object *window : windows) {
        CertificateRequest *request = data_of(g_class->mcc_Class, window)->request;
        if (!request || !GUIRequest_HasGivenUp(&request->crq_Header))
            continue;
        // Pushing is preferred; the direct call covers a missing application or a failed push. If
        // this runs again before a pushed answer is handled, the surplus one is removed by
        // on_Answer.
        if (!App_Object || !DoMethod(App_Object, MUIM_Application_PushMethod, window, 2, MM_SSLErrorWindow_Answer,
                                     IPTR(CERTIFICATE_ANSWER_REJECT)))
            DoMethod(window, MM_SSLErrorWindow_Answer, IPTR(CERTIFICATE_ANSWER_REJECT));
    }
}

Object *SSLErrorWindow_OpenWindow(ULONG index) { return index < g_open.size() ? g_open[index] : nullptr; }

// Indexes follow Part: 0 is the text, 1 to 3 the buttons from the left, and 4 or more gives NULL.
// The window must be of this class, since its instance data is read unchecked.
Object *SSLErrorWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class || index >= PART_COUNT)
        return nullptr;
    return data_of(g_class->mcc_Class, window)->parts[index];
}
