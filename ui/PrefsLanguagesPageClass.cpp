// The Languages page: the Accept-Language text, typed, picked from the
// language table, or made from the locale's preferred languages.

#include "ui/PrefsLanguagesPageClass.h"

#include <cstring>
#include <string>

#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/locale/Language.h"
#include "platform/locale/Locale.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Edits one text setting through a gadget that also offers this table, whose entries hold a code
// with its comma, a bar and a description. The button sends the page MM_PrefsLanguages_FromLocale,
// which matches the system's preferred languages against the table and replaces the text. On
// disposal the text is tidied first and then stored by the shared page class.
constexpr CONST_STRPTR LANGUAGES[] = {
    "*, |All",       "da,|Dansk",    "de,|Deutsch",      "en,|English", "es,|Espa\361ol", "fr,|Fran\347ais",
    "it,|Italiano", "nl,|Nederlands", "no,|Norsk", "pt,|Portuguese", "sv,|Swedish", nullptr,
};

struct PrefsLanguagesPageData {
    // The gadget bound to PREF_MISC_ACCEPTLANGUAGE; it belongs to the page's object tree and is
    // not freed separately.
    Object *field;
};

MUI_CustomClass *g_class = nullptr;

PrefsLanguagesPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsLanguagesPageData *>(INST_DATA(cl, obj));
}

// An entry stands for a preferred language when its description is the
// language's name, or when its code is the code of that language (the
// locale names languages in their own tongue: "svenska" for "sv").
bool entry_matches(CONST_STRPTR entry, CONST_STRPTR language, const Locale *locale)
{
    CONST_STRPTR bar = std::strchr(entry, '|');
    if (!bar)
        return false;
    if (StrnCmp(locale, bar + 1, language, -1, SC_ASCII) == 0)
        return true;
    // The character before the bar is the comma, which is left out: in "sv,|Swedish" the bar is at
    // offset 3, so the code is the 2 characters "sv".
    const std::string code(entry, size_t(bar - entry - 1));
    CONST_STRPTR name = Locale_LanguageForCode(code.c_str());
    return name && StrnCmp(locale, name, language, -1, SC_ASCII) == 0;
}

IPTR on_FromLocale(IClass *cl, Object *obj)
{
    std::string text;
    if (Locale *locale = OpenLocale(nullptr)) {
        // The outer loop follows the user's order of preference, so the text does too. The inner
        // loop starts after the catch-all entry and copies 3 characters, code and comma, plus a
        // space: "deutsch" and then "english" give "de, en, " before the star is added.
        for (int i = 0; i < LOCALE_MAX_LANGUAGES && locale->loc_PrefLanguages[i]; ++i)
            for (CONST_STRPTR const *entry = LANGUAGES + 1; *entry; ++entry)
                if (entry_matches(*entry, locale->loc_PrefLanguages[i], locale))
                    text.append(*entry, 3).append(" ");
        CloseLocale(locale);
    }
    // The star closes the list in every case; without a locale or a match it is the whole text.
    text += "*";
    PrefsPage_Set(data_of(cl, obj)->field, MUIA_String_Contents, IPTR(text.c_str()));
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    Object *pop = PrefsGadget_Help(
        PrefsGadget_MakePlaceholder(b, PREF_MISC_ACCEPTLANGUAGE, 255, LANGUAGES, "", PREFSCHECK_HEADER), 176);
    Object *button = GUI_MakeHelpButton(693, 177);
    Object *content = PrefsPage_Frame(691, {PrefsPage_Row({PrefsPage_Label(692), pop, button})});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (obj) {
        // PrefsPage_New has moved the bindings out of b into the page, so the lookup must go
        // through PrefsPage_Bindings.
        data_of(cl, obj)->field = PrefsGadget_Find(*PrefsPage_Bindings(obj), PREF_MISC_ACCEPTLANGUAGE);
        // MUIA_Pressed turns FALSE when the button is released, so the text is replaced then and
        // not at the press.
        DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsLanguages_FromLocale);
    }
    return IPTR(obj);
}

// A list typed with a comma at its end is stored without it.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    Object *field = data_of(cl, obj)->field;
    std::string text = GUI_GetString(field) ? GUI_GetString(field) : "";
    // One comma goes, and only from the very end: "de,en," becomes "de,en".
    if (!text.empty() && text.back() == ',') {
        text.pop_back();
        PrefsPage_Set(field, MUIA_String_Contents, IPTR(text.c_str()));
    }
    // This must come last: the shared class stores the gadgets' values during OM_DISPOSE and the
    // gadgets then go with the group.
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PrefsLanguages_FromLocale: return on_FromLocale(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsLanguagesPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsLanguagesPageData), dispatcher);
}

void PrefsLanguagesPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsLanguagesPageClass_Get() { return g_class; }
