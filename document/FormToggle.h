#pragma once
// What the twin classes RadioClass and CheckboxClass share (Image.mui, the
// selected state is MUIA_Selected): their instance data, attributes, the
// form protocol and the script class "radio" or "checkbox".
//
// A radio being selected sends MM_Radio_Selected {form, name, itself}
// synchronously to the document's body, which passes it to every element:
// the other radios of the same form whose name equals its own ignoring case
// (an absent name counts as "") turn off; a radio made selected sends it
// only when its form already has a radio of that name (Form_HasRadio),
// since none other can be on. A change of the state with an
// onclick handler queues the handler, so it runs after the state changed.
// Space on the active control presses it (a radio turns on, a checkbox
// toggles).
//
// Main task only.

#include "document/FormElement.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"

struct FormToggle {
    LayoutBox box;
    HTMLDoc *doc;
    Object *form;
    char *name;
    char *value;
    LONG formIndex;
    LONG index;
    BOOL defaultOn;
    BOOL radio;
    LONG onBlur, onFocus, onClick;
    FormKeyHandler keys;
};

/// The class's own superclass tags and the caller's, then the dispatcher
/// rows both classes share.
IPTR FormToggle_New(IClass *cl, Object *obj, opSet *msg, bool radio);
IPTR FormToggle_Dispatch(IClass *cl, Object *obj, Msg msg);
