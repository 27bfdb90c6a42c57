// The Mail/News page: the user's address and name, the mail server, and
// which programs send mail, read news and open telnet links.

#include "ui/PrefsMailNewsPageClass.h"

#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Lets the user choose how mail and news are handled and locks the fields that the choice makes
// irrelevant. on_New fills the shared text tables, builds the gadgets on them and keeps the
// pointers that on_UpdateGadgets needs; both cycles then send the page a method that runs it again
// after a change. The MAIL and NEWS constants are positions in those cycles. Reading and storing
// the settings is left to the bindings handed to PrefsPage_New.
constexpr LONG MAIL_INTERNAL = 0;
constexpr LONG MAIL_EXTERNAL = 2;
constexpr LONG NEWS_EXTERNAL = 1;
constexpr ULONG FIELD_LENGTH = 255;

// Pointers to gadgets owned by the page's object tree. on_New fills them with one positional list,
// so the order of the fields here must match the order there.
struct PrefsMailNewsPageData {
    Object *realName;
    Object *organization;
    Object *smtp;
    Object *signature;
    Object *newsCommand;
    Object *mailerCommand;
    Object *mailApp;
    Object *newsApp;
};

MUI_CustomClass *g_class = nullptr;
// Three texts and a null end. The cycle gadget uses the array in place, so it has to outlive the
// page and is not a local of on_New.
CONST_STRPTR g_mailApps[4];
CONST_STRPTR g_newsApps[3];
// Placeholder rows, made from the catalog texts when a page opens.
std::string g_rows[7];
// The three row tables point into the strings of g_rows, so they are valid only until fill_rows
// changes those strings and must be refilled with them.
CONST_STRPTR g_mailerRows[4];
CONST_STRPTR g_newsRows[3];
CONST_STRPTR g_telnetRows[3];

PrefsMailNewsPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsMailNewsPageData *>(INST_DATA(cl, obj));
}

void fill_rows()
{
    // Three mailer rows, two news rows and two telnet rows, in the same order as tables and counts
    // below.
    const ULONG texts[7] = {620, 621, 622, 618, 619, 616, 617};
    // All strings are set before the first c_str() is taken, because assigning to a string can
    // move its text.
    for (int i = 0; i < 7; ++i)
        g_rows[i] = CatalogStrings[texts[i]];
    CONST_STRPTR *tables[3] = {g_mailerRows, g_newsRows, g_telnetRows};
    const int counts[3] = {3, 2, 2};
    // row runs on across the tables: 0 to 2 go to the mailer rows, 3 and 4 to news, 5 and 6 to
    // telnet.
    for (int t = 0, row = 0; t < 3; ++t) {
        for (int i = 0; i < counts[t]; ++i)
            tables[t][i] = g_rows[row++].c_str();
        // Each table has one slot more than its count, for this end mark.
        tables[t][counts[t]] = nullptr;
    }
}

IPTR on_UpdateGadgets(IClass *cl, Object *obj)
{
    PrefsMailNewsPageData *data = data_of(cl, obj);
    const LONG mail = LONG(GUI_GetAttr(data->mailApp, MUIA_Cycle_Active));
    const LONG news = LONG(GUI_GetAttr(data->newsApp, MUIA_Cycle_Active));
    PrefsPage_Set(data->newsCommand, MUIA_Disabled, news != NEWS_EXTERNAL);
    // Cycle position 1 is neither internal nor external, so it locks the mailer command here and
    // the four internal mail fields below. The address field is in neither set and stays open.
    PrefsPage_Set(data->mailerCommand, MUIA_Disabled, mail != MAIL_EXTERNAL);
    for (Object *field : {data->realName, data->organization, data->smtp, data->signature})
        PrefsPage_Set(field, MUIA_Disabled, mail != MAIL_INTERNAL);
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    PrefsGadget_FillCatalogArray(g_mailApps, 352, 3);
    PrefsGadget_FillCatalogArray(g_newsApps, 353, 2);
    // The placeholder gadgets below are given these tables, so the rows must be filled first.
    fill_rows();
    Object *email = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_EMAIL, FIELD_LENGTH, 355), 147);
    Object *name = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_REALNAME, FIELD_LENGTH, 357), 148);
    Object *org = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_ORGANIZATION, FIELD_LENGTH, 356), 149);
    Object *signature = PrefsGadget_MakeFile(b, PREF_NET_SIGNATURE, FIELD_LENGTH, 697, FALSE);
    Object *smtp = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_SMTPSERVER, FIELD_LENGTH, 358), 150);
    Object *mailApp = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_mailApps, PREF_NET_MAILAPP, 350), 151);
    Object *mailer = PrefsGadget_Help(
        PrefsGadget_MakePlaceholder(b, PREF_NET_MAILERCMD, FIELD_LENGTH, g_mailerRows), 351);
    Object *newsApp = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_newsApps, PREF_NET_NEWSAPP, 348), 152);
    Object *news = PrefsGadget_Help(PrefsGadget_MakePlaceholder(b, PREF_NET_NEWSCMD, FIELD_LENGTH, g_newsRows), 349);
    Object *telnet = PrefsGadget_Help(
        PrefsGadget_MakePlaceholder(b, PREF_NET_TELNETCMD, FIELD_LENGTH, g_telnetRows), 347);
    // Weight 0 holds the cycle at its smallest width and leaves the rest of the row to the command
    // field.
    PrefsPage_Set(mailApp, MUIA_Weight, 0);
    PrefsPage_Set(newsApp, MUIA_Weight, 0);
    // The cells alternate between label and gadget for a two-column layout; adding one without the
    // other would shift all that follow.
    Object *content = PrefsPage_Frame(345,
                                      {PrefsPage_Label(355), email, PrefsPage_Label(357), name, PrefsPage_Label(356),
                                       org, PrefsPage_Label(697), signature, PrefsPage_Label(358), smtp,
                                       PrefsPage_Label(350), PrefsPage_Row({mailApp, mailer}), PrefsPage_Label(348),
                                       PrefsPage_Row({newsApp, news}), PrefsPage_Label(346), telnet},
                                      2);
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj)
        return 0;
    // b is empty by now, since the page has taken its contents; lookups go through the page's own
    // bindings.
    PrefsBindings &bound = *PrefsPage_Bindings(obj);
    *data_of(cl, obj) = {name, org, smtp, PrefsGadget_Find(bound, PREF_NET_SIGNATURE), PrefsGadget_Find(bound, PREF_NET_NEWSCMD),
                         PrefsGadget_Find(bound, PREF_NET_MAILERCMD), mailApp, newsApp};
    // Connected after the data is filled, because the handler reads those pointers.
    for (Object *cycle : {mailApp, newsApp})
        DoMethod(cycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, obj, 1, MM_PrefsMailNews_UpdateGadgets);
    // Notifications report changes only, so the locks for the stored choices are set once by hand.
    on_UpdateGadgets(cl, obj);
    return IPTR(obj);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_PrefsMailNews_UpdateGadgets: return on_UpdateGadgets(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsMailNewsPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsMailNewsPageData), dispatcher);
}

void PrefsMailNewsPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsMailNewsPageClass_Get() { return g_class; }
