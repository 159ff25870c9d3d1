/*
 * Takes a level from a text asset or a ready record to a playable scene, spread over coroutines so
 * that frames pass in between. loadDropIn and loadTextAsset wait for transitions, read the records
 * and hand the result to LoadLevel, which starts loadLevel unless a load is already running.
 * loadLevel clears the old container, calls BuildLevel, pauses the game, waits for
 * ConsolidateLSOColliders and then restores the pause. The coroutines share static flags:
 * bLoadingLevel bars a second load, and bConsolidating with s_ConsolidationFailed reports the
 * collider step back. Errors end in FailToLoad, by way of AbandonLoad once a load has begun.
 */
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelRecords.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/EdgeConsolidator.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <exception>
#include <string>

// The load itself, as the front end drives it: waiting for the transitions, the pause around the
// build, the failure path and its dialog, the collider consolidation; and which scene an object
// belongs to, which the editor decides.
namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;

namespace
{
// Set by a consolidation that raised; the load that started it fails.
bool s_ConsolidationFailed = false;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// A null name becomes empty text, so log and dialog lines can append it without a check.
std::string NameOf(Managed::String* name)
{
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}

// The message of an error raised by a load step, for the log.
std::string CurrentErrorText()
{
    // The bare throw raises the error being handled again so that its type can be sorted out here.
    // It needs an active handler: called outside a catch block, it would end the program.
    try
    {
        throw;
    }
    catch (const Managed::ManagedException& error)
    {
        return Managed::GetExceptionMessage(error.GetObject());
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

// The pause as it was before a load paused the game, put back.
void RestorePause(bool pausedBefore)
{
    PauseIngame* pause = PauseIngame::Instance;
    // ManualPause serves both directions, pausing and resuming, so it is called just when the
    // present state differs from the wanted one. Calling it regardless would flip a state that was
    // already right.
    if (Object::op_Implicit(pause) && pause->IsPaused != pausedBefore)
    {
        pause->ManualPause();
    }
}

// A load that cannot go on: its half-built level goes, nothing is current, the pause is as before.
void AbandonLoad(Game::Level* level, bool pausedBefore)
{
    LevelLoader* loader = LevelLoader::Instance;
    if (Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer))
    {
        // BuildLevel stores the container in the loader as soon as it exists, so even a build that
        // stopped early can be removed from here.
        Object::Destroy(loader->LevelContainer->get_gameObject());
        loader->LevelContainer = nullptr;
    }
    LevelLoader::s_Building = false;
    LevelLoader::LevelCurrent = nullptr;
    // Both flags have to drop: loadLevel waits for as long as bConsolidating is set, and LoadLevel
    // turns requests away while bLoadingLevel is set, so a leftover value would block later loads.
    LevelLoader::bConsolidating = false;
    LevelLoader::bLoadingLevel = false;
    RestorePause(pausedBefore);
    LevelLoader::FailToLoad(level != nullptr ? level->Name : nullptr);
}

// The level of a text, read with the checked reader; null with the failure reported under `name`.
Game::Level* ReadLevel(VorlaEngine::TextAsset* asset, Managed::String* name)
{
    std::string text;
    std::string error;
    try
    {
        text = Managed::ToUtf8(asset->get_text());
        Game::Level* level = ReadLevelRecords(text);
        // A record without an object list counts as a failed read, so callers receive either a
        // level with a list or null.
        if (level != nullptr && level->ListAllObjects == nullptr)
        {
            error = "the level has no object list";
            level = nullptr;
        }
        if (level != nullptr)
        {
            return level;
        }
    }
    catch (...)
    {
        error = CurrentErrorText();
    }
    // The reader can also return null without raising. Then there is no error text to log, and the
    // failure is reported through FailToLoad alone.
    if (!error.empty())
    {
        Log(SceneNames::kLoadErrorLog + error);
    }
    LevelLoader::FailToLoad(name);
    return nullptr;
}
} // namespace

Managed::Coroutine LevelLoader::loadDropIn()
{
    // The delay is twice the last frame's delta, about 0.033 s at 60 frames a second.
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime() * 2.0f);
    if (!Object::op_Implicit(DropInLevel))
    {
        FailToLoad(Managed::NewString(SceneNames::kMissingLevel));
        co_return;
    }
    // Reading starts after both kinds of transition have ended; loadLevel itself waits for
    // MenuTransition but not for CamTransition.
    while (MenuTransition::IsTransitioning || CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    // On null nothing more is needed here, because ReadLevel has already shown and logged the
    // failure.
    if (Game::Level* level = ReadLevel(DropInLevel, DropInLevel->get_name()))
    {
        LoadLevel(level);
    }
}

Managed::Coroutine LevelLoader::loadTextAsset(VorlaEngine::TextAsset* ta)
{
    // Tested before the wait, so a missing asset is reported at once under the stock missing-level
    // name, there being no asset to take a name from.
    if (!Object::op_Implicit(ta))
    {
        FailToLoad(Managed::NewString(SceneNames::kMissingLevel));
        co_return;
    }
    while (MenuTransition::IsTransitioning || CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    if (Game::Level* level = ReadLevel(ta, ta->get_name()))
    {
        LoadLevel(level);
    }
}

void LevelLoader::LoadLevel(Game::Level* level)
{
    // A request made during a load is dropped with a log line, not queued. The flag is raised
    // inside loadLevel and lowered at its end or by AbandonLoad.
    if (bLoadingLevel)
    {
        Log(SceneNames::kLoadRefusedLog + (level != nullptr ? NameOf(level->Name) : std::string()));
        return;
    }
    // The coroutine runs on the loader instance, so without one there is nothing to start it on.
    if (!Object::op_Implicit(Instance))
    {
        Managed::RaiseNullReference();
    }
    Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadLevel(level).ToObject()));
}

Managed::Coroutine LevelLoader::loadLevel(Game::Level* level)
{
    bLoadingLevel = true;
    LevelCurrent = level;
    // The pause as the player has it until the load pauses the game itself: a failure before then
    // leaves it alone.
    const auto pausedNow = []
    {
        return Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
    };
    // LoadLevel also takes records that did not pass through ReadLevel, so the list is checked
    // again. A null level reaches AbandonLoad too, which then reports an empty name.
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        if (level != nullptr)
        {
            Log(std::string(SceneNames::kLoadErrorLog) + "the level has no object list");
        }
        AbandonLoad(level, pausedNow());
        co_return;
    }
    while (MenuTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    // Taken once the menu transition is over, so the minimum load screen time below does not count
    // the wait for it.
    const float stamp = VorlaEngine::Time::get_time();
    co_yield nullptr;

    if (Object::op_Implicit(Instance) && Object::op_Implicit(Instance->LevelContainer))
    {
        // The old container is destroyed a frame before BuildLevel makes the new one, so the two
        // levels are not swapped within one step.
        Object::Destroy(Instance->LevelContainer->get_gameObject());
    }
    co_yield nullptr;

    bool failed = false;
    bool loadScreen = false;
    // BuildLevel raises for a missing singleton or prefab. Catching that here keeps the error from
    // ending the coroutine with bLoadingLevel still set, which would refuse every later load.
    try
    {
        BuildLevel(level);
        // Can be read after the build because BuildLevel switches off the other canvases but
        // leaves LoadScreenCanvas as it was.
        loadScreen = Object::op_Implicit(Instance->LoadScreenCanvas) && Instance->LoadScreenCanvas->get_enabled();
        // Checked inside the try because ManualPause is called on this instance further down; a
        // missing one becomes an ordinary load failure.
        if (!Object::op_Implicit(PauseIngame::Instance))
        {
            Managed::RaiseNullReference();
        }
    }
    catch (...)
    {
        Log(SceneNames::kLoadErrorLog + CurrentErrorText());
        failed = true;
    }
    if (failed)
    {
        // The load has not touched the pause yet, so the current state is passed as the one to
        // keep.
        AbandonLoad(level, pausedNow());
        co_return;
    }
    // A game paused before the load stays paused; one that was not is paused while the load ends, and
    // the end of the load puts back the state from here.
    const bool pausedBefore = pausedNow();
    if (!pausedBefore)
    {
        PauseIngame::Instance->ManualPause();
    }

    if (loadScreen)
    {
        co_yield nullptr;
    }
    // Set before the coroutine starts, so the wait below holds even if the coroutine has not run
    // its first line. The failure flag is cleared here because ConsolidateLSOColliders sets it but
    // does not reset it.
    bConsolidating = true;
    s_ConsolidationFailed = false;
    Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(ConsolidateLSOColliders().ToObject()));
    while (bConsolidating)
    {
        co_yield nullptr;
    }
    if (s_ConsolidationFailed)
    {
        AbandonLoad(level, pausedBefore);
        co_return;
    }
    if (loadScreen)
    {
        const float now = VorlaEngine::Time::get_time();
        // Tops the load up to the minimum display time. With stamp 10.0, a minimum of 2.0 and now
        // 11.5, 1.5 s have passed and the wait is 10.0 + 2.0 - 11.5 = 0.5 s.
        if (now - stamp < Instance->MinimumLoadScreenTime)
        {
            co_yield VorlaEngine::WaitForSeconds::New(stamp + Instance->MinimumLoadScreenTime - now);
        }
        // CamTransition is what carries the load screen away. Without it the load is abandoned,
        // and FailToLoad switches that canvas off.
        if (!Object::op_Implicit(CamTransition::Instance))
        {
            AbandonLoad(level, pausedBefore);
            co_return;
        }
        CamTransition::Instance->Fling(Instance->LoadScreenCanvas);
        while (CamTransition::IsTransitioning)
        {
            co_yield nullptr;
        }
    }

    // The pause goes back before the timed wait and before the in-game canvas is enabled.
    RestorePause(pausedBefore);
    co_yield VorlaEngine::WaitForSeconds::New(0.1f);

    if (Object::op_Implicit(CamMobile::Instance) && Object::op_Implicit(CamMobile::Instance->Camera))
    {
        CamMobile::Instance->Camera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);
    }
    if (Object::op_Implicit(Instance->UI_Ingame))
    {
        Instance->UI_Ingame->set_enabled(true);
    }
    // Lowered last, so requests are refused until the camera and the in-game canvas are ready.
    // LevelCurrent stays set, which CheckState relies on.
    bLoadingLevel = false;
}

void LevelLoader::FailToLoad(Managed::String* levelname)
{
    const std::string name = NameOf(levelname);
    // Without a loader the canvas changes are skipped, but the dialog and the error line below
    // still report the failure.
    if (LevelLoader* loader = Instance; Object::op_Implicit(loader))
    {
        if (Object::op_Implicit(loader->LoadScreenCanvas))
        {
            loader->LoadScreenCanvas->set_enabled(false);
        }
        if (Object::op_Implicit(loader->ReloadCanvas))
        {
            loader->ReloadCanvas->set_enabled(false);
        }
        // Returns the player to the canvas the load came from, or to the main menu when none is
        // recorded.
        VorlaEngine::Canvas* back =
            Object::op_Implicit(loader->canvasPrev) ? loader->canvasPrev : loader->MainMenuCanvas;
        if (Object::op_Implicit(back))
        {
            back->set_enabled(true);
        }
    }
    if (Object::op_Implicit(DialogBox::DefaultDialogBox))
    {
        DialogBox::DefaultDialogBox->Show(Managed::NewString(SceneNames::kFailToLoadDialog + name));
    }
    VorlaEngine::Debug::LogError(Managed::NewString(SceneNames::kFailToLoadLog + name));
}

ObjectState LevelLoader::CheckState(VorlaEngine::MonoBehaviour* mb)
{
    // With no current level everything counts as the editor's. Otherwise an object is the editor's
    // if it is found under the editor's container, and in game if it is not or if there is no
    // editor.
    if (LevelCurrent == nullptr)
    {
        return ObjectState::LevelEditor;
    }
    LevelEditor2* editor = LevelEditor2::Instance;
    if (!Object::op_Implicit(editor) || !Object::op_Implicit(editor->Container))
    {
        return ObjectState::Ingame;
    }
    // Each call gathers the container's behaviours afresh and compares them one by one, so the
    // cost grows with the size of the edited level.
    Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* found =
        editor->Container->GetComponentsInChildren<VorlaEngine::MonoBehaviour>();
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        if ((*found)[i] == mb)
        {
            return ObjectState::LevelEditor;
        }
    }
    return ObjectState::Ingame;
}

Managed::Coroutine LevelLoader::ConsolidateLSOColliders()
{
    bConsolidating = true;
    // Declared outside the try so that the handler can destroy an object that was only partly set
    // up.
    GameObject* object = nullptr;
    try
    {
        object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(SceneNames::kConsolidationObject));
        object->set_tag(Managed::NewString(SceneNames::kConsolidationTag));
        object->set_layer(SceneNames::kSolidLayer);
        auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
        if (body != nullptr)
        {
            body->set_isKinematic(true);
            body->set_mass(1.0f);
        }
        Grab(object);
        // Added last, so the consolidator joins an object that already has its tag, layer, body
        // and place in the level.
        object->AddComponent<EdgeConsolidator>();
    }
    catch (...)
    {
        // An error here (a scene whose tag manager lacks the tag) would leave the load waiting for
        // ever: the load sees it and fails instead, and the object made so far goes.
        Log(SceneNames::kLoadErrorLog + CurrentErrorText());
        if (Object::op_Implicit(object))
        {
            Object::Destroy(object);
        }
        s_ConsolidationFailed = true;
    }
    // Reached on success and on failure alike, and after s_ConsolidationFailed is set, so
    // loadLevel sees the outcome as soon as its wait ends.
    bConsolidating = false;
    co_return;
}

} // namespace Game::Scene
