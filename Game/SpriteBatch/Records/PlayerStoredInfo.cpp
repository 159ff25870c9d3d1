/*
 * Builds the player's progress record with its starting settings and containers, and registers its
 * fields for the managed class system. New() allocates the object and passes it to Construct,
 * which is also the registered constructor.
 */
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Gives values to the settings and creates the lists and arrays. Scores, notices, counters and
// GameVersion are not touched, so on a reused object they would keep their old values.
void PlayerStoredInfo::Construct(PlayerStoredInfo* self)
{
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    // The two lists start empty and grow, while the three arrays below get their full length at
    // once from the constants in the header.
    self->PlayerBestResults = Managed::NewList<int32_t>();
    self->VolumeSoundFX = 6;
    self->VolumeMusic = 4;
    self->VolumeVoice = 10;
    self->Profanity = 2;
    self->Invert = 0;
    self->DeathRumble = true;
    self->SpecialScores = Managed::NewList<Managed::String*>();
    // NewArray takes the element class at run time and its result is cast, so the class passed
    // must match the element type of the field: int32 here, boolean for the next two.
    self->MP_Powerups = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(corlib.int32, kPowerupCount));
    self->SpecialUnlocked =
        reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(corlib.boolean, kSpecialLevelCount));
    self->Ac_KillTypes = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(corlib.boolean, kKillTypeCount));
}

PlayerStoredInfo* PlayerStoredInfo::New()
{
    auto* info = reinterpret_cast<PlayerStoredInfo*>(Managed::NewObject(Managed::ClassOf<PlayerStoredInfo>()));
    // Without an object there is nothing to fill, and the null goes back to the caller.
    if (info != nullptr)
    {
        Construct(info);
    }
    return info;
}

namespace
{
using P = PlayerStoredInfo;

// The strings are the element names of the progress file. Renaming a C++ member is harmless to
// stored files as long as its string here stays the same.
Managed::Class* const s_PlayerStoredInfo =
    Managed::ClassBuilder<P>(kGameImage, "Game", "PlayerStoredInfo")
        .Field<&P::PlayerBestResults>("PlayerBestResults")
        .Field<&P::VolumeSoundFX>("VolumeSoundFX")
        .Field<&P::VolumeMusic>("VolumeMusic")
        .Field<&P::VolumeVoice>("VolumeVoice")
        .Field<&P::Profanity>("Profanity")
        .Field<&P::Invert>("Invert")
        .Field<&P::DeathRumble>("DeathRumble")
        .Field<&P::SpecialScores>("SpecialScores")
        .Field<&P::Special_FlayPigeonsScore>("Special_FlayPigeonsScore")
        .Field<&P::Special_SawsSeconds>("Special_SawsSeconds")
        .Field<&P::Special_SawsTenths>("Special_SawsTenths")
        .Field<&P::Special_MassacreScore>("Special_MassacreScore")
        .Field<&P::Special_LaserScore>("Special_LaserScore")
        .Field<&P::Special_RainMinutes>("Special_RainMinutes")
        .Field<&P::Special_RainSeconds>("Special_RainSeconds")
        .Field<&P::Special_BossScore>("Special_BossScore")
        .Field<&P::Notice_LevelEditorFirstTime>("Notice_LevelEditorFirstTime")
        .Field<&P::MP_ChangedSettings>("MP_ChangedSettings")
        .Field<&P::MP_Powerups>("MP_Powerups")
        .Field<&P::SpecialUnlocked>("SpecialUnlocked")
        .Field<&P::Notice_AchievemintFirstTime>("Notice_AchievemintFirstTime")
        .Field<&P::PatchNotice_AimingTools>("PatchNotice_AimingTools")
        .Field<&P::PatchNotice_AimingToolsFirstUseIngame>("PatchNotice_AimingToolsFirstUseIngame")
        .Field<&P::PatchNotice_Version12>("PatchNotice_Version12")
        .Field<&P::LevelRestarts>("LevelRestarts")
        .Field<&P::Ac_Despair01>("Ac_Despair01")
        .Field<&P::Ac_Despair02>("Ac_Despair02")
        .Field<&P::Ac_KillTypes>("Ac_KillTypes")
        .Field<&P::Ac_TotalKills>("Ac_TotalKills")
        .Field<&P::GameVersion>("GameVersion")
        .Constructor<&P::Construct>()
        .Register();
} // namespace
} // namespace Game
