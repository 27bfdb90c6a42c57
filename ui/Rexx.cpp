// The scripting port's command table and hooks.

#include "ui/Rexx.h"

#include <string>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/Clipboard.h"
#include "core/Prefs.h"
#include "document/LinkAreaClass.h"
#include "document/PageCommands.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/URL.h"
#include "ui/AppClass.h"

namespace {

// Carries out script commands by turning each into a method call on a browser window. A command
// line is matched against RexxCommandTable, whose entry names an argument template and a handler;
// the handler reads its arguments as slots in template order. Most handlers turn WIN into a
// number, send their method through to_window and map the result to a return code with one of the
// small result helpers. The methods do not agree on what success looks like, so the choice of
// helper matters. Rexx_Init opens the port on this table, and Rexx_RunCommand runs a line through
// the same table without the port.
constexpr LONG RC_OK = 0;
constexpr LONG RC_WARN = 5;

// GotoURL flags: reload, record in the navigation history.
constexpr IPTR GOTO_RELOAD = 0x2;
constexpr IPTR GOTO_RECORD = 0x4;

// A /N argument arrives as a pointer to a LONG, or as null when it was omitted. WIN 3 therefore
// gives 3 and no WIN gives 0, the active window.
IPTR window_number(IPTR slot)
{
    return slot ? IPTR(*reinterpret_cast<LONG *>(slot)) : 0;
}

CONST_STRPTR text_of(IPTR slot)
{
    return reinterpret_cast<CONST_STRPTR>(slot);
}

// The extra words are widened to IPTR one by one because DoMethod is variadic: a plain int such as
// the 1 or 0 of a switch could otherwise be passed narrower than the word the method reads.
template <typename... Args>
IPTR to_window(IPTR win, IPTR method, Args... words)
{
    return DoMethod(App_Object, MM_App_ToWindow, win, method, IPTR(words)...);
}

// For methods that answer 0 on success. A missing window keeps its own code, and other nonzero
// results become 5.
LONG by_result(IPTR result)
{
    if (result == 0)
        return RC_OK;
    return result == APP_RC_NOWINDOW ? LONG(APP_RC_NOWINDOW) : RC_WARN;
}

// For methods whose result says nothing about success: only a missing window is reported.
LONG no_window_else_ok(IPTR result)
{
    return result == APP_RC_NOWINDOW ? LONG(APP_RC_NOWINDOW) : RC_OK;
}

// The reverse of by_result: 1 is success and 0 gives 5. A missing window has no case of its own
// here.
LONG one_is_ok(IPTR result)
{
    return result == 1 ? RC_OK : RC_WARN;
}

// Back, forward and a reload in place answer 1 when they acted: that is
// success, as for the other commands, and not a warning.
LONG acted_is_ok(IPTR result)
{
    // The missing window must be tested first, since one_is_ok would not pass its code on.
    return result == APP_RC_NOWINDOW ? LONG(APP_RC_NOWINDOW) : one_is_ok(result);
}

// A URL without a scheme gets "http://" in front.
std::string completed(CONST_STRPTR url)
{
    // url must not be null, as both branches build a string from it. LoadURL tests its slot first,
    // and OpenURL requires the argument with /A.
    return URL_HasScheme(url) ? std::string(url) : "http://" + std::string(url);
}

LONG goto_url(IPTR win, const std::string &url, IPTR flags)
{
    return by_result(to_window(win, MM_Browser_GotoURL, url.c_str(), nullptr, nullptr, flags));
}

// The outcome of the opening is dropped, so the script gets 0 either way.
LONG open_new(const std::string &url, BOOL reload)
{
    (void)Browser_Open("New", url.c_str(), nullptr, nullptr, FALSE, reload);
    return RC_OK;
}

LONG copy_to_clip(IPTR *args)
{
    if (args[0])
        return Clipboard_WriteText(text_of(args[0])) ? RC_OK : RC_WARN;
    // Without URL the active window is asked, and its result becomes the return code unmapped.
    return LONG(to_window(0, MM_Page_CopyURL));
}

LONG full_screen(IPTR *args)
{
    return LONG(to_window(window_number(args[0]), MM_Browser_FullScreen));
}

LONG get_active_window(IPTR *)
{
    IPTR number = DoMethod(App_Object, MM_App_GetActiveWindowNumber);
    // Window number 0 means that none is active; the script then gets 5 and no RESULT is set.
    if (number == 0)
        return RC_WARN;
    Rexx_SetResult(std::to_string(number).c_str());
    return RC_OK;
}

LONG go_backward(IPTR *args)
{
    return acted_is_ok(to_window(window_number(args[0]), MM_Browser_Back));
}

LONG go_forward(IPTR *args)
{
    return acted_is_ok(to_window(window_number(args[0]), MM_Browser_Forward));
}

LONG go_home(IPTR *args)
{
    CONST_STRPTR home = Prefs_GetString(PREF_HOME_URL, "");
    // An unset home page ends the command with 5 before any window is addressed.
    if (!home || !*home)
        return RC_WARN;
    return goto_url(window_number(args[0]), home, GOTO_RECORD);
}

LONG load_background(IPTR *args)
{
    (void)to_window(window_number(args[0]), MM_Page_LoadBackground);
    return RC_OK;
}

LONG load_images(IPTR *args)
{
    return by_result(to_window(window_number(args[0]), MM_Browser_LoadImages));
}

// WIN, URL, NEW, RELOAD, FORCE (accepted, no effect).
LONG load_url(IPTR *args)
{
    IPTR win = window_number(args[0]);
    BOOL reload = args[3] ? TRUE : FALSE;
    // Without a URL the window gets both switches as 1 or 0 and decides itself what to load.
    if (!args[1])
        return acted_is_ok(to_window(win, MM_Page_OpenNewWindow, args[2] ? 1 : 0, reload ? 1 : 0));
    std::string url = completed(text_of(args[1]));
    // NEW takes precedence over WIN: the window number is not used on this path.
    if (args[2])
        return open_new(url, reload);
    // RELOAD gives 0x2 | 0x4 = 0x6, otherwise the flags are 0x4, so the visit is recorded in both
    // cases.
    return goto_url(win, url, reload ? GOTO_RELOAD | GOTO_RECORD : GOTO_RECORD);
}

LONG open_doc_info(IPTR *args)
{
    return one_is_ok(to_window(window_number(args[0]), MM_Page_Info, text_of(args[1])));
}

LONG open_source_view(IPTR *args)
{
    return one_is_ok(to_window(window_number(args[0]), MM_Page_ViewSource));
}

// This command has no WIN, so it uses the active window, and it asks for a reload on both paths.
LONG open_url(IPTR *args)
{
    std::string url = completed(text_of(args[0]));
    if (args[1])
        return open_new(url, TRUE);
    return goto_url(0, url, GOTO_RELOAD | GOTO_RECORD);
}

LONG print(IPTR *)
{
    return RC_OK;
}

LONG save_background(IPTR *)
{
    return RC_WARN;
}

LONG save_url(IPTR *args)
{
    return one_is_ok(
        to_window(window_number(args[0]), MM_Page_Download, text_of(args[1]), text_of(args[2]), args[3] ? 1 : 0));
}

LONG screen_to_back(IPTR *args)
{
    return no_window_else_ok(to_window(window_number(args[0]), MM_Window_ScreenToBack));
}

LONG screen_to_front(IPTR *args)
{
    return no_window_else_ok(to_window(window_number(args[0]), MM_Window_ScreenToFront));
}

LONG stop(IPTR *args)
{
    return no_window_else_ok(to_window(window_number(args[0]), MM_Browser_Stop));
}

}  // namespace

// The number in each record is the count of template items, hence of slots the handler may index:
// LoadURL has five, args[0] to args[4]. NEW=NEWWIN is one item with two spellings. Changing a
// template's order means changing the indexes in its handler.
const RexxCommand RexxCommandTable[] = {
    {"CopyToClip", "URL/K", 1, copy_to_clip, {}},
    {"FullScreen", "WIN/N/K", 1, full_screen, {}},
    {"GetActiveWindow", "", 0, get_active_window, {}},
    {"GoBackward", "WIN/N/K", 1, go_backward, {}},
    {"GoForward", "WIN/N/K", 1, go_forward, {}},
    {"GoHome", "WIN/N/K", 1, go_home, {}},
    {"LoadBackground", "WIN/N/K", 1, load_background, {}},
    {"LoadImages", "WIN/N/K", 1, load_images, {}},
    {"LoadURL", "WIN/N/K,URL/K,NEW=NEWWIN/S,RELOAD/S,FORCE/S", 5, load_url, {}},
    {"OpenDocInfo", "WIN/N/K,URL/K", 2, open_doc_info, {}},
    {"OpenSourceView", "WIN/N/K", 1, open_source_view, {}},
    {"OpenURL", "URL/A,NEW=NEWWIN/S", 2, open_url, {}},
    {"Print", "WIN/N/K,NOBACKGROUND/S,TEXT/S,ASK/S", 4, print, {}},
    {"SaveBackground", "WIN/N/K,NAME/K,ASK/S", 3, save_background, {}},
    {"SaveURL", "WIN/N/K,URL/K,NAME/K,ASK/S", 4, save_url, {}},
    {"ScreenToBack", "WIN/N/K", 1, screen_to_back, {}},
    {"ScreenToFront", "WIN/N/K", 1, screen_to_front, {}},
    {"Stop", "WIN/N/K", 1, stop, {}},
    {nullptr, nullptr, 0, nullptr, {}},
};

BOOL Rexx_Init()
{
    return RexxPort_Open(REXX_BASE_NAME, RexxCommandTable);
}

void Rexx_Exit()
{
    RexxPort_Close();
}

void Rexx_SetResult(CONST_STRPTR text)
{
    RexxPort_SetResult(text);
}

LONG Rexx_RunCommand(CONST_STRPTR line, std::string *result)
{
    return RexxPort_Dispatch(RexxCommandTable, line, result);
}
