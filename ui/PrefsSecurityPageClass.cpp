// The Security page: form warnings, Referer, anonymous FTP, SSL pages in
// the cache and the cookie policies.

#include "ui/PrefsSecurityPageClass.h"

#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "platform/intuition/RootClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds a settings page out of a table of check boxes and two cookie policy cycles. Each table
// row gives a setting with its catalog label and help text, and each gadget is bound to its
// setting in a local PrefsBindings that PrefsPage_New hands to the page. From then on the base
// class does the checking and writing back.
struct Switch {
    ULONG id;
    ULONG label;
    ULONG help;
};

constexpr Switch SWITCHES[] = {
    {PREF_SECURITY_ASKMAILTOFORM, 334, 134}, {PREF_SECURITY_WARNINSECUREFORM, 341, 135},
    {PREF_SECURITY_NOREFERER, 342, 136},     {PREF_SECURITY_NOFTPEMAIL, 343, 137},
    {PREF_SECURITY_NOSSLCACHE, 344, 138},
};

MUI_CustomClass *g_class = nullptr;
CONST_STRPTR g_policies[4];

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // Three texts from 338 on; the fourth slot is for the NULL that ends a cycle's entries.
    PrefsGadget_FillCatalogArray(g_policies, 338, 3);
    std::vector<Object *> rows;
    // Four cells a switch, to match the four columns of the grid below: five switches give 20
    // cells in five rows.
    for (const Switch &s : SWITCHES)
        rows.insert(rows.end(), {PrefsPage_HSpace(), PrefsGadget_Help(PrefsGadget_MakeCheck(b, s.id, s.label), s.help),
                                 PrefsPage_Label(s.label), PrefsPage_HSpace()});
    // The cookie code accepts when the policy is not stored.
    Object *temporary = PrefsGadget_Help(
        PrefsGadget_MakeCycle(b, g_policies, PREF_SECURITY_TEMPCOOKIES, 336, COOKIE_POLICY_ACCEPT), 139);
    Object *persistent = PrefsGadget_Help(
        PrefsGadget_MakeCycle(b, g_policies, PREF_SECURITY_PERMCOOKIES, 337, COOKIE_POLICY_ACCEPT), 140);
    Object *content = PrefsPage_Group(
        {PrefsPage_Frame(333, {PrefsPage_Group(rows, FALSE, 4)}),
         PrefsPage_Frame(335, {PrefsPage_Row({PrefsPage_Label(336), temporary, PrefsPage_HSpace(),
                                              PrefsPage_Label(337), persistent})})});
    return PrefsPage_New(cl, obj, msg, content, b);
}

}  // namespace

BOOL PrefsSecurityPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsSecurityPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsSecurityPageClass_Get() { return g_class; }
