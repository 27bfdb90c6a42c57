#pragma once
// The collector: every script object is registered at creation, and a
// mark-and-sweep collection disposes the objects that no root reaches.
//
// Roots: the objects added with JSGC_AddRoot (window objects), every live
// runtime (its variables and remembered objects) and every live context
// (value stack, start objects, with-object, scope entries, error object),
// running or saved. Marking sends MM_JsSetContext; an object passes the mark
// on with JSObject_Mark, which queues the object, so deep structures do not
// deepen the native stack.
//
// Main task only.

#include "platform/base/Types.h"
#include "script/JSValue.h"

struct JSGCHeap;
struct JSObjectData;

struct JSContext;
struct JSRuntime;

// Enters the object in the table (at creation). Disposing a registered
// object takes it out again (JSGC_Unregister, from the object's dispose).
void JSGC_Register(JSObject *object);
void JSGC_Unregister(JSObject *object);
// The same for an object of JSObjectClass or a subclass with its base data
// at hand (the variable objects the runtime reuses), without a class look-up.
void JSGC_RegisterData(JSObject *object, JSObjectData *data);
void JSGC_UnregisterData(JSObject *object, JSObjectData *data);

// One collection. Returns the number of objects disposed.
ULONG JSGC_Collect();
// One collection at the next dispatch of the method queue (at most one
// waits), for code inside a method of an object the collection may dispose
// (a closed window's page view, a frame whose frameset went): collecting
// there would free the object under its running method. Without an open
// queue (shut-down) nothing is collected.
void JSGC_CollectSoon();
// Collects until nothing is left or nothing more can be freed; what the
// roots still hold is then disposed as well (shut-down).
void JSGC_FreeAll();

// The current generation (incremented by every collection).
LONG JSGC_Generation();
// Queues an object to be marked with the generation (used by MM_JsSetContext handlers).
void JSGC_MarkLater(JSObject *object, LONG generation);

// Root objects (window objects): kept until removed.
void JSGC_AddRoot(JSObject *object);
void JSGC_RemoveRoot(JSObject *object);

// Live runtimes and contexts are roots while they exist.
void JSGC_AddRuntime(JSRuntime *runtime);
void JSGC_RemoveRuntime(JSRuntime *runtime);
void JSGC_AddContext(JSContext *context);
void JSGC_RemoveContext(JSContext *context);

// Page elements go with their document while script values elsewhere may
// still hold them (another frame's variables, arrays, timers' arguments,
// new Image objects). Between JSGC_BeginForget and the matching
// JSGC_EndForget every object disposed is noted; the outermost end clears
// each reference the collector knows of to a noted one: a variable, an
// array element or a property then reads as null, a function taken from
// one loses it as its owner. Nothing reads or marks through freed memory.
void JSGC_BeginForget();
void JSGC_EndForget();

// Whether the collector owns the object (page elements it does not).
bool JSGC_IsRegistered(JSObject *object);

// Registered objects (for tests).
ULONG JSGC_Count();

// The heap the collector works on from now on (JSGCHeap.h): NULL gives the
// collector's own back. Returns the one installed before (NULL: its own).
// An object belongs to the heap that was installed when it was registered;
// install a heap only around work whose objects all belong to it.
JSGCHeap *JSGC_SetHeap(JSGCHeap *heap);
