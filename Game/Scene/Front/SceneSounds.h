#pragma once

#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Loading/SceneNames.h"

// The effect clips the scene generation asks its sound manager for by name: the data builder makes
// one under the scene sound folder for each, looping ones as seamless loops, and the game scene
// hands those it finds to the manager.
namespace Game::Scene
{
struct SceneSound
{
    const char* name;
    bool loop;
};

inline constexpr const char* kSceneSoundFolder = "SceneSounds/";

// The clips of the sources that play one of their own: the achievement pop-up's, the spring's and
// the floor buttons' (their press), and the boss robot's attack phrase, hit and death.
inline constexpr const char* kAchievementSound = "Achievement";
inline constexpr const char* kSpringSound = "SpringBounce";
inline constexpr const char* kButtonSound = "ButtonPress";
inline constexpr const char* kBossPhraseSound = "BossPhrase";
inline constexpr const char* kBossHitSound = "BossHit";
inline constexpr const char* kBossDyingSound = "BossDying";

inline constexpr SceneSound kSceneSounds[] = {
    {SceneNames::kRainSound, true},
    {SceneNames::kSpikeDeathSound, false},
    {SceneNames::kIgnitionSound, false},
    {SceneNames::kZapSound, false},
    {SceneNames::kClickSound, false},
    {SceneNames::kElevatorCloseSound, false},
    {SceneNames::kLevelWonSound, false},
    {SceneNames::kFinalLevelSound, false},
    {SceneNames::kLevelFailedSound, false},
    {SceneNames::kElevatorDoorSound, false},
    {SceneNames::kExplosionSounds[0], false},
    {SceneNames::kExplosionSounds[1], false},
    {SceneNames::kExplosionSounds[2], false},
    {SceneNames::kFireLoopSound, true},
    {SceneNames::kOilSplashSound, false},
    {SceneNames::kBleedingLoopSound, true},
    {SceneNames::kSplatSound, false},
    {SceneNames::kFanSound, true},
    {SceneNames::kBubblePopSound, false},
    {SceneNames::kZapperHum, true},
    {SceneNames::kBombTickSound, true},
    {FrontNames::kClickSound, false},
    {SceneNames::kTutorialSuccessSound, false},
    {SceneNames::kTutorialFailureSound, false},
    {SceneNames::kTutorialElevatorSound, false},
    {SceneNames::kElevatorCaptureSound, false},
    {kAchievementSound, false},
    {kSpringSound, false},
    {kButtonSound, false},
    {kBossPhraseSound, true},
    {kBossHitSound, false},
    {kBossDyingSound, false},
};
} // namespace Game::Scene
