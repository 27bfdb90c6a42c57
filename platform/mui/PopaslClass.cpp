// Popasl.mui: a string with a file or font requester.

#include "platform/mui/PopaslClass.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/asl/AslRequest.h"
#include "platform/base/Hook.h"
#include "platform/dos/Path.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Runs a modal file or font requester when the pop-up is opened and writes the choice into the
// attached string. Requester tags are collected once at creation and copied into a fresh list on
// each opening, together with values taken from the string's current text. A start hook may change
// that list or refuse, and a stop hook may handle the result in place of the default. Once the
// superclass has opened, each path ends in MUIM_Popstring_Close.
struct PopaslData {
    ULONG type;
    Hook *startHook;
    Hook *stopHook;
    // TRUE only while MUI_AslRequest runs; on_Open refuses a second opening during that time.
    BOOL active;
    std::vector<TagItem> *tags;      // the requester's tags (texts in texts)
    // A deque because adding at its end does not move the strings already there. The tags hold
    // c_str pointers into them, and in a growing vector short strings would move and leave those
    // pointers stale.
    std::deque<std::string> *texts;
};

IClass *g_class;

PopaslData *data_of(Object *obj) { return static_cast<PopaslData *>(INST_DATA(g_class, obj)); }

// A plain range test, so it depends on the file and font tags being numbered between these two
// ends.
bool is_asl_tag(Tag tag) { return tag >= ASLFR_TitleText && tag <= ASLFO_UserData; }

// Lists the tags whose data is text and has to be copied. Data of other tags is kept as the bare
// word, so anything it points to must outlive the object.
bool is_text_tag(Tag tag)
{
    return tag == ASLFR_TitleText || tag == ASLFR_InitialDrawer || tag == ASLFR_InitialFile ||
           tag == ASLFR_InitialPattern || tag == ASLFR_AcceptPattern || tag == ASLFO_TitleText ||
           tag == ASLFO_InitialName;
}

void keep_tags(PopaslData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        if (!is_asl_tag(tag->ti_Tag))
            continue;
        IPTR value = tag->ti_Data;
        if (is_text_tag(tag->ti_Tag) && value) {
            // The text is copied first and the tag then pointed at the copy, so the caller's
            // string may go away after creation. A null text skips this and stays 0.
            data->texts->emplace_back(reinterpret_cast<CONST_STRPTR>(value));
            value = reinterpret_cast<IPTR>(data->texts->back().c_str());
        }
        data->tags->push_back({tag->ti_Tag, value});
    }
}

CONST_STRPTR contents_of(Object *string)
{
    IPTR text = 0;
    if (string)
        GetAttr(MUIA_String_Contents, string, &text);
    return text ? reinterpret_cast<CONST_STRPTR>(text) : "";
}

// The first ASLFR_DrawersOnly tag decides; without one, files are wanted.
bool drawers_only(const PopaslData *data)
{
    for (const TagItem &t : *data->tags)
        if (t.ti_Tag == ASLFR_DrawersOnly)
            return t.ti_Data != 0;
    return false;
}

IPTR on_Open(IClass *cl, Object *obj, Msg msg)
{
    PopaslData *data = data_of(obj);
    if (data->active)
        return FALSE;
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    IPTR stringWord = 0;
    GetAttr(MUIA_Popstring_String, obj, &stringWord);
    auto string = reinterpret_cast<Object *>(stringWord);
    // Copied because the string object owns the text and may replace it while the requester is up.
    std::string contents = contents_of(string);
    // The string's contents come first so the requester starts there;
    // the given tags follow and the hook's slots last.
    std::string drawer, file, fontName;
    std::vector<TagItem> tags;
    if (data->type == ASL_FileRequest) {
        if (drawers_only(data)) {
            drawer = contents;
        } else {
            // Splits at the last part of the path: "Work:Docs/a.txt" gives the drawer "Work:Docs"
            // and the file "a.txt".
            drawer.assign(contents, 0, static_cast<size_t>(PathPart(contents.c_str()) - contents.c_str()));
            file = FilePart(contents.c_str());
        }
    } else {
        // Splits at the last slash: "topaz.font/8" gives the name "topaz.font" and size 8. Without
        // a slash the whole text is the name and no size tag is added.
        size_t slash = contents.rfind('/');
        fontName = contents.substr(0, slash);
        if (slash != std::string::npos)
            tags.push_back({ASLFO_InitialSize, static_cast<IPTR>(std::strtoul(contents.c_str() + slash + 1, nullptr, 10))});
    }
    tags.insert(tags.end(), data->tags->begin(), data->tags->end());
    // An empty string adds nothing, leaving the tags given at creation to stand alone. The texts
    // added here are locals of this function, which outlive the requester.
    if (!contents.empty()) {
        if (data->type == ASL_FileRequest) {
            tags.push_back({ASLFR_InitialDrawer, reinterpret_cast<IPTR>(drawer.c_str())});
            tags.push_back({ASLFR_InitialFile, reinterpret_cast<IPTR>(file.c_str())});
        } else {
            tags.push_back({ASLFO_InitialName, reinterpret_cast<IPTR>(fontName.c_str())});
        }
    }
    for (int i = 0; i < 4; ++i)
        tags.push_back({TAG_IGNORE, 0});
    tags.push_back({TAG_DONE, 0});
    BOOL chosen = FALSE;
    // A refusal by the hook or a failed allocation leaves chosen FALSE and still reaches the close
    // below.
    if (!data->startHook || CallHookPkt(data->startHook, obj, tags.data())) {
        if (APTR req = MUI_AllocAslRequest(data->type, tags.data())) {
            data->active = TRUE;
            chosen = MUI_AslRequest(req, nullptr);
            data->active = FALSE;
            // Neither branch runs after a cancel. The requester is freed right afterwards, so the
            // stop hook must copy whatever it wants to keep.
            if (chosen && data->stopHook) {
                CallHookPkt(data->stopHook, obj, req);
            } else if (chosen && string) {
                std::string answer;
                if (data->type == ASL_FileRequest) {
                    auto fr = static_cast<FileRequester *>(req);
                    char path[256];
                    std::snprintf(path, sizeof path, "%s", fr->fr_Drawer);
                    // With no file name the drawer alone is the answer. If the joined path does
                    // not fit, path is emptied and the string keeps its old contents, though the
                    // method still answers TRUE.
                    if (*fr->fr_File && !AddPart(path, fr->fr_File, sizeof path))
                        path[0] = '\0';
                    answer = path;
                } else {
                    auto fo = static_cast<FontRequester *>(req);
                    answer = std::string(fo->fo_Attr.ta_Name) + "/" + std::to_string(fo->fo_Attr.ta_YSize);
                }
                if (!answer.empty())
                    SetAttrs(string, MUIA_String_Contents, answer.c_str(), TAG_DONE);
            }
            MUI_FreeAslRequest(req);
        }
    }
    DoSuperMethod(cl, obj, MUIM_Popstring_Close, chosen);
    return chosen;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        PopaslData *data = data_of(obj);
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        data->type = static_cast<ULONG>(GetTagData(MUIA_Popasl_Type, ASL_FileRequest, tags));
        data->startHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popasl_StartHook, 0, tags));
        data->stopHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popasl_StopHook, 0, tags));
        // Allocated here because no constructors run for instance memory; keep_tags needs both
        // containers.
        data->tags = new std::vector<TagItem>;
        data->texts = new std::deque<std::string>;
        keep_tags(data, tags);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE: {
        PopaslData *data = data_of(obj);
        delete data->tags;
        delete data->texts;
        break;
    }
    case OM_SET: {
        PopaslData *data = data_of(obj);
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        // The current hook serves as the default, so a missing tag changes nothing while a tag of
        // 0 removes the hook. The type and the requester's tags are not read here and stay as they
        // were at creation.
        data->startHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popasl_StartHook, reinterpret_cast<IPTR>(data->startHook), tags));
        data->stopHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popasl_StopHook, reinterpret_cast<IPTR>(data->stopHook), tags));
        break;
    }
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID == MUIA_Popasl_Active) {
            *get->opg_Storage = data_of(obj)->active;
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Popasl_Type) {
            *get->opg_Storage = data_of(obj)->type;
            return TRUE;
        }
        break;
    }
    case MUIM_Popstring_Open: return on_Open(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PopaslClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Popstring.mui"), sizeof(PopaslData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
