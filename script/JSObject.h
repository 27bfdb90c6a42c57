#pragma once
// The script-object protocol: the methods through which the interpreter
// reads, writes, calls, converts and enumerates script objects, their
// messages, the member tables (`JSPropDesc`), the dynamic property list
// (`JSPropertyNode`) and the base class `JSObjectClass` (script class name
// "Object") with the helpers every script class answers the protocol with.
//
// Script objects are objects of the object system (platform/intuition); a
// JSObject pointer is an Object pointer. They are created with JS_NewObject
// only and disposed only by the collector (JSGC.h).
//
// Main task only.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "include/ScriptIds.h"
#include "platform/base/List.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "script/JSContext.h"
#include "script/JSValue.h"

// The attributes of JSObjectClass and the protocol methods are in
// include/ScriptIds.def.

// Member ids shared by every table.
enum JSMemberId : LONG {
    JSMEMBER_VALUEOF = 2,
    JSMEMBER_LENGTH = 7,
};

struct MP_JsSetContext { IPTR MethodID; IPTR generation; };
struct MP_JsNameEquals { IPTR MethodID; const char *name; };
struct MP_JsGetValue { IPTR MethodID; ULONG *type; IPTR *value; ULONG *length; };
struct MP_JsSetValue { IPTR MethodID; const void *value; IPTR length; };
// The reply of a property read or a method call. `scratch` holds a text
// the reply points at, so answers are owned by the caller's message rather
// than a shared static buffer. A method call answered with the type
// JSVALUE_MARKER left its answer on top of the context's stack.
struct JSReply {
    ULONG type;
    IPTR value;
    ULONG length;
    double number;
    std::string scratch;
};
struct MP_JsGetProperty { IPTR MethodID; const char *name; JSReply *reply; };
struct MP_JsSetProperty { IPTR MethodID; const char *name; const void *value; IPTR length; IPTR type; };
struct MP_JsFindProperty { IPTR MethodID; const char *name; };
// Appends one name per enumerable property.
struct MP_JsListProperties { IPTR MethodID; std::vector<std::string> *names; };
// The arguments are on the context's stack, first on top; the method takes
// what it uses and counts *argc down for each.
struct MP_JsCallMethod { IPTR MethodID; IPTR member; JSReply *reply; LONG *argc; JSContext *context; };
// `text` receives the whole text form; `radix` 0 is the plain form.
struct MP_JsToString { IPTR MethodID; std::string *text; IPTR radix; };
struct MP_JsToNumber { IPTR MethodID; double *value; };
struct MP_JsToBoolean { IPTR MethodID; LONG *value; };
struct MP_JsDeleteProperty { IPTR MethodID; const char *name; };
struct MP_JsArrayAppend { IPTR MethodID; JSObject *value; };
struct MP_JsFind { IPTR MethodID; const char *text; };

// One row of a class's static member table; a table ends with a null name.
struct JSPropDesc {
    const char *name;
    ULONG type;   // JSValueType; 5 = method
    LONG id;      // member id (native methods run as the negated id)
};

// One dynamic property; the name follows the node. The value is an object
// (owned by the collector) in `value`, except that a plain Object keeps a
// number, a truth value or a text the interpreter writes in the node itself
// (`held` its JSValueType, in place of `value`), without a wrapper object
// each. JS_FindProperty and JSObject_PropertyList give nodes whose value is
// an object (a wrapper made then where the node held the value); a node
// found otherwise has an object only when `held` is 0 (JS_NodeValue).
struct JSPropertyNode {
    MinNode node;
    union {
        JSObject *value;    // held 0
        double number;
        LONG boolean;
        char *chars;        // a text longer than JSPROPERTY_SHORTTEXT: own copy with a zero
        char shortText[8];  // a shorter one, with its zero
    };
    // The name's length up to JSPROPERTY_LONGNAME, which stands for that
    // length or more (JS_NodeName counts it): one byte, so a node with a name
    // of up to four characters takes 32 bytes, not 40.
    UBYTE nameLength;
    UBYTE held;             // 0, or the JSValueType of the value held in the node
    UBYTE shortLength;      // the length of a text in shortText
    char name[1];
};

constexpr ULONG JSPROPERTY_SHORTTEXT = 7;
constexpr ULONG JSPROPERTY_LONGNAME = 255;

// The node's name (names hold no zero character).
inline std::string_view JS_NodeName(const JSPropertyNode *node)
{
    return node->nameLength < JSPROPERTY_LONGNAME ? std::string_view(node->name, node->nameLength)
                                                  : std::string_view(node->name);
}

// A held text: its characters (with a zero after them) and their count.
inline const char *JS_NodeText(const JSPropertyNode *node)
{
    return node->shortLength <= JSPROPERTY_SHORTTEXT ? node->shortText : node->chars + sizeof(ULONG);
}
inline ULONG JS_NodeTextLength(const JSPropertyNode *node)
{
    if (node->shortLength <= JSPROPERTY_SHORTTEXT)
        return node->shortLength;
    ULONG length;
    __builtin_memcpy(&length, node->chars, sizeof length);
    return length;
}
// The node's value object; NULL while the node holds its value itself.
inline JSObject *JS_NodeValue(const JSPropertyNode *node) { return node->held ? nullptr : node->value; }

// A number, truth value or text as a node holds it; `chars` (with a zero
// after its `length` characters) belongs to whoever made the description.
struct JSHeldValue {
    UBYTE type;  // JSVALUE_NUMBER, JSVALUE_BOOLEAN or JSVALUE_STRING
    double number = 0;
    LONG boolean = 0;
    const char *chars = "";
    ULONG length = 0;
};
// What a node holds (node->held is not 0); a text points into the node.
inline JSHeldValue JS_NodeHeld(const JSPropertyNode *node)
{
    JSHeldValue value{node->held};
    if (node->held == JSVALUE_NUMBER)
        value.number = node->number;
    else if (node->held == JSVALUE_BOOLEAN)
        value.boolean = node->boolean;
    else {
        value.chars = JS_NodeText(node);
        value.length = JS_NodeTextLength(node);
    }
    return value;
}

// The parts of a property list only element names need, made with the
// first of them, so a plain object's list stays small.
struct JSElementStore {
    // Elements by number for names that are plain decimal indexes (no
    // leading zero), so element access needs no hashing; may miss a node
    // (then the name index or the list has it). A node in this table is not
    // in the name index as well.
    std::vector<JSPropertyNode *> dense;
    // An Array's elements 0..n-1 while each is a number, an object (or
    // null) or a truth value and the list holds no node: one 8-byte slot
    // each (JS_SlotOf...), without nodes or wrappers (a million numbers, or
    // ten thousand objects to sort, would cost a node each). `stamps` give
    // each element's place in the listing order: a write moves it to the
    // end, as it moves a node; they are empty while that order is the index
    // order (as appends and sorts leave it). The elements become nodes
    // (JS_MakeElementNodes) before a node is added or one of them is asked
    // for as a node.
    std::vector<double> values;
    std::vector<ULONG> stamps;
    ULONG nextStamp = 0;
    // Set by the first object stored in `values` (the collector marks them
    // then), cleared when they are emptied.
    bool objects = false;
};

// What only lists with many names or with digit names need, made with the
// first of them, so the list of a plain object with a few names stays 48
// bytes. Without it a list has no digit name.
struct JSListIndex {
    // Made once the list grows past a few names; small objects search the list.
    std::unordered_map<std::string_view, JSPropertyNode *> *names = nullptr;
    // Index names held by the name index (those the table could not take):
    // while there are none, an index name the table lacks is not there.
    ULONG hashedIndexNames = 0;
    // The highest index while every name is an index (-2: not known); kept
    // up to date by appends so growing an array stays linear.
    LONG highestCache = -2;
    ULONG otherNames = 0;  // names that are not indexes
    ~JSListIndex() { delete names; }
};

// A slot of the compact store is a double: a number as it is (a NaN as the
// one quiet NaN), or, with the top 14 bits set (no number the engine makes
// has them), an object pointer (NULL for null) or a truth value in the low
// 48 bits.
constexpr uint64_t JSSLOT_OBJECT = 0xfffc000000000000ull;
constexpr uint64_t JSSLOT_BOOLEAN = 0xfffd000000000000ull;
constexpr uint64_t JSSLOT_PAYLOAD = 0x0000ffffffffffffull;
inline uint64_t JS_SlotBits(double slot)
{
    uint64_t bits;
    __builtin_memcpy(&bits, &slot, sizeof bits);
    return bits;
}
inline double JS_SlotFromBits(uint64_t bits)
{
    double slot;
    __builtin_memcpy(&slot, &bits, sizeof slot);
    return slot;
}
inline bool JS_SlotIsNumber(double slot) { return JS_SlotBits(slot) < JSSLOT_OBJECT; }
inline bool JS_SlotIsObject(double slot) { return (JS_SlotBits(slot) & ~JSSLOT_PAYLOAD) == JSSLOT_OBJECT; }
inline double JS_SlotOfNumber(double value) { return value == value ? value : __builtin_nan(""); }
inline double JS_SlotOfObject(JSObject *object) { return JS_SlotFromBits(JSSLOT_OBJECT | uint64_t(IPTR(object))); }
inline double JS_SlotOfBoolean(LONG value) { return JS_SlotFromBits(JSSLOT_BOOLEAN | (value ? 1u : 0u)); }
inline JSObject *JS_SlotObject(double slot) { return reinterpret_cast<JSObject *>(IPTR(JS_SlotBits(slot) & JSSLOT_PAYLOAD)); }
inline LONG JS_SlotBoolean(double slot) { return LONG(JS_SlotBits(slot) & 1); }

// The dynamic properties of an object in insertion order, with a name
// index so lookups do not walk the list.
struct JSPropertyList {
    MinList list;
    ULONG count = 0;
    ULONG heldValues = 0;  // nodes that hold their value (JSPropertyNode::held)
    JSListIndex *more = nullptr;         // NULL until many names or a digit name
    JSElementStore *elements = nullptr;  // NULL until the first element name
    JSPropertyList() { NewMinList(&list); }
    ~JSPropertyList()
    {
        delete more;
        delete elements;
    }
    JSPropertyList(const JSPropertyList &) = delete;
    JSPropertyList &operator=(const JSPropertyList &) = delete;
};

// Index names the name index holds (see JSListIndex).
inline ULONG JS_HashedIndexNames(const JSPropertyList *list) { return list->more ? list->more->hashedIndexNames : 0; }

// What few objects have (made when one is set): kept out of every object.
// A variable's value object has its name and call level here.
struct JSObjectExtra {
    char *id;               // own copy, may be NULL
    const char *baseURL;    // not copied
    char *name;             // own copy, may be NULL
    LONG level;
};

// The instance data of JSObjectClass: 32 bytes, so a plain Object with the
// object system's short header takes 48. The class name (not copied) is
// the header's word (OBJECT_WORD), which script objects have.
struct JSObjectData {
    JSObjectExtra *extra;        // NULL until a name, id, base URL or level is set
    JSPropertyList *properties;  // NULL until the first property (JSObject_PropertyList)
    LONG generation;             // -1 until first marked
    LONG gcPlace;                // the object's entry in the collector table, -1 none
    bool arrayLike;
    bool undefinedMarker;
    bool implicit;
    // Method calls in progress that use the object (a variable's value
    // wrapper) as their receiver without a copy: while any is, the variable
    // neither changes it in place nor gives it back (the collector does).
    UBYTE receiver;
};

// Names a variable's value object (a copy of `name`) with the call level;
// false when memory is short (the object keeps its old name then).
bool JSObject_SetVariableName(JSObjectData *data, std::string_view name, LONG level);

// Creates the script classes and installs the value-stack hooks; false when
// a class cannot be made. A second call does nothing. JS_Cleanup collects
// every object and frees the classes.
[[nodiscard]] bool JS_Init();
void JS_Cleanup();

IClass *JSObject_GetClass();
// The class management names of the design: creating and deleting every
// script class (JS_Init, JS_Cleanup), and the class subclasses build on.
inline bool JSObject_CreateClass() { return JS_Init(); }
inline void JSObject_DeleteClass() { JS_Cleanup(); }
inline IClass *JSObject_GetCustomClass() { return JSObject_GetClass(); }
// The class's own data of an object of JSObjectClass or a subclass; NULL
// for objects of other classes.
JSObjectData *JSObject_Data(JSObject *object);
bool JSObject_IsScriptObject(JSObject *object);
// The object's dynamic property list, made on first need, with every element
// a node; NULL for objects of other classes or when memory is short.
JSPropertyList *JSObject_PropertyList(JSObject *object);

// Creates an object and registers it with the collector. NULL on failure.
[[nodiscard]] JSObject *JS_NewObject(IClass *cl, const TagItem *tags);
template <typename... Args>
[[nodiscard]] inline JSObject *JS_NewObjectTags(IClass *cl, Args... tags)
{
    intuition_detail::TagBuffer<Args...> buffer(tags...);
    return JS_NewObject(cl, buffer.items);
}

// Sends a protocol method; NULL objects answer 0.
inline IPTR JS_Do(JSObject *object, Msg msg) { return DoMethodA(static_cast<Object *>(object), msg); }

// Table helpers.
const JSPropDesc *JSProps_Find(const JSPropDesc *table, const char *name);
LONG JSProps_GetId(const JSPropDesc *table, const char *name);
ULONG JSProps_QueryType(const char *name, const JSPropDesc *table, const JSPropertyList *list);
// Method row: replies the method and returns 1 (with *handled). Other row:
// returns its member id for the class to answer. No row: the dynamic
// property's object (returns 1, *handled) or 0.
LONG JSProps_DefaultGet(MP_JsGetProperty *msg, const JSPropDesc *table, const JSPropertyList *list, bool *handled);

void JSReply_String(JSReply *reply, const char *text);
void JSReply_StringLength(JSReply *reply, const char *chars, ULONG length);
void JSReply_Text(JSReply *reply, std::string text);  // owned by the reply
void JSReply_Method(JSReply *reply, LONG negatedId);
void JSReply_Object(JSReply *reply, JSObject *object);
void JSReply_Number(JSReply *reply, double value);
void JSReply_Integer(JSReply *reply, LONG value);
void JSReply_Boolean(JSReply *reply, LONG value);

// Dynamic property lists. JS_FindProperty and JS_FindPropertyNamed make the
// wrapper of a value held in the node (NULL when memory is short);
// JS_FindNode gives the node as it is.
JSPropertyNode *JS_FindProperty(const JSPropertyList *list, const char *name);
JSPropertyNode *JS_FindPropertyNamed(const JSPropertyList *list, std::string_view name);
JSPropertyNode *JS_FindNode(const JSPropertyList *list, std::string_view name);
// The node's value as an object: the held value's implicit wrapper is made
// and becomes the node's value. NULL for null or when memory is short.
JSObject *JS_NodeObject(JSPropertyList *list, JSPropertyNode *node);
// The node's value as a read of the property answers it.
void JS_ReplyNode(JSReply *reply, const JSPropertyNode *node);
// A plain Object's property write of a number, truth value or text, held in
// its node (a replaced wrapper is given up); false when this does not apply
// (another class, another kind of value, valueOf) or memory is short, with
// nothing changed.
bool JSObject_HoldValue(JSObject *object, const char *name, const JSValue *value);
// The held form of a stack value; false for values no node holds.
bool JS_HeldOf(const JSValue *value, JSHeldValue *held);
// Sets the property to a value its node holds (replacing it and moving it to
// the end, as JS_SetProperty does); false when memory is short, with nothing
// changed. Only for the lists of classes that read nodes with JS_NodeValue
// or JS_ReplyNode (plain Objects, Arrays); a replaced object is the caller's.
bool JS_HoldProperty(JSPropertyList *list, const char *name, const JSHeldValue &value);
// A text held in its node (JS_HoldProperty).
inline bool JS_HoldText(JSPropertyList *list, const char *name, const char *chars, ULONG length)
{
    return JS_HoldProperty(list, name, JSHeldValue{JSVALUE_STRING, 0, 0, chars, length});
}
// The node of element `index` when the element table has it (what
// JS_FindProperty finds first for that index's name); NULL says nothing
// (the name may still be in the list).
inline JSPropertyNode *JS_FindElement(const JSPropertyList *list, ULONG index)
{
    return list && list->elements && index < list->elements->dense.size() ? list->elements->dense[index] : nullptr;
}
// The slot of element `index` in the compact store, or NULL (a number
// only when JS_SlotIsNumber says so).
inline double *JS_CompactElement(JSPropertyList *list, ULONG index)
{
    return list && list->elements && index < list->elements->values.size() ? &list->elements->values[index]
                                                                           : nullptr;
}
// Moves compact element `index` to the end of the listing order (after a write).
void JS_RenumberStamps(JSPropertyList *list);
// Gives each compact element its stamp (its index); false when memory is short.
bool JS_MakeStamps(JSPropertyList *list);
inline void JS_TouchElement(JSPropertyList *list, ULONG index)
{
    JSElementStore *store = list->elements;
    if (store->stamps.empty()) [[unlikely]] {
        // In index order the last element is already last; memory short, the
        // element keeps its place.
        if (index + 1 == store->values.size() || !JS_MakeStamps(list))
            return;
    }
    store->stamps[index] = store->nextStamp++;
    if (store->nextStamp == 0xffffffffu)
        JS_RenumberStamps(list);
}
// Appends element `index` (a slot) to the compact store when it is the next
// one and the list has no node; false (nothing done) otherwise or when
// memory is short.
bool JS_AppendCompactElement(JSPropertyList *list, ULONG index, double slot);
// Writes element `index` (a slot that holds no object) into the compact
// store: over the element there, or appended as the next one; false
// (nothing done) otherwise.
inline bool JS_StoreCompactSlot(JSPropertyList *list, ULONG index, double slot)
{
    if (double *place = JS_CompactElement(list, index)) {
        *place = slot;
        JS_TouchElement(list, index);
        return true;
    }
    return JS_AppendCompactElement(list, index, slot);
}
inline bool JS_StoreCompactNumber(JSPropertyList *list, ULONG index, double value)
{
    return JS_StoreCompactSlot(list, index, JS_SlotOfNumber(value));
}
// The same for an object (NULL: null); a wrapper the engine made for a
// number goes in as its number.
bool JS_StoreCompactObject(JSPropertyList *list, ULONG index, JSObject *object);
// A compact element as a read of it answers.
void JS_ReplySlot(JSReply *reply, double slot);
// Marks the objects among the slots for the collector (JSGC_MarkLater).
void JS_MarkSlots(const std::vector<double> &slots, LONG generation);
// Turns the compact store into nodes holding their numbers and truth values
// (no wrappers) or their objects, in listing order; false (nothing changed)
// when memory is short.
bool JS_MakeElementNodes(JSPropertyList *list);
// The element number of a name as the element table takes it ("0", "17";
// not "017", at most 8 digits), or -1.
LONG JS_ElementIndex(std::string_view name);
void JS_DeleteProperty(JSPropertyList *list, const char *name);
// Replaces a property of that name by a new node at the end; false when
// memory is short (the old node then stays).
bool JS_SetProperty(JSPropertyList *list, const char *name, JSObject *object);
// A text or number as an implicit wrapper (JS_HoldProperty holds them in
// the node instead).
bool JS_SetStringProperty(JSPropertyList *list, const char *name, const char *text, LONG length);
bool JS_SetNumberProperty(JSPropertyList *list, const char *name, double value);
void JS_FreePropertyList(JSPropertyList *list);
// Unlinks and frees one node (the value is the collector's).
void JS_RemovePropertyNode(JSPropertyList *list, JSPropertyNode *node);
// Appends a node (no replacement); false when memory is short.
bool JS_AppendPropertyNode(JSPropertyList *list, const char *name, ULONG nameLength, JSObject *object);
// Renames a node in place (the name must fit: index names only grow by a digit at most, so
// a new node is made when it does not).
void JS_RenameProperty(JSPropertyList *list, JSPropertyNode *node, const char *name);

void JS_EnumerateList(std::vector<std::string> *names, const JSPropertyList *list);
// Every row's name; methods only when they are event handlers ("on...").
void JS_EnumerateTable(std::vector<std::string> *names, const JSPropDesc *table);
// "[object %s]", "[UNKNOWN]" standing for a missing class name.
std::string JS_FormatObjectText(const char *className);
// True for a name of digits only (also the empty name).
bool JS_IsIndexName(const char *name);

// Convenience calls of the protocol.
bool JSObject_ToText(JSObject *object, std::string *text, LONG radix = 0);
const char *JSObject_ClassName(JSObject *object);
// Marks the object with the collector's generation (MM_JsSetContext).
void JSObject_Mark(JSObject *object, LONG generation);
