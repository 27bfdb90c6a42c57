/*
 * Hands the popup, numeric, scale, colour and pen classes to the toolkit: the caller passes in its
 * add function, which gets a name, two numbers and a create function for each class.
 */
#include "platform/mui/MUIExtraClasses.h"

#include "platform/mui/ColorfieldClass.h"
#include "platform/mui/NumericClass.h"
#include "platform/mui/PendisplayClass.h"
#include "platform/mui/PopaslClass.h"
#include "platform/mui/PoppenClass.h"
#include "platform/mui/ScaleClass.h"
#include "platform/mui/PoplistClass.h"
#include "platform/mui/PopobjectClass.h"
#include "platform/mui/PopstringClass.h"

void MUI_AddGadgetClasses(MUI_AddBuiltin add)
{
    // Superclasses first: a subclass is made through its superclass's name.
    add("Popstring.mui", 20, 2200, PopstringClass_Create);
    // Keep the order when adding a class, and put a new one behind the class it derives from.
    add("Popobject.mui", 20, 2200, PopobjectClass_Create);
    add("Poplist.mui", 20, 2200, PoplistClass_Create);
    add("Popasl.mui", 20, 2200, PopaslClass_Create);
    add("Numeric.mui", 20, 2200, NumericClass_Create);
    add("Scale.mui", 20, 2200, ScaleClass_Create);
    add("Colorfield.mui", 20, 2200, ColorfieldClass_Create);
    add("Pendisplay.mui", 20, 2200, PendisplayClass_Create);
    add("Poppen.mui", 20, 2200, PoppenClass_Create);
}
