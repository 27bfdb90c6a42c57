#pragma once
// EmbedClass (Group.mui): the EMBED element, a box of a given size in the
// text flow that fetches its SRC and hosts the object of the page plug-in
// that renders the document's MIME type (core/PluginHost). Without such a
// plug-in the box shows a button text that opens the plug-in finder page
// for the type in a new window. Whole documents of a plug-in's type are
// shown through a one-element EMBED document (the page view builds it).
//
// Attributes (init and OM_SET; texts are copied, sizes worked out at
// creation only): MA_JsName, MA_Layout_Doc, MA_Layout_VAlign,
// MA_Layout_FlowKind, the four MA_Layout_*Margin, MA_Image_Border (kept),
// MA_Element_WidthText and MA_Element_HeightText (pixels, or a percentage
// with "%"), MA_Embed_Src, MA_Embed_Type. OM_GET answers MA_JsClassName
// "Embed" and MA_Layout_Box.
//
// Methods: MM_Transfer_Answered / _Done (the SRC request), MM_Layout_MinMax,
// MM_Layout_Place, MM_Layout_CountPending (1 object while the request
// runs), MM_Embed_Fetch, MM_Embed_CreatePlugin, MM_Embed_OpenPluginFinder.
//
// Main task only.

#include <string>

#include "document/HTMLParse.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made; Embed_DeleteClass does nothing without a class.
[[nodiscard]] BOOL Embed_CreateClass();
void Embed_DeleteClass();
/// The class for NewObject (the document's script object finds the EMBED
/// objects of a page by it); NULL before Embed_CreateClass.
[[nodiscard]] MUI_CustomClass *Embed_GetClass();

/// The EMBED factory of the parse dispatcher (HTMLFACTORY_EMBED).
[[nodiscard]] Object *Embed_New(const HTMLFactoryCall *call);

/// The extension of a SRC for the plug-in look-up: from its last "." on,
/// when that "." lies after the last "/"; "" when none.
[[nodiscard]] std::string Embed_Extension(CONST_STRPTR src);

/// The address of the plug-in finder page for a MIME type (NULL counts as
/// ""): the finder setting's base followed by "index.php?plugin=" and the
/// type, percent-encoded.
[[nodiscard]] std::string Embed_FinderURL(CONST_STRPTR type);

/// The element's values, for dumps and tests. FALSE for an object that is
/// no EMBED element.
struct EmbedInfo {
    const char *src;        // NULL when none
    const char *type;       // NULL when none known
    LONG width;             // pixels (after the last MinMax for percentages)
    LONG height;
    UBYTE widthMode;        // 1 pixels, 2 percent, 0 not given
    UBYTE heightMode;
    LONG widthPercent;
    LONG heightPercent;
    Object *child;          // the hosted object, the finder text or the first empty rectangle
    BOOL hostsPlugin;       // the child is a plug-in's object
    BOOL showsFinder;       // the child is the no-plug-in text
    BOOL requestOpen;       // the SRC request is still held
};
BOOL Embed_GetInfo(Object *embed, EmbedInfo *info);
