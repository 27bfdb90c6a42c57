#pragma once
// The classes beyond the toolkit core register here, so the core registry
// needs no edit when a class is added: each list calls add() once per class.
// Main task only (called while the registry is first filled).

#include "platform/mui/MUIClass.h"

using MUI_AddBuiltin = void (*)(CONST_STRPTR name, ULONG version, ULONG revision, MUI_ClassBuilder builder);

// Gadgets: pop-ups, pen and colour classes, Scale, Numeric (GadgetClasses.cpp).
void MUI_AddGadgetClasses(MUI_AddBuiltin add);
// Outside classes ("NList.mcc", ...) with the versions they report (OutsideClasses.cpp).
void MUI_AddOutsideClasses(MUI_AddBuiltin add);
