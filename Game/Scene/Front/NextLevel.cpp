/*
 * Leads from a finished level to the next in one call of Init, which needs a campaign and an idle
 * loader but treats the panel and the load screen as optional.
 */
#include "Game/Scene/Front/NextLevel.h"

#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void NextLevel::Init()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    // A second press while the next level builds would start it twice.
    if (!Object::op_Implicit(campaign) || LevelLoader::bLoadingLevel)
    {
        return;
    }
    // A missing panel is no reason to stop; the level still starts.
    if (Object::op_Implicit(MenuBeatLevel::Instance))
    {
        MenuBeatLevel::Instance->Hide();
    }
    // The load screen is switched on before the campaign is asked for the level, so it does not
    // depend on what that call does.
    if (LevelLoader* loader = LevelLoader::Instance;
        Object::op_Implicit(loader) && Object::op_Implicit(loader->LoadScreenCanvas))
    {
        loader->LoadScreenCanvas->set_enabled(true);
    }
    campaign->LoadSPLevelNext();
}

namespace
{
using N = NextLevel;

// Init is registered as virtual under MenuAction.
Managed::Class* const s_NextLevel = Managed::ClassBuilder<N>(kGameImage, "Game.Scene", "NextLevel")
                                        .Parent<MenuAction>()
                                        .VirtualMethod<&N::Init>("Init")
                                        .Register();
} // namespace
} // namespace Game::Scene
