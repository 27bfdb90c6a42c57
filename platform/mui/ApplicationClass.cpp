// Application.mui: windows, the input round, pushed methods, input
// handlers, return ids, sleep and iconification.

#include "platform/mui/ApplicationClass.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "platform/exec/MsgPort.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/Requester.h"
#include "platform/mui/SingleInstance.h"
#include "platform/mui/WindowClass.h"

namespace {

// The longest call on_PushMethod accepts, counted in words with the method id as the first. A
// larger count is refused before anything is copied.
constexpr IPTR kMaxPushedWords = 64;

// A method call kept for a later input round. The words are copied from the caller's message, but
// what they point to is not, so that must still exist when run_pushed makes the call.
struct Pushed {
    uint64_t sequence;  // the order of pushing
    Object *dest;
    std::vector<IPTR> message;
};

// Instance data of an application object. No constructor or destructor runs for this memory, so
// the containers are held by pointer: on_New allocates them and on_Dispose deletes them.
struct ApplicationData {
    MinList windows;
    // An array of kTextCount strings, indexed by TextSlot; the help file has its slot here too.
    std::string *texts;  // title, version, copyright, author, description, base
    Object *menustrip;
    // A nesting count, not a flag: the application sleeps while it is above 0.
    LONG sleep;
    BOOL iconified;
    BOOL singleTask;
    BOOL doubleStart;
    IPTR menuAction;
    std::deque<IPTR> *returnIds;
    // Oldest first, so the sequence rises from front to back; run_pushed relies on this to stop at
    // the first call that is too new.
    std::deque<Pushed> *pushed;
    // The nodes stay the callers' own: each must live until it is taken out with
    // on_RemInputHandler.
    std::vector<MUI_InputHandlerNode *> *handlers;
    std::vector<Object *> *hidden;  // windows closed by iconifying
    Object *modal;  // the window of a requester that is up, or NULL
    IPTR commands;     // the caller's: scripting commands, used classes, icon
    IPTR usedClasses;
    IPTR diskObject;
    uint64_t nextSequence;
    // One timer file serves all timer handlers. It and its signal are both -1 until ensure_timer
    // succeeds.
    int timerFd;
    LONG timerSignal;
    int instanceFd;       // listening for second starts, or -1
    LONG instanceSignal;
};

// Indices into texts. kTextCount must stay last, as it sizes the array; a new text also needs a
// case in text_slot.
enum TextSlot { kTitle, kVersion, kCopyright, kAuthor, kDescription, kBase, kHelpFile, kTextCount };

// Set by ApplicationClass_Create. data_of uses it to find the instance data within an object, so
// it must be set before the first object is made.
IClass *g_class;

ApplicationData *data_of(Object *obj) { return static_cast<ApplicationData *>(INST_DATA(g_class, obj)); }

// Milliseconds on a clock that does not jump when the wall time is set, so timers neither stall
// nor fire early. Only differences between two values mean anything.
uint64_t now_ms()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Lets apply_tag and on_Get treat the text attributes alike; -1 sends them on to their switch for
// the others.
int text_slot(IPTR tag)
{
    switch (tag) {
    case MUIA_Application_Title: return kTitle;
    case MUIA_Application_Version: return kVersion;
    case MUIA_Application_Copyright: return kCopyright;
    case MUIA_Application_Author: return kAuthor;
    case MUIA_Application_Description: return kDescription;
    case MUIA_Application_Base: return kBase;
    case MUIA_Application_HelpFile: return kHelpFile;
    default: return -1;
    }
}

// A snapshot of the window list. Callers loop over it while calling methods that may add or remove
// windows, which would upset a walk along the list's own links. is_member tells whether a window
// from the snapshot is still in the list.
std::vector<Object *> windows_of(ApplicationData *data)
{
    std::vector<Object *> out;
    // The list ends in a node without a successor, which is not a window; stopping there also
    // makes an empty list give an empty vector.
    for (MinNode *node = data->windows.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        out.push_back(MUI_LinkObject(node));
    return out;
}

// Compares addresses and does not touch the window asked about, so the question may be put for one
// that has already been disposed of.
bool is_member(ApplicationData *data, Object *window)
{
    for (MinNode *node = data->windows.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        if (MUI_LinkObject(node) == window)
            return true;
    return false;
}

bool window_open(Object *window)
{
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, window, &open);
    return open != FALSE;
}

// Shows the busy or the normal pointer according to the sleep count. A window without an Intuition
// window has no pointer to change and is passed over.
void set_cursor(ApplicationData *data)
{
    for (Object *window : windows_of(data)) {
        Window *intuitionWindow = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&intuitionWindow));
        if (intuitionWindow)
            Intuition_SetWindowCursor(intuitionWindow, data->sleep > 0 ? DisplayCursor::Busy : DisplayCursor::Normal);
    }
}

// Closes the open windows and remembers them, or opens the remembered ones again. Windows that
// were closed before iconifying are not recorded, so they stay closed afterwards. Asking for the
// present state does nothing, which keeps the remembered list intact.
void set_iconified(ApplicationData *data, bool iconify)
{
    if (iconify == (data->iconified != FALSE))
        return;
    data->iconified = iconify ? TRUE : FALSE;
    if (iconify) {
        for (Object *window : windows_of(data)) {
            if (window_open(window)) {
                data->hidden->push_back(window);
                SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
            }
        }
        return;
    }
    // The list is moved out before anything is opened: opening may remove a window, and
    // remove_window edits data->hidden, which would spoil a loop over it. The is_member check then
    // skips windows removed during the loop.
    std::vector<Object *> hidden;
    hidden.swap(*data->hidden);
    for (Object *window : hidden)
        if (is_member(data, window))
            SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
}

// Links a window at the end of the list and tells it its parent. NULL or a window that already has
// a parent is refused, since its single child link can be in one list at a time.
BOOL add_window(Object *obj, ApplicationData *data, Object *window)
{
    if (!window || MUI_ParentOf(window))
        return FALSE;
    AddTailMinList(&data->windows, MUI_ChildLink(window));
    DoMethod(window, MUIM_ConnectParent, obj);
    return TRUE;
}

// Closes and unlinks a window without disposing of it; from here on it is the caller's. A window
// of another parent is refused, so a wrong call cannot unlink it from a foreign list.
BOOL remove_window(Object *obj, ApplicationData *data, Object *window)
{
    if (!window || MUI_ParentOf(window) != obj)
        return FALSE;
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    RemoveMinNode(MUI_ChildLink(window));
    DoMethod(window, MUIM_DisconnectParent);
    if (data->modal == window)
        data->modal = nullptr;
    // A pointer left here could match a new window made later at the same address, which would
    // then be opened on return from iconification.
    data->hidden->erase(std::remove(data->hidden->begin(), data->hidden->end(), window), data->hidden->end());
    return TRUE;
}

// Serves both the tags given at creation and OM_SET. Tags without a case are passed over; on_Set
// hands the whole list to the superclass afterwards.
void apply_tag(Object *obj, ApplicationData *data, const TagItem *tag)
{
    int slot = text_slot(tag->ti_Tag);
    if (slot >= 0) {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        // The text is copied, so the caller's string need not outlive the call; NULL is stored as
        // an empty text.
        data->texts[slot].assign(text ? text : "");
        return;
    }
    switch (tag->ti_Tag) {
    case MUIA_Application_Sleep:
        // Sleeps nest: TRUE, TRUE, FALSE leaves 1, so the application still sleeps until a second
        // FALSE. A FALSE at 0 stays at 0, so a surplus wake-up cannot cancel a later sleep.
        data->sleep += tag->ti_Data ? 1 : (data->sleep > 0 ? -1 : 0);
        set_cursor(data);
        break;
    case MUIA_Application_Iconified: set_iconified(data, tag->ti_Data != 0); break;
    case MUIA_Application_SingleTask: data->singleTask = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Application_DoubleStart: data->doubleStart = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Application_MenuAction: data->menuAction = tag->ti_Data; break;
    case MUIA_Application_Modal: data->modal = reinterpret_cast<Object *>(tag->ti_Data); break;
    case MUIA_Application_Commands: data->commands = tag->ti_Data; break;
    case MUIA_Application_UsedClasses: data->usedClasses = tag->ti_Data; break;
    case MUIA_Application_DiskObject: data->diskObject = tag->ti_Data; break;
    case MUIA_Application_Menustrip:
        // The strip is ours (disposed with us or when replaced); its items
        // find us through it.
        if (data->menustrip != reinterpret_cast<Object *>(tag->ti_Data)) {
            // Reached only when the strip differs. Setting the same one again must not dispose of
            // it, as the pointer stored next would then be dead. NULL just drops the old strip.
            DisposeObject(data->menustrip);
            data->menustrip = reinterpret_cast<Object *>(tag->ti_Data);
            if (data->menustrip)
                DoMethod(data->menustrip, MUIM_ConnectParent, obj);
        }
        break;
    }
    (void)obj;
}

// A window may take other windows with it (a tool bar's torn-off panels):
// the list is read anew after each one.
void dispose_windows(Object *obj, ApplicationData *data)
{
    while (!IsMinListEmpty(&data->windows)) {
        Object *window = MUI_LinkObject(data->windows.mlh_Head);
        remove_window(obj, data, window);
        DisposeObject(window);
    }
}

// FALSE when another instance with our base runs (it was told); else we
// listen for later starts (when the check is possible at all).
bool claim_instance(ApplicationData *data)
{
    int fd = -1;
    LONG result = MUI_ClaimInstance(data->texts[kBase].c_str(), &fd);
    if (result == MUI_INSTANCE_SECOND)
        return false;
    // Neither first nor second means that no check could be made; the program starts without
    // listening.
    if (result != MUI_INSTANCE_FIRST)
        return true;
    data->instanceFd = fd;
    data->instanceSignal = AllocSignal(-1);
    // If the file cannot be tied to a signal it stays open all the same. on_NewInput asks it in
    // each round whatever signals came, so later starts are still noticed, only not woken for.
    if (data->instanceSignal >= 0 && !Exec_AddWaitFd(fd, POLLIN, 1u << data->instanceSignal)) {
        FreeSignal(data->instanceSignal);
        data->instanceSignal = -1;
    }
    return true;
}

// Builds the application in steps: superclass, containers, tags, then the instance check. Each
// failure after the first step ends in OM_DISPOSE, so on_Dispose must cope with a half-built
// object. The fields not set here are read before anything writes them and so need instance memory
// that arrives zeroed.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MUI_SetRole(obj, MUI_ROLE_APPLICATION);
    ApplicationData *data = data_of(obj);
    NewMinList(&data->windows);
    // 0 is a valid file descriptor and signal number, so "none" has to be -1, and on_Dispose tests
    // for it.
    data->timerFd = -1;
    data->timerSignal = -1;
    data->instanceFd = -1;
    data->instanceSignal = -1;
    data->texts = new (std::nothrow) std::string[kTextCount];
    data->returnIds = new (std::nothrow) std::deque<IPTR>;
    data->pushed = new (std::nothrow) std::deque<Pushed>;
    data->handlers = new (std::nothrow) std::vector<MUI_InputHandlerNode *>;
    data->hidden = new (std::nothrow) std::vector<Object *>;
    bool failed = !data->texts || !data->returnIds || !data->pushed || !data->handlers || !data->hidden;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        if (failed)
            break;
        if (tag->ti_Tag == MUIA_Application_Window) {
            auto window = reinterpret_cast<Object *>(tag->ti_Data);
            // A NULL window, usually one whose own creation failed, makes the whole application
            // fail rather than start without it.
            failed = !add_window(obj, data, window);
        } else {
            apply_tag(obj, data, tag);
        }
    }
    // This must come before OM_DISPOSE: windows already added have a parent and are left to
    // dispose_windows, while those without one would be reached by nobody.
    if (failed) {
        // Windows given but not taken are disposed of, as a group does.
        state = msg->ops_AttrList;
        while (TagItem *tag = NextTagItem(&state)) {
            auto window = reinterpret_cast<Object *>(tag->ti_Data);
            if (tag->ti_Tag == MUIA_Application_Window && window && !MUI_ParentOf(window))
                DisposeObject(window);
        }
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Done after all tags are read, because the claim needs the base name and the two tags may
    // come in either order. Setting SingleTask later only changes the stored value.
    if (data->singleTask && !claim_instance(data)) {
        MUI_SetError(MUIE_SingleTask);
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    MUI_EasyRequestHookAdd(obj);
    return reinterpret_cast<IPTR>(obj);
}

// Also runs for objects that on_New gave up on, hence the checks. Windows and menu strip go first,
// while the containers and texts they may reach through their parent still exist; the superclass
// goes last, as it ends the object itself.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ApplicationData *data = data_of(obj);
    MUI_EasyRequestHookRemove(obj);
    // remove_window uses the hidden list. Where that is missing, on_New failed before it took a
    // window, so there are none to dispose of.
    if (data->hidden)
        dispose_windows(obj, data);
    DisposeObject(data->menustrip);
    if (data->timerFd >= 0) {
        // Taken out of the wait set before closing, since the system may give the same number to
        // the next file opened.
        Exec_RemWaitFd(data->timerFd);
        close(data->timerFd);
    }
    if (data->timerSignal >= 0)
        FreeSignal(data->timerSignal);
    if (data->instanceFd >= 0) {
        if (data->instanceSignal >= 0) {
            Exec_RemWaitFd(data->instanceFd);
            FreeSignal(data->instanceSignal);
        }
        // Needs the base name, so it must stay ahead of the deletion of texts.
        MUI_ReleaseInstance(data->texts[kBase].c_str(), data->instanceFd);
    }
    delete[] data->texts;
    delete data->returnIds;
    delete data->pushed;
    delete data->handlers;
    delete data->hidden;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ApplicationData *data = data_of(obj);
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(obj, data, tag);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Answers from the instance data and leaves unknown attributes to the superclass. A text is
// returned as a pointer into the stored string, good until that text is set again or the object is
// disposed of. Sleep gives TRUE or FALSE, not the nesting count.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ApplicationData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    int slot = text_slot(msg->opg_AttrID);
    if (slot >= 0) {
        *store = reinterpret_cast<IPTR>(data->texts[slot].c_str());
        return TRUE;
    }
    switch (msg->opg_AttrID) {
    case MUIA_Application_Sleep: *store = data->sleep > 0 ? TRUE : FALSE; return TRUE;
    case MUIA_Application_Iconified: *store = data->iconified; return TRUE;
    case MUIA_Application_SingleTask: *store = data->singleTask; return TRUE;
    case MUIA_Application_DoubleStart: *store = data->doubleStart; return TRUE;
    case MUIA_Application_MenuAction: *store = data->menuAction; return TRUE;
    case MUIA_Application_Menustrip: *store = reinterpret_cast<IPTR>(data->menustrip); return TRUE;
    // The live list itself, not a copy: it changes as windows are added and removed.
    case MUIA_Application_WindowList: *store = reinterpret_cast<IPTR>(&data->windows); return TRUE;
    case MUIA_Application_Modal: *store = reinterpret_cast<IPTR>(data->modal); return TRUE;
    case MUIA_Application_Commands: *store = data->commands; return TRUE;
    case MUIA_Application_UsedClasses: *store = data->usedClasses; return TRUE;
    case MUIA_Application_DiskObject: *store = data->diskObject; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The windows' messages: each goes to its Window.mui object, then back.
void handle_window_input(ApplicationData *data)
{
    if (Intuition_IsOpen())
        Intuition_HandleInput();
    for (Object *window : windows_of(data)) {
        // Bounded by what is queued now; a window closed by its own input
        // loses its port (and the rest of its messages) at once.
        for (int i = 0; i < 256 && is_member(data, window); ++i) {
            MsgPort *port = MUI_WindowPort(window);
            auto imsg = port ? reinterpret_cast<IntuiMessage *>(GetMsg(port)) : nullptr;
            if (!imsg)
                break;
            // While the application sleeps, or another window is modal, only resizing and
            // refreshing get through, so that the window can still redraw. Other messages are
            // answered but dropped, not kept for later.
            bool held = data->sleep > 0 || (data->modal && data->modal != window);
            bool quiet = held && imsg->Class != IDCMP_NEWSIZE && imsg->Class != IDCMP_REFRESHWINDOW;
            if (!quiet)
                DoMethod(window, MUIM_Window_Input, imsg);
            ReplyMsg(&imsg->ExecMessage);
        }
    }
}

// Runs the calls pushed before this round; those they push wait for the
// next. A call killed meanwhile (KillPushMethod) is gone from the queue, so
// it never runs.
void run_pushed(ApplicationData *data)
{
    // Example: with calls 3 and 4 queued, the cutoff is 5. If call 3 pushes another, it gets
    // number 5 and waits, so a method that pushes itself again cannot hold up the round.
    uint64_t cutoff = data->nextSequence;
    auto &pushed = *data->pushed;
    while (!pushed.empty() && pushed.front().sequence < cutoff) {
        // Moved out of the queue before it runs, because the method may push or kill calls and so
        // change the queue while its message is in use.
        Pushed call = std::move(pushed.front());
        pushed.pop_front();
        DoMethodA(call.dest, reinterpret_cast<Msg>(call.message.data()));
    }
}

// Calls the timers that are due and the handlers whose signals came. It works on a copy because
// handlers may add or remove nodes; one added in this round waits for the next.
void run_handlers(ApplicationData *data, ULONG signals)
{
    uint64_t now = now_ms();
    std::vector<MUI_InputHandlerNode *> nodes(*data->handlers);
    for (MUI_InputHandlerNode *node : nodes) {
        auto &list = *data->handlers;
        // The node is looked up by address before it is read, since an owner who removed it may
        // have freed it too.
        if (std::find(list.begin(), list.end(), node) == list.end())
            continue;  // removed by an earlier handler of this round
        if (node->ihn_Flags & MUIIHNF_TIMER) {
            if (now < node->ihn_Due)
                continue;
            // Set before the call, as the node may be gone after it. The next due time counts from
            // this round, so a late timer does not fire several times to catch up; at least 1 ms
            // keeps it from being due at once.
            node->ihn_Due = now + std::max<ULONG>(1, node->ihn_Millis);
            DoMethod(node->ihn_Object, node->ihn_Method);
        } else if (node->ihn_Signals & signals) {
            DoMethod(node->ihn_Object, node->ihn_Method);
        }
    }
}

// Arms the timer file for the earliest timer; answers its signal mask (0
// without timers).
ULONG arm_timer(ApplicationData *data)
{
    uint64_t due = 0;
    for (MUI_InputHandlerNode *node : *data->handlers)
        if ((node->ihn_Flags & MUIIHNF_TIMER) && (!due || node->ihn_Due < due))
            due = node->ihn_Due;
    if (!due || data->timerFd < 0)
        return 0;
    uint64_t now = now_ms();
    // A time already past becomes 1 ms, because a zero value would disarm the timer file instead
    // of firing it.
    uint64_t wait = due > now ? due - now : 1;
    itimerspec spec{};
    // A wait of 1500 ms becomes 1 s and 500000000 ns. With no interval set the timer fires once,
    // and each round arms it afresh.
    spec.it_value.tv_sec = static_cast<time_t>(wait / 1000);
    spec.it_value.tv_nsec = static_cast<long>((wait % 1000) * 1000000);
    timerfd_settime(data->timerFd, 0, &spec, nullptr);
    return 1u << data->timerSignal;
}

// One round of the program's main loop. It takes the signals that came, handles input, pushed
// calls and handlers in that order, then shows what they drew. It leaves in the caller's signal
// word what to wait for and returns the oldest return id, or 0 if there is none.
IPTR on_NewInput(Object *obj, MUIP_Application_NewInput *msg)
{
    ApplicationData *data = data_of(obj);
    ULONG came = msg->signal ? *msg->signal : 0;
    if (data->timerFd >= 0 && data->timerSignal >= 0 && (came & (1u << data->timerSignal))) {
        uint64_t expirations;
        // The expiry count must be read, else the file stays readable and would signal again. The
        // file does not block, so the loop ends once nothing is left.
        while (read(data->timerFd, &expirations, sizeof expirations) > 0) {
        }
    }
    if (data->instanceFd >= 0 && MUI_AcceptInstances(data->instanceFd))
        SetAttrs(obj, MUIA_Application_DoubleStart, TRUE, TAG_DONE);
    handle_window_input(data);
    run_pushed(data);
    run_handlers(data, came);
    // Comes after the three steps above, so that drawing done by any of them appears in this
    // round.
    for (Object *window : windows_of(data))
        MUI_WindowPresent(window);
    if (Intuition_IsOpen())
        Intuition_Flush();

    // The mask is gathered afresh after all calls, since they may have opened or closed windows
    // and added or removed handlers.
    ULONG wait = Intuition_IsOpen() ? Intuition_InputSignals() : 0;
    for (Object *window : windows_of(data))
        if (MsgPort *port = MUI_WindowPort(window))
            wait |= 1u << port->mp_SigBit;
    for (MUI_InputHandlerNode *node : *data->handlers)
        if (!(node->ihn_Flags & MUIIHNF_TIMER))
            wait |= node->ihn_Signals;
    wait |= arm_timer(data);
    if (data->instanceSignal >= 0)
        wait |= 1u << data->instanceSignal;
    // An empty mask tells the caller to come back without waiting. This call takes one return id
    // itself, so only a second counts: with two queued, the first is returned now and the mask is
    // 0, so the other follows at once.
    bool more = !data->pushed->empty() || data->returnIds->size() > 1;
    if (msg->signal)
        *msg->signal = more ? 0 : wait;
    if (data->returnIds->empty())
        return 0;
    IPTR id = data->returnIds->front();
    data->returnIds->pop_front();
    return id;
}

IPTR on_ReturnID(Object *obj, MUIP_Application_ReturnID *msg)
{
    data_of(obj)->returnIds->push_back(msg->retid);
    return TRUE;
}

// Queues a call for run_pushed; nothing runs here. The low 16 bits of count give the number of
// words, 1 to 64, and the first word is the method id. TRUE means queued, not done.
IPTR on_PushMethod(Object *obj, MUIP_Application_PushMethod *msg)
{
    IPTR count = msg->count & 0xFFFF;
    if (!msg->dest || count == 0 || count > kMaxPushedWords)
        return FALSE;
    ApplicationData *data = data_of(obj);
    data->pushed->push_back({data->nextSequence++, msg->dest, std::vector<IPTR>(msg->words, msg->words + count)});
    return TRUE;
}

// Drops the queued calls to one object, all of them when method is 0, and returns how many went.
// An object with pushed calls must have them killed before it is disposed of, as the queue keeps
// only its address.
IPTR on_KillPushMethod(Object *obj, MUIP_Application_KillPushMethod *msg)
{
    auto &pushed = *data_of(obj)->pushed;
    size_t before = pushed.size();
    pushed.erase(std::remove_if(pushed.begin(), pushed.end(),
                                [msg](const Pushed &call) {
                                    // message[0] exists for each entry because on_PushMethod
                                    // refuses a count of 0.
                                    return call.dest == msg->dest && (!msg->method || call.message[0] == msg->method);
                                }),
                 pushed.end());
    return before - pushed.size();
}

// Makes the timer file when the first timer handler needs it and keeps it until on_Dispose. The
// signal comes first because the wait set needs its bit; a failure puts both back to -1, so the
// next attempt starts anew.
bool ensure_timer(ApplicationData *data)
{
    if (data->timerFd >= 0)
        return true;
    data->timerSignal = AllocSignal(-1);
    if (data->timerSignal < 0)
        return false;
    data->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (data->timerFd < 0 || !Exec_AddWaitFd(data->timerFd, POLLIN, 1u << data->timerSignal)) {
        if (data->timerFd >= 0)
            close(data->timerFd);
        data->timerFd = -1;
        FreeSignal(data->timerSignal);
        data->timerSignal = -1;
        return false;
    }
    return true;
}

// Adds a node once; NULL, a node already listed or a timer that cannot be set up gives FALSE, and
// the list stays as it was.
IPTR on_AddInputHandler(Object *obj, MUIP_Application_AddInputHandler *msg)
{
    ApplicationData *data = data_of(obj);
    MUI_InputHandlerNode *node = msg->ihnode;
    if (!node || std::find(data->handlers->begin(), data->handlers->end(), node) != data->handlers->end())
        return FALSE;
    if ((node->ihn_Flags & MUIIHNF_TIMER) && !ensure_timer(data))
        return FALSE;
    // A timer first fires a full period after it is added: 200 ms added at 1000 is due at 1200.
    // Signal handlers get the value too but do not use it.
    node->ihn_Due = now_ms() + node->ihn_Millis;
    data->handlers->push_back(node);
    return TRUE;
}

// May be called from within a handler: run_handlers looks each node up again before using it.
// FALSE means the node was not in the list.
IPTR on_RemInputHandler(Object *obj, MUIP_Application_RemInputHandler *msg)
{
    auto &handlers = *data_of(obj)->handlers;
    auto at = std::find(handlers.begin(), handlers.end(), msg->ihnode);
    if (at == handlers.end())
        return FALSE;
    handlers.erase(at);
    return TRUE;
}

// Pushed calls, handlers and return ids are left for on_NewInput, so a long operation that calls
// this does not set them off in its midst.
IPTR on_InputBuffered(Object *obj)
{
    // Input that came meanwhile, without waiting: for long operations.
    ApplicationData *data = data_of(obj);
    handle_window_input(data);
    for (Object *window : windows_of(data))
        MUI_WindowPresent(window);
    if (Intuition_IsOpen())
        Intuition_Flush();
    return TRUE;
}

// Plain information windows: there is no toolkit settings program here.
IPTR on_AboutMUI(Object *obj)
{
    // The string is split after the escape because "c" is a hex digit and would be read as part of
    // the number.
    MUI_Request(obj, nullptr, 0, "About the toolkit", "*_Ok", "\x1b" "cThis program uses the Trevane toolkit,\nversion %ld.%ld.", 20,
                2200);
    return 0;
}

IPTR on_OpenConfigWindow(Object *obj)
{
    MUI_Request(obj, nullptr, 0, "Toolkit settings", "*_Ok",
                "\x1b" "cThe toolkit has no settings of its own:\nits look follows the program's settings.");
    return 0;
}

IPTR on_AddMember(Object *obj, opMember *msg) { return add_window(obj, data_of(obj), msg->opam_Object); }

IPTR on_RemMember(Object *obj, opMember *msg) { return remove_window(obj, data_of(obj), msg->opam_Object); }

// Passes the method on until one answers with non-zero or, without stopAtFirst, to all of them.
// The first non-zero answer is kept either way; later ones do not replace it.
IPTR on_FindUData(IClass *cl, Object *obj, Msg msg, bool stopAtFirst)
{
    // The menu strip and every window (their roots look further).
    IPTR answer = DoSuperMethodA(cl, obj, msg);
    ApplicationData *data = data_of(obj);
    if (!(answer && stopAtFirst) && data->menustrip) {
        IPTR found = DoMethodA(data->menustrip, msg);
        answer = answer ? answer : found;
    }
    for (Object *window : windows_of(data)) {
        if (answer && stopAtFirst)
            break;
        IPTR found = DoMethodA(window, msg);
        answer = answer ? answer : found;
    }
    return answer;
}

// Tells whether a layer belongs to one of our open windows. NULL is ruled out first, so that it
// cannot match a window whose own layer is NULL.
IPTR on_OwnsLayer(Object *obj, MUIP_Application_OwnsLayer *msg)
{
    if (!msg->layer)
        return FALSE;
    for (Object *window : windows_of(data_of(obj))) {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        if (w && w->WLayer == msg->layer)
            return TRUE;
    }
    return FALSE;
}

// Sends each method to its function and the rest to the superclass. Of the four user-data methods
// only MUIM_SetUData goes on after a hit, since it has to reach every object with that id.
IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case OM_ADDMEMBER: return on_AddMember(obj, reinterpret_cast<opMember *>(msg));
    case OM_REMMEMBER: return on_RemMember(obj, reinterpret_cast<opMember *>(msg));
    case MUIM_Application_NewInput: return on_NewInput(obj, reinterpret_cast<MUIP_Application_NewInput *>(msg));
    case MUIM_Application_ReturnID: return on_ReturnID(obj, reinterpret_cast<MUIP_Application_ReturnID *>(msg));
    case MUIM_Application_PushMethod: return on_PushMethod(obj, reinterpret_cast<MUIP_Application_PushMethod *>(msg));
    case MUIM_Application_KillPushMethod:
        return on_KillPushMethod(obj, reinterpret_cast<MUIP_Application_KillPushMethod *>(msg));
    case MUIM_Application_AddInputHandler:
        return on_AddInputHandler(obj, reinterpret_cast<MUIP_Application_AddInputHandler *>(msg));
    case MUIM_Application_RemInputHandler:
        return on_RemInputHandler(obj, reinterpret_cast<MUIP_Application_RemInputHandler *>(msg));
    case MUIM_Application_InputBuffered: return on_InputBuffered(obj);
    case MUIM_Application_AboutMUI: return on_AboutMUI(obj);
    case MUIM_Application_OpenConfigWindow: return on_OpenConfigWindow(obj);
    case MUIM_Application_OwnsLayer: return on_OwnsLayer(obj, reinterpret_cast<MUIP_Application_OwnsLayer *>(msg));
    case MUIM_FindUData: return on_FindUData(cl, obj, msg, true);
    case MUIM_GetUData: return on_FindUData(cl, obj, msg, true);
    case MUIM_SetUData: return on_FindUData(cl, obj, msg, false);
    case MUIM_SetUDataOnce: return on_FindUData(cl, obj, msg, true);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// Registers the class on top of Notify.mui, with room for ApplicationData in each object. On
// failure it returns NULL and leaves g_class alone.
MUI_CustomClass *ApplicationClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Notify.mui"), sizeof(ApplicationData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
