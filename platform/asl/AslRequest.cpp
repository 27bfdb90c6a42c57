// File and font requesters: the session state and the answers.

#include "platform/asl/AslRequest.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/asl/AslWindow.h"
#include "platform/base/Latin1.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/Pattern.h"

// Keeps the state of file and font requesters and turns it into the records callers read.
// MUI_AllocAslRequest copies the tags into a session and publishes them as a first answer;
// MUI_AslRequest applies further tags, loads the drawer listing or font families, then hands the
// session to a window or to the next queued script. Those work on the session through the Asl_
// functions, and only an accepted request copies it into the public answer. The script queue is
// shared by all requesters, while everything else belongs to one requester and dies with it.
struct AslSession {
    ULONG type = ASL_FileRequest;
    std::string title;
    std::string drawer;
    std::string file;
    std::string pattern = "#?";
    // Empty when the pattern could not be parsed; read_drawer then skips this filter.
    std::vector<char> parsed;  // the pattern as ParsePatternNoCase made it
    std::string accept;        // ASLFR_AcceptPattern, parsed by the caller
    bool saveMode = false;
    bool doPatterns = false;
    bool rejectIcons = false;
    bool drawersOnly = false;
    APTR userData = nullptr;
    Object *window = nullptr;  // the toolkit window it goes over, or NULL
    std::vector<AslEntry> entries;
    // Fonts.
    std::vector<std::string> families;
    std::string fontName;
    ULONG fontSize = 8;
    std::string sample;
};

namespace {

// Callers hold the address of answer, not of the Requester; the first field of either record leads
// back here through owner(). The texts in answer point into the strings below it, so they last
// until the next fill_answer or the free.
struct Requester {
    ULONG type;
    AslSession session;
    union {
        FileRequester file;
        FontRequester font;
    } answer;
    // Storage of the answer's texts.
    std::string answerFile, answerDrawer, answerPattern, answerFont;
};

struct ScriptStep {
    AslScript script;
    APTR data;
};

// First in, first out: each MUI_AslRequest that finds a step here uses up exactly one, whichever
// requester it is for.
std::deque<ScriptStep> g_scripts;

bool ends_with_icon(const std::string &name)
{
    // The size test keeps the pointer from starting before the name: "Disk.info" has 9 characters,
    // so the comparison starts at index 4.
    return name.size() >= 5 && Stricmp(name.c_str() + name.size() - 5, ".info") == 0;
}

void parse_pattern(AslSession *s)
{
    // Parsing can lengthen the pattern, so the buffer is sized from it: "#?" gets 2 * 2 + 3 = 7
    // bytes.
    s->parsed.assign(2 * s->pattern.size() + 3, '\0');
    if (ParsePatternNoCase(s->pattern.c_str(), s->parsed.data(), static_cast<LONG>(s->parsed.size())) < 0)
        s->parsed.clear();
}

// Reads the drawer's entries; false when it cannot be read.
bool read_drawer(AslSession *s, const std::string &drawer, std::vector<AslEntry> &out)
{
    BPTR lock = Lock(drawer.empty() ? "" : drawer.c_str(), SHARED_LOCK);
    if (!lock)
        return false;
    FileInfoBlock fib{};
    // A plain file can be locked too, so a positive entry type is required before anything is
    // listed.
    bool ok = Examine(lock, &fib) && fib.fib_DirEntryType > 0;
    if (ok) {
        while (ExNext(lock, &fib)) {
            bool isDrawer = fib.fib_DirEntryType > 0;
            std::string name = fib.fib_FileName;
            // Drawers skip all the filters, so the user can still walk through them; a file has to
            // pass both the pattern and the accept pattern.
            if (!isDrawer) {
                if (s->drawersOnly || (s->rejectIcons && ends_with_icon(name)))
                    continue;
                if (!s->parsed.empty() && !MatchPatternNoCase(s->parsed.data(), name.c_str()))
                    continue;
                if (!s->accept.empty() && !MatchPatternNoCase(s->accept.c_str(), name.c_str()))
                    continue;
            }
            out.push_back({std::move(name), isDrawer});
        }
    }
    UnLock(lock);
    // Drawers come before files, each group sorted without regard to case.
    std::sort(out.begin(), out.end(), [](const AslEntry &a, const AslEntry &b) {
        if (a.drawer != b.drawer)
            return a.drawer;
        return Stricmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return ok;
}

// Reads into a local list first, so a drawer that cannot be read leaves the session's drawer and
// entries as they were and still matching each other.
bool show(AslSession *s, const std::string &drawer)
{
    std::vector<AslEntry> entries;
    if (!read_drawer(s, drawer, entries))
        return false;
    s->drawer = drawer;
    s->entries = std::move(entries);
    return true;
}

// "Work:a/b" gives "Work:a", then "Work:", which gives itself; a relative "a" gives "". An
// unchanged result is how Asl_Parent knows it is at the top.
std::string parent_of(const std::string &drawer)
{
    size_t slash = drawer.find_last_of('/');
    size_t colon = drawer.find(':');
    if (slash != std::string::npos && (colon == std::string::npos || slash > colon))
        return drawer.substr(0, slash);
    if (colon != std::string::npos)
        return drawer.substr(0, colon + 1);
    return drawer.empty() ? drawer : std::string();
}

// Only fields named by a tag change, so settings from the allocation carry over into later
// requests. Texts are copied, but the user data and the window are kept as bare pointers.
void apply_tags(AslSession *s, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case ASLFR_TitleText:
        case ASLFO_TitleText: s->title = text ? text : ""; break;
        case ASLFR_InitialDrawer: s->drawer = text ? text : ""; break;
        case ASLFR_InitialFile: s->file = text ? text : ""; break;
        // An empty pattern counts as "#?", which matches every name.
        case ASLFR_InitialPattern: s->pattern = text && *text ? text : "#?"; break;
        case ASLFR_AcceptPattern: s->accept = text ? text : ""; break;
        case ASLFR_DoSaveMode: s->saveMode = tag->ti_Data != 0; break;
        case ASLFR_DoPatterns: s->doPatterns = tag->ti_Data != 0; break;
        case ASLFR_RejectIcons: s->rejectIcons = tag->ti_Data != 0; break;
        case ASLFR_DrawersOnly: s->drawersOnly = tag->ti_Data != 0; break;
        case ASLFR_UserData:
        case ASLFO_UserData: s->userData = reinterpret_cast<APTR>(tag->ti_Data); break;
        case ASLFO_InitialName: s->fontName = text ? text : ""; break;
        case ASLFO_InitialSize: s->fontSize = static_cast<ULONG>(tag->ti_Data); break;
        case ASLFR_Window:
        case ASLFO_Window: s->window = reinterpret_cast<Object *>(tag->ti_Data); break;
        }
    }
}

// Family names of the faces the graphics layer opens for the three kinds.
std::vector<std::string> font_families()
{
    std::vector<std::string> out;
    for (CONST_STRPTR name : {"sans.font", "serif.font", "mono.font"}) {
        TextAttr attr{name, 8, 0, 0};
        if (TextFont *font = OpenDiskFont(&attr)) {
            // The name is copied before CloseFont, so it does not depend on the font staying open.
            std::string family = Graphics_FontFamily(font) ? Graphics_FontFamily(font) : "";
            CloseFont(font);
            // Two of the three kinds may resolve to the same family, which is then offered once.
            if (!family.empty() && std::find(out.begin(), out.end(), family) == out.end())
                out.push_back(family);
        }
    }
    return out;
}

void fill_answer(Requester *r)
{
    AslSession &s = r->session;
    if (r->type == ASL_FileRequest) {
        // The strings are assigned before their data() is taken, because an assignment may move
        // the text. Pointers a caller kept from an earlier answer end here.
        r->answerDrawer = s.drawer;
        r->answerFile = s.drawersOnly ? std::string() : s.file;
        r->answerPattern = s.pattern;
        r->answer.file.fr_Private = r;
        r->answer.file.fr_Drawer = r->answerDrawer.data();
        r->answer.file.fr_File = r->answerFile.data();
        r->answer.file.fr_Pattern = r->answerPattern.data();
        r->answer.file.fr_UserData = s.userData;
    } else {
        r->answerFont = s.fontName;
        r->answer.font.fo_Private = r;
        r->answer.font.fo_Attr.ta_Name = r->answerFont.c_str();
        r->answer.font.fo_Attr.ta_YSize = static_cast<UWORD>(s.fontSize);
        r->answer.font.fo_UserData = s.userData;
    }
}

// Both records start with the back pointer.
Requester *owner(APTR requester) { return static_cast<Requester *>(*static_cast<APTR *>(requester)); }

}  // namespace

extern "C" {

APTR MUI_AllocAslRequest(ULONG type, const TagItem *tags)
{
    if (type != ASL_FileRequest && type != ASL_FontRequest)
        return nullptr;
    auto r = std::make_unique<Requester>();
    r->type = type;
    r->session.type = type;
    std::memset(static_cast<void *>(&r->answer), 0, sizeof r->answer);
    apply_tags(&r->session, tags);
    // Makes the initial values readable in the record even before a request is run.
    fill_answer(r.get());
    Requester *raw = r.release();
    if (type == ASL_FileRequest)
        raw->answer.file.fr_Private = raw;
    else
        raw->answer.font.fo_Private = raw;
    return &raw->answer;
}

BOOL MUI_AslRequest(APTR requester, const TagItem *tags)
{
    if (!requester)
        return FALSE;
    Requester *r = owner(requester);
    AslSession &s = r->session;
    apply_tags(&s, tags);
    if (r->type == ASL_FileRequest) {
        // Has to come before show, which filters the files with the parsed form.
        parse_pattern(&s);
        // When the wanted drawer cannot be read, "" is tried and becomes the session's drawer if
        // that works.
        if (!show(&s, s.drawer))
            show(&s, "");
    } else {
        s.families = font_families();
        if (s.fontName.empty() && !s.families.empty())
            s.fontName = s.families.front();
        // Goes through Asl_SetFont even with unchanged values, since that turns size 0 into 8 and
        // builds the sample text.
        Asl_SetFont(&s, s.fontName.c_str(), s.fontSize);
    }
    if (g_scripts.empty()) {
        bool chosen = r->type == ASL_FileRequest
                          ? AslWindow_RunFile(&s, s.title.c_str(), s.drawersOnly, s.doPatterns, s.window)
                          : AslWindow_RunFont(&s, s.title.c_str(), s.window);
        // After a cancel the record keeps its former answer, but the session keeps what was
        // changed in it, and the next request starts from there.
        if (!chosen)
            return FALSE;
    } else {
        ScriptStep step = g_scripts.front();
        // Removed before it runs, so a script that opens another requester does not get itself
        // again.
        g_scripts.pop_front();
        if (!step.script(&s, step.data))
            return FALSE;
    }
    fill_answer(r);
    return TRUE;
}

void MUI_FreeAslRequest(APTR requester)
{
    // Frees the record and its texts together, so nothing read from the answer may be used
    // afterwards.
    if (requester)
        delete owner(requester);
}

void MUI_ScriptAslRequest(AslScript script, APTR data)
{
    if (script)
        g_scripts.push_back({script, data});
}

}  // extern "C"

const std::string &Asl_Drawer(const AslSession *session) { return session->drawer; }
const std::vector<AslEntry> &Asl_Entries(const AslSession *session) { return session->entries; }

BOOL Asl_SetDrawer(AslSession *session, CONST_STRPTR drawer)
{
    if (!drawer)
        return FALSE;
    // A name with a colon stands alone; any other is added to the current drawer. The target is a
    // copy, so drawer may point into the entries that show replaces.
    std::string target = std::strchr(drawer, ':') ? std::string(drawer) : Dos_AddPart(session->drawer, drawer);
    return show(session, target) ? TRUE : FALSE;
}

BOOL Asl_Parent(AslSession *session)
{
    std::string parent = parent_of(session->drawer);
    if (parent == session->drawer)
        return FALSE;
    return show(session, parent) ? TRUE : FALSE;
}

std::vector<std::string> Asl_Volumes(void) { return {"PROGDIR:", "RAM:", "ENVARC:", "S:", "SYS:"}; }

void Asl_SetPattern(AslSession *session, CONST_STRPTR pattern)
{
    session->pattern = pattern && *pattern ? pattern : "#?";
    parse_pattern(session);
    // Lists the same drawer again, so the entries follow the new pattern.
    show(session, session->drawer);
}

BOOL Asl_Choose(AslSession *session, CONST_STRPTR name)
{
    for (const AslEntry &e : session->entries) {
        if (e.name != name)
            continue;
        // Choosing a drawer enters it and replaces the entries, so the loop must not go on after
        // this call.
        if (e.drawer)
            return Asl_SetDrawer(session, name);
        session->file = e.name;
        return TRUE;
    }
    return FALSE;
}

// Sets drawer and file without reading the drawer, so the entries still show the previous one.
void Asl_TypePath(AslSession *session, CONST_STRPTR path)
{
    if (!path)
        return;
    std::string text = path;
    size_t cut = text.find_last_of("/:");
    if (cut == std::string::npos) {
        session->file = text;
        return;
    }
    // A colon belongs to the drawer, a slash does not: "Work:x" splits into "Work:" and "x",
    // "Work:a/b" into "Work:a" and "b".
    std::string drawer = text.substr(0, cut + (text[cut] == ':' ? 1 : 0));
    session->file = text.substr(cut + 1);
    session->drawer = text.find(':') != std::string::npos ? drawer : Dos_AddPart(session->drawer, drawer);
}

const std::vector<std::string> &Asl_Families(const AslSession *session) { return session->families; }

std::vector<ULONG> Asl_Sizes(const AslSession *session)
{
    // Outline faces: any size; these are the ones offered.
    (void)session;
    return {6, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 32};
}

void Asl_SetFont(AslSession *session, CONST_STRPTR family, ULONG size)
{
    session->fontName = family ? family : "";
    session->fontSize = size ? size : 8;
    // Family "Sans" with size 0 gives "Sans 8". Rebuilt on every change, which ends the life of a
    // pointer from Asl_Sample.
    session->sample = session->fontName + " " + std::to_string(session->fontSize);
}

CONST_STRPTR Asl_Sample(const AslSession *session) { return session->sample.c_str(); }

const std::string &Asl_FontName(const AslSession *session) { return session->fontName; }
ULONG Asl_FontSize(const AslSession *session) { return session->fontSize; }
