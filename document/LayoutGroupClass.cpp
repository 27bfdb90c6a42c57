// The layout group: one flow of text runs and child elements.

#include "document/LayoutGroupClass.h"

#include <cstring>
#include <vector>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "document/FillerClass.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupData.h"
#include "include/BrowserIds.h"
#include "document/Font.h"
#include "include/ImageIds.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "script/JSObject.h"

namespace {


// Defines the MUI class for one flow of content. Text runs and child objects are appended as
// LayoutItem nodes from a memory pool; the MinMax and Place methods pass them to the flow
// functions, and layout_hook later hands the positions found in the children's boxes to the
// toolkit. Drawing, input, background and menu work goes to LayoutGroup_ functions that share the
// same LayoutGroupData. The toolkit sees a fixed size range, so real sizes travel in the boxes
// alone. The filler class has to exist before a group can be made.
MUI_CustomClass *g_class = nullptr;

// Spans and sizes from a page are bounded so no later sum can overflow.
constexpr LONG max_colspan = 1000;
constexpr LONG max_rowspan = 65534;

// Valid only where cl is this class, as in the dispatcher; elsewhere group_data checks the object
// first.
LayoutGroupData *data_of(IClass *cl, Object *obj) { return static_cast<LayoutGroupData *>(INST_DATA(cl, obj)); }

// For calls that arrive with an arbitrary object: answers null for a null object, for one of
// another class, and while the class does not exist.
LayoutGroupData *group_data(Object *obj)
{
    if (!g_class || !obj || !LayoutGroup_Is(obj))
        return nullptr;
    return data_of(g_class->mcc_Class, obj);
}

// Compares at full word width before narrowing, so a huge value is capped instead of wrapping
// round to a small one.
LONG clamp(SIPTR value, LONG low, LONG high) { return value < low ? low : value > high ? high : LONG(value); }

// Negative offsets and margins are allowed: -40000 becomes -32767.
LONG page_size(SIPTR value) { return clamp(value, -LAYOUT_MAX_PAGE_SIZE, LAYOUT_MAX_PAGE_SIZE); }

// Returns TRUE when the background colour was among the attributes; a
// background image to load goes to *bgImage; *foreign (when given) is set
// when an attribute is not the group's own.
bool set_attributes(LayoutGroupData *data, const TagItem *tags, const char **bgImage, bool *foreign = nullptr)
{
    bool background = false;
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        SIPTR value = SIPTR(tag->ti_Data);
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Layout_BgColor:
            data->bgColor = LONG(value);
            // A pen belongs to one colour, so the number held for the old colour is dropped with
            // it; -1 means no pen. The two border colours do the same.
            data->bgPen = -1;
            if (data->bgColor != -1)
                data->box.flags |= LAYOUT_FLAG_OWNBACKGROUND;
            background = true;
            break;
        // Loading is left to the caller, as on_New has no pool yet at this point. A null text
        // still gives a non-null pointer, which tells the caller that the attribute was present.
        case MA_Layout_BgImage: *bgImage = text ? text : ""; break;
        case MA_Layout_BgImageURL: Layout_ReplaceString(&data->bgImageURL, text); break;
        case MA_Layout_VAlign: data->box.vAlign = UBYTE(tag->ti_Data); break;
        case MA_Layout_FlowKind: data->box.flowKind = UBYTE(tag->ti_Data); break;
        case MA_Layout_Align: data->align = LONG(value); break;
        case MA_Layout_LineAlign: data->lineAlign = LONG(value); break;
        case MA_Layout_Width: Layout_ReplaceString(&data->widthText, text); break;
        case MA_Layout_Height: Layout_ReplaceString(&data->heightText, text); break;
        case MA_Layout_DarkBorderColor:
            data->darkBorderColor = LONG(value);
            data->darkBorderPen = -1;
            break;
        case MA_Layout_LightBorderColor:
            data->lightBorderColor = LONG(value);
            data->lightBorderPen = -1;
            break;
        case MA_Layout_VOffset: data->vOffset = page_size(value); break;
        case MA_Layout_LeftMargin: data->leftMargin = page_size(value); break;
        case MA_Layout_TopMargin: data->topMargin = page_size(value); break;
        case MA_Layout_RightMargin: data->rightMargin = page_size(value); break;
        case MA_Layout_BottomMargin: data->bottomMargin = page_size(value); break;
        // Spans are at least 1: a ROWSPAN of 0 becomes 1, and a COLSPAN of 5000 becomes 1000.
        case MA_Layout_RowSpan: data->rowSpan = clamp(value, 1, max_rowspan); break;
        case MA_Layout_ColSpan: data->colSpan = clamp(value, 1, max_colspan); break;
        case MA_Layout_Border: data->border = clamp(value, 0, LAYOUT_MAX_PAGE_SIZE); break;
        case MA_Layout_Column: data->column = LONG(value); break;
        case MA_Layout_CellAlign: data->cellAlign = LONG(value); break;
        case MA_Layout_IsButton: data->isButton = 1; break;
        default:
            // on_Set uses this answer to decide whether the superclass needs to see the list.
            if (foreign)
                *foreign = true;
            break;
        }
    }
    return background;
}

// TRUE when the list holds an attribute that is not the group's own (the
// attributes set_attributes reads), known before the group is made: only
// then does the superclass get the list, as a cell's dozen attributes would
// else be read again by every class level below.
bool has_foreign(const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        // These labels have to match the cases of set_attributes. An attribute listed here but not
        // handled there would be lost at creation; one handled there but missing here would send
        // the whole list through the superclass for nothing.
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: case MA_Layout_BgColor: case MA_Layout_BgImage: case MA_Layout_BgImageURL:
        case MA_Layout_VAlign: case MA_Layout_FlowKind: case MA_Layout_Align: case MA_Layout_LineAlign:
        case MA_Layout_Width: case MA_Layout_Height: case MA_Layout_DarkBorderColor:
        case MA_Layout_LightBorderColor: case MA_Layout_VOffset: case MA_Layout_LeftMargin:
        case MA_Layout_TopMargin: case MA_Layout_RightMargin: case MA_Layout_BottomMargin:
        case MA_Layout_RowSpan: case MA_Layout_ColSpan: case MA_Layout_Border: case MA_Layout_Column:
        case MA_Layout_CellAlign: case MA_Layout_IsButton: break;
        default: return true;
        }
    }
    return false;
}

// The range the group's hook answers, whatever the children.
constexpr LONG hook_min = 1, hook_default = 512, hook_max = 10000;

// The toolkit's layout of the group: the filler at the top left, every
// other child at the position its box holds. One hook serves every group.
IPTR layout_hook(Hook *hook, APTR object, APTR message)
{
    auto *msg = static_cast<MUI_LayoutMsg *>(message);
    LayoutGroupData *data = group_data(static_cast<Object *>(object));
    (void)hook;
    if (!data)
        return MUILM_UNKNOWN;
    // The hook does two jobs: it names the group's size range, and it places the children once the
    // Place pass has filled their boxes.
    switch (msg->lm_Type) {
    case MUILM_MINMAX:
        // on_AskMinMax adds the same three constants without calling the hook, so both places have
        // to keep using them.
        msg->lm_MinMax.MinWidth = msg->lm_MinMax.MinHeight = hook_min;
        msg->lm_MinMax.MaxWidth = msg->lm_MinMax.MaxHeight = hook_max;
        msg->lm_MinMax.DefWidth = msg->lm_MinMax.DefHeight = hook_default;
        return TRUE;
    case MUILM_LAYOUT: {
        // Walks the toolkit's child list, not the items, because the filler is a child without an
        // item.
        APTR state = msg->lm_Children->mlh_Head;
        while (Object *child = NextObject(&state)) {
            if (child == data->filler) {
                MUI_Layout(child, 0, 0, 1, 1, 0);
                continue;
            }
            // A child without a box has no computed position and is left alone.
            LayoutBox *box = Layout_GetBox(child);
            if (!box)
                continue;
            // The box position does not include vOffset, so it is added here for each child. A
            // child of width 0 is still laid out 1 wide, and one of 20000 gets 8192.
            MUI_Layout(child, box->x, data->vOffset + box->y, clamp(box->width, 1, 8192), clamp(box->height, 1, 8192),
                       0);
        }
        // The size reported back is the one in the group's own box, whatever the children cover.
        msg->lm_Layout.Width = data->box.width;
        msg->lm_Layout.Height = data->box.height;
        return TRUE;
    }
    default: return MUILM_UNKNOWN;
    }
}

// Groups keep the address of this hook, so it has to outlive them all; static storage sees to
// that.
Hook g_layoutHook = {layout_hook, nullptr};

// The characters of a run lie in the same allocation as its item, so a run of 5 characters asks
// for 5 bytes more than the structure. Only the structure is cleared. Items are not freed one by
// one; they go with the pool.
LayoutItem *new_item(LayoutGroupData *data, LONG length)
{
    auto *item = static_cast<LayoutItem *>(AllocPooled(data->nodePool, sizeof(LayoutItem) + IPTR(length)));
    if (item)
        memset(item, 0, sizeof(LayoutItem));
    return item;
}

void remove_script_children(Object *obj)
{
    MinList *children = nullptr;
    if (!GetAttr(MUIA_Group_ChildList, obj, reinterpret_cast<IPTR *>(&children)) || !children)
        return;
    // Runs one child behind: a script child is remembered and removed only after NextObject has
    // stepped past it. With children A, B, C, of which A and C are script objects, A goes when B
    // is reached and C after the loop.
    APTR state = children->mlh_Head;
    Object *script = nullptr;
    while (Object *child = NextObject(&state)) {
        // Removing the child before the walk has moved on would break it.
        if (script)
            DoMethod(obj, OM_REMMEMBER, script);
        // A context marks a child as the collector's. Groups answer 0 to this method, so nested
        // groups stay and are disposed of with their parent.
        script = DoMethod(child, MM_JsGetContext) ? child : nullptr;
    }
    if (script)
        DoMethod(obj, OM_REMMEMBER, script);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // on_Setup uses the filler class without testing it, so a group is refused here while that
    // class is absent.
    if (!FillerClass_Get())
        return 0;
    // The group's fixed settings come first. The caller's list is chained on only when it holds
    // something the superclass may want; otherwise the list ends here.
    TagItem tags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_CustomBackfill, TRUE},
        {MUIA_Group_LayoutHook, reinterpret_cast<IPTR>(&g_layoutHook)},
        // The group builds its own context menu.
        {MUIA_ContextMenu, 1},
        {has_foreign(msg->ops_AttrList) ? IPTR(TAG_MORE) : IPTR(TAG_DONE), reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    LayoutGroupData *data = data_of(cl, obj);
    // A list of zero bytes is not a valid empty list; the walks below rely on the sentinel node
    // that this sets up.
    NewMinList(&data->items);
    NewMinList(&data->fragments);
    // The defaults go in before the attributes are read, so that given values win and
    // set_attributes can add its flag to this one. Colours use -1 for none because 0 is black.
    data->box.flags = LAYOUT_FLAG_NEEDSLAYOUT;
    data->bgColor = -1;
    data->align = data->lineAlign = LAYOUT_ALIGN_NONE;
    data->rowSpan = data->colSpan = 1;
    data->bgPen = data->darkBorderPen = data->lightBorderPen = -1;
    const char *bgImage = nullptr;
    // Has to come before the pool is chosen, since the document arrives as one of these
    // attributes.
    set_attributes(data, msg->ops_AttrList, &bgImage);
    // A page has many groups (a table one a cell): their items live in the
    // document's pool, which is freed after the document's objects, so a
    // group costs no pool of its own.
    data->nodePool = data->doc ? HTMLDoc_ElementPool(data->doc) : nullptr;
    if (!data->nodePool) {
        // A group without a document makes its own pool. ownPool records that, so on_Dispose never
        // deletes the document's pool.
        data->nodePool = CreatePool(0, 1024, 512);
        data->ownPool = TRUE;
    }
    if (!data->nodePool) {
        // Enters this class's own on_Dispose, not a subclass's, to undo what has been set up so
        // far.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Comes last, so that the loader is given a group with its pool and attributes in place.
    if (bgImage)
        LayoutGroup_LoadBackground(data, obj, bgImage);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    // Children that belong to the collector are not ours to dispose of.
    // The walk is over the toolkit's children, not the items: a group the
    // collector frees late may outlive the pool that held them.
    if (data->hasObjects)
        remove_script_children(obj);
    // A shared pool is simply left, with this group's items still in it until the document frees
    // it.
    if (data->ownPool)
        DeletePool(data->nodePool);
    data->nodePool = nullptr;
    // The nodes may have gone with the pool, and the superclass still works on the object, so both
    // lists are made empty.
    NewMinList(&data->items);
    NewMinList(&data->fragments);
    LayoutGroup_FreeBackground(data);
    Layout_FreeString(&data->bgImageURL);
    LayoutGroup_FreeInput(data);
    Layout_FreeString(&data->widthText);
    Layout_FreeString(&data->heightText);
    // Notifications reach a group as queued methods. One still waiting for this object must not be
    // delivered after its memory is gone.
    MethodQueue_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    const char *bgImage = nullptr;
    bool foreign = false;
    // A new background colour shows at once, but only while the group is on screen; the other
    // attributes cause no redraw here.
    if (set_attributes(data_of(cl, obj), msg->ops_AttrList, &bgImage, &foreign) && (_flags(obj) & MADF_SHOWN))
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    if (bgImage)
        LayoutGroup_LoadBackground(data_of(cl, obj), obj, bgImage);
    // When one foreign attribute is present the superclass gets the complete list, own attributes
    // included; otherwise it is not called.
    return foreign ? DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)) : 0;
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    // Widens with the sign, so that -1 comes back as -1 from Layout_GetAttr.
    auto word = [](LONG value) { return IPTR(SIPTR(value)); };
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Layout_BgImage: *store = reinterpret_cast<IPTR>(data->tile ? data->tile->decode : nullptr); return TRUE;
    case MA_Layout_Align: *store = word(data->align); return TRUE;
    case MA_Layout_LineAlign:
        // An unset line alignment counts as not answered, which leaves the reader's own default in
        // place. MA_Layout_Align differs: it answers -1.
        if (data->lineAlign < 0)
            return FALSE;
        *store = word(data->lineAlign);
        return TRUE;
    case MA_Layout_Width: *store = reinterpret_cast<IPTR>(data->widthText); return TRUE;
    case MA_Layout_Height: *store = reinterpret_cast<IPTR>(data->heightText); return TRUE;
    case MA_Layout_LeftMargin: *store = word(data->leftMargin); return TRUE;
    case MA_Layout_TopMargin: *store = word(data->topMargin); return TRUE;
    case MA_Layout_RightMargin: *store = word(data->rightMargin); return TRUE;
    case MA_Layout_BottomMargin: *store = word(data->bottomMargin); return TRUE;
    case MA_Layout_RowSpan: *store = word(data->rowSpan); return TRUE;
    case MA_Layout_ColSpan: *store = word(data->colSpan); return TRUE;
    case MA_Layout_Border: *store = word(data->border); return TRUE;
    case MA_Layout_Column: *store = word(data->column); return TRUE;
    case MA_Layout_IsButton: *store = word(data->isButton); return TRUE;
    // Valid means that no item has raised changedFlag; both add methods raise it.
    case MA_Layout_Valid: *store = data->changedFlag ? 0 : 1; return TRUE;
    case MA_Layout_BgImageURL: *store = reinterpret_cast<IPTR>(data->bgImageURL); return TRUE;
    case MA_Layout_ClearLeft:
    case MA_Layout_ClearRight: *store = 0; return TRUE;
    // Refused here without asking the superclass, so the reader's variable keeps its value.
    case MA_Layout_LeftFloatBottom:
    case MA_Layout_RightFloatBottom:
    case MA_FormElement_Form: return FALSE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AddText(IClass *cl, Object *obj, MP_Layout_AddText *msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    // A negative length counts as 0, and the empty run is still added as an item.
    LONG length = msg->length > 0 ? LONG(msg->length) : 0;
    LayoutItem *item = new_item(data, length);
    if (!item) {
        App_InternalError("Layout_Group_AddText(%ld) out of memory", long(length));
        return 0;
    }
    item->length = length;
    if (length)
        memcpy(item->text, msg->text, size_t(length));
    // The font, the width table and the link are kept as pointers, not copied, so they have to
    // live as long as the item is used.
    item->font = msg->font;
    item->widthTable = msg->widthTable;
    item->colour = LONG(msg->colour);
    item->style = ULONG(msg->style);
    item->link = msg->link;
    AddTailMinList(&data->items, &item->node);
    data->changedFlag = 1;
    // No child is added; the pair of change methods tells the toolkit that the group needs a new
    // layout. addedFlag is raised before the second one, so a layout started by it already finds
    // the group dirty.
    DoMethod(obj, MUIM_Group_InitChange);
    data->addedFlag = 1;
    DoMethod(obj, MUIM_Group_ExitChange2, 1);
    return 1;
}

IPTR on_AddObject(IClass *cl, Object *obj, MP_Layout_AddObject *msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    if (!msg->object) {
        App_InternalError("Layout_Group_AddObject(NULL) called");
        return 0;
    }
    // The item of a child carries no characters, only the object and its box.
    LayoutItem *item = new_item(data, 0);
    if (!item) {
        App_InternalError("Layout_Group_AddObject out of memory");
        return 0;
    }
    item->child = msg->object;
    // Lets on_Dispose skip the walk over the children for a group that holds nothing but text.
    data->hasObjects = TRUE;
    // The address is kept in the item, so the box need not be asked for again; it is null for a
    // child that is no layout element.
    item->childBox = Layout_GetBox(msg->object);
    if (item->childBox)
        item->childBox->flags |= LAYOUT_FLAG_NEEDSLAYOUT;
    // The item is in the list and the flags are up before OM_ADDMEMBER, so a layout caused by the
    // new child already includes it.
    AddTailMinList(&data->items, &item->node);
    data->changedFlag = 1;
    data->addedFlag = 1;
    data->clipDone = 0;
    DoMethod(obj, MUIM_Group_InitChange);
    DoMethod(obj, OM_ADDMEMBER, msg->object);
    DoMethod(obj, MUIM_Group_ExitChange);
    return 1;
}

IPTR on_MinMax(IClass *cl, Object *obj, LayoutMsg *msg)
{
    (void)obj;
    return LayoutGroup_FlowMinMax(data_of(cl, obj), msg);
}

IPTR on_Place(IClass *cl, Object *obj, LayoutMsg *msg) { return LayoutGroup_FlowPlace(data_of(cl, obj), obj, msg); }

IPTR on_QueryDirty(IClass *cl, Object *obj, MP_Layout_QueryDirty *msg)
{
    // A raised flag settles the question at once; otherwise the superclass gets the same message
    // and may write the result.
    if (data_of(cl, obj)->addedFlag) {
        *msg->result = 1;
        return 1;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The group's range is its hook's fixed one (MUILM_MINMAX below), which
// reads nothing of the children. Only children that lay out children of
// their own from these ranges (controls, frames) need the toolkit's pass;
// the groups within groups of a page (a table's cells) are walked without
// a method each, their own ranges never read.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    // The area's part (the frame) and the hook's range, as the group class
    // would add them, without its pass over the children.
    DoSuperMethodA(cl->cl_Super, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Added, not assigned, because the area's own part is already in these fields: an area minimum
    // width of 4 gives 5.
    mm->MinWidth += hook_min;
    mm->MinHeight += hook_min;
    mm->DefWidth += hook_default;
    mm->DefHeight += hook_default;
    mm->MaxWidth += hook_max;
    mm->MaxHeight += hook_max;
    // Deep nesting walks a list, not the stack.
    std::vector<const LayoutItem *> pending;
    const LayoutItem *item = LayoutGroup_FirstItem(obj);
    // Visits the items depth first. For a group holding a, an inner group with b, and then c, it
    // asks a, stores c, walks into b, and takes c back when the inner list ends.
    while (item || !pending.empty()) {
        if (!item) {
            item = pending.back();
            pending.pop_back();
        }
        const LayoutItem *next = LayoutGroup_NextItem(item);
        if (Object *child = item->child) {
            if (!LayoutGroup_Is(child)) {
                // Only children that are not groups are asked. The answer is not wanted here,
                // hence the null; the call is for what the child does with it.
                MUI_AskMinMax(child, nullptr);
            } else if (const LayoutItem *first = LayoutGroup_FirstItem(child)) {
                // Nothing is stored when the inner group comes last, so a long chain of such
                // groups does not make the vector grow.
                if (next)
                    pending.push_back(next);
                next = first;
            }
        }
        item = next;
    }
    return TRUE;
}

// A child is shown only when its laid-out box meets the visible rectangle
// (with none given: every child with a box); the filler never.
bool child_in_view(Object *child, const MUI_LongRect *clip)
{
    LayoutBox *box = Layout_GetBox(child);
    if (!box)
        return false;
    if (!clip)
        return true;
    // Both rectangles include their edges, hence the -1: a child at 100 with width 50 covers 100
    // to 149, so it meets a view that starts at 149 but not one that starts at 150. The size is
    // taken from the box because layout_hook caps the toolkit's at 8192.
    return _left(child) <= clip->MaxX && _left(child) + box->width - 1 >= clip->MinX &&
           _top(child) <= clip->MaxY && _top(child) + box->height - 1 >= clip->MinY;
}

IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    // Our own show test instead of the group's, which would show every
    // child, so that off-screen children are never drawn; the group itself
    // is marked shown as the area would.
    const MUI_LongRect *clip = reinterpret_cast<MUIP_Show *>(msg)->clip;
    _flags(obj) |= MADF_SHOWN;
    // The group is marked partial as soon as one of its edges lies outside the view; without a
    // view the mark is cleared.
    if (clip && (clip->MinX > _left(obj) || clip->MinY > _top(obj) || clip->MaxX < _right(obj) ||
                 clip->MaxY < _bottom(obj)))
        _flags(obj) |= MADF_PARTIAL;
    else
        _flags(obj) &= ~MADF_PARTIAL;
    IPTR list = 0;
    GetAttr(MUIA_Group_ChildList, obj, &list);
    APTR state = list ? reinterpret_cast<MinList *>(list)->mlh_Head : nullptr;
    // Children already shown are skipped, so a repeated call reaches only those that have newly
    // come into view.
    while (Object *child = state ? NextObject(&state) : nullptr)
        if (!(_flags(child) & MADF_SHOWN) && child_in_view(child, clip))
            DoMethodA(child, msg);
    LayoutGroupData *data = data_of(cl, obj);
    // The input block is made at first need. Without a window, or when memory is short, the group
    // is still shown but gets no events.
    LayoutGroupInput *in = _win(obj) ? LayoutGroup_Input(data) : nullptr;
    // The node is part of the input block and may be linked into the window's list only once,
    // which handlerAdded guards.
    if (in && !in->handlerAdded) {
        in->handler = MUI_EventHandlerNode{};
        in->handler.ehn_Priority = 1;
        in->handler.ehn_Flags = MUI_EHF_GUIMODE;
        in->handler.ehn_Object = obj;
        in->handler.ehn_Class = cl;
        in->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY | IDCMP_INTUITICKS;
        // Records whether the window took the handler, so that on_Hide removes only one that was
        // really added.
        in->handlerAdded = DoMethod(_win(obj), MUIM_Window_AddEventHandler, &in->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

// The filler comes first among the children of a page's outer group; it is
// made only when the group is about to be shown. A group inside another
// group (a table's cells, a block) gets none: this toolkit lays a group out
// without children, the hook never shows the filler, and a page's thousands
// of cells would each keep an object for nothing.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    // A filler made once is kept as a child, so a later set-up does not make another.
    if (!data->filler && !LayoutGroup_Is(_parent(obj))) {
        data->filler = NewObject(FillerClass_Get()->mcc_Class, nullptr, TAG_DONE);
        // Until it is added the filler belongs to nobody, so on failure it is disposed of here and
        // the set-up is refused. Once added, it is disposed of with the group.
        if (!data->filler || !DoMethod(obj, MUIM_Group_AddHead, data->filler)) {
            DisposeObject(data->filler);
            data->filler = nullptr;
            return FALSE;
        }
    }
    // The superclass comes last, so that the new filler is set up along with the other children.
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Hide(IClass *cl, Object *obj, Msg msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    if (LayoutGroupInput *in = data->input) {
        // Done before the superclass hides the group. The flag is cleared even without a window,
        // so the next on_Show adds the handler again.
        if (in->handlerAdded && _win(obj))
            DoMethod(_win(obj), MUIM_Window_RemEventHandler, &in->handler);
        in->handlerAdded = FALSE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The document releases its pens when its view leaves the screen.
IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    // The numbers are only forgotten here, not released; kept, they would name pens of a screen
    // the group has left.
    data->bgPen = data->darkBorderPen = data->lightBorderPen = -1;
    for (MinNode *node = data->fragments.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        reinterpret_cast<LineFragment *>(node)->pen = -1;
    // The hovered link is dropped too, so no hover state carries over to the next time on screen.
    if (data->input)
        data->input->hoveredLink = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

// The history steps and the background reload are the whole page's: they go
// on to the document's page view.
IPTR on_ToPageView(IClass *cl, Object *obj, Msg msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    Object *view = data->doc ? data->doc->pageView : nullptr;
    // The page view may be this very object; without the test it would send the method to itself
    // without end.
    return view && view != obj ? DoMethodA(view, msg) : 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    LayoutGroupData *data = data_of(cl, obj);
    // While LayoutGroup_MarkFragment redraws a changed fragment, the superclass is left out and
    // the group's own drawing runs alone.
    if (!data->redrawingLinks)
        DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    return LayoutGroup_DrawOwn(data, obj, msg->flags);
}

// MM_JsFindByName / MM_JsFindById {name}: the first child that answers; a
// child that answers nothing but carries the name ends the search.
struct MP_JsFind {
    IPTR MethodID;
    const char *name;
};

IPTR on_JsFind(IClass *cl, Object *obj, MP_JsFind *msg)
{
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item)) {
        if (!item->child)
            continue;
        // The message goes on unchanged, so a nested group searches its own items the same way
        // before the next item here is tried.
        if (IPTR found = DoMethodA(item->child, reinterpret_cast<Msg>(msg)))
            return found;
        IPTR name = 0;
        if (msg->name && GetAttr(MA_JsName, item->child, &name) && name &&
            strcmp(reinterpret_cast<const char *>(name), msg->name) == 0)
            return 0;
    }
    (void)cl;
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_HandleEvent:
        return LayoutGroup_HandleEvent(cl, data_of(cl, obj), obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Backfill: return LayoutGroup_Backfill(data_of(cl, obj), obj, reinterpret_cast<MUIP_Backfill *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Hide: return on_Hide(cl, obj, msg);
    case MM_Layout_DrawBackground:
        return LayoutGroup_DrawBackground(data_of(cl, obj), obj, reinterpret_cast<MP_Layout_DrawBackground *>(msg));
    case MM_ImageDecoder_Done: return LayoutGroup_BackgroundDone(data_of(cl, obj), obj);
    // Tells remove_script_children of an outer group that this child is not the collector's.
    case MM_JsGetContext: return 0;
    case MM_JsFindByName:
    case MM_JsFindById: return on_JsFind(cl, obj, reinterpret_cast<MP_JsFind *>(msg));
    case MM_Layout_SelectLink: {
        auto *link = reinterpret_cast<MP_Layout_Link *>(msg);
        // Selecting and highlighting share one function; the fourth argument is 0 for selecting
        // and 1 for highlighting.
        LayoutGroup_MarkLink(data_of(cl, obj), obj, link->link, 0, (link->on & 0xFF) != 0);
        return 0;
    }
    case MM_Layout_HighlightLink: {
        auto *link = reinterpret_cast<MP_Layout_Link *>(msg);
        LayoutGroup_MarkLink(data_of(cl, obj), obj, link->link, 1, (link->on & 0xFF) != 0);
        return 0;
    }
    case MM_Link_Key: return 0;
    case MUIM_ContextMenuBuild: {
        auto *build = reinterpret_cast<MUIP_ContextMenuBuild *>(msg);
        return LayoutGroup_ContextMenuBuild(data_of(cl, obj), obj, LONG(build->mx), LONG(build->my));
    }
    case MUIM_ContextMenuChoice:
        return LayoutGroup_ContextMenuChoice(data_of(cl, obj), obj, reinterpret_cast<MUIP_ContextMenuChoice *>(msg)->item);
    case MM_Browser_Back:
    case MM_Browser_Forward:
    case MM_Page_LoadBackground: return on_ToPageView(cl, obj, msg);
    case MM_Page_OpenNewWindow:
    case MM_Page_CopyURL:
    case MM_Page_ViewSource:
    case MM_Page_Info:
    case MM_Page_Download: return LayoutGroup_PageCommand(data_of(cl, obj), obj, msg);
    case MM_Layout_AddText: return on_AddText(cl, obj, reinterpret_cast<MP_Layout_AddText *>(msg));
    case MM_Layout_AddObject: return on_AddObject(cl, obj, reinterpret_cast<MP_Layout_AddObject *>(msg));
    case MM_Layout_MinMax: return on_MinMax(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return on_Place(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_QueryDirty: return on_QueryDirty(cl, obj, reinterpret_cast<MP_Layout_QueryDirty *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL LayoutGroupClass_Create()
{
    // A second call keeps the existing class and answers TRUE.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(LayoutGroupData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void LayoutGroupClass_Delete()
{
    // The deletion fails while groups still exist. The pointer then stays, so LayoutGroup_Is keeps
    // recognising them and the call can be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *LayoutGroupClass_Get() { return g_class; }

BOOL LayoutGroup_Is(Object *obj)
{
    if (!g_class || !obj)
        return FALSE;
    // Climbs from the object's true class through its superclasses, so objects of a subclass count
    // as groups too.
    for (IClass *cl = OCLASS(obj); cl; cl = cl->cl_Super)
        if (cl == g_class->mcc_Class)
            return TRUE;
    return FALSE;
}

const LayoutItem *LayoutGroup_FirstItem(Object *group)
{
    LayoutGroupData *data = group_data(group);
    // In an empty list the head is the end sentinel, which has no successor; it must not be taken
    // for an item.
    if (!data || !data->items.mlh_Head->mln_Succ)
        return nullptr;
    return reinterpret_cast<const LayoutItem *>(data->items.mlh_Head);
}

const LayoutItem *LayoutGroup_NextItem(const LayoutItem *item)
{
    if (!item)
        return nullptr;
    MinNode *next = item->node.mln_Succ;
    // After the last item comes the end sentinel, known by its missing successor; it is turned
    // into null to end the caller's loop.
    return next && next->mln_Succ ? reinterpret_cast<const LayoutItem *>(next) : nullptr;
}

BOOL LayoutGroup_GetInfo(Object *group, LayoutGroupInfo *info)
{
    // *info is written only for a real group. Without a background tile both tile sizes are 0.
    LayoutGroupData *data = group_data(group);
    if (!data)
        return FALSE;
    *info = LayoutGroupInfo{data->bgColor,
                            {data->leftMargin, data->topMargin, data->rightMargin, data->bottomMargin},
                            data->align,
                            data->lineAlign,
                            data->cellAlign,
                            data->border,
                            data->rowSpan,
                            data->colSpan,
                            data->widthText,
                            data->heightText,
                            data->bgImageURL,
                            LayoutGroup_HasTile(data) ? data->tile->width : 0,
                            LayoutGroup_HasTile(data) ? data->tile->height : 0,
                            data->column,
                            data->vOffset};
    return TRUE;
}

// Allocates the zeroed block at first use and answers null when memory is short, so callers have
// to test it; a later call tries again.
LayoutGroupInput *LayoutGroup_Input(LayoutGroupData *data)
{
    if (!data->input)
        data->input = static_cast<LayoutGroupInput *>(AllocVec(sizeof(LayoutGroupInput), MEMF_CLEAR));
    return data->input;
}

void LayoutGroup_FreeInput(LayoutGroupData *data)
{
    if (!data->input)
        return;
    // The menu and the status text go first, as the text is reached through the block. Clearing
    // the pointer lets a later LayoutGroup_Input start afresh.
    LayoutGroup_FreeMenu(data);
    Layout_FreeString(&data->input->lastStatus);
    FreeVec(data->input);
    data->input = nullptr;
}

void LayoutGroup_SetVOffset(Object *group, LONG offset)
{
    // A group is written directly, with the same limits as the attribute; another kind of object
    // gets the attribute. Nothing is redrawn, as layout_hook reads the offset at the next layout.
    if (LayoutGroupData *data = group_data(group))
        data->vOffset = page_size(offset);
    else if (group)
        SetAttrs(group, MA_Layout_VOffset, IPTR(SIPTR(offset)), TAG_DONE);
}

IPTR Layout_Group_AddObject(Object *group, Object *object)
{
    return group ? DoMethod(group, MM_Layout_AddObject, object) : 0;
}

// Looks the fragment up among the group's own. That yields a node it may write to, and a pointer
// from an earlier layout is only compared, never followed, so an unknown one changes nothing.
void LayoutGroup_MarkFragment(Object *group, const LineFragment *fragment, BOOL on)
{
    LayoutGroupData *data = group_data(group);
    if (!data || !fragment)
        return;
    for (MinNode *node = data->fragments.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        auto *f = reinterpret_cast<LineFragment *>(node);
        if (f != fragment)
            continue;
        f->selected = on ? 1 : 0;
        // Marked even while the group is off screen, where no redraw is started.
        f->redraw = 1;
        if ((_flags(group) & MADF_SHOWN) && _rp(group)) {
            // on_Draw reads this flag during the redraw. It has to be cleared right after, or
            // later full draws would leave out the superclass.
            data->redrawingLinks = 1;
            MUI_Redraw(group, MADF_DRAWUPDATE);
            data->redrawingLinks = 0;
        }
        return;
    }
}

const LineFragment *LayoutGroup_FirstFragment(Object *group)
{
    LayoutGroupData *data = group_data(group);
    // Answers null when there are no fragments, using the same sentinel test as for items.
    if (!data || !data->fragments.mlh_Head->mln_Succ)
        return nullptr;
    return reinterpret_cast<const LineFragment *>(data->fragments.mlh_Head);
}

const LineFragment *LayoutGroup_NextFragment(const LineFragment *fragment)
{
    if (!fragment)
        return nullptr;
    MinNode *next = fragment->node.mln_Succ;
    return next && next->mln_Succ ? reinterpret_cast<const LineFragment *>(next) : nullptr;
}
