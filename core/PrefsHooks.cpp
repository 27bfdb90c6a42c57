// The settings code's calls into modules built apart from it.

#include "core/PrefsHooks.h"

namespace {

PrefsHooks hooks = {};

} // namespace

void Prefs_SetHooks(const PrefsHooks *replacement)
{
    hooks = replacement ? *replacement : PrefsHooks{};
}

const PrefsHooks &Prefs_Hooks()
{
    return hooks;
}
