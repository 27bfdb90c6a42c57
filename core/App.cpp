// The program-wide application values and the internal-error report (the
// beep is in AppBeep.cpp, so that programs that only report faults, like
// the script runner, do not pull in the window system).

#include "core/App.h"

#include <cstdarg>
#include <cstdio>

#include "platform/exec/Memory.h"

namespace {

constexpr size_t INTERNAL_ERROR_BUFFER = 2048;

}  // namespace

Object *App_Object = nullptr;
Object *App_MenuStrip = nullptr;

void App_InternalError(const char *format, ...)
{
    char message[INTERNAL_ERROR_BUFFER];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "INTERNAL ERROR: \a%s [Free Mem: %lx/%lx]\r\n", message,
                 static_cast<unsigned long>(AvailMem(MEMF_ANY)), static_cast<unsigned long>(AvailMem(MEMF_ANY | MEMF_LARGEST)));
    std::fflush(stderr);
}
