#pragma once
// The script state of one browser window or frame: the code buffer into
// which every compile of the window appends, the running context, the
// variables (global and those of active calls) and the eval cache.
//
// Main task only.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Types.h"
#include "script/JSNumberCells.h"
#include "script/JSValue.h"

struct JSContext;

// One variable: its object (a value wrapper, a Function, an object
// reference or the undefined marker; for a local holding a plain Object or
// an Array, that object itself) and its call level (0 = global).
// `number` is where its number lives when it holds a number: the number slot
// of a Number wrapper the engine made, or, with `object` NULL, a cell of the
// runtime's `numberCells` (a plain number variable has no object at all).
// NULL `number`: look at the object. Whoever sets `object` sets it too.
struct JSVariable {
    JSObject *object;
    LONG level;
    double *number = nullptr;
};

// Looks names up without making a string first.
struct JSNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct JSRuntime {
    // Code words, big-endian. Word 0 is never used, so a code position of 0
    // means "no code"; positions are word indexes and stay valid when the
    // buffer moves as it grows.
    UWORD *code;
    ULONG used;      // words in use, starts at 1
    ULONG capacity;  // words allocated, starts at 512
    // The interpreter's native copy of the code words it has run: for each
    // word, its value in the low 16 bits, its switch key in the next 16 and,
    // read as an instruction, that instruction's word count in the high 32.
    // Filled up to `used` at the start of a run; code once run is never
    // changed, only appended to.
    std::vector<uint64_t> words;
    JSContext *running = nullptr;  // the context of the run in progress
    // Variables by name; each name's list is oldest first. A name's list,
    // once made, stays for the runtime's life (possibly empty), so the
    // interpreter can keep pointers to it.
    std::unordered_map<std::string, std::vector<JSVariable>, JSNameHash, std::equal_to<>> variables;
    // For each code position of a name instruction, the list of that name.
    std::vector<std::vector<JSVariable> *> nameCache;
    // The lists of variables made at call levels above 0, in order of making,
    // so a returning call unlinks its locals without a search.
    std::vector<std::pair<std::vector<JSVariable> *, LONG>> locals;
    std::unordered_map<std::string, LONG> evalCache;  // text -> code position
    bool usesArguments = false;  // some code reads a function's arguments
    // Objects the runtime keeps besides its variables (marked by the collector).
    std::vector<JSObject *> remembered;
    // The window's navigator and Event objects (also variables, and remembered).
    JSObject *navigator = nullptr;
    JSObject *event = nullptr;
    // The cells of the plain number variables.
    JSNumberCells numberCells;
    // FUNC_CALL, END: where native methods call script functions (0 until
    // the first such call).
    ULONG callStub = 0;
    // The call stubs without arguments, one per function: a timer that sets
    // itself again, a handler or a call from another window runs the same
    // code each time instead of adding a stub to the buffer every time.
    std::unordered_map<LONG, LONG> calls;
    // Never 0, never given to another runtime (function values carry it).
    ULONG serial = 0;
};

constexpr ULONG JSRUNTIME_INITIALCODE = 512;

// A new runtime with an empty code buffer; NULL when memory is short.
// When the script classes are set up (JS_Init) it also holds the level-0
// variables of the built-in objects, in this order: "navigator", "Event",
// "Math", "String", "screen" (when a maker is installed) and "Date".
// Free it with JSRuntime_Free.
[[nodiscard]] JSRuntime *JSRuntime_Create();

// Makes the screen object of each new runtime; installed by the layer that
// knows the display (NULL: runtimes have no "screen"). NULL from the maker
// leaves the variable out.
using JSRuntimeObjectMaker = JSObject *(*)();
void JSRuntime_SetScreenMaker(JSRuntimeObjectMaker maker);

// Frees the runtime and its code. NULL is ignored. Variable objects are the
// collector's.
void JSRuntime_Free(JSRuntime *runtime);

// Adds a variable of `level` (the newest of its name).
bool JSRuntime_AddVariable(JSRuntime *runtime, const std::string &name, JSObject *object, LONG level);
// Unlinks every variable whose level is at least `level` (at least 1 for 0),
// giving back its object or number cell.
void JSRuntime_DropLocals(JSRuntime *runtime, LONG level);
// The variable of `name` visible at `level` (level 0 or `level`, the highest
// first, the newest among equals), or NULL. With `exact` only `level`.
JSVariable *JSRuntime_FindVariable(JSRuntime *runtime, std::string_view name, LONG level, bool exact);
// Whether a variable object can be seen only through its variable (value
// wrappers the engine made, object references, the undefined marker): such
// an object is disposed as soon as its variable lets go of it.
bool JSRuntime_IsPrivateVariable(JSObject *object);
// Disposes a private variable object (nothing for others).
void JSRuntime_ReleaseVariableObject(JSObject *object);

// The list of variables of a name (made empty when there is none yet);
// NULL when memory is short. The list stays valid for the runtime's life.
std::vector<JSVariable> *JSRuntime_VariableList(JSRuntime *runtime, std::string_view name);
// The visible variable in a list (as JSRuntime_FindVariable).
JSVariable *JSRuntime_FindIn(std::vector<JSVariable> *list, LONG level, bool exact);

// A private value wrapper or object reference of the class kept for reuse (registered again),
// or NULL; JSRuntime_FlushRecycled disposes the kept ones (at clean-up).
JSObject *JSRuntime_TakeRecycled(struct IClass *cl);
void JSRuntime_FlushRecycled();

// Unlinks one variable (giving back a plain number variable's cell).
void JSRuntime_RemoveVariable(JSRuntime *runtime, const std::string &name, JSVariable *variable);
// Sends the message to every variable object (plain number variables have
// none), every remembered object and every object on the running context's
// stack.
void JSRuntime_Broadcast(JSRuntime *runtime, IPTR *message);
