// How a critter dies: the common steps, the effects of each kind of death, the fall out of the
// level, and the kill statistics of the player's profile.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Rumble.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"

namespace Game
{
namespace
{
using VorlaEngine::Vector2;

// The desktop service's statistic names.
constexpr const char* kTotalKillsStat = "Stat_TotalKills";
constexpr const char* kKillTypesStat = "Stat_KillTypes";
// KillMilestone picks the index into this array, so the order of the names must follow its limits
// of 100, 250 and 500.
constexpr const char* kKillMilestoneStats[] = {"Stat_Kills100", "Stat_Kills250", "Stat_Kills500"};

// The kill-type flag of each death; -1 for none.
constexpr int32_t KillTypeFlag(DeathType type)
{
    // The result is an index into Ac_KillTypes. Shredded and Drowned take the default and leave no
    // flag. Fell owns index 0, which ApplyDeath skips and NotifyOfFall sets.
    switch (type)
    {
        case DeathType::Fell:
            return 0;
        case DeathType::Impaled:
            return 1;
        case DeathType::Chopped:
            return 2;
        case DeathType::Exploded:
            return 3;
        case DeathType::Burned:
            return 4;
        case DeathType::Zapped:
            return 5;
        default:
            return -1;
    }
}

// Kills count outside the editor's preview and outside custom levels.
bool KillsCount()
{
    return MKMain::GameState != GameState::Preview && MKMainMenu::menuLastActive != 2;
}

// A testTimer of -1 means not started, and only that value is replaced by 0. Later deaths in the
// same level therefore leave a running timer alone.
void StartTestTimer()
{
    Level* level = MKIngame::LevelCurrent;
    if (level != nullptr && level->testTimer == -1.0f)
    {
        level->testTimer = 0.0f;
    }
}

// The rumble depends on the profile's DeathRumble setting, and without a loaded profile there is
// none.
void Vibrate(float duration, float lfStart, float hfStart, float lfEnd, float hfEnd)
{
    if (MKMain::PlayerInfo != nullptr && MKMain::PlayerInfo->DeathRumble)
    {
        Rumble::Vibrate(duration, lfStart, hfStart, lfEnd, hfEnd);
    }
}

void Play(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// The profile's counter rises whether or not the service runs. The service is sent the new total
// rather than an increment, so kills made while it was away are included the next time. The
// increment has to come first, because SteamUpdateForKillCount reads the counter again.
void CountKill()
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr)
    {
        return;
    }
    ++info->Ac_TotalKills;
    if (SteamMgr::get_Instance()->get_IsRunning())
    {
        SteamMgr::get_Instance()->SetStat(Managed::NewString(kTotalKillsStat), info->Ac_TotalKills, true);
        Critter::SteamUpdateForKillCount();
    }
}

// An index outside the array, including the -1 of a death without a flag, is ignored. Setting a
// flag twice changes nothing.
void SetKillTypeFlag(int32_t flag)
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info != nullptr && info->Ac_KillTypes != nullptr && flag >= 0 && flag < info->Ac_KillTypes->Length())
    {
        (*info->Ac_KillTypes)[flag] = true;
    }
}

void Resize(Animation* animation, float size)
{
    if (animation != nullptr)
    {
        animation->animationFrame.set_width(size);
        animation->animationFrame.set_height(size);
    }
}
} // namespace

// Progress is due at multiples of 25 from 25 to 475, measured against the next limit still ahead.
// 75 kills give stat 0 and max 100; exactly 100 give stat 1 and max 250; 250 give stat 2 and max
// 500. For other counts, among them 0 and 500, it returns false and leaves both outputs untouched.
bool Critter::KillMilestone(int32_t kills, int32_t& stat, int32_t& max)
{
    if (kills <= 0 || kills % 25 != 0 || kills > 499)
    {
        return false;
    }
    stat = kills < 100 ? 0 : kills < 250 ? 1 : 2;
    max = kills < 100 ? 100 : kills < 250 ? 250 : 500;
    return true;
}

// The flags travel as one integer, so a flag must be set in the profile before this call to be
// part of it.
void Critter::SteamSetKillTypes()
{
    if (!SteamMgr::get_Instance()->get_IsRunning() || MKMain::PlayerInfo == nullptr)
    {
        return;
    }
    SteamMgr::get_Instance()->SetStat(Managed::NewString(kKillTypesStat),
                                      AchievementManager::BoolArrayToInt(MKMain::PlayerInfo->Ac_KillTypes), true);
}

// Works from the stored total, so it belongs after the increment in CountKill. At 125 kills it
// shows 125 of 250 under the second milestone name.
void Critter::SteamUpdateForKillCount()
{
    if (!SteamMgr::get_Instance()->get_IsRunning() || MKMain::PlayerInfo == nullptr)
    {
        return;
    }
    const int32_t kills = MKMain::PlayerInfo->Ac_TotalKills;
    int32_t stat = 0;
    int32_t max = 0;
    if (KillMilestone(kills, stat, max))
    {
        SteamMgr::get_Instance()->IndicateStat(Managed::NewString(kKillMilestoneStats[stat]), kills, max);
    }
}

void Critter::Kill(DeathType deathType, LevelObject* obj)
{
    // Hazards reach a critter more than once; only the first death counts or shows.
    if (deathHandled)
    {
        return;
    }
    // Raised before the handlers run, so a handler that calls Kill again returns at once. Dead
    // could not serve as this guard, since Drowned and Fell do not set it here.
    deathHandled = true;
    Level* level = MKIngame::LevelCurrent;
    // A copy's death is a prediction, not a statistic.
    if (!IsDecoyCritter)
    {
        StartTestTimer();
    }
    const bool counts = KillsCount() && !IsDecoyCritter;
    // Falls are left out because NotifyOfFall counts them itself; a fall passing through both
    // would otherwise count twice.
    if (deathType != DeathType::Fell && !Dead && counts)
    {
        CountKill();
    }
    // This is the default pose. It must be set before ApplyDeath, which replaces it for exploded,
    // burned and zapped critters and for some impaled ones.
    SwitchTo(DeadPose, false);
    DrawOrder = MKIngame::sortDeadCritters;
    // A dead critter can no longer be dragged. The loop goes through all slots, so a critter held
    // in two of them is released from both.
    if (Managed::ArrayOf<PhysObject*>* dragged = MKIngame::lvlDragObject)
    {
        for (int32_t k = 0; k < dragged->Length(); ++k)
        {
            if ((*dragged)[k] == this)
            {
                (*dragged)[k] = nullptr;
            }
        }
    }
    if (OilEmitter != nullptr)
    {
        OilEmitter->ScheduleRemoval = true;
    }
    // Handlers run before ApplyDeath, so for an ordinary death they still see Dead as false. A
    // decoy's handlers are called as well.
    if (DeathEventHandler* handlers = DeathHandler)
    {
        handlers->Invoke(this, deathType);
    }
    auto* rules = level != nullptr ? reinterpret_cast<Ruleset*>(level->Ruleset) : nullptr;
    if (level != nullptr && level->RulesetType == RulesetType::Multiplayer && rules != nullptr)
    {
        // The point goes to the other side: the death of a critter with Player_MP 2 raises the
        // first player's tracker, and the reverse.
        if (Player_MP == 2)
        {
            rules->set_Tracker_P1Saves(rules->get_Tracker_P1Saves() + 1);
        }
        else if (Player_MP == 1)
        {
            rules->set_Tracker_P2Saves(rules->get_Tracker_P2Saves() + 1);
        }
    }
    // A decoy ends here without blood, sound effects or a place in TotalDeadCritters. Its parent
    // speaks instead, with the old vocals stopped first so that the warning does not overlap them.
    if (IsDecoyCritter)
    {
        if (!Dead && DecoyParent != nullptr)
        {
            if (DecoyParent->Vocalization != nullptr)
            {
                DecoyParent->Vocalization->Stop();
            }
            if (MKMain::Audio != nullptr)
            {
                MKMain::Audio->PlayVocals(DecoyParent, VocalsType::AboutToDie);
            }
        }
        BreakDecoyChecks = true;
        return;
    }
    if (Vocalization != nullptr)
    {
        Vocalization->Stop();
    }
    if (level != nullptr && level->RulesetType == RulesetType::Singleplayer && !level->SpecialLevel)
    {
        ++MKIngame::TotalDeadCritters;
    }
    CritterDeadCheck = true;
    ApplyDeath(deathType, obj, counts);
}

// Kill calls this last, after the default pose and the handlers. The argument counts is worked out
// there once, so the kill total and the kill-type flags follow the same decision.
void Critter::ApplyDeath(DeathType deathType, LevelObject* obj, bool counts)
{
    ParticleManager* particles = MKMain::ParticleManager;
    // The full delay and fade time together. Shredded and Chopped start TimeFaded at this value,
    // while Impaled and Exploded start it at 0 and keep a body to fade.
    const float gone = MKIngame::CritterFadeTime + TimeBeginFading;
    switch (deathType)
    {
        case DeathType::Impaled:
            Dead = true;
            TimeFaded = 0.0f;
            // The body slides down the spikes.
            Velocity = Vector2(0.0f, Velocity.magnitude());
            Bounce = 0.0f;
            if (particles != nullptr)
            {
                particles->CreateFX_DeathSpikes(this);
            }
            // The object is optional, as the blast code passes null. It supplies only the height
            // of the stains; their x is the critter's own, so the blood lies in line with the
            // body.
            if (obj != nullptr)
            {
                const float spikesY = obj->get_Position().y;
                DecalManager::AddDecal(Vector2(position.x, spikesY), MKIngame::texBloodSpatter01, DecalType::Blood);
                DecalManager::AddDecal(Vector2(position.x, spikesY + 32.0f), MKIngame::texBloodSpatter01,
                                       DecalType::Blood);
            }
            if (VorlaEngine::Random::Range(0, 5) == 0)
            {
                SwitchTo(EyeballPopped, false);
                if (particles != nullptr)
                {
                    particles->CreateFX_DeathEyeballPop(this);
                }
            }
            Play(AudioManager::sndDeathSplat1);
            Vibrate(0.2f, 0.5f, 0.5f, 0.25f, 0.25f);
            break;
        case DeathType::Shredded:
            Dead = true;
            TimeFaded = gone;
            if (particles != nullptr)
            {
                particles->CreateFX_DeathShredding(this);
            }
            Vibrate(0.5f, 0.2f, 0.75f, 0.1f, 0.25f);
            break;
        case DeathType::Exploded:
            Dead = true;
            TimeFaded = 0.0f;
            // The whole speed is turned downwards, since y grows down the screen. A critter flying
            // at (300, -400) continues at (0, 500).
            Velocity = Vector2(0.0f, Velocity.magnitude());
            Bounce = 0.0f;
            SwitchTo(ExplodedPose, false);
            if (particles != nullptr)
            {
                particles->CreateFX_DeathExploded(this);
                particles->CreateFX_DeathExplodeyBits(this);
            }
            break;
        case DeathType::Chopped:
            Dead = true;
            TimeFaded = gone;
            if (particles != nullptr)
            {
                particles->CreateFX_DeathBloodRadial(this);
                particles->CreateFX_DeathChopped(this);
            }
            Play(AudioManager::sndBuzzsaw);
            Vibrate(0.5f, 0.15f, 0.4f, 0.05f, 0.1f);
            break;
        case DeathType::Burned:
            Dead = true;
            IsOnFire = true;
            TextureID = 35;
            // An airborne critter keeps the velocity it has.
            if (isGrounded)
            {
                // A hop off the ground.
                Velocity.y = -640.0f;
                // A standing critter would hop on the spot, so it is sent off at walking speed in
                // the direction it faces.
                if (Velocity.x == 0.0f)
                {
                    Velocity.x = SpriteEffects == SpriteEffects::None ? kWalkSpeed : -kWalkSpeed;
                }
            }
            SwitchTo(Burning, true);
            // Follows SwitchTo so that the burning animation is the one resized. The origin of
            // (64, 64) is the middle of the 128 by 128 frame.
            Resize(CurrentAnimation(), 128.0f);
            origin = Vector2(64, 64);
            if (MKMain::Audio != nullptr)
            {
                MKMain::Audio->PlayVocals(this, VocalsType::OnFire);
            }
            Play(AudioManager::sndIgnite);
            Vibrate(0.25f, 0.5f, 0.1f, 0.0f, 0.0f);
            break;
        case DeathType::Zapped:
            Dead = true;
            // Without gravity or velocity the body hangs where the shock caught it.
            Gravity = 0.0f;
            Velocity = Vector2::zero();
            TextureID = 37;
            Color = MKHUD::cWhite;
            SwitchTo(Electrocuted, false);
            Resize(CurrentAnimation(), 128.0f);
            origin = Vector2(64, 64);
            if (particles != nullptr)
            {
                particles->CreateFX_CritterShock(this);
            }
            Play(AudioManager::sndDeathShocked);
            Vibrate(1.5f, 0.1f, 0.5f, 0.1f, 0.5f);
            break;
        case DeathType::Drowned:
        case DeathType::Fell:
            break;
    }
    const int32_t flag = KillTypeFlag(deathType);
    // The test is above 0, not from 0, because index 0 belongs to falls. The flag is stored before
    // the service is told, as SteamSetKillTypes sends what the profile holds.
    if (counts && flag > 0)
    {
        SetKillTypeFlag(flag);
        SteamSetKillTypes();
    }
}

// Handles the fall itself, apart from Kill: sound, handlers, statistics and test timer. It sets
// neither Dead nor deathHandled. A burning critter makes no falling sound.
void Critter::NotifyOfFall()
{
    if (!IsOnFire && MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(SoundType::CritterFall);
    }
    if (DeathEventHandler* handlers = DeathHandler)
    {
        handlers->Invoke(this, DeathType::Fell);
    }
    if (KillsCount() && !IsDecoyCritter)
    {
        SetKillTypeFlag(KillTypeFlag(DeathType::Fell));
        CountKill();
    }
    // Kept outside the KillsCount test, so the timer also starts where kills are not recorded,
    // such as the editor's preview.
    if (!IsDecoyCritter)
    {
        StartTestTimer();
    }
}
} // namespace Game
