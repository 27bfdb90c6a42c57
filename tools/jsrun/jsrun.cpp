// jsrun: runs script files on the engine, for tests and benchmarks.
//
//   jsrun [--budget MS] [--plain] FILE...
//
// The files run one after another in one runtime, with stand-in window and
// document objects: print(x, ...) (arguments joined by blanks) and alert(x) write a line to standard output,
// document.write(x) and writeln(x) write the text. debug(x) prints
// "JSDEBUG: x" (with --plain only x). Compile and run-time errors go to
// standard error as "URL:LINE: message"; the exit code is 1 after any error.
// --budget sets the run time limit in milliseconds (0: none).

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSDisasm.h"
#include "script/JSError.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "script/JSStack.h"

namespace {

bool plain = false;
int errors = 0;

const JSPropDesc host_table[] = {
    {"print", JSVALUE_FUNCTION, 9001},
    {"alert", JSVALUE_FUNCTION, 9002},
    {"write", JSVALUE_FUNCTION, 9003},
    {"writeln", JSVALUE_FUNCTION, 9004},
    {nullptr, 0, 0},
};

IPTR host_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_JsFindProperty:
        if (const JSPropDesc *row = JSProps_Find(host_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        if (const JSPropDesc *row = JSProps_Find(host_table, m->name)) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsCallMethod: {
        auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
        if (m->member < 9001 || m->member > 9004)
            return DoSuperMethodA(cl, obj, msg);
        std::string text;
        for (bool first = true; *m->argc > 0; first = false) {
            if (!first && m->member == 9001)
                text += ' ';
            text += JSStack_PopText(m->context);
            --*m->argc;
        }
        if (m->member != 9003)
            text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
        m->reply->type = JSVALUE_UNDEFINED;
        return 1;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

void write_debug(const char *text, size_t length)
{
    if (plain && length >= 9 && std::strncmp(text, "JSDEBUG: ", 9) == 0) {
        text += 9;
        length -= 9;
    }
    std::fwrite(text, 1, length, stdout);
}

void report(int kind, LONG line, const char *url, const char *message)
{
    (void)kind;
    errors++;
    std::fprintf(stderr, "%s:%ld: %s\n", url ? url : "(no file)", long(line), message);
}

// Read with stdio: the C++ streams would bring their locale tables into
// every run (a third of an empty run's own memory).
bool read_file(const char *path, std::string *text)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    char chunk[65536];
    size_t n;
    text->clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text->append(chunk, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    int first = 1;
    ULONG budget = 0;
    bool list = false;  // print each file's code before running it
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        if (std::strcmp(argv[first], "--plain") == 0) {
            plain = true;
            first++;
        } else if (std::strcmp(argv[first], "--list") == 0) {
            list = true;
            first++;
        } else if (std::strcmp(argv[first], "--budget") == 0 && first + 1 < argc) {
            budget = ULONG(std::strtoul(argv[first + 1], nullptr, 10));
            first += 2;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: jsrun [--budget MS] [--plain] [--list] FILE...\n");
        return 2;
    }
    if (!JS_Init()) {
        std::fprintf(stderr, "jsrun: the script classes cannot be made\n");
        return 2;
    }
    IClass *host = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0);
    if (!host)
        return 2;
    SetClassDispatcher(host, host_dispatch);
    JSRun_SetTimeBudget(budget);
    JSRun_SetDebugWriter(write_debug);
    JSError_SetSink(report);
    JSRuntime *runtime = JSRuntime_Create();
    JSObject *window = JS_NewObjectTags(host, MA_JsClassName, "Window", MA_JsName, "window");
    JSObject *document = JS_NewObjectTags(host, MA_JsClassName, "Document", MA_JsName, "document");
    if (!runtime || !window || !document)
        return 2;
    JSGC_AddRoot(window);
    JSGC_AddRoot(document);
    for (int i = first; i < argc; i++) {
        std::string text;
        if (!read_file(argv[i], &text)) {
            std::fprintf(stderr, "jsrun: cannot read %s\n", argv[i]);
            errors++;
            continue;
        }
        LONG start = JSCode_Compile(window, runtime, text.data(), ULONG(text.size()), 1, argv[i]);
        if (start > 0 && list)
            std::fputs(JSDisasm_Text(runtime->code, ULONG(start), runtime->used, 0).c_str(), stdout);
        if (start > 0)
            (void)JSRun_Execute(window, document, document, "file:///", runtime, start, argv[i]);
        JSGC_Collect();
    }
    std::fflush(stdout);
    JSGC_RemoveRoot(window);
    JSGC_RemoveRoot(document);
    JSRuntime_Free(runtime);
    JSGC_FreeAll();
    FreeClass(host);  // before the script classes it derives from
    JS_Cleanup();
    return errors ? 1 : 0;
}
