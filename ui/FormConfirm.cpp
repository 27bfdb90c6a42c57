#include "ui/FormConfirm.h"

#include <cstring>
#include <string>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "document/FormClass.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/mui/Requester.h"

namespace {

// Button numbers of "*Submit|Submit and don't warn again|Cancel".
constexpr LONG answer_submit = 1;
constexpr LONG answer_stop_warning = 2;

// The recipient of a mailto: URL: what follows the scheme up to a "?".
std::string recipient_of(CONST_STRPTR url)
{
    const char *colon = std::strchr(url, ':');
    std::string address = colon ? colon + 1 : url;
    size_t query = address.find('?');
    if (query != std::string::npos)
        address.resize(query);
    return address;
}

}  // namespace

BOOL FormConfirm_Ask(CONST_STRPTR url, BOOL mailto)
{
    if (!url)
        return FALSE;
    LONG answer;
    if (mailto) {
        // The address is outside text: a value in the format, its escape codes out.
        std::string address = GUI_StripEscapes(recipient_of(url).c_str());
        answer = MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_TREVANE_SECURITY_WARNING],
                             CatalogStrings[MSG_SUBMIT_SUBMIT_AND_DONT], CatalogStrings[MSG_YOU_ARE_ABOUT_TO],
                             address.c_str());
    } else {
        answer = MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_TREVANE_SECURITY_WARNING],
                             CatalogStrings[MSG_SUBMIT_SUBMIT_AND_DONT], "%s", CatalogStrings[MSG_THE_DATA_YOU_ARE]);
    }
    if (answer == answer_stop_warning)
        (void)Prefs_SetInt(mailto ? PREF_SECURITY_ASKMAILTOFORM : PREF_SECURITY_WARNINSECUREFORM, 0);
    return answer == answer_submit || answer == answer_stop_warning;
}

void FormConfirm_Install() { Form_SetConfirmHook(FormConfirm_Ask); }
void FormConfirm_Uninstall() { Form_SetConfirmHook(nullptr); }
