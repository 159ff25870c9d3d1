/*
 * Ends a single-player level as won or lost and passes the result to the progress store and the
 * front end. Start takes one snapshot of the critters and the elevator under the loaded level's
 * container, and later counts are compared with it. Update first tests for a win, which plays out
 * over several frames through the elevator, and then for a loss. Both endings switch the component
 * off, so one excludes the other. SaveCritter feeds ListSaved, which Update empties before the
 * cabin may rise.
 */
#include "Game/Scene/Play/RulesSP.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

// The members default to null as constants, so this is ready before dynamic initialisers run, and
// one in another source file can fill it without being overwritten.
RulesSP::FrontEnd RulesSP::Front;

namespace
{
void PlaySound(const char* name)
{
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(name), 1.0f);
    }
}

bool BossLevel()
{
    return LevelLoader::LevelCurrent != nullptr && LevelLoader::LevelCurrent->BossLevel;
}

// The world height of the cabin's picture: its texture rectangle at the sprite's own scale.
float CabinHeight(Elevator2* elevator)
{
    // The transform's scale plays no part: 128 texture pixels at 2 pixels per unit give 64. A
    // missing picture gives 0, and a pixels-per-unit value of 0 or less counts as 1 so that the
    // division holds.
    VorlaEngine::Sprite* sprite = Object::op_Implicit(elevator->Renderer) ? elevator->Renderer->get_sprite() : nullptr;
    if (!Object::op_Implicit(sprite))
    {
        return 0.0f;
    }
    const float ppu = sprite->get_pixelsPerUnit();
    return sprite->get_textureRect().height() / (ppu > 0.0f ? ppu : 1.0f);
}

// The world y of the view's top edge.
float ViewTop()
{
    CamMobile* mobile = CamMobile::Instance;
    if (!Object::op_Implicit(mobile) || !Object::op_Implicit(mobile->Camera))
    {
        return 0.0f;
    }
    return mobile->Camera->ViewportToWorldPoint(Vector3(0.0f, 1.0f, 0.0f)).y;
}

void ShowNormalQuit()
{
    if (RulesSP::Front.ShowNormalQuit != nullptr)
    {
        RulesSP::Front.ShowNormalQuit();
    }
}

void SetPanel(bool isBeaten, bool isPerfect, bool canPickNext)
{
    if (RulesSP::Front.SetPanelText != nullptr)
    {
        RulesSP::Front.SetPanelText(isBeaten, isPerfect, canPickNext);
    }
}

void OpenPanelWithoutPause(bool findPauseInScene)
{
    if (RulesSP::Front.SetPanelEnabled != nullptr)
    {
        RulesSP::Front.SetPanelEnabled(true);
    }
    if (RulesSP::Front.SetPauseEnabled != nullptr)
    {
        RulesSP::Front.SetPauseEnabled(false, findPauseInScene);
    }
}
} // namespace

void RulesSP::Construct(RulesSP* self)
{
    self->ScoreOpaqueTime = 3.0f;
    self->ScoreFadeTime = 2.0f;
    self->ScoreFadeAmount = 0.5f;
    self->ListSaved = Managed::NewList<Critter2*>();
}

void RulesSP::Start()
{
    if (LevelLoader::LevelCurrent != nullptr)
    {
        LevelLoader::LevelCurrent->Rules = AsObject();
    }
    if (!Game::XNAGame::get_IsMobile())
    {
        if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
        {
            canvas->set_enabled(true);
        }
    }
    LevelLoader* loader = LevelLoader::Instance;
    VorlaEngine::Transform* container =
        Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer) ? loader->LevelContainer : nullptr;
    if (container != nullptr)
    {
        Elevator = container->GetComponentInChildren<Elevator2>();
        critters = container->GetComponentsInChildren<Critter2>();
    }
    const int32_t count = critters != nullptr ? critters->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Critter2* critter = (*critters)[i];
        // A permanent critter enters UncountedCritters alone; the others enter
        // NonPermanentCritters and are then split by Enabled. One permanent, two enabled and five
        // other critters give 3 uncounted, 7 non-permanent and 5 saveable.
        if (critter->Permanent)
        {
            ++UncountedCritters;
            continue;
        }
        ++NonPermanentCritters;
        if (critter->Enabled)
        {
            ++UncountedCritters;
        }
        else
        {
            ++SaveableCritters;
        }
    }
    ScoreOpaqueTime = ScoreFadeTime;
    timer = ScoreFadeTime;
}

void RulesSP::Update()
{
    if (LevelIsDone() && Object::op_Implicit(Elevator))
    {
        // Enabled doubles as the sign that closing has not begun, so the sound and Unsubscribe are
        // not repeated on each frame of the ending.
        if (Elevator->Enabled)
        {
            Elevator->Enabled = false;
            PlaySound(SceneNames::kElevatorCloseSound);
            Elevator->Unsubscribe();
        }
        const bool closed = !Elevator->Enabled && Elevator->get_AreDoorsClosed();
        // The saved critters go only behind closed doors. Clearing the list is what lets a later
        // frame take the other branch, so the cabin starts to rise no sooner than the frame after
        // the removal.
        if (closed && ListSaved->Count() > 0)
        {
            for (int32_t i = 0; i < ListSaved->Count(); ++i)
            {
                if (Object::op_Implicit((*ListSaved)[i]))
                {
                    Object::Destroy((*ListSaved)[i]->get_gameObject());
                }
            }
            ListSaved->Clear();
        }
        else if (closed)
        {
            VorlaEngine::Transform* cabin = Elevator->get_transform();
            Vector3 at = cabin->get_position();
            at.y += kElevatorRiseSpeed * VorlaEngine::Time::get_deltaTime();
            cabin->set_position(at);
        }
        // One cabin height is added so that the whole picture has left: with the view top at 300
        // and a cabin of 64, the win comes once y passes 364. The return keeps the loss test out
        // of this frame.
        if (Elevator->get_transform()->get_position().y > ViewTop() + CabinHeight(Elevator))
        {
            FinishWon();
            return;
        }
    }
    if (DeadCountable >= NonPermanentCritters && get_enabled())
    {
        // Switching the component off stops Update from queuing the menu again during the delay;
        // DisablePause takes effect at once, before the menu opens.
        DisablePause = true;
        Invoke(Managed::NewString(SceneNames::kShowFailedMenuMethod), kFailedMenuDelay);
        set_enabled(false);
    }
}

void RulesSP::FinishWon()
{
    DisablePause = true;
    const int32_t index = LevelLoader::iCampaignLevelIndex;
    bool perfect = false;
    if (index < 0)
    {
        VorlaEngine::Debug::Log(Managed::NewString(SceneNames::kRulesNoCampaignLog));
    }
    else
    {
        // Level 0 is perfect however it was won. SaveCritter counts whatever critter it is given,
        // while SaveableCritters leaves out those enabled from the start, so the count can run
        // higher: 6 saved against 5 still passes.
        perfect = index == 0 || (CrittersSaved >= SaveableCritters && !UsedTrajectory);
        if (Object::op_Implicit(ProgressManager::Instance))
        {
            ProgressManager::Instance->SaveProgressSP(index, CrittersSaved, perfect);
        }
    }
    const bool last = ProgressManager::IsLastLevel(index);
    if (last)
    {
        SetPanel(true, false, false);
        if (Front.ToggleLastLevelButton != nullptr)
        {
            Front.ToggleLastLevelButton();
        }
    }
    else
    {
        ShowNormalQuit();
        LevelLoader* loader = LevelLoader::Instance;
        // The next level is offered only to a player who came from the campaign canvas; two null
        // pointers do not count as a match.
        const bool fromCampaign = Object::op_Implicit(loader) && loader->canvasPrev != nullptr &&
                                  loader->canvasPrev == loader->CampaignCanvas;
        SetPanel(true, perfect, fromCampaign && ProgressManager::IsNextLevelAvailable(index, BossLevel()));
    }
    OpenPanelWithoutPause(false);
    PlaySound(last ? SceneNames::kFinalLevelSound : SceneNames::kLevelWonSound);
    LevelDone = true;
    LevelWon = true;
    set_enabled(false);
}

void RulesSP::SaveCritter(Critter2* crit)
{
    ++CrittersSaved;
    // The built-in default stands in when there is no options object. Nothing here clears the flag
    // again, so one save with the trajectory on costs the level its perfect mark.
    if ((Object::op_Implicit(Options2::Instance) ? Options2::Instance->ShowTrajectory : Options2::kShowTrajectory) &&
        LevelLoader::iCampaignLevelIndex >= 1)
    {
        UsedTrajectory = true;
    }
    ListSaved->Add(crit);
    timer = ScoreOpaqueTime + ScoreFadeTime;
}

void RulesSP::KillCritter()
{
    ++DeadCritters;
}

bool RulesSP::LevelIsDone()
{
    // The latch must come before the recount: once Update destroys the saved critters they count
    // in tally as gone, tally reaches count, and the test below would turn a won level back to
    // undecided.
    if (bLevelIsDone)
    {
        return true;
    }
    tally = 0;
    accountedFor = 0;
    const int32_t count = critters != nullptr ? critters->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Critter2* critter = (*critters)[i];
        if (!Object::op_Implicit(critter) || critter->Dead || critter->Permanent)
        {
            ++tally;
        }
        else if (critter->Captured)
        {
            ++accountedFor;
        }
    }
    // The first test refuses a win when no living, countable critter is left, an empty level
    // included; the second waits for stragglers. With 5 critters, 1 dead, 1 permanent and 3
    // captured, tally is 2 and 2 + 3 reaches 5, so the level is done; with 2 captured, 4 falls
    // short.
    if (tally >= count || tally + accountedFor < count)
    {
        return false;
    }
    bLevelIsDone = true;
    return true;
}

// Reached through the timed Invoke in Update, which passes a method name, so the name registered
// below must agree with kShowFailedMenuMethod. The pause is looked up in the scene here, unlike
// after a win.
void RulesSP::ShowFailedMenu()
{
    ShowNormalQuit();
    SetPanel(false, false, false);
    OpenPanelWithoutPause(true);
    PlaySound(SceneNames::kLevelFailedSound);
    LevelDone = true;
    LevelWon = false;
}

namespace
{
using R = RulesSP;

Managed::Class* const s_RulesSP = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "RulesSP")
                                      .Parent<Rules2>()
                                      .Constructor<&R::Construct>()
                                      .Field<&R::SaveableCritters>("SaveableCritters")
                                      .Field<&R::NonPermanentCritters>("NonPermanentCritters")
                                      .Field<&R::DeadCritters>("DeadCritters")
                                      .Field<&R::UncountedCritters>("UncountedCritters")
                                      .Field<&R::CrittersSaved>("CrittersSaved")
                                      .Field<&R::ScoreOpaqueTime>("ScoreOpaqueTime")
                                      .Field<&R::ScoreFadeTime>("ScoreFadeTime")
                                      .Field<&R::ScoreFadeAmount>("ScoreFadeAmount")
                                      .Field<&R::timer>("timer")
                                      .Field<&R::Elevator>("Elevator")
                                      .Field<&R::critters>("critters")
                                      .Field<&R::DisablePause>("DisablePause")
                                      .Field<&R::UsedTrajectory>("UsedTrajectory")
                                      .Field<&R::ListSaved>("ListSaved")
                                      .Field<&R::tally>("tally")
                                      .Field<&R::accountedFor>("accountedFor")
                                      .Field<&R::bLevelIsDone>("bLevelIsDone")
                                      .Field<&R::DeadCountable>("DeadCountable")
                                      .Method<&R::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&R::Update>("Update", Managed::kMethodPrivate)
                                      .Method<&R::SaveCritter>("SaveCritter")
                                      .Method<&R::KillCritter>("KillCritter")
                                      .Method<&R::LevelIsDone>("LevelIsDone")
                                      .Method<&R::Brighten>("Brighten")
                                      .Method<&R::ShowFailedMenu>("ShowFailedMenu")
                                      .Register();
} // namespace
} // namespace Game::Scene
