// Starting the outside MIME settings editor.

#include "ui/MimeEditor.h"

#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "platform/dos/Lock.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "ui/LinkHandOff.h"

namespace {

// Starts an outside settings editor and reports when neither copy of it can be started. At
// start-up a missing settings file, with an editor present, makes the application return an id;
// the open function tries two paths in turn. Each try resolves its path to a full name through a
// lock and hands an argument vector to the link starter.
constexpr LONG FULL_NAME_SIZE = 1024;

bool exists(CONST_STRPTR path)
{
    BPTR lock = Lock(path, SHARED_LOCK);
    if (!lock)
        return false;
    UnLock(lock);
    return true;
}

// The application has no public screen of its own: the editor opens on
// the default one.
constexpr CONST_STRPTR SCREEN_NAME = "Workbench";

}  // namespace

void Kindset_Check()
{
    if (exists(KINDSET_SETTINGS))
        return;
    if (App_Object && (exists(KINDSET_PROGRAM) || exists(KINDSET_SYSTEM_PROGRAM)))
        DoMethod(App_Object, MUIM_Application_ReturnID, KINDSET_RETURN_ID);
}

LONG Kindset_Run(CONST_STRPTR path)
{
    BPTR lock = path ? Lock(path, SHARED_LOCK) : 0;
    if (!lock)
        return 1;
    char full[FULL_NAME_SIZE];
    // The lock has to live until NameFromLock has read it, so it is released after this call,
    // whether or not a name was found.
    bool named = NameFromLock(lock, full, sizeof full) != FALSE;
    UnLock(lock);
    if (!named)
        return 1;
    std::vector<std::string> argv = {full, std::string("PubScreen=") + SCREEN_NAME, "AppName=DV2"};
    return LinkHandOff_Start(argv) ? 0 : 1;
}

void Kindset_Open()
{
    // The second path is tried only when the first returns 1.
    if (Kindset_Run(KINDSET_PROGRAM) == 0 || Kindset_Run(KINDSET_SYSTEM_PROGRAM) == 0)
        return;
    (void)MUI_Request(App_Object, nullptr, 0, nullptr, CatalogStrings[MSG_CANCEL], "%s",
                      CatalogStrings[MSG_UNABLE_TO_LOCATE_THE]);
}
