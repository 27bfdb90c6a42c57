#pragma once
// Listtree.mcc: a tree of named nodes shown as a list (List.mui): the
// rows are the nodes whose branches above are all open, indented by depth.
//
// Nodes belong to the tree; their names are copied; tn_User is the
// caller's (never freed by the tree). A node marked TNF_LIST is a branch
// (it may have children); TNF_OPEN shows its children. Node pointers stay
// valid until the node is removed. MUIA_Listtree_Active (a node or
// MUIV_Listtree_Active_Off) is set by clicks and by the caller, notifies,
// and opens the branches above a node made active.
//
// Drag and drop inside the tree (MUIA_Listtree_DragDropSort TRUE, at
// creation or set): a node dragged with the select button is dropped onto
// a branch (the middle of its row: it becomes the branch's last child),
// or before or after a node (the upper or lower part of its row; below an
// open branch: its first child; below the last row: the end of the top
// level); above or below the tree the rows
// scroll a row each move of the pointer. The drag runs the drag methods on
// the tree itself (MUIM_DragBegin, MUIM_DragReport, MUIM_DragDrop,
// MUIM_DragFinish with the tree as the dragged object), so a subclass may
// refuse or take the drop. A drop moves the node with everything below it
// (MUIM_Listtree_Move), keeps it active and then sets MUIA_Listtree_Dropped
// to it (notify on it; get: the node of the last drop). Nothing is moved
// into itself or below itself. Main task only.

#include "platform/mui/ListClass.h"

extern "C" {

constexpr UWORD TNF_LIST = 0x0001;
constexpr UWORD TNF_OPEN = 0x0002;

struct MUIS_Listtree_TreeNode {
    CONST_STRPTR tn_Name;  // the tree's copy
    UWORD tn_Flags;
    APTR tn_User;
};

constexpr IPTR MUIV_Listtree_Active_Off = 0;
// Parent ("list node") and node words.
constexpr IPTR MUIV_Listtree_Root = 0;
constexpr IPTR MUIV_Listtree_Active = static_cast<IPTR>(-2);
// MUIM_Listtree_Insert places (prevnode).
constexpr IPTR MUIV_Listtree_Insert_Head = 0;
constexpr IPTR MUIV_Listtree_Insert_Tail = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Listtree_Insert_Active = static_cast<IPTR>(-2);
constexpr IPTR MUIV_Listtree_Insert_Sorted = static_cast<IPTR>(-4);
// MUIM_Listtree_Insert flags besides TNF_LIST/TNF_OPEN.
constexpr IPTR MUIV_Listtree_Insert_Flag_Active = 0x8000;
// MUIM_Listtree_Remove node word.
constexpr IPTR MUIV_Listtree_Remove_All = static_cast<IPTR>(-3);
// MUIM_Listtree_GetEntry positions.
constexpr SIPTR MUIV_Listtree_GetEntry_Head = 0;
constexpr SIPTR MUIV_Listtree_GetEntry_Tail = -1;
constexpr SIPTR MUIV_Listtree_GetEntry_Next = -2;
constexpr SIPTR MUIV_Listtree_GetEntry_Previous = -3;
constexpr SIPTR MUIV_Listtree_GetEntry_Parent = -4;
// MUIM_Listtree_Open/Close node word: every branch below the list node.
constexpr IPTR MUIV_Listtree_All = static_cast<IPTR>(-3);

// MUIM_Listtree_Insert {name, user, listnode, prevnode, flags}: a new node
// in listnode (Root, Active: the active node, or that branch) after
// prevnode (Head, Tail, Active, Sorted by name case folded, or a child of
// listnode). Answers the node, NULL when listnode is not a branch or memory
// is short.
struct MUIP_Listtree_Insert {
    IPTR MethodID;
    CONST_STRPTR name;
    APTR user;
    IPTR listnode;
    IPTR prevnode;
    IPTR flags;
};
// MUIM_Listtree_Remove {listnode, node, flags}: removes node (or Active, or
// All: every child of listnode) with everything below it. TRUE when done.
struct MUIP_Listtree_Remove {
    IPTR MethodID;
    IPTR listnode;
    IPTR node;
    IPTR flags;
};
// MUIM_Listtree_Rename {node, newname, flags}: answers the node or NULL.
struct MUIP_Listtree_Rename {
    IPTR MethodID;
    IPTR node;
    CONST_STRPTR newname;
    IPTR flags;
};
// MUIM_Listtree_Open / Close {listnode, node, flags}: node a branch,
// Active, or All (every branch below listnode).
struct MUIP_Listtree_Open {
    IPTR MethodID;
    IPTR listnode;
    IPTR node;
    IPTR flags;
};
using MUIP_Listtree_Close = MUIP_Listtree_Open;
// MUIM_Listtree_GetEntry {node, position, flags}: with a position of 0 or
// more, that child of node (Root or a branch); Head/Tail its first or last
// child; Next/Previous the sibling of node; Parent its parent (NULL at the
// top). NULL when there is none.
struct MUIP_Listtree_GetEntry {
    IPTR MethodID;
    IPTR node;
    SIPTR position;
    IPTR flags;
};
// MUIM_Listtree_FindName {listnode, name, flags}: the first node below
// listnode (depth first) with that name (exact), or NULL.
struct MUIP_Listtree_FindName {
    IPTR MethodID;
    IPTR listnode;
    CONST_STRPTR name;
    IPTR flags;
};

// MUIM_Listtree_Move {oldlistnode, oldnode, newlistnode, newnode, flags}:
// moves oldnode (Active or a node; oldlistnode is not looked at) with its
// children into newlistnode (Root, Active, or a branch) after newnode
// (Insert_Head, Insert_Tail, or a child of newlistnode). Answers the node,
// NULL when a node is missing, the target is no branch, or lies at or
// below the node.
struct MUIP_Listtree_Move {
    IPTR MethodID;
    IPTR oldlistnode;
    IPTR oldnode;
    IPTR newlistnode;
    IPTR newnode;
    IPTR flags;
};
// MUIM_Listtree_TestPos {x, y, result}: which node (and which part of its
// row) a window position over the tree points at; tpr_TreeNode NULL below
// the last row or outside the tree. Answers TRUE when a node was hit.
constexpr IPTR MUIV_Listtree_TestPos_Onto = 0;
constexpr IPTR MUIV_Listtree_TestPos_Above = 1;
constexpr IPTR MUIV_Listtree_TestPos_Below = 2;
struct MUIS_Listtree_TestPos_Result {
    MUIS_Listtree_TreeNode *tpr_TreeNode;
    IPTR tpr_Flags;   // MUIV_Listtree_TestPos_
    LONG tpr_ListEntryPos;  // the row, -1 for none
};
struct MUIP_Listtree_TestPos {
    IPTR MethodID;
    SIPTR x;
    SIPTR y;
    MUIS_Listtree_TestPos_Result *result;
};

// The class (Listtree.mcc); made by the registry.
MUI_CustomClass *ListtreeClass_Create(void);

}  // extern "C"
