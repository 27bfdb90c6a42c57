// Requesters: the button row, the modal input loop, scripted answers.

#include "platform/mui/Requester.h"

#include <cstdio>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/display/RawKey.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/EasyRequest.h"
#include "platform/intuition/Window.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/WindowClass.h"

namespace {

// Scripted answers and the last question; main task only.
std::deque<LONG> &scripted()
{
    // Made on first use and not deleted, so the queue stays usable however late in the program's
    // life it is asked for.
    static auto *answers = new std::deque<LONG>;
    return *answers;
}
std::string &last_text()
{
    static auto *text = new std::string;
    return *text;
}
std::string &last_gadgets()
{
    static auto *text = new std::string;
    return *text;
}

struct Button {
    std::string label;
    char key;  // lower-case shortcut, or 0
};

// Splits the texts at the bars, takes a leading star as the mark of the default button and finds
// the shortcut after an underscore. "*_Save|_Use|_Cancel" gives three buttons with the keys s, u
// and c and default index 0.
std::vector<Button> parse_buttons(CONST_STRPTR gadgets, size_t &defaultIndex)
{
    std::vector<Button> buttons;
    defaultIndex = 0;
    // No texts at all still give one button with an empty label, because the loop runs at least
    // once.
    std::string spec = gadgets ? gadgets : "";
    size_t start = 0;
    do {
        size_t bar = spec.find('|', start);
        std::string label = spec.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!label.empty() && label[0] == '*') {
            label.erase(0, 1);
            // The index this label is about to get. With several stars the last one wins, and with
            // none the first button is the default.
            defaultIndex = buttons.size();
        }
        char key = 0;
        size_t mark = label.find('_');
        // The underscore stays in the label for the button maker. One at the very end has no
        // letter after it and gives no shortcut.
        if (mark != std::string::npos && mark + 1 < label.size())
            key = static_cast<char>(std::tolower(static_cast<unsigned char>(label[mark + 1])));
        buttons.push_back({label, key});
        // Past the last label the start goes beyond the end and stops the loop. A closing bar
        // leaves it right at the end, so "OK|" gives a second, empty button.
        start = bar == std::string::npos ? spec.size() + 1 : bar + 1;
    } while (start <= spec.size());
    return buttons;
}

// The answer of button i of n: 1.. from the left, the last 0.
LONG answer_of(size_t index, size_t count) { return index + 1 == count ? 0 : static_cast<LONG>(index + 1); }

// Links the key handler to the waiting MUI_RequestA, whose stack holds this record, the buttons
// and the answer. The root must therefore not outlive that call.
struct Keys {
    std::vector<Button> *buttons;
    size_t defaultIndex;
    LONG *answer;
};

constexpr IPTR kKeysAttr = 0x80F2FF01;  // private: the Keys record of a requester root

// The requester's root: Return, Escape and shortcut letters answer.
IPTR keys_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // During OM_NEW obj is not an instance yet, so this pointer is not used there; the slot is
    // looked up again in the new object.
    auto keys = static_cast<Keys **>(INST_DATA(cl, obj));
    if (msg->MethodID == OM_NEW) {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            *static_cast<Keys **>(INST_DATA(cl, obj)) = reinterpret_cast<Keys *>(
                GetTagData(kKeysAttr, 0, reinterpret_cast<opSet *>(msg)->ops_AttrList));
        return reinterpret_cast<IPTR>(obj);
    }
    if (msg->MethodID == MUIM_HandleEvent) {
        IntuiMessage *imsg = reinterpret_cast<MUIP_HandleEvent *>(msg)->imsg;
        Keys *k = *keys;
        if (!imsg || imsg->Class != IDCMP_VANILLAKEY || !k)
            return 0;
        size_t count = k->buttons->size();
        // Return gives the default button's answer.
        if (imsg->Code == 13) {
            *k->answer = answer_of(k->defaultIndex, count);
            return MUI_EventHandlerRC_Eat;
        }
        // Escape gives 0, the same answer as the last button.
        if (imsg->Code == 27) {
            *k->answer = 0;
            return MUI_EventHandlerRC_Eat;
        }
        // The shortcuts were stored in lower case, so the typed letter is lowered too and Shift
        // makes no difference.
        char typed = static_cast<char>(std::tolower(imsg->Code & 0xFF));
        for (size_t i = 0; i < count; ++i) {
            // A key of 0 marks a button without a shortcut and is skipped. If two buttons share a
            // letter, the left one answers.
            if ((*k->buttons)[i].key && (*k->buttons)[i].key == typed) {
                *k->answer = answer_of(i, count);
                return MUI_EventHandlerRC_Eat;
            }
        }
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

MUI_CustomClass *keys_class()
{
    // Made at the first call and kept. A failure is kept as well, so callers must test for null.
    static MUI_CustomClass *mcc = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(Keys *), keys_dispatch);
    return mcc;
}

// Puts the text above the button row. The parts stay ours until the root takes them over, so the
// failures before that dispose of them here.
Object *build_root(Keys *keys, const std::string &text, std::vector<Button> &buttons, LONG *answer)
{
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_SameWidth, TRUE, TAG_DONE);
    Object *body = MUI_NewObject("Text.mui", MUIA_Text_Contents, text.c_str(), MUIA_Frame, MUIV_Frame_Text,
                                 MUIA_Background, MUII_TextBack, TAG_DONE);
    if (!row || !body || !keys_class()) {
        MUI_DisposeObject(row);
        MUI_DisposeObject(body);
        return nullptr;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        Object *button = MUI_MakeObject(MUIO_Button, buttons[i].label.c_str());
        if (!button) {
            // Buttons added so far are members of the row and go with it.
            MUI_DisposeObject(row);
            MUI_DisposeObject(body);
            return nullptr;
        }
        // Fires when the button is let go and writes its answer straight into the caller's
        // variable: 1, 2 and 0 for three buttons. The input loop notices the value there.
        DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong,
                 static_cast<IPTR>(answer_of(i, buttons.size())), answer);
        DoMethod(row, OM_ADDMEMBER, button);
    }
    return NewObject(keys_class()->mcc_Class, nullptr, kKeysAttr, keys, MUIA_InnerLeft, 4, MUIA_InnerRight, 4,
                     MUIA_InnerTop, 4, MUIA_InnerBottom, 4, MUIA_Group_Spacing, 8, MUIA_Group_Child, body,
                     MUIA_Group_Child, row, TAG_DONE);
}

// The applications alive, oldest first; the hook asks through the first
// one that owns the intuition window (or the oldest).
std::vector<Object *> &live_apps()
{
    static auto *apps = new std::vector<Object *>;
    return *apps;
}
Hook g_easyHook{};
// Put back when the last application leaves.
Hook *g_previousHook = nullptr;

Object *window_object_of(Object *app, Window *window)
{
    // A window object that is not open has no intuition window, so a null here must not be
    // compared or it could match one of those.
    if (!window)
        return nullptr;
    IPTR list = 0;
    GetAttr(MUIA_Application_WindowList, app, &list);
    auto *windows = reinterpret_cast<MinList *>(list);
    APTR state = windows ? windows->mlh_Head : nullptr;
    while (Object *candidate = NextObject(&state)) {
        IPTR w = 0;
        GetAttr(MUIA_Window_Window, candidate, &w);
        if (reinterpret_cast<Window *>(w) == window)
            return candidate;
    }
    return nullptr;
}

// Turns a system request into a MUI requester in a living application. With none alive it answers
// 0.
IPTR easy_request(Hook *, APTR object, APTR message)
{
    auto *msg = static_cast<EasyRequestMsg *>(message);
    auto *window = reinterpret_cast<Window *>(object);
    if (live_apps().empty())
        return 0;
    // The oldest application serves as fallback, without a parent window, when no list contains
    // the window.
    Object *app = live_apps().front(), *win = nullptr;
    for (Object *candidate : live_apps())
        if ((win = window_object_of(candidate, window))) {
            app = candidate;
            break;
        }
    // The program's texts may carry page or server words: no escapes.
    std::string body = msg->body ? msg->body : "";
    body.erase(std::remove(body.begin(), body.end(), '\033'), body.end());
    // The body goes in as a parameter of "%s", so percent signs in it are shown and not read as
    // formats.
    const IPTR words[] = {reinterpret_cast<IPTR>(body.c_str()), 0};
    return static_cast<IPTR>(MUI_RequestA(app, win, 0, msg->title, msg->gadgets, "%s", words));
}

}  // namespace

extern "C" {

void MUI_EasyRequestHookAdd(Object *app)
{
    auto &apps = live_apps();
    // An application counts once, however often it is added, so a single removal is enough.
    if (!app || std::find(apps.begin(), apps.end(), app) != apps.end())
        return;
    apps.push_back(app);
    // The hook is set for the first application only; setting it again would store our own hook as
    // the previous one.
    if (apps.size() == 1) {
        g_easyHook.h_Entry = easy_request;
        g_previousHook = Intuition_SetEasyRequestHook(&g_easyHook);
    }
}

void MUI_EasyRequestHookRemove(Object *app)
{
    auto &apps = live_apps();
    auto it = std::find(apps.begin(), apps.end(), app);
    if (it == apps.end())
        return;
    apps.erase(it);
    // While other applications live the hook stays in place for them.
    if (apps.empty())
        Intuition_SetEasyRequestHook(g_previousHook);
}

LONG MUI_RequestA(Object *app, Object *win, ULONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                  CONST_STRPTR format, const IPTR *params)
{
    (void)flags;
    char small[512];
    // The result is the full length without the ending zero, even if the text was cut. A text of
    // 600 does not fit, so it is formatted again into 601 characters and the zero is then dropped.
    ULONG length = MUI_FormatText(small, sizeof small, format, params);
    std::string text;
    if (length < sizeof small) {
        text = small;
    } else {
        text.resize(length + 1);
        MUI_FormatText(text.data(), length + 1, format, params);
        text.resize(length);
    }
    // Recorded before the scripted answers are looked at, so the question can be read back even
    // when no window appears.
    last_text() = text;
    last_gadgets() = gadgets ? gadgets : "";
    // A queued answer replaces the whole dialogue: one is used up for each request, in the order
    // given.
    if (!scripted().empty()) {
        LONG answer = scripted().front();
        scripted().pop_front();
        return answer;
    }

    size_t defaultIndex = 0;
    std::vector<Button> buttons = parse_buttons(gadgets, defaultIndex);
    // Negative means not answered yet; buttons, keys and the close gadget write 0 or more, which
    // ends the loop.
    LONG answer = -1;
    Keys keys{&buttons, defaultIndex, &answer};
    // A parent window alone is enough to find the application.
    if (!app && win)
        GetAttr(MUIA_ApplicationObject, win, reinterpret_cast<IPTR *>(&app));
    Object *ownApp = nullptr;
    // Without one a temporary application carries the requester and is disposed of at the end.
    if (!app)
        app = ownApp = MUI_NewObject("Application.mui", TAG_DONE);
    Object *root = app ? build_root(&keys, text, buttons, &answer) : nullptr;
    Object *window = root ? MUI_NewObject("Window.mui", MUIA_Window_Title, title, MUIA_Window_RootObject, root,
                                          MUIA_Window_SizeGadget, FALSE, TAG_DONE)
                          : nullptr;
    bool shown = false;
    if (window && DoMethod(app, OM_ADDMEMBER, window)) {
        SetAttrs(app, MUIA_Application_Modal, window, TAG_DONE);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // Opening reports no failure by itself, so the state is read back. Waiting on a window
        // that did not open would not end.
        IPTR open = FALSE;
        GetAttr(MUIA_Window_Open, window, &open);
        shown = open != FALSE;
    }
    if (shown) {
        // The node is on this stack, so it must leave the window before the block ends.
        MUI_EventHandlerNode handler{};
        handler.ehn_Priority = 0;
        handler.ehn_Object = root;
        handler.ehn_Events = IDCMP_VANILLAKEY;
        DoMethod(window, MUIM_Window_AddEventHandler, &handler);
        DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_WriteLong, 0, &answer);
        ULONG signals = 0;
        // The program's own loop is suspended here; its return ids wait for
        // it, in order. A break signal answers like Escape.
        std::vector<IPTR> held;
        while (answer < 0) {
            if (IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals))
                held.push_back(id);
            // Handling the input may have set the answer through a notification or a key; waiting
            // now would sleep although the user has already answered.
            if (answer >= 0)
                break;
            // No signals to wait for means another round at once. Otherwise the signals received
            // are passed to the next call.
            if (signals) {
                signals = Wait(signals | SIGBREAKF_CTRL_C);
                if (signals & SIGBREAKF_CTRL_C) {
                    SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // the program's loop sees it too
                    answer = 0;
                }
            }
        }
        DoMethod(window, MUIM_Window_RemEventHandler, &handler);
        // Given back only after the loop, since returning them earlier would make NewInput deliver
        // them here again.
        for (IPTR id : held)
            DoMethod(app, MUIM_Application_ReturnID, id);
    } else {
        // If no window could be shown, the question goes to the error output and the answer is
        // that of the last button.
        std::fprintf(stderr, "%s\n%s\n", title ? title : "", text.c_str());
        answer = 0;
    }
    if (window) {
        // Undone in reverse: the application stops being modal, lets go of the window, and then
        // the window is disposed of together with its root.
        SetAttrs(app, MUIA_Application_Modal, nullptr, TAG_DONE);
        DoMethod(app, OM_REMMEMBER, window);
        MUI_DisposeObject(window);
    } else {
        MUI_DisposeObject(root);
    }
    MUI_DisposeObject(ownApp);
    return answer;
}

// Looks through the living applications for the object behind an intuition window. If none has it
// the result is null, but app still receives the oldest application, or null when none is alive.
Object *MUI_FindWindowObject(Window *window, Object **app)
{
    Object *owner = live_apps().empty() ? nullptr : live_apps().front();
    Object *found = nullptr;
    for (Object *candidate : live_apps())
        if ((found = window_object_of(candidate, window))) {
            owner = candidate;
            break;
        }
    if (app)
        *app = owner;
    return found;
}

void MUI_ScriptRequestAnswer(LONG answer) { scripted().push_back(answer); }

// The pointer holds until the next request replaces the text; copy it to keep it longer.
CONST_STRPTR MUI_LastRequestText(void) { return last_text().c_str(); }

CONST_STRPTR MUI_LastRequestGadgets(void) { return last_gadgets().c_str(); }

}  // extern "C"
