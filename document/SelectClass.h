#pragma once
// SelectClass (Group.mui): the SELECT element with its OPTIONs. The parser
// adds the options one by one (MM_Select_AddOption) and at /SELECT tells it
// to build its gadget (MM_Select_Finish); until then it holds an empty
// placeholder, answers the form protocol with nothing and shows nothing.
// Without SIZE above 1 and MULTIPLE it becomes a pop-up (a text showing the
// choice, a pop-up button and a list in a pop-up window, the list made when
// it first opens), else a list view (MULTIPLE: shifted multi-select). Option
// texts are shown literally.
//
// The pop-up shows the last option marked SELECTED, or the first; a double
// click closes it and runs onchange. In a list every change of the active
// entry runs onchange after the input event. A submission sends NAME and
// each chosen option's value (its text when it has none), in list order; a
// reset re-applies the SELECTED marks; the choice goes to the form memory
// as one byte per option.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Form, MA_FormElement_FormIndex, MA_FormElement_Index,
// MA_Select_Size, MA_Select_Multiple. Script class "Select": name, type,
// selectedIndex, length, options (itself), form, the handlers, blur(),
// focus(); the options by number are not built (no option objects yet).
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

// MM_Select_AddOption {text, value or NULL, selected}.
struct MP_Select_AddOption {
    IPTR MethodID;
    const char *text;
    const char *value;
    IPTR selected;
};

[[nodiscard]] BOOL SelectClass_Create();
void SelectClass_Delete();
[[nodiscard]] MUI_CustomClass *SelectClass_Get();

/// The gadget's kind: 0 not built, 1 pop-up, 2 list; and its list view (a
/// pop-up's is made on this first need; NULL when it cannot be made).
LONG Select_Kind(Object *select);
Object *Select_ListView(Object *select);
