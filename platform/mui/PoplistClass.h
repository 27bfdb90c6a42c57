#pragma once
// Poplist.mui: a Popobject whose pop-up is a list view of the texts of
// MUIA_Poplist_Array (a NULL-ended array of texts, copied by the list).
// A double click or a close with success puts the active entry into the
// string (MUIA_String_Contents). Main task only.

#include "platform/mui/PopobjectClass.h"

extern "C" {

MUI_CustomClass *PoplistClass_Create(void);

}  // extern "C"
