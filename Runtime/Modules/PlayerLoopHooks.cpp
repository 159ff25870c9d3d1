/*
 * Holds the hook table, constant-initialised so it precedes every dynamic initialiser.
 */
#include "Runtime/Modules/PlayerLoopHooks.h"

namespace
{
constinit PlayerLoopHooks g_PlayerLoopHooks;
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return g_PlayerLoopHooks;
}
