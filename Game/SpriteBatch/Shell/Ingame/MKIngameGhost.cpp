// The two aiming aids of a single player: the ghost trail that records where the last flicked body
// went, and the trajectory preview that flies a probe body ahead of time with the current aim.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/Key.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
using SessionSteps::IsBody;

namespace
{
// The trail is complete after this many recorded positions.
constexpr int32_t kTrailPositions = 8;
// A fixed step in seconds, so the predicted path does not depend on the frame rate.
constexpr float kPreviewStep = 0.016f;

void PlayGhostClick()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndGhostClick);
    }
}

// The probe is never part of a level, so making it leaves the level's object count as it was.
PhysObject* Probe()
{
    // Created on first use and kept in a static for later previews. UpdateAimingTools sets its
    // size, position, physics and velocity again before each flight, so nothing from an earlier
    // flight decides the next.
    if (MKIngame::lvlGhostObject == nullptr)
    {
        Level* level = MKIngame::LevelCurrent;
        const int32_t counted = level != nullptr ? level->TotalObjects : 0;
        MKIngame::lvlGhostObject = PhysObject::New();
        if (level != nullptr)
        {
            level->TotalObjects = counted;
        }
    }
    return MKIngame::lvlGhostObject;
}
} // namespace

// Only the change from false to true brings the penalty text, the flash and the sound. Further
// calls with true just store the flag, which lets UpdateAimingTools call this on every previewed
// frame. Storing false arms the penalty again.
void MKIngame::set_UsedAimingTools(bool value)
{
    // Without a level there is no score line to mark, so the flag is only stored.
    if (!usedAimingTools && value && LevelCurrent != nullptr)
    {
        auto* rules = reinterpret_cast<Ruleset*>(LevelCurrent->Ruleset);
        if (rules != nullptr)
        {
            rules->Tracker_strToolUsePenalty = Managed::NewString(SessionTexts::kToolUsePenalty);
            // Half the text's size moves the flash from the text's corner to its middle. Without
            // the font it stays zero and the flash sits at the corner.
            VorlaEngine::Vector2 half(0.0f, 0.0f);
            if (MKMain::Font36 != nullptr)
            {
                half = MKMain::Font36->Measurestring(rules->Tracker_strToolUsePenalty) * 0.5f;
            }
            ExplosionFlash* flash = ExplosionFlash::New(MKHUD::vecSPScore + rules->vecToolUsePenalty + half, 0.2f);
            if (flash != nullptr)
            {
                flash->set_Color(VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
            }
        }
        if (MKMain::Audio != nullptr)
        {
            MKMain::Audio->PlaySound(AudioManager::sndPowerupAcquired);
        }
    }
    usedAimingTools = value;
}

// Records the position of GhostObject each time GhostTimerThreshold has passed. After eight
// positions it publishes the trail and lets go of the body, so nothing more is recorded until
// GhostObject is set again.
void MKIngame::UpdateGhostTrail()
{
    PhysObject* ghost = PhysObject::GhostObject;
    if (ghost == nullptr)
    {
        return;
    }
    PhysObject::GhostTimer += VorlaEngine::Time::get_deltaTime();
    if (PhysObject::GhostTimer >= PhysObject::GhostTimerThreshold)
    {
        // Allocated at the first recorded position and reused by later trails, which overwrite it
        // from entry 0.
        if (PhysObject::GhostVectors == nullptr)
        {
            PhysObject::GhostVectors = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
                Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), PhysObject::kGhostVectorCount));
        }
        Managed::ArrayOf<VorlaEngine::Vector2>* trail = PhysObject::GhostVectors;
        const int32_t step = PhysObject::GhostTimerStep;
        if (trail != nullptr && step >= 0 && step < trail->Length())
        {
            (*trail)[step] = reinterpret_cast<LevelObject*>(ghost)->get_Position();
        }
        // Set to zero instead of reduced by the threshold, so a long frame records one position
        // and its extra time is dropped. The step advances even when the position could not be
        // stored.
        PhysObject::GhostTimer = 0.0f;
        ++PhysObject::GhostTimerStep;
    }
    if (PhysObject::GhostTimerStep >= kTrailPositions)
    {
        PhysObject::GhostAvailable = true;
        // A body at rest gives the zero direction, angle 0, rather than a NaN.
        const VorlaEngine::Vector2 direction = Helper::NormVec2(ghost->Velocity);
        // Taken from the velocity at the moment of the last position, so the arrow shows where the
        // body was heading as the trail ended.
        PhysObject::GhostArrowAngle = std::atan2(direction.y, direction.x);
        PhysObject::GhostTimer = 0.0f;
        PhysObject::GhostTimerStep = 0;
        PhysObject::GhostObject = nullptr;
    }
}

// Handles the two toggle keys first and then, while the preview is on, flies the probe with the
// current aim and leaves the result in GhostPosition and GhostArrowAngle for DrawCompositeEffects.
// It works only under the single player ruleset.
void MKIngame::UpdateAimingTools()
{
    Level* level = LevelCurrent;
    if (level == nullptr || level->RulesetType != RulesetType::Singleplayer)
    {
        return;
    }
    const bool firstLevel = MKMainMenu::get_IsFirstLevel();
    const bool ghostDown = VorlaEngine::Input::GetKeyDown(Key::get_Ghost());
    const bool previewDown = VorlaEngine::Input::GetKeyDown(Key::get_Preview());
    // The trail can be toggled only once UpdateGhostTrail has completed one. Hiding it counts as
    // using the tool just as showing it does.
    if (ghostDown && !firstLevel && PhysObject::GhostAvailable)
    {
        PhysObject::GhostVisible = !PhysObject::GhostVisible;
        set_UsedAimingTools(true);
    }
    if (previewDown && !firstLevel)
    {
        // This is the session's own flag for the preview. PhysObject::GhostVisible above belongs
        // to the recorded trail, and the two toggle independently.
        GhostVisible = !GhostVisible;
        set_UsedAimingTools(true);
        PlayGhostClick();
        Managed::String* text = Managed::NewString(GhostVisible ? SessionTexts::kPreviewOn : SessionTexts::kPreviewOff);
        Message* notice = Message::New(text, MKMain::Font36, MKHUD::cWhite, 1.5f, HorizontalPosition::Center,
                                       VerticalPosition::Center);
        if (notice != nullptr)
        {
            notice->AddOutline(2.0f, MKHUD::cBlack);
            notice->Visible = true;
            notice->TimerActive = true;
            MKHUD::AddMessage(notice);
        }
    }
    const auto* target = TargetPlayer != nullptr && TargetPlayer->Length() > 0
                             ? reinterpret_cast<const LevelObject*>((*TargetPlayer)[0])
                             : nullptr;
    // A flight needs a drawn arrow, at least one dot, a target and the preview switched on. The
    // dot count also keeps the division for perDot away from zero.
    if (fArrowScale[0] > 0.0f && GhostDots >= 1 && target != nullptr && target->Rotation != GhostLastTargetAngle &&
        GhostVisible)
    {
        set_UsedAimingTools(true);
        PhysObject* probe = Probe();
        auto* probeObj = reinterpret_cast<LevelObject*>(probe);
        LevelObject* highlighted = lvlHighlightObject[0];
        // Only a body lends the probe its flight; anything else previews the default probe.
        if (highlighted != nullptr && IsBody(highlighted))
        {
            const auto* body = reinterpret_cast<const PhysObject*>(highlighted);
            probeObj->BoundingRect.m_Width = highlighted->BoundingRect.width();
            probeObj->BoundingRect.m_Height = highlighted->BoundingRect.height();
            probeObj->set_Position(highlighted->get_Position());
            probe->Bounce = body->Bounce;
            probe->Gravity = body->Gravity;
            probeObj->CollisionRules = highlighted->CollisionRules;
            // Full opacity for a real body's path. The default probe below gets 0.35, so a path
            // without a body to throw looks fainter.
            GhostAlpha = 1.0f;
        }
        else
        {
            probeObj->BoundingRect.m_Width = 64.0f;
            probeObj->BoundingRect.m_Height = 64.0f;
            probeObj->set_Position(posTargetPlayer[0]);
            probe->Bounce = 0.25f;
            probe->Gravity = 900.0f;
            probeObj->CollisionRules = CollisionRules::Intangible;
            GhostAlpha = 0.35f;
        }
        // The probe is hidden and flagged as a ghost before its first Update, since those calls
        // run it against the real level.
        probeObj->Visible = false;
        probe->IsGhostObject = true;

        VorlaEngine::Vector2 launch = SessionSteps::MeanAim(TargetAimList[0]);
        // Off the PC x is mirrored, and Invert 1 or 3 then reverses both axes. An aim of (0.6,
        // -0.8) becomes (-0.6, -0.8), and with the inversion (0.6, 0.8).
        if (!MKMain::IsOnPC)
        {
            launch.x = -launch.x;
            const PlayerStoredInfo* info = MKMain::PlayerInfo;
            if (info != nullptr && (info->Invert == 1 || info->Invert == 3))
            {
                launch = -launch;
            }
        }
        probe->Velocity = launch * 1100.0f;
        const int32_t dots = GhostDots < kGhostPositions ? GhostDots : kGhostPositions;
        // Uses the full GhostDots even when dots is capped, so the cap shortens the path and
        // leaves the spacing alone.
        const float perDot = 1.0f / float(GhostDots);
        for (int32_t d = 0; d < dots; ++d)
        {
            // The test includes t equal to perDot and starts at 0, so a dot covers slightly more
            // than its share. With 10 dots perDot is 0.1, t runs from 0 to 0.096, and 7 steps fly
            // 0.112 seconds.
            for (float t = 0.0f; perDot >= t; t += kPreviewStep)
            {
                probe->Update(level, kPreviewStep);
            }
            // The probe is not put back between dots, so each position continues the same flight.
            GhostPosition[d] = probeObj->get_Position();
        }
        const VorlaEngine::Vector2 direction = Helper::NormVec2(probe->Velocity);
        GhostArrowAngle = std::atan2(direction.y, direction.x);
        // No ordinary rotation equals this value, so the angle test above passes again on the next
        // call and the path follows a body that moves while the aim stays still.
        GhostLastTargetAngle = -999.0f;
    }
    // With no dots to show, the preview is switched off again even if the key has just turned it
    // on.
    if (GhostDots < 1)
    {
        GhostVisible = false;
    }
    if (ghostDown && PhysObject::GhostAvailable)
    {
        PlayGhostClick();
    }
    else if (previewDown && GhostDots >= 1)
    {
        PlayGhostClick();
    }
}
} // namespace Game
