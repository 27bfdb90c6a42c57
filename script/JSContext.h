#pragma once
// One run of script code: its value stack, its block and scope stacks and
// the memory pool they all come from. This record carries what the value
// stack needs; the interpreter's run state (reference slots, start objects)
// lives here too.
//
// Main task only.

#include <cstring>
#include <string_view>
#include <string>
#include <vector>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "script/JSPool.h"
#include "script/JSValue.h"

constexpr int JSCONTEXT_SLOTS = 33;
constexpr int JSCONTEXT_NAMESIZE = 256;
constexpr int JSCONTEXT_PEEKBUFFERS = 4;
constexpr int JSCONTEXT_PEEKSIZE = 256;

// One reference slot: the name of a variable or property being read or
// written (cut to 255 characters); for a property, whether its object lies
// on the stack below, or the object itself once a resolve with KEEP took it;
// the code position of the name instruction (0: none).
// A slot's name in place: taking a slot happens for every name the code
// reads or writes, so it must not allocate.
struct JSSlotName {
    char text[JSCONTEXT_NAMESIZE] = {};
    size_t length = 0;
    const char *c_str() const { return text; }
    std::string_view view() const { return std::string_view(text, length); }
    // Copies at most JSCONTEXT_NAMESIZE - 1 characters and ends them.
    void assign(const char *chars, size_t length)
    {
        if (length > JSCONTEXT_NAMESIZE - 1)
            length = JSCONTEXT_NAMESIZE - 1;
        if (length)
            std::memcpy(text, chars, length);
        text[length] = 0;
        this->length = length;  // names come from identifiers: no zero inside
    }
    JSSlotName &operator=(const char *chars)
    {
        size_t length = 0;
        while (chars[length] && length < JSCONTEXT_NAMESIZE - 1)
            length++;
        assign(chars, length);
        return *this;
    }
};

struct JSReferenceSlot {
    // Read through JSRun_SlotName: a slot taken by a name instruction copies
    // its name from the code only when something asks for it.
    mutable JSSlotName name;
    mutable ULONG namePosition = 0;  // the name instruction still to copy from, or 0
    bool property = false;
    JSObject *base = nullptr;
    ULONG position = 0;
};

struct JSContext {
    MinList stack;          // JSValue nodes; the head is the top
    JSPool *pool;           // values, block markers and scope entries
    MinList blocks;         // JSBlock nodes; the head is the top
    MinList scopes;         // JSScopeEntry nodes; the head is the top
    LONG level;             // call level: 0 at the start of a run
    // The deepest level of the runs this one is nested in (same runtime):
    // this run's calls count on from there, so their locals never meet
    // the unfinished calls' locals of the outer run.
    LONG levelBase;
    JSObject *document;     // the start objects of the run
    JSObject *thisObject;
    JSObject *window;
    JSObject *withObject;   // innermost with-object or initialised object; NULL outside
    char errorText[128];    // the regular-expression library's message
    JSObject *errorObject;  // the object a failed write or call concerned
    LONG referenceIndex;    // -1: no slot in use
    // The reference slots of the run. Each script call has its own 33 (a
    // caller's slots held across the call stay below them): slotBase is the
    // first slot of the current call.
    std::vector<JSReferenceSlot> slots;
    LONG slotBase;
    // Texts of JSStack_PeekString for values that are not strings, taken in
    // turn: at most four stay valid at once.
    char peekBuffers[JSCONTEXT_PEEKBUFFERS][JSCONTEXT_PEEKSIZE];
    ULONG peekNext;
    ULONG depth;            // values on the stack
    ULONG scopeDepth;       // entries on the scope stack
    struct JSRuntime *runtime;  // the runtime whose code runs
    const char *baseURL;    // resolves URLs of objects the run creates
    std::string url;        // the script URL of the run (before any line record)
    ULONG linePosition;     // code position of the last line record executed, 0 before any
    LONG line;              // its line (0 before any)
    ULONG blockDepth;       // markers on the block stack
    ULONG blockBase;        // markers that belong to outer interpreter calls
    LONG nesting;           // nested interpreter calls (eval)
    JSObject *lastResult;   // kept reachable between the end of a run and its caller
    // Value blocks of the standard size given back, linked through their
    // first word: most pushes take one of these without asking the pool.
    JSValue *spareValues;
    // Block markers given back, linked through their first word (a loop or
    // call takes one of these without asking the pool).
    struct JSBlock *spareBlocks;
};

// The run-time error codes the stack raises.
enum JSRunErrorCode : LONG {
    JSERR_OUTOFMEMORY = 1,
    JSERR_STACKEMPTY = 2,
    JSERR_CONVERSION = 3,
    JSERR_UNKNOWNOPCODE = 4,
    JSERR_MISMATCH = 6,
    JSERR_MARKERSTACK = 10,
    JSERR_UNDEFINEDNAME = 11,
    JSERR_NOMEMBER = 12,
    JSERR_PROPERTYTYPE = 13,
    JSERR_ARGUMENTS = 14,
    JSERR_READONLY = 15,
    JSERR_TOOMANYREFS = 16,
    JSERR_UNDEFINEDPROPERTY = 17,
    JSERR_FUNCTIONEXPECTED = 18,
    JSERR_OBJECTCOMPARE = 19,
    JSERR_REGEXP = 20,
    JSERR_TIMELIMIT = 21,   // the run used up its time budget
    JSERR_TOODEEP = 22,     // calls or evals nested too deeply
    JSERR_ORIGIN = 23,      // a window of another site was reached into
    JSERR_STALEFUNCTION = 24,  // a function of a page no longer shown was called
    JSERR_FOREIGNHANDLER = 25, // another window's function written as a handler
    JSERR_NOMARKER = 666,
};

// A run-time error, thrown by the operation that found it and caught where
// the run began (it never leaves the script engine).
struct JSRunError {
    LONG code;
};

// A new context with empty stacks and no slot in use; NULL when memory is
// short. JSContext_Free deletes it with everything taken from its pool
// (NULL is ignored).
[[nodiscard]] JSContext *JSContext_New();
void JSContext_Free(JSContext *context);

// Ends the current operation with run-time error `code`.
[[noreturn]] void JSContext_Raise(JSContext *context, LONG code);

// The number of nodes in a list.
ULONG List_CountNodes(const MinList *list);
