/*
 * Reloads LevelLoader::LevelCurrent behind an overlay canvas. The key in Update and the menu
 * action both end in Init, which starts the restart coroutine; that shows the overlay with one
 * random response, loads the level, waits for LevelLoader to finish and hides both again. The
 * overlay's enabled flag doubles as the sign that a restart is under way, which Update reads to
 * ignore further key presses.
 */
#include "Game/Scene/Front/RestartLevel.h"

#include "Game/Scene/Front/Achievement2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// The character code of a lower-case r.
constexpr int32_t kRestartKey = 114;
} // namespace

void RestartLevel::Update()
{
    if (!VorlaEngine::Input::GetKeyDownInt(kRestartKey))
    {
        return;
    }
    const bool paused = Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
    const bool overlay = Object::op_Implicit(RestartCanvas) && RestartCanvas->get_enabled();
    // The loading flag alone would not do: the overlay can outlast the load to fill its minimum
    // time, and a second press then must not start another restart. These checks belong to the
    // key; Init called directly starts at once.
    if (paused || LevelLoader::bLoadingLevel || overlay || LevelLoader::LevelCurrent == nullptr)
    {
        return;
    }
    // Init plays no sound itself, so the click for the key is played here.
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(SceneNames::kClickSound), 1.0f);
    }
    Init();
}

void RestartLevel::Init()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(restart().ToObject()));
}

Managed::Coroutine RestartLevel::restart()
{
    // Taken before the overlay appears, so the loading time counts towards the minimum display
    // time.
    const float started = VorlaEngine::Time::get_time();
    if (Object::op_Implicit(RestartCanvas))
    {
        RestartCanvas->set_enabled(true);
    }
    const int32_t count = PossibleResponses != nullptr ? PossibleResponses->Length() : 0;
    // The upper bound of the integer Range is exclusive: three responses give 0, 1 or 2. With a
    // null or empty array the choice is -1, and the later steps leave the responses alone.
    const int32_t chosen = count > 0 ? VorlaEngine::Random::Range(0, count) : -1;
    // Turns off responses still showing from before, so that just the chosen one is seen.
    for (int32_t i = 0; i < count; ++i)
    {
        VorlaEngine::GameObject* response = (*PossibleResponses)[i];
        if (i != chosen && Object::op_Implicit(response) && response->get_activeInHierarchy())
        {
            response->SetActive(false);
        }
    }
    if (chosen >= 0 && Object::op_Implicit((*PossibleResponses)[chosen]))
    {
        (*PossibleResponses)[chosen]->SetActive(true);
    }
    // Gives the overlay a frame to be drawn before loading starts.
    co_yield nullptr;

    // Set ahead of LoadLevel so that it already holds while the level is being loaded.
    Achievement2::bConfirmRestart = true;
    LevelLoader::LoadLevel(LevelLoader::LevelCurrent);
    while (LevelLoader::bLoadingLevel)
    {
        co_yield nullptr;
    }
    const float shown = VorlaEngine::Time::get_time() - started;
    // Waits only for what is left of the minimum: a load that took 0.3 seconds adds a wait of 0.7,
    // one that took 1.4 adds none.
    if (shown < kMinimumOverlayTime)
    {
        co_yield VorlaEngine::WaitForSeconds::New(kMinimumOverlayTime - shown);
    }
    // Tested again because the object may have been destroyed during the waits above.
    if (chosen >= 0 && Object::op_Implicit((*PossibleResponses)[chosen]))
    {
        (*PossibleResponses)[chosen]->SetActive(false);
    }
    // Comes last, since hiding the overlay also lets the restart key work again.
    if (Object::op_Implicit(RestartCanvas))
    {
        RestartCanvas->set_enabled(false);
    }
}

namespace
{
using R = RestartLevel;

Managed::Class* const s_RestartLevel = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "RestartLevel")
                                           .Parent<MenuAction>()
                                           .Field<&R::RestartCanvas>("RestartCanvas")
                                           .Field<&R::PossibleResponses>("PossibleResponses")
                                           .Method<&R::Update>("Update", Managed::kMethodPrivate)
                                           .VirtualMethod<&R::Init>("Init")
                                           .Method<&R::restart>("restart", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
