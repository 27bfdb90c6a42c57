#include "platform/library/LibraryPath.h"

bool LibraryPath_Resolve(CONST_STRPTR name, std::string &path)
{
    if (!name || !name[0])
        return false;
    path = name;
    return true;
}

void LibraryPath_SetError(LONG kind)
{
    (void)kind;
}
