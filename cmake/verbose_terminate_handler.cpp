// What an optimised program says when an exception escapes, in place of the
// C++ runtime's own handler, which demangles the exception's type and so
// links the whole demangler (about 40 kB of code) into every program. The
// type is printed as the compiler names it (c++filt reads it).

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type) {
        std::fputs("terminate called without an active exception\n", stderr);
        std::abort();
    }
    std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
    try {
        throw;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "  what():  %s\n", error.what());
    } catch (...) {
    }
    std::abort();
}

}  // namespace __gnu_cxx
