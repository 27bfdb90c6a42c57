#include "script/JSClasses.h"

void JSClasses_Delete()
{
    JSArray_DeleteClass();
    JSFunction_DeleteClass();
    JSObjRef_DeleteClass();
    JSNumber_DeleteClass();
    JSBoolean_DeleteClass();
    JSString_DeleteClass();
    JSMath_DeleteClass();
    JSDate_DeleteClass();
    JSRegExp_DeleteClass();
}

