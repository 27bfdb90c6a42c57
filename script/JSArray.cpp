#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSRun.h"
#include "script/JSStack.h"

namespace {

IClass *array_class = nullptr;

struct ArrayData {
    JSPropertyList *elements;  // the base class's dynamic properties
    bool joining;              // guards arrays that contain themselves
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

bool append(JSPropertyList *list, JSObject *value)
{
    std::string name = index_name(JSArray_HighestIndex(list) + 1);
    return JS_SetProperty(list, name.c_str(), value);
}

// Takes the elements off into a table by position (reverse, sort).
std::vector<JSObject *> take_table(JSContext *context, JSPropertyList *list, bool *present, std::vector<bool> *has)
{
    LONG length = JSArray_HighestIndex(list) + 1;
    if (ULONG(length) > list->count * 4 + 1024)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);  // a table of places this sparse would not fit
    std::vector<JSObject *> table(size_t(length), nullptr);
    has->assign(size_t(length), false);
    LONG position = -1;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        position = JS_IsIndexName(node->name) && node->nameLength ? LONG(std::strtol(node->name, nullptr, 10))
                                                                 : position + 1;
        if (position >= 0 && position < length) {
            table[size_t(position)] = node->value;
            (*has)[size_t(position)] = true;
        }
    }
    JS_FreePropertyList(list);
    *present = length > 0;
    return table;
}

void store_table(JSPropertyList *list, const std::vector<JSObject *> &table, const std::vector<bool> &has)
{
    for (size_t i = 0; i < table.size(); i++)
        if (has[i])
            (void)JS_SetProperty(list, index_name(LONG(i)).c_str(), table[i]);
}

// A stable merge sort, bottom up: `after(a, b)` tells that b goes before a.
// Whatever the answers (a script's comparison need not be consistent), it
// ends after at most n log n comparisons.
template <class After>
void merge_sort(std::vector<JSObject *> &items, After after)
{
    std::vector<JSObject *> merged(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                merged[k++] = after(items[i], items[j]) ? items[j++] : items[i++];
            while (i < mid)
                merged[k++] = items[i++];
            while (j < hi)
                merged[k++] = items[j++];
        }
        items.swap(merged);
    }
}

// The comparison function of sort, taken off the stack, and its calls.
struct Comparison {
    JSContext *context;
    bool isValue = false;  // a function value, else a Function object
    JSFunctionValue value{};
    JSObject *object = nullptr;

    // b goes before a when the function answers more than 0.
    bool operator()(JSObject *a, JSObject *b) const
    {
        if (isValue)
            JSStack_PushFunctionValue(context, value);
        else
            JSStack_PushObject(context, object);
        JSStack_PushMarker(context);
        JSStack_PushObject(context, a);
        JSStack_PushObject(context, b);
        JSRun_CallOnStack(context);
        return JSStack_PopNumber(context) > 0;
    }
};

// Truncates the elements to `length` (a.length = n); a longer length adds
// nothing, as no element is there to hold it.
void set_length(JSPropertyList *list, double value)
{
    if (!(value >= 0) || value > 4294967295.0)
        return;
    if (JSElementStore *store = list->elements; store && value < double(store->numbers.size())) {
        // What lies at `value` and above goes.
        store->numbers.resize(size_t(std::ceil(value)));
        store->stamps.resize(store->numbers.size());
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
    // The methods walk nodes: compact numbers become nodes first.
    if (m->member >= 106 && m->member <= 115 && !JS_MakeElementNodes(list))
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    switch (m->member) {
    case 106: {  // concat: the elements of Arrays, other values as they are
        JSObject *result = JSArray_New();
        if (!result)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        JSPropertyList *target = JSObject_PropertyList(result);
        auto append_all = [&](JSPropertyList *from) {
            for (MinNode *n = from->list.mlh_Head; n->mln_Succ; n = n->mln_Succ)
                if (!append(target, shareable(reinterpret_cast<JSPropertyNode *>(n)->value)))
                    JSContext_Raise(context, JSERR_OUTOFMEMORY);
        };
        append_all(list);
        while (*m->argc > 0) {
            JSObject *other;
            JSStack_PopObject(context, &other);
            --*m->argc;
            other = JSObjRef_Target(other);
            if (JS_IsInstance(other, array_class))
                append_all(JSObject_PropertyList(other));
            else if (!append(target, other ? shareable(other) : nullptr))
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
        JSPropertyNode *node = m->member == 108 ? last_node(list) : first_node(list);
        if (!node) {
            m->reply->type = JSVALUE_UNDEFINED;
            return 1;
        }
        JSObject *value = node->value;
        JS_RemovePropertyNode(list, node);
        if (m->member == 111)
            JSArray_Renumber(list, -1);
        JSReply_Object(m->reply, value);
        return 1;
    }
    case 109: {  // push
        while (*m->argc > 0) {
            JSObject *value;
            JSStack_PopObject(context, &value);
            --*m->argc;
            if (!append(list, value))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
        }
        JSReply_Integer(m->reply, JSArray_HighestIndex(list) + 1);
        return 1;
    }
    case 115: {  // unshift
        while (*m->argc > 0) {
            JSObject *value;
            JSStack_PopObject(context, &value);
            --*m->argc;
            JSArray_Renumber(list, 1);
            if (!JS_AppendPropertyNode(list, "0", 1, value))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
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
        bool present;
        std::vector<bool> has;
        std::vector<JSObject *> table = take_table(context, list, &present, &has);
        if (m->member == 114 && (compare.isValue || compare.object)) {
            // Empty places first, then the values in the function's order.
            std::vector<JSObject *> values;
            for (size_t i = 0; i < table.size(); i++)
                if (has[i])
                    values.push_back(table[i]);
            try {
                merge_sort(values, compare);
            } catch (...) {
                store_table(list, table, has);  // a failed comparison loses no element
                throw;
            }
            size_t empty = table.size() - values.size();
            for (size_t i = 0; i < table.size(); i++) {
                has[i] = i >= empty;
                table[i] = i >= empty ? values[i - empty] : nullptr;
            }
        } else if (m->member == 110) {
            std::reverse(table.begin(), table.end());
            std::reverse(has.begin(), has.end());
        } else {
            // Empty places first, then the values by their texts.
            std::vector<std::pair<std::string, JSObject *>> keyed;
            size_t empty = 0;
            for (size_t i = 0; i < table.size(); i++) {
                if (!has[i]) {
                    empty++;
                    continue;
                }
                std::string text;
                if (!JSObject_ToText(table[i], &text))
                    text = JS_FormatObjectText(JSObject_ClassName(table[i]));
                keyed.emplace_back(std::move(text), table[i]);
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (size_t i = 0; i < table.size(); i++) {
                has[i] = i >= empty;
                table[i] = i >= empty ? keyed[i - empty].second : nullptr;
            }
        }
        store_table(list, table, has);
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
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = JSArray_Join(obj, ",");
        return 1;
    case MM_JsArrayAppend:
        return append(data->elements, reinterpret_cast<MP_JsArrayAppend *>(msg)->value) ? 1 : 0;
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

LONG JSArray_HighestIndex(JSPropertyList *list)
{
    if (list->elements && !list->elements->numbers.empty())
        return LONG(list->elements->numbers.size()) - 1;  // the list has no node then
    if (list->highestCache != -2)
        return list->highestCache;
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
    list->highestCache = highest;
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
    if (list->elements && !list->elements->numbers.empty()) {
        const std::vector<double> &numbers = list->elements->numbers;
        std::string result;
        char buffer[JSVALUE_NUMBERTEXT];
        for (size_t i = 0; i < numbers.size(); i++) {
            if (i)
                result += separator;
            result.append(buffer, JSValue_NumberText(numbers[i], buffer));
        }
        data->joining = false;
        return result;
    }
    LONG length = JSArray_HighestIndex(list) + 1;
    if (ULONG(length) > list->count * 4 + 1024)
        length = 0;  // far too sparse for a table of places: joined in list order below
    std::vector<JSPropertyNode *> places(size_t(length > 0 ? length : 0), nullptr);
    LONG position = -1;
    for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        position = node->nameLength && JS_IsIndexName(node->name) ? LONG(std::strtol(node->name, nullptr, 10))
                                                                 : position + 1;
        if (position >= 0 && position < length)
            places[size_t(position)] = node;
    }
    std::string result;
    if (places.empty() && list->count) {
        bool first = true;
        for (MinNode *n = list->list.mlh_Head; n->mln_Succ; n = n->mln_Succ, first = false) {
            auto *node = reinterpret_cast<JSPropertyNode *>(n);
            if (!first)
                result += separator;
            std::string text;
            if (node->value)
                result += JSObject_ToText(node->value, &text) ? text : std::string("(unnamed)");
        }
    }
    for (size_t i = 0; i < places.size(); i++) {
        if (i)
            result += separator;
        JSPropertyNode *node = places[i];
        if (!node || !node->value)
            continue;
        std::string text;
        if (JSObject_ToText(node->value, &text))
            result += text;
        else
            result += "(unnamed)";
    }
    data->joining = false;
    return result;
}
