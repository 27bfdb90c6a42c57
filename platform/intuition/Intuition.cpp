// Opening and closing intuition, and turning display events into
// IntuiMessages on the windows' ports.

#include "platform/intuition/Intuition.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/display/RawKey.h"
#include "platform/exec/Signal.h"
#include "platform/graphics/ColorMap.h"
#include "platform/intuition/IntuitionState.h"
#include "platform/timer/Timer.h"

namespace {

constexpr long kTickNanos = 100000000;  // ten a second

BOOL post_message(Window *window, ULONG cls, UWORD code, UWORD qualifier, APTR iaddress, UWORD keyChar);

// Fills the one public screen in the shared state and publishes it under the Workbench name. Font
// and RastPort.BitMap point at things the state holds, so they last only until close_screen.
void open_screen(IntuitionState &st)
{
    Screen &s = st.screen;
    s = Screen{};
    Display_GetScreenSize(&s.Width, &s.Height, nullptr);
    s.Depth = 24;
    s.Title = PUBSCREEN_WORKBENCH;
    s.DefaultTitle = PUBSCREEN_WORKBENCH;
    st.fontAttr = TextAttr{"helvetica.font", 13, FS_NORMAL, 0};
    s.Font = &st.fontAttr;
    s.ViewPort.ColorMap = GetColorMap(256);
    // This bitmap stays 16 by 16 pixels whatever the display measures, so code that needs the
    // screen's size must read Width and Height.
    s.BitMap = AllocBitMap(16, 16, 24, BMF_CLEAR, nullptr);
    InitRastPort(&s.RastPort);
    s.RastPort.BitMap = s.BitMap;
    st.font = OpenFont(&st.fontAttr);
    if (st.font)
        SetFont(&s.RastPort, st.font);

    // The list head has to be initialised before AddTail, and the node gets its name and screen
    // before it is linked, so the entry is complete once it is in the list.
    NewList(&st.pubList);
    st.pubNode = PubScreenNode{};
    st.pubNode.psn_Node.ln_Name = const_cast<char *>(PUBSCREEN_WORKBENCH);
    st.pubNode.psn_Screen = &s;
    AddTail(&st.pubList, &st.pubNode.psn_Node);
}

void close_screen(IntuitionState &st)
{
    // The lock is held to the end of the function and the node comes out first, so whoever
    // searches the list under pubLock finds the screen whole or not at all.
    std::lock_guard<std::recursive_mutex> lock(st.pubLock);
    Remove(&st.pubNode.psn_Node);
    if (st.font)
        CloseFont(st.font);
    st.font = nullptr;
    FreeBitMap(st.screen.BitMap);
    FreeColorMap(st.screen.ViewPort.ColorMap);
    st.screen = Screen{};
}

// Ends the life of messages made by post_message: their reply port is st.replyPort, and this is
// where they are deleted. The cast back works because ExecMessage is the first member of
// IntuiMessage.
void sweep_replies(IntuitionState &st)
{
    while (Message *m = GetMsg(st.replyPort)) {
        auto msg = reinterpret_cast<IntuiMessage *>(m);
        // A reply can arrive after its window has closed, so the window is looked up before its
        // private part is touched. Clearing the flag lets Intuition_Tick send that window its next
        // tick.
        if (msg->Class == IDCMP_INTUITICKS && Intuition_IsWindow(msg->IDCMPWindow))
            msg->IDCMPWindow->priv->tickPending = false;
        delete msg;
    }
}

// Moves the activation to another window, or to none for NULL. The old window hears of its loss
// before the new one hears of its gain. A window passed in must be in st.windows, because erase
// needs a valid position.
void set_active(IntuitionState &st, Window *window)
{
    if (st.active == window)
        return;
    if (Window *old = st.active) {
        old->Flags &= ~WFLG_WINDOWACTIVE;
        st.active = nullptr;
        Intuition_PostMessage(old, IDCMP_INACTIVEWINDOW, 0, 0, nullptr);
    }
    if (window) {
        st.active = window;
        window->Flags |= WFLG_WINDOWACTIVE;
        // The list runs front to back, so the newly active window moves to its head.
        auto &order = st.windows;
        order.erase(std::find(order.begin(), order.end(), window));
        order.insert(order.begin(), window);
        Intuition_PostMessage(window, IDCMP_ACTIVEWINDOW, 0, 0, nullptr);
    }
    // Needed on both paths: the new window may not want ticks, and with no active window the timer
    // has to stop.
    Intuition_UpdateTicks();
}

// The control character VANILLAKEY reports for a key that makes no text.
UWORD vanilla_control(UWORD rawKey)
{
    switch (rawKey) {
    case RAWKEY_RETURN:
    case RAWKEY_KP_ENTER: return 13;
    case RAWKEY_TAB: return 9;
    case RAWKEY_BACKSPACE: return 8;
    case RAWKEY_ESCAPE: return 27;
    case RAWKEY_DELETE: return 127;
    default: return 0;
    }
}

// Posts one VANILLAKEY per ISO-8859-1 character of UTF-8 text.
ULONG post_text(Window *w, const char *text, UWORD qualifier)
{
    ULONG sent = 0;
    // Unsigned bytes keep the range tests below right where plain char is signed.
    auto p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        uint32_t cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else {
            cp = *p & 0x07;
            extra = 3;
        }
        ++p;
        // Takes the continuation bytes, six bits each. The bytes C3 A9 give 3, then 3 << 6 | 0x29
        // = 0xE9. The terminating zero is no continuation byte, so a sequence cut short ends here
        // without reading past the text.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
            cp = cp << 6 | (*p & 0x3F);
        // A leftover count means the sequence was incomplete, and such a character is dropped, as
        // is one above 0xFF.
        if (extra == 0 && cp <= 0xFF && Intuition_PostMessage(w, IDCMP_VANILLAKEY, UWORD(cp), qualifier, nullptr))
            ++sent;
    }
    return sent;
}

ULONG post_key(Window *w, const DisplayEvent &e)
{
    // The event's own character wins; the default for the raw code serves only when the event has
    // none.
    UWORD c = e.character ? e.character : RawKey_DefaultChar(e.code);
    return post_message(w, IDCMP_RAWKEY, e.code, e.qualifier, nullptr, c) ? 1 : 0;
}

ULONG translate(IntuitionState &st, const DisplayEvent &e)
{
    Window *w = Intuition_FindWindow(e.window);
    if (!w)
        return 0;
    auto post = [&](ULONG cls, UWORD code) { return Intuition_PostMessage(w, cls, code, e.qualifier, nullptr) ? 1u : 0u; };
    // Must run before post, since post_message copies the pointer position out of the window. With
    // LeftEdge 100 and an event x of 20, the window gets 20 and the screen 120.
    auto track = [&] {
        w->MouseX = e.x;
        w->MouseY = e.y;
        st.screen.MouseX = w->LeftEdge + e.x;
        st.screen.MouseY = w->TopEdge + e.y;
    };
    switch (e.kind) {
    case DisplayEventKind::KeyDown: {
        ULONG sent = post_key(w, e);
        // Zero means the key has no control character, so a key such as a letter sends only RAWKEY
        // here and its VANILLAKEY comes from the Text event.
        if (UWORD c = vanilla_control(e.code))
            sent += post(IDCMP_VANILLAKEY, c);
        return sent;
    }
    case DisplayEventKind::KeyUp: return post_key(w, e);
    case DisplayEventKind::Text: return post_text(w, e.text, e.qualifier);
    case DisplayEventKind::ButtonDown:
    case DisplayEventKind::ButtonUp:
        track();
        return post(IDCMP_MOUSEBUTTONS, e.code);
    case DisplayEventKind::MouseMove:
        track();
        if ((w->Flags & WFLG_REPORTMOUSE) ||
            (e.qualifier & (IEQUALIFIER_LEFTBUTTON | IEQUALIFIER_MIDBUTTON | IEQUALIFIER_RBUTTON)))
            return post(IDCMP_MOUSEMOVE, IECODE_NOBUTTON);
        return 0;
    case DisplayEventKind::Wheel:
        track();
        return post(IDCMP_RAWKEY, e.code);
    case DisplayEventKind::Close: return post(IDCMP_CLOSEWINDOW, 0);
    case DisplayEventKind::Activate:
        set_active(st, w);
        return 1;
    case DisplayEventKind::Deactivate:
        // A Deactivate that comes after another window became active must not take the activation
        // from that window.
        if (st.active == w)
            set_active(st, nullptr);
        return 1;
    case DisplayEventKind::Resize: {
        // The surface is wrapped anew before anything is posted, so a receiver of these messages
        // finds the window already matching its new size.
        Intuition_Rewrap(w);
        ULONG sent = post(IDCMP_NEWSIZE, 0) + post(IDCMP_CHANGEWINDOW, 0);
        if (!(w->Flags & WFLG_NOCAREREFRESH))
            sent += post(IDCMP_REFRESHWINDOW, 0);
        return sent;
    }
    case DisplayEventKind::Move:
        // For a Move, x and y are the window's new place and not the pointer's, so track is not
        // called.
        w->LeftEdge = e.x;
        w->TopEdge = e.y;
        return post(IDCMP_CHANGEWINDOW, 0);
    }
    return 0;
}

}  // namespace

IntuitionState &Intuition_State()
{
    static IntuitionState state;
    return state;
}

bool Intuition_EnsureOpen() { return Intuition_State().open || Intuition_Open(); }

void Intuition_UpdateTicks()
{
    IntuitionState &st = Intuition_State();
    if (st.tickFd < 0)
        return;
    bool want = st.active && (st.active->IDCMPFlags & IDCMP_INTUITICKS);
    // Setting a running timer again would restart its interval, and frequent calls could then hold
    // off the tick, so only a change gets through.
    if (want == st.ticking)
        return;
    // An all-zero spec disarms the timer; otherwise the first tick comes after a tenth of a second
    // and repeats at that interval.
    itimerspec spec{};
    if (want)
        spec = itimerspec{{0, kTickNanos}, {0, kTickNanos}};
    timerfd_settime(st.tickFd, 0, &spec, nullptr);
    st.ticking = want;
}

std::string Intuition_Latin1ToUtf8(CONST_STRPTR text)
{
    std::string out;
    for (auto p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            // Two bytes are enough for every character up to 0xFF: 0xE9 becomes C3 A9.
            out += char(0xC0 | (*p >> 6));
            out += char(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

BOOL Intuition_Open(DisplayBackendKind kind)
{
    IntuitionState &st = Intuition_State();
    if (st.open)
        return TRUE;
    // The input wait belongs to the task that opens: only the main task may.
    if (FindTask(nullptr) != Exec_MainTask())
        return FALSE;
    // Noted before opening, because Intuition_Close closes the display only when it was opened
    // here.
    st.ownsDisplay = !Display_IsOpen();
    if (st.ownsDisplay && !Display_Open(kind))
        return FALSE;
    st.task = FindTask(nullptr);
    st.inputSignal = AllocSignal(-1);
    st.replyPort = CreateMsgPort();
    st.tickFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // The three resources are checked together, and a failure puts the fields back to their closed
    // values, so a later call can start afresh.
    if (st.inputSignal < 0 || !st.replyPort || st.tickFd < 0) {
        if (st.tickFd >= 0)
            close(st.tickFd);
        DeleteMsgPort(st.replyPort);
        FreeSignal(st.inputSignal);
        st.tickFd = -1;
        st.replyPort = nullptr;
        st.inputSignal = -1;
        if (st.ownsDisplay)
            Display_Close();
        return FALSE;
    }
    // Replies are collected at the next input turn; they need no wake-up.
    st.replyPort->mp_Flags = PA_IGNORE;
    st.displayFd = Display_WaitFd();
    // Display and timer share one signal, so Intuition_HandleInput checks both sources each time.
    ULONG mask = 1u << st.inputSignal;
    Exec_AddWaitFd(st.displayFd, POLLIN, mask);
    Exec_AddWaitFd(st.tickFd, POLLIN, mask);
    st.ticking = false;
    open_screen(st);
    st.open = true;
    return TRUE;
}

void Intuition_Close()
{
    IntuitionState &st = Intuition_State();
    if (!st.open)
        return;
    // Windows go first, while the display, the reply port and the screen still exist.
    Intuition_CloseAllWindows();
    // The descriptors leave the wait before the timer is closed, or the task would wait on a
    // number that is closed or reused.
    Exec_RemWaitFd(st.displayFd);
    Exec_RemWaitFd(st.tickFd);
    close(st.tickFd);
    st.tickFd = -1;
    st.displayFd = -1;
    // Messages still on the reply port have to be freed before the port is deleted.
    sweep_replies(st);
    DeleteMsgPort(st.replyPort);
    st.replyPort = nullptr;
    FreeSignal(st.inputSignal);
    st.inputSignal = -1;
    close_screen(st);
    if (st.ownsDisplay)
        Display_Close();
    st.open = false;
}

BOOL Intuition_IsOpen() { return Intuition_State().open ? TRUE : FALSE; }

ULONG Intuition_InputSignals()
{
    IntuitionState &st = Intuition_State();
    return st.open ? 1u << st.inputSignal : 0;
}

ULONG Intuition_HandleInput()
{
    IntuitionState &st = Intuition_State();
    if (!st.open)
        return 0;
    // Sweeping first lets a tick replied since the last turn clear its flag in time for the timer
    // check below.
    sweep_replies(st);
    ULONG sent = 0;
    DisplayEvent e;
    while (Display_NextEvent(&e))
        sent += translate(st, e);
    uint64_t expirations = 0;
    // The descriptor is non-blocking, so read fails when no tick is due. The count covers all
    // missed intervals: after 350 ms it is 3, yet only one tick is sent.
    if (read(st.tickFd, &expirations, sizeof expirations) == sizeof expirations && expirations)
        Intuition_Tick();
    return sent;
}

BOOL Intuition_PostMessage(Window *window, ULONG cls, UWORD code, UWORD qualifier, APTR iaddress)
{
    return post_message(window, cls, code, qualifier, iaddress, 0);
}

namespace {

// Every IntuiMessage is made here. The window is looked up before its fields are read, and nothing
// is allocated for a class it did not ask for.
BOOL post_message(Window *window, ULONG cls, UWORD code, UWORD qualifier, APTR iaddress, UWORD keyChar)
{
    IntuitionState &st = Intuition_State();
    if (!Intuition_IsWindow(window) || !window->UserPort || !(window->IDCMPFlags & cls))
        return FALSE;
    auto msg = new (std::nothrow) IntuiMessage{};
    if (!msg)
        return FALSE;
    msg->ExecMessage.mn_ReplyPort = st.replyPort;
    msg->ExecMessage.mn_Length = sizeof(IntuiMessage);
    msg->Class = cls;
    msg->Code = code;
    msg->Qualifier = qualifier;
    msg->IAddress = iaddress;
    msg->MouseX = static_cast<WORD>(window->MouseX);
    msg->MouseY = static_cast<WORD>(window->MouseY);
    TimeVal now;
    GetSysTime(&now);
    msg->Seconds = static_cast<ULONG>(now.tv_secs);
    msg->Micros = now.tv_micro;
    msg->IDCMPWindow = window;
    msg->KeyChar = keyChar;
    // Comes last, because from here the message belongs to the receiver until it is replied.
    PutMsg(window->UserPort, &msg->ExecMessage);
    return TRUE;
}

}  // namespace

Window *Intuition_ActiveWindow() { return Intuition_State().active; }

void Intuition_Tick()
{
    Window *w = Intuition_State().active;
    if (!w || w->priv->tickPending)
        return;
    // The flag is set only for a tick really sent; otherwise no reply would ever clear it and the
    // window's ticks would stop.
    if (Intuition_PostMessage(w, IDCMP_INTUITICKS, 0, 0, nullptr))
        w->priv->tickPending = true;
}
