#include "Game/Scene/Play/Prediction.h"

#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
Prediction* Prediction::Instance = nullptr;

void Prediction::Awake()
{
    Instance = this;
}

namespace
{
using P = Prediction;

const GameStaticsReset s_Reset([] { P::Instance = nullptr; });

Managed::Class* const s_Prediction = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "Prediction")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .StaticField<P*>("Instance", &P::Instance)
                                         .Field<&P::DoomedCritter>("DoomedCritter")
                                         .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game::Scene
