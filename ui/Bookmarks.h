#pragma once
// The bookmarks: the program's one bookmark manager (CManager.mcc) in the
// bookmarks window (ID BOOK, "Trevane · Bookmarks"), made on first need
// and kept until shut-down; closing the window only hides it. The default
// bookmarks are read when the manager is made, every change is saved at
// once, and Bookmarks_Exit saves and releases them at shut-down.
//
// A bookmarks file found damaged when read is kept aside whole
// (core/DamagedFile.h) before anything can be saved over it; what could be
// read stays loaded.
//
// Main task only.

#include <string>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

/// TRUE when the window and the manager exist (made now when needed: the
/// default bookmarks are read, the window is added to App_Object, closed).
/// A beep when they cannot be made.
BOOL Bookmarks_CreateWindow();
/// Bookmarks_CreateWindow, then opens it; TRUE when it is open.
BOOL Bookmarks_OpenWindow();
/// Reads a bookmarks file in place of the loaded ones: FALSE, with nothing
/// made, when the file does not exist.
BOOL Bookmarks_Load(CONST_STRPTR path);
/// Saves the bookmarks (mode 1 asks for the file first, making the window
/// when needed). Nothing when the manager was never made.
void Bookmarks_Save(ULONG mode);
/// Shut-down: saves and releases the bookmarks when they were loaded.
void Bookmarks_Exit();
/// Adds a web address with its name (cut to 255 and 79 characters) after
/// the loaded bookmarks; nothing when the manager cannot be made.
void Bookmarks_Add(CONST_STRPTR address, CONST_STRPTR name);
/// The URL of the bookmark whose alias is word (case ignored; a group's
/// entries before its subgroups): TRUE and *url set when there is one.
BOOL Bookmarks_FindAlias(CONST_STRPTR word, std::string *url);
/// The manager, or NULL before the first need (tests, the main loop's
/// import, export and search).
[[nodiscard]] Object *Bookmarks_Manager();
/// The bookmarks window, or NULL.
[[nodiscard]] Object *Bookmarks_Window();

/// The bookmark commands of the main menu: TRUE when id is one of them
/// (and it was carried out). "Goto bookmarks" shows all of them as a page
/// (a private file of its own in T:) in the active window; load, import
/// and export ask for the file first.
constexpr LONG BOOKMARKS_MENU_GOTO = 5049;
constexpr LONG BOOKMARKS_MENU_SAVE = 5050;
constexpr LONG BOOKMARKS_MENU_SAVEAS = 5051;
constexpr LONG BOOKMARKS_MENU_LOAD = 5052;
constexpr LONG BOOKMARKS_MENU_SEARCH = 5054;
constexpr LONG BOOKMARKS_MENU_IMPORT_HTML = 5055;
constexpr LONG BOOKMARKS_MENU_IMPORT_HTML2 = 5056;
constexpr LONG BOOKMARKS_MENU_IMPORT_HOTLIST = 5057;
constexpr LONG BOOKMARKS_MENU_EXPORT_WEB = 5058;
constexpr LONG BOOKMARKS_MENU_EXPORT_FTP = 5059;
constexpr LONG BOOKMARKS_MENU_EXPORT_ALL = 5060;
BOOL Bookmarks_MenuCommand(LONG id);

/// Installs the browser object's hooks (adding a bookmark, aliases of
/// typed words). Shut-down forgets the window (it goes with App_Object).
void Bookmarks_Install();
void Bookmarks_Forget();
