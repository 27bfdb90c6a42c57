#pragma once
// Start-up and shut-down: App_Init brings up every module of the program in
// one fixed order and stops at the first failure; App_Cleanup takes them
// all down again in a fixed order and tolerates modules that never started.
// Also the command line, the application object with its menu strip, and
// the program's entry (App_Main).
//
// Modules that are not built yet have no step (their place in the order is
// kept in Startup.cpp's tables as they arrive).
//
// Threads: everything here in the main task; the state below is written at
// start-up and read by other modules of the main task.

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "ui/AppClass.h"

// Exit codes of the program: a normal end (or a hand-over to the running
// instance) and a start-up that failed.
constexpr int APP_EXIT_OK = 0;
constexpr int APP_EXIT_FAILED = 20;

// The command-line template and the header of its fault text.
constexpr const char APP_TEMPLATE[] = "ICONIFIED=ICONIFY/S,URL/M,MIMETYPE=MT/K,CONFIG=PREFS/K,NOSPLASHWIN/S,URLTESTFILE/K";
constexpr const char APP_FAULT_HEADER[] = "Trevane PPC";
constexpr const char APP_DEFAULT_SETTINGS[] = "PROGDIR:Trevane.prefs";

// What the command line asks for: one record, filled by App_ParseArgs.
struct RDArgs;
struct AppOptions {
    std::string settingsPath = APP_DEFAULT_SETTINGS;  // the settings file (CONFIG, else the default)
    std::vector<std::string> startURLs;                // URLs of the command line, in order
    BOOL startIconified = FALSE;
    BOOL showSplash = TRUE;                            // cleared by NOSPLASHWIN
    BPTR urlTestFile = 0;                              // the URL test file, 0 when none
    std::string programPath;                           // the program file's full path
    RDArgs *args = nullptr;                            // what ReadArgs gave, until App_FreeArgs
};

// The program's options (App_Main fills them at start-up; the main loop
// reads the settings path and the URL test file from them).
extern AppOptions App_Options;

// Start-up state (App_Object and App_MenuStrip are in core/App.h).
extern BOOL App_StartupComplete;              // set by App_Main once App_Init succeeded
extern Object *App_NotifyObject;              // target of the check items' flag writes
extern Object *App_SplashWindow;              // the splash window while start-up runs, or NULL
// Set when the application object could not be made because another
// instance runs (it was told to open a window): the start ends silently.
extern BOOL App_HandedOver;

// The program: start-up, main loop, shut-down; answers the exit code.
// argv[1...] are the command line. Call once, from the main thread.
int App_Main(int argc, char **argv);

// 1 when every step succeeded, 0 at the first failure (App_Cleanup then
// still has to run).
[[nodiscard]] BOOL App_Init();

// Opens the first browser windows: one per URL of the command line, else
// one on the home page (when the setting says so), else one on nothing.
void App_OpenFirstWindows();

// Takes every module down; safe after a partial App_Init and twice.
void App_Cleanup();

// Opens and closes the toolkit's display (the window system, or memory
// when headless). App_OpenMUI answers 1, or 0 when no display can be opened
// (the reason goes to standard error).
[[nodiscard]] BOOL App_OpenMUI();
void App_CloseMUI();

// 1 when every class of RequiredMUIClasses can be made and is new enough;
// otherwise a requester lists every row and the answer is 0.
[[nodiscard]] BOOL App_CheckMUIClasses();
// One outside class the program needs, with its minimum version.
struct RequiredMUIClass {
    const char *name;
    ULONG version;
    ULONG revision;
};
// The report App_CheckMUIClasses shows for rows (RequiredMUIClasses when
// NULL), and whether every row was present and new enough.
[[nodiscard]] std::string App_MUIClassReport(const RequiredMUIClass *rows, ULONG count, BOOL *allGood);

// Reads the command line (Dos_SetCommandLine) against APP_TEMPLATE into
// *options (all of it anew): 1, or 0 after printing the fault text when it
// does not match. App_FreeArgs frees what it read and closes the URL test
// file.
[[nodiscard]] BOOL App_ParseArgs(AppOptions *options);
void App_FreeArgs(AppOptions *options);
// A URL argument as a URL: an existing file or drawer becomes a file: URL
// of its absolute path, a text with a scheme stays, anything else gets
// "http://" in front.
[[nodiscard]] std::string App_URLFromArgument(const std::string &argument);

// The application object, then the settings file. 0 when the object could
// not be made.
[[nodiscard]] BOOL App_Setup();
[[nodiscard]] BOOL App_CreateApplication();
void App_DeleteApplication();

// Fault injection (tests): the start-up step of that index fails as its
// module would (-1: none). App_StartupStepCount and App_StartupStepName
// list the steps in order; App_StartupStepStops says whether a failure of
// the step stops start-up. App_StartupTrace lists the steps that ran in the
// last App_Init.
void App_SetStartupFault(LONG step);
[[nodiscard]] ULONG App_StartupStepCount();
[[nodiscard]] const char *App_StartupStepName(ULONG step);
[[nodiscard]] BOOL App_StartupStepStops(ULONG step);
[[nodiscard]] const std::vector<std::string> &App_StartupTrace();
