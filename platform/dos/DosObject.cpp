/*
 * Creates and destroys the dos layer's caller-held records, chosen by a type number. The same type
 * must be given to both calls, because FreeDosObject casts the untyped pointer by it before the
 * delete.
 */
#include "platform/dos/DosObject.h"

#include <new>

#include "platform/dos/DosError.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Lock.h"
#include "platform/dos/ReadArgs.h"

using namespace dos_internal;

APTR AllocDosObject(ULONG type, const TagItem *tags)
{
    APTR object = nullptr;
    switch (type) {
    case DOS_FIB: object = new (std::nothrow) FileInfoBlock{}; break;
    case DOS_EXALLCONTROL: object = new (std::nothrow) ExAllControl{}; break;
    case DOS_RDARGS: object = new (std::nothrow) RDArgs{}; break;
    default:
        SetIoErr(ERROR_ACTION_NOT_KNOWN);
        return nullptr;
    }
    if (!object)
        SetIoErr(ERROR_NO_FREE_STORE);
    return object;
}

void FreeDosObject(ULONG type, APTR object)
{
    if (!object)
        return;
    switch (type) {
    case DOS_FIB: delete static_cast<FileInfoBlock *>(object); break;
    case DOS_EXALLCONTROL:
        // Has to run before the delete, since the open directory is reachable only through the
        // control.
        exall_free_state(static_cast<ExAllControl *>(object));
        delete static_cast<ExAllControl *>(object);
        break;
    case DOS_RDARGS:
        FreeArgs(static_cast<RDArgs *>(object));
        delete static_cast<RDArgs *>(object);
        break;
    // An unknown type leaves the memory alone, as there is no way to tell which destructor fits.
    default: break;
    }
}
