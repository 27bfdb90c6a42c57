// Window boxes by identifier in a small text file under ENVARC:.

#include "platform/mui/WindowGeometry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/dos/File.h"
#include "platform/dos/Lock.h"

namespace {

constexpr CONST_STRPTR kDrawer = "ENVARC:MUI";

bool usable_base(CONST_STRPTR base)
{
    if (!base || !*base)
        return false;
    for (CONST_STRPTR p = base; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok)
            return false;
    }
    return std::string(base) != "." && std::string(base) != "..";
}

std::string file_of(CONST_STRPTR base) { return std::string(kDrawer) + "/" + base + ".windows"; }

// Every box of the file; lines that do not parse are dropped.
std::map<ULONG, MUI_WindowBox> read_boxes(const std::string &path)
{
    std::map<ULONG, MUI_WindowBox> boxes;
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    if (!file)
        return boxes;
    char line[128];
    // Bounded: a file of ours holds one line a window.
    for (int count = 0; count < 4096 && FGets(file, line, sizeof line); ++count) {
        unsigned long id = 0;
        long left, top, width, height;
        if (std::sscanf(line, "%lx %ld %ld %ld %ld", &id, &left, &top, &width, &height) == 5 && width > 0 &&
            height > 0)
            boxes[static_cast<ULONG>(id)] = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(width),
                                             static_cast<LONG>(height)};
    }
    Close(file);
    return boxes;
}

}  // namespace

extern "C" {

BOOL MUI_LoadWindowBox(CONST_STRPTR base, ULONG id, MUI_WindowBox *box)
{
    if (!usable_base(base) || !id || !box)
        return FALSE;
    auto boxes = read_boxes(file_of(base));
    auto found = boxes.find(id);
    if (found == boxes.end())
        return FALSE;
    *box = found->second;
    return TRUE;
}

BOOL MUI_SaveWindowBox(CONST_STRPTR base, ULONG id, const MUI_WindowBox *box)
{
    if (!usable_base(base) || !id || !box)
        return FALSE;
    if (BPTR drawer = Lock(kDrawer, SHARED_LOCK))
        UnLock(drawer);
    else if (BPTR made = CreateDir(kDrawer))
        UnLock(made);
    std::string path = file_of(base);
    auto boxes = read_boxes(path);
    boxes[id] = *box;
    // A whole new file, then put in the old one's place: a crash never
    // leaves half a file.
    std::string temporary = path + ".new";
    // A left-over file would keep its own mode; the new one is private.
    DeleteFile(temporary.c_str());
    BPTR file = Dos_OpenWithPermissions(temporary.c_str(), MODE_NEWFILE, 0600);
    if (!file)
        return FALSE;
    bool ok = true;
    for (const auto &[key, value] : boxes) {
        char line[96];
        int length = std::snprintf(line, sizeof line, "%08lx %ld %ld %ld %ld\n", static_cast<unsigned long>(key),
                                   static_cast<long>(value.left), static_cast<long>(value.top),
                                   static_cast<long>(value.width), static_cast<long>(value.height));
        ok = ok && Write(file, line, length) == length;
    }
    ok = Close(file) && ok;
    if (!ok) {
        DeleteFile(temporary.c_str());
        return FALSE;
    }
    return Dos_ReplaceFile(temporary.c_str(), path.c_str(), (path + ".bak").c_str(), FALSE);
}

}  // extern "C"
