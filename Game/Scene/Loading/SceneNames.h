#pragma once

// The fixed texts of the scene generation's pools and loader: object names and log lines.
namespace Game::SceneNames
{
inline constexpr const char* kPoolParent = "Pools";
inline constexpr const char* kPoolHolderSuffix = " Pool";
inline constexpr const char* kPoolExistsLog = "LevelPrefabs: a pool already exists for ";
inline constexpr const char* kPoolCreatedLog = "LevelPrefabs: pool of ";
inline constexpr const char* kPoolEmptyLog = "LevelPrefabs: pool empty at ";
inline constexpr const char* kDropInLog = "LevelLoader: loading drop-in level ";
inline constexpr const char* kFailToLoadLog = "LevelLoader: could not load level ";
} // namespace Game::SceneNames
