/*
 * Declares the player's progress record: settings, scores, notices shown, unlocks and counters,
 * with the lists and arrays that Construct creates for them.
 */
#pragma once

#include "Platform/Managed/CollectionTypes.h"

#include <cstdint>

namespace Game
{
// The player's progress file: every public field is an element of the document, named exactly and
// in this order (the spellings are stored data).
struct PlayerStoredInfo : Managed::Object
{
    // Lengths of the arrays made in Construct: MP_Powerups has indexes 0 to 7, SpecialUnlocked 0
    // to 23 and Ac_KillTypes 0 to 5.
    static constexpr int32_t kPowerupCount = 8;
    static constexpr int32_t kSpecialLevelCount = 24;
    static constexpr int32_t kKillTypeCount = 6;

    // This pointer and the other container pointers are assigned in Construct, so the object must
    // pass through it before they are used.
    Managed::List<int32_t>* PlayerBestResults;
    int32_t VolumeSoundFX;
    int32_t VolumeMusic;
    int32_t VolumeVoice;
    int32_t Profanity;
    int32_t Invert;
    bool DeathRumble;
    Managed::List<Managed::String*>* SpecialScores;
    int32_t Special_FlayPigeonsScore;
    int32_t Special_SawsSeconds;
    int32_t Special_SawsTenths;
    int32_t Special_MassacreScore;
    int32_t Special_LaserScore;
    int32_t Special_RainMinutes;
    int32_t Special_RainSeconds;
    int32_t Special_BossScore;
    bool Notice_LevelEditorFirstTime;
    bool MP_ChangedSettings;
    Managed::ArrayOf<int32_t>* MP_Powerups;
    Managed::ArrayOf<bool>* SpecialUnlocked;
    bool Notice_AchievemintFirstTime;
    bool PatchNotice_AimingTools;
    bool PatchNotice_AimingToolsFirstUseIngame;
    bool PatchNotice_Version12;
    int32_t LevelRestarts;
    int32_t Ac_Despair01;
    int32_t Ac_Despair02;
    Managed::ArrayOf<bool>* Ac_KillTypes;
    int32_t Ac_TotalKills;
    int32_t GameVersion;

    static void Construct(PlayerStoredInfo* self);
    static PlayerStoredInfo* New();
};
} // namespace Game
