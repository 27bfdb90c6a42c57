// The browser window: its construction from the settings, and the toolbar,
// logo button and fastlinks bar that are rebuilt after settings changes.

#include "ui/BrowserWindow.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "browser/BrowserData.h"
#include "browser/HistoryListClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "platform/base/TagItem.h"
#include "platform/display/Display.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/SpeedBarClass.h"
#include "ui/AppClass.h"
#include "ui/BrowserWindowData.h"
#include "ui/BrushCache.h"
#include "ui/ClockClass.h"
#include "ui/FastlinkBarClass.h"
#include "ui/FastlinkButtonClass.h"
#include "ui/FixedSizeGroupClass.h"
#include "ui/NetLampsClass.h"
#include "ui/TearOffStore.h"
#include "ui/TextLabelClass.h"
#include "ui/ToolbarButtonClass.h"
#include "ui/TransferAnimClass.h"
#include "ui/TransferGaugeClass.h"
#include "ui/URLStringClass.h"
#include "ui/WindowList.h"

namespace {

// Index into rec->bays and BROWSERWINDOW_BAY_IDS. The loops of build_bays run from TOP or LEFT up
// to BOTTOM, so TOP must stay first and BOTTOM last.
enum Bay : ULONG { TOP, LEFT, RIGHT, BOTTOM };
// Index into the two tables of panel() and into BROWSERWINDOW_PANEL_IDS; a new panel needs an
// entry in each, in the same order.
enum Panel : ULONG { NAVIGATION, LOCATION, FASTLINKS, STATUS };

constexpr char SCREEN_TITLE[] = "Trevane PPC-BETA 3.3.123";
constexpr LONG INTERNAL_COMMAND = 11;

// The built-in indicator pictures: 16 x 12, one plane (1: pen 1).
constexpr UWORD PICTURE_WIDTH = 16, PICTURE_HEIGHT = 12;
// An open and a closed padlock.
constexpr UWORD PLAIN_LOCK[PICTURE_HEIGHT] = {0x0000, 0x03C0, 0x0420, 0x0400, 0x0400, 0x1FF8,
                                              0x1008, 0x1188, 0x1188, 0x1008, 0x1FF8, 0x0000};
constexpr UWORD SECURE_LOCK[PICTURE_HEIGHT] = {0x0000, 0x03C0, 0x0420, 0x0420, 0x0420, 0x1FF8,
                                               0x1FF8, 0x1E78, 0x1E78, 0x1FF8, 0x1FF8, 0x0000};
// The source of a shown document: memory cache, disk cache, network (the
// toolkit's images show a file and an unknown source).
constexpr UWORD SOURCE_MEMORY[PICTURE_HEIGHT] = {0x0000, 0x3FFC, 0x2004, 0x2AA4, 0x2AA4, 0x2004,
                                                 0x3FFC, 0x1248, 0x1248, 0x0000, 0x0000, 0x0000};
constexpr UWORD SOURCE_DISK[PICTURE_HEIGHT] = {0x0000, 0x3FF8, 0x2C1C, 0x2C14, 0x2FF4, 0x2004,
                                               0x27E4, 0x2424, 0x2424, 0x3FFC, 0x0000, 0x0000};
constexpr UWORD SOURCE_NETWORK[PICTURE_HEIGHT] = {0x0000, 0x07E0, 0x1A58, 0x2244, 0x3FFC, 0x2244,
                                                  0x3FFC, 0x2244, 0x1A58, 0x07E0, 0x0000, 0x0000};

// The forget hook that was installed before ours; ours calls it after.
void (*g_forgetBelow)(Object *) = nullptr;

void forget(Object *browser)
{
    BrowserWindow_Forget(browser);
    if (g_forgetBelow)
        g_forgetBelow(browser);
}

bool is_command(LONG type, const std::string &action, const char *word);

Object *find_window(CONST_STRPTR name) { return WindowList_FindByName(name, 0); }

// The toolbar's internal commands that move the active window, until the
// launcher of actions runs all of them; any other action is logged.
void run_action(ULONG type, CONST_STRPTR command, CONST_STRPTR url)
{
    // These need no argument, so a word and a method are enough. They go to the active top window
    // by way of App_Object, which need not be the window whose address was passed in.
    static const struct {
        const char *word;
        IPTR method;
    } moves[] = {{"GoBackward", MM_Browser_Back}, {"GoForward", MM_Browser_Forward}, {"Stop", MM_Browser_Stop}};
    const std::string action = command ? command : "";
    for (const auto &move : moves)
        if (is_command(LONG(type), action, move.word)) {
            DoMethod(App_Object, MM_App_ToActiveTopWindow, move.method);
            return;
        }
    // Whether LoadURL means a reload is read from the rest of its text. The word itself is matched
    // in any case, but RELOAD must be in capitals; a LoadURL without it falls through to the log
    // entry.
    if (is_command(LONG(type), action, "LoadURL") && action.find("RELOAD") != std::string::npos) {
        DoMethod(App_Object, MM_App_ToActiveTopWindow, MM_Browser_Reload);
        return;
    }
    if (is_command(LONG(type), action, "GoHome")) {
        // An empty home page setting counts as handled: nothing is loaded and nothing is logged.
        std::string home;
        Prefs_CopyString(PREF_HOME_URL, "", home);
        if (!home.empty())
            DoMethod(App_Object, MM_App_ToActiveTopWindow, MM_Browser_GotoURL, home.c_str(), 0, 0, GOTOURL_HISTORY);
        return;
    }
    ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_WARNING, 0, url, "This toolbar action cannot be run yet");
}


// NULL both without browser data and while no window has been built, so callers need one test for
// either case.
BrowserWindowRecord *record_of(BrowserData *data)
{
    return data ? static_cast<BrowserWindowRecord *>(data->parts.extra) : nullptr;
}

// NULL children are skipped, so a group may come back incomplete, and callers that need all parts
// must test them themselves. Children added belong to the group; when the group cannot be made
// they remain the caller's. The default spacing of ~0 leaves the toolkit's own, since 0 is a real
// value.
Object *group(bool horizontal, std::initializer_list<Object *> children, IPTR spacing = ~IPTR(0))
{
    Object *g = MUI_NewObject("Group.mui", MUIA_Group_Horiz, horizontal ? TRUE : FALSE, TAG_DONE);
    if (g && spacing != ~IPTR(0))
        SetAttrs(g, MUIA_Group_Spacing, spacing, TAG_DONE);
    for (Object *child : children)
        if (g && child)
            DoMethod(g, OM_ADDMEMBER, child);
    return g;
}

// Makes an object of our own class, or of a plain MUI class when ours was not created, so that the
// window can still be built. Tags left at their TAG_DONE default end the list early. The plain
// class is handed our private tags too and passes over those it does not know.
Object *new_of(MUI_CustomClass *mcc, CONST_STRPTR fallback, IPTR tag1 = TAG_DONE, IPTR data1 = 0,
               IPTR tag2 = TAG_DONE, IPTR data2 = 0)
{
    if (mcc)
        return NewObject(mcc->mcc_Class, nullptr, tag1, data1, tag2, data2, TAG_DONE);
    return MUI_NewObject(fallback, tag1, data1, tag2, data2, TAG_DONE);
}

// Whether a type-11 action text is the internal command word (the text
// begins with the word, ASCII case ignored, then ends or has a blank).
bool is_command(LONG type, const std::string &action, const char *word)
{
    // The character after the word decides: "stop" and "STOP now" match Stop, "Stopwatch" does
    // not. The length test comes first, so action[length] is read when the text is longer than the
    // word.
    const size_t length = std::strlen(word);
    if (type != INTERNAL_COMMAND || action.size() < length || strncasecmp(action.c_str(), word, length) != 0)
        return false;
    return action.size() == length || action[length] == ' ';
}

// The body of a one-plane indicator picture in the toolkit's layout (rows
// of 16 bits, big-endian), made once per picture for the whole run.
const UBYTE *body_of(const UWORD *rows)
{
    // Keyed by the address of the picture table. The pointers handed out must stay good for as
    // long as an image object uses them. Growth of the outer vector moves the inner ones, which
    // keep their heap buffers, so earlier pointers are not disturbed.
    static std::vector<std::pair<const UWORD *, std::vector<UBYTE>>> bodies;
    for (const auto &body : bodies)
        if (body.first == rows)
            return body.second.data();
    std::vector<UBYTE> bytes;
    for (UWORD i = 0; i < PICTURE_HEIGHT; i++) {
        // High byte first whatever the machine's own order: a row of 0x1FF8 becomes 0x1F, 0xF8.
        // Twelve rows give 24 bytes.
        bytes.push_back(UBYTE(rows[i] >> 8));
        bytes.push_back(UBYTE(rows[i]));
    }
    bodies.emplace_back(rows, std::move(bytes));
    return bodies.back().second.data();
}

Object *indicator(const UWORD *rows)
{
    // Colour 0 is left undrawn, colour 1 is black.
    static const ULONG palette[] = {0, 0, 0, 0, 0, 0};
    // The palette has three values for each of the two colours of a one-plane picture. Fixed width
    // and height keep the indicator from being stretched by the status line's layout.
    return MUI_NewObject("Bodychunk.mui", MUIA_Bitmap_SourceColors, IPTR(palette), MUIA_Bitmap_Transparent, 0,
                         MUIA_Bitmap_Width, PICTURE_WIDTH, MUIA_Bitmap_Height, PICTURE_HEIGHT, MUIA_Bodychunk_Depth, 1,
                         MUIA_Bodychunk_Body, IPTR(body_of(rows)), MUIA_Bodychunk_Compression, 0, MUIA_FixWidth,
                         PICTURE_WIDTH, MUIA_FixHeight, PICTURE_HEIGHT, TAG_DONE);
}

// The toolkit numbers pages by their place among the children, so the order of the list is the
// meaning of each page number and must be kept.
Object *page_group(std::initializer_list<Object *> pages)
{
    Object *g = MUI_NewObject("Group.mui", MUIA_Group_PageMode, TRUE, TAG_DONE);
    for (Object *page : pages)
        if (g && page)
            DoMethod(g, OM_ADDMEMBER, page);
    return g;
}

// Calls a method of target when obj is released, that is when MUIA_Pressed goes back to FALSE. The
// number before the method counts the method and its argument, so it is 2 with an argument and 1
// without.
void on_release(Object *obj, IPTR target, IPTR method, IPTR argument, bool withArgument)
{
    if (withArgument)
        DoMethod(obj, MUIM_Notify, MUIA_Pressed, FALSE, target, 2, method, argument);
    else
        DoMethod(obj, MUIM_Notify, MUIA_Pressed, FALSE, target, 1, method);
}

// A panel of the window: contents put into a tear-off panel of the bay, or
// returned as they are when there are no bays. NULL (after a beep) when the
// panel cannot be made; the contents are then disposed of.
Object *panel(BrowserWindowRecord *rec, ULONG which, Object *contents, ULONG number, bool margins, bool horizontal)
{
    // The bay each panel starts in, indexed by Panel: the status panel at the bottom, the others
    // at the top. A stored layout may move them afterwards.
    static const ULONG bays[] = {TOP, TOP, TOP, BOTTOM};
    static const char *const labels[] = {"Navigation", "Location", "Fastlinks", "Status"};
    if (!contents) {
        App_Beep();
        return nullptr;
    }
    // Without a bay the contents themselves are the result. Callers compare the result with what
    // they passed in: when it is the same object they must add it to the root, otherwise it
    // already sits in a bay.
    Object *bay = rec->bays[bays[which]];
    if (!bay)
        return contents;
    const IPTR margin = margins ? 1 : 0;
    // The window's number is merged into the object id, so that the same panel in two windows has
    // two ids in the stored layout.
    Object *p = MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, IPTR(labels[which]),
                              MUIA_TearOffPanel_Contents, contents, MUIA_TearOffPanel_Horizontal, horizontal,
                              MUIA_InnerTop, margin, MUIA_InnerBottom, margin, MUIA_ObjectID,
                              BROWSERWINDOW_PANEL_IDS[which] | number, TAG_DONE);
    if (!p) {
        MUI_DisposeObject(contents);
        App_Beep();
        return nullptr;
    }
    DoMethod(bay, OM_ADDMEMBER, p);
    return p;
}

// A turned panel: the orientation goes into the field, onto the group, and
// the browser object rebuilds what the group holds.
void follow_orientation(Object *p, Object *contents, LONG *field, Object *browser, IPTR rebuild)
{
    // The field is registered ahead of the rebuild because build_toolbar and
    // build_fastlink_buttons read the orientation from it. The notification keeps a pointer into
    // the window's record, so that record has to exist for as long as the panel can be turned.
    DoMethod(p, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, field);
    DoMethod(p, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, contents, 3, MUIM_Set, MUIA_Group_Horiz,
             MUIV_TriggerValue);
    DoMethod(p, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, browser, 1, rebuild);
}

// Makes the four bays but puts just the top one into the root. build_page_area adds the others,
// since the side bays stand beside the page and the bottom one below it.
void build_bays(BrowserWindowRecord *rec, ULONG number)
{
    for (ULONG b = TOP; b <= BOTTOM; b++) {
        const bool horizontal = b == TOP || b == BOTTOM;
        rec->bays[b] = MUI_NewObject("TearOffBay.mcc", MUIA_TearOffBay_Horizontal, horizontal, MUIA_ObjectID,
                                     BROWSERWINDOW_BAY_IDS[b] | number, TAG_DONE);
        // A weight of 0 keeps a horizontal bay at its minimum height, so the page gets the spare
        // space.
        if (rec->bays[b] && horizontal)
            SetAttrs(rec->bays[b], MUIA_VertWeight, 0, TAG_DONE);
    }
    // Each turn links one more bay to the top one, which is the hub between which panels can be
    // dragged. The loop begins at LEFT so that the top bay is not linked to itself.
    for (ULONG b = LEFT; b <= BOTTOM; b++)
        if (rec->bays[TOP] && rec->bays[b])
            SetAttrs(rec->bays[TOP], MUIA_TearOffBay_LinkedBay, IPTR(rec->bays[b]), TAG_DONE);
    if (rec->bays[TOP])
        DoMethod(rec->root, OM_ADDMEMBER, rec->bays[TOP]);
}

void build_navigation(Object *browser, BrowserData *data, BrowserWindowRecord *rec, ULONG number)
{
    // An empty bar that holds the place until build_toolbar replaces it with one made from the
    // settings. The spacer beside it takes up the spare width and is kept through those rebuilds.
    Object *toolbar = MUI_NewObject("SpeedBar.mcc", TAG_DONE);
    rec->spacer = MUI_NewObject("Rectangle.mui", MUIA_Weight, 1, TAG_DONE);
    rec->toolbarGroup = toolbar && rec->spacer ? group(true, {toolbar, rec->spacer}) : nullptr;
    if (!rec->toolbarGroup) {
        for (Object *o : {toolbar, rec->spacer})
            if (o)
                MUI_DisposeObject(o);
        rec->spacer = nullptr;
        App_Beep();
        return;
    }
    data->parts.toolbar = toolbar;
    rec->navigationPanel = panel(rec, NAVIGATION, rec->toolbarGroup, number, true, true);
    if (!rec->navigationPanel) {
        // panel() has disposed of the group and with it the bar and the spacer, so all three
        // pointers must go. A NULL toolbarGroup later tells build_toolbar and build_logo that
        // there is nothing to fill.
        rec->toolbarGroup = rec->spacer = data->parts.toolbar = nullptr;
        return;
    }
    // A different object means a real tear-off panel, which can be turned. A bare group has no
    // orientation to follow and goes straight into the root.
    if (rec->navigationPanel != rec->toolbarGroup)
        follow_orientation(rec->navigationPanel, rec->toolbarGroup, &rec->toolbarHorizontal, browser,
                           MM_Browser_BuildToolbar);
    else
        DoMethod(rec->root, OM_ADDMEMBER, rec->toolbarGroup);
}

// Builds the label, the address field with the history as its pop-up, and the two buttons, then
// checks them all at once. The pointers in the browser data are set last, so they stay unset when
// the row or its panel fails.
void build_location(Object *browser, BrowserData *data, BrowserWindowRecord *rec, ULONG number)
{
    CONST_STRPTR location = CatalogStrings[MSG_LOCATION];
    rec->locationLabel = new_of(TextLabel_GetClass(), "Text.mui", MA_TextLabel_Text, IPTR(location),
                                MA_TextLabel_SizeText, IPTR(location));
    if (rec->locationLabel)
        SetAttrs(rec->locationLabel, MUIA_Font, MUIV_Font_Tiny, TAG_DONE);
    Object *field = new_of(URLString_GetClass(), "String.mui", MUIA_CycleChain, 1, MUIA_ShortHelp,
                           IPTR(CatalogStrings[MSG_UNIFORM_RESOURCE_LOCATOR_ENTER]));
    // The list shown in the pop-up is the browser object's own history object and not a copy.
    // Without a history there is no pop-up, and so no location row.
    Object *list = data->history ? MUI_NewObject("Listview.mui", MUIA_Listview_List, data->history, TAG_DONE)
                                 : nullptr;
    Object *popup = field && list ? MUI_NewObject("Popobject.mui", MUIA_Popstring_String, field,
                                                  MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopUp),
                                                  MUIA_Popobject_Object, list, TAG_DONE)
                                  : nullptr;
    rec->addButton = MUI_MakeObject(MUIO_Button, IPTR("Add"));
    rec->bmButton = MUI_MakeObject(MUIO_Button, IPTR("BM"));
    for (Object *button : {rec->addButton, rec->bmButton})
        if (button)
            SetAttrs(button, MUIA_CycleChain, 1, MUIA_Weight, 0, TAG_DONE);
    Object *row = popup && rec->addButton && rec->bmButton && rec->locationLabel
                      ? group(true, {rec->locationLabel, group(true, {popup, rec->addButton, rec->bmButton})})
                      : nullptr;
    if (!row) {
        // The history list belongs to the browser object until a pop-up
        // holds it.
        if (popup)
            SetAttrs(list, MUIA_Listview_List, 0, TAG_DONE);
        for (Object *o : {popup ? popup : field, popup ? nullptr : list, rec->addButton, rec->bmButton,
                          rec->locationLabel})
            if (o)
                MUI_DisposeObject(o);
        rec->addButton = rec->bmButton = rec->locationLabel = nullptr;
        App_Beep();
        return;
    }
    if (URLString_GetClass())
        SetAttrs(field, MA_URLString_Label, IPTR(rec->locationLabel), TAG_DONE);
    DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, browser, 1, MM_Browser_LocationEntered);
    on_release(rec->addButton, IPTR(browser), MM_Browser_AddBookmark, 0, false);
    on_release(rec->bmButton, MUIV_Notify_Application, MM_App_OpenBookmarks, 0, false);
    rec->locationPanel = panel(rec, LOCATION, row, number, false, false);
    // The row was disposed of by panel(), and the label and buttons went with it.
    if (!rec->locationPanel) {
        rec->addButton = rec->bmButton = rec->locationLabel = nullptr;
        return;
    }
    data->locationField = field;
    data->parts.historyPopup = popup;
    if (rec->locationPanel == row)
        DoMethod(rec->root, OM_ADDMEMBER, row);
}

void build_fastlinks(Object *browser, BrowserData *data, BrowserWindowRecord *rec, ULONG number)
{
    Object *bar = new_of(FastlinkBar_GetClass(), "Group.mui", MUIA_Group_Horiz, TRUE);
    // A placeholder child for the time until build_fastlink_buttons runs, which clears the bar of
    // all its children first.
    if (bar)
        DoMethod(bar, OM_ADDMEMBER, MUI_MakeObject(MUIO_HSpace, 0));
    // A bar that could not be made is passed on as NULL: panel() then beeps and returns NULL, so
    // one test covers both failures.
    rec->fastlinksPanel = panel(rec, FASTLINKS, bar, number, true, true);
    if (!rec->fastlinksPanel)
        return;
    data->parts.fastlinks = bar;
    if (rec->fastlinksPanel != bar)
        follow_orientation(rec->fastlinksPanel, bar, &rec->fastlinksHorizontal, browser, MM_Browser_BuildFastlinks);
    else
        DoMethod(rec->root, OM_ADDMEMBER, bar);
}

// With a side bay, the browser object sits between the bays in a row of its own, kept in
// rec->pageArea; otherwise it goes straight into the root and pageArea stays NULL. The failure
// path of build_window relies on this to find the browser object's parent.
void build_page_area(Object *browser, BrowserWindowRecord *rec)
{
    if (rec->bays[LEFT] || rec->bays[RIGHT]) {
        rec->pageArea = group(true, {rec->bays[LEFT], browser, rec->bays[RIGHT]}, 0);
        DoMethod(rec->root, OM_ADDMEMBER, rec->pageArea);
    } else {
        DoMethod(rec->root, OM_ADDMEMBER, browser);
    }
    if (rec->bays[BOTTOM])
        DoMethod(rec->root, OM_ADDMEMBER, rec->bays[BOTTOM]);
}

// FALSE only when the clock (or its empty stand-in) cannot be made.
BOOL build_status(Object *browser, BrowserData *data, BrowserWindowRecord *rec, ULONG number)
{
    // Made before anything else, so the one failure that prevents the window leaves nothing here
    // to clean up.
    Object *clock = BrowserWindow_NewClock();
    if (!clock)
        return FALSE;
    Object *secure = page_group({indicator(PLAIN_LOCK), indicator(SECURE_LOCK)});
    Object *source = page_group({MUI_NewObject("Image.mui", MUIA_Image_Spec, IPTR("6:25"), TAG_DONE),
                                 MUI_NewObject("Image.mui", MUIA_Image_Spec, IPTR("6:23"), TAG_DONE),
                                 indicator(SOURCE_MEMORY), indicator(SOURCE_DISK), indicator(SOURCE_NETWORK)});
    Object *indicators = group(true, {secure, source}, 1);
    if (indicators) {
        // The input mode turns a plain group into something that can be clicked as one button; a
        // click anywhere on the two indicators asks for the page information.
        SetAttrs(indicators, MUIA_Frame, MUIV_Frame_Group, MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
        on_release(indicators, IPTR(browser), MM_Browser_PageInfo, 0, false);
    }
    Object *text = MUI_NewObject("Text.mui", MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents,
                                 IPTR(CatalogStrings[MSG_READY]), MUIA_Text_Literal, TRUE, TAG_DONE);
    Object *gauge = new_of(TransferGauge_GetClass(), "Group.mui");
    Object *lamps = new_of(NetLamps_GetClass(), "Rectangle.mui", MUIA_Weight, 0);
    // Tests the class as well as the object: the rectangle that stands in for missing lamps gets
    // no click action.
    if (lamps && NetLamps_GetClass()) {
        SetAttrs(lamps, MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
        on_release(lamps, MUIV_Notify_Application, MM_App_OpenNetworkStatus, 0, false);
    }
    rec->clockSlot = group(true, {indicators, group(true, {text, gauge}), lamps, clock});
    if (rec->clockSlot)
        SetAttrs(rec->clockSlot, MUIA_Font, MUIV_Font_Tiny, TAG_DONE);
    // group() skips missing parts, so a slot can exist without being complete. Disposing of the
    // slot takes the parts inside it along; they are disposed of singly only when there is no
    // slot. The result is still TRUE, so the window opens without a status line.
    if (!indicators || !text || !gauge || !lamps || !secure || !source || !rec->clockSlot) {
        if (rec->clockSlot)
            MUI_DisposeObject(rec->clockSlot);
        else
            for (Object *o : {indicators, text, gauge, lamps, clock})
                if (o)
                    MUI_DisposeObject(o);
        rec->clockSlot = nullptr;
        App_Beep();
        return TRUE;
    }
    rec->statusPanel = panel(rec, STATUS, rec->clockSlot, number, true, true);
    if (!rec->statusPanel) {
        rec->clockSlot = nullptr;
        return TRUE;
    }
    if (rec->statusPanel == rec->clockSlot)
        DoMethod(rec->root, OM_ADDMEMBER, rec->clockSlot);
    // Set after the last step that can fail, so the browser object does not see status gadgets
    // that were disposed of again.
    data->statusText = text;
    data->transferGauge = gauge;
    data->parts.secureIndicator = secure;
    data->parts.sourceIndicator = source;
    data->parts.clock = clock;
    rec->lamps = lamps;
    return TRUE;
}

// The full-screen box, or FALSE when there is no screen to fill.
bool full_screen_box(BrowserData *data)
{
    // The sizes stay 0 when no screen answers; the result is then FALSE and build_window goes on
    // with an ordinary window.
    LONG width = 0, height = 0, depth = 0;
    Display_GetScreenSize(&width, &height, &depth);
    if (width <= 0 || height <= 0)
        return false;
    // The desktop's title bar is the window manager's: none is reserved.
    const LONG bar = 0;
    data->windowLeft = 0;
    // The box starts one line below the top and gives that line up in height: a screen of 1920 x
    // 1080 gives top 1 and height 1079.
    data->windowTop = bar + 1;
    data->windowWidth = width;
    data->windowHeight = height - bar - 1;
    // A full-screen window opened by a script shows the page alone. One opened by the user keeps
    // its panel settings.
    if (data->scriptOpened)
        data->noToolbar = data->noLocation = data->noFastlinks = data->noStatus = 1;
    return true;
}

// The tags are collected in a vector because several are present only in some cases. When an
// attribute is left out the toolkit uses its own default, which is not the same as passing 0 or
// FALSE.
Object *make_window(BrowserData *data, Object *root, ULONG number)
{
    const bool full = data->fullScreen != 0;
    // Scrollers in the window border need a border, so full screen turns them off whatever the
    // setting says.
    const IPTR scrollers = !full && Prefs_GetInt(PREF_GENERAL_BORDERSCROLLERS, 1) ? TRUE : FALSE;
    std::vector<TagItem> tags = {
        {MUIA_UserData, BROWSERWINDOW_USERDATA},
        {MUIA_Window_ScreenTitle, IPTR(SCREEN_TITLE)},
        {MUIA_Window_UseRightBorderScroller, scrollers},
        {MUIA_Window_UseBottomBorderScroller, scrollers},
        {MUIA_Window_AppWindow, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
    };
    // A script's window keeps no remembered place.
    if (!data->scriptOpened)
        tags.push_back({MUIA_Window_ID, BROWSERWINDOW_ID | number});
    // 0 is a valid edge and a negative value means that no place was asked for; the tag is then
    // left out and the toolkit chooses. The top edge is treated alike.
    if (data->windowLeft >= 0)
        tags.push_back({MUIA_Window_LeftEdge, IPTR(data->windowLeft)});
    if (data->windowTop >= 0)
        tags.push_back({MUIA_Window_TopEdge, IPTR(data->windowTop)});
    if (full)
        for (IPTR tag : {MUIA_Window_DepthGadget, MUIA_Window_CloseGadget, MUIA_Window_DragBar})
            tags.push_back({tag, FALSE});
    if (full)
        tags.push_back({MUIA_Window_Borderless, TRUE});
    if (full || !data->resizable)
        tags.push_back({MUIA_Window_SizeGadget, FALSE});
    // MUI_NewObjectA reads up to this entry, so it must be pushed after all the optional tags.
    tags.push_back({TAG_DONE, 0});
    return MUI_NewObjectA("Window.mui", tags.data());
}

// Makes the window around the browser object and returns it, or 0 when one exists already or a
// step fails. The root and the window come first and empty, the panels are then added from top to
// bottom, and the toolbar, logo and fastlinks are filled at the end through the browser object's
// own methods.
IPTR build_window(Object *browser, BrowserData *data)
{
    if (data->window)
        return 0;
    // What is left of a window the object was detached from goes first.
    BrowserWindow_Forget(browser);
    // The number goes into the ids of the window, its bays and its panels. 0 means that none is
    // free, and it is tested before anything is made.
    const ULONG number = WindowList_FreeNumber();
    if (!number)
        return 0;
    if (data->fullScreen && !full_screen_box(data))
        data->fullScreen = 0;

    auto *rec = new (std::nothrow) BrowserWindowRecord{};
    if (!rec)
        return 0;
    // Sizes that are unset or negative are passed to the root group as 0.
    const LONG width = data->windowWidth > 0 ? data->windowWidth : 0;
    const LONG height = data->windowHeight > 0 ? data->windowHeight : 0;
    rec->root = new_of(FixedSizeGroup_GetClass(), "Group.mui", MA_FixedSizeGroup_Width, IPTR(width),
                       MA_FixedSizeGroup_Height, IPTR(height));
    if (rec->root)
        SetAttrs(rec->root, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0,
                 MUIA_InnerBottom, 0, TAG_DONE);
    Object *window = rec->root ? make_window(data, rec->root, number) : nullptr;
    if (!window) {
        if (rec->root)
            MUI_DisposeObject(rec->root);
        delete rec;
        return 0;
    }
    // From here on record_of finds the record, as the methods sent to the browser object below
    // require.
    data->parts.extra = rec;
    // Both bars are created horizontal, so the fields must say the same until a panel is turned.
    rec->toolbarHorizontal = rec->fastlinksHorizontal = 1;

    // Bays without a panel would be of no use, so a window with all four parts switched off gets
    // none, even when the setting allows tearing off.
    const bool anyPanel = !data->noToolbar || !data->noLocation || !data->noFastlinks || !data->noStatus;
    if (Prefs_GetInt(PREF_GENERAL_TEAROFF, 1) && anyPanel)
        build_bays(rec, number);
    // The order matters when there are no bays: each part is then added straight to the root, and
    // the order of adding is the order on the screen. The page area must therefore come after the
    // fastlinks and before the status line.
    if (!data->noToolbar)
        build_navigation(browser, data, rec, number);
    if (!data->noLocation)
        build_location(browser, data, rec, number);
    if (!data->noFastlinks)
        build_fastlinks(browser, data, rec, number);
    build_page_area(browser, rec);
    if (!data->noStatus && !build_status(browser, data, rec, number)) {
        // No clock: no window. The browser object leaves the root first,
        // since it outlives the window.
        DoMethod(rec->pageArea ? rec->pageArea : rec->root, OM_REMMEMBER, browser);
        // These lead to gadgets inside the window and would dangle once it is disposed of.
        // Clearing parts also drops its pointer to the record, which is deleted below.
        data->locationField = nullptr;
        data->parts = BrowserWindowParts{};
        MUI_DisposeObject(window);
        delete rec;
        return 0;
    }
    // Set once nothing more can fail. The test at the top of this function and the one in
    // snapshot() take a window here to mean a finished one.
    data->window = window;

    DoMethod(App_Object, OM_ADDMEMBER, window);
    // The stored tear-off layout comes after the orientations' defaults, so
    // a panel it puts into a side bay turns its contents with it.
    if (rec->bays[TOP] && TearOffStore_Get())
        DoMethod(rec->root, MUIM_Import, TearOffStore_Get());
    // The close is pushed and runs later from the main loop, because closing from inside the
    // window's own notification would take the window away while it is still in use.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, browser, 1, MM_Browser_Close);
    DoMethod(window, MUIM_Notify, MUIA_Window_Activate, TRUE, browser, 1, MM_Browser_Activated);
    (void)WindowList_Add(browser, window, data->title.c_str(), number, data->fullScreen ? FALSE : TRUE);

    // The logo is built after the toolbar so that it lands at the end of the group. Both do
    // nothing when the window has no toolbar group.
    DoMethod(browser, MM_Browser_BuildToolbar);
    DoMethod(browser, MM_Browser_BuildLogoButton);
    DoMethod(browser, MM_Browser_BuildFastlinks);

    // In single-window mode, with another browser already on top, the new page is shown in that
    // arrangement and its own window is not opened here. The first browser has nothing to join and
    // opens normally.
    Object *shown = Browser_ActiveTop();
    if (Prefs_GetInt(PREF_GENERAL_SINGLEWINDOW, 0) && shown && shown != browser)
        DoMethod(browser, MM_Browser_ShowInWindow, browser);
    else
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);

    DoMethod(browser, MM_Browser_Activated);
    if (data->history)
        SetAttrs(data->history, MA_History_ShowGlobal, 1, TAG_DONE);
    // A full-screen window has no size to set, so that menu item is disabled. The lookup gives 0
    // when the strip has no such item, hence the test.
    if (data->fullScreen && App_MenuStrip)
        if (auto item = reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, BROWSERWINDOW_MENU_SETSIZE)))
            SetAttrs(item, MUIA_Menuitem_Enabled, FALSE, TAG_DONE);
    return IPTR(window);
}

// The toolbar's buttons: back and forward follow the history, through the
// browser object, which keeps every button's state.
void connect_button(Object *browser, BrowserData *data, Object *button, ULONG index, IPTR kind)
{
    // The button passes its index and no command, so the action is looked up in parts.buttons when
    // it is pressed.
    on_release(button, IPTR(browser), MM_Browser_ToolbarAction, index, true);
    // Only back and forward have a kind; for other buttons the release action is all there is.
    if (!kind)
        return;
    SetAttrs(button, MUIA_UserData, kind, MUIA_ContextMenu, TRUE, TAG_DONE);
    if (ToolbarButton_GetClass())
        SetAttrs(button, MA_ToolbarButton_Browser, IPTR(browser), TAG_DONE);
    if (!data->history)
        return;
    const bool back = kind == BROWSERWINDOW_MENU_BACK;
    const IPTR can = back ? MA_History_CanBack : MA_History_CanForward;
    const char *word = back ? "GoBackward" : "GoForward";
    // The word is a string literal, so the pointer stored in the notification stays good after
    // this function returns. MUIV_TriggerValue is replaced by the new state when the history
    // changes.
    DoMethod(data->history, MUIM_Notify, can, MUIV_EveryTime, browser, 3, MM_Browser_SetButtonState, IPTR(word),
             MUIV_TriggerValue);
    // A notification reports later changes and not the present state. Both buttons are made
    // disabled, so after a rebuild with a history already there this has to enable them at once.
    IPTR now = 0;
    if (GetAttr(can, data->history, &now) && now)
        DoMethod(browser, MM_Browser_SetButtonState, IPTR(word), 1);
}

// Replaces the whole toolbar by one made from the current settings. The spacer and the logo are
// taken out and put back, and so survive; the bar and its buttons do not.
IPTR build_toolbar(Object *browser, BrowserData *data, BrowserWindowRecord *rec)
{
    if (!rec || !rec->toolbarGroup)
        return 0;
    Object *g = rec->toolbarGroup;
    // Between InitChange and ExitChange the group can be altered while its window is open, and it
    // is laid out once at the end. The function must not return before the ExitChange below.
    DoMethod(g, MUIM_Group_InitChange);
    // The logo too, so that it comes last again.
    for (Object *o : {data->parts.toolbar, rec->spacer, data->parts.transferAnim})
        if (o)
            DoMethod(g, OM_REMMEMBER, o);
    if (data->parts.toolbar) {
        MUI_DisposeObject(data->parts.toolbar);
        data->parts.toolbar = nullptr;
    }
    // The old buttons' history notifications go, so none doubles.
    if (data->history)
        for (IPTR can : {IPTR(MA_History_CanBack), IPTR(MA_History_CanForward)})
            DoMethod(data->history, MUIM_KillNotifyObj, can, browser);
    // The objects listed here were children of the bar just disposed of.
    rec->buttonObjects.clear();

    const ULONG count = Prefs_ToolbarCount();
    // One more than the number of buttons, for the end marker. The vectors get their full size at
    // once because the records point into labels, and growing that vector would leave those
    // pointers dangling.
    std::vector<MUIS_SpeedBar_Button> records(count + 1);
    std::vector<APTR> images(count + 1, nullptr);
    std::vector<std::string> labels(count);
    data->parts.buttons.assign(count, BrowserToolbarButton{});
    IClass *historyButton = ToolbarButton_GetClass() ? ToolbarButton_GetClass()->mcc_Class : nullptr;
    for (ULONG i = 0; i < count; i++) {
        BrowserToolbarButton &b = data->parts.buttons[i];
        // The settings of one kind have consecutive ids, so button i is found at the base id plus
        // i.
        b.actionType = ULONG(Prefs_GetInt(PREF_BUTTON_ACTION + i, 0));
        b.command = Prefs_GetString(PREF_BUTTON_COMMAND + i, "");
        b.disabled = TRUE;
        MUIS_SpeedBar_Button &r = records[i];
        r = MUIS_SpeedBar_Button{};
        // Type 0 is a gap between buttons. It leaves the loop early and so keeps disabled as TRUE,
        // an empty label and no image.
        if (b.actionType == 0) {
            r.img = MUIV_SpeedBar_Spacer;
            continue;
        }
        const LONG type = LONG(b.actionType);
        labels[i] = Prefs_GetString(PREF_BUTTON_LABEL + i, "");
        // The number of the image is the button's own index. images therefore keeps an empty place
        // for each spacer and must not be closed up.
        r.img = LONG(i);
        r.text = labels[i].c_str();
        images[i] = BrushCache_Get(Prefs_GetString(PREF_BUTTON_IMAGE + i, ""));
        if (is_command(type, b.command, "GoForward") || is_command(type, b.command, "GoBackward"))
            r.buttonClass = historyButton;
        // These start out disabled, as there may be nothing for them to act on yet. connect_button
        // enables back and forward when the history allows it.
        for (const char *word : {"GoBackward", "GoForward", "Stop", "LoadImages", "Print"})
            if (is_command(type, b.command, word))
                r.flags = MUIV_SpeedBar_Flag_Disabled;
        // The browser object's note of the state has to agree with the flag the button is made
        // with.
        b.disabled = r.flags ? TRUE : FALSE;
    }
    records[count].img = MUIV_SpeedBar_End;

    Object *toolbar = MUI_NewObject(
        "SpeedBar.mcc", MUIA_SpeedBar_Images, IPTR(images.data()), MUIA_SpeedBar_Buttons, IPTR(records.data()),
        MUIA_SpeedBar_Count, count, MUIA_SpeedBar_Raised, Prefs_GetInt(PREF_TOOLBAR_RAISED, 1),
        MUIA_SpeedBar_Borderless, Prefs_GetInt(PREF_TOOLBAR_BORDERLESS, 1), MUIA_SpeedBar_Highlight,
        Prefs_GetInt(PREF_TOOLBAR_HIGHLIGHT, 1), MUIA_SpeedBar_Small, Prefs_GetInt(PREF_TOOLBAR_SMALL, 0),
        MUIA_SpeedBar_Look, Prefs_GetInt(PREF_GENERAL_TOOLBARLOOK, 0), MUIA_Group_Horiz, rec->toolbarHorizontal,
        TAG_DONE);
    data->parts.toolbar = toolbar;
    for (ULONG i = 0; i < count && toolbar; i++) {
        // The bar has written each button's object back into its record. A record without one is
        // still pushed as NULL, so that the index stays the same as in parts.buttons and in
        // BrowserWindow_Button.
        Object *button = records[i].object;
        rec->buttonObjects.push_back(button);
        if (!button)
            continue;
        const LONG type = LONG(data->parts.buttons[i].actionType);
        const std::string &command = data->parts.buttons[i].command;
        IPTR kind = is_command(type, command, "GoBackward")  ? BROWSERWINDOW_MENU_BACK
                    : is_command(type, command, "GoForward") ? BROWSERWINDOW_MENU_FORWARD
                                                             : 0;
        connect_button(browser, data, button, i, kind);
    }
    for (Object *o : {toolbar, rec->spacer, data->parts.transferAnim})
        if (o)
            DoMethod(g, OM_ADDMEMBER, o);
    DoMethod(g, MUIM_Group_ExitChange);
    return 0;
}

// Acts only when the setting and the present state differ: it removes a logo that is to be hidden
// or adds one that is missing. It can be called again at any time without making a second logo.
IPTR build_logo(Object *browser, BrowserData *data, BrowserWindowRecord *rec)
{
    if (!rec || !rec->toolbarGroup)
        return 0;
    const bool hide = Prefs_GetInt(PREF_GENERAL_HIDEANIMATION, 0) != 0;
    Object *g = rec->toolbarGroup;
    if (hide && data->parts.transferAnim) {
        DoMethod(g, MUIM_Group_InitChange);
        DoMethod(g, OM_REMMEMBER, data->parts.transferAnim);
        DoMethod(g, MUIM_Group_ExitChange);
        MUI_DisposeObject(data->parts.transferAnim);
        data->parts.transferAnim = nullptr;
    } else if (!hide && !data->parts.transferAnim && TransferAnim_GetClass()) {
        Object *logo = NewObject(TransferAnim_GetClass()->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_ImageButton,
                                 MUIA_Background, MUII_ButtonBack, MUIA_Weight, 0, MUIA_InnerLeft, 1, MUIA_InnerRight,
                                 1, MUIA_InnerTop, 1, MUIA_InnerBottom, 1, MUIA_InputMode, MUIV_InputMode_RelVerify,
                                 MUIA_ShortHelp, IPTR(CatalogStrings[MSG_WELCOME_TO_TREVANE_THIS]), TAG_DONE);
        // The logo is made before InitChange, so this early return does not leave the group in the
        // middle of a change.
        if (!logo)
            return 0;
        DoMethod(g, MUIM_Group_InitChange);
        DoMethod(g, OM_ADDMEMBER, logo);
        DoMethod(g, MUIM_Group_ExitChange);
        // The logo shares the fastlinks' method; -1 lies outside the indexes that start at 0 and
        // marks the logo.
        on_release(logo, IPTR(browser), MM_Browser_Fastlink, IPTR(-1), true);
        data->parts.transferAnim = logo;
    }
    return 0;
}

IPTR build_fastlink_buttons(Object *browser, BrowserData *data, BrowserWindowRecord *rec)
{
    Object *bar = data->parts.fastlinks;
    if (!rec || !bar)
        return 0;
    const LONG n = Fastlink_Count();
    // Rounds up: with 8 columns, 8 links give (8 + 7) / 8 = 1 row and 9 links give 16 / 8 = 2. No
    // links give 0.
    const LONG rows = (n + BROWSERWINDOW_FASTLINK_COLUMNS - 1) / BROWSERWINDOW_FASTLINK_COLUMNS;
    const BOOL setMinimum = Prefs_GetInt(PREF_GENERAL_STRIPLABELS, 0) == 0 ? TRUE : FALSE;
    DoMethod(bar, MUIM_Group_InitChange);
    std::vector<Object *> old;
    IPTR state = 0;
    (void)state;
    // The children are gathered first and removed afterwards, so the list is not changed while it
    // is being walked. Removing comes before disposing, since the bar must not keep a child that
    // is gone.
    MinList *children = nullptr;
    GetAttr(MUIA_Group_ChildList, bar, reinterpret_cast<IPTR *>(&children));
    if (children) {
        APTR cursor = children->mlh_Head;
        while (Object *child = NextObject(&cursor))
            old.push_back(child);
    }
    for (Object *child : old) {
        DoMethod(bar, OM_REMMEMBER, child);
        MUI_DisposeObject(child);
    }
    Object *target = bar;
    // A grid is used for a horizontal bar with more than one row. Otherwise the buttons go
    // straight into the bar and follow its orientation, so a bar in a side bay becomes a single
    // column.
    const bool grid = rows > 1 && rec->fastlinksHorizontal;
    if (grid)
        target = MUI_NewObject("Group.mui", MUIA_Group_Columns, BROWSERWINDOW_FASTLINK_COLUMNS,
                               MUIA_Group_SameWidth, TRUE, TAG_DONE);
    LONG made = 0;
    for (LONG i = 0; target && i < n; i++) {
        Object *button = Browser_NewFastlinkButton(i, setMinimum);
        // A button that cannot be made ends the loop, but those made before it stay and are shown.
        if (!button) {
            App_Beep();
            break;
        }
        DoMethod(target, OM_ADDMEMBER, button);
        on_release(button, IPTR(browser), MM_Browser_Fastlink, IPTR(i), true);
        made++;
    }
    if (grid && target) {
        // Fills the last row with empty cells so its buttons keep the column width: with 8 columns
        // and 10 buttons, i runs from 10 to 15 and adds six. It counts from made and not from n,
        // because the loop above may have stopped early.
        for (LONG i = made; i % BROWSERWINDOW_FASTLINK_COLUMNS != 0; i++)
            DoMethod(target, OM_ADDMEMBER, MUI_NewObject("Rectangle.mui", MUIA_Weight, 1, TAG_DONE));
        DoMethod(bar, OM_ADDMEMBER, target);
    }
    DoMethod(bar, MUIM_Group_ExitChange);
    return 0;
}

// The tear-off panels' places go into the store.
IPTR snapshot(BrowserData *data, BrowserWindowRecord *rec)
{
    // Writes to the same store that build_window imports from, so the next window opens with this
    // layout. Without a top bay there are no panels whose places could be kept.
    if (rec && data->window && rec->bays[TOP] && TearOffStore_Get() && Prefs_GetInt(PREF_GENERAL_TEAROFF, 1))
        DoMethod(rec->root, MUIM_Export, TearOffStore_Get());
    return 0;
}

}  // namespace

BrowserWindowRecord *BrowserWindow_Record(Object *browser) { return record_of(Browser_Data(browser)); }

// The window methods of the browser class arrive here through the windowMethod hook. Methods not
// handled here go on to the superclass. The record may be NULL before a window is built, and the
// builders that receive it test for that.
IPTR BrowserWindow_Method(IClass *cl, Object *browser, Msg msg)
{
    // Without an object the method is for every window.
    if (!browser)
        return WindowList_BroadcastMsg(msg);
    BrowserData *data = Browser_Data(browser);
    if (!data)
        return DoSuperMethodA(cl, browser, msg);
    BrowserWindowRecord *rec = record_of(data);
    switch (msg->MethodID) {
    case MM_Browser_BuildWindow: return build_window(browser, data);
    case MM_Browser_BuildToolbar: return build_toolbar(browser, data, rec);
    case MM_Browser_BuildLogoButton: return build_logo(browser, data, rec);
    case MM_Browser_BuildFastlinks: return build_fastlink_buttons(browser, data, rec);
    case MM_Browser_BuildWindowTabs: return BrowserWindow_BuildWindowTabs(browser, data);
    case MM_Browser_RefreshWindowTabs: return BrowserWindow_RefreshWindowTabs(browser, data);
    case MM_Browser_ShowInWindow:
        return BrowserWindow_ShowInWindow(browser, data, reinterpret_cast<MP_Browser_ShowInWindow *>(msg)->browser);
    case MM_Browser_BuildHistoryMenus:
        return BrowserWindow_BuildHistoryMenus(browser, data, reinterpret_cast<MP_Browser_BuildHistoryMenus *>(msg)->kind);
    case MM_Browser_ApplySettings: return BrowserWindow_ApplySettings(browser, data);
    case MM_Browser_Snapshot: return snapshot(data, rec);
    case MUIM_Layout: return BrowserWindow_Layout(cl, browser, data, msg);
    default: return DoSuperMethodA(cl, browser, msg);
    }
}

BOOL BrowserWindow_Install()
{
    BrowserHooks hooks = *Browser_Hooks();
    // A second call must stop here. Otherwise our own forget would be stored as the hook below it
    // and would call itself without end.
    if (hooks.windowMethod == BrowserWindow_Method)
        return TRUE;
    hooks.windowMethod = BrowserWindow_Method;
    // The forget hook is chained, with App_ForgetBrowser as the end of the chain when none was
    // set. The hooks further down are filled only where they are empty, so one installed earlier
    // keeps its place.
    g_forgetBelow = hooks.forget ? hooks.forget : App_ForgetBrowser;
    hooks.forget = forget;
    if (!hooks.findWindowByName)
        hooks.findWindowByName = find_window;
    if (!hooks.retitle)
        hooks.retitle = WindowList_Retitle;
    if (!hooks.activated)
        hooks.activated = App_SetActiveBrowser;
    if (!hooks.runAction)
        hooks.runAction = run_action;
    Browser_SetHooks(&hooks);
    return TRUE;
}

// Releases the record and its two history menus but not the window or its gadgets. It can be
// called again, or before any window was built, since without a record it does nothing.
// build_window uses this to clear what a detached window left behind.
void BrowserWindow_Forget(Object *browser)
{
    BrowserData *data = Browser_Data(browser);
    BrowserWindowRecord *rec = record_of(data);
    if (!rec)
        return;
    for (Object *strip : {rec->backMenu, rec->forwardMenu})
        if (strip)
            MUI_DisposeObject(strip);
    // Cleared before the delete, so record_of cannot return a record that is gone.
    data->parts.extra = nullptr;
    delete rec;
}

Object *Browser_NewFastlinkButton(LONG index, BOOL setMinimum)
{
    MUI_CustomClass *button = FastlinkButton_GetClass();
    if (!button)
        return nullptr;
    return NewObject(button->mcc_Class, nullptr, MUIA_Text_SetMin, setMinimum, MA_FastlinkButton_Index, index,
                     MUIA_InnerLeft, 1, MUIA_InnerRight, 1, MUIA_InnerTop, 1, MUIA_InnerBottom, 1, TAG_DONE);
}

Object *BrowserWindow_Part(Object *browser, ULONG part)
{
    BrowserData *data = Browser_Data(browser);
    BrowserWindowRecord *rec = record_of(data);
    // Without a record every part is NULL, including those kept in the browser data. With one, a
    // part the window was built without is NULL as well.
    if (!rec)
        return nullptr;
    switch (part) {
    case BWP_WINDOW: return data->window;
    case BWP_ROOT: return rec->root;
    case BWP_TOP_BAY: return rec->bays[TOP];
    case BWP_BOTTOM_BAY: return rec->bays[BOTTOM];
    case BWP_NAVIGATION: return rec->navigationPanel;
    case BWP_TOOLBAR_GROUP: return rec->toolbarGroup;
    case BWP_TOOLBAR: return data->parts.toolbar;
    case BWP_LOGO: return data->parts.transferAnim;
    case BWP_LOCATION_PANEL: return rec->locationPanel;
    case BWP_LOCATION: return data->locationField;
    case BWP_LOCATION_POPUP: return data->parts.historyPopup;
    case BWP_ADD_BUTTON: return rec->addButton;
    case BWP_BM_BUTTON: return rec->bmButton;
    case BWP_FASTLINKS_PANEL: return rec->fastlinksPanel;
    case BWP_FASTLINKS: return data->parts.fastlinks;
    case BWP_PAGE_AREA: return rec->pageArea;
    case BWP_STATUS_PANEL: return rec->statusPanel;
    case BWP_STATUS_TEXT: return data->statusText;
    case BWP_GAUGE: return data->transferGauge;
    case BWP_LAMPS: return rec->lamps;
    case BWP_SECURE: return data->parts.secureIndicator;
    case BWP_SOURCE: return data->parts.sourceIndicator;
    case BWP_CLOCK: return data->parts.clock;
    case BWP_TAB_ROW: return data->parts.tabRow;
    case BWP_SCROLL_GROUP: return data->scrollGroup;
    default: return nullptr;
    }
}

Object *BrowserWindow_Button(Object *browser, ULONG index)
{
    BrowserWindowRecord *rec = BrowserWindow_Record(browser);
    // NULL for an index past the end as well as for a toolbar position that has no object.
    return rec && index < rec->buttonObjects.size() ? rec->buttonObjects[index] : nullptr;
}

ULONG BrowserWindow_ButtonCount(Object *browser)
{
    BrowserWindowRecord *rec = BrowserWindow_Record(browser);
    // Counts toolbar positions and not visible buttons: entries without an object are included, so
    // each index below the count can be passed to BrowserWindow_Button.
    return rec ? ULONG(rec->buttonObjects.size()) : 0;
}
