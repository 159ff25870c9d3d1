#include "Game/Scene/Front/PauseIngame.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
PauseIngame* PauseIngame::Instance = nullptr;

void PauseIngame::Awake()
{
    Instance = this;
}

void PauseIngame::ManualPause()
{
    IsPaused = !IsPaused;
}

void PauseIngame::SetEnabled(bool enable)
{
    set_enabled(enable);
    if (VorlaEngine::Object::op_Implicit(PauseButton))
    {
        PauseButton->SetActive(enable);
    }
}

void PauseIngame::Click()
{
    ManualPause();
}

namespace
{
using P = PauseIngame;

const GameStaticsReset s_Reset([] { P::Instance = nullptr; });

Managed::Class* const s_PauseIngame = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PauseIngame")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .StaticField<P*>("Instance", &P::Instance)
                                          .Field<&P::IsPaused>("IsPaused")
                                          .Field<&P::PauseButton>("PauseButton")
                                          .Field<&P::OuterTrajectoryButton>("OuterTrajectoryButton")
                                          .Field<&P::OuterInvertButton>("OuterInvertButton")
                                          .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                          .Method<&P::ManualPause>("ManualPause")
                                          .Method<&P::SetEnabled>("SetEnabled")
                                          .Method<&P::Click>("Click")
                                          .Register();
} // namespace
} // namespace Game::Scene
