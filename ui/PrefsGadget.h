#pragma once
// The gadgets of the settings pages. Each shows one setting as the edit
// overlay, the store or, when both lack it, the readers' own fallback has
// it, and is recorded in its page's binding list; the page writes every
// binding back into the overlay when it goes, after checking the values
// that have rules (ports, header texts).
//
// Main task only.

#include <vector>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

/// How a gadget's value goes back into the overlay.
enum PrefsBindingKind : ULONG {
    PREFSBIND_STRING,   // MUIA_String_Contents, as text
    PREFSBIND_INTEGER,  // MUIA_String_Integer
    PREFSBIND_CYCLE,    // MUIA_Cycle_Active
    PREFSBIND_CHECK,    // MUIA_Selected
    PREFSBIND_SLIDER,   // MUIA_Numeric_Value
    PREFSBIND_PEN,      // MUIA_Pendisplay_Spec, as 32 bytes of data
};

/// What a value must be before it may be written back.
enum PrefsCheck : ULONG {
    PREFSCHECK_NONE,
    PREFSCHECK_PORT,    // a number 1..65535
    PREFSCHECK_HEADER,  // a text without control characters (goes into request headers)
};

struct PrefsBinding {
    Object *gadget;
    ULONG id;
    PrefsBindingKind kind;
    PrefsCheck check;
};

/// The bindings of one page, in write-back order.
using PrefsBindings = std::vector<PrefsBinding>;

/// The length of a pen specification as it is stored.
constexpr ULONG PREFS_PEN_LENGTH = 32;

/// The rebuild flag: set to 1 by every change of a watched gadget while the
/// settings window is open; the window clears it when it opens.
extern LONG PrefsGadget_RebuildFlag;

/// A one-line text field (Inkline.mcc, string frame, cycle chain, shortcut
/// from catalog text label; 0: none) of at most maxLength characters
/// holding the setting id, fallback when absent.
[[nodiscard]] Object *PrefsGadget_MakeString(PrefsBindings &bindings, ULONG id, ULONG maxLength, ULONG label,
                                             CONST_STRPTR fallback = "", PrefsCheck check = PREFSCHECK_NONE);
/// A text field with a pop-up list of placeholders (table: "insert|text"
/// rows ending in NULL). The binding is the field inside it.
[[nodiscard]] Object *PrefsGadget_MakePlaceholder(PrefsBindings &bindings, ULONG id, ULONG maxLength,
                                                  const CONST_STRPTR *table, CONST_STRPTR fallback = "",
                                                  PrefsCheck check = PREFSCHECK_NONE);
/// A field that takes only digits and holds the setting as a number.
[[nodiscard]] Object *PrefsGadget_MakeInteger(PrefsBindings &bindings, ULONG id, ULONG label, LONG fallback = 0,
                                              PrefsCheck check = PREFSCHECK_NONE);
/// A cycle gadget of entries (NULL-ended, the caller's for the gadget's
/// life) whose active entry is the setting.
[[nodiscard]] Object *PrefsGadget_MakeCycle(PrefsBindings &bindings, const CONST_STRPTR *entries, ULONG id,
                                            ULONG label, LONG fallback = 0);
/// A checkmark selected as the setting is non-zero (absent: off, or on
/// for MakeCheckOn).
[[nodiscard]] Object *PrefsGadget_MakeCheck(PrefsBindings &bindings, ULONG id, ULONG label);
[[nodiscard]] Object *PrefsGadget_MakeCheckOn(PrefsBindings &bindings, ULONG id, ULONG label);
/// A slider from min to max showing the setting.
[[nodiscard]] Object *PrefsGadget_MakeSlider(PrefsBindings &bindings, ULONG id, LONG min, LONG max, LONG fallback);
/// A pen pop-up titled by catalog text title showing the pen specification
/// stored under id (absent: the pop-up's own default).
[[nodiscard]] Object *PrefsGadget_MakePen(PrefsBindings &bindings, ULONG id, ULONG title);
/// A file or drawer pop-up (drawersOnly) titled by catalog text title
/// around a field bound to id.
[[nodiscard]] Object *PrefsGadget_MakeFile(PrefsBindings &bindings, ULONG id, ULONG maxLength, ULONG title,
                                           BOOL drawersOnly, CONST_STRPTR fallback = "");

/// Writes the gadget's text / its value of attribute into the overlay.
void PrefsGadget_StoreString(Object *gadget, ULONG id);
void PrefsGadget_StoreInt(Object *gadget, IPTR attribute, ULONG id);

/// Writes count consecutive catalog texts from first into array.
void PrefsGadget_FillCatalogArray(CONST_STRPTR *array, ULONG first, ULONG count);

/// Every change of the gadget's attribute sets the rebuild flag.
void PrefsGadget_WatchChange(Object *gadget, IPTR attribute);

/// Sets a short help from catalog text help (0: none) and answers gadget.
Object *PrefsGadget_Help(Object *gadget, ULONG help);

/// The first binding whose value breaks its rule, or NULL; *why then is
/// the catalog text that says what is wrong.
[[nodiscard]] const PrefsBinding *PrefsGadget_FindBad(const PrefsBindings &bindings, ULONG *why);

/// Writes every binding back into the overlay, in order.
void PrefsGadget_StoreAll(const PrefsBindings &bindings);

/// The gadget bound to id, NULL when none.
[[nodiscard]] Object *PrefsGadget_Find(const PrefsBindings &bindings, ULONG id);
