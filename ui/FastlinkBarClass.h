#pragma once
// FastlinkBarClass (Group.mui): the fastlinks bar of a browser window; the
// window fills it with FastlinkButtonClass buttons (MM_Browser_BuildFastlinks).
//
// A link dropped on the bar itself (any object whose MA_Drag_URL is not
// NULL) becomes a new fastlink at the end: labelled with the dragged
// title, or without one with the first name of its host (after a leading
// "www." or "ftp."). A URL that already is a fastlink only beeps. After an
// append every window's bar is rebuilt through the method queue, since this
// bar is among the ones disposed of by the rebuild.
//
// Writes go to the store, or the edit overlay while one is open (as the
// buttons'). Main task only.

#include <string>

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made; a second call while it exists answers TRUE.
[[nodiscard]] BOOL FastlinkBar_CreateClass();
void FastlinkBar_DeleteClass();
[[nodiscard]] MUI_CustomClass *FastlinkBar_GetClass();

/// The label a dropped URL without a title gets: its host without a
/// leading "www." or "ftp." (any case; the host is at most 127
/// characters), cut at its first '.'; "" when the URL has no host.
[[nodiscard]] std::string FastlinkBar_TitleFromURL(CONST_STRPTR url);
