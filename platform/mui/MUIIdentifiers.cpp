#include "platform/mui/MUIIdentifiers.h"


namespace {

const MUI_IdentifierEntry kEntries[] = {
#define MUI_ID(name, value) {#name, static_cast<IPTR>(value##u)},
#include "platform/mui/MUIIdentifiers.def"
#undef MUI_ID
    {nullptr, 0},
};

bool in_toolkit_range(IPTR value)
{
    ULONG high = static_cast<ULONG>(value) >> 16;
    return high == 0x8042u || high == 0x80F1u || high == 0x80F2u;
}

}  // namespace

extern "C" {

const MUI_IdentifierEntry *MUI_Identifiers(void) { return kEntries; }

CONST_STRPTR MUI_IdentifierName(IPTR value)
{
    for (const MUI_IdentifierEntry *entry = kEntries; entry->name; ++entry)
        if (entry->value == value)
            return entry->name;
    return nullptr;
}

BOOL MUI_IsToolkitMethod(IPTR value)
{
    // Root methods (OM_NEW...) sit below the user range; the 0x8042xxxx
    // range includes the toolkit methods the program names only by number.
    if (value < 0x80000000u)
        return TRUE;
    return in_toolkit_range(value) ? TRUE : FALSE;
}

}  // extern "C"
