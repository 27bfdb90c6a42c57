#pragma once
// TearOffBay.mcc: a group that holds tear-off panels (TearOffPanel.mcc).
//
// MUIA_TearOffBay_Horizontal (creation, default TRUE): the panels docked
// here lie horizontally and stack in a column (the bays above and below a
// page); FALSE: vertical panels side by side (the bays left and right).
// Docking a panel (MUIM_TearOffPanel_Dock) gives it the bay's orientation.
// An empty bay keeps a thin strip, so a panel can be dropped into it.
//
// MUIA_TearOffBay_LinkedBay (set, repeatedly): tells a bay another bay of
// the same window; the link goes both ways (up to 8 a bay; the same bay
// once). MUIA_TearOffBay_Bays (get): how many other bays a bay knows.
// Panels move between linked bays, and a torn-off panel docks into any
// of them.
//
// A bay owns the panels torn off from it and their windows: they open
// and close with the bay's window and are disposed of with the bay.
//
// MUIM_Export {dataspace} / MUIM_Import {dataspace}: a bay with a
// MUIA_ObjectID stores under it the panels it holds, in order (each by
// its MUIA_ObjectID, with its orientation and, for a torn-off panel, its
// window box), and on import takes those panels back from any bay linked
// to it, torn off where they were. Panels without an ID stay where they
// are. The block: a version byte (1), a count byte, then per panel its ID
// (4 bytes), flags (1 byte: 1 torn off, 2 horizontal) and left, top,
// width, height (2 bytes each), big-endian.
//
// Main task only.

#include <vector>

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (TearOffBay.mcc); made by the registry.
MUI_CustomClass *TearOffBayClass_Create(void);

}  // extern "C"

// For the panels: whether obj is a bay; the bay itself and every bay
// linked to it, directly or through others.
bool TearOffBay_IsBay(Object *obj);
bool TearOffBay_Horizontal(Object *bay);
std::vector<Object *> TearOffBay_Family(Object *bay);
// The panels torn off from a bay (the bay keeps and disposes of them).
void TearOffBay_AddDetached(Object *bay, Object *panel);
void TearOffBay_RemoveDetached(Object *bay, Object *panel);
// Where a panel dropped at (x, y) of the bay's window goes: the number of
// docked panels before that point.
LONG TearOffBay_PlaceAt(Object *bay, LONG x, LONG y);
