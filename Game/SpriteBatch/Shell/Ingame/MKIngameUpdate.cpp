// The play session's frame: the gates, the direct hand-over to the next level, the simulation of the
// level in play, the screen shake, the highlight, and the per-player input loop whose steps live in
// the session's aiming, drag, ghost and level-end files.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cstdlib>

namespace Game
{
using SessionSteps::RulesOf;
using SessionSteps::Shown;

// Each frame goes from the world to the players. Update moves the objects, copies the targets'
// centres into posTargetPlayer and pntTargetPlayer, picks the highlighted objects at those points
// and runs the input steps last, so input works on this frame's positions. Per-player state sits
// in statics indexed 0 and 1, which ResetFrameStatics restores between games. A missing level, an
// open message box, a level that is ending or a running transition cuts the frame short at
// different points, so the place of a step decides whether it still runs then.
bool MKIngame::LevelToLevelTransitions = true;
VorlaEngine::Vector2 MKIngame::posTargetPlayer[2];
// The same centre as posTargetPlayer, cut to whole pixels for the hit test in UpdateHighlight.
Point MKIngame::pntTargetPlayer[2];
int32_t MKIngame::InitOffset = -1;
bool MKIngame::AtDOL = false;
float MKIngame::fArrowScale[2] = {0.0f, 0.0f};
LevelObject* MKIngame::lvlHighlightObject[2] = {nullptr, nullptr};
float MKIngame::AutoLevelEndDelay = 0.0f;
int32_t MKIngame::deadCheck = 0;
bool MKIngame::waitForDeadMessage = false;
VorlaEngine::Rect MKIngame::lvlDragObjectBounds[2];
bool MKIngame::GhostVisible = false;
int32_t MKIngame::GhostDots = 8;
float MKIngame::GhostLastTargetAngle = -999.0f;
float MKIngame::GhostAlpha = 1.0f;
float MKIngame::GhostArrowAngle = 0.0f;
// HandOverToNextLevel compares this with LevelCurrent so that a level whose items have already
// been junked does not go through it twice.
Level* MKIngame::LevelJunked = nullptr;

// Restores the per-frame statics to their defaults and drops the pointers to highlighted and
// dragged objects, so that nothing from the last level is still held when the next game starts.
void MKIngame::ResetFrameStatics()
{
    LevelToLevelTransitions = true;
    for (int32_t t = 0; t < 2; ++t)
    {
        posTargetPlayer[t] = VorlaEngine::Vector2(0.0f, 0.0f);
        pntTargetPlayer[t] = Point();
        fArrowScale[t] = 0.0f;
        lvlHighlightObject[t] = nullptr;
        lvlDragObjectBounds[t] = VorlaEngine::Rect();
    }
    InitOffset = -1;
    AtDOL = false;
    AutoLevelEndDelay = 0.0f;
    deadCheck = 0;
    waitForDeadMessage = false;
    GhostVisible = false;
    GhostDots = 8;
    GhostLastTargetAngle = -999.0f;
    GhostAlpha = 1.0f;
    GhostArrowAngle = 0.0f;
    LevelJunked = nullptr;
    EndLevelCheck = false;
    SwitchToNextLevel = false;
    IgnoreRecentMouseMovement = false;
    UseMouseToMove = true;
    QuitLevelFromMenu = false;
    ShakeOffset = VorlaEngine::Vector2(0.0f, 0.0f);
    set_ShakeLimit(0.0f);
    // The array may be missing, for example when ResetStatics has run first and dropped it.
    if (lvlDragObject != nullptr)
    {
        (*lvlDragObject)[0] = nullptr;
        (*lvlDragObject)[1] = nullptr;
    }
}

namespace
{
const GameStaticsReset s_FrameStaticsReset(&MKIngame::ResetFrameStatics);

// How far, in design pixels on each axis, the pointer may move between the press and the release of
// a click.
constexpr int32_t kClickSlop = 6;

// The per-player arrays hold two players; a rule set of an unknown type has none.
int32_t PlayersOf(const Level* level)
{
    const Ruleset* rules = RulesOf(level);
    // A rule set that reports 3 players gives 2, and -1 gives 0. With no rule set the result is 0,
    // so the loops over players do not run at all.
    return rules != nullptr ? std::clamp(rules->get_NumPlayers(), 0, 2) : 0;
}

// Looks up LevelObject's own Update by name and parameter count, since overloads share the name.
// UpdateObjects uses it as the key for finding each object's override, and updates nothing when it
// is null.
const Managed::Method* BaseUpdate()
{
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == "Update" && method->GetParamCount() == 1)
        {
            return method;
        }
    }
    return nullptr;
}

// The first button's visibility decides for both. The second may be null, which is how a single
// button is passed.
void UpdateButtonPair(MenuButton* first, MenuButton* second)
{
    if (first == nullptr || !first->get_Visible())
    {
        return;
    }
    first->Update();
    if (second != nullptr)
    {
        second->Update();
    }
}
} // namespace

// Gives both players a new, empty aim list, so samples from before are not counted in a later
// flick. New calls this after Construct.
void MKIngame::SetFrameDefaults()
{
    doubleClickTimer = -1.0f;
    wtfvec = VorlaEngine::Vector2(-64.0f, -64.0f);
    vecMoveAmountSm = VorlaEngine::Vector2(128.0f, 0.0f);
    vecMoveAmountLg = VorlaEngine::Vector2(384.0f, 0.0f);
    for (int32_t t = 0; t < 2; ++t)
    {
        TargetAimList[t] = Managed::NewList<VorlaEngine::Vector2>();
    }
}

// Replaces the current level inside a running frame. The wait and the flag are cleared first, so
// the next hand-over counts from zero again.
void MKIngame::HandOverToNextLevel()
{
    LevelTransitionWait = 0.0f;
    SwitchToNextLevel = false;
    // The old level's objects leave the class-wide events before the next level subscribes its own.
    if (LevelCurrent != nullptr && LevelJunked != LevelCurrent)
    {
        JunkExistingLevelItems();
    }
    // The new level is filled by the retrieval before Activate runs, since activation works on
    // LevelCurrent and needs its contents.
    LevelCurrent = Level::New();
    StorageHandler::RetrieveLevelSP(LevelCurrent);
    Activate();
    VorlaEngine::Debug::Log(Managed::NewString(SessionTexts::kDebugHandOver));
}

// Runs the override of Update that belongs to each object's real class, found through the managed
// method table instead of a C++ virtual call.
void MKIngame::UpdateObjects(Level* level)
{
    // Looked up on the first call and kept for the rest of the process.
    static const Managed::Method* const base = BaseUpdate();
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    if (objects == nullptr || base == nullptr)
    {
        return;
    }
    void* const args[] = {level};
    // The count is read again for every object: an update may append objects, which run this frame.
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* obj = (*objects)[i];
        if (obj == nullptr)
        {
            continue;
        }
        const Managed::Method* method = Managed::GetVirtualMethod(obj, base);
        // An object whose class does not override Update resolves to the base method and is
        // skipped, which saves an invocation.
        if (method != base)
        {
            Managed::Object* exception = nullptr;
            // An exception thrown by one object's update is delivered in the local variable, so
            // the loop carries on with the next object.
            Managed::Invoke(method, obj, args, 1, &exception);
        }
    }
}

// The limit is a countdown and does not scale the movement: the offset is drawn from the same box
// until the shake ends.
void MKIngame::UpdateScreenShake(float dt)
{
    if (!(get_ShakeLimit() > 0.0f))
    {
        return;
    }
    // Falls by 6 per second when GT is 1, so a limit of 3 lasts about half a second.
    set_ShakeLimit(get_ShakeLimit() - 6.0f * dt * MKMain::GT);
    const VorlaEngine::Rect& box = shakeBoundaries;
    // With the default box of -4 to 4 the draw is between -4 and 5, because 1 is added to the
    // upper end.
    ShakeOffset.x = VorlaEngine::Random::Range(box.xMin(), box.xMax() + 1.0f);
    ShakeOffset.y = VorlaEngine::Random::Range(box.yMin(), box.yMax() + 1.0f);
    // Without this the last random offset would stay on the screen after the countdown has run
    // below zero.
    if (get_ShakeLimit() < 0.0f)
    {
        set_ShakeLimit(0.0f);
        ShakeOffset = VorlaEngine::Vector2(0.0f, 0.0f);
    }
}

// Has to run after the object pass and before UpdateHighlight, which tests against these points. A
// player without a target keeps the last values.
void MKIngame::UpdateTargetMirrors(Level* level)
{
    Target* const targets[] = {level->TargetPlayer1, level->TargetPlayer2};
    for (int32_t t = 0; t < 2; ++t)
    {
        if (targets[t] == nullptr)
        {
            continue;
        }
        const VorlaEngine::Vector2 centre = reinterpret_cast<LevelObject*>(targets[t])->BoundingRect.center();
        posTargetPlayer[t] = centre;
        // The cast drops the fraction: a centre at 100.9 gives 100.
        pntTargetPlayer[t] = Point(int32_t(centre.x), int32_t(centre.y));
    }
}

// Works in three passes: captured objects are released from the drag, highlights with no living
// dragged object are cleared, and players who drag nothing get a new highlight. The release comes
// first so that the second pass sees the empty slot and clears that highlight too.
void MKIngame::UpdateHighlight(Level* level, int32_t players)
{
    Managed::ArrayOf<PhysObject*>* drag = get_lvlDragObject();
    for (int32_t i = 0; i < players; ++i)
    {
        PhysObject* dragged = (*drag)[i];
        if (dragged != nullptr && reinterpret_cast<LevelObject*>(dragged)->Captured)
        {
            (*drag)[i] = nullptr;
        }
    }
    for (int32_t i = 0; i < players; ++i)
    {
        auto* dragged = reinterpret_cast<LevelObject*>((*drag)[i]);
        if (dragged == nullptr)
        {
            lvlHighlightObject[i] = nullptr;
        }
        else if (dragged->Kind == LevelObjectKind::Critter && reinterpret_cast<Critter*>(dragged)->Dead)
        {
            (*drag)[i] = nullptr;
            lvlHighlightObject[i] = nullptr;
        }
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t i = 0; i < players && objects != nullptr; ++i)
    {
        // While a player drags something, the search is skipped and the highlight from before the
        // drag stays.
        if ((*drag)[i] != nullptr)
        {
            continue;
        }
        for (int32_t k = 0; k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj == nullptr || !obj->IsPhysical || obj->Kind == LevelObjectKind::Target ||
                obj->Kind == LevelObjectKind::BossBot || obj->Captured || obj->IsNotFlickable ||
                !Extensions::MyExtensions::Contains2(obj->BoundingRect, pntTargetPlayer[i]))
            {
                continue;
            }
            // The first object in list order that passes the test decides. A dead critter under
            // the point ends the search with no highlight, even if a living object further down
            // the list lies under it as well.
            const bool dead = obj->Kind == LevelObjectKind::Critter && reinterpret_cast<Critter*>(obj)->Dead;
            lvlHighlightObject[i] = dead ? nullptr : obj;
            break;
        }
    }
}

void MKIngame::UpdateInfoPoints(Level* level)
{
    // Where the last press of the first button began: a click on a sign is a press and release on it
    // with the pointer all but still, which a pull-back flick never is.
    static Point pressedAt;
    // Recorded before the returns below, so a press made while a message is showing is still the
    // one its release is measured against.
    if (VorlaEngine::Input::GetMouseButtonDown(0))
    {
        pressedAt = MKMain::PointerOnScreen();
    }
    // Signs work in levels for one player only, and not while a reset or the loss of all critters
    // is being announced.
    if (PlayersOf(level) != 1 || Shown(msgResetLevel) || Shown(msgEverythingDied))
    {
        return;
    }
    if (msgEndLevel != nullptr)
    {
        msgEndLevel->Visible = false;
    }
    // Hidden on each call and shown again in the loop when a sign is in reach, so the hint goes
    // away as soon as the target moves off.
    if (msgReadMessage != nullptr)
    {
        msgReadMessage->Visible = false;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    auto* target = reinterpret_cast<LevelObject*>(level->TargetPlayer1);
    if (objects == nullptr || target == nullptr)
    {
        return;
    }
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj->Kind != LevelObjectKind::InfoPoint)
        {
            continue;
        }
        const VorlaEngine::Vector2 gap = target->get_Position() - obj->get_Position();
        // Straight-line distance between the positions: a gap of (20, 20) is about 28.3 and in
        // reach, while (30, 20) is about 36.1 and is not.
        const bool inReach = gap.magnitude() <= 32.0f;
        // The desktop's pointer opens a sign it clicks on, as a finger does on the phone; the target
        // near a sign still opens it with a double click.
        // The pointer where it is on the screen: in play the cursor is locked, and MousePoint is then a
        // pointer of the aim's own.
        const Point at = MKMain::PointerOnScreen();
        // Each axis is tested separately: from a press at (100, 100), a release at (106, 94) still
        // counts, and one at (107, 100) does not.
        const bool still = std::abs(at.x - pressedAt.x) <= kClickSlop && std::abs(at.y - pressedAt.y) <= kClickSlop;
        // Both press and release must lie on the sign, so a drag that merely ends there does not
        // open it.
        const bool clickedOn = MKMain::IsOnPC && doubleClickTimer != -2.0f && VorlaEngine::Input::GetMouseButtonUp(0) &&
                               still && Extensions::MyExtensions::Contains2(obj->BoundingRect, at) &&
                               Extensions::MyExtensions::Contains2(obj->BoundingRect, pressedAt);
        if ((!inReach && !clickedOn) || Shown(msgEverythingDied) || Shown(msgResetLevel) || Shown(msgSpecialComplete) ||
            Shown(msgEndLevel) || Shown(msgVictoryIns) || Shown(msgVictoryMenu) || Shown(msgVictoryNext))
        {
            continue;
        }
        if (msgReadMessage != nullptr && inReach)
        {
            msgReadMessage->Visible = true;
        }
        // Without a click on the sign, opening it takes a button release in this frame while the
        // double click timer is still running.
        if (!clickedOn && (!VorlaEngine::Input::GetMouseButtonUp(0) || !(doubleClickTimer > 0.0f)))
        {
            continue;
        }
        auto* info = reinterpret_cast<InfoPoint*>(obj);
        if (msgReadMessage != nullptr)
        {
            msgReadMessage->Visible = false;
        }
        // Marks the click as used. The loop goes on to the remaining signs, and -2.0 fails both
        // ways of opening, so one release cannot open two boxes.
        doubleClickTimer = -2.0f;
        VorlaEngine::Debug::Log(Managed::NewString(clickedOn ? "MKIngame: an info sign opened by a click on it"
                                                             : "MKIngame: an info sign opened by the target"));
        InputManager::StoreInputStates();
        if (MKMain::Audio != nullptr)
        {
            MKMain::Audio->PlaySound(AudioManager::sndMenuClick);
        }
        Game::MessageBox* box = Game::MessageBox::New(MKHUD::FormatText(info->Message), MKMain::Font48b,
                                                      MessageBoxPrompt::OkayAndDelete, 640, 480);
        box->set_Visible(true);
        info->Open = true;
        MKHUD::MessageBoxIndex = info;
        MKHUD::set_CurrentMessageBox(box);
        MKHUD::MoveMouseToButton(MKHUD::DeleteButton);
        // The box may come without an input array, and the array may have empty entries; both are
        // passed over.
        for (int32_t m = 0; box->Input != nullptr && m < box->Input->Length(); ++m)
        {
            if ((*box->Input)[m] != nullptr)
            {
                (*box->Input)[m]->AddButtons();
            }
        }
    }
}

void MKIngame::Update()
{
    // Nothing below runs behind this gate, so the wait for the next level stands still too while a
    // box is open.
    if (MKHUD::MessageBoxOpen || Shown(msgResetLevel) || FluidManager::Debugging)
    {
        return;
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    if (StorageHandler::get_ReadyToRetrieveLevel() && LevelToLevelTransitions && !MKMainMenu::IsLevelOfTheWeek)
    {
        LevelTransitionWait += dt;
        // The wait adds up over frames in which a level is ready, and HandOverToNextLevel sets it
        // back to zero.
        if (LevelTransitionWait > 0.75f)
        {
            HandOverToNextLevel();
        }
    }
    // Read after the hand-over, which may just have replaced LevelCurrent; a pointer taken earlier
    // would be to the old level.
    Level* level = LevelCurrent;
    if (level == nullptr)
    {
        return;
    }
    if (Ruleset* rules = RulesOf(level))
    {
        rules->Update(level);
    }
    AchievementManager::CheckForEarnedAchievements(level);
    // Play time stops counting during a transition and once the level is ending.
    if (!MKMain::bTransitioning && !EndLevelCheck)
    {
        level->InternalTimer += dt;
    }
    // A running shock wave sets its flag again in the object pass.
    puShockwave::ShockwaveActive = false;
    UpdateObjects(level);
    // A negative value keeps this timer switched off; from 0 upwards it runs.
    if (level->testTimer >= 0.0f)
    {
        level->testTimer += dt;
    }
    // When this reports an end, the rest of the frame is left out, including the removal of
    // objects and all input.
    if (CheckAutomaticLevelEnd(level))
    {
        return;
    }
    CheckEverythingDied(level);
    FluidManager::UpdateTest();
    BubbleManager::Update(level);
    Managed::List<Fire*>* fires = FireManager::get_Fires();
    // Runs backwards so that a fire leaving the list during its own update does not shift those
    // still to be visited.
    for (int32_t i = fires->Count() - 1; i >= 0; --i)
    {
        (*fires)[i]->Update();
    }
    ExplosionManager::Update();
    UpdateScreenShake(dt);
    UpdateGhostTrail();
    FireManager::AdjustVolume();
    UpdateTargetMirrors(level);
    UpdateHighlight(level, PlayersOf(level));
    // As long as InitOffset is -1, this clears the start offset of each object again in every
    // frame that gets this far.
    if (InitOffset == -1 && level->ListAllObjects != nullptr)
    {
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            if (LevelObject* obj = (*level->ListAllObjects)[k])
            {
                obj->InitOffsetAmount = 0.0f;
            }
        }
    }
    RemoveFinishedObjects(level);
    CleanUpEffects();
    // The end buttons are updated before the return below, so they still answer while
    // EndLevelCheck is set.
    UpdateButtonPair(btnRestart, btnQuit);
    UpdateButtonPair(btnNext, btnMenu);
    UpdateButtonPair(btnInsufficient, nullptr);
    HoldCapturedObjects(level);
    // The world above has already moved on; from here on there is only player input, which a
    // transition or an ending level shuts off.
    if (MKMain::bTransitioning || EndLevelCheck)
    {
        return;
    }
    if (MKMain::IsOnPC)
    {
        UpdatePointerStep(level);
    }
    UpdateAimingTools();
    // The player count is read from LevelCurrent again for each round, while the steps inside go
    // on using the level this frame began with.
    for (int32_t t = 0; t < PlayersOf(LevelCurrent); ++t)
    {
        MoveTargetByKeys(t);
        // When the key ends the level, the frame stops here: no drag, flick or powerup input
        // follows, for the second player either.
        if (CheckEndLevelKey(level))
        {
            return;
        }
        UpdateInfoPoints(level);
        UpdateDrag(t);
        // Aiming and flicking run for the first player only, after UpdateDrag has handled that
        // player's drag.
        if (t == 0)
        {
            AimAndFlick(level);
        }
        CheckRestartKey(level);
        UpdatePowerupInput(t);
        UpdateEndButtons();
        // Stored last, so until this point the steps of the round can compare the target's present
        // position with the one from the previous frame.
        oldPosTargetPlayer[t] = posTargetPlayer[t];
    }
}
} // namespace Game
