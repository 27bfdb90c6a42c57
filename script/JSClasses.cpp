#include "script/JSClasses.h"

void JSArray_DeleteClass();
void JSFunction_DeleteClass();
void JSObjRef_DeleteClass();
void JSNumber_DeleteClass();
void JSBoolean_DeleteClass();
void JSString_DeleteClass();
void JSMath_DeleteClass();
void JSDate_DeleteClass();
void JSRegExp_DeleteClass();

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

