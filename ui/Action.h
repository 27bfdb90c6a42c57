#pragma once
// The action launcher: toolbar buttons and the user's context menus carry
// an action (a type and a text, PREF_ action settings). Action_Run fills
// the placeholders of the text (%u the object the action concerns, %l the
// link, %w the window's document, %p the public screen) and runs it.
//
// A text is split into words first (Dos_SplitCommandLine) and each word is
// filled on its own, so a URL stays one argument whatever it holds (blanks,
// quotes, ";", "$(...)", back quotes); nothing goes through a shell.
// Programs, scripts and macros are started and not waited for, so the main
// task never blocks on them.
//
// Main task only.

#include <string>
#include <vector>

#include "platform/base/Types.h"

// Action types as the settings store them.
constexpr LONG ACTION_SEPARATOR = -1;   // context menus: "---"
constexpr LONG ACTION_NONE = 0;         // toolbar: a space
constexpr LONG ACTION_COMMAND = 11;     // one of the port's own commands
constexpr LONG ACTION_PROGRAM = 12;     // a command line (program and arguments)
constexpr LONG ACTION_WORKBENCH = 13;   // a program, its text taken as it stands
constexpr LONG ACTION_SCRIPT = 14;      // a script file run by /bin/sh with the words as arguments
constexpr LONG ACTION_JAVASCRIPT = 15;  // not supported: nothing is run
constexpr LONG ACTION_MACRO = 16;       // a macro program (name, or name + ".TRX") for the port

// The size of the expansion buffer of an action text.
constexpr ULONG ACTION_TEXT_MAX = 2048;

/// Runs one action. fromToolbar sets the internal-action flag of type 11.
void Action_Run(LONG type, CONST_STRPTR text, BOOL fromToolbar, CONST_STRPTR objectURL, CONST_STRPTR linkURL,
                CONST_STRPTR documentURL);

/// Fills the placeholders of templ into buffer (at most size - 1
/// characters, then a zero). The variable part is pairs of a placeholder
/// letter (as an int) and its text (NULL: nothing), ended by the letter 0.
/// "%" and a letter no pair has gives the letter. Returns the length.
ULONG Template_Expand(CONST_STRPTR templ, STRPTR buffer, ULONG size, ...);

/// 1 when type is 11 and text begins with word (ASCII case ignored; the
/// word ends at its first blank or zero; an empty word or one beginning
/// with a blank never matches).
[[nodiscard]] BOOL Action_IsRexxCommand(LONG type, CONST_STRPTR text, CONST_STRPTR word);

/// Starts a finished command line (split into words, the first the
/// program) without waiting. FALSE when it is empty, badly quoted or
/// cannot be started.
BOOL Action_RunCommand(CONST_STRPTR line);

/// Shut-down (nothing is held here).
void Action_Exit();

/// Whether name exists in the drawer of lock; buffer (256 bytes, or NULL)
/// receives its full path.
[[nodiscard]] BOOL File_FindInDir(BPTR drawer, CONST_STRPTR name, STRPTR buffer);
/// The same with a drawer given by name; FALSE when it cannot be locked.
[[nodiscard]] BOOL File_ExistsIn(CONST_STRPTR drawer, CONST_STRPTR name);

/// The command line a type 11 action sends to the port: each word of text
/// filled on its own and quoted so that ReadArgs reads it back as it was
/// (a "KEY=value" word keeps its keyword). FALSE for a badly quoted text.
[[nodiscard]] BOOL Action_CommandLine(CONST_STRPTR text, const std::vector<std::pair<char, std::string>> &pairs,
                                      std::string *line);
