#include "Game/Scene/Front/LevelScreenSP.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
LevelScreenSP* LevelScreenSP::Instance = nullptr;

void LevelScreenSP::Awake()
{
    Instance = this;
}

void LevelScreenSP::SetStage(int32_t stage)
{
    CurrentStage = stage;
}

namespace
{
using L = LevelScreenSP;

const GameStaticsReset s_Reset([] { L::Instance = nullptr; });

Managed::Class* const s_LevelScreenSP = Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelScreenSP")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<L*>("Instance", &L::Instance)
                                            .Field<&L::CurrentStage>("CurrentStage")
                                            .Method<&L::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&L::SetStage>("SetStage")
                                            .Register();
} // namespace
} // namespace Game::Scene
