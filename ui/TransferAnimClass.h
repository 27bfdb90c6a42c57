#pragma once
// TransferAnimClass (Area.mui): the animated logo of the toolbar. It shows
// one frame of the picture strip "PROGDIR:TransferAnim" (an IFF ILBM made at
// build time) and steps through the frames while MA_TransferAnim_Running is
// TRUE; when it is set FALSE the logo comes to rest on frame 0 at the next
// tick. It can be dragged as the link "About:" (MA_Drag_URL, MA_Drag_Title)
// and its context menu hides the animation in every window
// (PREF_GENERAL_HIDEANIMATION, then MM_App_BroadcastToWindows
// {MM_Browser_BuildLogoButton}).
//
// The picture is shared by all logos: loaded when the first one is set up,
// freed after the last is cleaned up. Frame height = picture height, frame
// width = picture width / 16, unless the text file "PROGDIR:TransferAnim.info"
// has lines "FRAMEWIDTH=n" (or "WIDTH=n") and "FRAMETICKS=n" (the interval in
// milliseconds). The width is at least 1 pixel and the interval at least
// 10 ms; a picture narrower than one frame is one frame.
//
// Attributes: MA_TransferAnim_Running (0x851ba0fe, set), MA_Drag_URL and
// MA_Drag_Title (get). Method: MM_TransferAnim_NextFrame {id}, the frame
// timer's tick. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The frames' defaults while no picture is loaded.
constexpr ULONG TRANSFERANIM_FRAME_WIDTH = 42;
constexpr ULONG TRANSFERANIM_FRAME_HEIGHT = 36;
constexpr ULONG TRANSFERANIM_FRAME_TICKS = 100;
// The number of frames the strip is cut into without a width of its own.
constexpr ULONG TRANSFERANIM_STRIP_FRAMES = 16;

struct MP_TransferAnim_NextFrame {
    IPTR MethodID;
};

[[nodiscard]] BOOL TransferAnim_CreateClass();
void TransferAnim_DeleteClass();
[[nodiscard]] MUI_CustomClass *TransferAnim_GetClass();

/// The picture's file and its tool-type file; NULL restores
/// "PROGDIR:TransferAnim". Takes effect at the next load (tests).
void TransferAnim_SetPicturePath(CONST_STRPTR path);

/// The shared picture as it is now (tests and the window): frame size,
/// interval, frame count (0 while none is loaded).
struct TransferAnimPicture {
    ULONG frameWidth;
    ULONG frameHeight;
    ULONG frameTicks;
    ULONG frames;
};
[[nodiscard]] TransferAnimPicture TransferAnim_Picture();

/// The frame an object shows (tests).
[[nodiscard]] LONG TransferAnim_Frame(Object *anim);
