#include "Game/SpriteBatch/Shell/XNAGame.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

namespace Game
{
bool XNAGame::get_IsMobile()
{
    return VorlaEngine::PlayerPrefs::GetInt(Managed::InternString(kIsMobileKey), 1) != 0;
}

namespace
{
Managed::Class* const s_XNAGame = Managed::ClassBuilder<XNAGame>(kGameImage, "Game", "XNAGame")
                                      .StaticClass()
                                      .Method<&XNAGame::get_IsMobile>("get_IsMobile")
                                      .Register();
} // namespace
} // namespace Game
