#pragma once

// The keys level objects keep their named animations under in AnimationList.
namespace Game::AnimationNames
{
// The animation a kind starts with; every kind with named animations has one.
inline constexpr const char* kDefault = "Default";
inline constexpr const char* kSpringRelease = "Release";
inline constexpr const char* kSawSpin = "Spin";
inline constexpr const char* kSawBloodied = "Bloodied";
// The boss robots' poses; the idle pose is kDefault.
inline constexpr const char* kBossDescend = "Descend";
inline constexpr const char* kBossHurt = "Hurt";
inline constexpr const char* kBossWreck = "Wreck";
inline constexpr const char* kBossPatrol = "Patrol";
} // namespace Game::AnimationNames
