// TearOffPanel.mcc: a group of a grip and the panel's contents, with a
// label and an orientation that notifies; torn off into a window of its
// own and docked back into its bays.

#include "platform/mui/TearOffPanelClass.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/display/RawKey.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/TearOffBayClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Turns presses, moves and releases on the grip into docking and tearing off. on_HandleEvent
// follows the drag; drop_at then picks a bay or the open screen and pushes the matching method to
// the application, so on_Dock or on_TearOff runs after the input event is over. Both take the
// panel out of its old parent before they give it a new one. The window field tells the two states
// apart: null while docked, set while torn off. The bay field stays set after tearing off, so the
// panel knows its way back.
constexpr LONG kDragDistance = 4;  // pixels the pointer moves before a panel is dragged
// In pixels on all four sides: a bay whose left edge is at 10 takes a drop at x 6, but not at 5.
constexpr LONG kBaySlack = 4;      // a drop this close to a bay still reaches it

struct TearOffPanelData {
    std::string *label;
    BOOL horizontal;
    Object *grip;
    // Kept while the panel is torn off, where its parent is no longer a bay. It is null before the
    // first docking and after TearOffPanel_ForgetBay.
    Object *bay;     // the bay it is in or came from
    Object *window;  // its own window while torn off
    // The window's handler list links this node itself, so it must stay in place until on_Cleanup
    // has removed it.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    BOOL pressed;
    BOOL dragging;
    LONG pressX, pressY;
    // Set just before a push and cleared when the pushed method arrives; on_Dispose uses it to
    // find the queue to clear.
    Object *pushedTo;  // the application holding a pushed tear-off or dock for it
};

IClass *g_class;

// Valid for objects of this class or a subclass; nothing here checks that.
TearOffPanelData *data_of(Object *obj) { return static_cast<TearOffPanelData *>(INST_DATA(g_class, obj)); }

IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Goes through OM_SET so that the group is laid out anew and listeners are notified. An equal
// value is skipped, so docking into a bay of the same orientation sends no notification.
void set_orientation(Object *obj, TearOffPanelData *data, BOOL horizontal)
{
    if (data->horizontal != horizontal)
        SetAttrs(obj, MUIA_TearOffPanel_Horizontal, horizontal, TAG_DONE);
}

// Takes the panel out of the bay it is docked in.
void undock(Object *obj)
{
    Object *parent = MUI_ParentOf(obj);
    if (!parent)
        return;
    // The InitChange and ExitChange pair brackets the removal, so the bay is laid out again once,
    // after the member is gone.
    DoMethod(parent, MUIM_Group_InitChange);
    DoMethod(parent, OM_REMMEMBER, obj);
    DoMethod(parent, MUIM_Group_ExitChange);
}

// Puts the panel into bay as its position-th panel (-1: the last).
void dock_into(Object *obj, Object *bay, SIPTR position)
{
    std::vector<Object *> children;
    auto *list = reinterpret_cast<MinList *>(get(bay, MUIA_Group_ChildList));
    // The last node of an Exec list is an end marker whose mln_Succ is null, so the loop stops
    // there without taking it for a child.
    for (MinNode *node = list ? list->mlh_Head : nullptr; node && node->mln_Succ; node = node->mln_Succ)
        children.push_back(MUI_LinkObject(node));
    DoMethod(bay, MUIM_Group_InitChange);
    if (position < 0 || static_cast<size_t>(position) >= children.size())
        DoMethod(bay, OM_ADDMEMBER, obj);
    else
        DoMethod(bay, MUIM_Group_Insert, obj, position == 0 ? nullptr : children[static_cast<size_t>(position) - 1]);
    DoMethod(bay, MUIM_Group_ExitChange);
}

// The own window goes: closed, without its root, out of the application.
void drop_window(Object *obj, TearOffPanelData *data)
{
    Object *window = data->window;
    // Cleared first, so that anyone asking for the window or the detached state during the steps
    // below already gets the docked answer.
    data->window = nullptr;
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    // Disposing of a window disposes of its root object too. The panel has to live on, so it is
    // taken out before the window goes.
    SetAttrs(window, MUIA_Window_RootObject, nullptr, TAG_DONE);
    if (Object *app = MUI_ParentOf(window)) {
        // Drops calls still queued for the panel, such as a second dock request from another click
        // on the close gadget.
        DoMethod(app, MUIM_Application_KillPushMethod, obj, 0);
        DoMethod(app, OM_REMMEMBER, window);
    }
    MUI_DisposeObject(window);
}

IPTR on_Dock(Object *obj, MUIP_TearOffPanel_Dock *msg)
{
    TearOffPanelData *data = data_of(obj);
    // A pushed call has arrived by now, so nothing is left to kill on disposal.
    data->pushedTo = nullptr;
    Object *bay = msg->bay ? msg->bay : data->bay;
    if (!TearOffBay_IsBay(bay))
        return FALSE;
    // Noted now, because drop_window clears the field that tells.
    bool wasDetached = data->window != nullptr;
    if (wasDetached) {
        // Needs the old bay, the one that lists the panel, so it comes before data->bay is
        // changed.
        TearOffBay_RemoveDetached(data->bay, obj);
        drop_window(obj, data);
    } else {
        // Also done when the panel stays in the same bay: moving it there is a removal followed by
        // an insertion.
        undock(obj);
    }
    data->bay = bay;
    dock_into(obj, bay, msg->position);
    // After docking, so that listeners who react to the new orientation find the panel in its new
    // bay.
    set_orientation(obj, data, TearOffBay_Horizontal(bay) ? TRUE : FALSE);
    if (wasDetached)
        SetAttrs(obj, MUIA_TearOffPanel_Detached, FALSE, TAG_DONE);
    return TRUE;
}

// Shared by the method, which passes no size, and TearOffPanel_TearOffBox, which passes one. A
// width or height of 0 or less selects the window's default. Whatever can fail is done before the
// panel leaves its bay, so a FALSE result leaves it docked.
BOOL tear_off(Object *obj, LONG left, LONG top, LONG width, LONG height)
{
    TearOffPanelData *data = data_of(obj);
    Object *bay = MUI_ParentOf(obj);
    Object *app = bay ? _app(bay) : nullptr;
    if (data->window || !TearOffBay_IsBay(bay) || !app)
        return FALSE;
    // The coordinates are widened as signed values: a left edge of -5 stays -5 in a 64-bit tag
    // instead of becoming a large positive number.
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, data->label->c_str(), MUIA_Window_LeftEdge,
                                   static_cast<IPTR>(static_cast<SIPTR>(left)), MUIA_Window_TopEdge,
                                   static_cast<IPTR>(static_cast<SIPTR>(top)), MUIA_Window_Width,
                                   width > 0 ? static_cast<IPTR>(width) : MUIV_Window_Width_Default, MUIA_Window_Height,
                                   height > 0 ? static_cast<IPTR>(height) : MUIV_Window_Height_Default, TAG_DONE);
    if (!window)
        return FALSE;
    // Until the application has accepted the window nobody else owns it, so a refusal means
    // disposing of it here.
    if (!DoMethod(app, OM_ADDMEMBER, window)) {
        MUI_DisposeObject(window);
        return FALSE;
    }
    IPTR bayShown = (_flags(bay) & MADF_SHOWN) ? TRUE : FALSE;
    // An object has one parent at a time, so the panel leaves the bay before it becomes the
    // window's root.
    undock(obj);
    SetAttrs(window, MUIA_Window_RootObject, obj, TAG_DONE);
    data->bay = bay;
    data->window = window;
    TearOffBay_AddDetached(bay, obj);
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, obj, 1, MUIM_TearOffPanel_Closed);
    // The panel of a bay that is not on screen gets a closed window, which the bay opens later
    // with its own.
    if (bayShown)
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // on_Get derives this attribute from data->window and on_Set stores nothing for it. The call
    // is there to notify listeners, so it follows the change of the field.
    SetAttrs(obj, MUIA_TearOffPanel_Detached, TRUE, TAG_DONE);
    return TRUE;
}

// A grip let go at a screen point: over a bay of the family it docks
// there; outside the panel's own window a docked panel is torn off there.
void drop_at(Object *obj, TearOffPanelData *data, LONG sx, LONG sy)
{
    Object *app = _app(obj);
    if (!app)
        return;
    // The bays are tried in the order of the family, and the first one hit takes the panel.
    for (Object *bay : TearOffBay_Family(data->bay)) {
        Window *w = (_flags(bay) & MADF_SHOWN) ? _window(bay) : nullptr;
        if (!w)
            continue;
        // Bays may lie in different windows, so the screen point is converted for each. A drop at
        // screen x 130 is x 10 in a window whose left edge is 120.
        LONG x = sx - w->LeftEdge, y = sy - w->TopEdge;
        if (x < _left(bay) - kBaySlack || x > _right(bay) + kBaySlack || y < _top(bay) - kBaySlack ||
            y > _bottom(bay) + kBaySlack)
            continue;
        LONG place = TearOffBay_PlaceAt(bay, x, y);
        // Counted among the bay's panels it would be one too many.
        if (MUI_ParentOf(obj) == bay &&
            TearOffBay_PlaceAt(bay, _left(obj) + _width(obj) / 2, _top(obj) + _height(obj) / 2) < place)
            --place;
        // Pushed instead of called, because docking may dispose of the very window whose event is
        // being handled.
        data->pushedTo = app;
        DoMethod(app, MUIM_Application_PushMethod, obj, 3, MUIM_TearOffPanel_Dock, bay, static_cast<IPTR>(place));
        return;
    }
    Window *own = _window(obj);
    // The right and bottom edges are exclusive: with a left edge of 100 and a width of 200, 299 is
    // inside and 300 outside.
    bool outside = !own || sx < own->LeftEdge || sy < own->TopEdge || sx >= own->LeftEdge + own->Width ||
                   sy >= own->TopEdge + own->Height;
    // A panel already torn off and dropped away from the bays stays in its window, where it was.
    if (!data->window && outside) {
        data->pushedTo = app;
        DoMethod(app, MUIM_Application_PushMethod, obj, 3, MUIM_TearOffPanel_TearOff, static_cast<IPTR>(sx),
                 static_cast<IPTR>(sy));
    }
}

// A small state machine: a press on the grip sets pressed, a far enough move sets dragging, and
// the release acts on both. Events that belong to a drag are eaten; the others return 0 and go on
// to the next handler.
IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    TearOffPanelData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || !data->grip)
        return 0;
    LONG x = imsg->MouseX, y = imsg->MouseY;
    Object *grip = data->grip;
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        // Both edges of the grip count as inside. A press elsewhere, or on a disabled panel, also
        // clears what an earlier press left behind.
        data->pressed = x >= _left(grip) && x <= _right(grip) && y >= _top(grip) && y <= _bottom(grip) &&
                        !(_flags(obj) & MADF_DISABLED);
        data->dragging = FALSE;
        data->pressX = x;
        data->pressY = y;
        return data->pressed ? MUI_EventHandlerRC_Eat : 0;
    }
    if (!data->pressed)
        return 0;
    if (imsg->Class == IDCMP_MOUSEMOVE) {
        // Each axis is tested alone: pressed at x 50, a move to 53 is still a click and 54 starts
        // the drag. Moving back does not end it.
        if (std::abs(x - data->pressX) >= kDragDistance || std::abs(y - data->pressY) >= kDragDistance)
            data->dragging = TRUE;
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP) {
        data->pressed = FALSE;
        Window *w = _window(obj);
        // The mouse position is relative to the window, so adding the window's edges gives the
        // screen point drop_at expects.
        if (data->dragging && w)
            drop_at(obj, data, w->LeftEdge + x, w->TopEdge + y);
        data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    TearOffPanelData *data = data_of(obj);
    // Runs again each time the panel is set up in another window, so the handler follows it there.
    // If the window refuses it, setup still succeeds and the panel just cannot be dragged.
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 2;  // before the contents' own handlers
        data->handler.ehn_Object = obj;
        // Makes the window send MUIM_HandleEvent to this class directly, not to a subclass first.
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    TearOffPanelData *data = data_of(obj);
    // Done before the superclass cleans up, while _win still leads to the window that holds the
    // node.
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    // Forgets a half-finished drag, whose start point would mean nothing in the next window.
    data->handlerAdded = data->pressed = data->dragging = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

// The label is built before the object exists, because the grip needs it and the grip must be in
// the superclass's creation tags. Instance data can be filled in once the superclass has returned
// the object.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    auto *label = new (std::nothrow) std::string;
    if (!label)
        return 0;
    if (auto text = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_TearOffPanel_Label, 0, attrs)))
        *label = text;
    IPTR contents = GetTagData(MUIA_TearOffPanel_Contents, 0, attrs);
    BOOL horizontal = GetTagData(MUIA_TearOffPanel_Horizontal, FALSE, attrs) ? TRUE : FALSE;
    // The grip: a thin framed strip before the contents, its minimum along
    // the panel and stretched across it.
    Object *grip = MUI_NewObject("Rectangle.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_InnerLeft, 1, MUIA_InnerRight, 1,
                                 MUIA_InnerTop, 1, MUIA_InnerBottom, 1, MUIA_HorizWeight, 0, MUIA_VertWeight, 0,
                                 MUIA_ShortHelp, label->c_str(), TAG_DONE);
    // A missing grip or missing contents becomes TAG_IGNORE, so creation goes on without it. The
    // grip comes first to be the first child, and TAG_MORE continues with the caller's own tags.
    TagItem tags[] = {{grip ? MUIA_Group_Child : TAG_IGNORE, reinterpret_cast<IPTR>(grip)},
                      {contents ? MUIA_Group_Child : TAG_IGNORE, contents},
                      {MUIA_Group_Horiz, IPTR(horizontal)},
                      {TAG_MORE, reinterpret_cast<IPTR>(attrs)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete label;
        return 0;
    }
    TearOffPanelData *data = data_of(obj);
    *data = TearOffPanelData{};
    data->label = label;
    data->horizontal = horizontal;
    data->grip = grip;
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    TearOffPanelData *data = data_of(obj);
    // A drop pushed for later must not reach a panel that is gone.
    if (data->pushedTo)
        DoMethod(data->pushedTo, MUIM_Application_KillPushMethod, obj, 0);
    // The bay disposes of the panels on its list, so this one must leave it or it would be
    // disposed of twice.
    if (data->window)
        TearOffBay_RemoveDetached(data->bay, obj);
    delete data->label;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    TearOffPanelData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_TearOffPanel_Label, msg->ops_AttrList)) {
        *data->label = tag->ti_Data ? reinterpret_cast<CONST_STRPTR>(tag->ti_Data) : "";
        // Given again because the assignment may have moved the string's buffer.
        if (data->grip)
            SetAttrs(data->grip, MUIA_ShortHelp, data->label->c_str(), TAG_DONE);
        if (data->window)
            SetAttrs(data->window, MUIA_Window_Title, data->label->c_str(), TAG_DONE);
    }
    if (const TagItem *tag = FindTagItem(MUIA_TearOffPanel_Horizontal, msg->ops_AttrList)) {
        data->horizontal = tag->ti_Data ? TRUE : FALSE;
        // This comes back into on_Set without the panel's own attribute, so it does not recurse.
        // Listeners hear of the change through the superclass call below.
        SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Group_Horiz, data->horizontal, TAG_DONE);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    TearOffPanelData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    // The pointer leads into the panel's own string and holds until the label is next set or the
    // panel is disposed of.
    case MUIA_TearOffPanel_Label: *msg->opg_Storage = reinterpret_cast<IPTR>(data->label->c_str()); return TRUE;
    case MUIA_TearOffPanel_Horizontal: *msg->opg_Storage = data->horizontal; return TRUE;
    case MUIA_TearOffPanel_Detached: *msg->opg_Storage = data->window ? TRUE : FALSE; return TRUE;
    case MUIA_TearOffPanel_Bay:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->bay ? data->bay : MUI_ParentOf(obj));
        return TRUE;
    case MUIA_TearOffPanel_Window: *msg->opg_Storage = reinterpret_cast<IPTR>(data->window); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// A panel put into a bay belongs to it.
IPTR on_ConnectParent(IClass *cl, Object *obj, MUIP_ConnectParent *msg)
{
    // A torn-off panel's new parent is a window, so this test leaves its bay as it was.
    if (TearOffBay_IsBay(msg->parent))
        data_of(obj)->bay = msg->parent;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The close gadget of its window: docked back, after the close event.
IPTR on_Closed(Object *obj)
{
    TearOffPanelData *data = data_of(obj);
    Object *app = data->window ? MUI_ParentOf(data->window) : nullptr;
    if (!app)
        return 0;
    data->pushedTo = app;
    // The 3 counts the method ID and its two arguments. Bay 0 means the bay the panel came from,
    // and -1 puts it last.
    DoMethod(app, MUIM_Application_PushMethod, obj, 3, MUIM_TearOffPanel_Dock, 0, static_cast<IPTR>(-1));
    return 0;
}

IPTR on_TearOff(Object *obj, MUIP_TearOffPanel_TearOff *msg)
{
    // Delivered, as in on_Dock. The zeros below leave the window's size to its default.
    data_of(obj)->pushedTo = nullptr;
    return tear_off(obj, static_cast<LONG>(msg->left), static_cast<LONG>(msg->top), 0, 0);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_ConnectParent: return on_ConnectParent(cl, obj, reinterpret_cast<MUIP_ConnectParent *>(msg));
    case MUIM_TearOffPanel_TearOff: return on_TearOff(obj, reinterpret_cast<MUIP_TearOffPanel_TearOff *>(msg));
    case MUIM_TearOffPanel_Dock: return on_Dock(obj, reinterpret_cast<MUIP_TearOffPanel_Dock *>(msg));
    case MUIM_TearOffPanel_Closed: return on_Closed(obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

Object *TearOffPanel_Window(Object *panel) { return panel ? data_of(panel)->window : nullptr; }

// Works at once, without a push, so it must not be called from inside the panel's own event
// handling.
BOOL TearOffPanel_TearOffBox(Object *panel, LONG left, LONG top, LONG width, LONG height)
{
    return panel ? tear_off(panel, left, top, width, height) : FALSE;
}

void TearOffPanel_ForgetBay(Object *panel)
{
    if (panel)
        data_of(panel)->bay = nullptr;
}

extern "C" {

// Stores the class pointer that data_of and the event handler need, so it has to run before the
// first panel is made.
MUI_CustomClass *TearOffPanelClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(TearOffPanelData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
