// Window.mui: a window showing a root object, its input, event handlers
// and the cycle chain.

#include "platform/mui/WindowClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/display/RawKey.h"
#include "platform/exec/MsgPort.h"
#include "platform/intuition/Screen.h"
#include "platform/graphics/Text.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/WindowGeometry.h"

namespace {

// Runs a window around a tree of objects: it opens and sizes the window, lays the tree out below a
// menu bar, and routes input to it. Attributes arrive through apply_tag, which opens, closes or
// changes the window at once. Opening goes through Setup, measuring, the system window, layout,
// Show and drawing, and closing undoes this in reverse. on_Input treats window events first, then
// offers the rest to event handlers, menu shortcuts, the mouse code and the cycle chain in turn.
// WindowData is the state they share; since notifications may remove objects, remembered pointers
// are looked up in the tree before several of their uses.
constexpr ULONG kIdcmp = IDCMP_CLOSEWINDOW | IDCMP_RAWKEY | IDCMP_VANILLAKEY | IDCMP_MOUSEBUTTONS |
                         IDCMP_MOUSEMOVE | IDCMP_NEWSIZE | IDCMP_REFRESHWINDOW | IDCMP_ACTIVEWINDOW |
                         IDCMP_INACTIVEWINDOW | IDCMP_INTUITICKS;

// Titles beyond this many are left out of the bar. barX has one slot more, for the right end of
// the last title.
constexpr LONG kMaxBarMenus = 32;
constexpr LONG kBarPadding = 8;  // beside each menu title

// Instance data of one window object. on_New sets just the fields that start nonzero, so the
// others count on the instance memory being cleared.
struct WindowData {
    Object *root;
    Window *window;
    MUI_RenderInfo ri;
    std::string *title;
    std::string *screenTitle;
    IPTR id;
    // Either pixels or one of the special values that pick_size and pick_place know. close_window
    // overwrites them with the last box, so the special values count for the first opening.
    IPTR left, top, width, height;  // as asked for
    Object *defaultObject;
    Object *activeObject;
    std::vector<MUI_EventHandlerNode *> *handlers;
    // Set for release-verify objects only; immediate and toggle objects are finished when the
    // button goes down.
    Object *pressed;      // the object the select button went down on
    Object *mouseObject;  // the object under the pointer
    // Set on button down, before it is known whether a drag follows; dragging turns TRUE once the
    // pointer has moved far enough.
    Object *dragSource;   // a draggable object under the button, or NULL
    LONG dragStartX;      // where the button went down (screen)
    LONG dragStartY;
    BOOL dragging;
    Object *dragTarget;   // the object that accepted the drag, or NULL
    // Kept beside the target so that its tree can be searched before the target is told it was
    // left.
    Object *dragTargetWindow;
    Object *helpBubble;   // the help bubble's window, or NULL
    Object *helpOwner;    // the object it is about
    STRPTR helpText;      // what the owner gave (for MUIM_DeleteShortHelp)
    LONG helpTicks;       // ticks the pointer rested on the mouse object
    BOOL closeRequest;
    BOOL activate;
    BOOL closeGadget, depthGadget, dragBar, sizeGadget, borderless;
    BOOL noMenus;
    Object *menustrip;  // the window's own menus (ours), or NULL: the application's
    Object *self;
    LONG barHeight;           // the menu bar's, 0 without one
    LONG barX[kMaxBarMenus + 1];  // where each menu title starts, and the end
    LONG barCount;
    BOOL fullScreen;      // asked for; the box covers the screen while open
    // Differs from fullScreen while a wish has not been carried out yet, for instance when it was
    // set on a closed window. apply_full_screen acts on that difference.
    BOOL coversScreen;    // the open window was made to cover the screen
    LONG savedLeft, savedTop, savedWidth, savedHeight;  // the box before that
};

// Set by WindowClass_Create. data_of uses it instead of the dispatcher's class, so the functions
// outside the dispatcher find the right instance data in objects of subclasses too.
IClass *g_class;

WindowData *data_of(Object *obj) { return static_cast<WindowData *>(INST_DATA(g_class, obj)); }

// The menus the window shows: its own, else the application's; none with
// MUIA_Window_NoMenus.
Object *active_strip(WindowData *data)
{
    // Checked before the window's own strip, so the attribute hides both kinds of menus.
    if (data->noMenus)
        return nullptr;
    Object *strip = data->menustrip;
    if (!strip)
        if (Object *app = MUI_AncestorWithRole(data->self, MUI_ROLE_APPLICATION))
            GetAttr(MUIA_Application_Menustrip, app, reinterpret_cast<IPTR *>(&strip));
    return strip;
}

std::vector<Object *> menus_of(Object *strip)
{
    std::vector<Object *> menus;
    MinList *list = nullptr;
    if (strip)
        GetAttr(MUIA_Family_List, strip, reinterpret_cast<IPTR *>(&list));
    APTR state = list ? list->mlh_Head : nullptr;
    // NextObject moves the state on before the body runs. Menus past the limit are still walked
    // but not collected.
    while (Object *menu = NextObject(&state))
        if (menus.size() < static_cast<size_t>(kMaxBarMenus))
            menus.push_back(menu);
    return menus;
}

CONST_STRPTR menu_title(Object *menu)
{
    CONST_STRPTR title = nullptr;
    GetAttr(MUIA_Menu_Title, menu, reinterpret_cast<IPTR *>(&title));
    return title ? title : "";
}

// The bar's height and title places, from the render info's font.
void measure_bar(WindowData *data)
{
    // Zeroed first: each early return then means a window without a bar, and the root starts at
    // the top edge.
    data->barHeight = data->barCount = 0;
    TextFont *font = data->ri.mri_Fonts[1];
    std::vector<Object *> menus = menus_of(active_strip(data));
    if (menus.empty() || !font)
        return;
    RastPort measure{};
    InitRastPort(&measure);
    SetFont(&measure, font);
    LONG x = 0;
    for (Object *menu : menus) {
        CONST_STRPTR title = menu_title(menu);
        // Each entry is a title's left edge including its padding. Titles 40 and 30 pixels wide
        // give 0, 56 and 102, the last being the end of the bar's titles.
        data->barX[data->barCount++] = x;
        x += TextLength(&measure, title, static_cast<ULONG>(std::strlen(title))) + 2 * kBarPadding;
    }
    data->barX[data->barCount] = x;
    // Two rows above the text, which draw_bar leaves free, and two below it, the last of which
    // takes the shadow line. A font 8 high gives a bar of 12.
    data->barHeight = font->tf_YSize + 4;
}

void draw_bar(WindowData *data)
{
    Window *window = data->window;
    TextFont *font = data->ri.mri_Fonts[1];
    if (!window || !data->barHeight || !font)
        return;
    RastPort *rp = window->RPort;
    const LONG *pens = data->ri.mri_Pens;
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_HALFSHINE]);
    RectFill(rp, 0, 0, window->Width - 1, data->barHeight - 1);
    SetAPen(rp, pens[MPEN_SHADOW]);
    RectFill(rp, 0, data->barHeight - 1, window->Width - 1, data->barHeight - 1);
    SetFont(rp, font);
    std::vector<Object *> menus = menus_of(active_strip(data));
    // The places were measured when the window opened, but the menus are read afresh here.
    // Stopping at the shorter count keeps both indexes in range if the strip has changed since.
    for (LONG i = 0; i < data->barCount && i < static_cast<LONG>(menus.size()); ++i) {
        IPTR enabled = TRUE;
        GetAttr(MUIA_Menu_Enabled, menus[static_cast<size_t>(i)], &enabled);
        CONST_STRPTR title = menu_title(menus[static_cast<size_t>(i)]);
        SetAPen(rp, pens[enabled ? MPEN_TEXT : MPEN_HALFSHADOW]);
        // The same padding that measure_bar counted on each side of a title, so the text stands in
        // the middle of its clickable stretch.
        Move(rp, data->barX[i] + kBarPadding, 2 + font->tf_Baseline);
        Text(rp, title, static_cast<ULONG>(std::strlen(title)));
    }
}

void set_root(Object *obj, WindowData *data, Object *root)
{
    if (data->root == root)
        return;
    // The old root is disconnected but not disposed: after a change of root it belongs to whoever
    // set it. on_Dispose counts on this and disposes the root itself.
    if (data->root)
        DoMethod(data->root, MUIM_DisconnectParent);
    data->root = root;
    if (root)
        DoMethod(root, MUIM_ConnectParent, obj);
}

// Objects of the tree with MUIA_CycleChain, in tree order.
void cycle_chain(Object *obj, std::vector<Object *> &out)
{
    if (!obj)
        return;
    // A group with the flag comes before its own children. A disabled object is left out, but the
    // search still goes into a disabled group's children.
    if ((MUI_RoleOf(obj) & MUI_ROLE_AREA) && (_flags(obj) & MADF_CYCLECHAIN) && !(_flags(obj) & MADF_DISABLED))
        out.push_back(obj);
    if (MUI_RoleOf(obj) & MUI_ROLE_GROUP) {
        MinList *children = nullptr;
        GetAttr(MUIA_Group_ChildList, obj, reinterpret_cast<IPTR *>(&children));
        APTR state = children ? children->mlh_Head : nullptr;
        while (Object *child = NextObject(&state))
            cycle_chain(child, out);
    }
}

void set_active(Object *obj, WindowData *data, Object *next)
{
    if (next == data->activeObject)
        return;
    Object *old = data->activeObject;
    // Stored before either method runs, so an object that asks for the active object from
    // GoInactive or GoActive already gets the new one.
    data->activeObject = next;
    if (old)
        DoMethod(old, MUIM_GoInactive);
    if (next)
        DoMethod(next, MUIM_GoActive);
    (void)obj;
}

Object *step_chain(WindowData *data, bool forward)
{
    std::vector<Object *> chain;
    cycle_chain(data->root, chain);
    if (chain.empty())
        return nullptr;
    auto at = std::find(chain.begin(), chain.end(), data->activeObject);
    // Nothing active, or an object no longer in the chain: forward starts at the first, backward
    // at the last.
    if (at == chain.end())
        return forward ? chain.front() : chain.back();
    size_t index = static_cast<size_t>(at - chain.begin());
    size_t count = chain.size();
    // Wraps round at both ends. Adding count before subtracting keeps the unsigned index from
    // going below 0: index 0 of 3 going back is (0 + 3 - 1) % 3 = 2.
    return chain[forward ? (index + 1) % count : (index + count - 1) % count];
}

// The deepest shown area under (x, y) in window coordinates.
Object *object_at(Object *obj, LONG x, LONG y)
{
    // A hidden object is rejected together with everything in it, since the search does not go
    // down into it.
    if (!obj || !(MUI_RoleOf(obj) & MUI_ROLE_AREA) || !(_flags(obj) & MADF_SHOWN))
        return nullptr;
    if (x < _left(obj) || y < _top(obj) || x > _right(obj) || y > _bottom(obj))
        return nullptr;
    if (MUI_RoleOf(obj) & MUI_ROLE_GROUP) {
        MinList *children = nullptr;
        GetAttr(MUIA_Group_ChildList, obj, reinterpret_cast<IPTR *>(&children));
        // Overwritten by each later child that contains the point, so the last hit, the one drawn
        // on top, is kept.
        Object *hit = nullptr;
        APTR state = children ? children->mlh_Head : nullptr;
        // Later children are drawn over earlier ones.
        while (Object *child = NextObject(&state))
            if (Object *inside = object_at(child, x, y))
                hit = inside;
        if (hit)
            return hit;
    }
    // No child was hit: the group itself is the object under the point, for instance in the space
    // between its children.
    return obj;
}

IPTR input_mode(Object *obj)
{
    IPTR mode = MUIV_InputMode_None;
    GetAttr(MUIA_InputMode, obj, &mode);
    return mode;
}

// The object a click at (x, y) goes to: the deepest one with an input mode
// that is not disabled.
Object *clickable_at(Object *root, LONG x, LONG y)
{
    for (Object *obj = object_at(root, x, y); obj && (MUI_RoleOf(obj) & MUI_ROLE_AREA); obj = MUI_ParentOf(obj)) {
        // A disabled object met before a clickable one ends the search, so the click does not fall
        // through to a clickable group around it.
        if (_flags(obj) & MADF_DISABLED)
            return nullptr;
        if (input_mode(obj) != MUIV_InputMode_None)
            return obj;
    }
    return nullptr;
}

// Whether obj is still in the tree (an object may go away on its own
// press); never reads obj itself.
bool in_tree(Object *tree, Object *obj)
{
    if (!tree)
        return false;
    // The address is compared before anything is read through tree, and obj is used for nothing
    // but this comparison. Callers can thus pass a pointer to an object that was disposed.
    if (tree == obj)
        return true;
    if (!(MUI_RoleOf(tree) & MUI_ROLE_GROUP))
        return false;
    MinList *children = nullptr;
    GetAttr(MUIA_Group_ChildList, tree, reinterpret_cast<IPTR *>(&children));
    APTR state = children ? children->mlh_Head : nullptr;
    while (Object *child = NextObject(&state))
        if (in_tree(child, obj))
            return true;
    return false;
}

bool inside(Object *obj, LONG x, LONG y)
{
    // _right and _bottom are the last pixels inside, so both are compared with <=.
    return x >= _left(obj) && y >= _top(obj) && x <= _right(obj) && y <= _bottom(obj);
}

constexpr LONG kDragDistance = 4;  // pixels the pointer moves before a drag starts

IPTR attr_of(Object *obj, IPTR attr, IPTR def)
{
    // Preset because GetAttr leaves it alone when the object does not know the attribute; the
    // caller's default then stands.
    IPTR value = def;
    GetAttr(attr, obj, &value);
    return value;
}

Object *draggable_at(Object *root, LONG x, LONG y)
{
    for (Object *obj = object_at(root, x, y); obj && (MUI_RoleOf(obj) & MUI_ROLE_AREA); obj = MUI_ParentOf(obj))
        if (attr_of(obj, MUIA_Draggable, FALSE))
            return obj;
    return nullptr;
}

// The open window of the application under a screen point, the given one
// first; NULL outside all of them.
Object *window_at(Object *self, LONG sx, LONG sy)
{
    auto contains = [sx, sy](Object *candidate) {
        // The kind is checked before data_of, which would read wrong memory in an object of
        // another class. A closed window has no system window and contains no point.
        Window *w = MUI_IsKindOf(candidate, g_class) ? data_of(candidate)->window : nullptr;
        return w && sx >= w->LeftEdge && sy >= w->TopEdge && sx < w->LeftEdge + w->Width && sy < w->TopEdge + w->Height;
    };
    // Overlapping windows are not sorted by depth: this window wins, then the first match in the
    // application's list.
    if (contains(self))
        return self;
    Object *app = MUI_AncestorWithRole(self, MUI_ROLE_APPLICATION);
    MinList *windows = app ? reinterpret_cast<MinList *>(attr_of(app, MUIA_Application_WindowList, 0)) : nullptr;
    APTR state = windows ? windows->mlh_Head : nullptr;
    while (Object *candidate = NextObject(&state))
        if (candidate != self && contains(candidate))
            return candidate;
    return nullptr;
}

// The first object, from the deepest under the point up, that takes source.
Object *drop_target(Object *window, Object *source, LONG x, LONG y)
{
    for (Object *obj = object_at(data_of(window)->root, x, y); obj && (MUI_RoleOf(obj) & MUI_ROLE_AREA);
         obj = MUI_ParentOf(obj)) {
        // An object that does not know MUIA_Dropable counts as willing, so DragQuery decides. This
        // is asked again on each tracked move, so the answer may change with the pointer.
        if (attr_of(obj, MUIA_Dropable, TRUE) && DoMethod(obj, MUIM_DragQuery, source) == MUIV_DragQuery_Accept)
            return obj;
    }
    return nullptr;
}

void end_drag(WindowData *data)
{
    // Just forgets the drag; no object is told. track_drag sends DragFinish to the target before
    // it comes here.
    data->dragSource = data->dragTarget = data->dragTargetWindow = nullptr;
    data->dragging = FALSE;
}

// Follows the pointer during a drag (screen coordinates); drop says the
// button was let go.
void track_drag(Object *obj, WindowData *data, LONG sx, LONG sy, bool drop)
{
    Object *source = data->dragSource;
    Object *window = window_at(obj, sx, sy);
    Object *target = nullptr;
    LONG x = 0, y = 0;
    if (window) {
        Window *w = data_of(window)->window;
        // The window under the pointer may not be the one receiving the input, so the point is
        // converted to that window's coordinates. Screen point (300, 200) over a window at (250,
        // 180) becomes (50, 20).
        x = sx - w->LeftEdge;
        y = sy - w->TopEdge;
        target = drop_target(window, source, x, y);
    }
    // A target may have gone with its window meanwhile: only a target still
    // in its window's tree is told it was left.
    if (target != data->dragTarget) {
        // The old target hears DragFinish before the new one hears DragBegin, so two targets are
        // not active at once.
        if (data->dragTarget && data->dragTargetWindow && in_tree(data_of(data->dragTargetWindow)->root, data->dragTarget))
            DoMethod(data->dragTarget, MUIM_DragFinish, source);
        data->dragTarget = target;
        data->dragTargetWindow = window;
        if (target)
            DoMethod(target, MUIM_DragBegin, source);
    }
    if (target && !drop)
        DoMethod(target, MUIM_DragReport, source, x, y, TRUE);
    if (!drop)
        return;
    if (target) {
        // A target that takes the drop has heard DragQuery and DragBegin before, then gets
        // DragDrop and last DragFinish. It can release what it set up at DragBegin in DragFinish,
        // whether or not there was a drop.
        DoMethod(target, MUIM_DragDrop, source, x, y);
        DoMethod(target, MUIM_DragFinish, source);
    } else if (!window) {
        // Outside every window of ours: the application may take it.
        Object *app = MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION);
        // The application gets screen coordinates, as there is no window to relate them to. A drop
        // inside one of our windows that no object accepts is not offered to it.
        if (app && DoMethod(app, MUIM_DragQuery, source) == MUIV_DragQuery_Accept)
            DoMethod(app, MUIM_DragDrop, source, sx, sy);
    }
    end_drag(data);
}

constexpr LONG kHelpTicks = 8;  // ticks (about a tenth of a second each) before a bubble

void close_help(WindowData *data)
{
    // Reset even when no bubble is open, so a key, a click or a new object under the pointer
    // starts the waiting time again.
    data->helpTicks = 0;
    if (!data->helpBubble)
        return;
    Object *bubble = data->helpBubble;
    // Cleared before the bubble is removed and disposed, so a nested call finds no bubble and does
    // not dispose it twice.
    data->helpBubble = nullptr;
    if (Object *app = MUI_AncestorWithRole(data->self, MUI_ROLE_APPLICATION))
        DoMethod(app, OM_REMMEMBER, bubble);
    MUI_DisposeObject(bubble);
    // The owner gets its text back for freeing, but only if it is still in the tree; a disposed
    // owner must not be called.
    if (data->helpOwner && data->root && in_tree(data->root, data->helpOwner))
        DoMethod(data->helpOwner, MUIM_DeleteShortHelp, data->helpText);
    data->helpOwner = nullptr;
    data->helpText = nullptr;
}

// One tick with the pointer resting: after a while the object under it (or
// the nearest parent with help) gets its bubble.
void help_tick(WindowData *data)
{
    // The object under the pointer may have gone meanwhile (a page replaced).
    if (data->mouseObject && !in_tree(data->root, data->mouseObject))
        data->mouseObject = nullptr;
    // The counter comes last in the condition, so it advances only while an object is under the
    // pointer, no bubble is open and no drag runs. The eighth such tick goes on.
    if (data->helpBubble || !data->mouseObject || data->dragging || ++data->helpTicks < kHelpTicks)
        return;
    Object *app = MUI_AncestorWithRole(data->self, MUI_ROLE_APPLICATION);
    Window *w = data->window;
    LONG mx = w->MouseX, my = w->MouseY;
    for (Object *owner = data->mouseObject; owner && (MUI_RoleOf(owner) & MUI_ROLE_AREA); owner = MUI_ParentOf(owner)) {
        auto text = reinterpret_cast<STRPTR>(DoMethod(owner, MUIM_CreateShortHelp, mx, my));
        if (!text)
            continue;
        // A window of this same class, opened without activation: if it took the activation, this
        // window would get IDCMP_INACTIVEWINDOW and close the bubble again. If the text object
        // cannot be made, the root is NULL, on_New fails and the branch below hands the text back.
        // With the window at (200, 100) and the pointer at (100, 50) in it, the bubble opens at
        // (308, 166).
        Object *bubble = MUI_NewObject(
            "Window.mui", MUIA_Window_Borderless, TRUE, MUIA_Window_Activate, FALSE, MUIA_Window_CloseGadget, FALSE,
            MUIA_Window_DragBar, FALSE, MUIA_Window_SizeGadget, FALSE, MUIA_Window_DepthGadget, FALSE,
            MUIA_Window_LeftEdge, w->LeftEdge + mx + 8, MUIA_Window_TopEdge, w->TopEdge + my + 16,
            MUIA_Window_RootObject,
            MUI_NewObject("Text.mui", MUIA_Text_Contents, text, MUIA_Frame, MUIV_Frame_Text, MUIA_Background,
                          MUII_TextBack, TAG_DONE),
            TAG_DONE);
        data->helpOwner = owner;
        data->helpText = text;
        if (bubble && app && DoMethod(app, OM_ADDMEMBER, bubble)) {
            // Stored before opening, so close_help can find and remove the bubble from then on.
            data->helpBubble = bubble;
            SetAttrs(bubble, MUIA_Window_Open, TRUE, TAG_DONE);
        } else {
            MUI_DisposeObject(bubble);
            DoMethod(owner, MUIM_DeleteShortHelp, text);
            data->helpOwner = nullptr;
            data->helpText = nullptr;
        }
        return;
    }
    // No object up to the root had help: the count starts over, and they are asked again after
    // another full wait.
    data->helpTicks = 0;
}

// A click on a menu title pulls its menu down below the bar; the item
// chosen is chosen as a shortcut would.
void menu_bar_click(WindowData *data, LONG x)
{
    std::vector<Object *> menus = menus_of(active_strip(data));
    Object *app = MUI_AncestorWithRole(data->self, MUI_ROLE_APPLICATION);
    for (LONG i = 0; app && i < data->barCount && i < static_cast<LONG>(menus.size()); ++i) {
        // The left edge belongs to a title and the right edge to the next one, so a point matches
        // one title at most. This is why barX needs the end entry after the last title.
        if (x < data->barX[i] || x >= data->barX[i + 1])
            continue;
        IPTR enabled = TRUE;
        GetAttr(MUIA_Menu_Enabled, menus[static_cast<size_t>(i)], &enabled);
        // A click on a disabled title is still used up; it just opens nothing.
        if (!enabled)
            return;
        Window *w = data->window;
        // The popup wants screen coordinates, so the window's corner is added: the menu hangs from
        // the title's left edge, directly under the bar.
        Object *item = MUI_PopupMenuOf(app, menus[static_cast<size_t>(i)], w->LeftEdge + data->barX[i],
                                       w->TopEdge + data->barHeight);
        if (item)
            MUI_MenuChoose(item);
        return;
    }
}

// The right button: the nearest object with a context menu builds it, it
// pops up, and the object hears of the choice.
void context_menu(Object *obj, WindowData *data, LONG x, LONG y, LONG sx, LONG sy)
{
    Object *owner = object_at(data->root, x, y);
    while (owner && (MUI_RoleOf(owner) & MUI_ROLE_AREA) && !attr_of(owner, MUIA_ContextMenu, 0))
        owner = MUI_ParentOf(owner);
    // The climb ended at the top of the tree or at a parent that is no area, such as the window,
    // without finding a context menu.
    if (!owner || !(MUI_RoleOf(owner) & MUI_ROLE_AREA))
        return;
    // The menu is built with the window's coordinates, which the owner can compare with its own
    // edges, but popped up at the screen coordinates.
    auto strip = reinterpret_cast<Object *>(DoMethod(owner, MUIM_ContextMenuBuild, x, y));
    Object *app = MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION);
    if (!strip || !app)
        return;
    Object *item = MUI_PopupMenu(app, strip, sx, sy);
    // The owner may have gone while the menu was up.
    if (item && data->root && in_tree(data->root, owner))
        DoMethod(owner, MUIM_ContextMenuChoice, item);
}

// Select button and pointer moves on objects with an input mode:
// release-verify selects while the button is down over the object and sets
// MUIA_Pressed FALSE (with notification) only when it is let go over it;
// immediate selects at once; toggle flips the selection.
void handle_mouse(Object *obj, WindowData *data, IntuiMessage *imsg)
{
    LONG x = imsg->MouseX, y = imsg->MouseY;
    // An object may have been removed since the last message. Both remembered pointers are checked
    // before anything below reads through them.
    if (data->pressed && !in_tree(data->root, data->pressed))
        data->pressed = nullptr;
    if (data->dragSource && !in_tree(data->root, data->dragSource))
        end_drag(data);
    // Dragging is measured on the screen, because the pointer may leave this window and end over
    // another.
    LONG sx = data->window->LeftEdge + x, sy = data->window->TopEdge + y;
    if (data->dragSource) {
        // One axis is enough: 4 pixels right and 0 down start a drag, 3 right and 3 down do not.
        bool moved = std::abs(sx - data->dragStartX) >= kDragDistance || std::abs(sy - data->dragStartY) >= kDragDistance;
        if (imsg->Class == IDCMP_MOUSEMOVE && !data->dragging && moved) {
            data->dragging = TRUE;
            // A drag is no click: the press ends without its activation.
            if (data->pressed) {
                // Notification is switched off before MUIA_Pressed goes FALSE, since that change
                // with notification is what counts as a click.
                SetAttrs(data->pressed, MUIA_Selected, FALSE, MUIA_NoNotify, TRUE, MUIA_Pressed, FALSE, TAG_DONE);
                data->pressed = nullptr;
            }
        }
        if (data->dragging && (imsg->Class == IDCMP_MOUSEMOVE || imsg->Code == SELECTUP)) {
            track_drag(obj, data, sx, sy, imsg->Code == SELECTUP && imsg->Class == IDCMP_MOUSEBUTTONS);
            return;
        }
        // Let go before the pointer moved far enough: the drag is forgotten and the release goes
        // on below as an ordinary click.
        if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP)
            end_drag(data);
    }
    if (imsg->Class == IDCMP_MOUSEMOVE) {
        Object *under = object_at(data->root, x, y);
        if (under != data->mouseObject) {
            close_help(data);
            // apply_tag has no case for MUIA_Window_MouseObject, so the field is written here. The
            // SetAttrs call then passes the attribute on to the superclass, whose notifications
            // find the new value in on_Get.
            data->mouseObject = under;
            SetAttrs(obj, MUIA_Window_MouseObject, under, TAG_DONE);
        }
        if (data->pressed && input_mode(data->pressed) == MUIV_InputMode_RelVerify) {
            bool over = inside(data->pressed, x, y);
            // Set only when the pointer crosses the object's edge, so moving about inside it
            // causes no further changes or redraws.
            if (over != ((_flags(data->pressed) & MADF_SELECTED) != 0))
                SetAttrs(data->pressed, MUIA_Selected, over, TAG_DONE);
        }
        return;
    }
    if (imsg->Code == MENUDOWN) {
        context_menu(obj, data, x, y, sx, sy);
        return;
    }
    // The bar covers the window's top rows, so it is tested before the root. Without a bar
    // barHeight is 0 and a click in the window passes on.
    if (imsg->Code == SELECTDOWN && y < data->barHeight) {
        menu_bar_click(data, x);
        return;
    }
    if (imsg->Code == SELECTDOWN) {
        // Looked up apart from the click target: an object can be dragged without an input mode,
        // and pressing a button inside a draggable group prepares both.
        data->dragSource = draggable_at(data->root, x, y);
        data->dragStartX = sx;
        data->dragStartY = sy;
        Object *target = clickable_at(data->root, x, y);
        if (!target)
            return;
        switch (input_mode(target)) {
        case MUIV_InputMode_RelVerify:
            // Remembered before SetAttrs, because a notification run by it may already change the
            // window or the tree.
            data->pressed = target;
            SetAttrs(target, MUIA_Selected, TRUE, MUIA_Pressed, TRUE, TAG_DONE);
            break;
        case MUIV_InputMode_Immediate: SetAttrs(target, MUIA_Selected, TRUE, TAG_DONE); break;
        case MUIV_InputMode_Toggle:
            SetAttrs(target, MUIA_Selected, (_flags(target) & MADF_SELECTED) ? FALSE : TRUE, TAG_DONE);
            break;
        }
        return;
    }
    if (imsg->Code == SELECTUP && data->pressed) {
        Object *target = data->pressed;
        // Cleared before SetAttrs: the notification of a click may close the window or dispose the
        // object, and the field must not point to it then.
        data->pressed = nullptr;
        if (inside(target, x, y))
            SetAttrs(target, MUIA_Selected, FALSE, MUIA_Pressed, FALSE, TAG_DONE);
        else
            SetAttrs(target, MUIA_Selected, FALSE, MUIA_NoNotify, TRUE, MUIA_Pressed, FALSE, TAG_DONE);
    }
}

void present(WindowData *data)
{
    // Announces the finished drawing once. Clearing the flag tells MUI_WindowPresent that nothing
    // new waits to be shown.
    if (data->window)
        Intuition_WindowChanged(data->window, nullptr);
    data->ri.mri_Flags &= ~MUI_RI_DRAWN;
}

void draw_all(WindowData *data)
{
    if (!data->window || !data->root)
        return;
    RastPort *rp = data->window->RPort;
    // A root that paints all of the window below the menu bar (which
    // draw_bar paints) needs nothing under it.
    Object *root = data->root;
    if (!MUI_PaintsOver(root, 0, data->barHeight, data->window->Width - 1, data->window->Height - 1)) {
        // The fill takes in the bar's rows as well, which is one reason why draw_bar comes after
        // it.
        SetAPen(rp, data->ri.mri_Pens[MPEN_BACKGROUND]);
        SetDrMd(rp, JAM1);
        RectFill(rp, 0, 0, data->window->Width - 1, data->window->Height - 1);
    }
    MUI_Redraw(root, MADF_DRAWOBJECT);
    // Bar and root are both drawn before present, so the window is announced with its full
    // contents.
    draw_bar(data);
    present(data);
}

// Lays the root out in the window; a window the root no longer fits in
// (its range changed) is resized to fit first.
void layout_root(WindowData *data)
{
    Window *window = data->window;
    if (!window || !data->root)
        return;
    // Objects are hidden while their places change and shown again after MUI_Layout. A first
    // layout after opening finds nothing shown and skips this.
    if (_flags(data->root) & MADF_SHOWN)
        DoMethod(data->root, MUIM_Hide);
    MUI_MinMax mm{};
    MUI_AskMinMax(data->root, &mm);
    // Keeps window limits between 1 and 32767. Below, the upper limit is also raised to the lower
    // one, so the range is never upside down and std::clamp can be used on it.
    auto limit = [](LONG v) { return std::clamp<LONG>(v, 1, 32767); };
    // The root knows nothing of the menu bar, so its height is added to both limits: a root at
    // least 50 high under a bar of 12 needs a window of 62.
    LONG minW = limit(mm.MinWidth), minH = limit(mm.MinHeight + data->barHeight);
    (void)WindowLimits(window, minW, minH, std::max(minW, limit(mm.MaxWidth)),
                       std::max(minH, limit(mm.MaxHeight + data->barHeight)));
    LONG width = std::clamp(window->Width, window->MinWidth, window->MaxWidth);
    LONG height = std::clamp(window->Height, window->MinHeight, window->MaxHeight);
    // Only the size is adjusted; the window keeps its top left corner.
    if (width != window->Width || height != window->Height)
        ChangeWindowBox(window, window->LeftEdge, window->TopEdge, width, height);
    // A window of 300 by 200 with a bar of 12 gives the root 300 by 188, starting at row 12.
    MUI_Layout(data->root, 0, data->barHeight, window->Width, window->Height - data->barHeight, 0);
    DoMethod(data->root, MUIM_Show, nullptr);
    draw_all(data);
}

LONG pick_size(IPTR asked, LONG min, LONG def, LONG max)
{
    // Used for heights too, although it compares with the width constants; this counts on the
    // height constants having the same values.
    if (asked == MUIV_Window_Width_Default)
        return def;
    if (asked == MUIV_Window_Width_MinMax)
        return min;
    // A plain number is brought into the root's range. std::clamp needs min not to be above max.
    return std::clamp(static_cast<LONG>(asked), min, max);
}

LONG pick_place(IPTR asked, LONG size, LONG screenSize)
{
    // A window of 300 on a screen of 1024 starts at 362. One wider than the screen starts at 0, so
    // its top left corner stays visible.
    if (asked == MUIV_Window_LeftEdge_Centered)
        return std::max<LONG>(0, (screenSize - size) / 2);
    // Through the signed type, so a place left of or above the screen stays negative.
    return static_cast<LONG>(static_cast<SIPTR>(asked));
}

CONST_STRPTR application_base(WindowData *data)
{
    CONST_STRPTR base = nullptr;
    if (Object *app = MUI_AncestorWithRole(data->self, MUI_ROLE_APPLICATION))
        GetAttr(MUIA_Application_Base, app, reinterpret_cast<IPTR *>(&base));
    // NULL when the window belongs to no application.
    return base;
}

// Makes the open window cover the screen (within the root's limits) or
// gives it back the box it had before.
void apply_full_screen(WindowData *data)
{
    Window *window = data->window;
    // On a closed window the wish is merely kept in fullScreen; open_window calls this again once
    // there is a window. Setting the same value twice does nothing, which protects the saved box
    // from being overwritten by the full-screen one.
    if (!window || data->fullScreen == data->coversScreen)
        return;
    if (data->fullScreen) {
        data->savedLeft = window->LeftEdge;
        data->savedTop = window->TopEdge;
        data->savedWidth = window->Width;
        data->savedHeight = window->Height;
        LONG width = window->WScreen ? window->WScreen->Width : window->Width;
        LONG height = window->WScreen ? window->WScreen->Height : window->Height;
        // The root's limits win over the screen's size: a root that may be at most 600 wide gives
        // a window of 600 at the left edge of a wider screen.
        ChangeWindowBox(window, 0, 0, std::clamp(width, window->MinWidth, window->MaxWidth),
                        std::clamp(height, window->MinHeight, window->MaxHeight));
    } else {
        // The limits may have changed while the window covered the screen, so the saved size is
        // clamped again.
        ChangeWindowBox(window, data->savedLeft, data->savedTop,
                        std::clamp(data->savedWidth, window->MinWidth, window->MaxWidth),
                        std::clamp(data->savedHeight, window->MinHeight, window->MaxHeight));
    }
    // Updated before the layout, so both flags agree when the objects are drawn.
    data->coversScreen = data->fullScreen;
    layout_root(data);
}

void close_window(WindowData *data)
{
    if (!data->window)
        return;
    // Done first, while the tree is still set up and shown, so the active object can still draw
    // itself inactive in GoInactive.
    set_active(nullptr, data, nullptr);
    close_help(data);
    data->pressed = data->mouseObject = nullptr;
    end_drag(data);
    if (data->root) {
        // The reverse of opening, and before the window and the render info go: the objects hold a
        // pointer to data->ri from Setup.
        if (_flags(data->root) & MADF_SHOWN)
            DoMethod(data->root, MUIM_Hide);
        if (_flags(data->root) & MADF_SETUP)
            DoMethod(data->root, MUIM_Cleanup);
    }
    // Keep the last box, so opening again comes back to it; a window with
    // an identifier remembers it across runs too. A full-screen window
    // keeps the box it had before.
    MUI_WindowBox box{data->window->LeftEdge, data->window->TopEdge, data->window->Width, data->window->Height};
    // Otherwise the screen's size would be stored as the window's normal box, and leaving full
    // screen after the next opening would have nothing to go back to.
    if (data->coversScreen)
        box = {data->savedLeft, data->savedTop, data->savedWidth, data->savedHeight};
    // fullScreen itself stays as asked, so the next open_window finds the two different and covers
    // the screen again.
    data->coversScreen = FALSE;
    data->left = static_cast<IPTR>(box.left);
    data->top = static_cast<IPTR>(box.top);
    data->width = static_cast<IPTR>(box.width);
    data->height = static_cast<IPTR>(box.height);
    if (data->id) {
        MUI_SaveWindowBox(application_base(data), static_cast<ULONG>(data->id), &box);
    }
    CloseWindow(data->window);
    data->window = nullptr;
    // Last, because the root's Cleanup above may still need the fonts and pens in it.
    MUI_FreeRenderInfo(&data->ri);
}

BOOL open_window(Object *obj, WindowData *data)
{
    if (data->window)
        return TRUE;
    // The root supplies the size and contents, and the window must already be a member of an
    // application. Creating with MUIA_Window_Open therefore has no effect, as apply_tag skips it.
    if (!data->root || !MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION)) {
        MUI_SetError(MUIE_InvalidWindowObject);
        return FALSE;
    }
    // Comes before Setup, which gets the render info, and before measure_bar, which takes the font
    // from it.
    MUI_InitRenderInfo(&data->ri, nullptr);
    data->ri.mri_WindowObject = obj;
    if (!DoMethod(data->root, MUIM_Setup, &data->ri)) {
        // Cleanup runs after a failed Setup too, since some objects of the tree may already have
        // been set up.
        DoMethod(data->root, MUIM_Cleanup);
        MUI_FreeRenderInfo(&data->ri);
        return FALSE;
    }
    MUI_MinMax mm{};
    MUI_AskMinMax(data->root, &mm);
    MUI_WindowBox remembered{};
    // A remembered box takes the place of what was asked for through the attributes. It is the
    // full window box, menu bar included.
    if (data->id && MUI_LoadWindowBox(application_base(data), static_cast<ULONG>(data->id), &remembered)) {
        data->left = static_cast<IPTR>(remembered.left);
        data->top = static_cast<IPTR>(remembered.top);
        data->width = static_cast<IPTR>(remembered.width);
        data->height = static_cast<IPTR>(remembered.height);
    }
    // After the render info is ready and before the height is worked out, which needs barHeight.
    measure_bar(data);
    LONG bar = data->barHeight;
    LONG width = pick_size(data->width, mm.MinWidth, mm.DefWidth, mm.MaxWidth);
    // A height in pixels includes the bar but the root's range does not: the bar is taken off, the
    // rest clamped, and the bar added again. Asked 200 with a bar of 12 and a root between 50 and
    // 150 gives 188, then 150, then 162. The special values are passed on as they are, or
    // pick_size would not recognise them.
    LONG height = pick_size(data->height == MUIV_Window_Height_Default || data->height == MUIV_Window_Height_MinMax
                                ? data->height
                                : data->height - static_cast<IPTR>(bar),
                            mm.MinHeight, mm.DefHeight, mm.MaxHeight) +
                  bar;
    // From here mm is the range of the whole window; adding the bar earlier would have counted it
    // twice in the height above.
    mm.MinHeight += bar;
    mm.MaxHeight += bar;
    Screen *screen = LockPubScreen(nullptr);
    // The screen is needed for its size alone and is released at once. Without one, 1024 by 768 is
    // assumed for centring.
    LONG screenWidth = screen ? screen->Width : 1024, screenHeight = screen ? screen->Height : 768;
    if (screen)
        UnlockPubScreen(nullptr, screen);
    LONG left = pick_place(data->left, width, screenWidth);
    LONG top = pick_place(data->top, height, screenHeight);
    data->window = OpenWindowTags(
        WA_Left, left, WA_Top, top, WA_Width, std::max<LONG>(1, width), WA_Height, std::max<LONG>(1, height), WA_Title,
        data->title->empty() ? nullptr : data->title->c_str(), WA_ScreenTitle,
        data->screenTitle->empty() ? nullptr : data->screenTitle->c_str(), WA_IDCMP, kIdcmp, WA_MinWidth,
        std::max<LONG>(1, mm.MinWidth), WA_MinHeight, std::max<LONG>(1, mm.MinHeight), WA_MaxWidth,
        std::max<LONG>(1, mm.MaxWidth), WA_MaxHeight, std::max<LONG>(1, mm.MaxHeight), WA_CloseGadget,
        data->closeGadget, WA_DepthGadget, data->depthGadget, WA_DragBar, data->dragBar, WA_SizeGadget,
        data->sizeGadget, WA_Borderless, data->borderless, WA_Activate, data->activate, WA_ReportMouse, TRUE,
        // layout_root draws all of it at once.
        WA_NoBackFill, TRUE, TAG_DONE);
    // Undoes Setup and the render info, so a failed opening leaves the same state as a closed
    // window and can be tried again.
    if (!data->window) {
        DoMethod(data->root, MUIM_Cleanup);
        MUI_FreeRenderInfo(&data->ri);
        MUI_SetError(MUIE_OutOfGfxMemory);
        return FALSE;
    }
    // These exist only now, after Setup. They must be filled in before layout_root, whose drawing
    // goes through them.
    data->ri.mri_Window = data->window;
    data->ri.mri_RastPort = data->window->RPort;
    data->ri.mri_Screen = data->window->WScreen;
    if (data->ri.mri_Fonts[1])
        SetFont(data->window->RPort, data->ri.mri_Fonts[1]);
    layout_root(data);
    // After the first layout, which sets the window's limits. The box saved for leaving full
    // screen is then one that fits the root.
    apply_full_screen(data);
    // An object made active while the window was closed is kept; the default is used only when
    // there is none.
    if (data->defaultObject && !data->activeObject)
        set_active(obj, data, data->defaultObject);
    return TRUE;
}

LONG muikey_of(const IntuiMessage *imsg)
{
    // A key going up has no meaning here, so each press counts once. Other message classes give
    // none as well, and handlers still get them with MUIKEY_NONE.
    if (imsg->Class != IDCMP_RAWKEY || (imsg->Code & IECODE_UP_PREFIX))
        return MUIKEY_NONE;
    bool shift = imsg->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT);
    switch (imsg->Code) {
    case RAWKEY_TAB: return shift ? MUIKEY_GADGET_PREV : MUIKEY_GADGET_NEXT;
    case RAWKEY_UP: return MUIKEY_UP;
    case RAWKEY_DOWN: return MUIKEY_DOWN;
    case RAWKEY_LEFT: return MUIKEY_LEFT;
    case RAWKEY_RIGHT: return MUIKEY_RIGHT;
    case RAWKEY_SPACE: return MUIKEY_PRESS;
    case RAWKEY_PAGEUP: return MUIKEY_PAGEUP;
    case RAWKEY_PAGEDOWN: return MUIKEY_PAGEDOWN;
    case RAWKEY_HOME: return MUIKEY_TOP;
    case RAWKEY_END: return MUIKEY_BOTTOM;
    case RAWKEY_HELP: return MUIKEY_HELP;
    // Passed to the handlers only: on_Input itself does not close the window on this key.
    case RAWKEY_ESCAPE: return MUIKEY_WINDOW_CLOSE;
    default: return MUIKEY_NONE;
    }
}

// Answers whether a handler ate the event.
bool deliver(WindowData *data, IntuiMessage *imsg, LONG muikey)
{
    if (!data->handlers)
        return false;
    // A handler may add or remove handlers: work on a copy, and skip nodes
    // removed meanwhile.
    std::vector<MUI_EventHandlerNode *> nodes(*data->handlers);
    for (MUI_EventHandlerNode *node : nodes) {
        // Each node is woken just for the message classes it asked for.
        if (!(node->ehn_Events & imsg->Class))
            continue;
        if (std::find(data->handlers->begin(), data->handlers->end(), node) == data->handlers->end())
            continue;
        MUIP_HandleEvent msg{MUIM_HandleEvent, imsg, muikey};
        // With a class given, that class's own method is called directly, even if the object is of
        // a subclass; without one, the object's true class gets it.
        IPTR answer = node->ehn_Class ? CoerceMethodA(node->ehn_Class, node->ehn_Object, reinterpret_cast<Msg>(&msg))
                                      : DoMethodA(node->ehn_Object, reinterpret_cast<Msg>(&msg));
        // The handlers are in order of priority, so eating the event keeps it from those of lower
        // priority and from the window's own treatment in on_Input.
        if (answer & MUI_EventHandlerRC_Eat)
            return true;
    }
    return false;
}

bool copy_text(std::string *target, IPTR value)
{
    auto text = reinterpret_cast<CONST_STRPTR>(value);
    // The characters are copied, so the caller's string need not stay. NULL becomes an empty
    // title.
    target->assign(text ? text : "");
    return true;
}

// Carries out one attribute for both creation and later changes. Tags are taken in the order of
// the caller's list, so MUIA_Window_Open should come after the attributes the opening depends on.
void apply_tag(Object *obj, WindowData *data, const TagItem *tag, bool creating)
{
    IPTR value = tag->ti_Data;
    switch (tag->ti_Tag) {
    case MUIA_Window_RootObject: {
        // The new tree needs its own Setup, size and layout, so an open window is closed and
        // opened again. close_window stores the box, so the new root comes up in the same place,
        // its size adjusted to the new limits.
        bool wasOpen = data->window != nullptr;
        if (wasOpen)
            close_window(data);
        set_root(obj, data, reinterpret_cast<Object *>(value));
        if (wasOpen)
            open_window(obj, data);
        break;
    }
    case MUIA_Window_Title:
        copy_text(data->title, value);
        // assign may move the characters, so an open window is handed the pointer again. The other
        // title is left as it is.
        if (data->window)
            SetWindowTitles(data->window, data->title->c_str(), WindowTitleUnchanged());
        break;
    case MUIA_Window_ScreenTitle:
        copy_text(data->screenTitle, value);
        if (data->window)
            SetWindowTitles(data->window, WindowTitleUnchanged(), data->screenTitle->c_str());
        break;
    case MUIA_Window_ID: data->id = value; break;
    case MUIA_Window_LeftEdge: data->left = value; break;
    case MUIA_Window_TopEdge: data->top = value; break;
    case MUIA_Window_Width: data->width = value; break;
    case MUIA_Window_Height: data->height = value; break;
    case MUIA_Window_DefaultObject: data->defaultObject = reinterpret_cast<Object *>(value); break;
    case MUIA_Window_ActiveObject: {
        Object *next = reinterpret_cast<Object *>(value);
        // Next and Prev are special values in place of an object pointer and must be replaced
        // before next is used. An empty chain gives NULL, which makes no object active.
        if (value == MUIV_Window_ActiveObject_Next)
            next = step_chain(data, true);
        else if (value == MUIV_Window_ActiveObject_Prev)
            next = step_chain(data, false);
        set_active(obj, data, next);
        break;
    }
    case MUIA_Window_CloseRequest: data->closeRequest = value ? TRUE : FALSE; break;
    case MUIA_Window_Activate:
        data->activate = value ? TRUE : FALSE;
        if (data->window && value && !creating)
            ActivateWindow(data->window);
        break;
    // This and the next four are read when the system window is made, so a change takes effect at
    // the next opening.
    case MUIA_Window_CloseGadget: data->closeGadget = value ? TRUE : FALSE; break;
    case MUIA_Window_DepthGadget: data->depthGadget = value ? TRUE : FALSE; break;
    case MUIA_Window_DragBar: data->dragBar = value ? TRUE : FALSE; break;
    case MUIA_Window_SizeGadget: data->sizeGadget = value ? TRUE : FALSE; break;
    case MUIA_Window_Borderless: data->borderless = value ? TRUE : FALSE; break;
    case MUIA_Window_NoMenus: data->noMenus = value ? TRUE : FALSE; break;
    case MUIA_Window_FullScreen:
        // Reduced to TRUE or FALSE because apply_full_screen compares it directly with
        // coversScreen.
        data->fullScreen = value ? TRUE : FALSE;
        apply_full_screen(data);
        break;
    case MUIA_Window_Menustrip:
        // The window owns its strip and disposes the old one. Setting the same strip again must do
        // nothing, or it would be disposed and then kept.
        if (data->menustrip != reinterpret_cast<Object *>(value)) {
            DisposeObject(data->menustrip);
            data->menustrip = reinterpret_cast<Object *>(value);
            if (data->menustrip)
                DoMethod(data->menustrip, MUIM_ConnectParent, obj);
        }
        break;
    case MUIA_Window_Open:
        // During creation the object has no application yet, and open_window would fail.
        if (creating)
            break;
        if (value)
            open_window(obj, data);
        else
            close_window(data);
        break;
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass makes the object first; from here obj is the new object, no longer the class
    // passed in.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MUI_SetRole(obj, MUI_ROLE_WINDOW);
    WindowData *data = data_of(obj);
    data->self = obj;
    data->title = new (std::nothrow) std::string;
    data->screenTitle = new (std::nothrow) std::string;
    data->handlers = new (std::nothrow) std::vector<MUI_EventHandlerNode *>;
    if (!data->title || !data->screenTitle || !data->handlers) {
        // Called on this class, so on_Dispose runs even when a subclass is being made. It copes
        // with strings that are missing.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Set before the tags are applied, so the caller's values replace them.
    data->left = MUIV_Window_LeftEdge_Centered;
    data->top = MUIV_Window_TopEdge_Centered;
    data->width = MUIV_Window_Width_Default;
    data->height = MUIV_Window_Height_Default;
    data->closeGadget = data->depthGadget = data->dragBar = data->sizeGadget = TRUE;
    data->activate = TRUE;
    // A root object given but NULL (it could not be made) fails the window.
    const TagItem *root = FindTagItem(MUIA_Window_RootObject, msg->ops_AttrList);
    // Lets callers nest the creation of the root in the tag list and check only the window for
    // failure.
    if (root && !root->ti_Data) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(obj, data, tag, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    WindowData *data = data_of(obj);
    // The title is the first thing allocated in on_New; without it nothing else was set up.
    if (data->title) {  // a window that was made completely
        // Closing comes first, while the root is still connected and can take Hide and Cleanup.
        close_window(data);
        // Kept in a local because set_root clears the field. The root is disconnected before it is
        // disposed, so it does not go with a parent still set.
        Object *root = data->root;
        set_root(obj, data, nullptr);
        DisposeObject(root);
        DisposeObject(data->menustrip);
        data->menustrip = nullptr;
    }
    delete data->title;
    delete data->screenTitle;
    delete data->handlers;
    data->title = data->screenTitle = nullptr;
    data->handlers = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    WindowData *data = data_of(obj);
    const TagItem *state = msg->ops_AttrList;
    // The tags are applied before the superclass sees them, so a notification it sends finds the
    // new values already in place.
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(obj, data, tag, false);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    WindowData *data = data_of(obj);
    Window *window = data->window;
    IPTR value;
    switch (msg->opg_AttrID) {
    case MUIA_Window_RootObject: value = reinterpret_cast<IPTR>(data->root); break;
    case MUIA_Window_Open: value = window ? TRUE : FALSE; break;
    case MUIA_Window_Window: value = reinterpret_cast<IPTR>(window); break;
    case MUIA_Window_Screen: value = reinterpret_cast<IPTR>(window ? window->WScreen : nullptr); break;
    // Points into the window's own string: valid until the title is changed or the window
    // disposed.
    case MUIA_Window_Title: value = reinterpret_cast<IPTR>(data->title->c_str()); break;
    case MUIA_Window_ScreenTitle: value = reinterpret_cast<IPTR>(data->screenTitle->c_str()); break;
    case MUIA_Window_ID: value = data->id; break;
    // An open window answers with its real box, a closed one with what was asked or remembered,
    // which may be a special value such as centred.
    case MUIA_Window_LeftEdge: value = window ? static_cast<IPTR>(window->LeftEdge) : data->left; break;
    case MUIA_Window_TopEdge: value = window ? static_cast<IPTR>(window->TopEdge) : data->top; break;
    case MUIA_Window_Width: value = window ? static_cast<IPTR>(window->Width) : data->width; break;
    case MUIA_Window_Height: value = window ? static_cast<IPTR>(window->Height) : data->height; break;
    case MUIA_Window_DefaultObject: value = reinterpret_cast<IPTR>(data->defaultObject); break;
    case MUIA_Window_ActiveObject: value = reinterpret_cast<IPTR>(data->activeObject); break;
    case MUIA_Window_MouseObject: value = reinterpret_cast<IPTR>(data->mouseObject); break;
    case MUIA_Window_CloseRequest: value = data->closeRequest; break;
    // Whether the window is active now; while it is closed, whether it is to be activated on
    // opening.
    case MUIA_Window_Activate: value = window ? ((window->Flags & WFLG_WINDOWACTIVE) ? TRUE : FALSE) : data->activate; break;
    case MUIA_Window_NoMenus: value = data->noMenus; break;
    case MUIA_Window_FullScreen: value = data->fullScreen; break;
    case MUIA_Window_Menustrip: value = reinterpret_cast<IPTR>(data->menustrip); break;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
    *msg->opg_Storage = value;
    return TRUE;
}

IPTR on_AddEventHandler(Object *obj, MUIP_Window_AddEventHandler *msg)
{
    auto &handlers = *data_of(obj)->handlers;
    MUI_EventHandlerNode *node = msg->ehnode;
    // A node already in the list is refused, as it would get each event twice. The list holds the
    // caller's node itself, so the node must live until it is removed.
    if (!node || std::find(handlers.begin(), handlers.end(), node) != handlers.end())
        return FALSE;
    // After the handlers of the same or higher priority.
    auto at = std::find_if(handlers.begin(), handlers.end(),
                           [node](const MUI_EventHandlerNode *other) { return other->ehn_Priority < node->ehn_Priority; });
    // find_if stops at the first lower priority. With 5, 0, 0 in the list, a node of 3 goes
    // between 5 and 0, and another 0 goes to the end.
    handlers.insert(at, node);
    return TRUE;
}

IPTR on_RemEventHandler(Object *obj, MUIP_Window_RemEventHandler *msg)
{
    auto &handlers = *data_of(obj)->handlers;
    auto at = std::find(handlers.begin(), handlers.end(), msg->ehnode);
    // Removing a node that is not in the list is harmless and answered with FALSE.
    if (at == handlers.end())
        return FALSE;
    handlers.erase(at);
    return TRUE;
}

// Ctrl or Alt (or the command keys) with a letter chooses the menu item
// with that shortcut: the window's menus, else the application's.
bool menu_shortcut(Object *obj, WindowData *data, IntuiMessage *imsg)
{
    constexpr UWORD modifiers = IEQUALIFIER_CONTROL | IEQUALIFIER_LALT | IEQUALIFIER_RALT | IEQUALIFIER_LCOMMAND |
                                IEQUALIFIER_RCOMMAND;
    // A plain letter must pass on to the objects, so one of the modifiers is required. Keys
    // without a character, such as the cursor keys, cannot be shortcuts.
    if (imsg->Class != IDCMP_RAWKEY || (imsg->Code & IECODE_UP_PREFIX) || !(imsg->Qualifier & modifiers) ||
        !imsg->KeyChar || data->noMenus)
        return false;
    Object *strip = data->menustrip;
    if (!strip)
        if (Object *app = MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION))
            GetAttr(MUIA_Application_Menustrip, app, reinterpret_cast<IPTR *>(&strip));
    Object *item = MUI_MenuFindShortcut(strip, static_cast<char>(imsg->KeyChar));
    // Counts as handled only if an item was found and could be chosen; otherwise the key goes on
    // in on_Input.
    return item && MUI_MenuChoose(item);
}

IPTR on_Input(Object *obj, MUIP_Window_Input *msg)
{
    WindowData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    switch (imsg->Class) {
    // The window stays open: the request is only set as an attribute, and whoever listens for it
    // decides.
    case IDCMP_CLOSEWINDOW: SetAttrs(obj, MUIA_Window_CloseRequest, TRUE, TAG_DONE); return TRUE;
    case IDCMP_NEWSIZE: layout_root(data); return TRUE;
    case IDCMP_REFRESHWINDOW: draw_all(data); return TRUE;
    case IDCMP_ACTIVEWINDOW:
    case IDCMP_INACTIVEWINDOW:
        // Unlike the cases above this does not return, so handlers that asked for these classes
        // also hear of the change.
        SetAttrs(obj, MUIA_NoNotify, FALSE, MUIA_Window_Activate, imsg->Class == IDCMP_ACTIVEWINDOW, TAG_DONE);
        break;
    }
    // Ticks let the bubble come up; a button, a key or losing the activation takes it away, before
    // any handler sees the event.
    if (imsg->Class == IDCMP_INTUITICKS)
        help_tick(data);
    else if (imsg->Class == IDCMP_MOUSEBUTTONS || imsg->Class == IDCMP_RAWKEY || imsg->Class == IDCMP_INACTIVEWINDOW)
        close_help(data);
    LONG muikey = muikey_of(imsg);
    // Handlers come before menu shortcuts and the mouse code, so an object that eats an event can
    // keep it from both.
    if (deliver(data, imsg, muikey))
        return TRUE;
    if (menu_shortcut(obj, data, imsg))
        return TRUE;
    if (imsg->Class == IDCMP_MOUSEBUTTONS || imsg->Class == IDCMP_MOUSEMOVE)
        handle_mouse(obj, data, imsg);
    // Reached only if no handler ate the key, so an object can use Tab for itself. Going through
    // the attribute lets apply_tag do the step and notifies as well.
    if (muikey == MUIKEY_GADGET_NEXT || muikey == MUIKEY_GADGET_PREV)
        SetAttrs(obj, MUIA_Window_ActiveObject,
                 muikey == MUIKEY_GADGET_NEXT ? MUIV_Window_ActiveObject_Next : MUIV_Window_ActiveObject_Prev,
                 TAG_DONE);
    return TRUE;
}

IPTR on_Relayout(Object *obj)
{
    // The root's range is asked again here, so this is the way to make a window follow a change of
    // its contents; it may grow or shrink.
    layout_root(data_of(obj));
    return TRUE;
}

IPTR on_ToFront(Object *obj, bool front)
{
    // A closed window has nothing to move, and the call is quietly ignored.
    if (Window *window = data_of(obj)->window) {
        if (front)
            WindowToFront(window);
        else
            WindowToBack(window);
    }
    return TRUE;
}

IPTR on_ScreenTo(Object *obj, bool front)
{
    Window *window = data_of(obj)->window;
    // Moves the whole screen the window is on, not just the window.
    if (window && window->WScreen) {
        if (front)
            ScreenToFront(window->WScreen);
        else
            ScreenToBack(window->WScreen);
    }
    return TRUE;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Window_AddEventHandler: return on_AddEventHandler(obj, reinterpret_cast<MUIP_Window_AddEventHandler *>(msg));
    case MUIM_Window_RemEventHandler: return on_RemEventHandler(obj, reinterpret_cast<MUIP_Window_RemEventHandler *>(msg));
    case MUIM_Window_Input: return on_Input(obj, reinterpret_cast<MUIP_Window_Input *>(msg));
    case MUIM_Window_Relayout: return on_Relayout(obj);
    case MUIM_Window_ToFront: return on_ToFront(obj, true);
    case MUIM_Window_ToBack: return on_ToFront(obj, false);
    case MUIM_Window_ScreenToFront: return on_ScreenTo(obj, true);
    case MUIM_Window_ScreenToBack: return on_ScreenTo(obj, false);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MsgPort *MUI_WindowPort(Object *window)
{
    // An object of another class has no WindowData; the check must come before data_of.
    if (!MUI_IsKindOf(window, g_class))
        return nullptr;
    Window *w = data_of(window)->window;
    // The port comes with the system window, so it must be asked for again after the window was
    // closed and reopened.
    return w ? w->UserPort : nullptr;
}

void MUI_WindowPresent(Object *window)
{
    if (!MUI_IsKindOf(window, g_class))
        return;
    WindowData *data = data_of(window);
    // Announces the window only if something was drawn since the last time. The flag is cleared
    // first, so drawing that happens during the announcement is counted as new.
    if (data->window && (data->ri.mri_Flags & MUI_RI_DRAWN)) {
        data->ri.mri_Flags &= ~MUI_RI_DRAWN;
        Intuition_WindowChanged(data->window, nullptr);
    }
}

MUI_CustomClass *WindowClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Notify.mui"), sizeof(WindowData), dispatch);
    // Must be set before the first window object is made, because on_New already goes through
    // data_of.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
