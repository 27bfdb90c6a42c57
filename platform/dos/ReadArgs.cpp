/*
 * Turns a command line into an array of argument slots, as a template string directs.
 * parse_template builds the item list, tokenize cuts the line into words, assign hands words to
 * items, and steal_for_required moves words from a /M item to required items behind it; ReadArgs
 * runs these in that order and writes the caller's array last. Texts, numbers and pointer arrays
 * live in a Storage record hung on RDA_DAList until FreeArgs, or the next ReadArgs with the same
 * record, deletes it. Dos_SetCommandLine builds the shared command_line in the quoted form that
 * tokenize undoes.
 */
#include "platform/dos/ReadArgs.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"

namespace {

constexpr size_t HELP_LINE_MAX = 4096;

struct Item {
    std::vector<std::string> names;
    bool required = false, keyword = false, sw = false, number = false, multi = false, rest = false, toggle = false;
};

// What ReadArgs keeps for the caller until FreeArgs.
struct Storage {
    // True when ReadArgs allocated the RDArgs itself, which tells FreeArgs to delete the record
    // along with this storage.
    bool selfMade = false;
    // These are deques because push_back leaves existing elements where they are. The caller's
    // slots hold raw pointers into the elements, and a growing vector would move them.
    std::deque<std::string> strings;
    std::deque<LONG> numbers;
    std::deque<std::vector<STRPTR>> arrays;
};

// One word of the line. eq is an index into text, while start and valueStart are offsets in the
// raw line, which /F items copy from. For TO=abc at offset 5, eq is 2 and valueStart is 8.
struct Token {
    std::string text;
    bool quoted = false;
    size_t eq = std::string::npos;  // the first "=" of an unquoted word
    size_t start = 0;               // offset in the line
    size_t valueStart = 0;          // offset of the text after "="
    bool valueQuoted = false;       // the text after "=" was in quotes
};

std::string command_line = "\n";

// Splits at commas, then each item at its first slash: names before it, separated by "=", and
// option letters behind it. FROM=SRC/A,TO/K gives one required item with two names and one keyword
// item. A null or empty template is valid and has no items, so any word on the line is then one
// too many.
bool parse_template(const char *templ, std::vector<Item> &items)
{
    items.clear();
    if (!templ || !*templ)
        return true;
    const char *p = templ;
    for (;;) {
        const char *end = strchr(p, ',');
        std::string text = end ? std::string(p, static_cast<size_t>(end - p)) : std::string(p);
        Item item;
        size_t slash = text.find('/');
        std::string names = text.substr(0, slash);
        size_t pos = 0;
        for (;;) {
            size_t eq = names.find('=', pos);
            std::string name = names.substr(pos, eq == std::string::npos ? std::string::npos : eq - pos);
            // An empty name is an error, which also rejects a doubled or trailing comma and a "="
            // with nothing on one side.
            if (name.empty())
                return false;
            item.names.push_back(name);
            if (eq == std::string::npos)
                break;
            pos = eq + 1;
        }
        while (slash != std::string::npos) {
            if (slash + 1 >= text.size())
                return false;
            switch (toupper(static_cast<unsigned char>(text[slash + 1]))) {
            case 'A': item.required = true; break;
            case 'K': item.keyword = true; break;
            case 'S': item.sw = true; break;
            case 'N': item.number = true; break;
            case 'M': item.multi = true; break;
            case 'F': item.rest = true; break;
            case 'T': item.toggle = true; break;
            default: return false;
            }
            // Each letter needs its own slash: /A/K passes, /AK does not.
            if (slash + 2 < text.size() && text[slash + 2] != '/')
                return false;
            slash = text.find('/', slash + 1);
        }
        items.push_back(std::move(item));
        if (!end)
            break;
        p = end + 1;
    }
    return true;
}

// Returns the index of the first item with a matching name or alias, so a name used twice in the
// template reaches the earlier item; -1 when there is none.
int find_item(const std::vector<Item> &items, const std::string &word)
{
    for (size_t i = 0; i < items.size(); ++i)
        for (const std::string &name : items[i].names)
            if (Stricmp(name.c_str(), word.c_str()) == 0)
                return static_cast<int>(i);
    return -1;
}

// Reads a quoted text starting at the quote; sets pos behind the closing
// quote. False when it does not close.
bool read_quoted(const std::string &line, size_t &pos, std::string &out)
{
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c == '*' && pos < line.size()) {
            char e = line[pos++];
            switch (e) {
            case 'n': case 'N': out += '\n'; break;
            case 'e': case 'E': out += '\x1b'; break;
            default: out += e; break;  // ** and *" and any other
            }
            continue;
        }
        out += c;
    }
    return false;
}

// Cuts the line into words with quotes and escapes resolved; false when a quote stays open. A
// quote is special only at the start of a word or right after its first "="; elsewhere it is an
// ordinary character.
bool tokenize(const std::string &line, std::vector<Token> &tokens)
{
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size())
            return true;
        Token token;
        token.start = pos;
        if (line[pos] == '"') {
            token.quoted = true;
            if (!read_quoted(line, pos, token.text))
                return false;
        } else {
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
                if (line[pos] == '=' && token.eq == std::string::npos) {
                    token.eq = token.text.size();
                    token.valueStart = pos + 1;
                    token.text += '=';
                    ++pos;
                    if (pos < line.size() && line[pos] == '"') {
                        token.valueQuoted = true;
                        if (!read_quoted(line, pos, token.text))
                            return false;
                        // The closing quote ends the word even when no blank follows, so KEY="a"b
                        // gives KEY=a and then b.
                        break;
                    }
                    continue;
                }
                token.text += line[pos++];
            }
        }
        tokens.push_back(std::move(token));
    }
}

std::string rest_of_line(const std::string &line, size_t from)
{
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    size_t end = line.size();
    while (end > from && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    return line.substr(from, end - from);
}

bool parse_number(const std::string &text, LONG &out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps the 64-bit value far from overflow. The limit is one
        // above INT32_MAX so that 2147483648 survives until the sign is applied: -2147483648 is
        // accepted, while the positive form fails the range check below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    out = static_cast<LONG>(value);
    return true;
}

// Reads the answer to "?"; false with IoErr set.
bool ask_help(const char *templ, RDArgs *rdargs, std::string &line)
{
    BPTR out = rdargs && rdargs->RDA_HelpOutput ? rdargs->RDA_HelpOutput : Output();
    BPTR in = rdargs && rdargs->RDA_HelpInput ? rdargs->RDA_HelpInput : Input();
    bool extra_shown = false;
    for (int round = 0; round < 2; ++round) {
        FPuts(out, templ);
        FPuts(out, ": ");
        Flush(out);
        std::vector<char> buffer(HELP_LINE_MAX + 1);
        // No input counts as an empty answer, not as an error; a required item will then be
        // reported missing.
        if (!FGets(in, buffer.data(), static_cast<ULONG>(buffer.size()))) {
            line.clear();
            return true;
        }
        line = buffer.data();
        // A line without a newline is accepted as the last one of the input unless it fills the
        // limit, in which case its end may have been cut off.
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        else if (line.size() >= HELP_LINE_MAX) {
            SetIoErr(ERROR_LINE_TOO_LONG);
            return false;
        }
        // The extra help is shown once and the template is then printed again. A "?" given as the
        // second answer is returned as an ordinary word.
        if (rest_of_line(line, 0) == "?" && rdargs && rdargs->RDA_ExtHelp && !extra_shown) {
            FPuts(out, rdargs->RDA_ExtHelp);
            FPuts(out, "\n");
            extra_shown = true;
            continue;
        }
        return true;
    }
    return true;
}

// What one item has received so far. value is a pointer to a text or LONG, or the plain 0 or TRUE
// of a switch or toggle; /M items collect pointers in values instead.
struct Result {
    bool given = false;
    IPTR value = 0;
    std::vector<STRPTR> values;  // /M
};

// Walks the words in order and returns 0 or an IoErr code. An unquoted word is first tried as a
// keyword; whatever does not match goes to a positional item. Giving a single-value item twice by
// keyword keeps the later value, while /M items append. A /F item returns at once, as it takes all
// that is left of the line.
LONG assign(const std::vector<Item> &items, const std::vector<Token> &tokens, const std::string &line,
            Storage &storage, std::vector<Result> &results)
{
    auto keep = [&](const std::string &text) -> STRPTR {
        storage.strings.push_back(text);
        return storage.strings.back().data();
    };
    auto give = [&](size_t index, const std::string &text) -> LONG {
        const Item &item = items[index];
        Result &result = results[index];
        if (item.number) {
            LONG number;
            if (!parse_number(text, number))
                return ERROR_BAD_NUMBER;
            storage.numbers.push_back(number);
            if (item.multi) {
                result.values.push_back(reinterpret_cast<STRPTR>(&storage.numbers.back()));
            } else {
                result.value = reinterpret_cast<IPTR>(&storage.numbers.back());
            }
        } else if (item.multi) {
            result.values.push_back(keep(text));
        } else {
            result.value = reinterpret_cast<IPTR>(keep(text));
        }
        result.given = true;
        return 0;
    };
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token &token = tokens[k];
        if (!token.quoted) {
            if (token.eq != std::string::npos) {
                int index = find_item(items, token.text.substr(0, token.eq));
                // A switch or toggle takes no value, so a word such as QUIET=x is not a keyword
                // for it and goes on as a positional text, as does one with an unknown name.
                if (index >= 0 && !items[index].sw && !items[index].toggle) {
                    if (items[index].rest)
                        return give(static_cast<size_t>(index), rest_of_line(line, token.valueStart));
                    if (token.eq + 1 == token.text.size() && !token.valueQuoted)
                        return ERROR_KEY_NEEDS_ARG;  // "KEY=" and nothing
                    LONG error = give(static_cast<size_t>(index), token.text.substr(token.eq + 1));
                    if (error)
                        return error;
                    continue;
                }
            } else {
                int index = find_item(items, token.text);
                if (index >= 0) {
                    const Item &item = items[index];
                    Result &result = results[index];
                    if (item.sw) {
                        result.given = true;
                        result.value = TRUE;
                        continue;
                    }
                    if (item.toggle) {
                        result.given = true;
                        result.value = result.value ? 0 : TRUE;
                        continue;
                    }
                    if (item.rest) {
                        // The length of text equals the length in the line here, because this word
                        // is unquoted and has no "=", so no escape has shortened it.
                        size_t after = token.start + token.text.size();
                        return give(static_cast<size_t>(index), rest_of_line(line, after));
                    }
                    if (k + 1 >= tokens.size())
                        return ERROR_KEY_NEEDS_ARG;
                    // The next word is taken as the value whatever it is, even a keyword name, and
                    // the increment keeps the loop from handling it again.
                    LONG error = give(static_cast<size_t>(index), tokens[++k].text);
                    if (error)
                        return error;
                    continue;
                }
            }
        }
        // A positional word: the first open positional item in template order.
        int target = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item &item = items[i];
            if (item.sw || item.toggle || item.keyword)
                continue;
            // A /M item never closes, so positional words do not get past it to later items.
            // steal_for_required makes up for this.
            if (item.multi || !results[i].given) {
                target = static_cast<int>(i);
                break;
            }
        }
        if (target < 0)
            return ERROR_TOO_MANY_ARGS;
        if (items[target].rest)
            return give(static_cast<size_t>(target), rest_of_line(line, token.start));
        LONG error = give(static_cast<size_t>(target), token.text);
        if (error)
            return error;
    }
    return 0;
}

// Required positional items behind a /M item take the last words of it.
void steal_for_required(const std::vector<Item> &items, std::vector<Result> &results)
{
    for (size_t m = 0; m < items.size(); ++m) {
        if (!items[m].multi || items[m].keyword)
            continue;
        for (size_t i = items.size(); i-- > m + 1;) {
            const Item &item = items[i];
            if (item.sw || item.toggle || item.keyword || item.multi || !item.required || results[i].given)
                continue;
            if (results[m].values.empty())
                break;
            // The pointers in a number list lead to LONGs and the others to texts, so moving one
            // across would make the caller read the wrong type.
            if (item.number != items[m].number)
                continue;  // a text word cannot become a number slot here
            results[i].value = reinterpret_cast<IPTR>(results[m].values.back());
            results[m].values.pop_back();
            results[i].given = true;
        }
        break;
    }
}

}  // namespace

RDArgs *ReadArgs(CONST_STRPTR templ, IPTR *array, RDArgs *rdargs)
{
    std::vector<Item> items;
    // The template is checked before the record is touched, so a bad one leaves the caller's
    // RDArgs and its earlier results as they were.
    if (!parse_template(templ, items)) {
        SetIoErr(ERROR_BAD_TEMPLATE);
        return nullptr;
    }
    bool selfMade = rdargs == nullptr;
    if (selfMade) {
        rdargs = new (std::nothrow) RDArgs{};
        if (!rdargs) {
            SetIoErr(ERROR_NO_FREE_STORE);
            return nullptr;
        }
    } else if (auto *old = reinterpret_cast<Storage *>(rdargs->RDA_DAList)) {
        // A reused record starts clean; one that ReadArgs made stays ours.
        selfMade = old->selfMade;
        delete old;
        rdargs->RDA_DAList = 0;
    }
    auto *storage = new (std::nothrow) Storage;
    if (!storage) {
        if (selfMade)
            delete rdargs;
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    storage->selfMade = selfMade;
    rdargs->RDA_DAList = reinterpret_cast<IPTR>(storage);

    // The line to parse: up to the first newline.
    std::string line;
    CSource &source = rdargs->RDA_Source;
    if (source.CS_Buffer) {
        LONG start = source.CS_CurChr > 0 ? source.CS_CurChr : 0;
        LONG end = start;
        while (end < source.CS_Length && source.CS_Buffer[end] && source.CS_Buffer[end] != '\n')
            ++end;
        line.assign(source.CS_Buffer + start, static_cast<size_t>(end - start));
        // Stepping over the newline lets the next call with the same source go on with the next
        // line. For "a\nb" of length 3 the first call stops at 2, the second at 3.
        source.CS_CurChr = end < source.CS_Length && source.CS_Buffer[end] == '\n' ? end + 1 : end;
    } else {
        line = command_line.substr(0, command_line.find('\n'));
    }

    // Common way out once storage exists. A caller's own record survives with RDA_DAList cleared,
    // so that a later FreeArgs does not delete the storage twice. The code is set last, after the
    // clean-up.
    auto fail = [&](LONG code) -> RDArgs * {
        if (selfMade) {
            FreeArgs(rdargs);
        } else {
            delete storage;
            rdargs->RDA_DAList = 0;
        }
        SetIoErr(code);
        return nullptr;
    };

    if (!(rdargs->RDA_Flags & RDAF_NOPROMPT) && rest_of_line(line, 0) == "?") {
        if (!ask_help(templ ? templ : "", rdargs, line))
            return fail(IoErr());
    }

    std::vector<Token> tokens;
    if (!tokenize(line, tokens))
        return fail(ERROR_UNMATCHED_QUOTES);
    std::vector<Result> results(items.size());
    // A toggle flips what the caller put in its slot, so that value has to be loaded before assign
    // runs.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].toggle && array)
            results[i].value = array[i];
    LONG error = assign(items, tokens, line, *storage, results);
    if (error)
        return fail(error);
    steal_for_required(items, results);
    for (size_t i = 0; i < items.size(); ++i) {
        // steal_for_required may have emptied the list, so given is worked out again. With
        // FROM/M/A,TO/A and a single word, TO gets it and FROM is reported missing.
        if (items[i].multi)
            results[i].given = !results[i].values.empty();
        if (items[i].required && !results[i].given)
            return fail(ERROR_REQUIRED_ARG_MISSING);
    }
    // A separate pass after all checks, so a failed call leaves the caller's array unchanged.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!results[i].given || !array)
            continue;
        if (items[i].multi) {
            storage->arrays.push_back(std::move(results[i].values));
            // The ending null goes in before data() is taken, because push_back may move the
            // vector's memory.
            storage->arrays.back().push_back(nullptr);
            array[i] = reinterpret_cast<IPTR>(storage->arrays.back().data());
        } else {
            array[i] = results[i].value;
        }
    }
    SetIoErr(0);
    return rdargs;
}

void FreeArgs(RDArgs *rdargs)
{
    if (!rdargs)
        return;
    auto *storage = reinterpret_cast<Storage *>(rdargs->RDA_DAList);
    rdargs->RDA_DAList = 0;
    bool selfMade = storage && storage->selfMade;
    delete storage;
    if (selfMade)
        delete rdargs;
}

std::string Dos_QuoteWord(const std::string &word)
{
    // An empty word needs quotes or it would vanish between the blanks. A star alone does not,
    // since it is an escape only inside quotes; once quotes are used, each star is doubled.
    bool needs = word.empty();
    for (char c : word)
        if (c == ' ' || c == '\t' || c == '\n' || c == '"') {
            needs = true;
            break;
        }
    if (!needs)
        return word;
    std::string out = "\"";
    for (char c : word) {
        switch (c) {
        case '*': out += "**"; break;
        case '"': out += "*\""; break;
        case '\n': out += "*n"; break;
        case '\x1b': out += "*e"; break;
        default: out += c; break;
        }
    }
    out += '"';
    return out;
}

void Dos_SetCommandLine(int argc, const char *const argv[])
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            break;
        std::string word = argv[i];
        if (!line.empty())
            line += ' ';
        // The part before the first "=" must be letters, digits or underscores to count as a
        // keyword. Otherwise the argument is quoted as a whole: a-b=c d becomes "a-b=c d", but
        // TO=c d becomes TO="c d".
        size_t eq = word.find('=');
        bool keyword_form = eq != std::string::npos && eq > 0;
        for (size_t k = 0; keyword_form && k < eq; ++k)
            if (!isalnum(static_cast<unsigned char>(word[k])) && word[k] != '_')
                keyword_form = false;
        if (keyword_form)
            line += word.substr(0, eq + 1) + Dos_QuoteWord(word.substr(eq + 1));
        else
            line += Dos_QuoteWord(word);
    }
    command_line = line + "\n";
}

CONST_STRPTR Dos_GetCommandLine()
{
    // The pointer goes stale when Dos_SetCommandLine replaces the string.
    return command_line.c_str();
}
