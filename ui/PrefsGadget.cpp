// The settings pages' gadgets, their write-back and their checks.

#include "ui/PrefsGadget.h"

#include <cstring>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "include/CatalogIds.h"
#include "platform/asl/AslRequest.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"

// Carries settings between the edit overlay and MUI gadgets. A maker reads a setting by its id,
// creates the gadget with it and appends the gadget, id, kind and rule to the page's list. On the
// way back PrefsGadget_FindBad walks the list for a broken rule, and PrefsGadget_StoreAll walks it
// again, the kind choosing which attribute is read. Storing checks nothing, so the check has to
// come first, and both need living gadgets because the list holds bare pointers. Watched gadgets
// share this flag.
LONG PrefsGadget_RebuildFlag = 0;

namespace {

CONST_STRPTR label_text(ULONG label) { return label ? CatalogStrings[label] : ""; }

IPTR shortcut(ULONG label) { return IPTR(UBYTE(GUI_GetLabelKey(label_text(label)))); }

// A gadget that could not be made is left out, so loops over the list need no null test. Entries
// land in call order, which becomes the write-back order.
void bind(PrefsBindings &bindings, Object *gadget, ULONG id, PrefsBindingKind kind, PrefsCheck check)
{
    if (gadget)
        bindings.push_back({gadget, id, kind, check});
}

CONST_STRPTR text_of(Object *gadget)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(gadget, MUIA_String_Contents));
    return text ? text : "";
}

bool has_control_character(CONST_STRPTR text)
{
    // Bytes are read unsigned: as a signed char, 0xE4 would be -28 and count as below 0x20. CR and
    // LF are among the rejected bytes, as they would end a header line early; 0xA0 and above pass.
    for (const UBYTE *p = reinterpret_cast<const UBYTE *>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || (*p >= 0x80 && *p < 0xA0))
            return true;
    return false;
}

// The port check reads the digits themselves: the integer value of a field
// saturates, so "99999999999" must not pass as a number in range.
bool is_port(CONST_STRPTR text)
{
    const size_t length = std::strlen(text);
    // Five digits are enough for 65535 and keep the sum at 99999 or less, so the LONG below cannot
    // overflow.
    if (length == 0 || length > 5)
        return false;
    LONG value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // "8080" grows as 8, 80, 808, 8080. Leading zeros are accepted, so "00080" passes as 80.
        value = value * 10 + (text[i] - '0');
    }
    return value >= 1 && value <= 65535;
}

// Covers the kinds whose value is a plain number. PrefsGadget_StoreAll handles texts and pens in
// cases of their own.
IPTR attribute_of(PrefsBindingKind kind)
{
    switch (kind) {
    case PREFSBIND_INTEGER: return MUIA_String_Integer;
    case PREFSBIND_CYCLE: return MUIA_Cycle_Active;
    case PREFSBIND_CHECK: return MUIA_Selected;
    case PREFSBIND_SLIDER: return MUIA_Numeric_Value;
    default: return 0;
    }
}

}  // namespace

Object *PrefsGadget_MakeString(PrefsBindings &bindings, ULONG id, ULONG maxLength, ULONG label, CONST_STRPTR fallback,
                               PrefsCheck check)
{
    // MUIA_String_MaxLen counts the closing zero byte, hence the + 1: a maxLength of 255 gives
    // 256.
    Object *gadget = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, maxLength + 1,
                                   MUIA_String_Contents, PrefsEdit_GetString(id, fallback), MUIA_CycleChain, TRUE,
                                   MUIA_ControlChar, shortcut(label), TAG_DONE);
    bind(bindings, gadget, id, PREFSBIND_STRING, check);
    return gadget;
}

Object *PrefsGadget_MakePlaceholder(PrefsBindings &bindings, ULONG id, ULONG maxLength, const CONST_STRPTR *table,
                                    CONST_STRPTR fallback, PrefsCheck check)
{
    Object *pop = MUI_NewObject("Popplaceholder.mcc", MUIA_Popplaceholder_Array, table, MUIA_String_MaxLen,
                                maxLength + 1, MUIA_String_Contents, PrefsEdit_GetString(id, fallback), MUIA_CycleChain,
                                TRUE, TAG_DONE);
    // The list gets the string object inside the pop-up, because the write-back reads
    // MUIA_String_Contents; the caller gets the outer object for its layout.
    bind(bindings, reinterpret_cast<Object *>(GUI_GetAttr(pop, MUIA_Popplaceholder_StringObject)), id,
         PREFSBIND_STRING, check);
    return pop;
}

Object *PrefsGadget_MakeInteger(PrefsBindings &bindings, ULONG id, ULONG label, LONG fallback, PrefsCheck check)
{
    // The longest LONG, -2147483648, takes 11 characters and a zero byte, so it fits both this
    // buffer and the field's limit of 12.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", long(PrefsEdit_GetInt(id, fallback)));
    Object *gadget = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_Accept, "0123456789",
                                   MUIA_String_MaxLen, 12, MUIA_String_Contents, digits, MUIA_CycleChain, TRUE,
                                   MUIA_ControlChar, shortcut(label), TAG_DONE);
    bind(bindings, gadget, id, PREFSBIND_INTEGER, check);
    return gadget;
}

Object *PrefsGadget_MakeCycle(PrefsBindings &bindings, const CONST_STRPTR *entries, ULONG id, ULONG label,
                              LONG fallback)
{
    LONG count = 0;
    while (entries[count])
        ++count;
    LONG active = PrefsEdit_GetInt(id, fallback);
    // A stored number outside the list selects the first entry: with four entries, 4 becomes 0,
    // and the write-back then stores 0.
    if (active < 0 || active >= count)
        active = 0;
    Object *gadget = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, entries, MUIA_Cycle_Active, active,
                                   MUIA_CycleChain, TRUE, MUIA_ControlChar, shortcut(label), TAG_DONE);
    bind(bindings, gadget, id, PREFSBIND_CYCLE, PREFSCHECK_NONE);
    return gadget;
}

namespace {

Object *make_check(PrefsBindings &bindings, ULONG id, ULONG label, LONG fallback)
{
    // MUIO_Checkmark takes only a label, so state and key are set afterwards. The test against 0
    // turns a stored 5 into plain TRUE.
    Object *gadget = MUI_MakeObject(MUIO_Checkmark, label_text(label));
    if (gadget)
        SetAttrs(gadget, MUIA_Selected, PrefsEdit_GetInt(id, fallback) != 0, MUIA_ControlChar, shortcut(label),
                 TAG_DONE);
    bind(bindings, gadget, id, PREFSBIND_CHECK, PREFSCHECK_NONE);
    return gadget;
}

}  // namespace

Object *PrefsGadget_MakeCheck(PrefsBindings &bindings, ULONG id, ULONG label)
{
    return make_check(bindings, id, label, 0);
}

Object *PrefsGadget_MakeCheckOn(PrefsBindings &bindings, ULONG id, ULONG label)
{
    return make_check(bindings, id, label, 1);
}

Object *PrefsGadget_MakeSlider(PrefsBindings &bindings, ULONG id, LONG min, LONG max, LONG fallback)
{
    LONG value = PrefsEdit_GetInt(id, fallback);
    // With a range of 1 to 10, a stored 25 shows as 10 and a stored 0 as 1; the write-back stores
    // the clamped number.
    value = value < min ? min : value > max ? max : value;
    Object *gadget = MUI_NewObject("Slider.mui", MUIA_Numeric_Min, min, MUIA_Numeric_Max, max, MUIA_Numeric_Value,
                                   value, MUIA_CycleChain, TRUE, TAG_DONE);
    bind(bindings, gadget, id, PREFSBIND_SLIDER, PREFSCHECK_NONE);
    return gadget;
}

Object *PrefsGadget_MakePen(PrefsBindings &bindings, ULONG id, ULONG title)
{
    Object *gadget = MUI_NewObject("Poppen.mui", MUIA_Window_Title, CatalogStrings[title], MUIA_CycleChain, TRUE,
                                   TAG_DONE);
    if (!gadget)
        return nullptr;
    if (const PrefsItem *item = PrefsEdit_GetItem(id)) {
        // The stored bytes are a text padded with zeros; the hidden zero
        // after the item ends one that fills all 32.
        SetAttrs(gadget, MUIA_Pendisplay_Spec, IPTR(item->pi_Data), TAG_DONE);
    }
    bind(bindings, gadget, id, PREFSBIND_PEN, PREFSCHECK_NONE);
    return gadget;
}

Object *PrefsGadget_MakeFile(PrefsBindings &bindings, ULONG id, ULONG maxLength, ULONG title, BOOL drawersOnly,
                             CONST_STRPTR fallback)
{
    Object *field = PrefsGadget_MakeString(bindings, id, maxLength, title, fallback);
    Object *button = MUI_MakeObject(MUIO_PopButton, drawersOnly ? MUII_PopDrawer : MUII_PopFile);
    if (!field || !button) {
        if (field) {
            // PrefsGadget_MakeString appended the field last, so pop_back removes exactly its
            // entry; nothing else may be bound in between. With no pop-up around them, the parts
            // have no parent and are disposed of here.
            bindings.pop_back();
            MUI_DisposeObject(field);
        }
        if (button)
            MUI_DisposeObject(button);
        return nullptr;
    }
    Object *pop = MUI_NewObject("Popasl.mui", MUIA_Popstring_String, field, MUIA_Popstring_Button, button,
                                ASLFR_TitleText, CatalogStrings[title], ASLFR_DrawersOnly, drawersOnly,
                                ASLFR_RejectIcons, TRUE, TAG_DONE);
    if (!pop)
        bindings.pop_back();
    return pop;
}

void PrefsGadget_StoreString(Object *gadget, ULONG id)
{
    (void)PrefsEdit_SetString(id, text_of(gadget));
}

void PrefsGadget_StoreInt(Object *gadget, IPTR attribute, ULONG id)
{
    (void)PrefsEdit_SetInt(id, LONG(GUI_GetAttr(gadget, attribute)));
}

// Writes no closing NULL, so an array meant for a cycle gadget needs one more element than count,
// left NULL.
void PrefsGadget_FillCatalogArray(CONST_STRPTR *array, ULONG first, ULONG count)
{
    for (ULONG i = 0; i < count; ++i)
        array[i] = CatalogStrings[first + i];
}

void PrefsGadget_WatchChange(Object *gadget, IPTR attribute)
{
    // The 3 counts the values that follow it. MUIM_WriteLong writes a whole LONG, so the flag must
    // keep that type. Changing a gadget and then changing it back still leaves the flag at 1.
    if (gadget)
        DoMethod(gadget, MUIM_Notify, attribute, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong, 1,
                 &PrefsGadget_RebuildFlag);
}

Object *PrefsGadget_Help(Object *gadget, ULONG help)
{
    if (gadget && help)
        SetAttrs(gadget, MUIA_ShortHelp, CatalogStrings[help], TAG_DONE);
    return gadget;
}

// The first offender in list order is returned, as a pointer into the vector that is good only
// until the list changes. *why stays untouched when NULL is returned.
const PrefsBinding *PrefsGadget_FindBad(const PrefsBindings &bindings, ULONG *why)
{
    for (const PrefsBinding &binding : bindings) {
        if (binding.check == PREFSCHECK_PORT && !is_port(text_of(binding.gadget))) {
            *why = MSG_PREFS_BAD_PORT;
            return &binding;
        }
        if (binding.check == PREFSCHECK_HEADER && has_control_character(text_of(binding.gadget))) {
            *why = MSG_PREFS_BAD_HEADER_TEXT;
            return &binding;
        }
    }
    return nullptr;
}

void PrefsGadget_StoreAll(const PrefsBindings &bindings)
{
    for (const PrefsBinding &binding : bindings) {
        switch (binding.kind) {
        case PREFSBIND_STRING: PrefsGadget_StoreString(binding.gadget, binding.id); break;
        case PREFSBIND_PEN: {
            // The item is stored at its full length, so the buffer is zeroed to pad short texts.
            // Copying one byte less than its size keeps a final zero: 40 characters are cut to 31.
            // A NULL answer stores 32 zero bytes.
            char spec[PREFS_PEN_LENGTH] = {};
            auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(binding.gadget, MUIA_Pendisplay_Spec));
            if (text)
                std::strncpy(spec, text, sizeof spec - 1);
            (void)PrefsEdit_SetData(binding.id, PREFS_PEN_LENGTH, spec);
            break;
        }
        default: PrefsGadget_StoreInt(binding.gadget, attribute_of(binding.kind), binding.id); break;
        }
    }
}

Object *PrefsGadget_Find(const PrefsBindings &bindings, ULONG id)
{
    for (const PrefsBinding &binding : bindings)
        if (binding.id == id)
            return binding.gadget;
    return nullptr;
}
