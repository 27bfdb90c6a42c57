#pragma once
// Makes the page element classes once for a test program (start-up makes
// them in the browser) and gives short helpers for boxes and attributes.

#include <gtest/gtest.h>

#include "document/BreakClass.h"
#include "document/DivClass.h"
#include "document/FillerClass.h"
#include "document/Layout.h"
#include "document/LayoutGroupClass.h"
#include "document/LayoutPlaceholderClass.h"
#include "document/LinkAreaClass.h"
#include "document/RuleClass.h"
#include "platform/intuition/Object.h"

namespace element_test {

inline void make_classes()
{
    ASSERT_TRUE(FillerClass_Create());
    ASSERT_TRUE(BreakClass_Create());
    ASSERT_TRUE(DivClass_Create());
    ASSERT_TRUE(RuleClass_Create());
    ASSERT_TRUE(LayoutPlaceholderClass_Create());
    ASSERT_TRUE(LinkAreaClass_Create());
    ASSERT_TRUE(LayoutGroupClass_Create());
}

template <typename... Tags>
Object *make(MUI_CustomClass *cl, Tags... tags)
{
    return cl ? NewObject(cl->mcc_Class, nullptr, tags..., TAG_DONE) : nullptr;
}

// The value of an attribute, or `absent` when the object does not answer it.
inline SIPTR get(Object *obj, ULONG attribute, SIPTR absent = -12345)
{
    LONG value = LONG(absent);
    return Layout_GetAttr(obj, attribute, &value) ? value : absent;
}

}  // namespace element_test
