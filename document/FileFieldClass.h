#pragma once
// FileFieldClass (Popasl.mui with its default file requester): INPUT
// TYPE=FILE. The user types or picks a file name; a multipart submission
// sends that file's bytes as "application/octet-stream" under the file part
// of the name. Nothing is read unless the user chose it on this page view:
// the name always starts empty (a remembered one is never restored, and
// none is remembered), and a script cannot set it. In a URL-encoded form it
// adds nothing and reads nothing. A file that cannot be read whole stops
// the submit with an error-log entry; an empty file sends an empty part.
// Not scriptable.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Default (copied), MA_FormElement_Value (the string's
// contents), MA_FormElement_Form, MA_FormElement_FormIndex,
// MA_FormElement_Index, MA_FormElement_Size.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL FileFieldClass_Create();
void FileFieldClass_Delete();
[[nodiscard]] MUI_CustomClass *FileFieldClass_Get();
