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
// The mobile camera's log lines.
inline constexpr const char* kDpiLog = "CamMobile: screen dots per inch ";
inline constexpr const char* kScreenInchesLog = "CamMobile: screen diagonal in inches ";
inline constexpr const char* kScreenSizeUnknownLog = "CamMobile: screen size unknown; using the large width";
inline constexpr const char* kWidthLog = "CamMobile: design width ";
// The camera transitions' refusal and the names of their camera objects.
inline constexpr const char* kTransitionRefusedLog = "CamTransition: a transition already holds the cameras";
inline constexpr const char* kSlideNoPictureLog = "CamTransition: no world map picture for the stage ";
inline constexpr const char* kTransitionCamera1 = "Transition Camera 1";
inline constexpr const char* kTransitionCamera2 = "Transition Camera 2";
inline constexpr const char* kTransitionCameraIngame = "Transition Camera Ingame";
inline constexpr const char* kTransitionBackgroundLayer = "Background";
// The capture texture of the play-time chain and the mask cameras' textures; also the mask's default
// global texture name.
inline constexpr const char* kCaptureTextureName = "_PostProcessScreen";
inline constexpr const char* kDefaultMaskName = "_MaskTex";
// The global names of the heat-distortion and the light-and-fog masks of a level.
inline constexpr const char* kHeatMaskName = "_MaskHeat";
inline constexpr const char* kLightFogMaskName = "_MaskLightFog";
// The screenshot's two log lines; the written one carries the game time in seconds.
inline constexpr const char* kScreenshotWrittenLog = "Screenshotter: picture written at ";
inline constexpr const char* kScreenshotFailedLog = "Screenshotter: the picture could not be written";
// Beside the picture while it is written; renamed over it once complete.
inline constexpr const char* kScreenshotTemporarySuffix = ".writing";
// Logged when the play-time chain changes its way: the main camera drawing into the capture texture,
// or straight to the screen.
inline constexpr const char* kChainOnLog = "PostProcessFinalize: the main camera draws through the capture texture";
inline constexpr const char* kChainBypassedLog = "PostProcessFinalize: the main camera draws to the screen";
} // namespace Game::Scene::CameraNames
