#include "Game/Scene/Front/MenuBeatLevel.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
MenuBeatLevel* MenuBeatLevel::Instance = nullptr;

void MenuBeatLevel::Awake()
{
    Instance = this;
}

void MenuBeatLevel::SetText(bool isBeaten, bool /*isPerfect*/, bool canPickNext)
{
    if (VorlaEngine::Object::op_Implicit(ButtonNext))
    {
        ButtonNext->SetActive(isBeaten && canPickNext);
    }
}

void MenuBeatLevel::SetEnabled(bool enable)
{
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(enable);
    }
}

namespace
{
using M = MenuBeatLevel;

const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

Managed::Class* const s_MenuBeatLevel = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MenuBeatLevel")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<M*>("Instance", &M::Instance)
                                            .Field<&M::ButtonNext>("ButtonNext")
                                            .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&M::SetText>("SetText")
                                            .Method<&M::SetEnabled>("SetEnabled")
                                            .Register();
} // namespace
} // namespace Game::Scene
