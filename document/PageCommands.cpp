/*
 * Copies the hook table, so the caller's may go; NULL clears every hook.
 */
#include "document/PageCommands.h"

namespace {

PageCommandHooks g_hooks{};

}  // namespace

void PageCommands_SetHooks(const PageCommandHooks *hooks) { g_hooks = hooks ? *hooks : PageCommandHooks{}; }

const PageCommandHooks *PageCommands_GetHooks() { return &g_hooks; }
