// Windows: a display window, a wrapped bitmap over its surface with one
// layer, and the UserPort.

#include "platform/intuition/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/display/Display.h"
#include "platform/graphics/BitMap.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/IntuitionState.h"

namespace {

// Opens, changes and closes windows, each a display window whose surface is wrapped by a bitmap
// under one layer, so drawing through RPort lands in that surface. The state's windows vector
// holds the open windows front to back and also decides whether a pointer is valid: calls such as
// CloseWindow do nothing for one not in it. The screen's FirstWindow chain holds the same windows
// in opening order. Drawing is gathered into one changed box per window until Intuition_Flush
// presents it, and a resize must pass through Intuition_Rewrap before further drawing.
constexpr LONG kMaxSize = 32767;

// Keeps relative sizing valid: a width of 100 changed by -300 gives -200, which becomes 1.
LONG clamp_size(LONG v) { return std::clamp<LONG>(v, 1, kMaxSize); }

// The copy is released with std::free. Null answers null, so callers must look at the source to
// tell "no text" from a failed copy.
STRPTR copy_text(CONST_STRPTR text) { return text ? strdup(text) : nullptr; }

// The settings of a window before it exists, starting from the defaults for absent tags. The text
// pointers still belong to the caller; OpenWindowTagList copies them.
struct WindowTags {
    LONG left = 0, top = 0, width = 640, height = 480;
    CONST_STRPTR title = nullptr;
    CONST_STRPTR screenTitle = nullptr;
    ULONG flags = 0;
    ULONG idcmp = 0;
    bool activate = false;
    bool autoAdjust = true;
    bool clear = true;
    bool badScreen = false;
    LONG minWidth = 1, minHeight = 1, maxWidth = kMaxSize, maxHeight = kMaxSize;
    MsgPort *userPort = nullptr;
};

void flag(ULONG *flags, ULONG bit, IPTR on)
{
    if (on)
        *flags |= bit;
    else
        *flags &= ~bit;
}

// Tags are applied in list order, so for a repeated tag the later value wins. Unknown tags are
// skipped, as are WA_CustomScreen and WA_PubScreen.
WindowTags read_tags(const TagItem *tags)
{
    WindowTags t;
    const TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) {
        IPTR d = item->ti_Data;
        switch (item->ti_Tag) {
        case WA_Left: t.left = LONG(d); break;
        case WA_Top: t.top = LONG(d); break;
        case WA_Width:
        case WA_InnerWidth: t.width = LONG(d); break;
        case WA_Height:
        case WA_InnerHeight: t.height = LONG(d); break;
        case WA_Title: t.title = reinterpret_cast<CONST_STRPTR>(d); break;
        case WA_ScreenTitle: t.screenTitle = reinterpret_cast<CONST_STRPTR>(d); break;
        // Only adds bits, unlike the BOOL tags, which also clear theirs. A WA_Borderless of FALSE
        // therefore removes the bit only when it comes after a WA_Flags that sets it.
        case WA_Flags: t.flags |= ULONG(d); break;
        case WA_IDCMP: t.idcmp = ULONG(d); break;
        case WA_Activate: t.activate = d != 0; break;
        case WA_Borderless: flag(&t.flags, WFLG_BORDERLESS, d); break;
        case WA_SizeGadget: flag(&t.flags, WFLG_SIZEGADGET, d); break;
        case WA_DragBar: flag(&t.flags, WFLG_DRAGBAR, d); break;
        case WA_DepthGadget: flag(&t.flags, WFLG_DEPTHGADGET, d); break;
        case WA_CloseGadget: flag(&t.flags, WFLG_CLOSEGADGET, d); break;
        case WA_Backdrop: flag(&t.flags, WFLG_BACKDROP, d); break;
        case WA_ReportMouse: flag(&t.flags, WFLG_REPORTMOUSE, d); break;
        case WA_RMBTrap: flag(&t.flags, WFLG_RMBTRAP, d); break;
        case WA_NoCareRefresh: flag(&t.flags, WFLG_NOCAREREFRESH, d); break;
        case WA_SimpleRefresh: flag(&t.flags, WFLG_SIMPLE_REFRESH, d); break;
        // WFLG_SMART_REFRESH is 0, so smart refresh is expressed by the absence of the simple bit.
        case WA_SmartRefresh: flag(&t.flags, WFLG_SIMPLE_REFRESH, !d); break;
        case WA_GimmeZeroZero: flag(&t.flags, WFLG_GIMMEZEROZERO, d); break;
        case WA_Hidden: flag(&t.flags, WFLG_HIDDEN, d); break;
        case WA_MinWidth: t.minWidth = LONG(d); break;
        case WA_MinHeight: t.minHeight = LONG(d); break;
        case WA_MaxWidth: t.maxWidth = LONG(d); break;
        case WA_MaxHeight: t.maxHeight = LONG(d); break;
        case WA_PubScreenName:
            if (d && std::strcmp(reinterpret_cast<CONST_STRPTR>(d), PUBSCREEN_WORKBENCH) != 0)
                t.badScreen = true;
            break;
        case WA_UserPort: t.userPort = reinterpret_cast<MsgPort *>(d); break;
        case WA_AutoAdjust: t.autoAdjust = d != 0; break;
        case WA_NoBackFill: t.clear = d == 0; break;
        default: break;
        }
    }
    return t;
}

// Keeps the box on the screen: shrinks it to the screen, then moves it in.
void adjust_box(const Screen &s, WindowTags *t)
{
    // The size is cut first, so the room left for the position below is not negative. On a screen
    // 1000 wide, a window 600 wide at left 700 moves to 400.
    t->width = std::min(t->width, s.Width);
    t->height = std::min(t->height, s.Height);
    t->left = std::clamp<LONG>(t->left, 0, std::max<LONG>(0, s.Width - t->width));
    t->top = std::clamp<LONG>(t->top, 0, std::max<LONG>(0, s.Height - t->height));
}

void unlink_from_screen(Window *window)
{
    Screen &s = Intuition_State().screen;
    // Walks the links themselves, not the windows, so removing the first window needs no case of
    // its own.
    for (Window **p = &s.FirstWindow; *p; p = &(*p)->NextWindow) {
        if (*p == window) {
            *p = window->NextWindow;
            return;
        }
    }
}

// Also serves windows that OpenWindowTagList only half built, so members may still be null. The
// layer goes before its bitmap, and the bitmap before the display window whose pixels it wraps.
// The UserPort is not handled here.
void free_window(Window *w)
{
    WindowPrivate *p = w->priv;
    if (w->WLayer)
        DeleteLayer(0, w->WLayer);
    DisposeLayerInfo(p->layerInfo);
    FreeBitMap(p->bitmap);
    Display_DestroyWindow(p->display);
    std::free(w->Title);
    std::free(w->ScreenTitle);
    delete p;
    delete w;
}

void mark_all(Window *w) { Intuition_WindowChanged(w, nullptr); }

}  // namespace

// Compares the pointer without following it, so callers can test it before they touch any field.
bool Intuition_IsWindow(Window *window)
{
    auto &v = Intuition_State().windows;
    return window && std::find(v.begin(), v.end(), window) != v.end();
}

Window *Intuition_FindWindow(DisplayWindow *display)
{
    for (Window *w : Intuition_State().windows)
        if (w->priv->display == display)
            return w;
    return nullptr;
}

// Must run after the surface has changed. The layer must exist, and its bitmap is rewrapped in
// place even at an unchanged size, since the pixels may have moved.
void Intuition_Rewrap(Window *w)
{
    DisplaySurface s = Display_GetSurface(w->priv->display);
    // Layer bounds are inclusive, so 0 to 639 means a width of 640. MoveSizeLayer takes
    // differences: growing to 800 passes 160.
    LONG oldWidth = w->WLayer->bounds.MaxX - w->WLayer->bounds.MinX + 1;
    LONG oldHeight = w->WLayer->bounds.MaxY - w->WLayer->bounds.MinY + 1;
    Graphics_RewrapBitMap(w->priv->bitmap, s.pixels, ULONG(s.width), ULONG(s.height), ULONG(s.stride));
    Graphics_SetLayerBitMap(w->WLayer, w->priv->bitmap);
    if (s.width != oldWidth || s.height != oldHeight)
        MoveSizeLayer(w->WLayer, 0, 0, s.width - oldWidth, s.height - oldHeight);
    w->Width = w->GZZWidth = s.width;
    w->Height = w->GZZHeight = s.height;
    // Comes after the new size is stored, because Intuition_WindowChanged clips to Width and
    // Height.
    mark_all(w);
}

// Takes out only this window's messages, so other windows sharing the port keep theirs. Each
// queued node is read as an IntuiMessage, so the port may hold nothing else.
void Intuition_StripMessages(Window *window)
{
    MsgPort *port = window->UserPort;
    if (!port)
        return;
    std::vector<IntuiMessage *> mine;
    pthread_mutex_lock(&port->mp_Lock);
    for (Node *n = ListFirst(&port->mp_MsgList); n;) {
        // Fetched before Remove, which takes the node out of the chain. The messages are deleted
        // only after the port is unlocked, keeping the lock short.
        Node *next = ListNext(n);
        auto msg = reinterpret_cast<IntuiMessage *>(n);
        if (msg->IDCMPWindow == window) {
            Remove(n);
            mine.push_back(msg);
        }
        n = next;
    }
    pthread_mutex_unlock(&port->mp_Lock);
    for (IntuiMessage *msg : mine)
        delete msg;
}

void Intuition_CloseAllWindows()
{
    auto &v = Intuition_State().windows;
    // Ends because the last window is always in the vector, so CloseWindow accepts it and erases
    // it.
    while (!v.empty())
        CloseWindow(v.back());
}

Window *OpenWindowTagList(const TagItem *tags)
{
    if (!Intuition_EnsureOpen())
        return nullptr;
    IntuitionState &st = Intuition_State();
    WindowTags t = read_tags(tags);
    // Checked before the box is adjusted, so a width of 40000 is refused, not shrunk to the
    // screen.
    if (t.badScreen || t.width < 1 || t.height < 1 || t.width > kMaxSize || t.height > kMaxSize)
        return nullptr;
    if (t.autoAdjust)
        adjust_box(st.screen, &t);

    auto w = new (std::nothrow) Window{};
    auto p = new (std::nothrow) WindowPrivate{};
    if (!w || !p) {
        delete w;
        delete p;
        return nullptr;
    }
    w->priv = p;
    std::string title = Intuition_Latin1ToUtf8(t.title);
    DisplayWindowSpec spec;
    spec.left = t.left;
    spec.top = t.top;
    spec.width = t.width;
    spec.height = t.height;
    spec.title = title.c_str();
    spec.borderless = (t.flags & WFLG_BORDERLESS) != 0;
    spec.resizable = (t.flags & WFLG_SIZEGADGET) != 0;
    spec.visible = !(t.flags & WFLG_HIDDEN);
    // Each step below runs only if the one before succeeded and otherwise leaves null, so testing
    // WLayer at the end covers the whole chain.
    p->display = Display_CreateWindow(spec);
    DisplaySurface s = p->display ? Display_GetSurface(p->display) : DisplaySurface{};
    p->bitmap = s.pixels ? Graphics_WrapBitMap(s.pixels, ULONG(s.width), ULONG(s.height), ULONG(s.stride)) : nullptr;
    p->layerInfo = p->bitmap ? NewLayerInfo() : nullptr;
    w->WLayer = p->layerInfo ? CreateUpfrontLayer(p->layerInfo, p->bitmap, 0, 0, s.width - 1, s.height - 1,
                                                  LAYERSMART, nullptr)
                             : nullptr;
    w->Title = copy_text(t.title);
    w->ScreenTitle = copy_text(t.screenTitle);
    // A null title is no failure; only a given text without a copy is.
    if (!w->WLayer || (t.title && !w->Title) || (t.screenTitle && !w->ScreenTitle)) {
        free_window(w);
        return nullptr;
    }
    w->LeftEdge = t.left;
    w->TopEdge = t.top;
    // Taken from the surface, not from the tags, so the fields match what can really be drawn
    // into.
    w->Width = w->GZZWidth = s.width;
    w->Height = w->GZZHeight = s.height;
    w->MinWidth = t.minWidth;
    w->MinHeight = t.minHeight;
    w->MaxWidth = t.maxWidth;
    w->MaxHeight = t.maxHeight;
    // The active bit is state, so a caller can't set it through WA_Flags.
    w->Flags = t.flags & ~WFLG_WINDOWACTIVE;
    w->WScreen = &st.screen;
    w->RPort = w->WLayer->rp;
    w->IFont = st.font;
    if (st.font)
        SetFont(w->RPort, st.font);
    // A shared port leaves ownPort unset, which keeps CloseWindow from deleting it. With neither a
    // port nor classes, UserPort stays null until ModifyIDCMP asks for one.
    if (t.userPort) {
        w->UserPort = t.userPort;
    } else if (t.idcmp) {
        w->UserPort = CreateMsgPort();
        p->ownPort = true;
        if (!w->UserPort) {
            free_window(w);
            return nullptr;
        }
    }
    w->IDCMPFlags = t.idcmp;

    if (t.clear)
        SetRast(w->RPort, 0);
    // New windows start at the front of the stacking order, but are appended to the screen's chain
    // below, which keeps opening order.
    st.windows.insert(st.windows.begin(), w);
    Window **last = &st.screen.FirstWindow;
    while (*last)
        last = &(*last)->NextWindow;
    *last = w;
    {
        std::lock_guard<std::recursive_mutex> lock(st.pubLock);
        ++st.pubNode.psn_VisitorCount;
    }
    // Works only now that the window is in the vector, since unregistered windows are ignored. The
    // flush then shows the first contents without waiting for the event loop.
    mark_all(w);
    Intuition_Flush();
    if (t.activate)
        ActivateWindow(w);
    return w;
}

void CloseWindow(Window *window)
{
    if (!Intuition_IsWindow(window))
        return;
    IntuitionState &st = Intuition_State();
    // Cleared before the memory goes, so the state doesn't keep pointing at a freed window.
    if (st.active == window) {
        st.active = nullptr;
        Intuition_UpdateTicks();
    }
    st.windows.erase(std::find(st.windows.begin(), st.windows.end(), window));
    unlink_from_screen(window);
    // Needed for a shared port too: it outlives the window, and messages left there would name
    // freed memory. For an own port it must precede DeleteMsgPort.
    Intuition_StripMessages(window);
    if (window->priv->ownPort)
        DeleteMsgPort(window->UserPort);
    {
        std::lock_guard<std::recursive_mutex> lock(st.pubLock);
        if (st.pubNode.psn_VisitorCount > 0)
            --st.pubNode.psn_VisitorCount;
    }
    free_window(window);
}

BOOL ModifyIDCMP(Window *window, ULONG flags)
{
    if (!Intuition_IsWindow(window))
        return FALSE;
    // A port is made only when classes are first asked for. Flags of 0 delete an own port with its
    // messages, while a shared port stays attached and only the flags change.
    if (flags && !window->UserPort) {
        window->UserPort = CreateMsgPort();
        if (!window->UserPort)
            return FALSE;
        window->priv->ownPort = true;
    } else if (!flags && window->priv->ownPort) {
        Intuition_StripMessages(window);
        DeleteMsgPort(window->UserPort);
        window->UserPort = nullptr;
        window->priv->ownPort = false;
    }
    window->IDCMPFlags = flags;
    Intuition_UpdateTicks();
    return TRUE;
}

// The size is held to 1..32767 only; the window's Min and Max fields are not applied here.
// Messages are posted after the rewrap, so their receiver finds the new size and surface.
void ChangeWindowBox(Window *window, LONG left, LONG top, LONG width, LONG height)
{
    if (!Intuition_IsWindow(window))
        return;
    width = clamp_size(width);
    height = clamp_size(height);
    Display_MoveWindow(window->priv->display, left, top);
    window->LeftEdge = left;
    window->TopEdge = top;
    bool resized = width != window->Width || height != window->Height;
    if (resized && Display_ResizeWindow(window->priv->display, width, height))
        Intuition_Rewrap(window);
    Intuition_PostMessage(window, IDCMP_CHANGEWINDOW, 0, 0, nullptr);
    if (resized)
        Intuition_PostMessage(window, IDCMP_NEWSIZE, 0, 0, nullptr);
}

BOOL WindowLimits(Window *window, LONG minWidth, LONG minHeight, LONG maxWidth, LONG maxHeight)
{
    if (!Intuition_IsWindow(window))
        return FALSE;
    // Kept limits are merged in before checking, so a new minimum of 400 fails against a kept
    // maximum of 300. Nothing is stored until all four have passed.
    LONG minW = minWidth ? minWidth : window->MinWidth;
    LONG minH = minHeight ? minHeight : window->MinHeight;
    LONG maxW = maxWidth ? maxWidth : window->MaxWidth;
    LONG maxH = maxHeight ? maxHeight : window->MaxHeight;
    auto in_range = [](LONG v) { return v >= 1 && v <= kMaxSize; };
    if (!in_range(minW) || !in_range(minH) || !in_range(maxW) || !in_range(maxH) || minW > maxW || minH > maxH)
        return FALSE;
    window->MinWidth = minW;
    window->MinHeight = minH;
    window->MaxWidth = maxW;
    window->MaxHeight = maxH;
    return TRUE;
}

void MoveWindow(Window *window, LONG dx, LONG dy)
{
    // Tested here as well as in ChangeWindowBox, because the window's fields are read to build the
    // arguments.
    if (Intuition_IsWindow(window))
        ChangeWindowBox(window, window->LeftEdge + dx, window->TopEdge + dy, window->Width, window->Height);
}

void SizeWindow(Window *window, LONG dx, LONG dy)
{
    if (Intuition_IsWindow(window))
        ChangeWindowBox(window, window->LeftEdge, window->TopEdge, window->Width + dx, window->Height + dy);
}

void WindowToFront(Window *window)
{
    if (!Intuition_IsWindow(window))
        return;
    auto &v = Intuition_State().windows;
    // Keeps the vector in step with the display's stacking, on which Intuition_WindowAt relies.
    // The screen's FirstWindow chain is not reordered.
    v.erase(std::find(v.begin(), v.end(), window));
    v.insert(v.begin(), window);
    Display_RaiseWindow(window->priv->display);
}

void WindowToBack(Window *window)
{
    if (!Intuition_IsWindow(window))
        return;
    auto &v = Intuition_State().windows;
    v.erase(std::find(v.begin(), v.end(), window));
    v.push_back(window);
    Display_LowerWindow(window->priv->display);
}

// Only asks the display for the focus; the state's active window is not changed here.
void ActivateWindow(Window *window)
{
    if (Intuition_IsWindow(window))
        Display_FocusWindow(window->priv->display);
}

void SetWindowTitles(Window *window, CONST_STRPTR title, CONST_STRPTR screenTitle)
{
    if (!Intuition_IsWindow(window))
        return;
    if (title != WindowTitleUnchanged()) {
        STRPTR copy = copy_text(title);
        // A null copy is accepted only when clearing was asked for. If copying fails, the old
        // title stays, both here and on the display.
        if (!title || copy) {
            std::free(window->Title);
            window->Title = copy;
            Display_SetTitle(window->priv->display, Intuition_Latin1ToUtf8(title).c_str());
        }
    }
    // Only stored in the window; the display isn't told about it.
    if (screenTitle != WindowTitleUnchanged()) {
        STRPTR copy = copy_text(screenTitle);
        if (!screenTitle || copy) {
            std::free(window->ScreenTitle);
            window->ScreenTitle = copy;
        }
    }
}

void Intuition_SetWindowCursor(Window *window, DisplayCursor cursor)
{
    if (Intuition_IsWindow(window))
        Display_SetCursor(window->priv->display, cursor);
}

void Intuition_WindowChanged(Window *window, const Rectangle *rect)
{
    if (!Intuition_IsWindow(window))
        return;
    WindowPrivate *p = window->priv;
    Rectangle all{0, 0, window->Width - 1, window->Height - 1};
    // Clipped to the window, so a part outside it is never presented and a box wholly outside
    // marks nothing.
    Rectangle r = rect ? Rectangle_Intersect(*rect, all) : all;
    if (Rectangle_IsEmpty(r))
        return;
    // The first mark replaces the box, because Intuition_Flush resets only the flag and leaves old
    // bounds behind.
    if (!p->changed) {
        p->changedBox = r;
        p->changed = true;
        return;
    }
    // Later marks widen the box to enclose both. Marks at 0..9 and 90..99 on both axes become
    // 0..99, so the untouched middle is presented as well.
    p->changedBox.MinX = std::min(p->changedBox.MinX, r.MinX);
    p->changedBox.MinY = std::min(p->changedBox.MinY, r.MinY);
    p->changedBox.MaxX = std::max(p->changedBox.MaxX, r.MaxX);
    p->changedBox.MaxY = std::max(p->changedBox.MaxY, r.MaxY);
}

void Intuition_Flush()
{
    for (Window *w : Intuition_State().windows) {
        WindowPrivate *p = w->priv;
        if (!p->changed)
            continue;
        const Rectangle &r = p->changedBox;
        // The box is inclusive, hence the added 1: 0 to 99 is presented as 100 pixels.
        Display_Present(p->display, r.MinX, r.MinY, r.MaxX - r.MinX + 1, r.MaxY - r.MinY + 1);
        p->changed = false;
    }
}

// Answers null for a null or closed window, so callers must check before using the result.
DisplayWindow *Intuition_DisplayWindow(Window *window)
{
    return Intuition_IsWindow(window) ? window->priv->display : nullptr;
}
