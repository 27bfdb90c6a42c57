#pragma once
// System shared objects opened by file name when first needed rather than
// linked (libssl, libjpeg, libpsl, ...), their functions found by name into
// a table of the caller's. Header only: the image decoder plug-in uses it
// without linking the platform libraries.
//
// Any thread; the caller makes the first load happen once.

#include <dlfcn.h>

#include <string>

// A member of a function table: TABLE_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
// inside the struct declares one pointer of each function's own type.
#define SYSTEMLIBRARY_MEMBER(name) decltype(&::name) name;

// Opens file ("libssl.so.3": the loader's search path) with RTLD_NOW and
// RTLD_LOCAL, or RTLD_GLOBAL with `global` (a library whose own plug-ins
// must find the same copy). NULL with "cannot load FILE: reason" in error.
inline void *SystemLibrary_Open(const char *file, std::string &error, bool global = false)
{
  void *library = dlopen(file, RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
  if (!library) {
    const char *why = dlerror();
    error = std::string("cannot load ") + file + ": " + (why ? why : "unknown error");
  }
  return library;
}

// Finds name in library into out. False when it is missing; error then says
// "FILE lacks NAME" unless it already held a reason (the first one stays).
template <typename Pointer>
bool SystemLibrary_Find(void *library, const char *file, const char *name, Pointer &out, std::string &error)
{
  out = reinterpret_cast<Pointer>(dlsym(library, name));
  if (!out && error.empty()) error = std::string(file) + " lacks " + name;
  return out != nullptr;
}
