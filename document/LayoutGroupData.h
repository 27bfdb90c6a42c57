#pragma once
// The instance data of LayoutGroupClass, shared by the files of the class
// (LayoutGroupClass.cpp: attributes, items, hook; LayoutGroupFlow.cpp: the
// two layout passes). Nothing outside the class reads it.

#include "document/LayoutGroupClass.h"
#include "platform/base/Hook.h"

struct HTMLDoc;

struct LayoutGroupData {
    LayoutBox box;
    APTR nodePool;      // items and fragments
    MinList items;      // LayoutItem, in document order
    MinList fragments;  // LineFragment of the latest Place, in line order
    HTMLDoc *doc;
    LONG bgColor;
    char *bgImageURL;
    LONG addedFlag;    // items added since the last Place (MM_Layout_QueryDirty)
    LONG changedFlag;  // anything added at all (MA_Layout_Valid answers its inverse)
    LONG align;
    LONG lineAlign;
    char *widthText;
    char *heightText;
    LONG rowSpan;
    LONG colSpan;
    LONG column;
    LONG border;
    LONG vOffset;
    LONG cellAlign;
    LONG leftMargin;
    LONG topMargin;
    LONG bottomMargin;
    LONG rightMargin;
    LONG darkBorderColor;
    LONG lightBorderColor;
    BYTE isButton;
    BYTE laidOut;  // a Place has completed: the fragments are a layout
    Hook layoutHook;
};

/// The two passes of the flow (LayoutGroupFlow.cpp); both answer the box.
IPTR LayoutGroup_FlowMinMax(LayoutGroupData *data, const LayoutMsg *msg);
IPTR LayoutGroup_FlowPlace(LayoutGroupData *data, Object *obj, const LayoutMsg *msg);
