// The file field of a form.

#include "document/FileFieldClass.h"

#include <cstdio>
#include <string>

#include "core/ErrorLog.h"
#include "document/FormElement.h"
#include "include/DocumentIds.h"
#include "platform/dos/Path.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"

namespace {

// Builds a file control from a string object and a file button, and keeps the form's attributes
// beside them. The typed or picked name lives only in the string object and is read from it when
// asked for. When the control's own form collects, the whole file is read into memory and handed
// over with MM_Form_AddField; if that fails, the error is logged and the form is told to stop. The
// form attribute must therefore be set before a submit or a reset can have an effect here.
struct FileFieldData {
    LayoutBox box;
    HTMLDoc *doc;
    Object *form;
    // The two texts are copies owned by the object and freed in OM_DISPOSE. Without a name the
    // control sends nothing.
    char *name;
    char *defaultText;
    LONG size;
    LONG formIndex;
    LONG index;
};

MUI_CustomClass *g_class = nullptr;

FileFieldData *data_of(IClass *cl, Object *obj) { return static_cast<FileFieldData *>(INST_DATA(cl, obj)); }

// The string object still belongs to the pop-up object. NULL when the attribute cannot be read.
Object *string_of(Object *obj)
{
    IPTR string = 0;
    GetAttr(MUIA_Popstring_String, obj, &string);
    return reinterpret_cast<Object *>(string);
}

// Never NULL, but the text is lent by the string object, so copy it before anything can change the
// contents.
const char *file_name(Object *obj)
{
    IPTR text = 0;
    Object *string = string_of(obj);
    if (!string || !GetAttr(MUIA_String_Contents, string, &text) || !text)
        return "";
    return reinterpret_cast<const char *>(text);
}

// Serves OM_NEW and OM_SET alike. A NULL text leaves the earlier one in place.
void set_attributes(Object *obj, FileFieldData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_FormElement_Name:
            if (text)
                Layout_ReplaceString(&data->name, text);
            break;
        case MA_FormElement_Default:
            if (text)
                Layout_ReplaceString(&data->defaultText, text);
            break;
        case MA_FormElement_Value:
            // This needs the finished pop-up object, which is why on_New applies the attributes
            // only after the superclass call.
            if (text)
                if (Object *string = string_of(obj))
                    SetAttrs(string, MUIA_String_Contents, text, TAG_DONE);
            break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_FormIndex: data->formIndex = LONG(tag->ti_Data); break;
        case MA_FormElement_Index: data->index = LONG(tag->ti_Data); break;
        case MA_FormElement_Size: data->size = LONG(tag->ti_Data); break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    Object *string = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE, TAG_DONE);
    Object *button = MUI_MakeObject(MUIO_PopButton, MUII_PopFile);
    // Until the superclass takes them, both children belong to this method, so one made without
    // the other is disposed of here.
    if (!string || !button) {
        MUI_DisposeObject(string);
        MUI_DisposeObject(button);
        return 0;
    }
    SetAttrs(button, MUIA_CycleChain, TRUE, TAG_DONE);
    // The children's tags go in front and TAG_MORE continues into the caller's list, which stays
    // unchanged.
    TagItem tags[] = {
        {MUIA_Popstring_Button, reinterpret_cast<IPTR>(button)},
        {MUIA_Popstring_String, reinterpret_cast<IPTR>(string)},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    FileFieldData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(file_name(obj)); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The superclass fills in the limits first, then the minimum and default grow by two thirds of a
// character width per unit of size. Size 20 with characters 8 pixels wide adds 320 / 3 = 106
// pixels.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    LONG extra = (2 * data_of(cl, obj)->size * FormElement_CharWidth(obj)) / 3;
    msg->MinMaxInfo->MinWidth += extra;
    msg->MinMaxInfo->DefWidth += extra;
    return 0;
}

// The form only notes the stop: its other controls are still asked, and the submit ends once they
// have all answered.
void stop(FileFieldData *data, const std::string &path, const char *why)
{
    std::string message = "The file \"" + path + "\" of the form field \"" + (data->name ? data->name : "") +
                          "\" " + why + "; the form was not sent";
    ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_ERROR, 0, FormElement_PageURL(data->doc), message.c_str());
    DoMethod(data->form, MM_Form_StopSubmit);
}

// The whole file into the form's multipart body, or the submit stopped.
void collect(Object *obj, FileFieldData *data)
{
    IPTR multipart = 0;
    GetAttr(MA_Form_Multipart, data->form, &multipart);
    std::string path = file_name(obj);
    // No error here: the field is left out and the rest of the form is still sent.
    if (!multipart || path.empty() || !data->name)
        return;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        stop(data, path, "cannot be opened");
        return;
    }
    std::string bytes;
    char block[65536];
    size_t got;
    // A file of 150000 bytes comes as 65536, 65536 and 18928 bytes; the next read gives 0 and ends
    // the loop.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    // fread also gives 0 on an error, so the stream must be asked before it is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        stop(data, path, "could not be read whole");
        return;
    }
    // The length is passed because file data may contain zero bytes. FilePart keeps the
    // directories of the path out of the submission.
    DoMethod(data->form, MM_Form_AddField, data->name, bytes.data(), SIPTR(bytes.size()), FilePart(path.c_str()));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // During OM_NEW there is no instance yet, so on_New fetches its own pointer later.
    FileFieldData *data = data_of(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // Before the superclass call, since the instance data goes with the object.
        Layout_FreeString(&data->name);
        Layout_FreeString(&data->defaultText);
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        set_attributes(obj, data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MM_Layout_MinMax: return reinterpret_cast<IPTR>(FormElement_MinMax(obj, &data->box, true));
    case MM_Layout_Place: return reinterpret_cast<IPTR>(FormElement_Place(&data->box));
    case MM_Form_ResetElement:
        // The message goes through the whole page, so controls of other forms must ignore it.
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form)
            if (Object *string = string_of(obj))
                SetAttrs(string, MUIA_NoNotify, TRUE, MUIA_String_Contents,
                         data->defaultText ? data->defaultText : "", TAG_DONE);
        return 0;
    case MM_Form_RememberValue: return 0;  // a file name is never given back
    case MM_Form_CollectValue:
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form && !FormElement_Disabled(obj))
            collect(obj, data);
        return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FileFieldClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Popasl.mui", nullptr, sizeof(FileFieldData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FileFieldClass_Delete()
{
    // The pointer survives a failed deletion, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FileFieldClass_Get() { return g_class; }
