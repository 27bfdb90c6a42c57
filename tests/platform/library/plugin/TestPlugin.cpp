// A small plug-in for the loader's tests: three vectors, a version and a
// state word that shows whether two opens share one load.

#include "platform/library/Library.h"

namespace {

LONG add_numbers(LONG a, LONG b)
{
    return a + b;
}

CONST_STRPTR greeting()
{
    return "hello from the test plug-in";
}

// Counts its calls since the object was loaded.
LONG count_calls()
{
    static LONG calls = 0;
    return ++calls;
}

const LibraryFunction vectors[] = {
    reinterpret_cast<LibraryFunction>(&add_numbers),  // -30
    reinterpret_cast<LibraryFunction>(&greeting),     // -36
    reinterpret_cast<LibraryFunction>(&count_calls),  // -42
};

const LibraryTable table = {LIBRARY_ABI_VERSION, "testplugin.library", 19, 2,
                            sizeof(vectors) / sizeof(vectors[0]), vectors};

}  // namespace

extern "C" const LibraryTable *TrevaneLibrary_Init(void)
{
    return &table;
}
