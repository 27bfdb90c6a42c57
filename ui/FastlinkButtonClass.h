#pragma once
// FastlinkButtonClass (Text.mui): one button of a window's fastlinks bar,
// showing the label of fastlink n (PREF_FASTLINK_LABEL + n; its URL is
// PREF_FASTLINK_URL + n). A press and release on it is the browser
// window's business (it sends MM_Browser_Fastlink {n}). The bubble help
// names the URL and when it was last visited (the URL history).
//
// Drag and drop: the button can be dragged and answers MA_Drag_URL and
// MA_Drag_Title (the stored URL and label, NULL when absent; the store owns
// them). It accepts any other object whose MA_Drag_URL is not NULL: a
// fastlink button dropped on it exchanges the two fastlinks (both buttons
// show the change at once); any other link replaces fastlink n, labelled
// with the dragged title or "[No Title]". Other windows show a change at
// their next fastlinks rebuild.
//
// Writes go to the settings store, or into the edit overlay while the
// settings window has one open (so its Ok keeps them and Cancel drops
// them); reads look through the overlay.
//
// Labels and URLs come from pages: the label is shown literally, and the
// URL's escapes are neutralised in the bubble.
//
// Attributes: MA_FastlinkButton_Index (init, get): n (default 0).
// Methods: MM_FastlinkButton_Refresh {id}: reads the label again; 0.
// Main task only.

#include <cstdint>
#include <string>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The number of fastlinks when PREF_FASTLINK_COUNT is absent.
constexpr LONG FASTLINK_DEFAULT_COUNT = 8;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made; a second call while it exists answers TRUE.
[[nodiscard]] BOOL FastlinkButton_CreateClass();
void FastlinkButton_DeleteClass();
[[nodiscard]] MUI_CustomClass *FastlinkButton_GetClass();

/// The bubble text of a fastlink whose URL is url (NULL counts as ""),
/// last visited at visit (0: never), at the time now (seconds since 1970).
/// A visit after now counts as 0 days ago.
[[nodiscard]] std::string FastlinkButton_HelpText(CONST_STRPTR url, int64_t visit, int64_t now);

/// The stored label and URL of fastlink n, through the edit overlay; NULL
/// when absent. Store-owned: valid until that setting changes.
[[nodiscard]] CONST_STRPTR Fastlink_Label(LONG n);
[[nodiscard]] CONST_STRPTR Fastlink_URL(LONG n);
/// Stores the label and URL of fastlink n (NULL stores ""); into the edit
/// overlay while one is open. FALSE when one could not be stored.
BOOL Fastlink_Store(LONG n, CONST_STRPTR label, CONST_STRPTR url);
/// The number of fastlinks (PREF_FASTLINK_COUNT through the overlay,
/// FASTLINK_DEFAULT_COUNT when absent, never below 0).
[[nodiscard]] LONG Fastlink_Count();
