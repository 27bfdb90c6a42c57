// ipcsend URL [NEWWINDOW]: hands a URL to the running browser through its
// IPC port; with NEWWINDOW the browser opens it in a new window.
// Exit codes: 0 served, 5 no browser listens, 10 the browser refused it,
// 20 bad arguments or the message could not be delivered.

#include "app/IPCPort.h"
#include "platform/dos/DosError.h"
#include "platform/dos/ReadArgs.h"

namespace {

constexpr char TEMPLATE[] = "URL/A,NEWWINDOW=NEW/S";
constexpr int TIMEOUT_MS = 5000;

}  // namespace

int main(int argc, char **argv)
{
    Dos_SetCommandLine(argc, argv);
    IPTR array[2] = {};
    RDArgs *args = ReadArgs(reinterpret_cast<CONST_STRPTR>(TEMPLATE), array, nullptr);
    if (!args) {
        (void)PrintFault(IoErr(), reinterpret_cast<CONST_STRPTR>("ipcsend"));
        return 20;
    }
    ULONG flags = array[1] ? IPC_FLAG_NEWWINDOW : 0;
    LONG result = Ipc_Send(reinterpret_cast<CONST_STRPTR>(array[0]), flags, TIMEOUT_MS);
    FreeArgs(args);
    switch (result) {
    case IPC_SEND_OK:
        return 0;
    case IPC_SEND_NOPORT:
        return 5;
    case IPC_SEND_REFUSED:
        return 10;
    default:
        return 20;
    }
}
