#pragma once

// The fixed texts of the scene generation's cameras and sky.
namespace Game::Scene::CameraNames
{
// The world map sky's log lines; the location line carries the service's status only.
inline constexpr const char* kLocationStatusLog = "WorldMapLighting: location service status ";
inline constexpr const char* kSkySummerTimeLog = "WorldMapLighting: summer time ";
inline constexpr const char* kSkyNowLog = ", now ";
inline constexpr const char* kSkySunsetLog = ", sunset today ";
inline constexpr const char* kSkySummerTimeAgainLog = ", summer time ";
} // namespace Game::Scene::CameraNames
