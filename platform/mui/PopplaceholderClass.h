#pragma once
// Popplaceholder.mcc: a text field with a pop-up list of placeholders.
//
// MUIA_Popplaceholder_Array (at creation): a NULL-ended array of
// "insert|description" texts (copied), shown in two columns. Choosing a row
// (a double click, or a close with success) inserts its text before the
// "|" into the field at the cursor; MUIM_Popplaceholder_Insert {row} does
// the same for a row (FALSE when there is none). MUIA_String_Contents and
// MUIA_String_MaxLen (at creation; default 256) are those of the field;
// MUIA_Popplaceholder_StringObject (get) is the field. Main task only.

#include "platform/mui/PopobjectClass.h"

extern "C" {

// The class (Popplaceholder.mcc); made by the registry.
MUI_CustomClass *PopplaceholderClass_Create(void);

}  // extern "C"
