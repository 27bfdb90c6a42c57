// The main loop and the URL test mode.

#include "app/MainLoop.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/IPCPort.h"
#include "app/Startup.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Time.h"
#include "document/ImgDec.h"
#include "net/GUIRequest.h"
#include "net/URLHistory.h"
#include "platform/dos/File.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/Requester.h"
#include "platform/rexx/RexxPort.h"
#include "ui/Bookmarks.h"
#include "ui/CookieBrowserClass.h"
#include "ui/MainMenuTable.h"
#include "ui/MimeEditor.h"
#include "ui/PasswordManagerClass.h"
#include "ui/PrefsMenu.h"
#include "ui/TearOffStore.h"
#include "ui/WindowList.h"

namespace {

constexpr int64_t URLTEST_INTERVAL = 30;  // seconds between two URLs
constexpr ULONG URLTEST_LINE = 512;

AppURLHandler g_urlHandler = nullptr;
// Zero lets the first step run at once for a time of 30 or more; UrlTest_Reset returns to this
// state.
int64_t g_lastUrlTest = 0;

// Both URL sources end here. The pointer is only lent: callers pass a stack buffer or the
// message's own string, so a handler that keeps the URL must copy it.
void open_url(CONST_STRPTR url, BOOL newWindow)
{
    if (g_urlHandler)
        g_urlHandler(url, newWindow);
}

// Calls come in pairs, so no return may stand between TRUE and FALSE.
void set_asleep(BOOL asleep)
{
    SetAttrs(App_Object, MUIA_Application_Sleep, asleep, TAG_DONE);
}

// Id 6: the history confirmation, then the flush.
void flush_history()
{
    // MUI_Request gives 1 for the first of several buttons and 0 for the last, so any answer but
    // the first leaves the history alone.
    if (MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_NOTE], CatalogStrings[MSG_FLUSH_CANCEL],
                    CatalogStrings[MSG_ARE_YOU_SURE_YOU_636]) != 1)
        return;
    set_asleep(TRUE);
    URLHistory_Clear();
    set_asleep(FALSE);
    (void)MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_NOTE], CatalogStrings[MSG_OK],
                      CatalogStrings[MSG_HISTORY_OF_FOLLOWED_HYPERLINKS]);
}

// Id 5012: the decoded pictures the image decoder keeps are dropped.
void flush_images()
{
    set_asleep(TRUE);
    ImgDec_Flush();
    set_asleep(FALSE);
    (void)MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_NOTE], CatalogStrings[MSG_OK],
                      CatalogStrings[MSG_IMAGES_FLUSHED_FROM_THE]);
}

// A settings file chosen in a requester that starts at the settings path;
// FALSE on cancel.
bool choose_settings_file(ULONG title, BOOL saveMode, char (&path)[GUI_PATH_SIZE])
{
    // The buffer carries the proposed path in and the chosen one out. It is passed as an array
    // reference so that sizeof is the full size, not that of a pointer.
    std::snprintf(path, sizeof path, "%s", App_Options.settingsPath.c_str());
    return GUI_FileRequest(CatalogStrings[title], saveMode, reinterpret_cast<STRPTR>(path),
                           reinterpret_cast<CONST_STRPTR>("#?.prefs")) != 0;
}

// Id 5039: other settings, applied to every window; the settings path
// stays.
void load_settings()
{
    char path[GUI_PATH_SIZE];
    if (!choose_settings_file(MSG_LOAD_CONFIGURATION, FALSE, path))
        return;
    // Iconified only after the cancel check, so the windows are away while their settings change.
    // Both load results are ignored, so the windows come back after a failed load too.
    SetAttrs(App_Object, MUIA_Application_Iconified, TRUE, TAG_DONE);
    (void)Prefs_LoadAndApply(reinterpret_cast<CONST_STRPTR>(path));
    (void)TearOffStore_Load(reinterpret_cast<CONST_STRPTR>(path));
    // The logo button and toolbar rebuilds join when the browser window
    // has them.
    WindowList_Broadcast(MM_Browser_BuildFastlinks);
    SetAttrs(App_Object, MUIA_Application_Iconified, FALSE, TAG_DONE);
}

// Id 5041: the settings under another name, which becomes the settings
// path.
void save_settings_as()
{
    char path[GUI_PATH_SIZE];
    if (!choose_settings_file(MSG_SAVE_CONFIGURATION, TRUE, path))
        return;
    (void)Prefs_StoreAndSave(reinterpret_cast<CONST_STRPTR>(path));
    (void)TearOffStore_Save(reinterpret_cast<CONST_STRPTR>(path));
    // Later plain saves and the save on exit use this path; a cancel has returned before it
    // changes.
    App_Options.settingsPath = path;
}

// Cuts a test-file line at its first blank, tab or line feed.
void cut_line(char *line)
{
    // "abc def" is cut at index 3 to "abc"; a line that starts with a blank becomes empty and is
    // skipped. Without a match the index is that of the existing NUL.
    line[std::strcspn(line, " \t\n")] = '\0';
}

}  // namespace

void App_SetURLHandler(AppURLHandler handler)
{
    g_urlHandler = handler;
}

void App_ServeIpcMessage(const IpcMessage *message)
{
    // Ipc_Serve has already answered the sender, so nothing done here can change the reply.
    open_url(reinterpret_cast<CONST_STRPTR>(message->im_URL.c_str()),
             (message->im_Flags & IPC_FLAG_NEWWINDOW) != 0);
}

void App_ServeReturnID(IPTR id)
{
    // A turn without a menu event also comes through here, with id 0, and takes the default
    // branch.
    switch (LONG(id)) {
    case MAINMENU_ID_FLUSHHISTORY:
        flush_history();
        break;
    case MAINMENU_ID_FLUSHIMAGES:
        flush_images();
        break;
    case MAINMENU_ID_LOADSETTINGS:
        load_settings();
        break;
    case MAINMENU_ID_SAVESETTINGS:
        (void)Prefs_StoreAndSave(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));
        (void)TearOffStore_Save(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));
        Plugin_BroadcastHook(PLUGINHOOK_SAVESETTINGS);
        break;
    case MAINMENU_ID_SAVESETTINGSAS:
        save_settings_as();
        break;
    case LONG(KINDSET_RETURN_ID):
        Kindset_Open();
        break;
    case MAINMENU_ID_COOKIEBROWSER:
        CookieBrowser_Open();
        break;
    case MAINMENU_ID_PASSWORDMANAGER:
        PasswordManager_Open();
        break;
    default:
        // The bookmark commands; ids whose modules (editors, browser
        // windows, plug-ins) are not built yet are ignored, as every
        // unknown id is.
        (void)Bookmarks_MenuCommand(LONG(id));
        break;
    }
}

BOOL App_MainLoopTurn(MainLoopState *state)
{
    if (!App_Object)
        return FALSE;
    // The word passes in the signals the last Wait returned and comes back with those to wait for;
    // 0 means more input is pending, so the turn must not sleep.
    IPTR id = DoMethod(App_Object, MUIM_Application_NewInput, &state->signals);
    // Runs before the quit test, so calls already queued are still made in the last turn.
    MethodQueue_Dispatch();
    if (id == MUIV_Application_ReturnID_Quit) {
        state->quit = TRUE;
        return FALSE;
    }
    App_ServeReturnID(id);
    if (state->signals != 0) {
        const ULONG guiRequests = GUIRequest_SignalMask();
        // A port that is not open adds 0 to the mask. Ctrl-E is tested nowhere below: ending the
        // wait is its whole effect.
        ULONG got = Wait(state->signals | Ipc_SignalMask() | RexxPort_SignalMask() | guiRequests | SIGBREAKF_CTRL_C |
                         SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_F);
        state->signals = got;
        // Reached only after a wake-up, so the 30 seconds are a minimum distance, not a timer.
        if (App_Options.urlTestFile)
            UrlTest_Step();
        // Only noted here: the rest of the turn still serves requests, queued calls and both ports
        // before the loop ends.
        state->quit = (got & SIGBREAKF_CTRL_C) != 0;
        if (got & SIGBREAKF_CTRL_F)
            SetAttrs(App_Object, MUIA_Application_Iconified, FALSE, TAG_DONE);
        if (got & guiRequests)
            GUIRequest_Serve();
    }
    // Takes the calls other tasks queued during the sleep, without leaving them to the next turn.
    MethodQueue_Dispatch();
    // Both ports are served whatever signal came, so turns that skipped the wait do not starve
    // them.
    Ipc_Serve();
    RexxPort_Serve();
    return !state->quit;
}

void App_MainLoop()
{
    MainLoopState state;
    while (App_MainLoopTurn(&state)) {
    }
}

void UrlTest_Reset()
{
    g_lastUrlTest = 0;
}

void UrlTest_Step()
{
    UrlTest_StepAt(Time_Now());
}

void UrlTest_StepAt(int64_t now)
{
    // With the last step at 100, a call at 129 returns and one at 130 goes on.
    if (!App_Options.urlTestFile || now - g_lastUrlTest < URLTEST_INTERVAL)
        return;
    // Set before reading, so the interval counts from this attempt even if no URL is found.
    g_lastUrlTest = now;
    char line[URLTEST_LINE];
    // Tells the first end of file from the second. A step may start mid-file, so the first end
    // only rewinds; a second one in the same step proves that the whole file holds no URL.
    bool rewound = false;
    for (;;) {
        if (!FGets(App_Options.urlTestFile, reinterpret_cast<STRPTR>(line), sizeof line)) {
            // One whole pass from the start without a URL ends test mode.
            if (rewound || Seek(App_Options.urlTestFile, 0, OFFSET_BEGINNING) < 0) {
                Close(App_Options.urlTestFile);
                // Zero stops further steps and keeps App_FreeArgs from closing the file again.
                App_Options.urlTestFile = 0;
                return;
            }
            rewound = true;
            continue;
        }
        cut_line(line);
        // Empty lines and those starting with ';' cost no interval: the same step reads on.
        if (line[0] == '\0' || line[0] == ';')
            continue;
        open_url(reinterpret_cast<CONST_STRPTR>(line), FALSE);
        return;
    }
}

