// Radio.mui: one of several choices.

#include "platform/mui/RadioClass.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Builds a row of a radio image and a label for each entry and keeps one of them chosen. A button
// that becomes selected sets MUIA_Radio_Active on the group through a notification; on_Set then
// clamps the index, updates the buttons quietly with show_choice and passes the change to the
// superclass for notification. The rows belong to the group as children, while the vector only
// lists their buttons in entry order, so an index into it is the choice.
struct RadioData {
    // A pointer, since no constructor runs for instance memory. It is made in on_New and deleted
    // at OM_DISPOSE; the buttons in it are borrowed from the group.
    std::vector<Object *> *buttons;
    LONG active;
};

IClass *g_class;

RadioData *data_of(Object *obj) { return static_cast<RadioData *>(INST_DATA(g_class, obj)); }

// The buttons show the choice; quietly, so they do not choose again.
void show_choice(RadioData *data)
{
    // Goes through every button, so the one chosen before is switched off as well. Without
    // MUIA_NoNotify the newly selected button would set MUIA_Radio_Active again from inside
    // on_Set.
    for (size_t i = 0; i < data->buttons->size(); ++i)
        SetAttrs((*data->buttons)[i], MUIA_NoNotify, TRUE, MUIA_Selected, static_cast<LONG>(i) == data->active,
                 TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto entries = reinterpret_cast<CONST_STRPTR const *>(GetTagData(MUIA_Radio_Entries, 0, msg->ops_AttrList));
    std::vector<TagItem> tags;
    std::vector<Object *> buttons;
    bool ok = true;
    // Ends at the null entry, at 100 entries or at the first failure. A missing array leaves no
    // buttons, which counts as a failure below.
    for (LONG i = 0; entries && entries[i] && i < 100 && ok; ++i) {
        Object *button = MUI_NewObject("Image.mui", MUIA_Image_Spec, MUII_RadioButton, MUIA_InputMode,
                                       MUIV_InputMode_Immediate, MUIA_ShowSelState, FALSE, MUIA_CycleChain, TRUE,
                                       MUIA_Image_FontMatchHeight, TRUE, TAG_DONE);
        Object *label = MUI_NewObject("Text.mui", MUIA_Text_Contents, entries[i], MUIA_Text_HiCharIdx, '_', TAG_DONE);
        Object *row = button && label ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, button,
                                                      MUIA_Group_Child, label, TAG_DONE)
                                      : nullptr;
        if (!row) {
            // When both parts exist they were already passed to the row's creation, so they are
            // disposed of here only if no row was tried.
            if (!button || !label) {
                MUI_DisposeObject(button);
                MUI_DisposeObject(label);
            }
            ok = false;
            break;
        }
        buttons.push_back(button);
        tags.push_back({MUIA_Group_Child, reinterpret_cast<IPTR>(row)});
    }
    if (!ok || buttons.empty()) {
        // The finished rows have no parent yet, so they go one by one, and each takes its button
        // and label along.
        for (const TagItem &tag : tags)
            MUI_DisposeObject(reinterpret_cast<Object *>(tag.ti_Data));
        return 0;
    }
    // The rows come before the caller's tags in the chain. Nothing may be added after this,
    // because the message takes the vector's address.
    tags.push_back({TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)});
    opSet copy{OM_NEW, tags.data(), msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;  // the group disposed of the rows
    RadioData *data = data_of(obj);
    data->buttons = new (std::nothrow) std::vector<Object *>(buttons);
    if (!data->buttons) {
        // Runs this class's own OM_DISPOSE, which deletes a null vector without harm and lets the
        // group free the rows.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // With three entries a wish of 7 becomes 2 and -1 becomes 0.
    data->active = std::clamp<LONG>(static_cast<LONG>(GetTagData(MUIA_Radio_Active, 0, msg->ops_AttrList)), 0,
                                    static_cast<LONG>(buttons.size()) - 1);
    // Button i asks the group to set its choice to i. Switching a button off triggers nothing, as
    // the notification waits for TRUE.
    for (size_t i = 0; i < buttons.size(); ++i)
        DoMethod(buttons[i], MUIM_Notify, MUIA_Selected, TRUE, obj, 3, MUIM_Set, MUIA_Radio_Active, i);
    show_choice(data);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    RadioData *data = data_of(obj);
    if (const TagItem *tag = FindTagItem(MUIA_Radio_Active, msg->ops_AttrList)) {
        data->active = std::clamp<LONG>(static_cast<LONG>(tag->ti_Data), 0, static_cast<LONG>(data->buttons->size()) - 1);
        show_choice(data);
        // With three entries a request for 7 is kept as 2, and the superclass must not report 7.
        // The list is copied without the old tag, the other tags keep their order and the kept
        // value goes last.
        if (static_cast<LONG>(tag->ti_Data) != data->active) {
            // Notifications see the choice as it was kept.
            std::vector<TagItem> rest;
            for (const TagItem *state = msg->ops_AttrList; TagItem *item = NextTagItem(&state);)
                if (item->ti_Tag != MUIA_Radio_Active)
                    rest.push_back(*item);
            rest.push_back({MUIA_Radio_Active, static_cast<IPTR>(data->active)});
            rest.push_back({TAG_DONE, 0});
            opSet copy{OM_SET, rest.data(), msg->ops_GInfo};
            return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // Only the list is deleted here; the button objects go with the group's children in the
        // superclass.
        delete data_of(obj)->buttons;
        data_of(obj)->buttons = nullptr;
        break;
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Radio_Active) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = static_cast<IPTR>(data_of(obj)->active);
            return TRUE;
        }
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *RadioClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(RadioData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
