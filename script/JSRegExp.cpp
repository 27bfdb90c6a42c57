// Regular expressions: the script pattern syntax translated into POSIX
// extended expressions and matched with regcomp/regexec. The RegExp object
// most recently created, asked or called answers the static properties
// ($1..$9, lastMatch, leftContext, ...) through the name RegExp.

#include <regex.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSStack.h"

namespace {

IClass *regexp_class = nullptr;
JSObject *holder = nullptr;  // the static-property holder (a collector root)

// Group 0 is the whole match and 1 to 9 are the parentheses, so a tenth parenthesis is not
// recorded.
constexpr int GROUPS = 10;

struct RegExpData {
    // The class is given only a size for its instance data and no constructor runs, so the strings
    // are made on the heap in OM_NEW and deleted in OM_DISPOSE.
    std::string *source;
    std::string *input;
    std::string_view subject;  // while replacing: the text replaced in, read as the input
    bool ignoreCase;
    bool global;
    // True while pattern holds something that regfree must release.
    bool compiled;
    bool matched;
    regex_t pattern;
    // Offsets into the text input_of gives, valid only while matched is set; a start of -1 marks a
    // group that took no part in the match.
    regmatch_t groups[GROUPS];
};

// Names with the same id are aliases: lastMatch and $& are both 249. Ids 258 to 267 are $0 to $9,
// so the group number is the id less 258. property_text and call_method switch on these numbers,
// so a change here must be made there too.
const JSPropDesc regexp_table[] = {
    {"global", JSVALUE_BOOLEAN, 245}, {"ignoreCase", JSVALUE_BOOLEAN, 246}, {"input", JSVALUE_STRING, 247},
    {"lastIndex", JSVALUE_NUMBER, 248}, {"lastMatch", JSVALUE_STRING, 249}, {"lastParen", JSVALUE_STRING, 250},
    {"leftContext", JSVALUE_STRING, 251}, {"multiline", JSVALUE_BOOLEAN, 252},
    {"rightContext", JSVALUE_STRING, 253}, {"source", JSVALUE_STRING, 254}, {"compile", JSVALUE_FUNCTION, 255},
    {"exec", JSVALUE_FUNCTION, 256}, {"test", JSVALUE_FUNCTION, 257}, {"$_", JSVALUE_STRING, 247},
    {"$&", JSVALUE_STRING, 249}, {"$*", JSVALUE_BOOLEAN, 252}, {"$+", JSVALUE_STRING, 250},
    {"$`", JSVALUE_STRING, 251}, {"$'", JSVALUE_STRING, 253}, {"$0", JSVALUE_STRING, 258},
    {"$1", JSVALUE_STRING, 259}, {"$2", JSVALUE_STRING, 260}, {"$3", JSVALUE_STRING, 261},
    {"$4", JSVALUE_STRING, 262}, {"$5", JSVALUE_STRING, 263}, {"$6", JSVALUE_STRING, 264},
    {"$7", JSVALUE_STRING, 265}, {"$8", JSVALUE_STRING, 266}, {"$9", JSVALUE_STRING, 267},
    {nullptr, 0, 0},
};

// Keeps one collector root at a time. The old root is removed before the pointer changes, because
// holder is the only record here of which object was rooted.
void set_holder(JSObject *object)
{
    if (holder == object)
        return;
    if (holder)
        JSGC_RemoveRoot(holder);
    holder = object;
    if (holder)
        JSGC_AddRoot(holder);
}

// The object must be a RegExp: INST_DATA only computes an address from the class and checks
// nothing.
RegExpData *data_of(JSObject *object)
{
    return static_cast<RegExpData *>(INST_DATA(regexp_class, static_cast<Object *>(object)));
}

// Must run before the source or the case flag changes, so that the next run compiles the new
// pattern. A second call in a row does nothing.
void drop_pattern(RegExpData *data)
{
    if (data->compiled)
        regfree(&data->pattern);
    data->compiled = false;
}

// Serves both creation and OM_SET. NextTagItem follows TAG_MORE, so the caller's chained lists are
// seen as well; unknown tags are passed over.
void apply_tags(RegExpData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_JsRegExp_Source:
            drop_pattern(data);
            *data->source = tag->ti_Data ? reinterpret_cast<const char *>(tag->ti_Data) : "";
            break;
        case MA_JsRegExp_Global:
            drop_pattern(data);
            data->global = tag->ti_Data != 0;
            break;
        case MA_JsRegExp_IgnoreCase:
            drop_pattern(data);
            data->ignoreCase = tag->ti_Data != 0;
            break;
        default:
            break;
        }
    }
}

// Compiles on demand and returns at once while a compiled pattern is there, so a replace of many
// matches compiles once. On failure compiled stays false, and with a context the regcomp message
// is stored there before the error is raised.
void compile(JSContext *context, RegExpData *data)
{
    if (data->compiled)
        return;
    // The translation is not kept: source stays as the script wrote it, since the source property
    // and the conversion to text both answer it.
    std::string posix = JSRegExp_Translate(*data->source);
    int flags = REG_EXTENDED | (data->ignoreCase ? REG_ICASE : 0);
    int result = regcomp(&data->pattern, posix.c_str(), flags);
    if (result != 0) {
        char message[128];
        regerror(result, &data->pattern, message, sizeof message);
        regfree(&data->pattern);
        if (context) {
            std::snprintf(context->errorText, sizeof context->errorText, "%s", message);
            JSContext_Raise(context, JSERR_REGEXP);
        }
        return;
    }
    data->compiled = true;
}

// Matches the `length` characters of the text from `offset` (a zero is a
// character like any other); the groups are kept relative to the text.
// The search is given its end (REG_STARTEND): regexec would measure the
// rest of the text at every call, which made a replace of every match of
// a long text take time by the square of its length.
bool run(JSContext *context, RegExpData *data, const char *text, size_t length, size_t offset = 0)
{
    compile(context, data);
    if (!data->compiled)
        return false;
    // The local array takes the range in and brings the groups out, so a failed match leaves
    // data->groups as they were and only clears matched.
    regmatch_t groups[GROUPS];
    groups[0].rm_so = regoff_t(offset);
    groups[0].rm_eo = regoff_t(length);
    // Past the start, ^ must not match at the offset: replacing ^a with x globally in "aaa" gives
    // "xaa" and not "xxx".
    int flags = REG_STARTEND | (offset > 0 ? REG_NOTBOL : 0);
    if (regexec(&data->pattern, text, GROUPS, groups, flags) != 0) {
        data->matched = false;
        return false;
    }
    std::copy(std::begin(groups), std::end(groups), std::begin(data->groups));
    data->matched = true;
    return true;
}

bool run(JSContext *context, RegExpData *data, const std::string &text, size_t offset = 0)
{
    return run(context, data, text.data(), text.size(), offset);
}

// The test is on the pointer and not the length, so an empty text being replaced in still counts
// as the subject.
std::string_view input_of(const RegExpData *data) { return data->subject.data() ? data->subject : *data->input; }

std::string group_text(const RegExpData *data, int i)
{
    if (!data->matched || data->groups[i].rm_so < 0)
        return {};
    // The end offset is exclusive: in "abcdef" a group from 2 to 5 gives three characters, "cde".
    return std::string(
        input_of(data).substr(size_t(data->groups[i].rm_so), size_t(data->groups[i].rm_eo - data->groups[i].rm_so)));
}

// The text of a static property by member id; false for other ids.
bool property_text(const RegExpData *data, LONG id, std::string *text)
{
    switch (id) {
    case 247: *text = input_of(data); return true;
    case 254: *text = *data->source; return true;
    case 249: case 258: *text = group_text(data, 0); return true;
    case 250: {
        int last = 0;
        while (last + 1 < GROUPS && data->matched && data->groups[last + 1].rm_so >= 0)
            last++;
        *text = last ? group_text(data, last) : std::string();
        return true;
    }
    // With "abcde" matched from 1 to 3, leftContext is "a" and rightContext is "de"; after a
    // failed match both are empty.
    case 251: *text = data->matched ? input_of(data).substr(0, size_t(data->groups[0].rm_so)) : ""; return true;
    case 253: *text = data->matched ? input_of(data).substr(size_t(data->groups[0].rm_eo)) : ""; return true;
    default:
        if (id >= 259 && id <= 267) {
            *text = group_text(data, int(id - 258));
            return true;
        }
        return false;
    }
}

// Builds the Array that exec and a match without g answer with, each group stored under its number
// as a name. It reads the groups directly, so it may be called only after a successful run. exec
// also asks for input and index, the offset where the match began.
JSObject *groups_array(JSContext *context, RegExpData *data, bool withInput)
{
    JSObject *array = JS_NewObjectTags(JSArray_GetClass(), MA_JsArrayLike, TRUE);
    if (!array)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    JSPropertyList *list = JSObject_PropertyList(array);
    bool ok = true;
    if (withInput) {
        ok = list && JS_HoldText(list, "input", data->input->data(), ULONG(data->input->size())) &&
             JS_HoldProperty(list, "index", JSHeldValue{JSVALUE_NUMBER, double(data->groups[0].rm_so)});
    }
    // A group that took no part gets no element, so the numbers in the Array can have gaps.
    for (int i = 0; ok && i < GROUPS; i++)
        if (data->groups[i].rm_so >= 0) {
            std::string text = group_text(data, i);
            ok = list && JS_HoldText(list, std::to_string(i).c_str(), text.data(), ULONG(text.size()));
        }
    if (!ok)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return array;
}

// The replacement with $1..$9 and the property words expanded.
std::string expand(const RegExpData *data, const std::string &replacement)
{
    static const struct {
        const char *word;
        LONG id;
    } words[] = {{"lastMatch", 249}, {"lastParen", 250}, {"leftContext", 251}, {"rightContext", 253}};
    std::string out;
    // A group reference is tried first, then the property words, and otherwise one character is
    // copied. With "cd" in group 1, "[$1]" becomes "[cd]". Inserted text goes straight to the
    // output and is not expanded again; $0 and a $ at the end stay as they are.
    for (size_t i = 0; i < replacement.size();) {
        if (replacement[i] == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '1' &&
            replacement[i + 1] <= '9') {
            out += group_text(data, replacement[i + 1] - '0');
            i += 2;
            continue;
        }
        bool replaced = false;
        for (const auto &w : words) {
            size_t n = std::strlen(w.word);
            // Near the end compare sees a piece shorter than the word, which cannot be equal to
            // it.
            if (replacement.compare(i, n, w.word) == 0) {
                std::string text;
                property_text(data, w.id, &text);
                out += text;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += replacement[i++];
    }
    return out;
}

// Returns 1 when the call was answered, 0 when compile lacks its argument, and -1 for a member not
// handled here, which the dispatcher passes to the superclass. *argc goes down with each pop, so
// the count stays in step with the stack.
IPTR call_method(RegExpData *data, MP_JsCallMethod *m)
{
    JSContext *context = m->context;
    switch (m->member) {
    case 255: {  // compile
        if (*m->argc <= 0)
            return 0;
        // The first argument lies on top of the stack, so the source comes off before the flags.
        std::string source = JSStack_PopText(context);
        --*m->argc;
        drop_pattern(data);
        *data->source = source;
        if (*m->argc > 0) {
            std::string flags = JSStack_PopText(context);
            --*m->argc;
            data->ignoreCase = flags.find('i') != std::string::npos;
            data->global = flags.find('g') != std::string::npos;
        }
        // Compiling now makes a bad pattern raise its error at this call and not at the first
        // match.
        compile(context, data);
        m->reply->type = JSVALUE_UNDEFINED;
        return 1;
    }
    case 256:    // exec
    case 257: {  // test
        // Without an argument the input kept from before is matched again.
        if (*m->argc > 0) {
            *data->input = JSStack_PopText(context);
            --*m->argc;
        }
        bool found = run(context, data, *data->input);
        if (m->member == 257)
            JSReply_Boolean(m->reply, found);
        else
            JSReply_Object(m->reply, found ? groups_array(context, data, true) : nullptr);
        return 1;
    }
    default:
        return IPTR(-1);
    }
}

// OM_NEW stands apart because obj is not yet an instance then; the other methods can fetch their
// instance data first.
IPTR regexp_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("RegExp")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        if (!created)
            return 0;
        auto *data = static_cast<RegExpData *>(INST_DATA(cl, created));
        data->source = new (std::nothrow) std::string();
        data->input = new (std::nothrow) std::string();
        if (!data->source || !data->input) {
            // This runs OM_DISPOSE below, which deletes whichever string was made; deleting a null
            // pointer does nothing.
            DisposeObject(created);
            return 0;
        }
        // The strings must exist by now, as the source tag writes through data->source.
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        // Done last, so only a fully set up object becomes the holder.
        set_holder(created);
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<RegExpData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    // Everything the object owns goes before the superclass call, which frees the instance data
    // itself. The holder is cleared as well, or the static properties would read a freed object.
    case OM_DISPOSE:
        drop_pattern(data);
        delete data->source;
        delete data->input;
        data->source = data->input = nullptr;
        if (holder == obj) {
            JSGC_RemoveRoot(holder);
            holder = nullptr;
        }
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        const JSPropDesc *row = JSProps_Find(regexp_table, m->name);
        // 248 is lastIndex: no value is kept for it here, so the superclass answers as it does for
        // names outside the table.
        if (!row || row->id == 248)
            return DoSuperMethodA(cl, obj, msg);
        if (row->type == JSVALUE_FUNCTION) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        if (row->type == JSVALUE_BOOLEAN) {
            JSReply_Integer(m->reply, row->id == 245 ? data->global : row->id == 246 ? data->ignoreCase : 0);
            return 1;
        }
        std::string text;
        property_text(data, row->id, &text);
        JSReply_Text(m->reply, std::move(text));
        return 1;
    }
    case MM_JsFindProperty:
        // Looking a property up or calling a method makes this object the holder; reading through
        // MM_JsGetProperty does not.
        set_holder(obj);
        if (const JSPropDesc *row = JSProps_Find(regexp_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsListProperties: {
        auto *names = reinterpret_cast<MP_JsListProperties *>(msg)->names;
        // Aliases are listed beside the long names, while the methods are left out.
        for (const JSPropDesc *row = regexp_table; row->name; ++row)
            if (row->type != JSVALUE_FUNCTION)
                names->emplace_back(row->name);
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsCallMethod: {
        set_holder(obj);
        IPTR answer = call_method(data, reinterpret_cast<MP_JsCallMethod *>(msg));
        return answer == IPTR(-1) ? DoSuperMethodA(cl, obj, msg) : answer;
    }
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = *data->source;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// A bracket expression from source[i] (the '[') to its closing ']', in
// POSIX form: there a backslash is an ordinary character, so escapes are
// resolved here, \d \w \s become their ranges and classes, and ']', '^'
// and '-' go where POSIX reads them literally. Returns the index of the
// closing ']' (the end of the source when there is none).
size_t translate_bracket(const std::string &source, size_t i, std::string *out)
{
    size_t n = source.size();
    bool negated = i + 1 < n && source[i + 1] == '^';
    size_t p = i + (negated ? 2 : 1);
    std::string items;
    // These three are only noted while reading and written at fixed places afterwards: ']' first,
    // '^' behind the items, '-' last. So [a\]^-] comes out as []a^-].
    bool bracket = false, caret = false, dash = false;
    // One member: a character (with its escape resolved) or a class text.
    auto member = [&](size_t &k, std::string *klass) -> int {
        // Moves k past the member and its escape. Characters are returned as unsigned values, so a
        // byte of 0xFF is not mistaken for the -1 that marks a class. A backslash at the very end
        // stands for itself.
        char c = source[k++];
        if (c != '\\' || k >= n)
            return static_cast<unsigned char>(c);
        char e = source[k++];
        switch (e) {
        case 'd': *klass = "0-9"; return -1;
        case 'w': *klass = "A-Za-z0-9_"; return -1;
        case 's': *klass = "[:space:]"; return -1;
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'f': return '\f';
        case 'v': return '\v';
        case 'b': return '\b';
        default: return static_cast<unsigned char>(e);
        }
    };
    auto add_char = [&](int c) {
        if (c == ']')
            bracket = true;
        else if (c == '^')
            caret = true;
        else if (c == '-')
            dash = true;
        else
            items += char(c);
    };
    while (p < n && source[p] != ']') {
        std::string klass;
        int c = member(p, &klass);
        if (c < 0) {
            items += klass;
            continue;
        }
        // A range: both ends plain characters.
        if (p + 1 < n && source[p] == '-' && source[p + 1] != ']') {
            // The far end is read with its own index, so p moves only if the range is accepted.
            // Otherwise the characters are taken one by one: [z-a] becomes [za-], a set of three
            // characters.
            size_t q = p + 1;
            std::string klass2;
            int d = member(q, &klass2);
            if (d >= 0 && d >= c && c != ']' && c != '^' && c != '-' && d != ']' && d != '^' && d != '-') {
                items += char(c);
                items += '-';
                items += char(d);
                p = q;
                continue;
            }
        }
        add_char(c);
    }
    // Written first in a POSIX set, ^ would negate it, so [\^] becomes an escaped ^ outside
    // brackets.
    if (items.empty() && !bracket && !dash && !negated && caret) {
        *out += "\\^";  // a set of only ^
        return p;
    }
    if (items.empty() && !bracket && !dash && !caret) {
        // [] matches nothing (but a zero byte), [^] anything.
        *out += negated ? "." : "[^\x01-\xff]";
        return p;
    }
    *out += '[';
    if (negated)
        *out += '^';
    if (bracket)
        *out += ']';
    *out += items;
    if (caret)
        *out += '^';
    if (dash)
        *out += '-';
    *out += ']';
    return p;
}

}  // namespace

// Only escapes and bracket sets are rewritten; the rest is copied as it stands. For example
// \d+\.[\w-] becomes [0-9]+\.[A-Za-z0-9_-].
std::string JSRegExp_Translate(const std::string &source)
{
    std::string out;
    out.reserve(source.size() * 2);
    for (size_t i = 0; i < source.size(); i++) {
        char c = source[i];
        if (c == '[') {
            // i is left on the closing ']', which the loop's own step then passes; with no ']' it
            // is the source's size and the loop ends.
            i = translate_bracket(source, i, &out);
            continue;
        }
        // A backslash that ends the source has nothing to escape and is passed on unchanged for
        // regcomp to judge.
        if (c != '\\' || i + 1 >= source.size()) {
            out += c;
            continue;
        }
        char n = source[++i];
        switch (n) {
        case 'd': out += "[0-9]"; break;
        case 'D': out += "[^0-9]"; break;
        case 'w': out += "[A-Za-z0-9_]"; break;
        case 'W': out += "[^A-Za-z0-9_]"; break;
        case 's': case 'b': out += "[[:space:]]"; break;
        case 'S': case 'B': out += "[^[:space:]]"; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'c':
            if (i + 1 < source.size() && std::isalpha(static_cast<unsigned char>(source[i + 1]))) {
                out += char(std::tolower(static_cast<unsigned char>(source[++i])) - 'a');
                break;
            }
            out += "\\c";
            break;
        default:
            // Both characters stay, so an escaped backslash is not read as a new escape.
            out += '\\';
            out += n;
            break;
        }
    }
    return out;
}

IClass *JSRegExp_GetClass() { return regexp_class; }

bool JSRegExp_CreateClass()
{
    // The JSObject class must exist by now, as it is the superclass.
    regexp_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(RegExpData), 0);
    if (regexp_class)
        SetClassDispatcher(regexp_class, regexp_dispatch);
    return regexp_class != nullptr;
}

void JSRegExp_DeleteClass()
{
    // The class pointer is kept when FreeClass refuses, which it does while objects of the class
    // remain.
    if (regexp_class && FreeClass(regexp_class))
        regexp_class = nullptr;
}

JSObject *JSRegExp_Holder() { return holder; }

JSObject *JSRegExp_Create(JSContext *context, const char *pattern, ULONG length, bool ignoreCase, bool global)
{
    // The tag carries a plain character pointer, so the copy supplies the closing zero that the
    // caller's text may lack.
    std::string source(pattern, length);
    // OM_NEW makes the new object the holder. Nothing is compiled yet, so a bad pattern raises its
    // error at the first run.
    JSObject *object = JS_NewObjectTags(regexp_class, MA_JsRegExp_Source, source.c_str(), MA_JsRegExp_IgnoreCase,
                                        ignoreCase, MA_JsRegExp_Global, global);
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return object;
}

// String.match, replace and search.
IPTR JSRegExp_StringCall(JSContext *context, LONG member, const char *chars, ULONG length, MP_JsCallMethod *m)
{
    // 223 is replace, which needs the replacement text as well. The check comes before any pop, so
    // a return of 0 leaves the stack and the count alone.
    if (*m->argc < 1 || (member == 223 && *m->argc < 2))
        return 0;
    JSObject *pattern;
    JSStack_PopObject(context, &pattern);
    --*m->argc;
    pattern = JSObjRef_Target(pattern);
    if (!JS_IsInstance(pattern, regexp_class)) {
        std::string source;
        if (pattern && !JSObject_ToText(pattern, &source))
            source.clear();
        // Any other argument is turned into text and used as a pattern without flags, so a replace
        // with it changes the first match only.
        pattern = JSRegExp_Create(context, source.data(), ULONG(source.size()), false, false);
    }
    // The pattern has left the stack, so rooting it as the holder also keeps it from being
    // collected while the results are allocated.
    set_holder(pattern);
    RegExpData *data = data_of(pattern);
    if (member == 224) {  // match; with g the Array of every match's text
        data->input->assign(chars, length);
        if (!data->global) {
            JSReply_Object(m->reply,
                           run(context, data, *data->input) ? groups_array(context, data, false) : nullptr);
            return 1;
        }
        JSObject *array = nullptr;
        JSPropertyList *list = nullptr;
        LONG count = 0;
        regmatch_t last[GROUPS];
        // The <= lets an empty match at the very end count. The Array is made at the first match,
        // so without one the answer is a null object.
        for (size_t position = 0; position <= length && run(context, data, *data->input, position);) {
            if (!array && (!(array = JS_NewObjectTags(JSArray_GetClass(), MA_JsArrayLike, TRUE)) ||
                           !(list = JSObject_PropertyList(array))))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            std::string whole = group_text(data, 0);
            if (!JS_HoldText(list, std::to_string(count++).c_str(), whole.data(), ULONG(whole.size())))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            std::copy(std::begin(data->groups), std::end(data->groups), std::begin(last));
            size_t start = size_t(data->groups[0].rm_so), end = size_t(data->groups[0].rm_eo);
            // An empty match must step on by one or the loop would not end. For b* in "abc" the
            // matches are at 0, 1 to 2, 2 and 3, giving "", "b", "" and "".
            position = end > start ? end : end + 1;
        }
        if (array) {  // the static properties tell of the last match
            // The failed run that usually ends the loop has cleared matched, so it is set again
            // together with the last groups.
            std::copy(std::begin(last), std::end(last), std::begin(data->groups));
            data->matched = true;
        }
        JSReply_Object(m->reply, array);
        return 1;
    }
    if (member == 97) {  // search
        data->input->assign(chars, length);
        // The answer is the offset of the first match or -1; the g flag plays no part.
        JSReply_Integer(m->reply, run(context, data, *data->input) ? LONG(data->groups[0].rm_so) : -1);
        return 1;
    }
    std::string replacement = JSStack_PopText(context);
    --*m->argc;
    // The subject is the input while replacing (read where it lies, not
    // copied); with g every match is replaced.
    struct Replacing {
        // The view points into the caller's characters, so the destructor clears it when the
        // function is left by a return or an exception.
        RegExpData *data;
        ~Replacing() { data->subject = {}; }
    } replacing{data};
    // From here input_of reads the subject, so the groups and contexts that expand inserts come
    // from the text being replaced in.
    data->subject = std::string_view(chars, length);
    // The result is built on the stack, where the call's answer goes (no
    // copy of it made), with room for one somewhat longer than the subject.
    JSStack_PushStringWithRoom(context, "", 0, size_t(length) + length / 4);
    auto add = [&](const char *part, size_t count) { JSStack_AppendText(context, part, ULONG(count)); };
    size_t position = 0;
    while (position <= length && run(context, data, chars, length, position)) {
        size_t start = size_t(data->groups[0].rm_so), end = size_t(data->groups[0].rm_eo);
        // The text between the previous match and this one goes over unchanged.
        add(chars + position, start - position);
        std::string expanded = expand(data, replacement);
        add(expanded.data(), expanded.size());
        // After an empty match the next character is copied and stepped over, so the loop moves
        // on. Replacing x* globally with "-" in "ab" gives "-a-b-".
        if (end == start) {
            if (end < length)
                add(chars + end, 1);
            end++;
        }
        position = end;
        if (!data->global)
            break;
    }
    // After an empty match at the end, position is length + 1; the test then keeps the subtraction
    // from wrapping round.
    if (position < length)
        add(chars + position, length - position);
    m->reply->type = JSVALUE_MARKER;  // the answer is the text on top: no wrapper left for the collector
    return 1;
}

// Stores the pieces of the text in fields under the names "0", "1" and so on, with the texts of
// the set groups between them. Splitting "a1b" at ([0-9]) gives "a", "1" and "b". The g flag is
// not looked at.
void JSRegExp_Split(JSContext *context, JSObject *pattern, std::string_view text, ULONG limit,
                    JSPropertyList *fields)
{
    set_holder(pattern);
    RegExpData *data = data_of(pattern);
    data->input->assign(text);
    ULONG count = 0;
    auto add = [&](const std::string &field) {
        // Groups count towards the limit like fields do, and a false answer ends the split at
        // once.
        if (count >= limit)
            return false;
        if (!JS_HoldText(fields, std::to_string(count++).c_str(), field.data(), ULONG(field.size())))
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        return true;
    };
    const std::string &input = *data->input;
    if (input.empty()) {  // an empty text is one field unless the pattern matches it
        if (!run(context, data, input))
            add(input);
        return;
    }
    // p: where the current field began; q: where the next match may start.
    size_t p = 0, q = 0;
    while (q < input.size() && run(context, data, input, q)) {
        size_t start = size_t(data->groups[0].rm_so), end = size_t(data->groups[0].rm_eo);
        // Only an empty match can begin at the end of the text; it adds no empty field there.
        if (start >= input.size())
            break;
        if (end == p) {  // an empty match where the field began splits nothing
            // p stays, so the field goes on growing while the search moves ahead. An empty pattern
            // thus splits "abc" into "a", "b" and "c".
            q = start + 1;
            continue;
        }
        if (!add(input.substr(p, start - p)))
            return;
        for (int i = 1; i < GROUPS; i++)
            if (data->groups[i].rm_so >= 0 && !add(group_text(data, i)))
                return;
        // The next field begins behind the separator, and so does the next search.
        p = q = end;
    }
    // The rest is a field even when it is empty: "a," split at a comma gives "a" and "".
    add(input.substr(p));
}
