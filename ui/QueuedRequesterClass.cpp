// The queued requester.

#include "ui/QueuedRequesterClass.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/GUI.h"
#include "core/Toolkit.h"
#include "platform/base/TagItem.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"

namespace {

// Each question carries its own target and reply method, so that questions
// of several kinds sharing one window are answered to their own askers.
struct QueuedQuestion {
    // Receives the reply, and also marks the question as live: a NULL target in Questions::shown
    // means there is nothing to answer.
    Object *target;
    // 0 selects MM_Requester_Answer; see push_reply.
    IPTR replyMethod;
    IPTR userData;
    // text and buttons are copies, so the caller's strings may go as soon as the question is
    // queued.
    std::string text;
    std::string buttons;
};

// Holds the question shown and those still waiting. buttons and answers run in parallel:
// buttons[i] sends answers[i]. children also holds the spaces between the buttons, because they
// too must be removed when the next question is built.
struct Questions {
    std::vector<QueuedQuestion> waiting;  // oldest first
    std::vector<Object *> children;       // every member of the button group
    std::vector<Object *> buttons;        // the buttons of the question shown, from the left
    std::vector<IPTR> answers;            // the answer of each button
    QueuedQuestion shown{};               // target NULL while none is shown
};

// Instance data of the window. MUI hands it out as raw memory without running constructors, so the
// vectors and strings live in a separate Questions object that on_New makes and on_Dispose
// deletes. slot is the caller's variable that points to this window; it must stay valid as long as
// the window does.
struct QueuedRequesterData {
    Object **slot;
    Object *text;
    Object *buttonGroup;
    Questions *questions;
    MUI_EventHandlerNode keys;  // F1..F9
    BOOL keysAdded;
};

MUI_CustomClass *g_class = nullptr;

QueuedRequesterData *data_of(IClass *cl, Object *obj)
{
    return static_cast<QueuedRequesterData *>(INST_DATA(cl, obj));
}

// The handler moves the question out of the caller's variable, which must not be relied on after
// the call.
struct MP_QueuedRequester_Queue {
    IPTR MethodID;
    QueuedQuestion *question;
};

struct MP_Requester_AnswerMsg {
    IPTR MethodID;
    IPTR button;
    IPTR userData;
};

// Makes an empty, closed window; questions arrive later through on_Queue. The target is required
// but not kept here, since each question brings its own.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *target = reinterpret_cast<Object *>(GetTagData(MA_QueuedRequester_Target, 0, msg->ops_AttrList));
    auto **slot = reinterpret_cast<Object **>(GetTagData(MA_QueuedRequester_Slot, 0, msg->ops_AttrList));
    if (!target || !slot)
        return 0;
    Object *text = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_InnerLeft, 8, MUIA_InnerRight, 8,
                                 MUIA_InnerTop, 8, MUIA_InnerBottom, 8, MUIA_Background, MUII_TextBack,
                                 MUIA_Text_SetMax, TRUE, TAG_DONE);
    Object *buttons = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, TAG_DONE);
    Object *root = text && buttons
                       ? MUI_NewObject("Group.mui", MUIA_InnerLeft, 4, MUIA_InnerRight, 4, MUIA_InnerTop, 4,
                                       MUIA_InnerBottom, 4, MUIA_Group_Spacing, 8, MUIA_Background,
                                       MUII_RequesterBack, MUIA_Group_Child, text, MUIA_Group_Child, buttons,
                                       TAG_DONE)
                       : nullptr;
    if (!root) {
        for (Object *part : {text, buttons})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    // There is no close gadget, so the user has to answer with a button or a function key.
    TagItem tags[] = {
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_IsSubWindow, TRUE},
        {MUIA_Window_LeftEdge, IPTR(-1)},
        {MUIA_Window_TopEdge, IPTR(-1)},
        {MUIA_Window_Width, 0},
        {MUIA_Window_Height, 0},
        {MUIA_Window_CloseGadget, FALSE},
        {MUIA_Window_Activate, TRUE},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    QueuedRequesterData *data = data_of(cl, obj);
    *data = {};
    data->slot = slot;
    data->text = text;
    data->buttonGroup = buttons;
    // Made only once the superclass has succeeded, so the failure returns above have nothing to
    // free.
    data->questions = new Questions;
    data->keys.ehn_Object = obj;
    data->keys.ehn_Events = IDCMP_RAWKEY;
    // The node is part of the instance data, because the window keeps using it after this call.
    // The result is noted so that on_Dispose removes only a handler that was really added.
    data->keysAdded = DoMethod(obj, MUIM_Window_AddEventHandler, &data->keys) ? TRUE : FALSE;
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    QueuedRequesterData *data = data_of(cl, obj);
    // Cleared only while it still points to this window, so another window stored there since is
    // left alone. With the slot NULL, the next QueuedRequester_Show makes a new window.
    if (data->slot && *data->slot == obj)
        *data->slot = nullptr;
    if (data->keysAdded)
        DoMethod(obj, MUIM_Window_RemEventHandler, &data->keys);
    // Button presses or a close still pushed for this window would otherwise reach a freed object.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    delete data->questions;  // waiting questions are freed unanswered
    data->questions = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

// Sends {button, user data} to the question's target, through the
// application so that the caller never runs inside our notification.
void push_reply(const QueuedQuestion &question, IPTR button)
{
    const IPTR method = question.replyMethod ? question.replyMethod : IPTR(MM_Requester_Answer);
    // The 3 counts the method and its two arguments. If there is no application or the push fails,
    // the target is called directly, so the asker gets its answer either way.
    if (!App_Object ||
        !DoMethod(App_Object, MUIM_Application_PushMethod, question.target, 3, method, button, question.userData))
        DoMethod(question.target, method, button, question.userData);
}

// Splits "a|b|c" into labels; "" gives one empty label.
std::vector<std::string> split_labels(const std::string &buttons)
{
    // Starting with one label makes n separators give n + 1 labels: "Yes||No" gives three, the
    // middle one empty.
    std::vector<std::string> labels(1);
    for (char c : buttons) {
        if (c == '|')
            labels.emplace_back();
        else
            labels.back() += c;
    }
    return labels;
}

// Makes one button from its label. A leading '*' is dropped, and the character after the first '_'
// becomes the shortcut, with A to Z turned to lower case: "*_Save" shows "_Save" with the key 's'.
// A '_' at the very end gives no shortcut, and then no character is marked either.
Object *make_button(std::string label)
{
    if (!label.empty() && label[0] == '*')
        label.erase(0, 1);
    const size_t underscore = label.find('_');
    char key = 0;
    if (underscore != std::string::npos && underscore + 1 < label.size()) {
        key = label[underscore + 1];
        if (key >= 'A' && key <= 'Z')
            key = char(key - 'A' + 'a');
    }
    return MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_CycleChain, TRUE, MUIA_Text_Contents,
                         IPTR(label.c_str()), MUIA_Text_PreParse, IPTR("\033c"), MUIA_InputMode,
                         MUIV_InputMode_RelVerify, MUIA_Background, MUII_ButtonBack, MUIA_Text_HiCharIdx,
                         key ? IPTR('_') : IPTR(0), MUIA_ControlChar, IPTR(UBYTE(key)), TAG_DONE);
}

// Adds to the group and records the child together, so that build_buttons can later remove exactly
// what was added. An object that could not be made is skipped.
void add_child(Questions &q, Object *group, Object *child)
{
    if (!child)
        return;
    DoMethod(group, OM_ADDMEMBER, child);
    q.children.push_back(child);
}

// Replaces the whole button row with that of the question in q.shown. It disposes of the old
// buttons, so it must not run from inside one of their notifications; that is why presses are
// pushed through the application.
void build_buttons(Object *obj, QueuedRequesterData *data)
{
    Questions &q = *data->questions;
    Object *group = data->buttonGroup;
    DoMethod(group, MUIM_Group_InitChange);
    for (Object *child : q.children) {
        DoMethod(group, OM_REMMEMBER, child);
        MUI_DisposeObject(child);
    }
    q.children.clear();
    q.buttons.clear();
    q.answers.clear();
    const std::vector<std::string> labels = split_labels(q.shown.buttons);
    const size_t count = labels.size();
    // A single button gets two spaces on each side, which keeps it in the middle; several buttons
    // get their spaces only in between.
    if (count == 1) {
        add_child(q, group, MUI_MakeObject(MUIO_HSpace, 0));
        add_child(q, group, MUI_MakeObject(MUIO_HSpace, 0));
    }
    for (size_t i = 0; i < count; i++) {
        Object *button = make_button(labels[i]);
        // Answers count from 1 at the left, and the last button is 0: "Yes|No|Cancel" gives 1, 2,
        // 0, and a lone "OK" gives 0.
        const IPTR answer = i + 1 == count ? 0 : IPTR(i + 1);
        // A button that could not be made is left out of both vectors, so they stay in step, and
        // the others keep the answers of their places.
        if (button) {
            DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 6,
                     MUIM_Application_PushMethod, obj, 3, MM_Requester_Answer, answer, q.shown.userData);
            add_child(q, group, button);
            q.buttons.push_back(button);
            q.answers.push_back(answer);
        }
        if (count == 1) {
            add_child(q, group, MUI_MakeObject(MUIO_HSpace, 0));
            add_child(q, group, MUI_MakeObject(MUIO_HSpace, 0));
        } else if (i + 1 < count) {
            add_child(q, group, MUI_MakeObject(MUIO_HSpace, 4));
            add_child(q, group, MUI_MakeObject(MUIO_HSpace, 0));
        }
    }
    DoMethod(group, MUIM_Group_ExitChange);
}

// Puts up the next waiting question, or lets the window close when there is none. It only fills in
// the text and buttons; opening the window is on_Queue's work.
IPTR on_ShowNext(IClass *cl, Object *obj)
{
    QueuedRequesterData *data = data_of(cl, obj);
    Questions &q = *data->questions;
    if (q.waiting.empty()) {
        q.shown = {};
        // Closing disposes of the window, so it is pushed to run after the current method has
        // returned. If it cannot be pushed, the window is only hidden and stays for the next
        // question.
        if (!App_Object || !DoMethod(App_Object, MUIM_Application_PushMethod, obj, 1, MM_QueuedRequester_Close))
            SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
        return 0;
    }
    // Taken from the end, where on_Queue adds: with A shown and B then C queued, C is shown before
    // B.
    q.shown = std::move(q.waiting.back());
    q.waiting.pop_back();
    SetAttrs(data->text, MUIA_Text_Contents, IPTR(q.shown.text.c_str()), TAG_DONE);
    build_buttons(obj, data);
    return 0;
}

IPTR on_Queue(IClass *cl, Object *obj, const MP_QueuedRequester_Queue *msg)
{
    QueuedRequesterData *data = data_of(cl, obj);
    if (!msg->question)
        return 0;
    data->questions->waiting.push_back(std::move(*msg->question));
    // An open window already shows a question; the new one waits until on_Answer or
    // QueuedRequester_ForgetTarget moves on.
    if (GUI_GetAttr(obj, MUIA_Window_Open))
        return 0;
    // The text and buttons are set before opening, so the window opens with its contents in place.
    on_ShowNext(cl, obj);
    SetAttrs(obj, MUIA_Window_Open, TRUE, TAG_DONE);
    // Setting the attribute does not prove that the window opened, so it is read back. After a
    // failure the window stays in its slot, closed, and the next question tries to open it again.
    if (!GUI_GetAttr(obj, MUIA_Window_Open)) {
        App_Beep();
        // Nobody could answer the question taken for showing: it gets 0.
        Questions &q = *data->questions;
        if (q.shown.target) {
            push_reply(q.shown, 0);
            q.shown = {};
        }
    }
    return 0;
}

// Answers the question shown and moves on to the next. Button presses and function keys both
// arrive here as pushed calls.
IPTR on_Answer(IClass *cl, Object *obj, const MP_Requester_AnswerMsg *msg)
{
    Questions &q = *data_of(cl, obj)->questions;
    if (!q.shown.target)
        return 0;  // forgotten, or a second press already answered
    // A second press of this question must not answer the next one.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, MM_Requester_Answer);
    // Moved out and cleared before the reply goes, because push_reply may call the target
    // directly, and the window must not still hold the question as open if that call comes back to
    // it.
    QueuedQuestion answered = std::move(q.shown);
    q.shown = {};
    push_reply(answered, msg->button);
    (void)msg->userData;  // the shown question's own number is sent
    return on_ShowNext(cl, obj);
}

// Reached through a pushed call once no question is left. The window leaves the application before
// it is disposed of, and on_Dispose then clears the caller's slot.
IPTR on_Close(IClass *, Object *obj)
{
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, obj);
    MUI_DisposeObject(obj);
    return 0;
}

// Lets F1 to F9 press the first nine buttons from the left. Key releases are ignored, as are keys
// while no question is shown.
IPTR on_HandleEvent(IClass *cl, Object *obj, const MUIP_HandleEvent *msg)
{
    Questions &q = *data_of(cl, obj)->questions;
    const IntuiMessage *imsg = msg->imsg;
    if (!imsg || imsg->Class != IDCMP_RAWKEY || (imsg->Code & IECODE_UP_PREFIX) || !q.shown.target)
        return 0;
    const ULONG index = ULONG(imsg->Code) - RAWKEY_F1;
    // index is unsigned, so a code below F1 wraps to a huge number; the first test rules that out.
    // With three buttons F3 has index 2 and sends the last answer, 0, while F4 has index 3 and is
    // ignored.
    if (imsg->Code < RAWKEY_F1 || index >= 9 || index >= q.answers.size())
        return 0;
    // Pushed just as a button press would be, so on_Answer treats both alike. The key is eaten
    // only when the push worked.
    if (!App_Object || !DoMethod(App_Object, MUIM_Application_PushMethod, obj, 3, MM_Requester_Answer,
                                 q.answers[index], q.shown.userData))
        return 0;
    return MUI_EventHandlerRC_Eat;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_QueuedRequester_Queue: return on_Queue(cl, obj, reinterpret_cast<MP_QueuedRequester_Queue *>(msg));
    case MM_QueuedRequester_ShowNext: return on_ShowNext(cl, obj);
    case MM_Requester_Answer: return on_Answer(cl, obj, reinterpret_cast<MP_Requester_AnswerMsg *>(msg));
    case MM_QueuedRequester_Close: return on_Close(cl, obj);
    case MUIM_HandleEvent: return on_HandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL QueuedRequester_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(QueuedRequesterData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void QueuedRequester_DeleteClass()
{
    // The pointer is kept when the deletion fails, since the class is then still there.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *QueuedRequester_GetClass() { return g_class; }

// Formats the text and queues the question in the window at *slot, making that window if there is
// none. TRUE means the question was taken, not that it was seen: if the window cannot open, the
// target still gets the answer 0.
BOOL QueuedRequester_Show(Object **slot, CONST_STRPTR title, Object *target, IPTR replyMethod, IPTR userData,
                          CONST_STRPTR buttons, CONST_STRPTR format, ...)
{
    if (!slot || !target || !format || !g_class || !App_Object)
        return FALSE;
    char text[QUEUEDREQUESTER_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A formatting error or an empty text is refused. A text longer than the buffer is cut to fit
    // and still shown, as vsnprintf then returns the full length, which is positive.
    if (length <= 0 || !text[0])
        return FALSE;
    // Title and reference window come from the first asker only; later questions in the same slot
    // reuse the window as it is.
    if (!*slot) {
        Object *window = NewObject(g_class->mcc_Class, nullptr, MA_QueuedRequester_Slot, IPTR(slot),
                                   MA_QueuedRequester_Target, IPTR(target), MA_QueuedRequester_ReplyMethod,
                                   replyMethod, MUIA_Window_Title, IPTR(title ? title : "Trevane request"),
                                   MUIA_Window_RefWindow, IPTR(target), TAG_DONE);
        if (!window)
            return FALSE;
        *slot = window;
        // The window must belong to the application before the question is queued, because
        // queueing opens it.
        DoMethod(App_Object, OM_ADDMEMBER, window);
    }
    // NULL buttons become "", which gives one button with an empty label and the answer 0.
    QueuedQuestion question{target, replyMethod, userData, text, buttons ? buttons : ""};
    DoMethod(*slot, MM_QueuedRequester_Queue, &question);
    return TRUE;
}

// Drops a target's questions without replying to it. To be called before the target is disposed
// of, as its pointer would otherwise stay in the queue.
void QueuedRequester_ForgetTarget(Object *window, Object *target)
{
    if (!window || !g_class || !target)
        return;
    QueuedRequesterData *data = data_of(g_class->mcc_Class, window);
    Questions &q = *data->questions;
    std::erase_if(q.waiting, [target](const QueuedQuestion &question) { return question.target == target; });
    // If the question shown goes too, presses already pushed for it are removed, or they would
    // answer the question that on_ShowNext puts up in its place.
    if (q.shown.target == target) {
        q.shown = {};
        if (App_Object)
            DoMethod(App_Object, MUIM_Application_KillPushMethod, window, MM_Requester_Answer);
        on_ShowNext(g_class->mcc_Class, window);
    }
}

// The window must be a live one of this class, as only NULL is tested for; the same holds for the
// three functions below.
Object *QueuedRequester_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    QueuedRequesterData *data = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return data->text;
    case 1: return data->buttonGroup;
    default: return nullptr;
    }
}

// Counts real buttons and not the spaces between them. The row is not cleared after the last
// answer, so until the window closes this still counts that question's buttons.
ULONG QueuedRequester_ButtonCount(Object *window)
{
    return window && g_class ? ULONG(data_of(g_class->mcc_Class, window)->questions->buttons.size()) : 0;
}

Object *QueuedRequester_Button(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    const Questions &q = *data_of(g_class->mcc_Class, window)->questions;
    return index < q.buttons.size() ? q.buttons[index] : nullptr;
}

// The question being shown is not included.
ULONG QueuedRequester_Waiting(Object *window)
{
    return window && g_class ? ULONG(data_of(g_class->mcc_Class, window)->questions->waiting.size()) : 0;
}
