#pragma once
// Running scripts in a fresh runtime for the script tests: the output of
// debug(...) and the error reports are collected as text lines.

#include <gtest/gtest.h>

#include <string>

#include "script/JSError.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"

struct ScriptRun {
    static std::string &output()
    {
        static std::string text;
        return text;
    }
    static void write(const char *text, size_t length)
    {
        std::string line(text, length);
        if (line.rfind("JSDEBUG: ", 0) == 0)
            line.erase(0, 9);
        output() += line;
    }
    static void sink(int kind, LONG line, const char *url, const char *message)
    {
        (void)url;
        output() += kind == 0 ? "PARSE ERROR " : "ERROR ";
        output() += std::to_string(line) + ": " + message + "\n";
    }

    JSRuntime *runtime = nullptr;
    JSObject *window = nullptr;
    JSObject *document = nullptr;

    ScriptRun()
    {
        if (!JS_Init())
            return;
        JSRun_SetDebugWriter(write);
        JSError_SetSink(sink);
        output().clear();
        runtime = JSRuntime_Create();
        window = JS_NewObjectTags(JSObject_GetClass(), MA_JsClassName, "Window");
        document = JS_NewObjectTags(JSObject_GetClass(), MA_JsClassName, "Document");
        JSGC_AddRoot(window);
        JSGC_AddRoot(document);
    }
    ScriptRun(const ScriptRun &) = delete;
    ScriptRun &operator=(const ScriptRun &) = delete;
    ~ScriptRun()
    {
        JSGC_RemoveRoot(window);
        JSGC_RemoveRoot(document);
        JSRuntime_Free(runtime);
        JSGC_Collect();
        JSRun_SetDebugWriter(nullptr);
        JSError_SetSink(nullptr);
    }

    // Runs the text; the collected output, and *result the result text.
    std::string run(const std::string &text, std::string *result = nullptr)
    {
        output().clear();
        LONG start = JSCode_Compile(window, runtime, text.data(), ULONG(text.size()), 1, "test.js");
        if (start > 0) {
            std::string value;
            JSRun_ExecuteToText(window, document, document, "http://host/", runtime, start, &value, "test.js");
            if (result)
                *result = value;
        }
        return output();
    }
};

// Disposes every script object and frees the classes when the tests end.
struct ScriptEnvironment : ::testing::Environment {
    void TearDown() override { JS_Cleanup(); }
};
