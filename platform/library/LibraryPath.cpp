/*
 * Passes library paths on to the dos resolver, refusing null and empty names first, and turns
 * loader failure kinds into IoErr codes.
 */
#include "platform/library/LibraryPath.h"

#include "platform/dos/DosError.h"
#include "platform/dos/Path.h"

bool LibraryPath_Resolve(CONST_STRPTR name, std::string &path)
{
    return name && name[0] && Dos_ResolvePath(name, path);
}

void LibraryPath_SetError(LONG kind)
{
    switch (kind) {
    case LIBRARY_ERROR_WRONG_TYPE:
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        break;
    case LIBRARY_ERROR_NOT_LIBRARY:
        SetIoErr(ERROR_FILE_NOT_OBJECT);
        break;
    // Shares its code with the wrong-type case, so IoErr alone does not tell them apart.
    case LIBRARY_ERROR_VERSION:
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        break;
    default:
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        break;
    }
}
