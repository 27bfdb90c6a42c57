// Script errors into the error window, and the snooper console's opener.

#include "ui/JSErrorWindow.h"

#include "core/ErrorLog.h"
#include "script/JSError.h"
#include "ui/JSSnooperWindowClass.h"

// Feeds script errors to the error log and ties the snooper console to its opener. Installing
// registers both callbacks, and uninstalling clears them first.
void JSErrorWindow_Report(int, LONG line, const char *url, const char *message)
{
    ErrorLog_Add(ERRORLOG_TYPE_JS, ERRORLOG_LEVEL_ERROR, line, url, message);
}

BOOL JSErrorWindow_Install()
{
    JSError_SetSink(JSErrorWindow_Report);
    if (!JSSnooperWindow_CreateClass())
        return FALSE;
    JSSnooper_SetOpener(JSSnooperWindow_Open);
    return TRUE;
}

void JSErrorWindow_Uninstall()
{
    JSError_SetSink(nullptr);
    JSSnooper_SetOpener(nullptr);
    // The window goes before its class, which cannot be deleted while an object exists.
    JSSnooperWindow_Dispose();
    JSSnooperWindow_DeleteClass();
}
