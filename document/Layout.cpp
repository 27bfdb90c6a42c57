// Helpers of the layout protocol shared by every page element.

#include "document/Layout.h"

#include <cstdlib>
#include <cstring>

#include "include/ScriptIds.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/Object.h"
#include "platform/mui/AreaClass.h"

// Wraps the two-pass layout protocol and the small jobs page elements share. The attribute readers
// and pass senders accept a null object, so callers can chain them without a test. The size
// functions turn the WIDTH and HEIGHT texts of a page into bounded pixels, and the string
// functions keep one owner for each AllocVec copy held in a field.
LayoutBox *Layout_GetBox(Object *obj)
{
    IPTR box = 0;
    if (!obj || !GetAttr(MA_Layout_Box, obj, &box))
        return nullptr;
    return reinterpret_cast<LayoutBox *>(box);
}

BOOL Layout_GetAttr(Object *obj, ULONG attribute, LONG *value)
{
    // Read into a local first, so a refused attribute cannot disturb *value. Going through SIPTR
    // keeps the sign: a stored -1 comes back as -1.
    IPTR stored = 0;
    if (!obj || !GetAttr(attribute, obj, &stored))
        return FALSE;
    *value = LONG(SIPTR(stored));
    return TRUE;
}

LayoutBox *Layout_MinMax(Object *obj, LONG width, LONG height, LONG containerWidth)
{
    if (!obj)
        return nullptr;
    // DoMethod takes variable arguments, so each number is widened to a full message word with its
    // sign.
    return reinterpret_cast<LayoutBox *>(DoMethod(obj, MM_Layout_MinMax, SIPTR(width), SIPTR(height),
                                                  SIPTR(containerWidth)));
}

LayoutBox *Layout_Place(Object *obj, LONG width, LONG height, LONG containerWidth)
{
    if (!obj)
        return nullptr;
    return reinterpret_cast<LayoutBox *>(DoMethod(obj, MM_Layout_Place, SIPTR(width), SIPTR(height),
                                                  SIPTR(containerWidth)));
}

BOOL Layout_ResolveSize(const char *text, LONG offered, LONG *pixels)
{
    if (!text)
        return FALSE;
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return FALSE;
    // Digits beyond the page range only make the number larger; stop early
    // so no arithmetic overflows.
    int64_t number = 0;
    // Digits stop counting above 3276700, so the number stays below 32767010, and its product with
    // a 32-bit offered size fits 64 bits.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (number <= LAYOUT_MAX_PAGE_SIZE * 100LL)
            number = number * 10 + (*p - '0');
    // A negative size is accepted, not refused: "-5" answers TRUE with 0.
    if (negative)
        number = 0;
    // "50%" of 301 gives 50 * 301 / 100 = 150.
    if (strchr(text, '%'))
        number = number * int64_t(offered > 0 ? offered : 0) / 100;
    *pixels = LONG(number > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : number);
    return TRUE;
}

BOOL Layout_ResolvePercentSize(const char *text, LONG offered, LONG *pixels)
{
    LONG value = 0;
    if (!Layout_ResolveSize(text, offered, &value))
        return FALSE;
    // "1%" of 50 comes out as 0 and is raised to 1, while a plain "0" stays 0.
    if (strchr(text, '%') && value < 1)
        value = 1;
    *pixels = value;
    return TRUE;
}

void Layout_SetBoxFlag(Object *obj, UBYTE bit)
{
    if (LayoutBox *box = Layout_GetBox(obj))
        box->flags |= bit;
}

char *Layout_CopyString(const char *text)
{
    if (!text)
        return nullptr;
    size_t length = strlen(text);
    auto *copy = static_cast<char *>(AllocVec(length + 1, 0));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

BOOL Layout_ReplaceString(char **field, const char *text)
{
    // Copying before freeing keeps the old string on failure, and lets text point into *field.
    char *copy = Layout_CopyString(text);
    if (text && !copy)
        return FALSE;
    FreeVec(*field);
    *field = copy;
    return TRUE;
}

IPTR Layout_JsFindSelf(Object *obj, ULONG methodID, const char *text)
{
    IPTR own = 0;
    ULONG attribute = methodID == MM_JsFindById ? MA_JsId : MA_JsName;
    if (!text || !GetAttr(attribute, obj, &own) || !own)
        return 0;
    return std::strcmp(reinterpret_cast<const char *>(own), text) == 0 ? reinterpret_cast<IPTR>(obj) : 0;
}

void Layout_FreeString(char **field)
{
    FreeVec(*field);
    *field = nullptr;
}

IPTR Layout_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    msg->MinMaxInfo->MaxWidth = 10000;
    msg->MinMaxInfo->MaxHeight = 10000;
    return 0;
}
