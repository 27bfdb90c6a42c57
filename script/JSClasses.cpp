#include "script/JSClasses.h"

#include "script/JSEvent.h"
#include "script/JSLink.h"
#include "script/JSMimeType.h"
#include "script/JSNavigator.h"
#include "script/JSPlugin.h"
#include "script/JSScreen.h"

void JSClasses_Delete()
{
    // Subclasses first: a class with subclasses cannot be freed.
    JSPlugin_DeleteClass();
    JSNavigator_DeleteClass();
    JSMimeType_DeleteClass();
    JSEvent_DeleteClass();
    JSLink_DeleteClass();
    JSArray_DeleteClass();
    JSFunction_DeleteClass();
    JSObjRef_DeleteClass();
    JSNumber_DeleteClass();
    JSBoolean_DeleteClass();
    JSString_DeleteClass();
    JSMath_DeleteClass();
    JSDate_DeleteClass();
    JSRegExp_DeleteClass();
    JSScreen_DeleteClass();
}

