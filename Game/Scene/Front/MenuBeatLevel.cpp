/*
 * Fills the end-of-level panel from the win and perfect flags, then turns its canvas on or off a
 * little later through a coroutine. SetText decides which texts and buttons show. The coroutine
 * started by SetEnabled places the quit buttons by what is showing at that moment, so the result
 * has to be filled in before the wait ends. Unset texts and buttons are skipped, so a scene may
 * leave out parts of the panel. Awake publishes the panel through the static Instance.
 */
#include "Game/Scene/Front/MenuBeatLevel.h"

#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Text.h"

#include <string>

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

// The rules of the level in play, when it has single-player ones.
RulesSP* LevelRules()
{
    // The rules are looked up on each call, because the container's content belongs to the level
    // in play. The result is null without a loader, a container or a RulesSP among its children,
    // and the score line then stays hidden.
    LevelLoader* loader = LevelLoader::Instance;
    if (!Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return nullptr;
    }
    RulesSP* rules = loader->LevelContainer->GetComponentInChildren<RulesSP>();
    return Object::op_Implicit(rules) ? rules : nullptr;
}

void SetShown(VorlaEngine::UI::Text* text, const std::string& shown)
{
    if (Object::op_Implicit(text))
    {
        // An empty string both clears the text and turns it off, so callers hide a line by passing
        // nothing.
        text->set_text(Managed::NewString(shown));
        text->set_enabled(!shown.empty());
    }
}

void PlaceAt(VorlaEngine::GameObject* button, float x)
{
    if (!Object::op_Implicit(button))
    {
        return;
    }
    // The cast is unchecked: `button` must be a UI object, whose transform is a RectTransform.
    // Only x changes; the height set in the scene is kept.
    auto* rect = static_cast<VorlaEngine::RectTransform*>(button->get_transform());
    VorlaEngine::Vector2 at = rect->get_anchoredPosition();
    at.x = x;
    rect->set_anchoredPosition(at);
}

// Asks for the state in the hierarchy, so a button that is active itself but sits under an
// inactive parent does not count as shown.
bool ShownButton(VorlaEngine::GameObject* button)
{
    return Object::op_Implicit(button) && button->get_activeInHierarchy();
}
} // namespace

void MenuBeatLevel::Awake()
{
    Instance = this;
}

void MenuBeatLevel::SetText(bool isBeaten, bool isPerfect, bool canPickNext)
{
    Show(ButtonRetry, !isBeaten);
    RulesSP* rules = LevelRules();
    SetShown(TextScore, rules != nullptr ? FrontNames::kSavedCountText + std::to_string(rules->CrittersSaved) +
                                               FrontNames::kSavedCountOf + std::to_string(rules->SaveableCritters)
                                         : std::string());
    // The first level is always perfect, and a level outside the campaign stores no result.
    SetShown(TextPerfectHint, isBeaten && !isPerfect && LevelLoader::iCampaignLevelIndex > 0
                                  ? std::string(FrontNames::kPerfectHintText)
                                  : std::string());
    Show(TextFinishedGame, false);
    // The last level won has no next one: this branch returns early, and `canPickNext` is not
    // looked at.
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
    // The panel keeps its state from the previous result, so all of these go off before the ones
    // that apply are turned on.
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
    // Waits for as long as the last frame took, so the canvas changes on a later frame than the
    // call.
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime());
    if (enable)
    {
        // Placed before the canvas comes on, so the quit buttons are not seen jumping from their
        // old places.
        PlaceButtons();
    }
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(enable);
    }
}

void MenuBeatLevel::PlaceButtons()
{
    QuitLevel* quit = GetComponent<QuitLevel>();
    if (!Object::op_Implicit(quit))
    {
        return;
    }
    // With neither Next nor Retry shown x is 0; otherwise it is -150, left of the middle. Both
    // quit buttons get the same x.
    const bool alone = !ShownButton(ButtonNext) && !ShownButton(ButtonRetry);
    const float x = alone ? 0.0f : -kButtonSpacing;
    PlaceAt(quit->ButtonNormal, x);
    PlaceAt(quit->ButtonEndGame, x);
}

namespace
{
using M = MenuBeatLevel;

const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

// SetEnabled and setEnabled are two separate entries that differ only in case: the first starts
// the coroutine, the second is the coroutine itself.
Managed::Class* const s_MenuBeatLevel = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MenuBeatLevel")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<M*>("Instance", &M::Instance)
                                            .Field<&M::TextPerfect>("TextPerfect")
                                            .Field<&M::TextFinishedGame>("TextFinishedGame")
                                            .Field<&M::TextBeaten>("TextBeaten")
                                            .Field<&M::TextFail>("TextFail")
                                            .Field<&M::ButtonNext>("ButtonNext")
                                            .Field<&M::ButtonRetry>("ButtonRetry")
                                            .Field<&M::TextScore>("TextScore")
                                            .Field<&M::TextPerfectHint>("TextPerfectHint")
                                            .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&M::SetText>("SetText")
                                            .Method<&M::SetEnabled>("SetEnabled")
                                            .Method<&M::setEnabled>("setEnabled", Managed::kMethodPrivate)
                                            .Method<&M::Hide>("Hide")
                                            .Method<&M::PlaceButtons>("PlaceButtons")
                                            .Register();
} // namespace
} // namespace Game::Scene
