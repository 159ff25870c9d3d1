#pragma once

#include "Game/Scene/Effects/EffectPropertyNames.h"

// The achievements' own texts: log lines, marker names, the list's separator and the property that
// colours a completed row.
namespace Game::Scene::AchievementNames
{
// Followed by the game time of the write.
inline constexpr const char* kHardSaveLog = "Achievements: preferences written at ";
// Followed by the number of restarts counted.
inline constexpr const char* kRestartCountLog = "Achievements: level restarts ";
inline constexpr const char* kDrumMarker = "AchievementDrumSeen";
inline constexpr const char* kDrumMarkerSpare = "AchievementDrumSpare";
inline constexpr const char* kDeathKindsMarker = "AchievementDeathKinds";
// Followed by the achievement's threshold, so each death count gets its own marker.
inline constexpr const char* kDeathTallyMarkerPrefix = "AchievementDeathTally";
inline constexpr const char* kQuickDeathsMarker = "AchievementQuickDeaths";
inline constexpr const char* kDecalBlocksMarker = "AchievementDecalBlocks";
inline constexpr const char* kSpeedRunMarker = "AchievementSpeedRun";
inline constexpr const char* kLowCritterMarker = "AchievementLowCritter";
// Between the progress and the threshold in a row of the list.
inline constexpr const char* kProgressSeparator = " / ";
// The material property of a completed row's pictures: 1 shows them in colour.
inline constexpr const char* kCompletedProperty = EffectNames::kColorize;
// A threshold the stored value cannot reach, and a routine name the class does not have.
inline constexpr const char* kMaxProgressRaised = "Achievement '%s': MaxProgress %d is below 1, read as 1";
inline constexpr const char* kMaxProgressLowered = "Achievement '%s': %d flags do not fit the stored value, read as 31";
inline constexpr const char* kUnknownRoutine = "Achievement '%s': no condition routine named '%s'; it is not evaluated";
} // namespace Game::Scene::AchievementNames
