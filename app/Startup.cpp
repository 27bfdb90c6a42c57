// Start-up and shut-down of the program's modules, and the program's entry.

#include "app/Startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/IPCPort.h"
#include "app/MainLoop.h"
#include "browser/BrowserClass.h"
#include "document/PageCommands.h"
#include "browser/BrowserFrames.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Locale.h"
#include "core/MethodQueue.h"
#include "core/NList.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsHooks.h"
#include "core/ProgDir.h"
#include "core/System.h"
#include "core/Timer.h"
#include "core/Toolkit.h"
#include "browser/PageViewClass.h"
#include "browser/PageVirtgroupClass.h"
#include "document/BreakClass.h"
#include "document/DivClass.h"
#include "document/EmbedClass.h"
#include "document/FillerClass.h"
#include "document/Font.h"
#include "document/ImageBuffer.h"
#include "document/HTMLParse.h"
#include "document/ImgDec.h"
#include "document/LayoutGroupClass.h"
#include "document/LayoutPlaceholderClass.h"
#include "document/LinkAreaClass.h"
#include "document/ImageClass.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/ListMarkerClass.h"
#include "document/PluginCallbackTable.h"
#include "document/FormFactory.h"
#include "document/RuleClass.h"
#include "document/FrameDividerClass.h"
#include "document/FramesetClass.h"
#include "document/TableClass.h"
#include "include/PrefIds.h"
#include "net/Auth.h"
#include "net/AuthCache.h"
#include "net/CachePruner.h"
#include "net/Cookies.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "net/Ftp.h"
#include "net/Http.h"
#include "net/NetServer.h"
#include "net/SessionURLs.h"
#include "net/URL.h"
#include "net/URLHistory.h"
#include "platform/display/Display.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/ReadArgs.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "ui/AppClass.h"
#include "ui/AuthWindowClass.h"
#include "ui/BevelBoxClass.h"
#include "ui/Bookmarks.h"
#include "ui/BrowserWindow.h"
#include "ui/BrushCache.h"
#include "ui/CachePrunerWindowClass.h"
#include "ui/ClockClass.h"
#include "ui/ContextMenu.h"
#include "ui/CookieBrowserClass.h"
#include "ui/CookieWindowClass.h"
#include "ui/DropStringClass.h"
#include "ui/DownloadWindowClass.h"
#include "ui/ErrorWindowClass.h"
#include "ui/FastlinkBarClass.h"
#include "ui/FindWindowClass.h"
#include "ui/FontSampleClass.h"
#include "ui/FastlinkButtonClass.h"
#include "ui/FixedSizeGroupClass.h"
#include "ui/FormConfirm.h"
#include "ui/JSErrorWindow.h"
#include "ui/LinkHandOff.h"
#include "ui/MailWindowClass.h"
#include "ui/MainMenuTable.h"
#include "ui/MimeEditor.h"
#include "ui/NetLampsClass.h"
#include "ui/NetStatusWindowClass.h"
#include "ui/PageInfoWindowClass.h"
#include "ui/PasswordManagerClass.h"
#include "ui/QueuedRequesterClass.h"
#include "ui/PluginsWindowClass.h"
#include "ui/PrefsMenu.h"
#include "ui/PrefsWindowClass.h"
#include "ui/PrintWindowClass.h"
#include "ui/SSLErrorWindowClass.h"
#include "ui/SourceViewWindowClass.h"
#include "ui/SplashWindowClass.h"
#include "ui/TearOffStore.h"
#include "ui/TextLabelClass.h"
#include "ui/ToolbarButtonClass.h"
#include "ui/TransferAnimClass.h"
#include "ui/TransferGaugeClass.h"
#include "ui/URLStringClass.h"
#include "ui/WindowList.h"
#include "ui/Action.h"
#include "ui/Rexx.h"

AppOptions App_Options;
BOOL App_StartupComplete = FALSE;
Object *App_NotifyObject = nullptr;
Object *App_SplashWindow = nullptr;
BOOL App_HandedOver = FALSE;

namespace {

struct StartupStep {
    const char *name;
    BOOL (*run)();
    bool stops;  // a failure ends start-up
};

BOOL step_toolkit() { return Toolkit_Open(); }
BOOL step_session_urls() { return SessionURLs_Init(); }
BOOL step_pruner_lock() { CachePruner_InitLock(); return TRUE; }
BOOL step_cookies_init() { Cookies_Init(); return TRUE; }
BOOL step_window_list() { WindowList_Init(); return TRUE; }
BOOL step_image_buffer() { return ImageBuffer_Init(); }
BOOL step_timer() { return Timer_Open(); }
BOOL step_prefs() { return Prefs_Init() != nullptr; }
BOOL step_program_name() { Toolkit_SetProgramName(); return TRUE; }
BOOL step_dns() { return Dns_Init(); }
BOOL step_method_queue() { return MethodQueue_Init() != nullptr; }
BOOL step_defaults() { return Prefs_InitDefaults(); }
BOOL step_disk_cache()
{
    // The settings file read later goes through these to the cache index.
    PrefsHooks hooks = Prefs_Hooks();
    hooks.diskCacheReadIndex = [] { (void)DiskCache_ReadIndex(); };
    hooks.diskCacheWriteSizeComment = [] { (void)DiskCache_WriteSizeComment(); };
    hooks.imageDecoderSetOptions = [] { (void)ImgDec_SetOptions(); };
    Prefs_SetHooks(&hooks);
    return DiskCache_CreatePool();
}
BOOL step_mui()
{
    if (!App_OpenMUI())
        return FALSE;
    GUI_SetFileRequester(GUI_AslFileRequester);
    return TRUE;
}
BOOL step_image_gfx() { ImageBuffer_OpenGfx(); return TRUE; }
BOOL step_auth() { return Auth_Init() != 0; }
BOOL step_progdir() { ProgDir_Init(); return TRUE; }
BOOL step_net_server()
{
    Http_Init();  // the HTTP client is the server's machine for http and https
    Ftp_Init();   // and the FTP client for ftp without a proxy
    return NetServer_Start();
}
BOOL step_locale() { return Locale_Open(); }
BOOL step_rexx() { return Rexx_Init(); }
BOOL step_ipc()
{
    Ipc_SetHandler(App_ServeIpcMessage);
    return Ipc_Open();
}
BOOL step_nlist() { NList_Detect(); return TRUE; }
BOOL step_args() { return App_ParseArgs(&App_Options); }
BOOL step_app_class() { return App_CreateClass(); }
BOOL step_pruner_window_class() { return CachePrunerWindowClass_Create(); }
BOOL step_prefs_window() { return PrefsWindow_Install(); }
BOOL step_script_classes() { return JS_Init(); }
BOOL step_font_cache() { Font_InitCache(); return TRUE; }
// The page view holds a filler first, like the layout groups.
BOOL step_layout_classes()
{
    if (!LayoutGroupClass_Create() || !FillerClass_Create() || !PageViewClass_Create() ||
        !PageVirtgroupClass_Create() || !TableClass_Create() || !FramesetClass_Create() || !FrameDividerClass_Create())
        return FALSE;
    HTMLParse_SetFactory(HTMLFACTORY_TABLE, Table_New);
    // Frames come with the browser objects, whose layer installs the FRAME factory.
    HTMLParse_SetFactory(HTMLFACTORY_FRAMESET, Frameset_New);
    return TRUE;
}
// A DIV is a break with a script class name, so breaks come first.
BOOL step_element_classes()
{
    if (!RuleClass_Create() || !LinkAreaClass_Create() || !LayoutPlaceholderClass_Create() || !BreakClass_Create() ||
        !DivClass_Create() || !ListMarkerClass_Create())
        return FALSE;
    HTMLParse_SetFactory(HTMLFACTORY_LISTMARKER, ListMarker_New);
    // Images and client-side maps.
    if (!Image_CreateClass() || !ImageMap_CreateClass() || !ImageMapArea_CreateClass())
        return FALSE;
    HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
    HTMLParse_SetFactory(HTMLFACTORY_MAP, ImageMap_New);
    HTMLParse_SetFactory(HTMLFACTORY_AREA, ImageMapArea_New);
    // EMBED elements host the page plug-ins' objects.
    if (!Embed_CreateClass())
        return FALSE;
    HTMLParse_SetFactory(HTMLFACTORY_EMBED, Embed_New);
    // The form classes, after the layout group their BUTTON container extends.
    if (!Form_CreateClasses())
        return FALSE;
    Form_InstallFactories();
    return TRUE;
}
BOOL step_window_classes()
{
    return ErrorWindow_Install() && AuthWindow_Install() && CookieWindow_Install() && SSLErrorWindow_Install() &&
           JSErrorWindow_Install() && MailWindow_CreateClass() && FastlinkButton_CreateClass() &&
           FastlinkBar_CreateClass() &&
           (LinkHandOff_Install(), FormConfirm_Install(), ContextMenu_Install(), Bookmarks_Install(), TRUE) &&
           PageInfoWindow_Install() && SourceViewWindow_Install() && CookieBrowser_Install() &&
           PasswordManager_Install();
}
// The plug-ins window's classes; the application opens it through its maker.
BOOL step_plugins_window() { return PluginsWindow_Install(); }
// The browser window's parts; the lamps become the network server's lamp
// display.
BOOL step_window_parts()
{
    return TransferGauge_CreateClass() && TransferAnim_CreateClass() && NetLamps_CreateClass() &&
           URLString_CreateClass() && TextLabel_CreateClass() && Clock_CreateClass() &&
           FixedSizeGroup_CreateClass() && ToolbarButton_CreateClass();
}
// The dialogs opened from the menu or by other windows' questions (the
// status window's rows use the text labels).
BOOL step_dialog_classes()
{
    if (!NetStatusWindow_CreateClass() || !QueuedRequester_CreateClass() || !FindWindow_CreateClass() ||
        !PrintWindow_CreateClass() || !DropString_CreateClass() || !BevelBox_CreateClass() ||
        !FontSample_CreateClass() || !DownloadWindow_CreateClass())
        return FALSE;
    Download_Install();  // documents not shown, saved links and the page commands' downloads
    return TRUE;
}
BOOL step_brush_cache() { BrushCache_Init(); return TRUE; }
BOOL step_tearoff_store() { return TearOffStore_Create(App_Options.settingsPath.c_str()); }
// The browser objects reach the window registry and the application's
// active objects through these; the window code adds its own later.
Object *find_window_by_name(CONST_STRPTR name) { return WindowList_FindByName(name, 0); }
void register_browser_window(Object *browser, Object *window)
{
    if (ULONG number = WindowList_FreeNumber())
        (void)WindowList_Add(browser, window, "", number, TRUE);
}
// "Open in new window" of a page or link: an unnamed window of its own.
void open_page_window(CONST_STRPTR url, CONST_STRPTR referrer, LONG reload)
{
    (void)Browser_Open("", url, referrer, nullptr, FALSE, reload ? TRUE : FALSE);
}
BOOL step_browser_class()
{
    BrowserHooks hooks = *Browser_Hooks();  // the link hand-off is in already
    hooks.findWindowByName = find_window_by_name;
    hooks.retitle = WindowList_Retitle;
    hooks.activated = App_SetActiveBrowser;
    hooks.forget = App_ForgetBrowser;
    hooks.registerWindow = register_browser_window;
    Browser_SetHooks(&hooks);
    if (!BrowserClass_Create())
        return FALSE;
    HTMLParse_SetFactory(HTMLFACTORY_FRAME, Browser_NewFrame);
    PageCommandHooks pageHooks = *PageCommands_GetHooks();  // others add theirs beside it
    pageHooks.openWindow = open_page_window;
    PageCommands_SetHooks(&pageHooks);
    return TRUE;
}
// The browser objects build their windows through the window code.
BOOL step_browser_window() { return BrowserWindow_Install(); }
// Made closed now, so the first entry of the error log can open it.
BOOL step_error_window() { (void)ErrorWindow_Prepare(); return TRUE; }
BOOL step_setup() { return App_Setup(); }
// One step more on the splash window, when there is one.
void splash_status(ULONG number)
{
    if (App_SplashWindow)
        DoMethod(App_SplashWindow, MM_Splash_Status, CatalogStrings[number]);
}
BOOL step_cookies_load() { splash_status(MSG_LOADING_COOKIES); (void)Cookies_Load(); return TRUE; }
BOOL step_auth_load() { splash_status(MSG_LOADING_AUTHENTICATIONS); (void)AuthCache_Load(); return TRUE; }
BOOL step_detect_os() { System_DetectOS(); return TRUE; }
BOOL step_history_load() { splash_status(MSG_LOADING_HISTORY); (void)URLHistory_Load(); return TRUE; }
BOOL step_imgdec_load() { splash_status(MSG_LOADING_IMAGE_DECODER); return ImgDec_Load(); }
BOOL step_imgdec_init() { return ImgDec_Init(); }
BOOL step_pruner_check() { splash_status(MSG_CHECKING_CACHE); (void)CachePruner_StartupCheck(); return TRUE; }
BOOL step_kindset_check() { Kindset_Check(); return TRUE; }
// Last: the page plug-ins, with the callback table's network entries.
BOOL step_plugins()
{
    PluginCallbackTable_Install();
    Plugin_LoadAll();
    return TRUE;
}

// The order of start-up. Modules that are not built yet have no row; each
// takes its place in this order when it arrives.
constexpr StartupStep STEPS[] = {
    {"Toolkit_Open", step_toolkit, true},
    {"SessionURLs_Init", step_session_urls, false},
    {"Font_InitCache", step_font_cache, false},
    {"CachePruner_InitLock", step_pruner_lock, false},
    {"Cookies_Init", step_cookies_init, false},
    {"WindowList_Init", step_window_list, false},
    {"BrushCache_Init", step_brush_cache, false},
    {"ImageBuffer_Init", step_image_buffer, true},
    {"Timer_Open", step_timer, true},
    {"Prefs_Init", step_prefs, true},
    {"Toolkit_SetProgramName", step_program_name, false},
    {"Dns_Init", step_dns, false},
    {"MethodQueue_Init", step_method_queue, true},
    {"Prefs_InitDefaults", step_defaults, false},
    {"Rexx_Init", step_rexx, true},
    {"ImageBuffer_OpenGfx", step_image_gfx, false},
    {"DiskCache_CreatePool", step_disk_cache, true},
    {"App_OpenMUI", step_mui, true},
    {"Auth_Init", step_auth, true},
    {"ProgDir_Init", step_progdir, false},
    {"NetServer_Start", step_net_server, true},
    {"Locale_Open", step_locale, true},
    {"Ipc_Open", step_ipc, false},
    {"App_CheckMUIClasses", App_CheckMUIClasses, true},
    {"NList_Detect", step_nlist, false},
    {"App_ParseArgs", step_args, true},
    {"App_CreateClass", step_app_class, true},
    {"CachePrunerWindowClass_Create", step_pruner_window_class, true},
    {"JS_Init", step_script_classes, true},
    {"ErrorWindow_Install", step_window_classes, true},
    {"PluginsWindow_Install", step_plugins_window, true},
    {"PrefsWindow_Install", step_prefs_window, true},
    {"TransferGauge_CreateClass", step_window_parts, true},
    {"NetStatusWindow_CreateClass", step_dialog_classes, true},
    {"TearOffStore_Create", step_tearoff_store, true},
    {"LayoutGroupClass_Create", step_layout_classes, true},
    {"RuleClass_Create", step_element_classes, true},
    {"BrowserClass_Create", step_browser_class, true},
    {"BrowserWindow_Install", step_browser_window, true},
    {"App_Setup", step_setup, true},
    {"ErrorWindow_Prepare", step_error_window, false},
    {"Cookies_Load", step_cookies_load, false},
    {"AuthCache_Load", step_auth_load, false},
    {"System_DetectOS", step_detect_os, false},
    {"ImgDec_Load", step_imgdec_load, true},
    {"Kindset_Check", step_kindset_check, false},
    {"URLHistory_Load", step_history_load, false},
    {"ImgDec_Init", step_imgdec_init, true},
    {"CachePruner_StartupCheck", step_pruner_check, false},
    {"Plugin_LoadAll", step_plugins, false},
};
constexpr ULONG STEP_COUNT = sizeof STEPS / sizeof STEPS[0];

LONG g_faultStep = -1;
std::vector<std::string> g_trace;
bool g_muiOpen = false;

// The outside classes the program needs, with their minimum versions.
constexpr RequiredMUIClass RequiredMUIClasses[] = {
    {"Inkline.mcc", 28, 0},      {"Inklinescroll.mcc", 28, 0}, {"SpeedBar.mcc", 11, 5},
    {"SpeedButton.mcc", 11, 0},  {"TearOffPanel.mcc", 13, 5},  {"TearOffBay.mcc", 13, 5},
    {"Popplaceholder.mcc", 14, 5},
};

// The outside classes handed to the toolkit as the application's used
// classes.
const char *const UsedClassesList[] = {"Listtree.mcc", "Inkline.mcc",  "CManager.mcc",  "Busy.mcc",       "TearOff.mcc",
                                       "SpeedBar.mcc", "Pophotkey.mcc", "TearOff.mcp", "NListviews.mcc", nullptr};

// One catalog text used as a format (catalog texts keep the built-in
// conversions, so the arguments always fit).
template <typename... Args>
std::string format_text(ULONG number, Args... args)
{
    const char *format = reinterpret_cast<const char *>(CatalogStrings[number]);
    int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(size_t(length));
    return text;
}

bool needs_escape(unsigned char c)
{
    return c <= 0x20 || c == '%' || c == '#' || c == '?' || c == 0x7F;
}

std::string program_path()
{
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || size_t(length) >= path.size())
        return std::string();
    path.resize(size_t(length));
    return path;
}

}  // namespace

void App_SetStartupFault(LONG step)
{
    g_faultStep = step;
}

ULONG App_StartupStepCount()
{
    return STEP_COUNT;
}

const char *App_StartupStepName(ULONG step)
{
    return step < STEP_COUNT ? STEPS[step].name : nullptr;
}

BOOL App_StartupStepStops(ULONG step)
{
    return step < STEP_COUNT && STEPS[step].stops;
}

const std::vector<std::string> &App_StartupTrace()
{
    return g_trace;
}

BOOL App_Init()
{
    g_trace.clear();
    for (ULONG i = 0; i < STEP_COUNT; ++i) {
        const StartupStep &step = STEPS[i];
        BOOL ok = FALSE;
        if (LONG(i) != g_faultStep) {
            g_trace.push_back(step.name);
            ok = step.run();
        }
        if (!ok && step.stops)
            return FALSE;
    }
    return TRUE;
}

void App_Cleanup()
{
    // 1. From here on, calls queued by other tasks are dropped.
    MethodQueue_Exit();
    WindowList_CloseAll();
    // The closed windows' browser objects are script objects nothing holds
    // now: they go while their classes and hooks are still there.
    (void)JSGC_Collect();
    // 2. Data kept across runs. The history is written only after a
    // complete start, so a failed start never replaces it with nothing.
    if (App_StartupComplete)
        (void)URLHistory_Save();
    URLHistory_Free();
    (void)AuthCache_Save();
    (void)Cookies_Save();
    Cookies_Free();
    // 3. The application object with its windows and menus, then the image
    // decoder, whose notifications went to objects of those windows.
    App_DeleteApplication();
    App_SplashWindow = nullptr;  // it went with the application
    ImgDec_Close();
    // 4. Classes, in the reverse order of their creation, and the arguments.
    HTMLParse_SetFactory(HTMLFACTORY_FRAME, nullptr);
    BrowserClass_Delete();
    Browser_SetHooks(nullptr);
    PageCommands_SetHooks(nullptr);
    for (HTMLFactory family : {HTMLFACTORY_FORM, HTMLFACTORY_INPUT, HTMLFACTORY_BUTTON, HTMLFACTORY_SELECT,
                               HTMLFACTORY_TEXTAREA, HTMLFACTORY_ISINDEX})
        HTMLParse_SetFactory(family, nullptr);
    FormConfirm_Uninstall();
    Form_DeleteClasses();
    HTMLParse_SetFactory(HTMLFACTORY_EMBED, nullptr);
    Embed_DeleteClass();
    HTMLParse_SetFactory(HTMLFACTORY_AREA, nullptr);
    HTMLParse_SetFactory(HTMLFACTORY_MAP, nullptr);
    HTMLParse_SetFactory(HTMLFACTORY_IMAGE, nullptr);
    ImageMapArea_DeleteClass();
    ImageMap_DeleteClass();
    Image_DeleteClass();
    HTMLParse_SetFactory(HTMLFACTORY_LISTMARKER, nullptr);
    ListMarkerClass_Delete();
    DivClass_Delete();
    BreakClass_Delete();
    LayoutPlaceholderClass_Delete();
    LinkAreaClass_Delete();
    RuleClass_Delete();
    HTMLParse_SetFactory(HTMLFACTORY_FRAMESET, nullptr);
    HTMLParse_SetFactory(HTMLFACTORY_TABLE, nullptr);
    FrameDividerClass_Delete();
    FramesetClass_Delete();
    TableClass_Delete();
    PageVirtgroupClass_Delete();
    PageViewClass_Delete();
    FillerClass_Delete();
    LayoutGroupClass_Delete();
    TearOffStore_Dispose();
    BrushCache_Free();
    SplashWindow_DeleteClass();
    Download_Uninstall();
    DownloadWindow_DeleteClass();
    FontSample_DeleteClass();
    BevelBox_DeleteClass();
    DropString_DeleteClass();
    PrintWindow_DeleteClass();
    FindWindow_DeleteClass();
    QueuedRequester_DeleteClass();
    NetStatusWindow_DeleteClass();
    ToolbarButton_DeleteClass();
    FixedSizeGroup_DeleteClass();
    Clock_DeleteClass();
    TextLabel_DeleteClass();
    URLString_DeleteClass();
    NetLamps_DeleteClass();
    TransferAnim_DeleteClass();
    TransferGauge_DeleteClass();
    FastlinkBar_DeleteClass();
    FastlinkButton_DeleteClass();
    PasswordManager_DeleteClass();
    CookieBrowser_DeleteClass();
    SourceViewWindow_DeleteClass();
    PageInfoWindow_DeleteClass();
    MailWindow_DeleteClass();
    PrefsWindow_Uninstall();
    PluginsWindow_Uninstall();
    JSErrorWindow_Uninstall();
    SSLErrorWindow_Uninstall();
    CookieWindow_Uninstall();
    AuthWindow_Uninstall();
    ErrorWindow_DeleteClass();
    JS_Cleanup();
    CachePrunerWindowClass_Delete();
    App_DeleteClass();
    App_FreeArgs(&App_Options);
    // 5. Modules. The network side stops before the catalog closes, since
    // its tasks format catalog texts. The plug-ins go first: nothing of
    // theirs is shown any more.
    Plugin_UnloadAll();
    ImageBuffer_Exit();
    SessionURLs_Free();
    Action_Exit();
    Ipc_Close();
    NetServer_Stop();
    Http_Cleanup();
    // Stops a running pruner; the index is written only after a complete
    // start.
    DiskCache_Shutdown();
    DiskCache_DeletePool();
    Locale_Close();
    Auth_Cleanup();
    ProgDir_Exit();
    Font_CloseAll();
    GUI_SetFileRequester(nullptr);
    ImageBuffer_CloseGfx();
    App_CloseMUI();
    Rexx_Exit();
    Prefs_Cleanup();
    Dns_Cleanup();
    Timer_Close();
    Toolkit_Close();
}

int App_Main(int argc, char **argv)
{
    (void)Exec_Init(reinterpret_cast<CONST_STRPTR>("Trevane"));
    (void)Exec_InstallBreakHandler();
    Dos_SetCommandLine(argc, argv);
    if (!App_Init()) {
        App_Cleanup();
        return App_HandedOver ? APP_EXIT_OK : APP_EXIT_FAILED;
    }
    App_StartupComplete = TRUE;
    DiskCache_SetStartupComplete(TRUE);
    // The page plug-ins are the last to load.
    splash_status(MSG_LOADING_PLUGINS);
    splash_status(MSG_DONE_STARTING_UP);
    App_OpenFirstWindows();
    if (App_SplashWindow) {
        SetAttrs(App_SplashWindow, MUIA_Window_Open, FALSE, TAG_DONE);
        DoMethod(App_Object, OM_REMMEMBER, App_SplashWindow);
        MUI_DisposeObject(App_SplashWindow);
        App_SplashWindow = nullptr;
    }
    App_MainLoop();
    App_Cleanup();
    return APP_EXIT_OK;
}

void App_OpenFirstWindows()
{
    if (!App_Options.startURLs.empty()) {
        for (const std::string &url : App_Options.startURLs)
            (void)Browser_Open("New", url.c_str(), nullptr, nullptr, FALSE, FALSE);
        return;
    }
    CONST_STRPTR home = Prefs_GetInt(PREF_GENERAL_LOADHOMEONSTART, 1) ? Prefs_GetString(PREF_HOME_URL, "") : "";
    (void)Browser_Open("New", home ? home : "", nullptr, nullptr, FALSE, FALSE);
}

BOOL App_OpenMUI()
{
    // The toolkit's classes are built in; what it needs is the window
    // system, which the support library's session normally opened already.
    if (g_muiOpen || Display_IsOpen())
        return TRUE;
    if (!Intuition_Open(DisplayBackendKind::Auto)) {
        std::fprintf(stderr, "%s: the display could not be opened\n", APP_FAULT_HEADER);
        return FALSE;
    }
    g_muiOpen = true;
    return TRUE;
}

void App_CloseMUI()
{
    if (!g_muiOpen)
        return;
    Intuition_Close();
    g_muiOpen = false;
}

std::string App_MUIClassReport(const RequiredMUIClass *rows, ULONG count, BOOL *allGood)
{
    if (!rows) {
        rows = RequiredMUIClasses;
        count = sizeof RequiredMUIClasses / sizeof RequiredMUIClasses[0];
    }
    std::string report = reinterpret_cast<const char *>(CatalogStrings[MSG_SOME_OF_THE_REQUIRED]);
    bool good = true;
    for (ULONG i = 0; i < count; ++i) {
        const RequiredMUIClass &row = rows[i];
        std::string installed = "-";
        ULONG state = MSG_MISSING;
        if (Object *probe = MUI_NewObject(reinterpret_cast<CONST_STRPTR>(row.name), TAG_DONE)) {
            IPTR version = 0;
            IPTR revision = 0;
            GetAttr(MUIA_Version, probe, &version);
            GetAttr(MUIA_Revision, probe, &revision);
            MUI_DisposeObject(probe);
            installed = std::to_string(version) + "." + std::to_string(revision);
            bool old = version < row.version || (version == row.version && revision < row.revision);
            state = old ? MSG_OLD_UPGRADE_OR_REBOOT : MSG_OK_581;
        }
        if (state != MSG_OK_581)
            good = false;
        report += format_text(MSG_REQUIRED_V_INSTALLED, row.name, unsigned(row.version), unsigned(row.revision),
                              installed.c_str());
        report += ": ";
        report += reinterpret_cast<const char *>(CatalogStrings[state]);
    }
    *allGood = good ? TRUE : FALSE;
    return report;
}

BOOL App_CheckMUIClasses()
{
    BOOL good = FALSE;
    std::string report = App_MUIClassReport(nullptr, 0, &good);
    if (good)
        return TRUE;
    (void)MUI_Request(nullptr, nullptr, 0, CatalogStrings[MSG_AN_ERROR_OCCURED], CatalogStrings[MSG_CANCEL], "%s",
                      report.c_str());
    return FALSE;
}

std::string App_URLFromArgument(const std::string &argument)
{
    CONST_STRPTR name = reinterpret_cast<CONST_STRPTR>(argument.c_str());
    if (BPTR lock = Lock(name, SHARED_LOCK)) {
        std::string path(4096, '\0');
        BOOL named = NameFromLock(lock, reinterpret_cast<STRPTR>(path.data()), LONG(path.size()));
        UnLock(lock);
        if (named) {
            path.resize(std::strlen(path.c_str()));
            std::string url = "file://";
            static const char HEX[] = "0123456789ABCDEF";
            for (unsigned char c : path) {
                if (needs_escape(c)) {
                    url += '%';
                    url += HEX[c >> 4];
                    url += HEX[c & 15];
                } else {
                    url += char(c);
                }
            }
            return url;
        }
    }
    if (URL_HasScheme(name))
        return argument;
    return "http://" + argument;
}

BOOL App_ParseArgs(AppOptions *options)
{
    App_FreeArgs(options);
    *options = AppOptions();
    enum { ARG_ICONIFIED, ARG_URL, ARG_MIMETYPE, ARG_CONFIG, ARG_NOSPLASHWIN, ARG_URLTESTFILE, ARG_COUNT };
    IPTR array[ARG_COUNT] = {};
    options->args = ReadArgs(reinterpret_cast<CONST_STRPTR>(APP_TEMPLATE), array, nullptr);
    if (!options->args) {
        (void)PrintFault(IoErr(), reinterpret_cast<CONST_STRPTR>(APP_FAULT_HEADER));
        return FALSE;
    }
    if (array[ARG_CONFIG])
        options->settingsPath = reinterpret_cast<const char *>(array[ARG_CONFIG]);
    if (auto urls = reinterpret_cast<STRPTR *>(array[ARG_URL]))
        for (; *urls; ++urls)
            options->startURLs.push_back(App_URLFromArgument(reinterpret_cast<const char *>(*urls)));
    if (array[ARG_URLTESTFILE])
        options->urlTestFile = Open(reinterpret_cast<CONST_STRPTR>(array[ARG_URLTESTFILE]), MODE_OLDFILE);
    options->showSplash = array[ARG_NOSPLASHWIN] ? FALSE : TRUE;
    options->startIconified = array[ARG_ICONIFIED] ? TRUE : FALSE;
    // MIMETYPE is accepted and not used. The current directory stays as it
    // is: paths are made absolute where they are used.
    options->programPath = program_path();
    return TRUE;
}

void App_FreeArgs(AppOptions *options)
{
    FreeArgs(options->args);
    options->args = nullptr;
    if (options->urlTestFile) {
        Close(options->urlTestFile);
        options->urlTestFile = 0;
    }
}

BOOL App_CreateApplication()
{
    Menu_Localize();
    App_MenuStrip = MUI_MakeMenustrip(MainMenuTable);
    MUI_CustomClass *appClass = App_GetClass();
    if (appClass)
        App_Object = NewObject(
            appClass->mcc_Class, nullptr, MUIA_Application_Title, "Trevane PPC", MUIA_Application_Version,
            "$VER: Trevane PPC-BETA 3.3.123 (2.4.2002)", MUIA_Application_Copyright, "Trevane developers",
            MUIA_Application_Author, "Trevane developers", MUIA_Application_UsedClasses, UsedClassesList,
            MUIA_Application_Description,
            CatalogStrings[MSG_THE_LEADING_AMIGA_WWW], MUIA_Application_Base, "TREVANE", MUIA_Application_HelpFile,
            CatalogStrings[MSG_TREVANE_GUIDE], MUIA_Application_SingleTask, TRUE, MUIA_Application_Menustrip,
            App_MenuStrip, MUIA_Application_Iconified, App_Options.startIconified, TAG_DONE);
    if (!App_Object) {
        LONG code = appClass ? MUI_Error() : MUIE_OutOfMemory;
        // The application disposes of the strip handed to it, also when
        // it fails; only a strip never handed over is ours to free.
        if (!appClass && App_MenuStrip)
            MUI_DisposeObject(App_MenuStrip);
        App_MenuStrip = nullptr;
        // Another instance runs (and was told to open a window): end quietly.
        if (code == MUIE_OK || code == MUIE_SingleTask) {
            App_HandedOver = TRUE;
            return FALSE;
        }
        std::string text = format_text(MSG_INTERNAL_ERROR_FAILED_TO, int(code));
        (void)MUI_Request(nullptr, nullptr, 0, reinterpret_cast<CONST_STRPTR>("Trevane PPC"), CatalogStrings[MSG_CANCEL],
                          "%s", text.c_str());
        return FALSE;
    }
    App_NotifyObject = MUI_NewObject(reinterpret_cast<CONST_STRPTR>("Notify.mui"), TAG_DONE);
    (void)DoMethod(App_Object, MUIM_Notify, MUIA_Application_DoubleStart, IPTR(TRUE), MUIV_Notify_Self, 1,
                   MM_App_NewWindow);
    if (App_MenuStrip && App_NotifyObject) {
        (void)MainMenu_Connect(App_Object, App_MenuStrip, App_NotifyObject);
        MainMenu_InstallPrefsHooks();
    }
    return TRUE;
}

void App_DeleteApplication()
{
    if (!App_Object)
        return;
    Bookmarks_Exit();
    if (Prefs_GetInt(PREF_GENERAL_SAVEONEXIT, 1) != 0) {
        (void)Prefs_StoreAndSave(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));
        (void)TearOffStore_Save(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));
    }
    MainMenu_RemovePrefsHooks();
    MUI_DisposeObject(App_Object);
    App_Object = nullptr;
    Bookmarks_Forget();  // the window went with the application
    App_MenuStrip = nullptr;
    if (App_NotifyObject) {
        MUI_DisposeObject(App_NotifyObject);
        App_NotifyObject = nullptr;
    }
}

BOOL App_Setup()
{
    if (!App_CreateApplication())
        return FALSE;
    // Start-up's progress, in a window that never takes the keyboard.
    if (App_Options.showSplash && SplashWindow_CreateClass()) {
        App_SplashWindow = NewObject(SplashWindow_GetClass()->mcc_Class, nullptr, TAG_DONE);
        if (App_SplashWindow) {
            DoMethod(App_Object, OM_ADDMEMBER, App_SplashWindow);
            SetAttrs(App_SplashWindow, MUIA_Window_Open, TRUE, TAG_DONE);
        }
    }
    (void)Prefs_LoadAndApply(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));
    return TRUE;
}
