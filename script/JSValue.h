#pragma once
// Script values: the typed items of a context's value stack, and the
// number-text rules every conversion shares.
//
// Main task only (values belong to one context).

#include <cstddef>

#include "platform/base/List.h"
#include "platform/base/Types.h"

// A script object. It becomes the object system's Object when script
// objects join the toolkit; until then it is opaque here.
typedef void JSObject;

enum JSValueType : ULONG {
    JSVALUE_NUMBER = 1,
    JSVALUE_STRING = 2,
    JSVALUE_BOOLEAN = 3,
    JSVALUE_OBJECT = 4,    // a null object is the value null
    JSVALUE_FUNCTION = 5,
    JSVALUE_MARKER = 6,    // separates a call's arguments from what lies below
    JSVALUE_UNDEFINED = 7,
};

struct JSFunctionValue {
    // A word index into the runtime's code for a script function; the
    // negated member id of a native method; -1 for the built-in toString.
    LONG position;
    // 1 when the function was read as a member of `owner`: a call makes
    // owner its `this` (o.f() runs f with o as this).
    ULONG method : 1;
    // The serial of the runtime whose code `position` indexes (0: none
    // known, native methods): a call in any other runtime is refused, since
    // a window's next page reuses the positions.
    ULONG runtime : 31;
    JSObject *owner;  // the object the function was taken from
    JSObject *scope;  // the window object of the runtime the code belongs to
};

// A function value's `textLength`: how a method call made at once holds its
// owner (a String's text read without a copy).
enum : ULONG {
    JSFUNCTION_HELD = 0,       // as any value does
    JSFUNCTION_LENT = 1,       // a variable's wrapper, its `receiver` count taken
    JSFUNCTION_TEMPORARY = 2,  // a wrapper made for this call only, given back after it
};

// One stack item, taken from its context's pool. A string's characters
// follow in the same block, with a terminating zero.
struct JSValue {
    MinNode node;        // the stack's head is its top
    ULONG textLength;    // strings: characters without the zero
    ULONG allocSize;     // the size the block was taken with
    ULONG type;          // JSValueType
    union {
        double number;
        LONG boolean;    // 0 or 1
        JSObject *object;
        JSFunctionValue function;
        char text[sizeof(JSFunctionValue)];
    };
};

// Room for any number text.
constexpr size_t JSVALUE_NUMBERTEXT = 32;

// The number as text: the shortest digits that read back to the same double
// (ECMA-262 9.8.1), with "Infinity", "-Infinity" and "NaN".
// Returns the length; the buffer needs JSVALUE_NUMBERTEXT bytes.
size_t JSValue_NumberText(double value, char *buffer);

// Rewrites the C library's texts for infinities and NaN ("inf", "+inf",
// "-inf", "nan") into the script forms, in place (the buffer must hold 10).
void JSValue_FixInfinityText(char *text);

// The value of an unsigned decimal literal already checked by the caller
// (digits, an optional fraction, an optional exponent), correctly rounded;
// too large gives +infinity, too small 0.
double JSValue_DecimalValue(const char *text, size_t length);

// The number at the start of the text: leading white space, a sign, then
// digits with a fraction and exponent, or "Infinity". Returns the characters
// used (0 when there is no number) and the value.
size_t JSValue_ScanNumber(const char *text, size_t length, double *value);

// The text as a whole taken as a number (ECMA-262 9.3.1): white space around
// it does not count, a text of only white space is 0, 0x starts hex digits,
// and a text that is not wholly a number is NaN.
double JSValue_TextToNumber(const char *text, size_t length);
