#pragma once
// Script errors: the fixed messages of the run-time error codes, and the
// two reports of compile and run-time errors (each switched by a setting):
// the error window entry (through a sink the application installs; the
// window needs the toolkit) and an entry appended to the log file.
//
// Main task only.

#include <string>

#include "platform/base/Types.h"

struct JSContext;

// The message of a run-time error: the code's fixed text with its
// placeholders filled from the context (the current slot name, the error
// object's class name, the regular-expression message).
std::string JSError_Message(const JSContext *context, LONG code);

// The error window's entry point: kind 0 compile error, 1 run-time error.
// NULL (the default) shows nothing. The message is passed unchanged.
using JSErrorSink = void (*)(int kind, LONG line, const char *url, const char *message);
void JSError_SetSink(JSErrorSink sink);

// Reports a compile error (URL and line of the script) or a run-time error
// (code, URL and line of the last line record, message).
void JSError_ReportCompile(const char *url, LONG line, const char *message);
void JSError_ReportRun(LONG code, const char *url, LONG line, const std::string &message);

// The snooper console: opened once through the sink the application
// installs (a toolkit window); NULL leaves it a record that it is open.
using JSSnooperOpener = void (*)();
void JSSnooper_SetOpener(JSSnooperOpener opener);
void JSSnooper_Open();
bool JSSnooper_IsOpen();
void JSSnooper_Close();
