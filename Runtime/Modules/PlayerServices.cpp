/*
 * Keeps two service tables, filled through the mutable references returned here, and a pause state
 * that starts as running.
 */
#include "Runtime/Modules/PlayerServices.h"

namespace
{
PlayerEngineServices g_EngineServices;
PlayerLoopServices g_LoopServices;
int g_PauseState = kPlayerRunning;
} // namespace

PlayerEngineServices& GetPlayerEngineServices()
{
    return g_EngineServices;
}

PlayerLoopServices& GetPlayerLoopServices()
{
    return g_LoopServices;
}

int GetPlayerPause()
{
    return g_PauseState;
}

void StorePlayerPause(int state)
{
    g_PauseState = state;
}
