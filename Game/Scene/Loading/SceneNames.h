#pragma once

// The fixed texts of the scene generation: object names and log lines.
namespace Game::Scene::SceneNames
{
inline constexpr const char* kPoolParent = "Pools";
inline constexpr const char* kPoolHolderSuffix = " Pool";
inline constexpr const char* kPoolExistsLog = "LevelPrefabs: a pool already exists for ";
inline constexpr const char* kPoolCreatedLog = "LevelPrefabs: pool of ";
inline constexpr const char* kPoolEmptyLog = "LevelPrefabs: pool empty at ";
inline constexpr const char* kDropInLog = "LevelLoader: loading drop-in level ";
inline constexpr const char* kFailToLoadLog = "LevelLoader: could not load level ";
// The world map sky's log lines; the location line carries the service's status only.
inline constexpr const char* kLocationStatusLog = "WorldMapLighting: location service status ";
inline constexpr const char* kSkySummerTimeLog = "WorldMapLighting: summer time ";
inline constexpr const char* kSkyNowLog = ", now ";
inline constexpr const char* kSkySunsetLog = ", sunset today ";
inline constexpr const char* kSkySummerTimeAgainLog = ", summer time ";
} // namespace Game::Scene::SceneNames
