// Making and deleting the settings pages' classes.

#include "ui/PrefsPages.h"

#include <initializer_list>

// Makes the settings page classes from a table of create functions, in table order, and deletes
// them in a separate pass. Creation stops at the first failure and leaves the classes made so far
// in place, for PrefsPages_Delete to remove. A new page class needs an entry in both functions.
BOOL PrefsPages_Create()
{
    // The action editor first: two pages embed it.
    for (BOOL (*create)() : {
        ActionEditorClass_Create,
        PrefsCachePageClass_Create,
        PrefsCertificatesPageClass_Create,
        PrefsColoursPageClass_Create,
        PrefsCompatibilityPageClass_Create,
        PrefsDownloadPageClass_Create,
        PrefsFastlinksPageClass_Create,
        PrefsFontsPageClass_Create,
        PrefsGeneralPageClass_Create,
        PrefsHyperlinksPageClass_Create,
        PrefsImagesPageClass_Create,
        PrefsJavascriptPageClass_Create,
        PrefsLanguagesPageClass_Create,
        PrefsMailNewsPageClass_Create,
        PrefsNetworkPageClass_Create,
        PrefsSecurityPageClass_Create,
        PrefsToolbarPageClass_Create,
        ContextMenuEditorClass_Create,
         })
        if (!create())
            return FALSE;
    return TRUE;
}

// Calls every delete function without asking which classes exist, so after a partial creation it
// also reaches classes that were never made.
void PrefsPages_Delete()
{
    PrefsCachePageClass_Delete();
    PrefsCertificatesPageClass_Delete();
    PrefsColoursPageClass_Delete();
    PrefsCompatibilityPageClass_Delete();
    PrefsDownloadPageClass_Delete();
    PrefsFastlinksPageClass_Delete();
    PrefsFontsPageClass_Delete();
    PrefsGeneralPageClass_Delete();
    PrefsHyperlinksPageClass_Delete();
    PrefsImagesPageClass_Delete();
    PrefsJavascriptPageClass_Delete();
    PrefsLanguagesPageClass_Delete();
    PrefsMailNewsPageClass_Delete();
    PrefsNetworkPageClass_Delete();
    PrefsSecurityPageClass_Delete();
    PrefsToolbarPageClass_Delete();
    ContextMenuEditorClass_Delete();
    // Last, because pages that embed the action editor must be gone before its class.
    ActionEditorClass_Delete();
}
