#pragma once
// The parse dispatcher's factories of the form family (FORM, INPUT but
// TYPE=IMAGE, BUTTON, SELECT, TEXTAREA, ISINDEX), and the start-up and
// shut-down of the form classes.
//
// A control gets the document, the tag's font, DISABLED, the open form,
// NAME and a place in the cycle chain; counted controls (all but buttons
// and hidden fields) get the form's number and their own, and a value the
// form memory kept for them under the document's URL. File names are never
// given back. A FORM's ACTION is cut at its first '?' only when the form is
// really sent as GET (not POST, not multipart).
//
// Main task only.

#include "document/HTMLParse.h"
#include "platform/base/Types.h"

/// Makes every form class (FALSE when one cannot be made: the others are
/// freed again) and frees them.
[[nodiscard]] BOOL Form_CreateClasses();
void Form_DeleteClasses();

/// Installs the factories with HTMLParse_SetFactory.
void Form_InstallFactories();

[[nodiscard]] Object *FormFactory_Form(const HTMLFactoryCall *call);
[[nodiscard]] Object *FormFactory_Input(const HTMLFactoryCall *call);
[[nodiscard]] Object *FormFactory_Button(const HTMLFactoryCall *call);
[[nodiscard]] Object *FormFactory_Select(const HTMLFactoryCall *call);
[[nodiscard]] Object *FormFactory_Textarea(const HTMLFactoryCall *call);
[[nodiscard]] Object *FormFactory_Isindex(const HTMLFactoryCall *call);
