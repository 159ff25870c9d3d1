#include "Runtime/Platform/GameCenter/GameServiceBackend.h"

namespace
{
GameServiceBackend* g_Backend = nullptr;
} // namespace

GameServiceBackend* GetGameServiceBackend()
{
    return g_Backend;
}

void SetGameServiceBackend(GameServiceBackend* backend)
{
    g_Backend = backend;
}
