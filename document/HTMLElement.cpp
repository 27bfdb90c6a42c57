/*
 * Builds each page element as an object of its own class and hands it back without adding it to a
 * container. The constructors share one pattern: a class getter supplies the class, and the
 * arguments become tags. Breaks and DIV markers share a stack-built tag list that can omit
 * attributes, while rules and links pass every argument, even a NULL one.
 */
#include "document/HTMLElement.h"

#include "document/BreakClass.h"
#include "document/DivClass.h"
#include "document/HTMLParse.h"
#include "document/LayoutGroupClass.h"
#include "document/LinkAreaClass.h"
#include "document/RuleClass.h"
#include "include/DocumentIds.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// A null custom class gives a null class pointer instead of being read through.
IClass *class_of(MUI_CustomClass *custom) { return custom ? custom->mcc_Class : nullptr; }

// Tags of a break or DIV marker; the parts not given are skipped.
struct BreakTags {
    // At most six attributes and the closing TAG_DONE are written, so seven of the eight slots are
    // used.
    TagItem items[8];
    BreakTags(HTMLDoc *doc, LONG kind, LONG height, LONG align, BOOL clearLeft, BOOL clearRight)
    {
        ULONG n = 0;
        items[n++] = {MA_Layout_Doc, reinterpret_cast<IPTR>(doc)};
        items[n++] = {MA_Break_Kind, static_cast<IPTR>(kind)};
        if (height != HTMLPARSE_NOHEIGHT)
            items[n++] = {MA_Break_LineHeight, static_cast<IPTR>(height)};
        // Only -2 leaves the alignment out. A value of -1 is still sent, and the signed cast keeps
        // it negative at pointer width.
        if (align != HTMLPARSE_NOALIGN)
            items[n++] = {MA_Layout_Align, static_cast<IPTR>(static_cast<SIPTR>(align))};
        if (clearLeft)
            items[n++] = {MA_Layout_ClearLeft, 1};
        if (clearRight)
            items[n++] = {MA_Layout_ClearRight, 1};
        items[n] = {TAG_DONE, 0};
    }
};

}  // namespace

Object *HTMLElement_NewGroupA(HTMLDoc *doc, const TagItem *tags)
{
    // TAG_MORE continues in the caller's list, which must therefore have its own end tag.
    return NewObject(class_of(LayoutGroupClass_Get()), nullptr, MA_Layout_Doc, doc, TAG_MORE, tags);
}

Object *HTMLElement_NewBreak(HTMLDoc *doc, LONG kind, LONG height, LONG align, BOOL clearLeft, BOOL clearRight)
{
    BreakTags tags(doc, kind, height, align, clearLeft, clearRight);
    return NewObjectA(class_of(BreakClass_Get()), nullptr, tags.items);
}

Object *HTMLElement_NewDiv(HTMLDoc *doc, LONG align)
{
    // Kind 3 with neither height nor clear flags leaves just the document, the kind and, unless it
    // is -2, the alignment.
    BreakTags tags(doc, 3, HTMLPARSE_NOHEIGHT, align, FALSE, FALSE);
    return NewObjectA(class_of(DivClass_Get()), nullptr, tags.items);
}

Object *HTMLElement_NewRule(HTMLDoc *doc, CONST_STRPTR width, LONG size, BOOL noShade, ULONG color1, ULONG color2,
                            LONG spacing)
{
    return NewObject(class_of(RuleClass_Get()), nullptr, MA_Layout_Doc, doc, MA_Rule_NoShade, noShade,
                     MA_Rule_Color1, color1, MA_Rule_Color2, color2, MA_Rule_Size, size, MA_Layout_Width, width,
                     MUIA_InnerTop, spacing, MUIA_InnerBottom, spacing);
}

Object *HTMLElement_NewLink(HTMLDoc *doc, const HTMLLinkSpec *spec)
{
    // The one name goes in twice, as the link's name and as its script name.
    return NewObject(class_of(LinkAreaClass_Get()), nullptr, MA_Layout_Doc, doc, MA_Link_Href, spec->href,
                     MA_Link_Name, spec->name, MA_JsName, spec->name, MA_Link_Title, spec->title, MA_Link_Target,
                     spec->target, MA_Link_Visited, spec->visited, MA_Link_AccessKey, spec->accessKey);
}
