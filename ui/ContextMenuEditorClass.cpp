// The context-menu editor: three menus as trees, edited in the overlay.

#include "ui/ContextMenuEditorClass.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListtreeClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/ActionEditorClass.h"
#include "ui/ContextMenu.h"
#include "ui/PrefsPageClass.h"

namespace {

// Edits three menus as list trees in which a node's name is the label, its depth is the level and
// its user pointer leads to a record with the action type and text. on_New builds the gadgets,
// fills the trees from the edit overlay and then connects the notifications. Label edits go
// straight into the active node, while type and action stay in the gadgets until on_StoreEntry
// copies them into the record of the node in shown, which happens before another entry is
// displayed. on_Dispose stores the last entry and writes all three menus back. The fields shown,
// current and busy keep gadgets and trees in step.
constexpr ULONG MENUS = 3;
constexpr LONG TYPE_SEPARATOR = -1;
constexpr CONST_STRPTR SEPARATOR_LABEL = "---";
// Distance from a menu's label group to its level group: the level of item 5 is at labels +
// 0x30005. The run-time menus take their level ids from a table of their own, so both must name
// the same settings.
constexpr ULONG LEVEL_OFFSET = 0x30000;
constexpr ULONG MAX_ITEMS = 0x10000;
constexpr ULONG LABEL_LENGTH = 32;

struct MenuItemRecord {
    LONG type;
    std::string action;
    LONG position;
};

using Records = std::vector<std::unique_ptr<MenuItemRecord>>;

struct ContextMenuEditorData {
    std::array<Object *, MENUS> trees;
    Object *label;
    Object *editor;
    Object *menuCycle;
    Object *pages;
    Object *barCycle;
    Object *editGroup;
    // Nonzero while a node is being added or removed; on_ShowEntry then does nothing.
    LONG busy;
    // The node whose type and action the gadgets hold, or null when they belong to none;
    // on_StoreEntry writes to its record.
    MUIS_Listtree_TreeNode *shown;
    // Index of the tree that adding, removing, renaming and renumbering work on.
    LONG current;
    LONG shownEditorType;  // what ShowEntry put into the editor, to tell a change
    // Owned: made in on_New and deleted in on_Dispose, since instance memory runs no constructors
    // or destructors. The trees hold plain pointers into it.
    Records *records;
    Object *add;
    Object *remove;
};

MUI_CustomClass *g_class = nullptr;
// One slot more than there are texts, here and in g_kinds: the null left at the end terminates the
// list for the cycle gadget.
CONST_STRPTR g_menus[4];
CONST_STRPTR g_kinds[3];

ContextMenuEditorData *data_of(IClass *cl, Object *obj)
{
    return static_cast<ContextMenuEditorData *>(INST_DATA(cl, obj));
}

MUIS_Listtree_TreeNode *active_node(Object *tree)
{
    return reinterpret_cast<MUIS_Listtree_TreeNode *>(GUI_GetAttr(tree, MUIA_Listtree_Active));
}

MenuItemRecord *record_of(const MUIS_Listtree_TreeNode *node)
{
    return node ? static_cast<MenuItemRecord *>(node->tn_User) : nullptr;
}

// position is an index among the children of node or a special value such as
// MUIV_Listtree_GetEntry_Parent.
MUIS_Listtree_TreeNode *child(Object *tree, IPTR node, SIPTR position)
{
    return reinterpret_cast<MUIS_Listtree_TreeNode *>(DoMethod(tree, MUIM_Listtree_GetEntry, node, position, 0));
}

// Each record has its own allocation, so the pointers kept in the tree nodes stay valid when the
// vector grows. The record of a removed node stays in the vector until the page is disposed of.
MenuItemRecord *new_record(ContextMenuEditorData *data, LONG type, CONST_STRPTR action)
{
    data->records->push_back(std::make_unique<MenuItemRecord>(MenuItemRecord{type, action ? action : "", 0}));
    return data->records->back().get();
}

// Goes through the items twice: the first pass finds the end and collects the levels, the second
// inserts the nodes. The menu number is not checked here; on_New passes 0..2.
IPTR on_Load(IClass *cl, Object *obj, const MP_ContextMenuEditor_Menu *msg)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    const ULONG labels = ContextMenu_LabelSetting(ULONG(msg->menu));
    const ULONG types = ContextMenu_ActionSetting(ULONG(msg->menu));
    const ULONG actions = ContextMenu_CommandSetting(ULONG(msg->menu));
    std::vector<ULONG> levels;
    for (ULONG i = 0; i < MAX_ITEMS; ++i) {
        CONST_STRPTR label = PrefsEdit_GetString(labels + i, "");
        if (!*label && PrefsEdit_GetInt(types + i, 0) != TYPE_SEPARATOR)
            break;
        levels.push_back(ULONG(PrefsEdit_GetInt(labels + LEVEL_OFFSET + i, 0)));
    }
    // The run-time menus nest by the same rule.
    std::vector<LONG> parents(levels.size());
    ContextMenu_Parents(levels.data(), ULONG(levels.size()), parents.data());
    // A node must be inserted as a list if it will get children, and it is inserted before them,
    // so the branches are worked out first. Levels 0, 1, 0 give parents -1, 0, -1, and only item 0
    // is marked.
    std::vector<bool> branch(levels.size());
    for (LONG parent : parents)
        if (parent >= 0)
            branch[size_t(parent)] = true;
    std::vector<MUIS_Listtree_TreeNode *> nodes(levels.size());
    Object *tree = data->trees[msg->menu];
    for (size_t i = 0; i < levels.size(); ++i) {
        const ULONG n = ULONG(i);
        const LONG type = PrefsEdit_GetInt(types + n, 0);
        MenuItemRecord *record = new_record(data, type, PrefsEdit_GetString(actions + n, ""));
        record->position = LONG(i);
        // A separator shows the fixed dashes whatever label was stored with it.
        CONST_STRPTR name = type == TYPE_SEPARATOR ? SEPARATOR_LABEL : PrefsEdit_GetString(labels + n, "");
        // Parents come before their children in the stored order, so the parent's node is already
        // set.
        const IPTR parent = parents[i] >= 0 ? IPTR(nodes[size_t(parents[i])]) : MUIV_Listtree_Root;
        nodes[i] = reinterpret_cast<MUIS_Listtree_TreeNode *>(
            DoMethod(tree, MUIM_Listtree_Insert, name, record, parent, MUIV_Listtree_Insert_Tail,
                     branch[i] ? TNF_LIST | TNF_OPEN : 0));
    }
    return 0;
}

// Depth first: a branch, then its children one level deeper.
void save_below(Object *tree, IPTR parent, LONG level, const std::array<ULONG, 3> &ids, ULONG &n)
{
    // n counts stored items across the whole walk, while level follows the depth. For A with child
    // B, followed by C, it writes A at 0 with level 0, B at 1 with level 1 and C at 2 with level
    // 0. The first position without a node ends a branch.
    for (SIPTR position = 0; position < SIPTR(MAX_ITEMS); ++position) {
        MUIS_Listtree_TreeNode *node = child(tree, parent, position);
        if (!node)
            return;
        const MenuItemRecord *record = record_of(node);
        const bool separator = record && record->type == TYPE_SEPARATOR;
        // An item left without a name would end the menu: it is left out.
        if (separator || (node->tn_Name && *node->tn_Name)) {
            (void)PrefsEdit_SetString(ids[0] + n, separator ? SEPARATOR_LABEL : node->tn_Name);
            (void)PrefsEdit_SetInt(ids[1] + n, record ? record->type : 0);
            (void)PrefsEdit_SetString(ids[2] + n, record ? record->action.c_str() : "");
            (void)PrefsEdit_SetInt(ids[0] + LEVEL_OFFSET + n, level);
            ++n;
        }
        if (node->tn_Flags & TNF_LIST)
            save_below(tree, IPTR(node), level + 1, ids, n);
    }
}

// Writes what the tree and the records hold, not what is still in the gadgets, so on_StoreEntry
// has to run first, as it does in on_Dispose.
IPTR on_Save(IClass *cl, Object *obj, const MP_ContextMenuEditor_Menu *msg)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    const ULONG menu = ULONG(msg->menu);
    const std::array<ULONG, 3> ids = {ContextMenu_LabelSetting(menu), ContextMenu_ActionSetting(menu),
                                      ContextMenu_CommandSetting(menu)};
    ULONG n = 0;
    save_below(data->trees[menu], MUIV_Listtree_Root, 0, ids, n);
    // The end: an empty label that is no separator, whatever lay there before.
    (void)PrefsEdit_SetString(ids[0] + n, "");
    (void)PrefsEdit_SetInt(ids[1] + n, 0);
    return 0;
}

// Saves the gadgets into the entry they belong to, then moves shown and current on to the menu
// cycle's tree and its active node. The gadgets still hold the old values afterwards, so a caller
// that goes on must refill or clear them before the next store.
IPTR on_StoreEntry(IClass *cl, Object *obj)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    if (MenuItemRecord *record = record_of(data->shown)) {
        if (GUI_GetAttr(data->barCycle, MUIA_Cycle_Active) == 1) {
            record->type = TYPE_SEPARATOR;
            record->action.clear();
        } else {
            const LONG type = LONG(GUI_GetAttr(data->editor, MA_ActionEditor_Type));
            // A type the editor cannot show is kept: if a record holds 99 and the editor reads
            // back 11 for it, shownEditorType is 11 and an untouched entry keeps 99, while picking
            // 4 stores 4. A former separator takes the editor's type in any case, or it would
            // remain a separator.
            if (type != data->shownEditorType || record->type == TYPE_SEPARATOR)
                record->type = type;
            auto action = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(data->editor, MA_ActionEditor_Action));
            record->action = action ? action : "";
        }
    }
    data->current = LONG(GUI_GetAttr(data->menuCycle, MUIA_Cycle_Active));
    data->shown = active_node(data->trees[size_t(data->current)]);
    return 0;
}

// Changes a gadget without setting off its notifications. Otherwise filling in an entry would act
// like user input: switching the bar cycle to 0 would empty the label field, and the label's own
// notification would rename the active node.
void set_quietly(Object *gadget, IPTR attribute, IPTR value)
{
    SetAttrs(gadget, MUIA_NoNotify, TRUE, attribute, value, TAG_DONE);
}

IPTR on_ShowEntry(IClass *cl, Object *obj)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    // During an add or remove the tree changes its active node while the gadgets and shown still
    // belong to another entry.
    if (data->busy)
        return 0;
    // Must come before the gadgets are filled: it saves the entry shown so far and makes shown the
    // newly active node, which is read next.
    on_StoreEntry(cl, obj);
    const MUIS_Listtree_TreeNode *node = data->shown;
    const MenuItemRecord *record = record_of(node);
    if (!record)
        return 0;
    if (record->type == TYPE_SEPARATOR) {
        set_quietly(data->barCycle, MUIA_Cycle_Active, 1);
        // Disabled by hand because the quiet change of the bar cycle skips the notification that
        // would do it. The editor keeps its old contents, which on_StoreEntry ignores while the
        // cycle is at 1.
        PrefsPage_Set(data->label, MUIA_Disabled, TRUE);
        return 0;
    }
    set_quietly(data->label, MUIA_String_Contents, IPTR(node->tn_Name));
    set_quietly(data->barCycle, MUIA_Cycle_Active, 0);
    PrefsPage_Set(data->label, MUIA_Disabled, FALSE);
    set_quietly(data->editor, MA_ActionEditor_Type, IPTR(record->type));
    set_quietly(data->editor, MA_ActionEditor_Action, IPTR(record->action.c_str()));
    // Read back from the editor instead of copied from the record, as the two may differ for a
    // type the editor does not offer.
    data->shownEditorType = LONG(GUI_GetAttr(data->editor, MA_ActionEditor_Type));
    return 0;
}

// Puts the gadgets into the state of a fresh item. The type 11 is also what add_item gives a new
// record, so an untouched new item keeps it. shown is left alone: a store after this would write
// the blanks into whichever entry it still names.
IPTR on_ClearFields(IClass *cl, Object *obj)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    set_quietly(data->label, MUIA_String_Contents, IPTR(""));
    set_quietly(data->editor, MA_ActionEditor_Type, 11);
    set_quietly(data->editor, MA_ActionEditor_Action, IPTR(""));
    set_quietly(data->barCycle, MUIA_Cycle_Active, 0);
    PrefsPage_Set(data->label, MUIA_Disabled, FALSE);
    data->shownEditorType = 11;
    return 0;
}

// words[1] is the new text, from the label field or the fixed dashes from the bar cycle; null
// counts as empty. The node's name is the only place the label is kept until on_Save writes it.
IPTR on_SetLabel(IClass *cl, Object *obj, const IPTR *words)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    Object *tree = data->trees[size_t(data->current)];
    if (MUIS_Listtree_TreeNode *node = active_node(tree))
        DoMethod(tree, MUIM_Listtree_Rename, node, words[1] ? words[1] : IPTR(""), 0);
    return 0;
}

// words[1] is the newly active node, or null for none. The edit group is usable only for plain
// items and separators, so a branch cannot be edited here.
IPTR on_ActiveChanged(IClass *cl, Object *obj, const IPTR *words)
{
    auto node = reinterpret_cast<const MUIS_Listtree_TreeNode *>(words[1]);
    PrefsPage_Set(data_of(cl, obj)->editGroup, MUIA_Disabled, !node || (node->tn_Flags & TNF_LIST));
    return 0;
}

// Numbers each record by its place among its siblings: for A with children B and C, followed by D,
// A gets 0, D 1, B 0 and C 1. Branches still to be visited wait in pending, so the walk needs no
// recursion, and guard limits how many are handled.
IPTR on_Renumber(IClass *cl, Object *obj)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    Object *tree = data->trees[size_t(data->current)];
    std::vector<IPTR> pending = {MUIV_Listtree_Root};
    for (size_t guard = 0; !pending.empty() && guard < MAX_ITEMS; ++guard) {
        const IPTR parent = pending.back();
        pending.pop_back();
        for (SIPTR position = 0; position < SIPTR(MAX_ITEMS); ++position) {
            MUIS_Listtree_TreeNode *node = child(tree, parent, position);
            if (!node)
                break;
            if (MenuItemRecord *record = record_of(node))
                record->position = LONG(position);
            if (node->tn_Flags & TNF_LIST)
                pending.push_back(IPTR(node));
        }
    }
    return 0;
}

// Inserts a blank item and makes it the active one. With sub and an active branch it becomes that
// branch's last child; otherwise it goes right after the active node, or to the end of the root
// when nothing is active.
IPTR add_item(IClass *cl, Object *obj, bool sub)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    Object *tree = data->trees[size_t(data->current)];
    MenuItemRecord *record = new_record(data, 11, "");
    // Inserting the node as active triggers on_ShowEntry. Unless held off, that would store the
    // fields just cleared into the previously active entry, which shown still names, and wipe its
    // action text.
    data->busy = 1;
    on_StoreEntry(cl, obj);
    on_ClearFields(cl, obj);
    // Fetched again because on_StoreEntry takes current from the menu cycle and may have changed
    // it.
    tree = data->trees[size_t(data->current)];
    MUIS_Listtree_TreeNode *at = active_node(tree);
    IPTR parent = MUIV_Listtree_Root, after = MUIV_Listtree_Insert_Tail;
    if (sub && at && (at->tn_Flags & TNF_LIST)) {
        DoMethod(tree, MUIM_Listtree_Open, MUIV_Listtree_Root, at, 0);
        parent = IPTR(at);
    } else if (at) {
        // A node at the top level may have no parent node; the root constant stands in for it.
        MUIS_Listtree_TreeNode *up = child(tree, IPTR(at), MUIV_Listtree_GetEntry_Parent);
        parent = up ? IPTR(up) : MUIV_Listtree_Root;
        after = IPTR(at);
    }
    // The item starts without a name, and on_Save leaves it out if it still has none by then.
    DoMethod(tree, MUIM_Listtree_Insert, "", record, parent, after, MUIV_Listtree_Insert_Flag_Active);
    data->busy = 0;
    on_Renumber(cl, obj);
    // Puts the input focus on the label field so that the name can be typed at once; a page
    // outside a window skips this.
    if (Object *window = _win(obj))
        SetAttrs(window, MUIA_Window_ActiveObject, IPTR(data->label), TAG_DONE);
    // Set by hand because on_ShowEntry was held off; from here the gadgets' contents are stored
    // into the new item.
    data->shown = active_node(tree);
    return 0;
}

IPTR on_Remove(IClass *cl, Object *obj)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    Object *tree = data->trees[size_t(data->current)];
    MUIS_Listtree_TreeNode *node = active_node(tree);
    if (!node)
        return 0;
    // Removal can change the active node, and on_ShowEntry would then store the gadgets through
    // shown, which may be the node being removed.
    data->busy = 1;
    DoMethod(tree, MUIM_Listtree_Remove, MUIV_Listtree_Root, node, 0);
    data->busy = 0;
    // Cleared before on_ShowEntry runs below, so that its store step writes nothing and only picks
    // up the newly active node.
    data->shown = nullptr;
    on_Renumber(cl, obj);
    if (active_node(tree))
        on_ShowEntry(cl, obj);
    else
        on_ClearFields(cl, obj);
    return 0;
}

// Either path stores the entry shown so far before the gadgets change. Both take the new tree from
// the menu cycle, not from msg, so the cycle must already be on this menu, as it is when its own
// notification calls here. A menu number above 2 is ignored.
IPTR on_SelectMenu(IClass *cl, Object *obj, const MP_ContextMenuEditor_Menu *msg)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    if (msg->menu >= MENUS)
        return 0;
    if (active_node(data->trees[msg->menu]))
        on_ShowEntry(cl, obj);
    else {
        on_StoreEntry(cl, obj);
        on_ClearFields(cl, obj);
    }
    data->current = LONG(msg->menu);
    PrefsPage_Set(data->pages, MUIA_Group_ActivePage, msg->menu);
    return 0;
}

// Sets both the tree and the view around it, or leaves both null. The view goes into the page
// group; the tree is returned because the methods here work on it directly.
Object *make_tree(Object **view)
{
    Object *tree = MUI_NewObject("Listtree.mcc", MUIA_Frame, MUIV_Frame_InputList, TAG_DONE);
    *view = tree ? MUI_NewObject("Listview.mui", MUIA_Listview_List, tree, MUIA_CycleChain, TRUE, TAG_DONE) : nullptr;
    if (!*view && tree) {
        MUI_DisposeObject(tree);
        tree = nullptr;
    }
    return tree;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Passed on empty: this page binds no gadget to a setting but loads and saves through its own
    // methods.
    PrefsBindings b;
    // The instance data exists only once PrefsPage_New has made the object, so the gadgets are
    // collected here and copied over in one go.
    ContextMenuEditorData parts{};
    g_menus[0] = CatalogStrings[802];
    g_menus[1] = CatalogStrings[803];
    g_menus[2] = CatalogStrings[804];
    g_kinds[0] = CatalogStrings[818];
    g_kinds[1] = CatalogStrings[819];
    std::array<Object *, MENUS> views{};
    for (ULONG m = 0; m < MENUS; ++m)
        parts.trees[m] = make_tree(&views[m]);
    parts.pages = views[0] && views[1] && views[2]
                      ? MUI_NewObject("Group.mui", MUIA_Group_PageMode, TRUE, MUIA_Group_Child, views[0],
                                      MUIA_Group_Child, views[1], MUIA_Group_Child, views[2], TAG_DONE)
                      : nullptr;
    if (!parts.pages)
        for (Object *view : views)
            if (view)
                MUI_DisposeObject(view);
    parts.menuCycle = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, g_menus, MUIA_CycleChain, TRUE, TAG_DONE);
    parts.barCycle = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, g_kinds, MUIA_HorizWeight, 0, MUIA_Font,
                                   MUIV_Font_Button, TAG_DONE);
    // The maximum length counts the closing zero byte, so 33 allows 32 characters.
    parts.label = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, LABEL_LENGTH + 1,
                                MUIA_CycleChain, TRUE, TAG_DONE);
    parts.editor = ActionEditorClass_Get() ? NewObject(ActionEditorClass_Get()->mcc_Class, nullptr, TAG_DONE)
                                           : nullptr;
    parts.add = GUI_MakeButton(807);
    parts.remove = GUI_MakeButton(809);
    parts.editGroup = PrefsPage_Group({parts.barCycle, parts.label, PrefsPage_Label(810), parts.editor}, FALSE, 2);
    // Nothing is active at first; on_ActiveChanged enables the group when an item is selected.
    PrefsPage_Set(parts.editGroup, MUIA_Disabled, TRUE);
    Object *content = PrefsPage_Frame(805, {PrefsPage_Row({PrefsPage_Label(811), parts.menuCycle}), parts.pages,
                                            PrefsPage_Row({parts.add, parts.remove}), parts.editGroup});
    // Made before the object, so that on failure only content has to be disposed of.
    auto *records = new (std::nothrow) Records;
    if (!records) {
        if (content)
            MUI_DisposeObject(content);
        return 0;
    }
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj) {
        delete records;
        return 0;
    }
    ContextMenuEditorData *data = data_of(cl, obj);
    *data = parts;
    // These two are set after the copy, which would overwrite them with the zeros in parts.
    data->records = records;
    data->shownEditorType = 11;
    for (ULONG m = 0; m < MENUS; ++m) {
        MP_ContextMenuEditor_Menu load = {MM_ContextMenuEditor_Load, m};
        // Loaded before the notifications are added, so that filling the tree does not trigger
        // on_ShowEntry.
        on_Load(cl, obj, &load);
        DoMethod(data->trees[m], MUIM_Notify, MUIA_Listtree_Active, MUIV_EveryTime, obj, 2,
                 MM_ContextMenuEditor_ActiveChanged, MUIV_TriggerValue);
        DoMethod(data->trees[m], MUIM_Notify, MUIA_Listtree_Active, MUIV_EveryTime, obj, 1,
                 MM_ContextMenuEditor_ShowEntry);
    }
    DoMethod(data->menuCycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, obj, 2, MM_ContextMenuEditor_SelectMenu,
             MUIV_TriggerValue);
    DoMethod(data->label, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, obj, 2, MM_ContextMenuEditor_SetLabel,
             MUIV_TriggerValue);
    // The entry index doubles as the flag: 1, a separator, disables the label field and 0 enables
    // it.
    DoMethod(data->barCycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, data->label, 3, MUIM_Set,
             MUIA_Disabled, MUIV_TriggerValue);
    // Choosing the bar renames the active node to the dashes at once; the record's type follows at
    // the next on_StoreEntry.
    DoMethod(data->barCycle, MUIM_Notify, MUIA_Cycle_Active, 1, obj, 2, MM_ContextMenuEditor_SetLabel,
             IPTR(SEPARATOR_LABEL));
    DoMethod(data->barCycle, MUIM_Notify, MUIA_Cycle_Active, 0, data->label, 3, MUIM_Set, MUIA_String_Contents,
             IPTR(""));
    DoMethod(data->add, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_ContextMenuEditor_Add);
    DoMethod(data->remove, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_ContextMenuEditor_Remove);
    // Called directly to start from a defined state: cleared gadgets if no node is active, and the
    // first tree in front.
    MP_ContextMenuEditor_Menu first = {MM_ContextMenuEditor_SelectMenu, 0};
    on_SelectMenu(cl, obj, &first);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ContextMenuEditorData *data = data_of(cl, obj);
    // The last edits are still only in the gadgets, so shown is set to the active node before they
    // are stored.
    if (MUIS_Listtree_TreeNode *node = active_node(data->trees[size_t(data->current)]))
        data->shown = node;
    on_StoreEntry(cl, obj);
    for (ULONG m = 0; m < MENUS; ++m) {
        // Saving has to come before the superclass call below, which takes the trees away.
        MP_ContextMenuEditor_Menu save = {MM_ContextMenuEditor_Save, m};
        on_Save(cl, obj, &save);
    }
    // The records go after the trees, which point at them, went with the superclass.
    Records *records = data->records;
    // The instance data goes with the object here, which is why the records pointer was copied out
    // beforehand.
    const IPTR result = DoSuperMethodA(cl, obj, msg);
    delete records;
    return result;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // The same message seen in two ways: words[1] is the first argument after the method id, while
    // menu names it for the methods that take a menu number. Each is read only by handlers whose
    // message carries that argument.
    auto words = reinterpret_cast<const IPTR *>(msg);
    auto menu = reinterpret_cast<const MP_ContextMenuEditor_Menu *>(msg);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_ContextMenuEditor_Add: return add_item(cl, obj, false);
    // No gadget made in on_New sends this; it runs when the method is called directly.
    case MM_ContextMenuEditor_AddSub: return add_item(cl, obj, true);
    case MM_ContextMenuEditor_Remove: return on_Remove(cl, obj);
    case MM_ContextMenuEditor_SelectMenu: return on_SelectMenu(cl, obj, menu);
    case MM_ContextMenuEditor_Save: return on_Save(cl, obj, menu);
    case MM_ContextMenuEditor_ShowEntry: return on_ShowEntry(cl, obj);
    case MM_ContextMenuEditor_StoreEntry: return on_StoreEntry(cl, obj);
    case MM_ContextMenuEditor_Renumber: return on_Renumber(cl, obj);
    case MM_ContextMenuEditor_ClearFields: return on_ClearFields(cl, obj);
    case MM_ContextMenuEditor_SetLabel: return on_SetLabel(cl, obj, words);
    case MM_ContextMenuEditor_Load: return on_Load(cl, obj, menu);
    case MM_ContextMenuEditor_ActiveChanged: return on_ActiveChanged(cl, obj, words);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL ContextMenuEditorClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(ContextMenuEditorData), dispatcher);
}

void ContextMenuEditorClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *ContextMenuEditorClass_Get() { return g_class; }

Object *ContextMenuEditor_Part(Object *page, ULONG part)
{
    // The class must match exactly, as data_of would read another object's memory as this class's
    // data. An object of a subclass gives null as well.
    if (!page || !g_class || OCLASS(page) != g_class->mcc_Class)
        return nullptr;
    ContextMenuEditorData *data = data_of(g_class->mcc_Class, page);
    if (part < MENUS)
        return data->trees[part];
    switch (part) {
    case 3: return data->label;
    case 4: return data->editor;
    case 5: return data->menuCycle;
    case 6: return data->barCycle;
    case 7: return data->add;
    case 8: return data->remove;
    default: return nullptr;
    }
}
