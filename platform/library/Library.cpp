/*
 * Keeps one registry of libraries and hands out pointers to the records inside it. OpenLibrary
 * sends a name with a colon or slash to the shared object loader and other names to a lookup among
 * the built-ins; failures of either go through fail, which sets the thread's text and the dos
 * error. Shared objects are known by device and inode, so different paths to one file share a
 * load. CloseLibrary takes back one open and unloads a shared object at zero. The registry lock
 * covers lookups and open counts but is free while an object is being loaded.
 */
#include "platform/library/Library.h"

#include <dlfcn.h>
#include <elf.h>
#include <cstdio>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/library/LibraryPath.h"

namespace {

// Held through unique_ptr, so the address of the library record given to callers stays the same
// while the registry vector grows. library.name points into name, which therefore must not change
// once the entry is set up.
struct Entry {
    Library library{};
    std::string name;
    bool builtin = false;
    // Shared objects only: the load and the file it came from.
    void *handle = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<Entry>> entries;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// One text per thread, so a failure in one thread does not replace the reason another is about to
// read.
thread_local std::string error_text;

bool is_path(CONST_STRPTR name)
{
    return std::strchr(name, ':') != nullptr || std::strchr(name, '/') != nullptr;
}

std::string file_part(const std::string &path)
{
    size_t cut = path.find_last_of("/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Callers hold the registry lock.
Entry *find_by_name(Registry &reg, CONST_STRPTR name)
{
    for (auto &entry : reg.entries) {
        // A loaded object's own name is passed over here: it is opened again by its path, not by
        // its bare name.
        if (entry->builtin && Stricmp(entry->name.c_str(), name) == 0)
            return entry.get();
    }
    return nullptr;
}

// Built-ins have no file and keep device and inode 0, so they are left out of the comparison.
Entry *find_by_file(Registry &reg, dev_t device, ino_t inode)
{
    for (auto &entry : reg.entries) {
        if (!entry->builtin && entry->device == device && entry->inode == inode)
            return entry.get();
    }
    return nullptr;
}

Library *fail(LONG code, std::string text)
{
    error_text = std::move(text);
    LibraryPath_SetError(code);
    return nullptr;
}

// Takes one more open on an entry when its version suffices.
Library *open_entry(Entry *entry, ULONG version, CONST_STRPTR asked)
{
    // A newer library satisfies an older request: version 40 serves requests for 0, 39 and 40 but
    // fails 41, and a failure leaves the open count alone.
    if (entry->library.version < version) {
        return fail(LIBRARY_ERROR_VERSION, std::string(asked) + ": version " +
                                              std::to_string(entry->library.version) + " is older than " +
                                              std::to_string(version));
    }
    entry->library.openCount++;
    return &entry->library;
}

Library *open_builtin(CONST_STRPTR name, ULONG version)
{
    Registry &reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    Entry *entry = find_by_name(reg, name);
    if (!entry)
        return fail(LIBRARY_ERROR_NOT_FOUND, std::string(name) + ": no such library");
    return open_entry(entry, version, name);
}

// dlopen maps a shared object's segments as its headers describe them; a
// truncated or damaged file whose segments reach past its end faults inside
// the loader. Those are refused before dlopen is asked.
bool headers_fit(const std::string &path, uint64_t size)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    Elf64_Ehdr header{};
    // The order of the tests matters: an offset is checked against size before it is subtracted,
    // so the subtraction cannot wrap. In a file of 1000 bytes with e_phoff 64, 936 bytes remain;
    // 16 program headers of 56 bytes take 896 and pass, 17 take 952 and are refused.
    bool ok = std::fread(&header, sizeof header, 1, file) == 1 && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
              header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr) &&
              header.e_phoff <= size && uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) <= size - header.e_phoff &&
              (header.e_shnum == 0 ||
               (header.e_shoff <= size && uint64_t(header.e_shnum) * header.e_shentsize <= size - header.e_shoff));
    // Loadable and dynamic segments have to lie within the file. p_filesz is compared, not
    // p_memsz, because zero-filled data takes memory but no file bytes.
    for (UWORD i = 0; ok && i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        ok = std::fseek(file, long(header.e_phoff + uint64_t(i) * sizeof segment), SEEK_SET) == 0 &&
             std::fread(&segment, sizeof segment, 1, file) == 1 &&
             ((segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) ||
              (segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset));
    }
    std::fclose(file);
    return ok;
}

// Resolves and checks the file, loads it, asks its entry function for a table and builds an entry
// from that. Each exit after a successful dlopen that registers nothing new gives the handle back
// with dlclose.
Library *open_shared(CONST_STRPTR name, ULONG version)
{
    std::string path;
    if (!LibraryPath_Resolve(name, path))
        return fail(LIBRARY_ERROR_NOT_FOUND, std::string(name) + ": path cannot be resolved");
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return fail(LIBRARY_ERROR_NOT_FOUND, std::string(name) + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail(LIBRARY_ERROR_WRONG_TYPE, std::string(name) + ": not a regular file");

    Registry &reg = registry();
    {
        std::lock_guard<std::mutex> guard(reg.lock);
        if (Entry *entry = find_by_file(reg, info.st_dev, info.st_ino))
            return open_entry(entry, version, name);
    }

    if (!headers_fit(path, uint64_t(info.st_size)))
        return fail(LIBRARY_ERROR_NOT_LIBRARY, std::string(name) + ": not a whole shared object");
    // Loaded outside the lock: the object's constructors and its entry may
    // open libraries themselves.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        CONST_STRPTR why = dlerror();
        return fail(LIBRARY_ERROR_NOT_LIBRARY, why ? why : (std::string(name) + ": cannot be loaded"));
    }
    auto init = reinterpret_cast<LibraryInitFunction>(dlsym(handle, LIBRARY_ENTRY_SYMBOL));
    const LibraryTable *table = init ? init() : nullptr;
    // abiVersion is tested before the other fields are read, as their layout is known for this
    // version alone. NULL vectors are accepted when the count is 0.
    if (!table || table->abiVersion != LIBRARY_ABI_VERSION || (table->vectorCount && !table->vectors)) {
        dlclose(handle);
        return fail(LIBRARY_ERROR_NOT_LIBRARY,
                    std::string(name) + (init ? ": refused to start (no usable table from " LIBRARY_ENTRY_SYMBOL ")"
                                              : ": not a library (no " LIBRARY_ENTRY_SYMBOL ")"));
    }

    // The lock was free during the load, so the file has to be looked up a second time before an
    // entry is added.
    std::lock_guard<std::mutex> guard(reg.lock);
    // dlopen counts references, so the dlclose below drops this thread's one and leaves the
    // registered handle loaded.
    if (Entry *entry = find_by_file(reg, info.st_dev, info.st_ino)) {
        // Another thread loaded it meanwhile: share that load.
        dlclose(handle);
        return open_entry(entry, version, name);
    }
    if (table->version < version) {
        UWORD found = table->version;  // the table goes away with the object
        dlclose(handle);
        return fail(LIBRARY_ERROR_VERSION, std::string(name) + ": version " + std::to_string(found) +
                                               " is older than " + std::to_string(version));
    }
    auto entry = std::make_unique<Entry>();
    entry->name = table->name && table->name[0] ? std::string(table->name) : file_part(path);
    entry->handle = handle;
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    entry->library.name = entry->name.c_str();
    entry->library.version = table->version;
    entry->library.revision = table->revision;
    entry->library.openCount = 1;
    entry->library.vectorCount = table->vectorCount;
    entry->library.vectors = table->vectors;
    // Taken before the move, which leaves entry empty.
    Library *result = &entry->library;
    reg.entries.push_back(std::move(entry));
    return result;
}

}  // namespace

extern "C" {

Library *Library_RegisterBuiltin(CONST_STRPTR name, UWORD version, UWORD revision, const LibraryFunction *vectors,
                                 ULONG vectorCount)
{
    if (!name || !name[0] || is_path(name) || (vectorCount && !vectors))
        return nullptr;
    Registry &reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    // Lookup and insertion share one lock, so two threads cannot both register a name.
    if (find_by_name(reg, name))
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->builtin = true;
    entry->library.name = entry->name.c_str();
    entry->library.version = version;
    entry->library.revision = revision;
    entry->library.vectorCount = vectorCount;
    entry->library.vectors = vectors;
    Library *result = &entry->library;
    reg.entries.push_back(std::move(entry));
    return result;
}

Library *OpenLibrary(CONST_STRPTR name, ULONG version)
{
    error_text.clear();
    if (!name || !name[0])
        return fail(LIBRARY_ERROR_NOT_FOUND, "no library name");
    return is_path(name) ? open_shared(name, version) : open_builtin(name, version);
}

void CloseLibrary(Library *library)
{
    if (!library)
        return;
    // Carried out of the locked block: dlclose can run the object's destructors, which may call
    // back into this registry, and the mutex is not recursive.
    void *unload = nullptr;
    {
        Registry &reg = registry();
        std::lock_guard<std::mutex> guard(reg.lock);
        for (auto it = reg.entries.begin(); it != reg.entries.end(); ++it) {
            Entry *entry = it->get();
            if (&entry->library != library)
                continue;
            if (entry->library.openCount > 0)
                entry->library.openCount--;
            if (!entry->builtin && entry->library.openCount == 0) {
                unload = entry->handle;
                reg.entries.erase(it);
            }
            break;
        }
    }
    if (unload)
        dlclose(unload);
}

LibraryFunction Library_Vector(const Library *library, LONG offset)
{
    if (!library || offset > LIBRARY_FIRST_VECTOR)
        return nullptr;
    // Widened first, because negating the lowest LONG would overflow in its own type.
    int64_t distance = -static_cast<int64_t>(offset);
    if (distance % LIBRARY_VECTOR_STEP != 0)
        return nullptr;
    // Offset -30 gives 30 / 6 - 5 = 0 and -42 gives slot 2. The first test keeps the distance at
    // 30 or more, so the subtraction does not go below 0.
    uint64_t slot = static_cast<uint64_t>(distance / LIBRARY_VECTOR_STEP - 5);
    if (slot >= library->vectorCount || !library->vectors)
        return nullptr;
    return library->vectors[slot];
}

CONST_STRPTR Library_ErrorText(void)
{
    return error_text.c_str();
}

}  // extern "C"
