#pragma once
// File and font requesters (MUI_AllocAslRequest, MUI_AslRequest,
// MUI_FreeAslRequest). A requester's state is an AslSession: the drawer
// shown, its drawers and files (drawers first, by name; icon files hidden on
// request; files filtered by the pattern; only drawers in drawer-only mode),
// the typed path, or for fonts the families, sizes and the sample text.
//
// Answering: a queued script (MUI_ScriptAslRequest) runs on the session
// instead of a window and answers TRUE (chosen) or FALSE (cancel).
// Otherwise the requester is a window of the program's application, modal:
// the program's other windows take no input until it is answered, and it
// opens centred over its window (ASLFR_Window/ASLFO_Window, else the active
// window of the program).
//
// Main task only.

#include <string>
#include <vector>

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/graphics/TextFont.h"

constexpr ULONG ASL_FileRequest = 0;
constexpr ULONG ASL_FontRequest = 1;

// Tags (creation and MUI_AslRequest); texts are copied.
constexpr Tag ASLFR_TitleText = TAG_USER + 0x0A5C0001;
constexpr Tag ASLFR_Screen = TAG_USER + 0x0A5C0002;         // accepted
constexpr Tag ASLFR_InitialDrawer = TAG_USER + 0x0A5C0003;  // dos name; default ""
constexpr Tag ASLFR_InitialFile = TAG_USER + 0x0A5C0004;
constexpr Tag ASLFR_InitialPattern = TAG_USER + 0x0A5C0005; // default "#?"
constexpr Tag ASLFR_DoSaveMode = TAG_USER + 0x0A5C0006;     // a typed name need not exist
constexpr Tag ASLFR_DoPatterns = TAG_USER + 0x0A5C0007;     // the pattern field is shown
constexpr Tag ASLFR_RejectIcons = TAG_USER + 0x0A5C0008;    // hide "*.info"
constexpr Tag ASLFR_DrawersOnly = TAG_USER + 0x0A5C0009;
constexpr Tag ASLFR_UserData = TAG_USER + 0x0A5C000A;
// A pattern already parsed by ParsePatternNoCase: only files matching it
// are shown (as well as the pattern field's).
constexpr Tag ASLFR_AcceptPattern = TAG_USER + 0x0A5C000B;
// The toolkit window (Window.mui) the requester belongs to and sits over.
constexpr Tag ASLFR_Window = TAG_USER + 0x0A5C000C;
constexpr Tag ASLFO_TitleText = TAG_USER + 0x0A5C0101;
constexpr Tag ASLFO_InitialName = TAG_USER + 0x0A5C0102;    // "name.font"
constexpr Tag ASLFO_InitialSize = TAG_USER + 0x0A5C0103;
constexpr Tag ASLFO_UserData = TAG_USER + 0x0A5C0104;
constexpr Tag ASLFO_Window = TAG_USER + 0x0A5C0105;

// The answer of a file requester: fr_Drawer and fr_File (owned by the
// requester, valid until the next request or freeing).
struct FileRequester {
    APTR fr_Private;  // the requester's own
    STRPTR fr_File;
    STRPTR fr_Drawer;
    STRPTR fr_Pattern;
    APTR fr_UserData;
};

// The answer of a font requester; fo_Attr.ta_Name owned by the requester.
struct FontRequester {
    APTR fo_Private;  // the requester's own
    TextAttr fo_Attr;
    APTR fo_UserData;
};

struct AslEntry {
    std::string name;
    bool drawer;
};

struct AslSession;

extern "C" {

// type: ASL_FileRequest or ASL_FontRequest; NULL for another type or
// without memory. The result is a FileRequester or FontRequester.
[[nodiscard]] APTR MUI_AllocAslRequest(ULONG type, const TagItem *tags);
// Runs the requester; TRUE when the user chose (the answer is in the
// record), FALSE on cancel (the record keeps its old answer) or when no
// requester could be shown.
BOOL MUI_AslRequest(APTR requester, const TagItem *tags);
void MUI_FreeAslRequest(APTR requester);

// A scripted answer for the next MUI_AslRequest: script(session, data)
// works the session and answers TRUE (OK) or FALSE (Cancel).
using AslScript = BOOL (*)(AslSession *session, APTR data);
void MUI_ScriptAslRequest(AslScript script, APTR data);

}  // extern "C"

// Session operations (the requester window's gadgets call the same).
const std::string &Asl_Drawer(const AslSession *session);
const std::vector<AslEntry> &Asl_Entries(const AslSession *session);
// Shows a drawer (a name relative to the one shown, or absolute with ':');
// FALSE when it cannot be read (the old one stays).
BOOL Asl_SetDrawer(AslSession *session, CONST_STRPTR drawer);
BOOL Asl_Parent(AslSession *session);
// The volumes button's list and choosing one.
std::vector<std::string> Asl_Volumes(void);
void Asl_SetPattern(AslSession *session, CONST_STRPTR pattern);
// Clicking an entry: a drawer is entered, a file becomes the file name.
BOOL Asl_Choose(AslSession *session, CONST_STRPTR name);
// A path typed into the file field: "drawer/file" or "VOL:drawer/file".
void Asl_TypePath(AslSession *session, CONST_STRPTR path);
// Font sessions: the families offered and the sizes of a family.
const std::vector<std::string> &Asl_Families(const AslSession *session);
std::vector<ULONG> Asl_Sizes(const AslSession *session);
void Asl_SetFont(AslSession *session, CONST_STRPTR family, ULONG size);
const std::string &Asl_FontName(const AslSession *session);
ULONG Asl_FontSize(const AslSession *session);
// The sample text drawn in the chosen font.
CONST_STRPTR Asl_Sample(const AslSession *session);
