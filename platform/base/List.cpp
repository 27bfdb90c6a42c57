/*
 * Keeps doubly linked lists whose ends are sentinels inside the list record, so linking and
 * unlinking need no case for an empty list or an end. The List functions cast to the MinList ones,
 * which do the link work. Nodes belong to the caller; nothing here allocates or frees.
 */
#include "platform/base/List.h"

#include <cstring>

// Node and MinNode share their leading links, as do List and MinList, so the
// list operations are written once on the link layout.
static_assert(offsetof(Node, ln_Succ) == offsetof(MinNode, mln_Succ));
static_assert(offsetof(Node, ln_Pred) == offsetof(MinNode, mln_Pred));
static_assert(offsetof(List, lh_TailPred) == offsetof(MinList, mlh_TailPred));

namespace {

MinNode *as_min(Node *n) { return reinterpret_cast<MinNode *>(n); }
MinList *as_min(List *l) { return reinterpret_cast<MinList *>(l); }

// The record is read as two overlapping nodes: the head one starts at mlh_Head, the tail one at
// mlh_Tail, with mlh_TailPred as its predecessor. The shared mlh_Tail is NULL and ends walks both
// ways.
MinNode *tail_node(MinList *l) { return reinterpret_cast<MinNode *>(&l->mlh_Tail); }
MinNode *head_node(MinList *l) { return reinterpret_cast<MinNode *>(&l->mlh_Head); }

void link_after(MinNode *pred, MinNode *node)
{
    // succ is read before pred is changed, or the rest of the list would be lost.
    MinNode *succ = pred->mln_Succ;
    node->mln_Succ = succ;
    node->mln_Pred = pred;
    succ->mln_Pred = node;
    pred->mln_Succ = node;
}

}  // namespace

void NewMinList(MinList *list)
{
    list->mlh_Head = tail_node(list);
    list->mlh_Tail = nullptr;
    list->mlh_TailPred = head_node(list);
}

void NewList(List *list)
{
    NewMinList(as_min(list));
    list->lh_Type = 0;
    list->l_pad = 0;
}

// The head sentinel has the list's own address, so a last node equal to it means there are no real
// ones.
bool IsMinListEmpty(const MinList *list) { return list->mlh_TailPred == reinterpret_cast<const MinNode *>(list); }
bool IsListEmpty(const List *list) { return list->lh_TailPred == reinterpret_cast<const Node *>(list); }

void AddHeadMinList(MinList *list, MinNode *node) { link_after(head_node(list), node); }
void AddTailMinList(MinList *list, MinNode *node) { link_after(list->mlh_TailPred, node); }

void RemoveMinNode(MinNode *node)
{
    // The node must be in a list: both neighbours are written through. Its links are cleared
    // afterwards, so fetch the successor before removing a node during a walk.
    node->mln_Pred->mln_Succ = node->mln_Succ;
    node->mln_Succ->mln_Pred = node->mln_Pred;
    node->mln_Succ = nullptr;
    node->mln_Pred = nullptr;
}

MinNode *RemHeadMinList(MinList *list)
{
    if (IsMinListEmpty(list))
        return nullptr;
    MinNode *node = list->mlh_Head;
    RemoveMinNode(node);
    return node;
}

void AddHead(List *list, Node *node) { AddHeadMinList(as_min(list), as_min(node)); }
void AddTail(List *list, Node *node) { AddTailMinList(as_min(list), as_min(node)); }

void Insert(List *list, Node *node, Node *pred)
{
    if (!pred)
        AddHead(list, node);
    else
        link_after(as_min(pred), as_min(node));
}

void Remove(Node *node) { RemoveMinNode(as_min(node)); }

Node *RemHead(List *list) { return reinterpret_cast<Node *>(RemHeadMinList(as_min(list))); }

Node *RemTail(List *list)
{
    if (IsListEmpty(list))
        return nullptr;
    Node *node = list->lh_TailPred;
    Remove(node);
    return node;
}

void Enqueue(List *list, Node *node)
{
    for (Node *n = ListFirst(list); n; n = ListNext(n)) {
        // Strictly lower, so equals keep their order of arrival: a new 3 in 5, 3, 1 goes before
        // the 1. Before the first node, ln_Pred is the head sentinel.
        if (n->ln_Pri < node->ln_Pri) {
            link_after(as_min(n->ln_Pred), as_min(node));
            return;
        }
    }
    AddTail(list, node);
}

Node *FindName(List *list, const char *name)
{
    for (Node *n = ListFirst(list); n; n = ListNext(n))
        if (n->ln_Name && name && std::strcmp(n->ln_Name, name) == 0)
            return n;
    return nullptr;
}
