#pragma once

// The fixed texts of content loading and asset streaming: the two bundle files in the
// streaming-assets folder, the URL scheme, the bold-font marker, the object names and the log lines.
namespace Game::ContentNames
{
inline constexpr const char* kMainBundleFile = "content.bundle";
inline constexpr const char* kInitialBundleFile = "initial.bundle";
inline constexpr const char* kFileScheme = "file://";
// A regular and a bold font of each size: "Font24" and "Font24b".
inline constexpr char16_t kBoldMarker = u'b';
inline constexpr const char* kAudioContainer = "Audio Container";
// The main bundle's prefab of the main menu's special-level alert.
inline constexpr const char* kSpecialLevelAlert = "SpecialLevelAlert";
inline constexpr const char* kMissingAssetLog = "Content: no asset named ";
inline constexpr const char* kStreamingLog = "AssetStreamer: streaming ";
inline constexpr const char* kInitialBundleLog = "AssetStreamer: initial bundle in";
inline constexpr const char* kMainRequestLog = "AssetStreamer: main bundle requested at ";
inline constexpr const char* kMainBundleLog = "AssetStreamer: main bundle in at ";
inline constexpr const char* kBundleErrorLog = "AssetStreamer: main bundle failed: ";
inline constexpr const char* kPreloadQueuedLog = "AssetStreamer: shell textures queued at ";
inline constexpr const char* kDeserializeLog = "MKMain: reading resource ";
inline constexpr const char* kMissingResourceLog = "MKMain: no text resource named ";
} // namespace Game::ContentNames
