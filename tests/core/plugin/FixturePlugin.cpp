// Page plug-ins for the plug-in host's tests, one source built in several
// kinds (FIXTURE_KIND):
//   1 "alpha": API 2 with hooks and the native table tag; types
//     application/x-shared and application/x-alpha; prefix "dual:" whose
//     open always fails; extensions "tpl  FOO".
//   2 "beta": API 2 without hooks; types application/x-shared and
//     application/x-beta; prefix "dual:" delivering 5 bytes with a zero
//     inside, its length reported.
//   3 "gamma": API 1; type application/x-gamma; prefix "gamma:" delivering
//     a text without a reported length; extension "gam".
//   4 "empty": a library without any entry.
// Every call is appended as "<kind name> <event>" to the file named by
// TREVANE_FIXTURE_LOG, so the order survives the unloading. getclass
// answers the address of a marker of its own (never used as a class).

#include <cstdio>
#include <cstdlib>

#include "include/PluginCallbacks.h"
#include "platform/base/TagItem.h"
#include "platform/library/Library.h"

namespace {

#if FIXTURE_KIND == 1
const char *const NAME = "alpha";
#elif FIXTURE_KIND == 2
const char *const NAME = "beta";
#elif FIXTURE_KIND == 3
const char *const NAME = "gamma";
#else
const char *const NAME = "empty";
#endif

char g_marker;
const char g_betaData[] = {'b', 'e', 0, 't', 'a'};

void note(const char *event, const char *detail = "")
{
    const char *path = std::getenv("TREVANE_FIXTURE_LOG");
    if (!path)
        return;
    if (FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %s%s\n", NAME, event, detail);
        std::fclose(file);
    }
}

const TagItem g_query[] = {
#if FIXTURE_KIND == 1
    {PLUGINTAG_APIVERSION, 2},
    {PLUGINTAG_HOOKS, 1},
    {PLUGINTAG_NATIVETABLE, 1},
    {PLUGINTAG_MIMETYPE, IPTR("application/x-shared")},
    {PLUGINTAG_MIMETYPE, IPTR("application/x-alpha")},
    {PLUGINTAG_URLPREFIX, IPTR("dual:")},
    {PLUGINTAG_EXTENSIONS, IPTR("tpl  FOO")},
#elif FIXTURE_KIND == 2
    {PLUGINTAG_APIVERSION, 2},
    {PLUGINTAG_MIMETYPE, IPTR("application/x-shared")},
    {PLUGINTAG_MIMETYPE, IPTR("application/x-beta")},
    {PLUGINTAG_URLPREFIX, IPTR("dual:")},
    {PLUGINTAG_REPORTSLENGTH, 1},
    {PLUGINTAG_NAME, IPTR("Beta one")},
    {PLUGINTAG_NAME, IPTR("Beta two")},
    {PLUGINTAG_INFO, IPTR("The second fixture")},
#else
    {PLUGINTAG_MIMETYPE, IPTR("application/x-gamma")},
    {PLUGINTAG_URLPREFIX, IPTR("gamma:")},
    {PLUGINTAG_EXTENSIONS, IPTR("gam")},
#endif
    {TAG_DONE, 0},
};

extern "C" const TagItem *fixture_query() { return g_query; }

extern "C" void *fixture_open(const char *url)
{
    note("open ", url);
#if FIXTURE_KIND == 1
    return nullptr;
#elif FIXTURE_KIND == 2
    return const_cast<char *>(g_betaData);
#else
    return const_cast<char *>("gamma document");
#endif
}

extern "C" const void *fixture_data(void *handle) { return handle; }
extern "C" LONG fixture_length(void *) { return FIXTURE_KIND == 2 ? LONG(sizeof g_betaData) : -1; }
extern "C" void fixture_close(void *) { note("close"); }

extern "C" void *fixture_class(const char *typeOrExtension)
{
    note("getclass ", typeOrExtension ? typeOrExtension : "(null)");
    return &g_marker;
}

extern "C" void fixture_callbacks(const PluginCallbacks *table, ULONG size)
{
    char detail[64];
    std::snprintf(detail, sizeof detail, "%p %lu %lu", static_cast<const void *>(table),
                  static_cast<unsigned long>(table ? table->pc_Version : 0), static_cast<unsigned long>(size));
    note("table ", detail);
}

extern "C" void fixture_cleanup() { note("cleanup"); }
extern "C" void fixture_start() { note("start"); }

extern "C" void fixture_hook(ULONG code, PluginDisplayInfo *display)
{
    char detail[64];
    std::snprintf(detail, sizeof detail, "%lx %s", static_cast<unsigned long>(code),
                  display && display->pdi_Name ? display->pdi_Name : "(none)");
    note("hook ", detail);
}

extern "C" const void *fixture_marker() { return &g_marker; }

void unused() {}

template <typename F>
LibraryFunction entry(F function)
{
    return reinterpret_cast<LibraryFunction>(function);
}

const LibraryFunction g_vectors[] = {
    entry(fixture_query),     entry(fixture_open),    entry(fixture_data),    unused,
    entry(fixture_close),     entry(fixture_class),   entry(fixture_callbacks), entry(fixture_cleanup),
    entry(fixture_start),     entry(fixture_hook),    unused,                 entry(fixture_length),
    entry(fixture_marker),  // -102: the marker getclass answers
};

const LibraryTable g_table = {LIBRARY_ABI_VERSION, NAME, 1, 0,
                              FIXTURE_KIND == 4 ? 0 : ULONG(sizeof g_vectors / sizeof g_vectors[0]), g_vectors};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LibraryTable *TrevaneLibrary_Init(void)
{
    return &g_table;
}
