// SpeedBar.mcc: a row (or column) of speed buttons made from records.

#include "platform/mui/SpeedBarClass.h"

#include <new>
#include <vector>

#include "platform/mui/MUIIdentifiers.h"

namespace {

// Turns an array of records into the children of a group when the bar is created. on_New has
// make_button build one object a record, passes them to the group as child tags and keeps their
// pointers by record index. on_DoOnButton later uses that list to forward a method to one button.
// The list belongs to the bar and is deleted on OM_DISPOSE.
struct SpeedBarData {
    // Held by pointer because instance data is raw memory in which no constructor or destructor
    // runs.
    std::vector<Object *> *buttons;  // one a record; NULL for spacers
};

IClass *g_class;

SpeedBarData *data_of(Object *obj) { return static_cast<SpeedBarData *>(INST_DATA(g_class, obj)); }

Object *make_button(MUIS_SpeedBar_Button *record, APTR *images, const TagItem *attrs)
{
    if (record->img == MUIV_SpeedBar_Spacer)
        return MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 4, TAG_DONE);
    // Without an image array, or with a negative index, the button gets a null image and shows
    // just its label.
    APTR image = images && record->img >= 0 ? images[record->img] : nullptr;
    IClass *cl = record->buttonClass ? record->buttonClass : MUI_GetClass("SpeedButton.mcc");
    // A null result here makes on_New give up on the whole bar.
    if (!cl)
        return nullptr;
    return NewObject(cl, nullptr, MUIA_SpeedButton_Label, reinterpret_cast<IPTR>(record->text),
                     MUIA_SpeedButton_Image, reinterpret_cast<IPTR>(image), MUIA_ShortHelp,
                     reinterpret_cast<IPTR>(record->help), MUIA_Disabled,
                     (record->flags & MUIV_SpeedBar_Flag_Disabled) ? TRUE : FALSE, MUIA_SpeedButton_Borderless,
                     GetTagData(MUIA_SpeedBar_Borderless, FALSE, attrs), MUIA_SpeedButton_Raised,
                     GetTagData(MUIA_SpeedBar_Raised, FALSE, attrs), MUIA_SpeedButton_Highlight,
                     GetTagData(MUIA_SpeedBar_Highlight, FALSE, attrs), MUIA_SpeedButton_Small,
                     GetTagData(MUIA_SpeedBar_Small, FALSE, attrs), MUIA_SpeedButton_Look,
                     GetTagData(MUIA_SpeedBar_Look, MUIV_SpeedButton_Look_IconsText, attrs), TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    auto *records = reinterpret_cast<MUIS_SpeedBar_Button *>(GetTagData(MUIA_SpeedBar_Buttons, 0, attrs));
    auto *images = reinterpret_cast<APTR *>(GetTagData(MUIA_SpeedBar_Images, 0, attrs));
    IPTR count = GetTagData(MUIA_SpeedBar_Count, 0, attrs);
    auto *buttons = new (std::nothrow) std::vector<Object *>;
    if (!buttons)
        return 0;
    std::vector<TagItem> tags;
    bool failed = false;
    // Null records simply give an empty bar.
    for (IPTR i = 0; records && records[i].img != MUIV_SpeedBar_End && (count == 0 || i < count); ++i) {
        Object *button = make_button(&records[i], images, attrs);
        if (!button) {
            failed = true;
            break;
        }
        // A spacer is recorded as null but still joins the group through the tag below. The null
        // keeps list and records in step: for button, spacer, button, index 2 reaches the second
        // button.
        records[i].object = records[i].img == MUIV_SpeedBar_Spacer ? nullptr : button;
        buttons->push_back(records[i].object);
        tags.push_back({MUIA_Group_Child, reinterpret_cast<IPTR>(button)});
    }
    if (failed) {
        // Nothing is in the group yet: the buttons made so far go here.
        for (TagItem &tag : tags)
            MUI_DisposeObject(reinterpret_cast<Object *>(tag.ti_Data));
        delete buttons;
        return 0;
    }
    tags.push_back({MUIA_Group_Spacing, 1});
    // TAG_MORE ends this array, so it must be the last entry. The array's address is taken after
    // this, since a further push_back could move it.
    tags.push_back({TAG_MORE, reinterpret_cast<IPTR>(attrs)});
    opSet copy{OM_NEW, tags.data(), msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete buttons;
        return 0;
    }
    // The instance data exists only once the superclass has made the object, which is why the list
    // was built in a local first.
    data_of(obj)->buttons = buttons;
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_DoOnButton(Object *obj, MUIP_SpeedBar_DoOnButton *msg)
{
    SpeedBarData *data = data_of(obj);
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and is
    // refused here as well.
    if (msg->index >= data->buttons->size())
        return 0;
    Object *button = (*data->buttons)[msg->index];
    if (!button)
        return 0;
    // The words from method on already have the layout of a message: {MUIM_SpeedBar_DoOnButton, 2,
    // id, word} reaches button 2 as {id, word}. The button's answer is handed back.
    return DoMethodA(button, reinterpret_cast<Msg>(&msg->method));
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // Must precede the superclass call, after which the instance data is gone. The buttons are
        // not deleted here, as they are children of the group.
        delete data_of(obj)->buttons;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_SpeedBar_DoOnButton: return on_DoOnButton(obj, reinterpret_cast<MUIP_SpeedBar_DoOnButton *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *SpeedBarClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(SpeedBarData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
