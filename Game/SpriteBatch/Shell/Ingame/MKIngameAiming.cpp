// The players' targets and the flick: the desktop pointer step with its sensitivity, axis mode, pin
// counter and click timing; the keyboard movement of the targets; the sling-like aim with the
// virtual pointer around the screen centre, and the flick of the highlighted body on release.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/Key.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game
{
using SessionSteps::IsBody;
using SessionSteps::Shown;

namespace
{
constexpr int32_t kPrimaryButton = 323;
// The horizontal axis that steers the first target in axis mode.
constexpr const char* kSteeringAxis = "Mouse X";

// True in every step while the button is down, unlike the one-step release test that drives the
// click timer in UpdatePointerStep.
bool PrimaryHeld()
{
    return VorlaEngine::Input::GetKeyInt(kPrimaryButton);
}

// Without player info the aim counts as not inverted. Values 1 and 3 both invert it, so both must
// stay in the test.
bool InvertedAim()
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    return info != nullptr && (info->Invert == 1 || info->Invert == 3);
}

// Gives null when the array is missing or too short, and passes on a null slot too, so callers
// test the result. A negative index is not caught.
LevelObject* TargetObject(int32_t t)
{
    Managed::ArrayOf<Target*>* targets = MKIngame::TargetPlayer;
    if (targets == nullptr || t >= targets->Length())
    {
        return nullptr;
    }
    return reinterpret_cast<LevelObject*>((*targets)[t]);
}

void MoveBy(LevelObject* obj, VorlaEngine::Vector2 delta)
{
    obj->set_Position(obj->get_Position() + delta);
}

} // namespace

// Moves the first target by the pointer, then settles the pin and the click timer. The ending
// messages stop just the first part; the pin and the timer run on regardless. The level must not
// be null, because its ruleset is read at once.
void MKIngame::UpdatePointerStep(Level* level)
{
    const Ruleset* rules = reinterpret_cast<const Ruleset*>(level->Ruleset);
    LevelObject* target = TargetObject(0);
    const bool ended =
        Shown(msgEverythingDied) || Shown(msgSpecialComplete) || (rules != nullptr && Shown(rules->spEndMessage));
    if (!ended)
    {
        const Game::MessageBox* box = MKHUD::get_CurrentMessageBox();
        if (box != nullptr && box->get_Visible())
        {
            // An open box raises the flag again in each step, so pointer travel made over the box
            // never reaches the target.
            IgnoreRecentMouseMovement = true;
        }
        if (IgnoreRecentMouseMovement)
        {
            // The flag sets the counter to 1 and the target is put back at wtfvec below. In the
            // next step without the flag the counter drops to 0 before that test, so one raise
            // pins the target for one step.
            wtf = 1;
        }
        else if (wtf > 0)
        {
            --wtf;
        }
        const float s = MKMain::PlayerOptions != nullptr ? MKMain::PlayerOptions->MouseSensitivity : 4.0f;
        // The option value 4 maps to a factor of 1. Lower values follow a flatter line and higher
        // ones a steeper line: 2 gives 0.75, 0 gives 0.25 and 6 gives 3.
        readSensitivity = s == 4.0f ? 1.0f : (s < 4.0f ? s * 0.25f + 0.25f : s * 0.5f);
        if (!IgnoreRecentMouseMovement && UseMouseToMove && !PrimaryHeld() && !MKHUD::MessageBoxOpen &&
            target != nullptr)
        {
            static Managed::String* const axisName = Managed::InternString(kSteeringAxis);
            const float axis = VorlaEngine::Input::GetAxis(axisName);
            if (axis != 0.0f)
            {
                // The axis is limited before it is scaled, so the largest step depends on the
                // sensitivity: a reading of 600 becomes 512, and at a factor of 0.75 the target
                // moves 384.
                MoveBy(target, VorlaEngine::Vector2(readSensitivity * std::clamp(axis, -512.0f, 512.0f), 0.0f));
            }
            const VorlaEngine::Rect& corridor = MouseMovementTargetCollider;
            // A corridor without width or height means that no limit is set, and the target moves
            // freely.
            if (corridor.width() != 0.0f && corridor.height() != 0.0f)
            {
                // Positions are taken as the middle of the bounding rectangle, so half the width
                // brings its edge onto the corridor's edge: a left edge at 100 and a width of 40
                // put the target at x 120. The y value is kept.
                const float half = target->BoundingRect.width() * 0.5f;
                if (target->BoundingRect.xMin() < corridor.xMin())
                {
                    target->set_Position(VorlaEngine::Vector2(corridor.xMin() + half, target->get_Position().y));
                }
                if (target->BoundingRect.xMax() > corridor.xMax())
                {
                    target->set_Position(VorlaEngine::Vector2(corridor.xMax() - half, target->get_Position().y));
                }
            }
        }
        UpdateTargetCollisions();
        if (PrimaryHeld())
        {
            const VorlaEngine::Vector2 relative = mouseVec / MKMain::get_ScreenFraction();
            // AimAndFlick leaves mouseVec in scaled screen units and pointing against the drag
            // unless the aim is inverted. Dividing by the fraction and flipping the sign in the
            // normal case makes this value point along the drag in both modes.
            RelativeMousePosition = InvertedAim() ? relative : -relative;
        }
        else
        {
            RelativeMousePosition = VorlaEngine::Vector2(0.0f, 0.0f);
        }
    }
    // Cleared only after the movement above has seen it; AimAndFlick or an open box has to raise
    // it again for another step.
    IgnoreRecentMouseMovement = false;
    if (wtf >= 1 && target != nullptr)
    {
        target->set_Position(wtfvec);
    }
    if (doubleClickTimer >= 0.0f)
    {
        doubleClickTimer += VorlaEngine::Time::get_deltaTime();
    }
    // The timer rests at -1 and counts up from 0 after a release. It returns to rest after 0.33
    // seconds, or in the step that finds it at -2.
    if (doubleClickTimer >= 0.33f || doubleClickTimer == -2.0f)
    {
        doubleClickTimer = -1.0f;
    }
    // A release during a running count does not restart it, so the window is measured from the
    // first release.
    if (VorlaEngine::Input::GetKeyUpInt(kPrimaryButton) && doubleClickTimer == -1.0f)
    {
        doubleClickTimer = 0.0f;
    }
}

// The same two keys steer whichever target is passed in. A step that would cross the screen edge
// is dropped whole, not shortened: at x 5 a step of 6 to the left leaves the target at 5. With
// both keys held the two moves cancel out unless an edge blocks one.
void MKIngame::MoveTargetByKeys(int32_t t)
{
    LevelObject* target = TargetObject(t);
    if (MKHUD::MessageBoxOpen || target == nullptr)
    {
        return;
    }
    const float step = MKMain::GT * VorlaEngine::Time::get_deltaTime();
    if (VorlaEngine::Input::GetKey(Key::get_Left()) && target->get_Position().x - step * vecMoveAmountLg.x > 0.0f)
    {
        MoveBy(target, -(vecMoveAmountLg * step));
    }
    if (VorlaEngine::Input::GetKey(Key::get_Right()) &&
        target->get_Position().x + step * vecMoveAmountLg.x < MKMain::SCREENAREA.width())
    {
        MoveBy(target, vecMoveAmountLg * step);
    }
}

// While the button is held, the drag is turned into an aim that is kept in the list. The first
// step that finds the button up and the list filled performs the flick and empties the list, so
// one release gives one flick.
void MKIngame::AimAndFlick(Level* level)
{
    if (!AtDOL || Shown(msgEverythingDied) || Shown(msgSpecialComplete))
    {
        return;
    }
    LevelObject* target = TargetObject(0);
    const float fraction = MKMain::get_ScreenFraction();
    const VorlaEngine::Vector2 centre = MKMain::SCREENAREA.center();
    if (TargetAimList[0] == nullptr)
    {
        TargetAimList[0] = Managed::NewList<VorlaEngine::Vector2>();
    }
    Managed::List<VorlaEngine::Vector2>* aims = TargetAimList[0];
    if (!PrimaryHeld())
    {
        // Resting the virtual pointer on the centre makes the next press start with no pull,
        // wherever the real pointer is.
        deltaMouseVec = VorlaEngine::Vector2(0.0f, 0.0f);
        simMouseVec = centre * fraction;
    }
    else
    {
        const VorlaEngine::Vector2 old(float(MKMain::OldMousePoint.x), float(MKMain::OldMousePoint.y));
        deltaMouseVec = (MKMain::get_MouseVector() - old) * fraction;
        if (VorlaEngine::Input::GetKey(Key::get_Precision()) && deltaMouseVec.magnitude() > 3.0f)
        {
            // Precision keeps the direction but caps the travel of one step at 3: a move of (6, 8)
            // with length 10 becomes (1.8, 2.4).
            deltaMouseVec = deltaMouseVec.normalized() * 3.0f;
        }
        simMouseVec = simMouseVec + deltaMouseVec;
        // The pull is the offset from the centre, reversed for the sling unless inverted. It is
        // taken before the range limit below, so that limit shows in the next step's pull.
        mouseVec = InvertedAim() ? simMouseVec - centre * fraction : centre * fraction - simMouseVec;
        const VorlaEngine::Vector2 scale = MKMain::get_ScreenMatrixMultiplier();
        testVector = VorlaEngine::Vector2(float(int32_t(centre.x * scale.x)), float(int32_t(centre.y * scale.y)));
        // Without a sensitivity the range has no size; the aim below is zero all the same.
        if (readSensitivity != 0.0f)
        {
            // The range shrinks as the sensitivity grows, which evens out the later scaling: with
            // a fraction of 1, a factor of 2 allows 72 per axis, and 72 times 2 is again 144.
            const float r = fraction * (144.0f / readSensitivity);
            VorlaEngine::Vector2 pair(-1.0f, -1.0f);
            const float sim[2] = {simMouseVec.x, simMouseVec.y};
            const float test[2] = {testVector.x, testVector.y};
            // Here -1 marks an axis that stayed inside the range and keeps its own value when the
            // pair is applied.
            float clamped[2] = {-1.0f, -1.0f};
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                if (sim[axis] < test[axis] - r)
                {
                    clamped[axis] = test[axis] - r;
                }
                else if (sim[axis] > test[axis] + r)
                {
                    clamped[axis] = test[axis] + r;
                }
            }
            pair = VorlaEngine::Vector2(clamped[0], clamped[1]);
            if (pair.x != -1.0f || pair.y != -1.0f)
            {
                simMouseVec = VorlaEngine::Vector2(pair.x == -1.0f ? simMouseVec.x : pair.x,
                                                   pair.y == -1.0f ? simMouseVec.y : pair.y);
            }
        }
        mouseVec = mouseVec * readSensitivity;
        if (mouseVec.x != 0.0f || mouseVec.y != 0.0f)
        {
            // Full strength is reached at a scaled pull of 80 times the fraction: with a fraction
            // of 1, a pull of 40 gives 0.5 and 200 still gives 1.
            float arrow = std::clamp(mouseVec.magnitude() / (fraction * 80.0f), 0.0f, 1.0f);
            auto* facing = reinterpret_cast<LevelObject*>(level->TargetPlayer1);
            if (arrow > 0.03f)
            {
                if (facing != nullptr)
                {
                    // The quarter turn makes rotation 0 match an aim along negative y: (0, -1)
                    // gives 0 and (1, 0) gives a quarter turn.
                    facing->Rotation = std::numbers::pi_v<float> * 0.5f + std::atan2(mouseVec.y, mouseVec.x);
                }
            }
            else
            {
                if (facing != nullptr)
                {
                    facing->Rotation = 0.0f;
                }
                // Pulls of at most 0.03 count as no aim, yet a zero vector is still listed below,
                // so the release is handled all the same.
                arrow = 0.0f;
            }
            fArrowScale[0] = arrow;
            aims->Clear();
            aims->Add(mouseVec.normalized() * arrow);
            if (aims->Count() >= 16)
            {
                aims->RemoveAt(0);
            }
            if (target != nullptr)
            {
                // Remembers where the target stood while aiming; the release and the pin in
                // UpdatePointerStep put it back there.
                wtfvec = target->get_Position();
            }
        }
    }
    if (PrimaryHeld() || aims->Count() == 0)
    {
        return;
    }
    const VorlaEngine::Vector2 a = SessionSteps::MeanAim(aims);
    aims->Clear();
    LevelObject* highlighted = lvlHighlightObject[0];
    // Only a body can take a velocity, whatever its IsPhysical flag says.
    if (highlighted != nullptr && highlighted->IsPhysical && IsBody(highlighted))
    {
        auto* body = reinterpret_cast<PhysObject*>(highlighted);
        // The aim replaces the old velocity instead of adding to it. Its length sets the speed: 1
        // gives 1100 and 0.5 gives 550.
        body->Velocity = a * 1100.0f;
        body->IsBeingDragged = false;
        if (highlighted->Kind == LevelObjectKind::Critter)
        {
            reinterpret_cast<Critter*>(body)->isGrounded = false;
        }
        // A flick restarts the trail's recording from the new body.
        PhysObject::GhostObject = body;
        PhysObject::GhostTimer = 0.0f;
        PhysObject::GhostTimerStep = 0;
        StoreGhostColorAndScale(a);
        Managed::ArrayOf<PhysObject*>* drag = get_lvlDragObject();
        // The drag slot is emptied only if it holds this body, so another dragged object stays
        // held.
        if ((*drag)[0] == body)
        {
            (*drag)[0] = nullptr;
        }
        // A very weak flick gets neither particles nor sound, but its velocity is set and the
        // handlers below are still called.
        if (a.magnitude() >= 0.02f)
        {
            if (MKMain::ParticleManager != nullptr && TargetPlayer != nullptr)
            {
                MKMain::ParticleManager->CreateFX_TargetFlick(body, (*TargetPlayer)[0]);
            }
            if (MKMain::Audio != nullptr)
            {
                MKMain::Audio->PlaySound(SoundType::TargetFlick);
            }
        }
        // A handler that unsubscribes while it runs leaves this flick's list as it was.
        if (FlickEventHandler* handlers = FlickHandler)
        {
            handlers->Invoke(body, 0);
        }
    }
    if (target != nullptr)
    {
        target->Rotation = 0.0f;
    }
    fArrowScale[0] = 0.0f;
    // Runs even when nothing was highlighted, so the pointer travel around the release cannot
    // shift the target in the next pointer step.
    IgnoreRecentMouseMovement = true;
    if (target != nullptr)
    {
        target->set_Position(wtfvec);
    }
}
} // namespace Game
