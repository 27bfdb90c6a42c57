#pragma once
// Every page class of the settings window, made and deleted together (the
// page base class, ui/PrefsPageClass.h, first). Main task only.

#include "ui/ActionEditorClass.h"
#include "ui/ContextMenuEditorClass.h"
#include "ui/PrefsCachePageClass.h"
#include "ui/PrefsCertificatesPageClass.h"
#include "ui/PrefsColoursPageClass.h"
#include "ui/PrefsCompatibilityPageClass.h"
#include "ui/PrefsDownloadPageClass.h"
#include "ui/PrefsFastlinksPageClass.h"
#include "ui/PrefsFontsPageClass.h"
#include "ui/PrefsGeneralPageClass.h"
#include "ui/PrefsHyperlinksPageClass.h"
#include "ui/PrefsImagesPageClass.h"
#include "ui/PrefsJavascriptPageClass.h"
#include "ui/PrefsLanguagesPageClass.h"
#include "ui/PrefsMailNewsPageClass.h"
#include "ui/PrefsNetworkPageClass.h"
#include "ui/PrefsSecurityPageClass.h"
#include "ui/PrefsToolbarPageClass.h"

/// Makes every page class; FALSE when one cannot be made.
[[nodiscard]] BOOL PrefsPages_Create();
void PrefsPages_Delete();
