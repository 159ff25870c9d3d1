#include "Game/SpriteBatch/Shell/SteamMgr.h"

namespace Game
{
namespace
{
SteamMgr s_Instance;
} // namespace

SteamMgr* SteamMgr::Instance = &s_Instance;
} // namespace Game
