// Listtree.mcc: a tree kept here, its visible nodes shown as List.mui rows.

#include "platform/mui/ListtreeClass.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/RastPort.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Keeps a tree of named nodes and mirrors its visible part as the rows of a List.mui object, which
// is this class's superclass. Methods enter through dispatch; those that change the tree's shape
// or open state edit the nodes first and then call rebuild, which flattens the tree and refills
// the list. Row numbers and nodes are matched through the shared rows vector, and the active node
// is kept apart from the list's active row. Mouse events become drag methods sent to the object
// itself, ending in an ordinary Move. ListtreeClass_Create must run before an object is made,
// because data_of depends on g_class.
struct Node {
    MUIS_Listtree_TreeNode pub;  // first: callers hold pointers to it
    Node *parent;
    std::string name;
    std::vector<Node *> children;
};

// Instance memory is raw storage whose constructors and destructors BOOPSI doesn't run, so the C++
// containers are held by pointer: on_New allocates them and on_Dispose deletes them.
struct ListtreeData {
    // A hidden branch that never gets a row and is the one node with a null parent, which is what
    // ends the upward walks. Callers are not handed it: GetEntry answers NULL instead.
    Node *root;
    // May be a node hidden in a closed branch; the list then has no active row while this pointer
    // stays. on_Remove clears it before the node is freed.
    Node *active;
    // List.mui is given the address of this hook, so it has to live as long as the object.
    Hook display;
    // The text buffer reused for every row drawn; display_node hands out a pointer into it, good
    // only until its next call.
    std::string *cell;
    // Entry i here is also entry i in List.mui. test_pos and on_Set turn row numbers into nodes on
    // that basis, so the two may only change together, in rebuild.
    std::vector<Node *> *rows;  // the shown nodes in row order
    BOOL syncing;               // rows are being rebuilt: List.mui's active changes are ours
    // Drag and drop inside the tree.
    BOOL dragDropSort;
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    BOOL pressed;               // the select button went down over the tree
    BOOL dragging;
    LONG pressX, pressY;
    // Set when a press turns into a drag, null again after the release. on_DragQuery and
    // drop_place refuse when it is null.
    Node *dragged;
    Node *dropped;              // the node of the last drop
    MUIS_Listtree_TestPos_Result mark;  // where a drop would go (drawn while dragging)
};

constexpr LONG kDragDistance = 4;  // pixels the pointer moves before a node is dragged

// Locates this class's part of the instance data, also in objects of a subclass, where the
// object's own class would give a different offset.
IClass *g_class;

ListtreeData *data_of(Object *obj) { return static_cast<ListtreeData *>(INST_DATA(g_class, obj)); }

// Works because pub is the first member of Node, so a public node pointer and the Node pointer are
// the same address. The word is not checked against the tree.
Node *as_node(IPTR word) { return reinterpret_cast<Node *>(word); }

// Counts the branches above the node, leaving out the hidden root: a top-level node gives 0, its
// child 1, its grandchild 2.
int depth_of(const Node *node)
{
    int depth = 0;
    for (const Node *p = node->parent; p && p->parent; p = p->parent)
        ++depth;
    return depth;
}

// Builds the row text as two spaces per level, then a marker for branches only, then the name. A
// closed branch "Docs" at depth 2 becomes four spaces followed by "+ Docs"; a leaf gets no marker.
IPTR display_node(Hook *hook, APTR array, APTR entry)
{
    auto *data = static_cast<ListtreeData *>(hook->h_Data);
    auto **cells = static_cast<const char **>(array);
    auto *node = static_cast<Node *>(entry);
    if (!node) {
        cells[0] = "";
        return 0;
    }
    std::string &cell = *data->cell;
    cell.assign(static_cast<size_t>(depth_of(node)) * 2, ' ');
    if (node->pub.tn_Flags & TNF_LIST)
        cell += (node->pub.tn_Flags & TNF_OPEN) ? "- " : "+ ";
    // Names are the user's: no text engine escapes.
    for (char c : node->name)
        if (c != '\033')
            cell += c;
    cells[0] = cell.c_str();
    return 0;
}

// Walks depth first, a parent before its children, and goes down only through open branches. An
// open branch inside a closed one keeps its own TNF_OPEN, so opening the outer one again brings
// back the same view.
void flatten(const Node *branch, std::vector<Node *> &out)
{
    for (Node *child : branch->children) {
        out.push_back(child);
        if ((child->pub.tn_Flags & TNF_LIST) && (child->pub.tn_Flags & TNF_OPEN))
            flatten(child, out);
    }
}

// The rows again from the tree; the active node stays active when shown.
void rebuild(Object *obj, ListtreeData *data)
{
    // The SetAttrs calls below come back through on_Set. Without this flag a hidden active node,
    // whose row is Off, would look like a deselection there and data->active would be lost.
    data->syncing = TRUE;
    data->rows->clear();
    flatten(data->root, *data->rows);
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Quiet, TRUE, TAG_DONE);
    DoMethod(obj, MUIM_List_Clear);
    // The list stores the Node pointers themselves as entries, and display_node gets them back one
    // by one. A node may therefore only be freed if a rebuild follows at once.
    DoMethod(obj, MUIM_List_Insert, data->rows->data(), static_cast<SIPTR>(data->rows->size()),
             MUIV_List_Insert_Bottom);
    IPTR row = MUIV_List_Active_Off;
    auto found = std::find(data->rows->begin(), data->rows->end(), data->active);
    if (data->active && found != data->rows->end())
        row = static_cast<IPTR>(found - data->rows->begin());
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Active, row, MUIA_List_Quiet, FALSE, TAG_DONE);
    data->syncing = FALSE;
}

// Goes through SetAttrs and not straight to the field, so that on_Set moves the list's row and
// notification takes place. Setting the node that is already active does nothing.
void set_active(Object *obj, ListtreeData *data, Node *node)
{
    if (node == data->active)
        return;
    SetAttrs(obj, MUIA_Listtree_Active, reinterpret_cast<IPTR>(node), TAG_DONE);
}

// Here 0 means the root, while in resolve_node 0 means no node. The answer is null when Active is
// asked for and nothing is active, so callers test it.
Node *resolve_branch(ListtreeData *data, IPTR word)
{
    if (word == MUIV_Listtree_Root)
        return data->root;
    if (word == MUIV_Listtree_Active)
        return data->active;
    return as_node(word);
}

Node *resolve_node(ListtreeData *data, IPTR word)
{
    if (word == MUIV_Listtree_Active)
        return data->active;
    return word == 0 ? nullptr : as_node(word);
}

// Climbs the parent links, so a node counts as containing itself and a null node is contained in
// nothing. It still works for a subtree already taken out of its parent's children, because the
// parent pointers stay; on_Remove relies on this.
bool contains(const Node *branch, const Node *node)
{
    for (const Node *p = node; p; p = p->parent)
        if (p == branch)
            return true;
    return false;
}

void free_tree(Node *node)
{
    for (Node *child : node->children)
        free_tree(child);
    delete node;
}

IPTR on_Insert(Object *obj, MUIP_Listtree_Insert *msg)
{
    ListtreeData *data = data_of(obj);
    Node *parent = resolve_branch(data, msg->listnode);
    // Only branches may take children. Since on_Move keeps the same rule, a node without TNF_LIST
    // has no children, and open_close can stop there.
    if (!parent || (parent != data->root && !(parent->pub.tn_Flags & TNF_LIST)))
        return 0;
    auto *node = new (std::nothrow) Node{};
    if (!node)
        return 0;
    node->name = msg->name ? msg->name : "";
    // Points into the node's own string. Nodes are allocated singly and never copied, so it holds
    // until the name changes; on_Rename has to set it again.
    node->pub.tn_Name = node->name.c_str();
    // Only the two tree flags are stored; the Insert_Flag_Active bit is a request to this call and
    // is looked at further down.
    node->pub.tn_Flags = static_cast<UWORD>(msg->flags & (TNF_LIST | TNF_OPEN));
    node->pub.tn_User = msg->user;
    node->parent = parent;
    auto &kids = parent->children;
    size_t at = kids.size();
    if (msg->prevnode == MUIV_Listtree_Insert_Head) {
        at = 0;
    } else if (msg->prevnode == MUIV_Listtree_Insert_Sorted) {
        at = 0;
        // Stops at the first sibling that sorts after the new name, so it expects the siblings to
        // be in order already. Equal names are passed over: "Bee" put into Ant, bee, Cat gets
        // index 2, behind "bee".
        while (at < kids.size() && Stricmp(kids[at]->name.c_str(), node->name.c_str()) <= 0)
            ++at;
    } else if (msg->prevnode != MUIV_Listtree_Insert_Tail) {
        // prev is only compared, never read through. If it is null or not a child of this parent,
        // the new node stays at the tail.
        Node *prev = msg->prevnode == MUIV_Listtree_Insert_Active ? data->active : as_node(msg->prevnode);
        auto found = std::find(kids.begin(), kids.end(), prev);
        if (found != kids.end())
            at = static_cast<size_t>(found - kids.begin()) + 1;
    }
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), node);
    rebuild(obj, data);
    if (msg->flags & MUIV_Listtree_Insert_Flag_Active)
        set_active(obj, data, node);
    return reinterpret_cast<IPTR>(&node->pub);
}

// The order matters: unlink the nodes, drop every stored pointer into them, announce the lost
// active node, free, then rebuild. Until the rebuild the list still holds the old entries, so
// freeing before the announcement would let a redraw read freed nodes.
IPTR on_Remove(Object *obj, MUIP_Listtree_Remove *msg)
{
    ListtreeData *data = data_of(obj);
    std::vector<Node *> doomed;
    if (msg->node == MUIV_Listtree_Remove_All) {
        Node *branch = resolve_branch(data, msg->listnode);
        if (!branch)
            return FALSE;
        // A copy, because the loop below erases from this same children vector.
        doomed = branch->children;
    } else if (Node *node = resolve_node(data, msg->node)) {
        doomed.push_back(node);
    }
    if (doomed.empty())
        return FALSE;
    Node *newActive = data->active;
    for (Node *node : doomed) {
        if (newActive && contains(node, newActive))
            newActive = nullptr;
        auto &kids = node->parent->children;
        kids.erase(std::find(kids.begin(), kids.end(), node));
    }
    // The last dropped node is handed out by on_Get, so it must not outlive its node; it may lie
    // anywhere inside a removed subtree.
    for (Node *node : doomed)
        if (data->dropped && contains(node, data->dropped))
            data->dropped = nullptr;
    // If a node disappears in the middle of its own drag, on_DragDrop finds null here and makes no
    // move.
    if (data->dragged)
        for (Node *node : doomed)
            if (contains(node, data->dragged))
                data->dragged = nullptr;
    if (newActive != data->active) {
        data->active = nullptr;
        SetAttrs(obj, MUIA_Listtree_Active, MUIV_Listtree_Active_Off, TAG_DONE);
    }
    for (Node *node : doomed)
        free_tree(node);
    rebuild(obj, data);
    return TRUE;
}

void open_close(Node *node, bool open, bool all)
{
    if (!(node->pub.tn_Flags & TNF_LIST))
        return;
    if (open)
        node->pub.tn_Flags |= TNF_OPEN;
    else
        node->pub.tn_Flags &= static_cast<UWORD>(~TNF_OPEN);
    if (all)
        for (Node *child : node->children)
            open_close(child, open, true);
}

// All works on everything below the list node but leaves that node's own state alone. A single
// node is opened or closed without touching the branches inside it. A leaf has no state to change,
// yet opening it still opens the branches above it.
IPTR on_OpenClose(Object *obj, MUIP_Listtree_Open *msg, bool open)
{
    ListtreeData *data = data_of(obj);
    if (msg->node == MUIV_Listtree_All) {
        Node *branch = resolve_branch(data, msg->listnode);
        if (!branch)
            return FALSE;
        for (Node *child : branch->children)
            open_close(child, open, true);
    } else {
        Node *node = resolve_node(data, msg->node);
        if (!node)
            return FALSE;
        open_close(node, open, false);
        // Opening a node shows it: the branches above open too.
        if (open)
            for (Node *p = node->parent; p && p != data->root; p = p->parent)
                open_close(p, true, false);
    }
    rebuild(obj, data);
    return TRUE;
}

IPTR on_GetEntry(Object *obj, MUIP_Listtree_GetEntry *msg)
{
    ListtreeData *data = data_of(obj);
    Node *node = resolve_branch(data, msg->node);
    if (!node)
        return 0;
    Node *found = nullptr;
    if (msg->position >= 0 || msg->position == MUIV_Listtree_GetEntry_Tail) {
        auto &kids = node->children;
        if (msg->position == MUIV_Listtree_GetEntry_Tail)
            found = kids.empty() ? nullptr : kids.back();
        else if (static_cast<size_t>(msg->position) < kids.size())
            found = kids[static_cast<size_t>(msg->position)];
    } else if (msg->position == MUIV_Listtree_GetEntry_Parent) {
        // A top-level node's parent is the hidden root, which is answered as NULL so that callers
        // never get hold of it.
        found = node->parent && node->parent != data->root ? node->parent : nullptr;
    } else if (node->parent) {
        auto &kids = node->parent->children;
        auto at = std::find(kids.begin(), kids.end(), node) - kids.begin();
        // For the last of three children at is 2, so Next gives 3, fails the range test and
        // answers NULL; Previous on the first child gives -1 and ends the same way.
        SIPTR other = at + (msg->position == MUIV_Listtree_GetEntry_Next ? 1 : -1);
        if (other >= 0 && other < static_cast<SIPTR>(kids.size()))
            found = kids[static_cast<size_t>(other)];
    }
    return found ? reinterpret_cast<IPTR>(&found->pub) : 0;
}

// Takes node out of its parent and puts it into branch at index at.
void relink(Node *node, Node *branch, size_t at)
{
    auto &old = node->parent->children;
    old.erase(std::find(old.begin(), old.end(), node));
    node->parent = branch;
    at = std::min(at, branch->children.size());
    branch->children.insert(branch->children.begin() + static_cast<std::ptrdiff_t>(at), node);
}

IPTR on_Move(Object *obj, MUIP_Listtree_Move *msg)
{
    ListtreeData *data = data_of(obj);
    Node *node = resolve_node(data, msg->oldnode);
    Node *branch = resolve_branch(data, msg->newlistnode);
    if (!node || !branch || node == data->root || (branch != data->root && !(branch->pub.tn_Flags & TNF_LIST)))
        return 0;
    // Linking a node under its own descendant would cut the subtree off from the root and make the
    // parent links a loop, so contains would never end.
    if (contains(node, branch))
        return 0;  // into itself or below itself
    size_t at = branch->children.size();
    if (msg->newnode == MUIV_Listtree_Insert_Head) {
        at = 0;
    } else if (msg->newnode != MUIV_Listtree_Insert_Tail) {
        Node *prev = resolve_node(data, msg->newnode);
        if (prev == node)
            return reinterpret_cast<IPTR>(&node->pub);  // after itself: where it is
        auto &kids = branch->children;
        auto found = std::find(kids.begin(), kids.end(), prev);
        if (found != kids.end())
            at = static_cast<size_t>(found - kids.begin()) + 1;
    }
    // The index counts the node itself when it stays in the same branch
    // before the place.
    if (node->parent == branch) {
        auto &kids = branch->children;
        size_t from = static_cast<size_t>(std::find(kids.begin(), kids.end(), node) - kids.begin());
        // With children A, B, C, moving A after B first gives 2. A sits at 0, before that place,
        // so the index drops to 1; once A is out, inserting at 1 gives B, A, C.
        if (from < at)
            --at;
    }
    relink(node, branch, at);
    rebuild(obj, data);
    return reinterpret_cast<IPTR>(&node->pub);
}

LONG line_height(Object *obj) { return std::max<LONG>(1, List_RowHeight(obj)); }

LONG first_row(Object *obj)
{
    IPTR first = 0;
    GetAttr(MUIA_List_First, obj, &first);
    return static_cast<LONG>(first);
}

// With 16-pixel lines, first row 5 and y 37 pixels below the top, the row is 5 + 37 / 16 = 7 and
// within is 5. On a branch, 0 to 3 is Above, 4 to 11 Onto and 12 to 15 Below, so this is Onto; on
// a leaf the halves split at 8, so it is Above. Anything missed leaves a null node and row -1.
void test_pos(Object *obj, ListtreeData *data, LONG x, LONG y, MUIS_Listtree_TestPos_Result *out)
{
    *out = MUIS_Listtree_TestPos_Result{nullptr, MUIV_Listtree_TestPos_Onto, -1};
    if (!(_flags(obj) & MADF_SETUP) || x < _mleft(obj) || x > _mright(obj) || y < _mtop(obj) || y > _mbottom(obj))
        return;
    LONG line = line_height(obj);
    LONG offset = y - _mtop(obj);
    LONG row = first_row(obj) + offset / line;
    if (row < 0 || row >= static_cast<LONG>(data->rows->size()))
        return;
    Node *node = (*data->rows)[static_cast<size_t>(row)];
    LONG within = offset % line;
    out->tpr_TreeNode = &node->pub;
    out->tpr_ListEntryPos = row;
    if (node->pub.tn_Flags & TNF_LIST)
        out->tpr_Flags = within < line / 4 ? MUIV_Listtree_TestPos_Above
                         : within >= line - line / 4 ? MUIV_Listtree_TestPos_Below
                                                     : MUIV_Listtree_TestPos_Onto;
    else
        out->tpr_Flags = within < line / 2 ? MUIV_Listtree_TestPos_Above : MUIV_Listtree_TestPos_Below;
}

IPTR on_TestPos(Object *obj, MUIP_Listtree_TestPos *msg)
{
    if (!msg->result)
        return FALSE;
    test_pos(obj, data_of(obj), static_cast<LONG>(msg->x), static_cast<LONG>(msg->y), msg->result);
    return msg->result->tpr_TreeNode ? TRUE : FALSE;
}

// The move a drop at that place makes; FALSE when it would go into the
// dragged node itself.
bool drop_place(ListtreeData *data, const MUIS_Listtree_TestPos_Result &at, Node **branch, IPTR *after)
{
    auto *target = reinterpret_cast<Node *>(at.tpr_TreeNode);
    if (!target) {
        *branch = data->root;
        *after = MUIV_Listtree_Insert_Tail;
    } else if (at.tpr_Flags == MUIV_Listtree_TestPos_Onto) {
        *branch = target;
        *after = MUIV_Listtree_Insert_Tail;
    } else if (at.tpr_Flags == MUIV_Listtree_TestPos_Below && (target->pub.tn_Flags & TNF_OPEN) &&
               !target->children.empty()) {
        // Below an open branch the next row is its first child: the node goes before it.
        *branch = target;
        *after = MUIV_Listtree_Insert_Head;
    } else {
        *branch = target->parent;
        auto &kids = target->parent->children;
        auto found = std::find(kids.begin(), kids.end(), target);
        if (at.tpr_Flags == MUIV_Listtree_TestPos_Below)
            *after = reinterpret_cast<IPTR>(target);
        else
            *after = found == kids.begin() ? MUIV_Listtree_Insert_Head : reinterpret_cast<IPTR>(*(found - 1));
    }
    return data->dragged && !contains(data->dragged, *branch);
}

IPTR on_DragQuery(IClass *cl, Object *obj, MUIP_DragQuery *msg)
{
    ListtreeData *data = data_of(obj);
    if (msg->obj == obj)
        return data->dragDropSort && data->dragged ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_DragBegin(IClass *cl, Object *obj, MUIP_DragBegin *msg)
{
    if (msg->obj != obj)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    data_of(obj)->mark = MUIS_Listtree_TestPos_Result{nullptr, 0, -1};
    return TRUE;
}

IPTR on_DragReport(IClass *cl, Object *obj, MUIP_DragReport *msg)
{
    ListtreeData *data = data_of(obj);
    if (msg->obj != obj)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUIS_Listtree_TestPos_Result at{};
    test_pos(obj, data, static_cast<LONG>(msg->x), static_cast<LONG>(msg->y), &at);
    // Pointer moves that stay on the same part of the same row cause no redraw.
    if (at.tpr_TreeNode != data->mark.tpr_TreeNode || at.tpr_Flags != data->mark.tpr_Flags) {
        data->mark = at;
        if (msg->update)
            MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    return TRUE;
}

IPTR on_DragDrop(IClass *cl, Object *obj, MUIP_DragDrop *msg)
{
    ListtreeData *data = data_of(obj);
    if (msg->obj != obj)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUIS_Listtree_TestPos_Result at{};
    test_pos(obj, data, static_cast<LONG>(msg->x), static_cast<LONG>(msg->y), &at);
    Node *branch = nullptr;
    IPTR after = 0;
    Node *node = data->dragged;
    if (!node || !drop_place(data, at, &branch, &after))
        return 0;
    // Sent as a method, not called directly, so a subclass sees the move and can refuse it by
    // answering 0; then nothing is opened or announced.
    if (!DoMethod(obj, MUIM_Listtree_Move, 0, reinterpret_cast<IPTR>(node), reinterpret_cast<IPTR>(branch), after, 0))
        return 0;
    // A branch that takes a node shows it.
    if (branch != data->root && !(branch->pub.tn_Flags & TNF_OPEN))
        DoMethod(obj, MUIM_Listtree_Open, 0, reinterpret_cast<IPTR>(branch), 0);
    set_active(obj, data, node);
    data->dropped = node;
    SetAttrs(obj, MUIA_Listtree_Dropped, reinterpret_cast<IPTR>(&node->pub), TAG_DONE);
    return 0;
}

IPTR on_DragFinish(IClass *cl, Object *obj, MUIP_DragFinish *msg)
{
    ListtreeData *data = data_of(obj);
    if (msg->obj != obj)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    data->mark = MUIS_Listtree_TestPos_Result{nullptr, 0, -1};
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    return 0;
}

// The drop mark: a line between rows, or a box around the branch.
IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ListtreeData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    // The mark is painted over the list just drawn, and only on a full redraw, which has also
    // painted over the previous mark.
    if (!data->dragging || !rp || !(msg->flags & MADF_DRAWOBJECT))
        return 0;
    LONG line = line_height(obj);
    LONG row = data->mark.tpr_TreeNode ? data->mark.tpr_ListEntryPos : static_cast<LONG>(data->rows->size());
    // With top edge 10, 16-pixel lines and first row 5, row 7 starts at 10 + 2 * 16 = 42, and a
    // Below mark goes to 58. With no node hit, row is one past the last, so the line appears under
    // the final row.
    LONG top = _mtop(obj) + (row - first_row(obj)) * line;
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    SetDrMd(rp, JAM1);
    if (data->mark.tpr_TreeNode && data->mark.tpr_Flags == MUIV_Listtree_TestPos_Onto) {
        RectFill(rp, _mleft(obj), top, _mright(obj), top);
        RectFill(rp, _mleft(obj), top + line - 1, _mright(obj), top + line - 1);
        RectFill(rp, _mleft(obj), top, _mleft(obj), top + line - 1);
        RectFill(rp, _mright(obj), top, _mright(obj), top + line - 1);
        return 0;
    }
    if (data->mark.tpr_TreeNode && data->mark.tpr_Flags == MUIV_Listtree_TestPos_Below)
        top += line;
    top = std::clamp(top, _mtop(obj), _mbottom(obj));
    RectFill(rp, _mleft(obj), top, _mright(obj), std::min(top + 1, _mbottom(obj)));
    return 0;
}

// The tree follows the select button itself: List.mui takes the press
// (making the row under it active), the tree turns a move with the button
// held into a drag of that row's node.
IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    ListtreeData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !data->dragDropSort || !(_flags(obj) & MADF_SHOWN))
        return 0;
    LONG x = imsg->MouseX, y = imsg->MouseY;
    bool inside = x >= _mleft(obj) && x <= _mright(obj) && y >= _mtop(obj) && y <= _mbottom(obj);
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        data->pressed = inside && !(_flags(obj) & MADF_DISABLED);
        data->pressX = x;
        data->pressY = y;
        data->dragged = nullptr;
        // Answering 0 lets the press go on to List.mui, which makes the row active; the drag code
        // below needs that.
        return 0;
    }
    if (imsg->Class == IDCMP_MOUSEMOVE && data->pressed) {
        if (!data->dragging) {
            // Reaching the distance on one axis is enough: a move of 3 and 3 is still a click, 4
            // and 0 starts the drag.
            if (std::abs(x - data->pressX) < kDragDistance && std::abs(y - data->pressY) < kDragDistance)
                return 0;
            // The press made the row under it active.
            auto found = std::find(data->rows->begin(), data->rows->end(), data->active);
            if (!data->active || found == data->rows->end()) {
                data->pressed = FALSE;
                return 0;
            }
            // Has to be set before the query, since on_DragQuery refuses while no node is being
            // dragged.
            data->dragged = data->active;
            if (DoMethod(obj, MUIM_DragQuery, obj) != MUIV_DragQuery_Accept) {
                data->pressed = FALSE;
                data->dragged = nullptr;
                return 0;
            }
            data->dragging = TRUE;
            DoMethod(obj, MUIM_DragBegin, obj);
        }
        // Above or below the tree it scrolls a row a move (List.mui clamps).
        LONG first = first_row(obj);
        // The test on first keeps first - 1 from going below zero, which as an unsigned IPTR would
        // be a huge row number.
        if (y < _mtop(obj) && first > 0)
            SetAttrs(obj, MUIA_List_First, static_cast<IPTR>(first - 1), TAG_DONE);
        else if (y > _mbottom(obj))
            SetAttrs(obj, MUIA_List_First, static_cast<IPTR>(first + 1), TAG_DONE);
        // Reported after scrolling, so the drop place is worked out from the rows now in view.
        DoMethod(obj, MUIM_DragReport, obj, x, y, TRUE);
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP && data->pressed) {
        data->pressed = FALSE;
        if (!data->dragging)
            return 0;
        if (inside)
            DoMethod(obj, MUIM_DragDrop, obj, x, y);
        // Cleared before DragFinish so that its redraw paints no mark. dragged is cleared later,
        // because DragDrop still needs it.
        data->dragging = FALSE;
        DoMethod(obj, MUIM_DragFinish, obj);
        data->dragged = nullptr;
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    ListtreeData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 1;  // before List.mui's own handler
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
        // Remembers whether the window took the handler, so on_Cleanup removes only what was
        // really added.
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

// Runs its own part before the superclass, while the object's window can still be reached. A drag
// under way is simply dropped, without a DragFinish.
IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    ListtreeData *data = data_of(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    data->pressed = data->dragging = FALSE;
    data->dragged = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

// Checks each child before what lies below it, and looks into closed branches too. The comparison
// is case sensitive, unlike the sorted insert. name must not be null; on_FindName tests that
// first.
Node *find_name(Node *branch, CONST_STRPTR name)
{
    for (Node *child : branch->children) {
        if (child->name == name)
            return child;
        if (Node *found = find_name(child, name))
            return found;
    }
    return nullptr;
}

IPTR on_Rename(Object *obj, MUIP_Listtree_Rename *msg)
{
    ListtreeData *data = data_of(obj);
    Node *node = resolve_node(data, msg->node);
    if (!node)
        return 0;
    node->name = msg->newname ? msg->newname : "";
    node->pub.tn_Name = node->name.c_str();
    // A new name changes neither the order nor the set of rows, so a redraw is enough; a node put
    // in by sorted insert keeps its old place.
    DoMethod(obj, MUIM_List_Redraw, MUIV_List_Redraw_All);
    return reinterpret_cast<IPTR>(&node->pub);
}

IPTR on_FindName(Object *obj, MUIP_Listtree_FindName *msg)
{
    Node *branch = resolve_branch(data_of(obj), msg->listnode);
    Node *found = branch && msg->name ? find_name(branch, msg->name) : nullptr;
    return found ? reinterpret_cast<IPTR>(&found->pub) : 0;
}

// Allocates everything before the superclass creates the object, so a shortage of memory can be
// answered with 0 while there is no object to dispose of.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *root = new (std::nothrow) Node{};
    auto *cell = new (std::nothrow) std::string;
    auto *rows = new (std::nothrow) std::vector<Node *>;
    if (!root || !cell || !rows) {
        delete root;
        delete cell;
        delete rows;
        return 0;
    }
    root->pub.tn_Flags = TNF_LIST | TNF_OPEN;
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj) {
        delete root;
        delete cell;
        delete rows;
        return 0;
    }
    ListtreeData *data = data_of(obj);
    *data = ListtreeData{};
    data->root = root;
    data->cell = cell;
    data->rows = rows;
    data->display = Hook{display_node, data};
    data->dragDropSort = GetTagData(MUIA_Listtree_DragDropSort, FALSE, msg->ops_AttrList) ? TRUE : FALSE;
    data->mark.tpr_ListEntryPos = -1;
    // Comes last because it passes through on_Set, and because the hook reads cell through its
    // data pointer.
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&data->display), TAG_DONE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ListtreeData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_Listtree_DragDropSort, msg->ops_AttrList))
        data->dragDropSort = tag->ti_Data ? TRUE : FALSE;
    if (const TagItem *tag = FindTagItem(MUIA_Listtree_Active, msg->ops_AttrList)) {
        Node *node = as_node(tag->ti_Data);
        // Stored before the rows are touched, because rebuild looks up data->active to choose the
        // list's active row. The value is used as a pointer directly: null, or a node of this
        // tree.
        data->active = node;
        bool shown = !node || std::find(data->rows->begin(), data->rows->end(), node) != data->rows->end();
        if (node && !shown) {
            for (Node *p = node->parent; p && p != data->root; p = p->parent)
                open_close(p, true, false);
            rebuild(obj, data);
        } else {
            // The node already has a row, so only the list's active row moves; the flag keeps the
            // nested set from being taken for a click.
            data->syncing = TRUE;
            IPTR row = MUIV_List_Active_Off;
            if (node)
                row = static_cast<IPTR>(std::find(data->rows->begin(), data->rows->end(), node) - data->rows->begin());
            SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Active, row, TAG_DONE);
            data->syncing = FALSE;
        }
    } else if (const TagItem *tag = FindTagItem(MUIA_List_Active, msg->ops_AttrList); tag && !data->syncing) {
        // A click (or a List.mui caller): the node of that row becomes active.
        IPTR rc = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
        IPTR row = MUIV_List_Active_Off;
        GetAttr(MUIA_List_Active, obj, &row);
        Node *node = row == MUIV_List_Active_Off || row >= data->rows->size() ? nullptr : (*data->rows)[row];
        if (node != data->active)
            SetAttrs(obj, MUIA_Listtree_Active, reinterpret_cast<IPTR>(node), TAG_DONE);
        return rc;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ListtreeData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Listtree_Active:
        *msg->opg_Storage = data->active ? reinterpret_cast<IPTR>(&data->active->pub) : 0;
        return TRUE;
    case MUIA_Listtree_DragDropSort: *msg->opg_Storage = data->dragDropSort; return TRUE;
    case MUIA_Listtree_Dropped:
        *msg->opg_Storage = data->dropped ? reinterpret_cast<IPTR>(&data->dropped->pub) : 0;
        return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The tree and buffers go before the superclass call, which releases the instance memory that
// holds their pointers.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ListtreeData *data = data_of(obj);
    free_tree(data->root);
    delete data->cell;
    delete data->rows;
    return DoSuperMethodA(cl, obj, msg);
}

// Handlers that are given cl can pass a message on to List.mui; those without it answer the method
// completely themselves.
IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_DragQuery: return on_DragQuery(cl, obj, reinterpret_cast<MUIP_DragQuery *>(msg));
    case MUIM_DragBegin: return on_DragBegin(cl, obj, reinterpret_cast<MUIP_DragBegin *>(msg));
    case MUIM_DragReport: return on_DragReport(cl, obj, reinterpret_cast<MUIP_DragReport *>(msg));
    case MUIM_DragDrop: return on_DragDrop(cl, obj, reinterpret_cast<MUIP_DragDrop *>(msg));
    case MUIM_DragFinish: return on_DragFinish(cl, obj, reinterpret_cast<MUIP_DragFinish *>(msg));
    case MUIM_Listtree_Move: return on_Move(obj, reinterpret_cast<MUIP_Listtree_Move *>(msg));
    case MUIM_Listtree_TestPos: return on_TestPos(obj, reinterpret_cast<MUIP_Listtree_TestPos *>(msg));
    case MUIM_Listtree_Insert: return on_Insert(obj, reinterpret_cast<MUIP_Listtree_Insert *>(msg));
    case MUIM_Listtree_Remove: return on_Remove(obj, reinterpret_cast<MUIP_Listtree_Remove *>(msg));
    case MUIM_Listtree_Rename: return on_Rename(obj, reinterpret_cast<MUIP_Listtree_Rename *>(msg));
    case MUIM_Listtree_Open: return on_OpenClose(obj, reinterpret_cast<MUIP_Listtree_Open *>(msg), true);
    case MUIM_Listtree_Close: return on_OpenClose(obj, reinterpret_cast<MUIP_Listtree_Close *>(msg), false);
    case MUIM_Listtree_GetEntry: return on_GetEntry(obj, reinterpret_cast<MUIP_Listtree_GetEntry *>(msg));
    case MUIM_Listtree_FindName: return on_FindName(obj, reinterpret_cast<MUIP_Listtree_FindName *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// Answers NULL when the class can't be made, leaving g_class as it was.
MUI_CustomClass *ListtreeClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("List.mui"), sizeof(ListtreeData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
