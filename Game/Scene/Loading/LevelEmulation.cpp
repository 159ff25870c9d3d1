/*
 * Copies the colours set on the component into a new shared list at wake-up and publishes the
 * component as Instance. The copy keeps positions, so a colour's index in the array is its index
 * in the list.
 */
#include "Game/Scene/Loading/LevelEmulation.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"

namespace Game::Scene
{
LevelEmulation* LevelEmulation::Instance = nullptr;

void LevelEmulation::Awake()
{
    // Set before the check below, so Instance points here even when Colors is missing and the
    // error is raised.
    Instance = this;
    if (Colors == nullptr)
    {
        Managed::RaiseNullReference();
    }
    auto* list = Managed::NewList<VorlaEngine::Color>();
    // Three colours give entries 0 to 2; an empty array gives an empty list, not null.
    for (int32_t i = 0; i < Colors->Length(); ++i)
    {
        list->Add((*Colors)[i]);
    }
    // Assigned only once the list is complete. If Colors is null, the previous list stays in
    // place.
    Game::MKIngame::ColorList = list;
}

namespace
{
using E = LevelEmulation;

const GameStaticsReset s_Reset([] { E::Instance = nullptr; });

Managed::Class* const s_LevelEmulation = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "LevelEmulation")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&E::Colors>("Colors")
                                             .StaticField<E*>("Instance", &E::Instance)
                                             .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                             .Method<&E::Update>("Update", Managed::kMethodPrivate)
                                             .Register();
} // namespace
} // namespace Game::Scene
