/*
 * Turns script error codes into readable text and delivers compile and run errors to two places:
 * an optional sink and a log file. Both report functions take the same path: the sink is called
 * first, if one is set and its preference is on, then an entry is built from cleaned text and
 * handed to append_log, which checks its own preference. JSError_Message only builds text and
 * reports nothing. The snooper functions are separate and share just an opener and an open flag.
 */
#include "script/JSError.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/Prefs.h"
#include "platform/dos/File.h"
#include "script/JSContext.h"
#include "script/JSResolve.h"
#include "script/JSObject.h"

namespace {

JSErrorSink error_sink = nullptr;
JSSnooperOpener snooper_opener = nullptr;
bool snooper_open = false;

constexpr const char *version_line = "VERSION: 3.3.123 (2.4.2002)\n";

// A URL without its user name and password, so the log shows no secret.
std::string shown_url(const char *url)
{
    if (!url)
        return "(no file)";
    std::string text(url);
    size_t scheme = text.find("://");
    // Without "://" there is no host part to search, so the text comes back unchanged.
    if (scheme == std::string::npos)
        return text;
    size_t hostStart = scheme + 3;
    size_t hostEnd = text.find_first_of("/?#", hostStart);
    size_t at = text.rfind('@', hostEnd == std::string::npos ? text.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart)
        text.erase(hostStart, at + 1 - hostStart);
    return text;
}

// ESC and the character after it go; white space becomes a blank.
std::string clean(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // This step and the loop's own increment together drop two characters; an ESC at the very
        // end simply ends the loop.
        if (c == 0x1b) {
            i++;
            continue;
        }
        out += (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') ? ' ' : char(c);
    }
    return out;
}

void append_log(const std::string &entry)
{
    if (!Prefs_GetInt(PREF_JS_LOGERRORS, 0))
        return;
    std::string name;
    // "js.log" becomes "PROGDIR:js.log", while "T:js.log" and "/tmp/js.log" stay as they are.
    Prefs_CopyString(PREF_JS_LOGFILE, "PROGDIR:JSERROR.LOG", name);
    // A bare file name lives in the program drawer, not wherever the program was started.
    if (name.find(':') == std::string::npos && (name.empty() || name[0] != '/'))
        name = "PROGDIR:" + name;
    // MODE_OLDFILE keeps the existing contents, so the position must move to the end before
    // writing. The 0600 permissions apply only when the file is created here.
    BPTR file = Open(name.c_str(), MODE_OLDFILE);
    if (file)
        Seek(file, 0, OFFSET_END);
    else
        file = Dos_OpenWithPermissions(name.c_str(), MODE_NEWFILE, 0600);  // the user's own
    if (!file)
        return;
    (void)Write(file, entry.data(), LONG(entry.size()));
    Close(file);
}

}  // namespace

// A null context is accepted: the slot name is then empty and the class name "(null)".
std::string JSError_Message(const JSContext *context, LONG code)
{
    const char *slot = "";
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    if (context && context->referenceIndex >= 0 && size_t(context->referenceIndex) < context->slots.size())
        slot = JSRun_SlotName(context, context->referenceIndex);
    const char *className = nullptr;
    if (context && context->errorObject)
        className = JSObject_ClassName(context->errorObject);
    if (!className)
        className = "(null)";
    // Long names are cut to fit, as snprintf writes at most 699 characters and a terminator.
    char buffer[700];
    switch (code) {
    case 1: return "out of memory";
    case 2: return "expression stack empty";
    case 3: return "invalid type conversion";
    case 4: return "unknown opcode";
    case 6: return "if/else/endif/while/for mismatch";
    case 7: return "object/array reference mismatch";
    case 8: return "lvalue expected";
    case 9: return "variable name/reference list too long";
    case 10: return "unexpected internal error: marker stack screwed";
    case 11:
        std::snprintf(buffer, sizeof(buffer), "undefined object/variable %s", slot);
        return buffer;
    case 12:
        std::snprintf(buffer, sizeof(buffer), "object of class \"%s\" has no member \"%s\"", className, slot);
        return buffer;
    case 13: return "invalid property type conversion";
    case 14: return "wrong number of arguments to function";
    case 15:
        std::snprintf(buffer, sizeof(buffer), "property \"%s\" of class \"%s\" can't be modified", slot, className);
        return buffer;
    case 16: return "too many object references in expression";
    case 17:
        std::snprintf(buffer, sizeof(buffer), "property \"%s\" is undefined", slot);
        return buffer;
    case 18: return "function expected";
    case 19: return "illegal comparision with objects";
    // The length limit of 100 also covers an errorText with no terminator within that range.
    case 20: {
        std::string text = "Invalid RegExp: ";
        if (context)
            text.append(context->errorText, strnlen(context->errorText, 100));
        return text;
    }
    case 21: return "script stopped: time limit exceeded";
    case 22: return "script stopped: calls nested too deeply";
    case 23: return "access to a window of another site refused";
    case 24: return "function of a page no longer shown";
    case 25: return "a function of another window cannot be a handler here";
    default:
        std::snprintf(buffer, sizeof(buffer), "unknown error code %ld", long(code));
        return buffer;
    }
}

void JSError_SetSink(JSErrorSink sink) { error_sink = sink; }

void JSError_ReportCompile(const char *url, LONG line, const char *message)
{
    // The sink receives the URL and message unaltered, with 0 for a compile error and 1 for a run
    // error; only the log gets the cleaned forms.
    if (error_sink && Prefs_GetInt(PREF_JS_WARNERRORS, 1))
        error_sink(0, line, url, message);
    std::string entry = "PARSE ERROR\n";
    entry += version_line;
    entry += "URL: " + clean(shown_url(url)) + "\n";
    entry += "LINE: " + std::to_string(line) + "\n";
    // The message must not be null, since it is converted to a std::string; the URL may be.
    entry += "DESCRIPTION: " + clean(message) + "\n\n";
    append_log(entry);
}

void JSError_ReportRun(LONG code, const char *url, LONG line, const std::string &message)
{
    if (error_sink && Prefs_GetInt(PREF_JS_WARNERRORS, 1))
        error_sink(1, line, url, message.c_str());
    std::string entry = "EXECUTION ERROR " + std::to_string(code) + "\n";
    entry += version_line;
    // An empty URL is passed on as null, so the log shows "(no file)" instead of a blank.
    entry += "URL: " + clean(shown_url(url && *url ? url : nullptr)) + "\n";
    entry += "LINE: " + std::to_string(line) + "\n";
    entry += "DESCRIPTION: " + clean(message) + "\n\n";
    append_log(entry);
}

void JSSnooper_SetOpener(JSSnooperOpener opener) { snooper_opener = opener; }

void JSSnooper_Open()
{
    if (snooper_open)
        return;
    if (snooper_opener)
        snooper_opener();
    // The flag is set even when no opener is registered, and only after the opener returns.
    // Further calls do nothing until JSSnooper_Close clears it.
    snooper_open = true;
}

bool JSSnooper_IsOpen() { return snooper_open; }
void JSSnooper_Close() { snooper_open = false; }
