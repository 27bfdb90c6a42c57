// TearOffBay.mcc: a group of panels that knows its sibling bays, keeps the
// panels torn off from it, and stores where its panels are.

#include "platform/mui/TearOffBayClass.h"

#include <algorithm>
#include <new>

#include "platform/mui/DataspaceClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/TearOffPanelClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Links bays with one another in both directions, lists the panels torn off from each bay, and
// saves and restores the panel layout through a dataspace. Panels inside a bay are found from the
// group's child list, torn-off ones from the bay's detached list, which the TearOffBay_ functions
// at the end keep up to date. Export writes both kinds into one block under the bay's object ID;
// import reads it and looks for each panel in the whole family of linked bays. Windows of torn-off
// panels are opened, closed and disposed of with their bay.
constexpr int kMaxBays = 8;
constexpr LONG kEmptyStrip = 6;  // the room of a bay without panels
// Four bytes of object ID, one of flags and four 16-bit window values: 4 + 1 + 4 * 2. export_panel
// and on_Import must agree on it.
constexpr size_t kRecordSize = 13;
// The first byte of a block. on_Import ignores a block with another value, so a changed record
// layout needs a new number.
constexpr UBYTE kLayoutVersion = 1;
constexpr UBYTE kFlagDetached = 1;
constexpr UBYTE kFlagHorizontal = 2;

struct TearOffBayData {
    // Links go both ways: link() enters each bay in the other's table, and on_Dispose takes the
    // bay out of its siblings' tables.
    Object *bays[kMaxBays];
    int count;
    BOOL horizontal;
    // The list is owned by the bay and holds only panels outside its child list.
    std::vector<Object *> *detached;  // panels torn off from this bay
};

IClass *g_class;

TearOffBayData *data_of(Object *obj) { return static_cast<TearOffBayData *>(INST_DATA(g_class, obj)); }

// Answers 0 when the object does not know the attribute, because value is set beforehand.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

void add_link(TearOffBayData *data, Object *bay)
{
    // A bay already linked is not entered twice, so repeating the tag does no harm.
    for (int i = 0; i < data->count; ++i)
        if (data->bays[i] == bay)
            return;
    if (data->count < kMaxBays)
        data->bays[data->count++] = bay;
}

void drop_link(TearOffBayData *data, Object *bay)
{
    // Closes the gap and keeps the order of the others. A bay that is not in the table changes
    // nothing.
    auto end = std::remove(data->bays, data->bays + data->count, bay);
    data->count = static_cast<int>(end - data->bays);
}

void link(Object *obj, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto *bay = reinterpret_cast<Object *>(tag->ti_Data);
        // NULL, the bay itself and objects of other classes are skipped. The class test is needed
        // because data_of(bay) below would read foreign memory in an object that is no bay.
        if (tag->ti_Tag != MUIA_TearOffBay_LinkedBay || !bay || bay == obj || !TearOffBay_IsBay(bay))
            continue;
        add_link(data_of(obj), bay);
        add_link(data_of(bay), obj);
    }
}

bool is_panel(Object *obj)
{
    IClass *panelClass = obj ? MUI_GetClass("TearOffPanel.mcc") : nullptr;
    return panelClass && MUI_IsKindOf(obj, panelClass);
}

// The panels among the group's children, in child order; other children are left out. The result
// is a copy, so panels may be moved while it is walked.
std::vector<Object *> docked_panels(Object *bay)
{
    std::vector<Object *> out;
    auto *children = reinterpret_cast<MinList *>(get(bay, MUIA_Group_ChildList));
    // The list's end node has no successor, so the walk stops there without treating it as a
    // child.
    for (MinNode *node = children ? children->mlh_Head : nullptr; node && node->mln_Succ; node = node->mln_Succ)
        if (is_panel(MUI_LinkObject(node)))
            out.push_back(MUI_LinkObject(node));
    return out;
}

void put16(std::vector<UBYTE> &out, LONG value)
{
    // High byte first, whatever the machine's own order. A negative value keeps its two's
    // complement bits: -2 is written as FF FE.
    out.push_back(static_cast<UBYTE>((value >> 8) & 0xFF));
    out.push_back(static_cast<UBYTE>(value & 0xFF));
}

void put32(std::vector<UBYTE> &out, ULONG value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<UBYTE>((value >> shift) & 0xFF));
}

// The cast to WORD brings the sign back: FF FE is 65534 before it and -2 after.
LONG get16(const UBYTE *p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

ULONG get32(const UBYTE *p)
{
    // The bytes are widened before shifting, so a first byte of 0x80 or more does not run into the
    // sign of an int.
    return (static_cast<ULONG>(p[0]) << 24) | (static_cast<ULONG>(p[1]) << 16) | (static_cast<ULONG>(p[2]) << 8) | p[3];
}

// Appends one record of kRecordSize bytes. A panel counts as torn off when it has a window; a
// docked one gets a box of zeros, which import does not read.
void export_panel(std::vector<UBYTE> &out, Object *panel)
{
    Object *window = TearOffPanel_Window(panel);
    UBYTE flags = static_cast<UBYTE>((window ? kFlagDetached : 0) |
                                     (get(panel, MUIA_TearOffPanel_Horizontal) ? kFlagHorizontal : 0));
    put32(out, static_cast<ULONG>(get(panel, MUIA_ObjectID)));
    out.push_back(flags);
    LONG box[4] = {};
    if (window) {
        box[0] = static_cast<LONG>(static_cast<SIPTR>(get(window, MUIA_Window_LeftEdge)));
        box[1] = static_cast<LONG>(static_cast<SIPTR>(get(window, MUIA_Window_TopEdge)));
        box[2] = static_cast<LONG>(static_cast<SIPTR>(get(window, MUIA_Window_Width)));
        box[3] = static_cast<LONG>(static_cast<SIPTR>(get(window, MUIA_Window_Height)));
    }
    for (LONG value : box)
        put16(out, std::clamp<LONG>(value, -32768, 32767));
}

IPTR on_Export(IClass *cl, Object *obj, MUIP_Export *msg)
{
    ULONG id = static_cast<ULONG>(get(obj, MUIA_ObjectID));
    if (id && msg->dataspace) {
        // Docked panels come first and in child order, because import gives them their places in
        // the order of the records.
        std::vector<Object *> panels = docked_panels(obj);
        for (Object *panel : *data_of(obj)->detached)
            panels.push_back(panel);
        // The version and a count that starts at 0 and grows with each record. Two panels give 2 +
        // 2 * 13 = 28 bytes.
        std::vector<UBYTE> block{kLayoutVersion, 0};
        for (Object *panel : panels) {
            // A panel without an ID could not be found again. The count is a single byte, so no
            // more than 255 records are written.
            if (!get(panel, MUIA_ObjectID) || block[1] == 255)
                continue;
            export_panel(block, panel);
            ++block[1];
        }
        DoMethod(msg->dataspace, MUIM_Dataspace_Add, block.data(), block.size(), id);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The panel with that ID in this bay's family, docked or torn off.
Object *find_panel(Object *bay, ULONG id)
{
    // Searches the linked bays too, since the panel may have been moved to one of them after the
    // layout was saved.
    for (Object *member : TearOffBay_Family(bay)) {
        for (Object *panel : docked_panels(member))
            if (get(panel, MUIA_ObjectID) == id)
                return panel;
        for (Object *panel : *data_of(member)->detached)
            if (get(panel, MUIA_ObjectID) == id)
                return panel;
    }
    return nullptr;
}

IPTR on_Import(IClass *cl, Object *obj, MUIP_Import *msg)
{
    ULONG id = static_cast<ULONG>(get(obj, MUIA_ObjectID));
    // Without an object ID or a dataspace there is nothing to look up, and the import goes
    // straight on to the superclass.
    auto *block = id && msg->dataspace
                      ? reinterpret_cast<const UBYTE *>(DoMethod(msg->dataspace, MUIM_Dataspace_Find, id))
                      : nullptr;
    LONG size = block ? MUI_DataspaceSize(msg->dataspace, id) : -1;
    // A block of another version or cut short is not ours: the panels stay.
    if (block && size >= 2 && block[0] == kLayoutVersion && static_cast<size_t>(size) >= 2 + block[1] * kRecordSize) {
        // Counts only the panels docked here, so missing or torn-off ones leave no gap: for
        // docked, torn off, docked the places are 0 and 1.
        LONG position = 0;
        for (UBYTE i = 0; i < block[1]; ++i) {
            const UBYTE *record = block + 2 + i * kRecordSize;
            Object *panel = find_panel(obj, get32(record));
            if (!panel)
                continue;
            if (record[4] & kFlagDetached) {
                // A panel that already has a window keeps it where it is, and one without a parent
                // is not torn off.
                if (!TearOffPanel_Window(panel) && MUI_ParentOf(panel))
                    TearOffPanel_TearOffBox(panel, get16(record + 5), get16(record + 7), get16(record + 9),
                                            get16(record + 11));
            } else {
                // Sent to every panel recorded as docked, even one already in this bay, so the
                // saved order is restored too.
                DoMethod(panel, MUIM_TearOffPanel_Dock, obj, position++);
            }
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Only a bay without children gets the strip, which leaves a place to drop a panel on.
    // Otherwise the group's own sizes stand.
    if (get(obj, MUIA_Group_ChildCount) == 0 && msg->MinMaxInfo) {
        MUI_MinMax *mm = msg->MinMaxInfo;
        mm->MinWidth = std::max(mm->MinWidth, kEmptyStrip);
        mm->MinHeight = std::max(mm->MinHeight, kEmptyStrip);
        mm->DefWidth = std::max(mm->DefWidth, mm->MinWidth);
        mm->DefHeight = std::max(mm->DefHeight, mm->MinHeight);
        // Stretched along the window's edge, thin across it.
        bool stacked = data_of(obj)->horizontal;
        // With minimum sizes of 0, a horizontal bay becomes a strip 6 pixels high of any width,
        // and a vertical one 6 wide of any height.
        mm->MaxWidth = stacked ? MUI_MAXMAX : mm->MinWidth;
        mm->MaxHeight = stacked ? mm->MinHeight : MUI_MAXMAX;
    }
    return 0;
}

void show_detached(Object *obj, BOOL open)
{
    // Walks a copy, so the loop holds even if the list changes while windows open or close.
    std::vector<Object *> panels = *data_of(obj)->detached;
    for (Object *panel : panels)
        if (Object *window = TearOffPanel_Window(panel))
            SetAttrs(window, MUIA_Window_Open, open, TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Made before the object, so running out of memory here leaves no half-made object to dispose
    // of.
    auto *detached = new (std::nothrow) std::vector<Object *>;
    if (!detached)
        return 0;
    BOOL horizontal = GetTagData(MUIA_TearOffBay_Horizontal, TRUE, msg->ops_AttrList) ? TRUE : FALSE;
    // The group runs across the bay's own direction: a horizontal bay stacks its panels in a
    // column.
    TagItem tags[] = {{MUIA_Group_Horiz, IPTR(horizontal ? FALSE : TRUE)},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete detached;
        return 0;
    }
    TearOffBayData *data = data_of(obj);
    *data = TearOffBayData{};
    // Set after the whole structure has been cleared, and before link(), which already needs the
    // instance data.
    data->horizontal = horizontal;
    data->detached = detached;
    link(obj, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

// The torn-off panels go with the bay: their windows leave the
// application and are disposed of with them.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    TearOffBayData *data = data_of(obj);
    std::vector<Object *> panels;
    // The bay's list is emptied first, so nothing that happens while the panels go can disturb
    // this loop.
    panels.swap(*data->detached);
    for (Object *panel : panels) {
        // The window is asked for before the panel forgets its bay, and is taken from the
        // application before it is disposed of.
        Object *window = TearOffPanel_Window(panel);
        TearOffPanel_ForgetBay(panel);
        if (!window)
            continue;
        if (Object *app = MUI_ParentOf(window))
            DoMethod(app, OM_REMMEMBER, window);
        MUI_DisposeObject(window);
    }
    // Takes this bay out of its siblings' tables, so TearOffBay_Family never reaches a disposed
    // object through them.
    for (int i = 0; i < data->count; ++i)
        drop_link(data_of(data->bays[i]), obj);
    delete data->detached;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    switch (msg->opg_AttrID) {
    case MUIA_TearOffBay_Bays: *msg->opg_Storage = static_cast<IPTR>(data_of(obj)->count); return TRUE;
    case MUIA_TearOffBay_Horizontal: *msg->opg_Storage = data_of(obj)->horizontal; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    // Links are only added, never replaced: setting MUIA_TearOffBay_LinkedBay again with another
    // bay keeps the earlier one.
    link(obj, msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The torn-off panels' windows open and close with the bay's window.
IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    IPTR rc = DoSuperMethodA(cl, obj, msg);
    show_detached(obj, TRUE);
    return rc;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    // Tied to the cleanup and not to MUIM_Hide, so hiding the bay alone leaves the panels' windows
    // open.
    show_detached(obj, FALSE);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Export: return on_Export(cl, obj, reinterpret_cast<MUIP_Export *>(msg));
    case MUIM_Import: return on_Import(cl, obj, reinterpret_cast<MUIP_Import *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// Also answers false for NULL and before the class has been made, so the functions below can be
// called with any object pointer or none.
bool TearOffBay_IsBay(Object *obj) { return obj && g_class && MUI_IsKindOf(obj, g_class); }

bool TearOffBay_Horizontal(Object *bay) { return TearOffBay_IsBay(bay) && data_of(bay)->horizontal; }

std::vector<Object *> TearOffBay_Family(Object *bay)
{
    std::vector<Object *> family;
    if (!TearOffBay_IsBay(bay))
        return family;
    family.push_back(bay);
    // The list grows while it is walked, so bays linked only through others are found too: with A
    // linked to B and B to C, starting at A gives A, B, C. Each bay enters once, which ends the
    // loop when links form a circle.
    for (size_t i = 0; i < family.size(); ++i) {
        TearOffBayData *data = data_of(family[i]);
        for (int j = 0; j < data->count; ++j)
            if (std::find(family.begin(), family.end(), data->bays[j]) == family.end())
                family.push_back(data->bays[j]);
    }
    return family;
}

void TearOffBay_AddDetached(Object *bay, Object *panel)
{
    if (!TearOffBay_IsBay(bay))
        return;
    auto &list = *data_of(bay)->detached;
    // A panel is listed once however often it is reported, so the export does not write it twice.
    if (std::find(list.begin(), list.end(), panel) == list.end())
        list.push_back(panel);
}

void TearOffBay_RemoveDetached(Object *bay, Object *panel)
{
    if (!TearOffBay_IsBay(bay))
        return;
    auto &list = *data_of(bay)->detached;
    // Removing a panel that is not listed does nothing.
    list.erase(std::remove(list.begin(), list.end(), panel), list.end());
}

// The place among the docked panels where one dropped at x, y would go: the number of panels whose
// centre lies before the pointer. In a column with centres at 20 and 60, y = 50 gives 1. An empty
// bay gives 0.
LONG TearOffBay_PlaceAt(Object *bay, LONG x, LONG y)
{
    LONG place = 0;
    bool stacked = TearOffBay_Horizontal(bay);  // panels in a column
    for (Object *panel : docked_panels(bay)) {
        LONG centre = stacked ? _top(panel) + _height(panel) / 2 : _left(panel) + _width(panel) / 2;
        if ((stacked ? y : x) > centre)
            ++place;
    }
    return place;
}

extern "C" {

MUI_CustomClass *TearOffBayClass_Create(void)
{
    // The instance data sits on top of Group.mui's. g_class must be set before the first bay is
    // made, because data_of depends on it.
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(TearOffBayData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
