// Poppen.mui: a pen display with a colour chooser window.

#include "platform/mui/PoppenClass.h"

#include <string>

#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/MUIPen.h"

namespace {

// Lets the user change a pen display's colour in a window of its own. Releasing the display sends
// MUIM_Poppen_Open, which makes the window if needed, loads the sliders from the present colour
// and shows it. Slider changes send MUIM_Poppen_Update, which recolours the field, while the
// buttons and the close gadget send MUIM_Poppen_Close, whose argument decides whether the colour
// is written back. The window is kept between uses, and app is set only once the window has joined
// an application.
struct PoppenData {
    // A pointer, because instance data is plain memory for which no C++ constructor runs: OM_NEW
    // makes the string and OM_DISPOSE deletes it.
    std::string *title;
    Object *window;
    Object *app;
    Object *field;
    // Red, green and blue, in the same order as the elements of the rgb arrays.
    Object *sliders[3];
};

IClass *g_class;

PoppenData *data_of(Object *obj) { return static_cast<PoppenData *>(INST_DATA(g_class, obj)); }

IPTR get(Object *obj, IPTR attr)
{
    // Stays 0 if the object does not know the attribute.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Hides the chooser; it stays made (a button in it may be what asked).
void close_window(PoppenData *data)
{
    if (!data->window || !data->app)
        return;
    SetAttrs(data->window, MUIA_Window_Open, FALSE, TAG_DONE);
    DoMethod(data->app, OM_REMMEMBER, data->window);
    data->app = nullptr;
}

bool make_window(Object *obj, PoppenData *data)
{
    data->field = MUI_NewObject("Colorfield.mui", MUIA_FixHeight, 24, TAG_DONE);
    for (Object *&slider : data->sliders)
        slider = MUI_NewObject("Slider.mui", MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 255, TAG_DONE);
    Object *ok = MUI_MakeObject(MUIO_Button, "_OK");
    Object *cancel = MUI_MakeObject(MUIO_Button, "_Cancel");
    Object *buttons = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, cancel,
                                    TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, data->field, MUIA_Group_Child, data->sliders[0],
                                 MUIA_Group_Child, data->sliders[1], MUIA_Group_Child, data->sliders[2],
                                 MUIA_Group_Child, buttons, TAG_DONE);
    data->window = root ? MUI_NewObject("Window.mui", MUIA_Window_Title, data->title->c_str(), MUIA_Window_RootObject,
                                        root, TAG_DONE)
                        : nullptr;
    if (!data->window) {
        if (root)
            MUI_DisposeObject(root);  // with its members
        // MUIM_Poppen_Update checks field before it reads the sliders, so field must not outlive
        // the group that held them all.
        data->field = nullptr;
        return false;
    }
    // Connected only after the window exists, so the failure path above has no notifications to
    // undo.
    for (Object *slider : data->sliders)
        DoMethod(slider, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, obj, 1, MUIM_Poppen_Update);
    // MUIA_Pressed turning FALSE is the release of the button. The 2 counts the values that follow
    // the target: the method ID and its argument.
    DoMethod(ok, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MUIM_Poppen_Close, TRUE);
    DoMethod(cancel, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MUIM_Poppen_Close, FALSE);
    DoMethod(data->window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, obj, 2, MUIM_Poppen_Close, FALSE);
    return true;
}

IPTR on_Open(Object *obj)
{
    PoppenData *data = data_of(obj);
    Object *app = _app(obj);
    // A second request while the chooser is up succeeds without touching the sliders, so a
    // half-made choice is not lost.
    if (data->app)
        return TRUE;
    if (!app || (!data->window && !make_window(obj, data)))
        return FALSE;
    auto rgb = reinterpret_cast<const ULONG *>(get(obj, MUIA_Pendisplay_RGBcolor));
    // Each component fills 32 bits and the slider takes its top byte: 0x80808080 >> 24 gives 128.
    for (int i = 0; i < 3; ++i)
        SetAttrs(data->sliders[i], MUIA_Numeric_Value, rgb[i] >> 24, TAG_DONE);
    // Set after the sliders, whose notifications may have coloured the field from a mix of old and
    // new values. It also shows the full 32-bit colour rather than the rounded one.
    SetAttrs(data->field, MUIA_Colorfield_RGB, rgb, TAG_DONE);
    // The title may have been changed by OM_SET since the window was made, so it is handed over at
    // each opening.
    SetAttrs(data->window, MUIA_Window_Title, data->title->c_str(), TAG_DONE);
    // A window can open only as a member of an application, so joining comes before
    // MUIA_Window_Open.
    DoMethod(app, OM_ADDMEMBER, data->window);
    data->app = app;
    SetAttrs(data->window, MUIA_Window_Open, TRUE, TAG_DONE);
    return TRUE;
}

void chosen_rgb(PoppenData *data, ULONG rgb[3])
{
    // The multiplication repeats the byte in all four places, so 255 becomes 0xFFFFFFFF and 128
    // becomes 0x80808080. Shifting right by 24, as on_Open does, gives the slider value back.
    for (int i = 0; i < 3; ++i)
        rgb[i] = (static_cast<ULONG>(get(data->sliders[i], MUIA_Numeric_Value)) & 0xFF) * 0x01010101u;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        TagItem more[] = {{MUIA_InputMode, MUIV_InputMode_RelVerify},
                          {MUIA_Frame, MUIV_Frame_Button},
                          {TAG_MORE, reinterpret_cast<IPTR>(tags)}};
        opSet copy{OM_NEW, more, reinterpret_cast<opSet *>(msg)->ops_GInfo};
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
        if (!obj)
            return 0;
        PoppenData *data = data_of(obj);
        auto title = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_Window_Title, 0, tags));
        // A missing title becomes an empty string, so the other methods can use the pointer
        // without a check.
        data->title = new std::string(title ? title : "");
        DoMethod(obj, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 1, MUIM_Poppen_Open);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE: {
        PoppenData *data = data_of(obj);
        if (data->app) {
            // The application may be disposing of its windows now: the
            // chooser stays there, hidden and inert, until it goes.
            SetAttrs(data->window, MUIA_Window_Open, FALSE, TAG_DONE);
        } else if (data->window) {
            MUI_DisposeObject(data->window);
        }
        delete data->title;
        break;
    }
    case OM_SET:
        // Changes the stored copy; on_Open passes it to the window at the next opening. A null
        // title empties it.
        if (auto title = FindTagItem(MUIA_Window_Title, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            *data_of(obj)->title = title->ti_Data ? reinterpret_cast<CONST_STRPTR>(title->ti_Data) : "";
        break;
    case OM_GET: {
        auto g = reinterpret_cast<opGet *>(msg);
        // Goes by app and not by window, because the window still exists after the chooser has
        // closed.
        if (g->opg_AttrID == MUIA_Poppen_Window) {
            *g->opg_Storage = reinterpret_cast<IPTR>(data_of(obj)->app ? data_of(obj)->window : nullptr);
            return TRUE;
        }
        if (g->opg_AttrID == MUIA_Window_Title) {
            *g->opg_Storage = reinterpret_cast<IPTR>(data_of(obj)->title->c_str());
            return TRUE;
        }
        break;
    }
    case MUIM_Poppen_Open: return on_Open(obj);
    case MUIM_Poppen_Update: {
        PoppenData *data = data_of(obj);
        if (data->field) {
            ULONG rgb[3];
            chosen_rgb(data, rgb);
            SetAttrs(data->field, MUIA_Colorfield_RGB, rgb, TAG_DONE);
        }
        return TRUE;
    }
    case MUIM_Poppen_Close: {
        PoppenData *data = data_of(obj);
        // A close that arrives when the chooser is not up changes no colour and returns FALSE.
        if (!data->app)
            return FALSE;
        if (reinterpret_cast<IPTR *>(msg)[1]) {
            ULONG rgb[3];
            chosen_rgb(data, rgb);
            // Set on the object itself and not through the superclass call, so the change takes
            // the same OM_SET path as one from outside.
            SetAttrs(obj, MUIA_Pendisplay_RGBcolor, rgb, TAG_DONE);
        }
        close_window(data);
        return TRUE;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PoppenClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Pendisplay.mui"), sizeof(PoppenData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
