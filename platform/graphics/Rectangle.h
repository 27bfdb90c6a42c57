#pragma once
// An inclusive rectangle of pixels: MinX..MaxX, MinY..MaxY. A rectangle with
// MaxX < MinX or MaxY < MinY is empty.

#include "platform/base/Types.h"

struct Rectangle {
    LONG MinX;
    LONG MinY;
    LONG MaxX;
    LONG MaxY;
};

inline bool Rectangle_IsEmpty(const Rectangle &r) { return r.MaxX < r.MinX || r.MaxY < r.MinY; }

// The common part of a and b; empty (per Rectangle_IsEmpty) when they do not meet.
inline Rectangle Rectangle_Intersect(const Rectangle &a, const Rectangle &b)
{
    return Rectangle{a.MinX > b.MinX ? a.MinX : b.MinX, a.MinY > b.MinY ? a.MinY : b.MinY,
                     a.MaxX < b.MaxX ? a.MaxX : b.MaxX, a.MaxY < b.MaxY ? a.MaxY : b.MaxY};
}
