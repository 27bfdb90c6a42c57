// Listtree.mcc: a tree kept here, its visible nodes shown as List.mui rows.

#include "platform/mui/ListtreeClass.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

struct Node {
    MUIS_Listtree_TreeNode pub;  // first: callers hold pointers to it
    Node *parent;
    std::string name;
    std::vector<Node *> children;
};

struct ListtreeData {
    Node *root;
    Node *active;
    Hook display;
    std::string *cell;
    std::vector<Node *> *rows;  // the shown nodes in row order
    BOOL syncing;               // rows are being rebuilt: List.mui's active changes are ours
};

IClass *g_class;

ListtreeData *data_of(Object *obj) { return static_cast<ListtreeData *>(INST_DATA(g_class, obj)); }

Node *as_node(IPTR word) { return reinterpret_cast<Node *>(word); }

int depth_of(const Node *node)
{
    int depth = 0;
    for (const Node *p = node->parent; p && p->parent; p = p->parent)
        ++depth;
    return depth;
}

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
    data->syncing = TRUE;
    data->rows->clear();
    flatten(data->root, *data->rows);
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Quiet, TRUE, TAG_DONE);
    DoMethod(obj, MUIM_List_Clear);
    DoMethod(obj, MUIM_List_Insert, data->rows->data(), static_cast<SIPTR>(data->rows->size()),
             MUIV_List_Insert_Bottom);
    IPTR row = MUIV_List_Active_Off;
    auto found = std::find(data->rows->begin(), data->rows->end(), data->active);
    if (data->active && found != data->rows->end())
        row = static_cast<IPTR>(found - data->rows->begin());
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Active, row, MUIA_List_Quiet, FALSE, TAG_DONE);
    data->syncing = FALSE;
}

void set_active(Object *obj, ListtreeData *data, Node *node)
{
    if (node == data->active)
        return;
    SetAttrs(obj, MUIA_Listtree_Active, reinterpret_cast<IPTR>(node), TAG_DONE);
}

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
    if (!parent || (parent != data->root && !(parent->pub.tn_Flags & TNF_LIST)))
        return 0;
    auto *node = new (std::nothrow) Node{};
    if (!node)
        return 0;
    node->name = msg->name ? msg->name : "";
    node->pub.tn_Name = node->name.c_str();
    node->pub.tn_Flags = static_cast<UWORD>(msg->flags & (TNF_LIST | TNF_OPEN));
    node->pub.tn_User = msg->user;
    node->parent = parent;
    auto &kids = parent->children;
    size_t at = kids.size();
    if (msg->prevnode == MUIV_Listtree_Insert_Head) {
        at = 0;
    } else if (msg->prevnode == MUIV_Listtree_Insert_Sorted) {
        at = 0;
        while (at < kids.size() && Stricmp(kids[at]->name.c_str(), node->name.c_str()) <= 0)
            ++at;
    } else if (msg->prevnode != MUIV_Listtree_Insert_Tail) {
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

IPTR on_Remove(Object *obj, MUIP_Listtree_Remove *msg)
{
    ListtreeData *data = data_of(obj);
    std::vector<Node *> doomed;
    if (msg->node == MUIV_Listtree_Remove_All) {
        Node *branch = resolve_branch(data, msg->listnode);
        if (!branch)
            return FALSE;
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
        found = node->parent && node->parent != data->root ? node->parent : nullptr;
    } else if (node->parent) {
        auto &kids = node->parent->children;
        auto at = std::find(kids.begin(), kids.end(), node) - kids.begin();
        SIPTR other = at + (msg->position == MUIV_Listtree_GetEntry_Next ? 1 : -1);
        if (other >= 0 && other < static_cast<SIPTR>(kids.size()))
            found = kids[static_cast<size_t>(other)];
    }
    return found ? reinterpret_cast<IPTR>(&found->pub) : 0;
}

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
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&data->display), TAG_DONE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ListtreeData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_Listtree_Active, msg->ops_AttrList)) {
        Node *node = as_node(tag->ti_Data);
        data->active = node;
        bool shown = !node || std::find(data->rows->begin(), data->rows->end(), node) != data->rows->end();
        if (node && !shown) {
            for (Node *p = node->parent; p && p != data->root; p = p->parent)
                open_close(p, true, false);
            rebuild(obj, data);
        } else {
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

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ListtreeData *data = data_of(obj);
    free_tree(data->root);
    delete data->cell;
    delete data->rows;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Listtree_Active) {
            Node *active = data_of(obj)->active;
            *reinterpret_cast<opGet *>(msg)->opg_Storage = active ? reinterpret_cast<IPTR>(&active->pub) : 0;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Listtree_Insert: return on_Insert(obj, reinterpret_cast<MUIP_Listtree_Insert *>(msg));
    case MUIM_Listtree_Remove: return on_Remove(obj, reinterpret_cast<MUIP_Listtree_Remove *>(msg));
    case MUIM_Listtree_Rename: {
        auto *rename = reinterpret_cast<MUIP_Listtree_Rename *>(msg);
        ListtreeData *data = data_of(obj);
        Node *node = resolve_node(data, rename->node);
        if (!node)
            return 0;
        node->name = rename->newname ? rename->newname : "";
        node->pub.tn_Name = node->name.c_str();
        DoMethod(obj, MUIM_List_Redraw, MUIV_List_Redraw_All);
        return reinterpret_cast<IPTR>(&node->pub);
    }
    case MUIM_Listtree_Open: return on_OpenClose(obj, reinterpret_cast<MUIP_Listtree_Open *>(msg), true);
    case MUIM_Listtree_Close: return on_OpenClose(obj, reinterpret_cast<MUIP_Listtree_Close *>(msg), false);
    case MUIM_Listtree_GetEntry: return on_GetEntry(obj, reinterpret_cast<MUIP_Listtree_GetEntry *>(msg));
    case MUIM_Listtree_FindName: {
        auto *find = reinterpret_cast<MUIP_Listtree_FindName *>(msg);
        Node *branch = resolve_branch(data_of(obj), find->listnode);
        Node *found = branch && find->name ? find_name(branch, find->name) : nullptr;
        return found ? reinterpret_cast<IPTR>(&found->pub) : 0;
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *ListtreeClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("List.mui"), sizeof(ListtreeData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
