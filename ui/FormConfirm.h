#pragma once
// The security warnings of form submission: asked before form data leaves
// over plain http: and before a mailto: form is sent (each while its
// setting is on; the form code checks the settings). The answer "Submit and
// don't warn again" turns the warning's setting off for good.
//
// Main task only.

#include "platform/base/Types.h"

/// Puts the question to the user. TRUE: send the form.
BOOL FormConfirm_Ask(CONST_STRPTR url, BOOL mailto);

/// Installs FormConfirm_Ask as the form code's confirm hook.
void FormConfirm_Install();
void FormConfirm_Uninstall();
