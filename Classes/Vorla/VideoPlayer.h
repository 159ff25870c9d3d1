#pragma once

#include "Classes/Vorla/CVTextureCache.h"
#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"
#include "Platform/Media/PlayerClock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VorlaKit
{
class MediaAsset;
class MediaAssetReader;
class MediaPlayer;
class MediaPlayerItem;
} // namespace VorlaKit

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// A view that shows a player's picture: each display takes the frame at the player's time through
// the video sampling, as the player does for a texture.
class VideoPlayerView
{
public:
    VideoPlayerView() = default;
    ~VideoPlayerView();
    VideoPlayerView(const VideoPlayerView&) = delete;
    VideoPlayerView& operator=(const VideoPlayerView&) = delete;

    const std::shared_ptr<VorlaKit::MediaPlayer>& player() const { return m_Player; }

    void setPlayer(std::shared_ptr<VorlaKit::MediaPlayer> player);

    // The texture of the frame the player's clock has reached, 0 while there is none (no player, or
    // an item without frames).
    uintptr_t displayLayer();
    uintptr_t layerTexture() const;

private:
    std::shared_ptr<VorlaKit::MediaPlayer> m_Player;
    CMVideoSampling m_Sampling;
    bool m_SamplingReady = false;
    int64_t m_ShownFrame = -1;
};

// Plays one of our clips into a view or into a texture, timed by the media kit's player clock. Main
// thread. Only file URLs are opened; any other URL becomes an item with no frames.
class VideoPlayer
{
public:
    // The player's clock reads `timeSource` (the engine's real-time clock when empty).
    explicit VideoPlayer(VorlaKit::PlayerClock::TimeSource timeSource = {});
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);

    bool loadVideo(const std::string& url);

    bool readyToPlay() const { return _playerReady; }

    void videoSize(double& width, double& height) const;

    VorlaKit::MediaTime duration() const { return _duration; }

    float durationSeconds() const;

    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(const VorlaKit::MediaTime& time);
    uint64_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    VideoPlayerDelegate* delegate() const { return m_Delegate; }

    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

    static void reportError(const std::string& description, const std::string& failureReason, const char* category);
    static void reportErrorWithString(const char* error, const char* category);

    // The process-wide route-change flag.
    static bool AudioRouteChanged();
    static void SetAudioRouteChanged(bool changed);

    // The media kit's player and item, for views and tests.
    const std::shared_ptr<VorlaKit::MediaPlayer>& player() const { return _player; }

    const std::shared_ptr<VorlaKit::MediaPlayerItem>& playerItem() const { return _playerItem; }

private:
    enum ObserveContext
    {
        kItemStatusContext = 1,
        kCurrentItemContext = 2
    };

    void prepareAsset(const std::shared_ptr<VorlaKit::MediaAsset>& asset);
    void observeValueForKeyPath(const char* keyPath, int context, int newValue);
    void playerItemDidReachEnd();
    void audioRouteChanged();
    bool _play(VideoPlayerView* view);
    bool prepareReader();

    VideoPlayerDelegate* m_Delegate = nullptr; // borrowed: it outlives the player
    std::shared_ptr<VorlaKit::MediaPlayerItem> _playerItem;
    std::shared_ptr<VorlaKit::MediaPlayer> _player;
    std::unique_ptr<VorlaKit::MediaAssetReader> _reader;
    bool _videoOut = false;
    VorlaKit::SampleBuffer _cmSampleBuffer;
    CMVideoSampling _videoSampling;
    VorlaKit::MediaTime _duration;
    VorlaKit::MediaTime _curTime;
    VorlaKit::MediaTime _curFrameTimestamp;
    VorlaKit::MediaTime _lastFrameTimestamp;

    struct VideoSize
    {
        double width = 0;
        double height = 0;
    } _videoSize;

    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;

    VorlaKit::PlayerClock::TimeSource m_TimeSource;
    int m_RouteChangeToken = 0;
    // Pending loads check it so that a load finishing after the player went does nothing.
    std::shared_ptr<VideoPlayer*> m_Alive;
};
