// A shared object whose entry hands over no table: the loader must refuse it.

#include "platform/library/Library.h"

extern "C" const LibraryTable *TrevaneLibrary_Init(void)
{
    return nullptr;
}
