#include "Game/Scene/Play/LightSource2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
LightSource2* LightSource2::Active = nullptr;

void LightSource2::Awake()
{
    if (!VorlaEngine::Object::op_Implicit(Active))
    {
        Active = this;
    }
}

namespace
{
const GameStaticsReset s_Reset([] { LightSource2::Active = nullptr; });

Managed::Class* const s_LightSource2 = Managed::ClassBuilder<LightSource2>(kGameImage, "Game.Scene", "LightSource2")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<LightSource2*>("Active", &LightSource2::Active)
                                           .Method<&LightSource2::Awake>("Awake", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
