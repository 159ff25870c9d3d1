#include "Game/Scene/Camera/CamShake2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
CamShake2* CamShake2::Instance = nullptr;

void CamShake2::Awake()
{
    Instance = this;
}

namespace
{
using C = CamShake2;

const GameStaticsReset s_Reset([] { C::Instance = nullptr; });

Managed::Class* const s_CamShake2 = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CamShake2")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<C*>("Instance", &C::Instance)
                                        .Field<&C::CurrentOffset>("CurrentOffset")
                                        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                        .Register();
} // namespace
} // namespace Game::Scene
