// The Network page: proxies, the connection limit and offline detection.

#include "ui/PrefsNetworkPageClass.h"

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// What the proxy code uses for a row whose host or port is not stored.
constexpr CONST_STRPTR DEFAULT_PROXY_HOST = "localhost";
constexpr LONG DEFAULT_PROXY_PORT = 80;
// The slider's starting value when none is stored, within its range of 1 to 32.
constexpr LONG DEFAULT_CONNECTIONS = 8;

// One line of the manual proxy table. The port and switch settings have no fields here, since
// manual_table derives their numbers from host.
struct ProxyRow {
    ULONG label;    // catalog number
    ULONG host;     // the host setting; the port is host + 0x800, the switch host + 0x400
    char hostKey;   // shortcuts of the two fields
    char portKey;
    // Without a switch the row gets an empty cell in its place, and its fields are never locked.
    bool hasSwitch;
    ULONG switchHelp;
};

// The order is that of the rows on the page, and the shortcuts run through the digits from 1 to 9
// and then 0. A new row needs a host setting whose port and switch settings lie at the same
// distances.
constexpr ProxyRow ROWS[] = {
    {625, PREF_PROXY_HTTPHOST, '1', '2', true, 113},  {626, PREF_PROXY_FTPHOST, '3', '4', true, 116},
    {627, PREF_PROXY_SSLHOST, '5', '6', true, 117},   {628, PREF_PROXY_GOPHERHOST, '7', '8', false, 0},
    {629, PREF_PROXY_WAISHOST, '9', '0', false, 0},
};

MUI_CustomClass *g_class = nullptr;
CONST_STRPTR g_modes[4];
// Two texts; the third slot is never filled and stays null to end the list.
CONST_STRPTR g_offline[3];

Object *header(CONST_STRPTR text) { return PrefsPage_Text(text); }

// Each use switch locks its row's fields while it is off.
void couple(Object *use, Object *host, Object *port)
{
    for (Object *field : {host, port}) {
        // Sets the state at opening; the notification handles changes. A switch that is on gives
        // FALSE, so the field is open.
        PrefsPage_Set(field, MUIA_Disabled, !GUI_GetAttr(use, MUIA_Selected));
        DoMethod(use, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, field, 3, MUIM_Set, MUIA_Disabled,
                 MUIV_NotTriggerValue);
    }
}

Object *manual_table(PrefsBindings &b)
{
    // The first row: an empty cell above the labels, then the titles for host, port and switch.
    // The cells added per row below must keep this order.
    std::vector<Object *> cells = {PrefsPage_HSpace(), header(CatalogStrings[291]), header(CatalogStrings[292]),
                                   header(CatalogStrings[290])};
    for (const ProxyRow &row : ROWS) {
        Object *use = row.hasSwitch ? PrefsGadget_Help(PrefsGadget_MakeCheck(b, row.host + 0x400, row.label),
                                                       row.switchHelp)
                                    : PrefsPage_HSpace();
        Object *port = PrefsGadget_Help(
            PrefsGadget_MakeInteger(b, row.host + 0x800, 0, DEFAULT_PROXY_PORT, PREFSCHECK_PORT), 115);
        Object *host = PrefsGadget_Help(PrefsGadget_MakeString(b, row.host, 255, 0, DEFAULT_PROXY_HOST), 114);
        PrefsPage_Set(host, MUIA_ControlChar, IPTR(row.hostKey));
        PrefsPage_Set(port, MUIA_ControlChar, IPTR(row.portKey));
        // Narrow beside the host field, which keeps MUI's default weight of 100.
        PrefsPage_Set(port, MUIA_Weight, 9);
        // Gadgets that could not be made are not coupled, but they still go into cells as null.
        if (row.hasSwitch && use && host && port)
            couple(use, host, port);
        // A null cell makes PrefsPage_Group free the others and return null, so one failure ends
        // the table without cleanup here.
        cells.insert(cells.end(), {PrefsPage_Label(row.label), host, port, use});
    }
    // Four columns: the title row and five proxy rows make 24 cells.
    Object *table = PrefsPage_Group(cells, FALSE, 4);
    Object *noProxy = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_PROXY_NOPROXY, 511, 294), 118);
    return PrefsPage_Group({table, PrefsPage_Row({PrefsPage_Label(294), noProxy})});
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    PrefsGadget_FillCatalogArray(g_modes, 295, 3);
    // Set singly because text 604 comes before 603. The cycle takes its entries from the array, so
    // this precedes PrefsGadget_MakeCycle.
    g_offline[0] = CatalogStrings[604];
    g_offline[1] = CatalogStrings[603];
    Object *mode = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_modes, PREF_PROXY_MODE, 0), 111);
    // Automatic configuration would run a script fetched from the network;
    // the URL is kept, and the page says that the mode goes direct.
    Object *autoURL = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_PROXY_AUTOURL, 255, 0), 112);
    PrefsPage_Set(autoURL, MUIA_Disabled, TRUE);
    Object *autoPage = PrefsPage_Group(
        {PrefsPage_Text(CatalogStrings[298]), autoURL, PrefsPage_Text(CatalogStrings[MSG_PREFS_NO_AUTOPROXY])});
    Object *pages = nullptr;
    // The pages must stand in the order of the modes, as the cycle's position is used as the page
    // number: this empty page is 0, the automatic one 1 and the manual one 2.
    if (Object *empty = MUI_NewObject("Rectangle.mui", TAG_DONE)) {
        Object *manual = manual_table(b);
        // The first page shown follows the mode that the cycle holds already.
        pages = autoPage && manual ? MUI_NewObject("Group.mui", MUIA_Group_PageMode, TRUE, MUIA_Group_Child, empty,
                                                   MUIA_Group_Child, autoPage, MUIA_Group_Child, manual,
                                                   MUIA_Group_ActivePage, GUI_GetAttr(mode, MUIA_Cycle_Active),
                                                   TAG_DONE)
                                   : nullptr;
        // If autoPage or manual is missing, no group is tried and the parts that do exist have no
        // parent, so they are freed here.
        if (!pages)
            for (Object *part : {empty, autoPage, manual})
                if (part)
                    MUI_DisposeObject(part);
    } else if (autoPage) {
        // The manual table has not been built at this point, so autoPage is the one part to free.
        MUI_DisposeObject(autoPage);
    }
    Object *connections = PrefsGadget_Help(
        PrefsGadget_MakeSlider(b, PREF_NET_MAXCONNECTIONS, 1, 32, DEFAULT_CONNECTIONS), 119);
    PrefsGadget_WatchChange(connections, MUIA_Numeric_Value);
    Object *offline = PrefsGadget_MakeCycle(b, g_offline, PREF_NET_OFFLINEDETECT, 602);
    Object *content = PrefsPage_Group({PrefsPage_Frame(289, {mode, pages}), PrefsPage_Frame(299, {connections}),
                                       PrefsPage_Frame(605, {PrefsPage_Row({PrefsPage_Label(602), offline})})});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    // The trigger value is the new cycle position: choosing the third mode sends 2, which brings
    // up the manual page.
    if (obj)
        DoMethod(mode, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, pages, 3, MUIM_Set, MUIA_Group_ActivePage,
                 MUIV_TriggerValue);
    return IPTR(obj);
}

}  // namespace

BOOL PrefsNetworkPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsNetworkPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsNetworkPageClass_Get() { return g_class; }
