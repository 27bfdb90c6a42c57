#pragma once
// FormClass (Area.mui): the object behind a FORM element. It takes no room.
// It holds the form's ACTION, TARGET, method and encoding, collects the
// values of its controls when it is submitted (MM_Form_CollectValue sent
// down the page, the controls answering with MM_Form_AddField), builds the
// GET URL or stores the POST body (PostData_Store, its number in the form
// marker of the URL), and hands the URL to the document's browser object
// as MM_Browser_GotoURL.
//
// A GET query or a body marker goes before the action's fragment. The
// multipart boundary is "X-T3MultiPart2-X" unless a part holds it; then a
// counter is added until no part does (the body's first line names it).
// '"', CR and LF in part names and file names go as %22, %0D, %0A. Line
// breaks in values are sent as CR LF.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_Form_Action,
// MA_Form_Target (copied), MA_Form_Multipart, MA_Form_MethodGet, MA_JsName.
// OM_GET: MA_Layout_Box, MA_Form_Action, MA_Form_Target, MA_JsName.
// Script class "Form": name, action, encoding, method, target, elements,
// submit(), reset(), length, the controls by number and by name.
//
// Main task only.

#include <string>

#include "document/FormElement.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

// Flags of the MM_Browser_GotoURL a submission sends, beside reload (0x2),
// history (0x4) and the three owned strings (0x38): the form code opened
// it (its request may send the stored body of the URL's marker), and the
// data hold a password (keep the URL out of the URL history, the disk cache
// and later Referer headers).
constexpr IPTR FORM_GOTOURL_FLAGS = 0x3E;
constexpr IPTR GOTOURL_FORM = 0x100;
constexpr IPTR GOTOURL_SECRET = 0x200;

// The boundary of multipart bodies when no part holds it.
constexpr const char FORM_MULTIPART_BOUNDARY[] = "X-T3MultiPart2-X";

/// Makes and frees the class (start-up and shut-down).
[[nodiscard]] BOOL FormClass_Create();
void FormClass_Delete();
[[nodiscard]] MUI_CustomClass *FormClass_Get();

/// Asked before form data leaves over plain http: (when the setting says
/// so) and before a mailto: form is sent: FALSE stops the submission. The
/// window layer installs it; without one nothing is asked.
using FormConfirmHook = BOOL (*)(CONST_STRPTR url, BOOL mailto);
void Form_SetConfirmHook(FormConfirmHook hook);

/// The names (case ignored) of the radio buttons made for a form, so that
/// a radio made selected asks the page to turn others off only when one of
/// its name can be there. Form_NoteRadio notes a name; Form_HasRadio asks.
/// Anything but a form, or a form that could not note a name, answers TRUE,
/// which keeps the full walk.
void Form_NoteRadio(Object *form, const char *name);
[[nodiscard]] BOOL Form_HasRadio(Object *form, const char *name);
