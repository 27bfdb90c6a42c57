// Font names to face files. Names map onto three kinds (sans, serif,
// fixed), and each kind onto a DejaVu family, so every page font name gets
// a face of the right look and the layout is the same on every machine.

#include "platform/graphics/FontFace.h"

#include "platform/base/Latin1.h"
#include "platform/graphics/FontFaceCache.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

struct NamedKind {
    const char *name;
    FamilyKind kind;
};

// Names seen in settings and pages; compared without regard to case.
const NamedKind known_names[] = {
    {"topaz", FamilyKind::Mono},        {"courier", FamilyKind::Mono},
    {"courier new", FamilyKind::Mono},  {"monospace", FamilyKind::Mono},
    {"mono", FamilyKind::Mono},         {"fixed", FamilyKind::Mono},
    {"lucida console", FamilyKind::Mono}, {"monaco", FamilyKind::Mono},
    {"consolas", FamilyKind::Mono},     {"andale mono", FamilyKind::Mono},
    {"xen", FamilyKind::Mono},          {"dejavu sans mono", FamilyKind::Mono},
    {"times", FamilyKind::Serif},       {"times new roman", FamilyKind::Serif},
    {"serif", FamilyKind::Serif},       {"georgia", FamilyKind::Serif},
    {"garamond", FamilyKind::Serif},    {"palatino", FamilyKind::Serif},
    {"book antiqua", FamilyKind::Serif}, {"bookman", FamilyKind::Serif},
    {"century schoolbook", FamilyKind::Serif}, {"new century schoolbook", FamilyKind::Serif},
    {"cambria", FamilyKind::Serif},     {"dejavu serif", FamilyKind::Serif},
    {"helvetica", FamilyKind::Sans},    {"arial", FamilyKind::Sans},
    {"verdana", FamilyKind::Sans},      {"tahoma", FamilyKind::Sans},
    {"sans-serif", FamilyKind::Sans},   {"sans", FamilyKind::Sans},
    {"geneva", FamilyKind::Sans},       {"dejavu sans", FamilyKind::Sans},
};

const char *dejavu_family(FamilyKind kind)
{
    switch (kind) {
    case FamilyKind::Serif: return "DejaVu Serif";
    case FamilyKind::Mono: return "DejaVu Sans Mono";
    default: return "DejaVu Sans";
    }
}

const char *generic_family(FamilyKind kind)
{
    switch (kind) {
    case FamilyKind::Serif: return "serif";
    case FamilyKind::Mono: return "monospace";
    default: return "sans-serif";
    }
}

// fontconfig's substitution rules append the generic family a known name
// belongs to; the first generic one in the list decides.
// Whether fontconfig was started (and so must be finished at exit).
bool g_fontconfigUsed = false;

FamilyKind kind_from_fontconfig(const std::string &name)
{
    g_fontconfigUsed = true;
    FamilyKind kind = FamilyKind::Sans;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return kind;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8 *family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        const char *f = reinterpret_cast<const char *>(family);
        if (Stricmp(f, "serif") == 0) { kind = FamilyKind::Serif; break; }
        if (Stricmp(f, "monospace") == 0) { kind = FamilyKind::Mono; break; }
        if (Stricmp(f, "sans-serif") == 0) { kind = FamilyKind::Sans; break; }
    }
    FcPatternDestroy(pattern);
    return kind;
}

bool match(const char *family, bool bold, bool italic, FaceChoice &out)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8 *file = nullptr, *name = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcPatternGetString(found, FC_FAMILY, 0, &name);
        out.file = reinterpret_cast<const char *>(file);
        out.index = index;
        out.family = name ? reinterpret_cast<const char *>(name) : "";
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}

// Page font names come with their blanks removed ("CourierNew" for
// "Courier New"), so names are compared without blanks.
std::string without_blanks(const char *name)
{
    std::string out;
    for (; *name; ++name)
        if (*name != ' ')
            out += *name;
    return out;
}

bool find(FamilyKind kind, bool bold, bool italic, FaceChoice &out)
{
    g_fontconfigUsed = true;
    if (!FcInit())
        return false;
    const char *want = dejavu_family(kind);
    if (match(want, bold, italic, out) && Stricmp(out.family.c_str(), want) == 0)
        return true;
    return match(generic_family(kind), bold, italic, out);
}

struct Remembered {
    bool asked = false;
    bool found = false;
    FaceChoice choice;
};

using RememberedTable = Remembered[3][2][2];  // by kind, bold, italic

// Callers serialise, as for FontFace_Find. Never destroyed: fonts may still
// be opened while objects are destroyed at exit.
RememberedTable &remembered()
{
    static auto *table = new RememberedTable[1];
    return *table;
}

}  // namespace

FamilyKind FontFace_Kind(const std::string &name)
{
    std::string compact = without_blanks(name.c_str());
    for (const NamedKind &k : known_names)
        if (Stricmp(compact.c_str(), without_blanks(k.name).c_str()) == 0)
            return k.kind;
    return kind_from_fontconfig(name);
}

bool FontFace_Find(FamilyKind kind, bool bold, bool italic, FaceChoice &out)
{
    // Every font opened asks for one of these twelve, and the answer does not
    // change while the process runs: fontconfig's substitution and matching
    // cost about a tenth of a blank page's start-up when asked each time.
    Remembered &r = remembered()[static_cast<int>(kind)][bold][italic];
    if (!r.asked) {
        r.asked = true;
        r.found = FontFaceCache_Find(kind, bold, italic, r.choice);
        if (!r.found && (r.found = find(kind, bold, italic, r.choice)))
            FontFaceCache_Store(kind, bold, italic, r.choice);
    }
    if (r.found)
        out = r.choice;
    return r.found;
}

void FontFace_Finish()
{
    if (g_fontconfigUsed)
        FcFini();
}
