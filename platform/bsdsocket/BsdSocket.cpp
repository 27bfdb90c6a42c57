#include "platform/bsdsocket/BsdSocket.h"

#include "platform/library/Library.h"

BOOL BsdSocket_Install(void)
{
    // The calls need no jump table: the opening only says that the
    // sockets are there, as they always are on this system.
    static const BOOL installed = [] {
        Library *library = Library_RegisterBuiltin(BSDSOCKET_LIBRARY_NAME, BSDSOCKET_LIBRARY_VERSION,
                                                   BSDSOCKET_LIBRARY_REVISION, nullptr, 0);
        return library ? TRUE : FALSE;
    }();
    return installed;
}
