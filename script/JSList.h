#pragma once
// The two list steps the engine takes on every push, pop, call and block
// (value stack, block stack, property lists), in line: the system's list
// calls are out of line and show up in the interpreter's time.
//
// Any thread (they touch only the list they are given).

#include "platform/base/List.h"

// Links `node` at the head of `list` (as AddHeadMinList).
inline void JSList_AddHead(MinList *list, MinNode *node)
{
    MinNode *first = list->mlh_Head;
    node->mln_Succ = first;
    node->mln_Pred = reinterpret_cast<MinNode *>(&list->mlh_Head);
    first->mln_Pred = node;
    list->mlh_Head = node;
}

// Links `node` at the tail of `list` (as AddTailMinList).
inline void JSList_AddTail(MinList *list, MinNode *node)
{
    MinNode *last = list->mlh_TailPred;
    node->mln_Succ = reinterpret_cast<MinNode *>(&list->mlh_Tail);
    node->mln_Pred = last;
    last->mln_Succ = node;
    list->mlh_TailPred = node;
}

// Unlinks `node` from its list (as RemoveMinNode); its links are cleared.
inline void JSList_Remove(MinNode *node)
{
    node->mln_Pred->mln_Succ = node->mln_Succ;
    node->mln_Succ->mln_Pred = node->mln_Pred;
    node->mln_Succ = nullptr;
    node->mln_Pred = nullptr;
}
