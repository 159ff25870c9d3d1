#include "Game/Scene/Front/MenuBeatLevel.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::Object;

MenuBeatLevel* MenuBeatLevel::Instance = nullptr;

namespace
{
void Show(VorlaEngine::UI::Text* text, bool shown)
{
    if (Object::op_Implicit(text))
    {
        text->set_enabled(shown);
    }
}

void Show(VorlaEngine::GameObject* object, bool shown)
{
    if (Object::op_Implicit(object))
    {
        object->SetActive(shown);
    }
}
} // namespace

void MenuBeatLevel::Awake()
{
    Instance = this;
}

void MenuBeatLevel::SetText(bool isBeaten, bool isPerfect, bool canPickNext)
{
    Show(TextFinishedGame, false);
    if (ProgressManager::IsLastLevel(LevelLoader::iCampaignLevelIndex) && isBeaten)
    {
        Show(ButtonNext, false);
        Show(TextFinishedGame, true);
        Show(TextBeaten, false);
        Show(TextFail, false);
        // The finished-game text stands where the others do: a perfect text left on would overlap it.
        Show(TextPerfect, false);
        return;
    }
    Show(TextFail, false);
    Show(TextBeaten, false);
    Show(TextPerfect, false);
    Show(ButtonNext, false);
    if (!isBeaten)
    {
        Show(TextFail, true);
        return;
    }
    Show(isPerfect ? TextPerfect : TextBeaten, true);
    if (canPickNext)
    {
        Show(ButtonNext, true);
    }
}

void MenuBeatLevel::SetEnabled(bool enable)
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setEnabled(enable).ToObject()));
}

void MenuBeatLevel::Hide()
{
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(false);
    }
}

Managed::Coroutine MenuBeatLevel::setEnabled(bool enable)
{
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime());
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
                                            .Field<&M::TextPerfect>("TextPerfect")
                                            .Field<&M::TextFinishedGame>("TextFinishedGame")
                                            .Field<&M::TextBeaten>("TextBeaten")
                                            .Field<&M::TextFail>("TextFail")
                                            .Field<&M::ButtonNext>("ButtonNext")
                                            .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&M::SetText>("SetText")
                                            .Method<&M::SetEnabled>("SetEnabled")
                                            .Method<&M::setEnabled>("setEnabled", Managed::kMethodPrivate)
                                            .Method<&M::Hide>("Hide")
                                            .Register();
} // namespace
} // namespace Game::Scene
