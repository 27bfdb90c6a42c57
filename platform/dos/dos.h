#pragma once
// The dos layer: paths and assigns, files, locks and scans, comments,
// dates, errors, templates, patterns, variables and the program runner.

#include "platform/dos/Comment.h"
#include "platform/dos/DateStamp.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/Pattern.h"
#include "platform/dos/ReadArgs.h"
#include "platform/dos/Run.h"
#include "platform/dos/Var.h"
#include "platform/dos/VFPrintf.h"
