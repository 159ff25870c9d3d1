/*
 * Ends the level in play by two routes that share one coroutine. Init switches the previous screen
 * on at once, while HandleLastLevel starts the credits and the camera fling instead; both start
 * init, which tears the level down once no camera transition runs. The state is static and mostly
 * LevelLoader's: the campaign index, the level container and LevelCurrent, plus a list of extra
 * objects that other code fills through PutOnShitList and init destroys and empties.
 */
#include "Game/Scene/Front/QuitLevel.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/LevelScreenSP.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

// Null until List() is first called, so code here goes through List() and not through the field.
Managed::List<VorlaEngine::GameObject*>* QuitLevel::ShitList = nullptr;

namespace
{
// Makes the list on first use, which lets PutOnShitList and init work in any order without a null
// check.
Managed::List<VorlaEngine::GameObject*>* List()
{
    if (QuitLevel::ShitList == nullptr)
    {
        QuitLevel::ShitList = Managed::NewList<VorlaEngine::GameObject*>();
    }
    return QuitLevel::ShitList;
}
} // namespace

void QuitLevel::Init()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(init().ToObject()));
    // Runs outside the coroutine, so the previous screen does not wait for the camera transition
    // that init waits out.
    if (LevelLoader* loader = LevelLoader::Instance;
        Object::op_Implicit(loader) && Object::op_Implicit(loader->canvasPrev))
    {
        loader->canvasPrev->set_enabled(true);
    }
}

Managed::Coroutine QuitLevel::init()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    // The stage is worked out while the index still names the level being left: with 20 levels per
    // stage, index 45 gives stage 2. A negative index means no campaign level, and the check on
    // LevelsPerStage keeps the division from dividing by zero.
    if (LevelLoader::iCampaignLevelIndex >= 0 && Object::op_Implicit(LevelScreenSP::Instance) &&
        Object::op_Implicit(campaign) && campaign->LevelsPerStage > 0)
    {
        LevelScreenSP::Instance->SetStage(LevelLoader::iCampaignLevelIndex / campaign->LevelsPerStage);
    }
    // Has to follow the division above, which needs the old index. With -1 in place a later quit
    // skips the stage choice until a campaign level sets the index again.
    LevelLoader::SetCampaignLevelIndex(-1);
    // The level stays in place while the camera moves; destroying it sooner would empty the
    // picture during the transition.
    while (CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    // Destroys the container's whole object, not just the component. RestartLevelEditor tests the
    // same container and keeps the editor off until it is gone.
    if (LevelLoader* loader = LevelLoader::Instance;
        Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer))
    {
        Object::Destroy(loader->LevelContainer->get_gameObject());
    }
    Managed::List<VorlaEngine::GameObject*>* list = List();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        // Entries may be null or already destroyed by the time of the quit; both convert to false
        // and are passed over.
        if (VorlaEngine::GameObject* object = (*list)[i]; Object::op_Implicit(object))
        {
            Object::Destroy(object);
        }
    }
    // Destroyed, they would only be held for the rest of the run.
    list->Clear();
    // RestartLevel::Update ignores its key while this is null, so no restart can be asked for by
    // key once the level is gone.
    LevelLoader::LevelCurrent = nullptr;
}

// Sets a fixed state instead of flipping it: a second call changes nothing, and nothing in this
// class brings the normal button back.
void QuitLevel::ToggleLastLevelButton()
{
    if (Object::op_Implicit(ButtonNormal))
    {
        ButtonNormal->SetActive(false);
    }
    if (Object::op_Implicit(ButtonEndGame))
    {
        ButtonEndGame->SetActive(true);
    }
}

void QuitLevel::HandleLastLevel()
{
    if (Object::op_Implicit(Credits::Instance))
    {
        Credits::Instance->Begin();
        if (Object::op_Implicit(LevelLoader::Instance))
        {
            // The credits become the screen to return to, replacing the one the level was entered
            // from.
            LevelLoader::Instance->SetPrevCanvas(Credits::Instance->Canvas);
        }
    }
    // Asked for before init starts, so that a transition begun here is already seen by init's wait
    // loop.
    if (Object::op_Implicit(CamTransition::Instance))
    {
        CamTransition::Instance->FlingIngame();
    }
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(init().ToObject()));
}

// The object stays alive until the next quit reaches the end of its wait. A null is accepted and
// skipped there.
void QuitLevel::PutOnShitList(VorlaEngine::GameObject* go)
{
    List()->Add(go);
}

namespace
{
using Q = QuitLevel;

// Dropping the pointer is enough, as List() makes a new list at the next use.
const GameStaticsReset s_Reset([] { Q::ShitList = nullptr; });

// The names Init and init differ only in case: the first is the virtual menu action, the second
// the private coroutine.
Managed::Class* const s_QuitLevel = Managed::ClassBuilder<Q>(kGameImage, "Game.Scene", "QuitLevel")
                                        .Parent<MenuAction>()
                                        .Field<&Q::ButtonNormal>("ButtonNormal")
                                        .Field<&Q::ButtonEndGame>("ButtonEndGame")
                                        .StaticField<Managed::List<VorlaEngine::GameObject*>*>("ShitList", &Q::ShitList)
                                        .VirtualMethod<&Q::Init>("Init")
                                        .Method<&Q::init>("init", Managed::kMethodPrivate)
                                        .Method<&Q::ToggleLastLevelButton>("ToggleLastLevelButton")
                                        .Method<&Q::HandleLastLevel>("HandleLastLevel")
                                        .Method<&Q::PutOnShitList>("PutOnShitList")
                                        .Register();
} // namespace
} // namespace Game::Scene
