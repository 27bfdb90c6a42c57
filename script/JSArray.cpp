#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSRun.h"
#include "script/JSStack.h"

namespace {

IClass *array_class = nullptr;

struct SortMark;

struct ArrayData {
    JSPropertyList *elements;  // the base class's dynamic properties
    bool joining;              // guards arrays that contain themselves
    // While sort's comparison runs script, the elements are off the list in
    // a table the collector must still mark through the array; the newest
    // sort first (a comparison may sort the array again).
    const SortMark *sorting;
};

const JSPropDesc array_table[] = {
    {"length", JSVALUE_NUMBER, JSMEMBER_LENGTH},
    {"concat", JSVALUE_FUNCTION, 106},
    {"join", JSVALUE_FUNCTION, 107},
    {"pop", JSVALUE_FUNCTION, 108},
    {"push", JSVALUE_FUNCTION, 109},
    {"reverse", JSVALUE_FUNCTION, 110},
    {"shift", JSVALUE_FUNCTION, 111},
    {"slice", JSVALUE_FUNCTION, 112},
    {"splice", JSVALUE_FUNCTION, 113},
    {"sort", JSVALUE_FUNCTION, 114},
    {"unshift", JSVALUE_FUNCTION, 115},
    {nullptr, 0, 0},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string index_name(LONG index)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%ld", long(index));
    return buffer;
}

JSPropertyNode *first_node(JSPropertyList *list)
{
    MinNode *n = list->list.mlh_Head;
    return n->mln_Succ ? reinterpret_cast<JSPropertyNode *>(n) : nullptr;
}

JSPropertyNode *last_node(JSPropertyList *list)
{
    MinNode *n = list->list.mlh_TailPred;
    return n->mln_Pred ? reinterpret_cast<JSPropertyNode *>(n) : nullptr;
}

// A value for another array: a wrapper the engine made belongs to one
// array only, so the other array gets a copy of it.
JSObject *shareable(JSObject *value)
{
    JSObjectData *data = JSObject_Data(value);
    if (!data || !data->implicit)
        return value;
    double number;
    LONG boolean;
    const char *chars;
    ULONG length;
    if (JSNumber_Value(value, &number))
        return JSNumber_New(number, true);
    if (JSString_Value(value, &chars, &length))
        return JSString_New(chars, length, true);
    if (JSBoolean_Value(value, &boolean))
        return JSBoolean_New(boolean, true);
    return value;
}

// One element off its node: its object, or the number, truth value or text
// the node held (the text copied, as the node may go).
struct Entry {
    JSObject *object = nullptr;
    UBYTE held = 0;
    double number = 0;
    LONG boolean = 0;
    std::string text;
};

Entry entry_of(const JSPropertyNode *node)
{
    Entry entry;
    entry.held = node->held;
    switch (node->held) {
    case 0: entry.object = node->value; break;
    case JSVALUE_NUMBER: entry.number = node->number; break;
    case JSVALUE_BOOLEAN: entry.boolean = node->boolean; break;
    default: entry.text.assign(JS_NodeText(node), JS_NodeTextLength(node)); break;
    }
    return entry;
}

JSHeldValue held_of(const Entry &entry)
{
    return JSHeldValue{entry.held, entry.number, entry.boolean, entry.text.c_str(), ULONG(entry.text.size())};
}

void push_entry(JSContext *context, const Entry &entry)
{
    switch (entry.held) {
    case 0: JSStack_PushObject(context, entry.object); break;
    case JSVALUE_NUMBER: JSStack_PushNumber(context, entry.number); break;
    case JSVALUE_BOOLEAN: JSStack_PushBoolean(context, entry.boolean); break;
    default: JSStack_PushString(context, entry.text.data(), ULONG(entry.text.size())); break;
    }
}

void reply_entry(JSReply *reply, Entry entry)
{
    switch (entry.held) {
    case 0: JSReply_Object(reply, entry.object); break;
    case JSVALUE_NUMBER: JSReply_Number(reply, entry.number); break;
    case JSVALUE_BOOLEAN: JSReply_Boolean(reply, entry.boolean); break;
    default: JSReply_Text(reply, std::move(entry.text)); break;
    }
}

// The text of a number, truth value or text held without a wrapper.
std::string held_text(const JSHeldValue &value)
{
    switch (value.type) {
    case JSVALUE_NUMBER: {
        char buffer[JSVALUE_NUMBERTEXT];
        return std::string(buffer, JSValue_NumberText(value.number, buffer));
    }
    case JSVALUE_BOOLEAN: return value.boolean ? "true" : "false";
    default: return std::string(value.chars, value.length);
    }
}

// The text of an element's value; false when an object does not answer.
bool node_text(const JSPropertyNode *node, std::string *text)
{
    if (!node->held)
        return JSObject_ToText(node->value, text);
    *text = held_text(JS_NodeHeld(node));
    return true;
}

// The element nodes by index (a name that is no index takes the place after
// the one before); empty when the array is empty or far too sparse for a
// table of places (the caller then goes in list order).
std::vector<JSPropertyNode *> index_places(JSPropertyList *list)
{
    LONG length = JSArray_HighestIndex(list) + 1;
    if (ULONG(length) > list->count * 4 + 1024)
        length = 0;
    std::vector<JSPropertyNode *> places(size_t(length > 0 ? length : 0), nullptr);
    LONG position = -1;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        position = node->nameLength && JS_IsIndexName(node->name) ? LONG(std::strtol(node->name, nullptr, 10))
                                                                 : position + 1;
        if (position >= 0 && position < length)
            places[size_t(position)] = node;
    }
    return places;
}

// Whether the array keeps its elements in the compact store while it can
// (not a subclass, nor an array whose digit names also stand for list
// positions).
bool compact_kind(JSObject *array)
{
    return OCLASS(static_cast<Object *>(array)) == array_class && !JSObject_Data(array)->arrayLike;
}

// Stores (or appends) an object as element `index`: in the compact store
// while it can take it, else in a node.
bool store_object(JSObject *array, JSPropertyList *list, LONG index, JSObject *value)
{
    if (compact_kind(array) && JS_StoreCompactObject(list, ULONG(index), value))
        return true;
    return JS_SetProperty(list, index_name(index).c_str(), value);
}

bool append(JSObject *array, JSPropertyList *list, JSObject *value)
{
    return store_object(array, list, JSArray_HighestIndex(list) + 1, value);
}

// Stores (or appends) a number, truth value or text without a wrapper: a
// number or truth value into the compact store while it can take it,
// anything else held in its node.
bool store_held(JSObject *array, JSPropertyList *list, LONG index, const JSHeldValue &value)
{
    if (value.type != JSVALUE_STRING && compact_kind(array) &&
        JS_StoreCompactSlot(list, ULONG(index),
                            value.type == JSVALUE_NUMBER ? JS_SlotOfNumber(value.number) : JS_SlotOfBoolean(value.boolean)))
        return true;
    return JS_HoldProperty(list, index_name(index).c_str(), value);
}

// A compact element's slot stored (or appended) as element `index`.
bool store_slot(JSObject *array, JSPropertyList *list, LONG index, double slot)
{
    if (JS_SlotIsObject(slot))
        return store_object(array, list, index, JS_SlotObject(slot));
    return store_held(array, list, index,
                      JS_SlotIsNumber(slot) ? JSHeldValue{JSVALUE_NUMBER, slot}
                                            : JSHeldValue{JSVALUE_BOOLEAN, 0, JS_SlotBoolean(slot)});
}

bool append_held(JSObject *array, JSPropertyList *list, const JSHeldValue &value)
{
    return store_held(array, list, JSArray_HighestIndex(list) + 1, value);
}

// Appends the top value of the stack and takes it off.
void append_top(JSContext *context, JSObject *array, JSPropertyList *list)
{
    JSHeldValue held;
    bool done;
    if (JS_HeldOf(JSStack_Peek(context, 0), &held)) {
        done = append_held(array, list, held);
        JSStack_Drop(context);
    } else {
        JSObject *value;
        JSStack_PopObject(context, &value);
        done = append(array, list, value);
    }
    if (!done)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
}

// One merge of merge_sort: the runs [lo, mid) and [mid, hi) of `items`,
// the shorter one copied into `spare` first. When `after` throws, what is
// in `spare` goes back into the places still open, so no item is lost.
template <class Item, class After>
void merge_runs(std::vector<Item> &items, std::vector<Item> &spare, size_t lo, size_t mid, size_t hi, After &after)
{
    if (mid - lo <= hi - mid) {
        // The left run aside, merged from the front: the places written never
        // reach the right run's next item.
        std::copy(items.begin() + lo, items.begin() + mid, spare.begin());
        size_t i = 0, left = mid - lo, j = mid, k = lo;
        try {
            while (i < left && j < hi)
                items[k++] = after(spare[i], items[j]) ? items[j++] : spare[i++];
        } catch (...) {
            std::copy(spare.begin() + i, spare.begin() + left, items.begin() + k);
            throw;
        }
        std::copy(spare.begin() + i, spare.begin() + left, items.begin() + k);
    } else {
        // The right run aside, merged from the back (a right item goes after
        // a left one it does not go before, so equal items keep their order).
        std::copy(items.begin() + mid, items.begin() + hi, spare.begin());
        size_t j = hi - mid, i = mid, k = hi;
        try {
            while (j > 0 && i > lo)
                items[--k] = after(items[i - 1], spare[j - 1]) ? items[--i] : spare[--j];
        } catch (...) {
            std::copy(spare.begin(), spare.begin() + j, items.begin() + (k - j));
            throw;
        }
        std::copy(spare.begin(), spare.begin() + j, items.begin() + (k - j));
    }
}

// A stable merge sort, bottom up: `after(a, b)` tells that b goes before a.
// Whatever the answers (a script's comparison need not be consistent), it
// ends after at most n log n comparisons. `spare` (made here) takes the
// shorter run of each merge, so it is at most half as long as `items`;
// every item is in one of the two at any time.
template <class Item, class After>
void merge_sort(std::vector<Item> &items, std::vector<Item> &spare, After after)
{
    size_t n = items.size(), longest = 0;
    for (size_t width = 1; width < n; width *= 2)
        longest = std::max(longest, std::min(width, n - width));
    spare.resize(longest);
    for (size_t width = 1; width < n; width *= 2)
        for (size_t lo = 0; lo + width < n; lo += 2 * width)
            merge_runs(items, spare, lo, lo + width, std::min(lo + 2 * width, n), after);
}

// The comparison function of sort, taken off the stack.
struct Comparison {
    JSContext *context;
    bool isValue = false;  // a function value, else a Function object
    JSFunctionValue value{};
    JSObject *object = nullptr;
    // Whether the function puts b before a (answers above 0); `push` pushes a, then b.
    template <class Push>
    bool after(Push push) const
    {
        if (isValue)
            JSStack_PushFunctionValue(context, value);
        else
            JSStack_PushObject(context, object);
        JSStack_PushMarker(context);
        push();
        JSRun_CallOnStack(context);
        return JSStack_PopNumber(context) > 0;
    }
};

// While a sort's comparison runs script, the elements it took off are marked
// through the array, with those of the sorts it runs inside.
struct SortMark {
    ArrayData *data;
    const void *table;
    void (*mark)(const void *table, LONG generation);
    const SortMark *outer;
    SortMark(ArrayData *array, const void *taken, void (*marker)(const void *, LONG))
        : data(array), table(taken), mark(marker), outer(array->sorting)
    {
        data->sorting = this;
    }
    ~SortMark() { data->sorting = outer; }
    SortMark(const SortMark &) = delete;
    SortMark &operator=(const SortMark &) = delete;
};

// The element forms of reverse and sort: the objects of a list that holds
// no value in its nodes, or entries.
JSObject *item_of(const JSPropertyNode *node, JSObject *) { return node->value; }
Entry item_of(const JSPropertyNode *node, const Entry &) { return entry_of(node); }

bool store_item(JSObject *array, JSPropertyList *list, LONG index, JSObject *object)
{
    return store_object(array, list, index, object);
}

bool store_item(JSObject *array, JSPropertyList *list, LONG index, const Entry &entry)
{
    return entry.held ? store_held(array, list, index, held_of(entry)) : store_item(array, list, index, entry.object);
}

// The text sort orders a value by.
std::string item_text(JSObject *object)
{
    std::string text;
    if (!JSObject_ToText(object, &text))
        text = JS_FormatObjectText(JSObject_ClassName(object));
    return text;
}

std::string item_text(const Entry &entry) { return entry.held ? held_text(held_of(entry)) : item_text(entry.object); }

JSObject *object_of(JSObject *object) { return object; }
JSObject *object_of(const Entry &entry) { return entry.object; }

void push_item(JSContext *context, JSObject *object) { JSStack_PushObject(context, object); }
void push_item(JSContext *context, const Entry &entry) { push_entry(context, entry); }

// Takes the elements off into a table by position.
template <class Item>
std::vector<Item> take_table(JSContext *context, JSPropertyList *list, std::vector<bool> *has)
{
    LONG length = JSArray_HighestIndex(list) + 1;
    if (ULONG(length) > list->count * 4 + 1024)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);  // a table of places this sparse would not fit
    std::vector<JSPropertyNode *> places = index_places(list);
    std::vector<Item> table(places.size());
    has->assign(places.size(), false);
    for (size_t i = 0; i < places.size(); i++) {
        if (places[i]) {
            table[i] = item_of(places[i], Item{});
            (*has)[i] = true;
        }
    }
    JS_FreePropertyList(list);
    return table;
}

template <class Item>
void store_table(JSObject *array, JSPropertyList *list, const std::vector<Item> &table, const std::vector<bool> &has)
{
    for (size_t i = 0; i < table.size(); i++)
        if (has[i])
            (void)store_item(array, list, LONG(i), table[i]);
}

// reverse, or sort (by the comparison function when there is one, else by
// the values' texts): the elements are taken off by position and stored
// again under their new places, empty places first.
template <class Item>
void mark_table(const void *table, LONG generation)
{
    for (const Item &item : *static_cast<const std::vector<Item> *>(table))
        JSGC_MarkLater(object_of(item), generation);
}

template <class Item>
void order_elements(JSContext *context, JSObject *array, ArrayData *data, bool reverse, const Comparison &compare)
{
    JSPropertyList *list = data->elements;
    std::vector<bool> has;
    std::vector<Item> table = take_table<Item>(context, list, &has);
    if (reverse) {
        std::reverse(table.begin(), table.end());
        std::reverse(has.begin(), has.end());
        store_table(array, list, table, has);
        return;
    }
    std::vector<ULONG> order;  // the present places, sorted
    for (size_t i = 0; i < table.size(); i++)
        if (has[i])
            order.push_back(ULONG(i));
    if (compare.isValue || compare.object) {
        SortMark mark(data, &table, mark_table<Item>);
        try {
            std::vector<ULONG> spare;
            merge_sort(order, spare, [&](ULONG a, ULONG b) {
                return compare.after([&] {
                    push_item(context, table[a]);
                    push_item(context, table[b]);
                });
            });
        } catch (...) {
            store_table(array, list, table, has);  // a failed comparison loses no element
            throw;
        }
    } else {
        std::vector<std::string> keys(table.size());
        for (ULONG i : order)
            keys[i] = item_text(table[i]);
        std::stable_sort(order.begin(), order.end(), [&keys](ULONG a, ULONG b) { return keys[a] < keys[b]; });
    }
    std::vector<Item> sorted(table.size());
    size_t empty = table.size() - order.size();
    for (size_t i = 0; i < order.size(); i++)
        sorted[empty + i] = std::move(table[order[i]]);
    for (size_t i = 0; i < has.size(); i++)
        has[i] = i >= empty;
    store_table(array, list, sorted, has);
}

void push_slot(JSContext *context, double slot)
{
    if (JS_SlotIsNumber(slot))
        JSStack_PushNumber(context, slot);
    else if (JS_SlotIsObject(slot))
        JSStack_PushObject(context, JS_SlotObject(slot));
    else
        JSStack_PushBoolean(context, JS_SlotBoolean(slot));
}

// The slots a sort has taken off the compact store: every element is in
// one of the two tables.
struct SlotTables {
    const std::vector<double> *table;
    const std::vector<double> *spare;
};

void mark_slots(const void *tables, LONG generation)
{
    const auto *taken = static_cast<const SlotTables *>(tables);
    JS_MarkSlots(*taken->table, generation);
    JS_MarkSlots(*taken->spare, generation);
}

// The slots back in the compact store after a sort, listed in index order;
// what the comparison stored meanwhile is written over place by place.
void put_back(JSObject *array, JSPropertyList *list, std::vector<double> &table, bool objects)
{
    JSElementStore *store = list->elements;  // kept with the list
    if (!list->count && store->values.empty()) {
        store->values.swap(table);
        store->stamps.clear();
        store->objects = objects;
        return;
    }
    for (size_t i = 0; i < table.size(); i++)
        (void)store_slot(array, list, LONG(i), table[i]);
}

// reverse, or sort by a comparison function, of the compact store. The sort
// takes the slots off (the array is empty while the comparison runs script,
// and marks the slots taken) and merges them as they are, 8 bytes each.
void order_compact(JSContext *context, JSObject *array, ArrayData *data, bool reverse, const Comparison &compare)
{
    JSPropertyList *list = data->elements;
    JSElementStore *store = list->elements;
    if (reverse) {
        std::reverse(store->values.begin(), store->values.end());
        std::vector<ULONG>().swap(store->stamps);  // listed in index order
        return;
    }
    std::vector<double> table;
    table.swap(store->values);
    std::vector<ULONG>().swap(store->stamps);  // listed in index order after
    bool objects = store->objects;
    store->objects = false;
    std::vector<double> spare;
    SlotTables tables{&table, &spare};
    SortMark mark(data, &tables, mark_slots);
    try {
        merge_sort(table, spare, [&](double a, double b) {
            return compare.after([&] {
                push_slot(context, a);
                push_slot(context, b);
            });
        });
    } catch (...) {
        put_back(array, list, table, objects);  // a failed comparison loses no element
        throw;
    }
    put_back(array, list, table, objects);
}

// Truncates the elements to `length` (a.length = n); a longer length adds
// nothing, as no element is there to hold it.
void set_length(JSPropertyList *list, double value)
{
    if (!(value >= 0) || value > 4294967295.0)
        return;
    if (JSElementStore *store = list->elements; store && value < double(store->values.size())) {
        // What lies at `value` and above goes.
        store->values.resize(size_t(std::ceil(value)));
        if (!store->stamps.empty())
            store->stamps.resize(store->values.size());
        return;
    }
    LONG highest = JSArray_HighestIndex(list);
    if (value > double(highest))
        return;
    std::vector<JSPropertyNode *> gone;
    LONG position = -1;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        position = node->nameLength && JS_IsIndexName(node->name) ? LONG(std::strtol(node->name, nullptr, 10))
                                                                 : position + 1;
        if (double(position) >= value)
            gone.push_back(node);
    }
    for (JSPropertyNode *node : gone)
        JS_RemovePropertyNode(list, node);
}

IPTR call_method(IClass *cl, Object *obj, ArrayData *data, MP_JsCallMethod *m)
{
    JSContext *context = m->context;
    JSPropertyList *list = data->elements;
    // The methods walk nodes: compact elements become nodes first, but for
    // concat, join, push, pop, shift, reverse and sort by a function, which
    // take them as they are.
    bool compact = list->elements && !list->elements->values.empty();
    if (compact && m->member >= 112 && m->member <= 115 && m->member != 114) {
        if (!JS_MakeElementNodes(list))
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        compact = false;
    }
    switch (m->member) {
    case 106: {  // concat: the elements of Arrays, other values as they are
        JSObject *result = JSArray_New();
        if (!result)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        JSPropertyList *target = JSObject_PropertyList(result);
        if (!target)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        auto copy = [&](const JSPropertyNode *node, LONG index) {
            if (node->held ? !store_held(result, target, index, JS_NodeHeld(node))
                           : !store_object(result, target, index, shareable(node->value)))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
        };
        // In index order, each in its place after what is there, as join
        // reads them (a write moves an element to the end of the list).
        auto append_all = [&](JSPropertyList *from) {
            if (!from)
                return;
            if (from->elements && !from->elements->values.empty()) {  // the store as it is
                LONG base = JSArray_HighestIndex(target) + 1;
                const std::vector<double> &values = from->elements->values;
                for (size_t i = 0; i < values.size(); i++) {
                    double slot = values[i];
                    if (JS_SlotIsObject(slot) ? !store_object(result, target, base + LONG(i), shareable(JS_SlotObject(slot)))
                                              : !store_slot(result, target, base + LONG(i), slot))
                        JSContext_Raise(context, JSERR_OUTOFMEMORY);
                }
                return;
            }
            if (!JS_MakeElementNodes(from))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            LONG base = JSArray_HighestIndex(target) + 1;
            std::vector<JSPropertyNode *> places = index_places(from);
            for (size_t i = 0; i < places.size(); i++)
                if (places[i])
                    copy(places[i], base + LONG(i));
            if (places.empty())
                for (MinNode *n = from->list.mlh_Head; n->mln_Succ; n = n->mln_Succ)
                    copy(reinterpret_cast<JSPropertyNode *>(n), JSArray_HighestIndex(target) + 1);
        };
        append_all(list);
        while (*m->argc > 0) {
            JSValue *top = JSStack_Peek(context, 0);
            if (top->type != JSVALUE_OBJECT && top->type != JSVALUE_FUNCTION) {
                append_top(context, result, target);  // values as they are; undefined as null
                --*m->argc;
                continue;
            }
            JSObject *other;
            JSStack_PopObject(context, &other);
            --*m->argc;
            other = JSObjRef_Target(other);
            if (JS_IsInstance(other, array_class))
                append_all(JSObject_Data(other)->properties);  // as they are: no wrappers made
            else if (!append(result, target, other ? shareable(other) : nullptr))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
        }
        JSReply_Object(m->reply, result);
        return 1;
    }
    case 107: {  // join
        std::string separator = ",";
        if (*m->argc > 0) {
            separator = JSStack_PopText(context);
            --*m->argc;
        }
        JSReply_Text(m->reply, JSArray_Join(obj, separator.c_str()));
        return 1;
    }
    case 108:    // pop
    case 111: {  // shift
        // The element of the highest index or index 0, wherever a write moved
        // it in the list; the list's last or first node when there is none.
        if (compact) {
            std::vector<double> &values = list->elements->values;
            std::vector<ULONG> &stamps = list->elements->stamps;
            double slot = m->member == 108 ? values.back() : values.front();
            if (m->member == 108) {
                values.pop_back();
                if (!stamps.empty())
                    stamps.pop_back();
            } else {
                values.erase(values.begin());
                if (!stamps.empty())
                    stamps.erase(stamps.begin());
            }
            JS_ReplySlot(m->reply, slot);
            return 1;
        }
        LONG index = m->member == 108 ? JSArray_HighestIndex(list) : 0;
        JSPropertyNode *node = index >= 0 ? JS_FindNode(list, index_name(index)) : nullptr;
        if (!node)
            node = m->member == 108 ? last_node(list) : first_node(list);
        if (!node) {
            m->reply->type = JSVALUE_UNDEFINED;
            return 1;
        }
        Entry value = entry_of(node);
        JS_RemovePropertyNode(list, node);
        if (m->member == 111)
            JSArray_Renumber(list, -1);
        reply_entry(m->reply, std::move(value));
        return 1;
    }
    case 109: {  // push
        while (*m->argc > 0) {
            append_top(context, obj, list);
            --*m->argc;
        }
        JSReply_Integer(m->reply, JSArray_HighestIndex(list) + 1);
        return 1;
    }
    case 115: {  // unshift
        while (*m->argc > 0) {
            JSHeldValue held;
            bool holds = JS_HeldOf(JSStack_Peek(context, 0), &held);
            JSObject *value = nullptr;
            if (!holds)
                JSStack_PopObject(context, &value);
            JSArray_Renumber(list, 1);
            if (holds ? !JS_HoldProperty(list, "0", held) : !JS_AppendPropertyNode(list, "0", 1, value))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            if (holds)
                JSStack_Drop(context);
            --*m->argc;
            // to the front of the list
            JSPropertyNode *node = last_node(list);
            RemoveMinNode(&node->node);
            AddHeadMinList(&list->list, &node->node);
        }
        JSReply_Integer(m->reply, JSArray_HighestIndex(list) + 1);
        return 1;
    }
    case 110:    // reverse
    case 114: {  // sort
        Comparison compare{context};
        if (m->member == 114 && *m->argc > 0) {
            JSValue *top = JSStack_Peek(context, 0);
            if (top->type == JSVALUE_FUNCTION) {
                compare.isValue = true;
                compare.value = top->function;
            } else if (top->type == JSVALUE_OBJECT && JSObjRef_Target(top->object)) {
                compare.object = JSObjRef_Target(top->object);
                JSObject *owner, *scope;
                JSStack_PeekFunction(context, 0, &owner, &scope);  // raises for what is no function
            } else if (top->type != JSVALUE_UNDEFINED) {
                JSContext_Raise(context, JSERR_FUNCTIONEXPECTED);
            }
            JSStack_Drop(context);
            --*m->argc;
        }
        if (compact && (m->member == 110 || compare.isValue || compare.object)) {
            order_compact(context, obj, data, m->member == 110, compare);
            JSReply_Object(m->reply, obj);
            return 1;
        }
        if (compact && !JS_MakeElementNodes(list))
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        // Lists without held values move their objects only.
        if (list->heldValues)
            order_elements<Entry>(context, obj, data, m->member == 110, compare);
        else
            order_elements<JSObject *>(context, obj, data, m->member == 110, compare);
        JSReply_Object(m->reply, obj);
        return 1;
    }
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(m));
    }
}

IPTR array_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Array")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        if (created) {
            IPTR list = 0;
            GetAttr(MA_JsPropertyList, created, &list);
            static_cast<ArrayData *>(INST_DATA(cl, created))->elements = reinterpret_cast<JSPropertyList *>(list);
            if (!list) {
                DisposeObject(created);
                return 0;
            }
        }
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<ArrayData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        // Element names start with a digit; no member name does.
        const JSPropDesc *row = is_digit(m->name[0]) ? nullptr : JSProps_Find(array_table, m->name);
        if (row && row->type == JSVALUE_FUNCTION) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        if (row) {
            JSReply_Integer(m->reply, JSArray_HighestIndex(data->elements) + 1);
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsFindProperty: {
        const char *name = reinterpret_cast<MP_JsFindProperty *>(msg)->name;
        if (const JSPropDesc *row = is_digit(name[0]) ? nullptr : JSProps_Find(array_table, name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsSetProperty: {
        auto *m = reinterpret_cast<MP_JsSetProperty *>(msg);
        if (m->type == JSVALUE_NUMBER && std::strcmp(m->name, "length") == 0) {
            set_length(data->elements, *static_cast<const double *>(m->value));
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsCallMethod:
        return call_method(cl, obj, data, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_JsSetContext:
        for (const SortMark *sort = data->sorting; sort; sort = sort->outer)
            sort->mark(sort->table, LONG(reinterpret_cast<MP_JsSetContext *>(msg)->generation));
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = JSArray_Join(obj, ",");
        return 1;
    case MM_JsArrayAppend:
        return append(reinterpret_cast<JSObject *>(obj), data->elements, reinterpret_cast<MP_JsArrayAppend *>(msg)->value) ? 1 : 0;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSArray_GetClass() { return array_class; }

bool JSArray_CreateClass()
{
    array_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(ArrayData), 0);
    if (array_class)
        SetClassDispatcher(array_class, array_dispatch);
    return array_class != nullptr;
}

void JSArray_DeleteClass()
{
    if (array_class && FreeClass(array_class))
        array_class = nullptr;
}

JSObject *JSArray_New() { return JS_NewObject(array_class, nullptr); }

bool JSArray_AppendTop(JSContext *context, JSObject *array)
{
    JSHeldValue held;
    if (!array || OCLASS(static_cast<Object *>(array)) != array_class || !JS_HeldOf(JSStack_Peek(context, 0), &held))
        return false;
    append_top(context, array, static_cast<ArrayData *>(INST_DATA(array_class, static_cast<Object *>(array)))->elements);
    return true;
}

LONG JSArray_HighestIndex(JSPropertyList *list)
{
    if (list->elements && !list->elements->values.empty())
        return LONG(list->elements->values.size()) - 1;  // the list has no node then
    if (!list->more)
        return LONG(list->count) - 1;  // no digit name: each name stands for a place
    if (list->more->highestCache != -2)
        return list->more->highestCache;
    LONG highest = -1;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        if (node->nameLength && JS_IsIndexName(node->name)) {
            LONG index = LONG(std::strtol(node->name, nullptr, 10));
            highest = std::max(highest, index);
        } else {
            highest++;
        }
    }
    list->more->highestCache = highest;
    return highest;
}

void JSArray_Renumber(JSPropertyList *list, LONG offset)
{
    // Collect first: renaming re-links nodes.
    std::vector<JSPropertyNode *> nodes;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        if (node->nameLength && JS_IsIndexName(node->name))
            nodes.push_back(node);
    }
    // Move names toward the side that is free, so no rename meets a name still in use.
    if (offset > 0)
        std::sort(nodes.begin(), nodes.end(), [](auto *a, auto *b) {
            return std::strtol(a->name, nullptr, 10) > std::strtol(b->name, nullptr, 10);
        });
    else
        std::sort(nodes.begin(), nodes.end(), [](auto *a, auto *b) {
            return std::strtol(a->name, nullptr, 10) < std::strtol(b->name, nullptr, 10);
        });
    for (JSPropertyNode *node : nodes)
        JS_RenameProperty(list, node, index_name(LONG(std::strtol(node->name, nullptr, 10)) + offset).c_str());
}

std::string JSArray_Join(JSObject *array, const char *separator)
{
    if (!JS_IsInstance(array, array_class))
        return {};
    auto *data = static_cast<ArrayData *>(INST_DATA(array_class, static_cast<Object *>(array)));
    if (data->joining)
        return {};
    data->joining = true;
    // In the order of the indexes, not of setting: a[0] = x after a[1]
    // still joins x first. A name that is no index follows the one before.
    JSPropertyList *list = data->elements;
    if (list->elements && !list->elements->values.empty()) {
        // By index; an object's text may run script that changes the array,
        // so each slot is read afresh.
        const std::vector<double> &values = list->elements->values;
        std::string result;
        char buffer[JSVALUE_NUMBERTEXT];
        for (size_t i = 0; i < values.size(); i++) {
            if (i)
                result += separator;
            double slot = values[i];
            if (JS_SlotIsNumber(slot)) {
                result.append(buffer, JSValue_NumberText(slot, buffer));
            } else if (!JS_SlotIsObject(slot)) {
                result += JS_SlotBoolean(slot) ? "true" : "false";
            } else if (JSObject *object = JS_SlotObject(slot)) {
                std::string text;
                result += JSObject_ToText(object, &text) ? text : std::string("(unnamed)");
            }
        }
        data->joining = false;
        return result;
    }
    std::vector<JSPropertyNode *> places = index_places(list);  // none: joined in list order below
    std::string result;
    if (places.empty() && list->count) {
        bool first = true;
        for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ, first = false) {
            auto *node = reinterpret_cast<JSPropertyNode *>(n);
            if (!first)
                result += separator;
            std::string text;
            if (node->held || node->value)
                result += node_text(node, &text) ? text : std::string("(unnamed)");
        }
    }
    for (size_t i = 0; i < places.size(); i++) {
        if (i)
            result += separator;
        JSPropertyNode *node = places[i];
        if (!node || (!node->held && !node->value))
            continue;
        std::string text;
        if (node_text(node, &text))
            result += text;
        else
            result += "(unnamed)";
    }
    data->joining = false;
    return result;
}
