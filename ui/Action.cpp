// The action launcher and the placeholder filler.

#include "ui/Action.h"

#include <cstdarg>
#include <cstring>

#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/ReadArgs.h"
#include "platform/dos/Run.h"
#include "ui/AppClass.h"
#include "ui/LinkHandOff.h"
#include "ui/Rexx.h"

namespace {

using Pairs = std::vector<std::pair<char, std::string>>;

// The application has no public screen of its own here.
constexpr CONST_STRPTR PUBLIC_SCREEN = "Workbench";
constexpr CONST_STRPTR SCRIPT_RUNNER = "/bin/sh";

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// The lock is only a probe: it is given back at once, and its value tells whether the path could
// be locked.
bool exists(const std::string &path)
{
    BPTR lock = Lock(path.c_str(), ACCESS_READ);
    UnLock(lock);
    return lock != 0;
}

// A macro is named with or without its extension.
std::string macro_program(const std::string &name)
{
    // The name as given wins. With only "hello.TRX" on disk, "hello" becomes "hello.TRX"; with
    // neither there, the plain name goes on to LinkHandOff_Start.
    if (exists(name) || !exists(name + REXX_MACRO_EXTENSION))
        return name;
    return name + REXX_MACRO_EXTENSION;
}

// argv is a copy because it is rewritten: the script words "a.sh x" start as "/bin/sh", "a.sh",
// "x". A macro needs at least one word, since argv[0] is replaced.
void run_argv(LONG type, std::vector<std::string> argv)
{
    if (type == ACTION_SCRIPT)
        argv.insert(argv.begin(), SCRIPT_RUNNER);
    else if (type == ACTION_MACRO)
        argv[0] = macro_program(argv[0]);
    (void)LinkHandOff_Start(argv);
}

}  // namespace

ULONG Template_Expand(CONST_STRPTR templ, STRPTR buffer, ULONG size, ...)
{
    if (!buffer || size == 0)
        return 0;
    std::vector<std::pair<int, CONST_STRPTR>> pairs;
    va_list list;
    va_start(list, size);
    // Each letter is read as an int and needs a pointer after it; without the closing int 0 the
    // loop would read past the arguments.
    for (int letter = va_arg(list, int); letter != 0; letter = va_arg(list, int))
        pairs.emplace_back(letter, va_arg(list, CONST_STRPTR));
    va_end(list);
    ULONG length = 0;
    // One byte stays free for the closing zero and what does not fit is dropped silently: with
    // size 4, "abcdef" gives "abc" and the length 3.
    auto put = [&](char c) {
        if (length + 1 < size)
            buffer[length++] = c;
    };
    for (CONST_STRPTR p = templ ? templ : ""; *p; p++) {
        // A "%" counts only before an ASCII letter or another "%", so "5%" and "%20" stay as they
        // are.
        bool letter = p[1] && ((p[1] | 0x20) >= 'a' && (p[1] | 0x20) <= 'z');
        if (*p != '%' || !(letter || p[1] == '%')) {
            put(*p);
            continue;
        }
        p++;
        const std::pair<int, CONST_STRPTR> *found = nullptr;
        for (const auto &pair : pairs)
            if (pair.first == *p) {
                found = &pair;
                break;
            }
        // With no pair for them, "%%" gives "%" and "%x" gives "x". Case counts: "%U" does not
        // match a pair for 'u'.
        if (!found)
            put(*p);
        else
            for (CONST_STRPTR t = found->second ? found->second : ""; *t; t++)
                put(*t);
    }
    buffer[length] = 0;
    return length;
}

BOOL Action_IsRexxCommand(LONG type, CONST_STRPTR text, CONST_STRPTR word)
{
    if (type != ACTION_COMMAND || !text || !word || !*word || *word == ' ')
        return FALSE;
    size_t i = 0;
    // A text shorter than the word fails at its closing zero, so it is not read past its end. What
    // follows the match is not looked at: "Go" matches "Gopher".
    for (; word[i] && word[i] != ' '; i++)
        if (ascii_lower(text[i]) != ascii_lower(word[i]))
            return FALSE;
    return TRUE;
}

BOOL Action_CommandLine(CONST_STRPTR text, const Pairs &pairs, std::string *line)
{
    std::vector<std::string> words;
    if (!text || !Dos_SplitCommandLine(text, words))
        return FALSE;
    std::vector<std::string> filled;
    // The loop below pairs both lists by index, so they must be equally long. Until then *line is
    // untouched.
    if (!LinkHandOff_BuildArgv(text, pairs, filled) || filled.size() != words.size())
        return FALSE;
    line->clear();
    for (size_t i = 0; i < words.size(); i++) {
        if (i)
            *line += ' ';
        // "KEY=%u": the keyword stays outside the quotes.
        size_t equals = words[i].find('=');
        // The "=" is sought in the unfilled word, so one inside a URL does not count: "URL=%u" has
        // it at 3, and only the part after it is quoted. A word without "%" passes too, as npos is
        // greater than any position.
        if (equals != std::string::npos && words[i].find('%') > equals) {
            *line += filled[i].substr(0, equals + 1) + Dos_QuoteWord(filled[i].substr(equals + 1));
        } else {
            *line += Dos_QuoteWord(filled[i]);
        }
    }
    return TRUE;
}

void Action_Run(LONG type, CONST_STRPTR text, BOOL fromToolbar, CONST_STRPTR objectURL, CONST_STRPTR linkURL,
                CONST_STRPTR documentURL)
{
    if (!text || !*text)
        return;
    auto value = [](CONST_STRPTR t) { return std::string(t ? t : ""); };
    Pairs pairs = {{'u', value(objectURL)}, {'l', value(linkURL)}, {'w', value(documentURL)}, {'p', PUBLIC_SCREEN}};
    std::vector<std::string> argv;
    switch (type) {
    case ACTION_COMMAND: {
        // App_Dispatcher reads this flag for the active target: TRUE sends the method to the
        // browser itself, FALSE goes through MM_Browser_ForwardCommand. So it is set before the
        // command runs, and it keeps its value afterwards.
        App_SetInternalAction(fromToolbar ? TRUE : FALSE);
        std::string line;
        if (Action_CommandLine(text, pairs, &line))
            (void)Rexx_RunCommand(line.c_str());
        break;
    }
    case ACTION_PROGRAM:
    case ACTION_SCRIPT:
    case ACTION_MACRO:
        if (LinkHandOff_BuildArgv(text, pairs, argv))
            run_argv(type, argv);
        break;
    case ACTION_WORKBENCH:
        // The program's text is taken as it stands: no placeholders.
        if (Dos_SplitCommandLine(text, argv) && !argv.empty())
            run_argv(type, argv);
        break;
    default:
        break;
    }
}

BOOL Action_RunCommand(CONST_STRPTR line)
{
    std::vector<std::string> argv;
    if (!line || !Dos_SplitCommandLine(line, argv) || argv.empty())
        return FALSE;
    return LinkHandOff_Start(argv);
}

void Action_Exit() {}

BOOL File_FindInDir(BPTR drawer, CONST_STRPTR name, STRPTR buffer)
{
    CONST_STRPTR base = drawer ? Dos_LockPath(drawer) : nullptr;
    if (!base || !name || !*name)
        return FALSE;
    std::string path = Dos_AddPart(base, name);
    if (!exists(path))
        return FALSE;
    if (buffer) {
        // strncpy writes no zero when the path has 255 characters or more, hence the next line. A
        // longer path is cut and the answer is still TRUE.
        std::strncpy(buffer, path.c_str(), 255);
        buffer[255] = 0;
    }
    return TRUE;
}

BOOL File_ExistsIn(CONST_STRPTR drawer, CONST_STRPTR name)
{
    BPTR lock = drawer ? Lock(drawer, ACCESS_READ) : 0;
    if (!lock)
        return FALSE;
    BOOL found = File_FindInDir(lock, name, nullptr);
    UnLock(lock);
    return found;
}
