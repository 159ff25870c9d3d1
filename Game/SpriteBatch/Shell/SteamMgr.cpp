#include "Game/SpriteBatch/Shell/SteamMgr.h"

#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
namespace
{
SteamMgr s_Instance;
} // namespace

SteamMgr* SteamMgr::Instance = &s_Instance;

void SteamMgr::ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max)
{
    VorlaEngine::Debug::Log(Managed::NewString("SteamMgr: achievement " + std::to_string(texIndex) + " progress " +
                                               std::to_string(current) + " of " + std::to_string(max)));
}
} // namespace Game
