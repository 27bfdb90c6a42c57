#pragma once
// Intrusive doubly linked lists. A list has a head and a tail sentinel folded
// into one record, so an empty list's head points at its own tail node.
// MinList/MinNode carry only links; List/Node add a type, priority and name.
// Not thread-safe: the owner of a list guards it.

#include "platform/base/Types.h"

struct MinNode {
    MinNode *mln_Succ;
    MinNode *mln_Pred;
};

struct MinList {
    MinNode *mlh_Head;
    MinNode *mlh_Tail;  // always NULL
    MinNode *mlh_TailPred;
};

struct Node {
    Node *ln_Succ;
    Node *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    char *ln_Name;
};

struct List {
    Node *lh_Head;
    Node *lh_Tail;  // always NULL
    Node *lh_TailPred;
    UBYTE lh_Type;
    UBYTE l_pad;
};

void NewList(List *list);
void NewMinList(MinList *list);
bool IsListEmpty(const List *list);
bool IsMinListEmpty(const MinList *list);

void AddHead(List *list, Node *node);
void AddTail(List *list, Node *node);
void Insert(List *list, Node *node, Node *pred);  // pred NULL: at the head
void Remove(Node *node);
Node *RemHead(List *list);  // NULL when empty
Node *RemTail(List *list);
// Inserts by priority, highest first, after the nodes of equal priority.
void Enqueue(List *list, Node *node);
// The first node with this name (exact match); NULL when none.
Node *FindName(List *list, const char *name);

void AddHeadMinList(MinList *list, MinNode *node);
void AddTailMinList(MinList *list, MinNode *node);
void RemoveMinNode(MinNode *node);
MinNode *RemHeadMinList(MinList *list);

// Iteration helpers: the successor of the last real node is the tail sentinel,
// whose own successor is NULL.
inline Node *ListFirst(List *list) { return list->lh_Head->ln_Succ ? list->lh_Head : nullptr; }
inline Node *ListNext(Node *node) { return node->ln_Succ->ln_Succ ? node->ln_Succ : nullptr; }
inline MinNode *MinListFirst(MinList *list) { return list->mlh_Head->mln_Succ ? list->mlh_Head : nullptr; }
inline MinNode *MinListNext(MinNode *node) { return node->mln_Succ->mln_Succ ? node->mln_Succ : nullptr; }
