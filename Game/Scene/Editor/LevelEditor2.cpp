#include "Game/Scene/Editor/LevelEditor2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"

namespace Game::Scene
{
LevelEditor2* LevelEditor2::Instance = nullptr;
Game::Level* LevelEditor2::LevelCurrent = nullptr;

void LevelEditor2::Awake()
{
    Instance = this;
}

VorlaEngine::Vector3 LevelEditor2::Snap16(VorlaEngine::Vector3 position)
{
    const auto snap = [](float value)
    {
        const int32_t whole = VorlaEngine::Mathf::RoundToInt(value);
        return float(whole / 16 * 16);
    };
    return VorlaEngine::Vector3(snap(position.x), snap(position.y), 1.0f);
}

namespace
{
using E = LevelEditor2;

const GameStaticsReset s_Reset(
    []
    {
        E::Instance = nullptr;
        E::LevelCurrent = nullptr;
    });

Managed::Class* const s_LevelEditor2 = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "LevelEditor2")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<E*>("Instance", &E::Instance)
                                           .StaticField<Game::Level*>("LevelCurrent", &E::LevelCurrent)
                                           .Field<&E::Container>("Container")
                                           .Field<&E::Canvas>("Canvas")
                                           .Field<&E::ToolbarPanel>("ToolbarPanel")
                                           .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&E::Snap16>("Snap16")
                                           .Register();
} // namespace
} // namespace Game::Scene
