#pragma once

#include <cstdint>

// The music tracks and voice lines a game folder holds for the scene generation: the data builder
// makes each under its folder by these names, and the game scene hands them to the music and voice
// managers.
namespace Game::Scene
{
inline constexpr const char* kSceneMusicFolder = "SceneMusic/";
inline constexpr const char* kMenuTrack = "MenuMusic";
inline constexpr const char* kBossTrack = "BossMusic";
inline constexpr const char* kCreditsTrack = "CreditsMusic";
// The level playlist, played in this order.
inline constexpr const char* const kLevelTracks[] = {"LevelMusic1", "LevelMusic2", "LevelMusic3"};
// Placeholder tracks are a few seconds long, so a session hears the playlist advance and wrap.
inline constexpr float kMenuTrackSeconds = 4.0f;
inline constexpr float kLevelTrackSeconds = 3.0f;

inline constexpr const char* kSceneVoiceFolder = "SceneVoices/";
// The voice manager's clip lists, by their field names; each holds kSceneVoiceLines lines, named the
// list's name followed by 1, 2, ... The lists ending in "R" are the swearing ones.
inline constexpr const char* const kSceneVoiceLists[] = {"AboutToDie",    "AboutToDieR",  "Grabbed",      "IdleHappy",
                                                         "IdleMorbid",    "Impact",       "Falling",      "OnFire",
                                                         "UngrabbedSexy", "UngrabbedSad", "UngrabbedSadR"};
inline constexpr int32_t kSceneVoiceLines = 2;
} // namespace Game::Scene
