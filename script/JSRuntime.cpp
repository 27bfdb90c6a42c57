#include "script/JSRuntime.h"

#include <cstdlib>
#include <new>

JSRuntime *JSRuntime_Create()
{
    auto *runtime = new (std::nothrow) JSRuntime{};
    if (!runtime)
        return nullptr;
    runtime->code = static_cast<UWORD *>(std::calloc(JSRUNTIME_INITIALCODE, sizeof(UWORD)));
    if (!runtime->code) {
        delete runtime;
        return nullptr;
    }
    runtime->used = 1;
    runtime->capacity = JSRUNTIME_INITIALCODE;
    return runtime;
}

void JSRuntime_Free(JSRuntime *runtime)
{
    if (!runtime)
        return;
    std::free(runtime->code);
    delete runtime;
}
