#pragma once
// ErrorWindowClass (Window.mui): the error log window. A five-column,
// read-only list of the entries of the error log (core/ErrorLog.h) and a
// Close button. The window registers itself with ErrorLog_SetWindow when it
// is made, shows the entries already in the log, and then hears of each new
// one through the method queue (MM_ErrorWindow_Add, include/UIIds.def): it
// opens by itself and shows the new row at the bottom. Its list only points
// at entries the log owns. The Close button and the close gadget push
// MM_ErrorWindow_Clear, which closes the window, empties the list and then
// frees the log's entries (ErrorLog_Clear).
//
// One window for the program: the application's opener (MM_App_OpenErrorWindow)
// makes it through the maker ErrorWindow_Install puts in place.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters ERRS.
constexpr IPTR ERRORWINDOW_ID = 0x45525253;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made. Delete fails (keeps the class) while windows of it exist.
[[nodiscard]] BOOL ErrorWindow_CreateClass();
void ErrorWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *ErrorWindow_GetClass();

/// Makes the class and installs ErrorWindow_Make as the application's maker
/// of its error window (App_SetWindowMaker, APP_WINDOW_ERROR). FALSE when
/// the class cannot be made (no maker then).
[[nodiscard]] BOOL ErrorWindow_Install();

/// The program's one error window, made (closed) on the first call; NULL
/// when it cannot be made or the class is missing. The caller adds a new
/// window to the application (the application's opener does).
[[nodiscard]] Object *ErrorWindow_Make();

/// Makes the window (closed) and adds it to App_Object, so that the first
/// entry of the log opens it by itself (start-up, after ErrorWindow_Install).
/// The application's opener later finds the same window. Returns it, or
/// NULL when it cannot be made or there is no application.
Object *ErrorWindow_Prepare();

/// The window's list object (List.mui or the configured list class), for
/// tests; NULL when window is NULL.
[[nodiscard]] Object *ErrorWindow_List(Object *window);
/// The Close button, for tests; NULL when window is NULL.
[[nodiscard]] Object *ErrorWindow_Button(Object *window);

/// The text the list shows in column (0-4) of row (-1: the title row), as
/// its display hook gives it; "" for a row or column that is not there.
/// For tests. The text belongs to the catalog or to the log's entry.
[[nodiscard]] CONST_STRPTR ErrorWindow_CellText(Object *window, LONG row, ULONG column);
