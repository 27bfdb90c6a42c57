#pragma once
// Small helpers every window uses: attribute reads, buttons and bars with
// catalog texts, menu check states, shortcut letters of labels, the screen
// name of a window, the escape neutraliser for outside texts and the file
// requester.
//
// Main task only, except GUI_StripEscapes, GUI_StripEscapesInto and
// GUI_GetLabelKey, which any thread may call.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// The size of GUI_StripEscapes' result buffer (1023 characters and the zero).
constexpr ULONG GUI_STRIP_BUFFER_SIZE = 1024;
// The size of GUI_FileRequest's path buffer, and the longest initial file
// name it offers.
constexpr ULONG GUI_PATH_SIZE = 256;
constexpr ULONG GUI_INITIAL_FILE_MAX = 31;

// The attribute's value (0 when the object does not know it or is NULL).
[[nodiscard]] IPTR GUI_GetAttr(Object *obj, IPTR attribute);

// The MUIA_Menuitem_Checked state of the item of App_MenuStrip whose user
// data is udata; FALSE when there is no menu strip or no such item.
[[nodiscard]] BOOL GUI_IsMenuChecked(IPTR udata);

// A push button labelled with catalog text label, in the cycle chain; NULL
// on failure. HelpButton also sets MUIA_ShortHelp to catalog text help
// when help is not 0; NoVMax lets the button grow in height.
[[nodiscard]] Object *GUI_MakeButton(ULONG label);
[[nodiscard]] Object *GUI_MakeHelpButton(ULONG label, ULONG help);
[[nodiscard]] Object *GUI_MakeHelpButtonNoVMax(ULONG label, ULONG help);

// A one-line text field ("Inkline.mcc", string frame, in the cycle chain)
// holding a copy of contents (NULL: empty); maxLength counts the ending
// zero, as MUIA_String_MaxLen does. NULL on failure.
[[nodiscard]] Object *GUI_MakeString(CONST_STRPTR contents, ULONG maxLength);
// The field's contents (owned by the field, valid until it changes); NULL
// when obj is NULL.
[[nodiscard]] CONST_STRPTR GUI_GetString(Object *obj);

// A horizontal bar with spacing 2; NULL on failure.
[[nodiscard]] Object *GUI_MakeHBar();

// The lower-case form of the character after the first "_" of label, as a
// byte; 0 when label is NULL or has no "_" (or "_" is its last character).
[[nodiscard]] char GUI_GetLabelKey(CONST_STRPTR label);

// The name of the public screen the window is on (its MUIA_Window_Screen),
// "Workbench" when none matches. The text is a constant or belongs to the
// screen list entry, which lives while the screen does.
[[nodiscard]] CONST_STRPTR GUI_GetScreenName(Object *window);

// Lets the toolkit handle pending input during long work
// (MUIM_Application_InputBuffered on App_Object; nothing without it).
void GUI_InputBuffered();

// text with every escape introducer (character 27) that is not followed by
// "b" turned into "*", cut to 1023 characters; for outside texts shown in
// text gadgets. The result lies in a buffer of the calling thread, valid
// until that thread calls GUI_StripEscapes again. NULL gives "".
[[nodiscard]] CONST_STRPTR GUI_StripEscapes(CONST_STRPTR text);
// The same into the caller's buffer of size bytes (at most size - 1
// characters); answers buffer. size 0 writes nothing.
STRPTR GUI_StripEscapesInto(CONST_STRPTR text, STRPTR buffer, ULONG size);

// What the file requester is asked to show.
struct GUIFileRequestSpec {
    CONST_STRPTR title;
    APTR screen;                  // the application's screen
    CONST_STRPTR initialDrawer;
    CONST_STRPTR initialFile;     // at most GUI_INITIAL_FILE_MAX characters
    BOOL saveMode;
    BOOL rejectIcons;             // always TRUE: ".info" files are not offered
    CONST_STRPTR initialPattern;  // NULL: no pattern gadget
    BOOL doPatterns;
};

// The answers of a file requester implementation.
constexpr LONG GUI_FILEREQ_CANCEL = 0;
constexpr LONG GUI_FILEREQ_CHOSEN = 1;
constexpr LONG GUI_FILEREQ_NONE = -1;   // no requester could be made

// A file requester: shows spec and, when the user chose, fills drawer and
// file (each zero-terminated within its size).
using GUIFileRequester = LONG (*)(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file,
                                  ULONG fileSize);

// Installs the file requester (NULL: none). Until one is installed every
// GUI_FileRequest beeps and answers 0; start-up installs
// GUI_AslFileRequester.
void GUI_SetFileRequester(GUIFileRequester requester);

// The toolkit's file requester (platform/asl) as a GUIFileRequester.
LONG GUI_AslFileRequester(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file,
                          ULONG fileSize);

// Asks for a file. path (GUI_PATH_SIZE bytes) holds the initial path and,
// when the user chose, the chosen drawer joined with the chosen file.
// pattern may be NULL. TRUE when a file was chosen; FALSE on cancel (path
// unchanged) or when no requester could be made (after a beep).
BOOL GUI_FileRequest(CONST_STRPTR title, BOOL saveMode, STRPTR path, CONST_STRPTR pattern);
