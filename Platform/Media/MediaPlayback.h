#pragma once

#include "Platform/Media/MediaTime.h"
#include "Platform/Media/PixelBuffer.h"
#include "Platform/Media/PlayerClock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Our media kit's playback objects over our own clip files: an asset for a URL, the player item and
// the player that time it, and the asset reader that hands out its frames in order. Only file URLs
// are ever opened; nothing is fetched over a network. Main thread only.
namespace VorlaKit
{
class VideoClipReader;

// "file:///a/b" names /a/b; false for any other scheme.
bool IsFileURL(const std::string& url);
std::string FileURLPath(const std::string& url);

class MediaAsset : public std::enable_shared_from_this<MediaAsset>
{
public:
    enum class KeyStatus
    {
        Unknown,
        Loaded,
        Failed
    };

    // Null when the text is not a URL (no scheme).
    static std::shared_ptr<MediaAsset> Create(const std::string& url);

    // Loads the keys on the main queue's next drain, then calls `completion` there.
    void LoadValuesAsynchronously(std::vector<std::string> keys, std::function<void()> completion);
    // `error` is set for a failed key.
    KeyStatus StatusOfValueForKey(const std::string& key, std::string* error) const;

    const std::string& GetURL() const { return m_URL; }

    bool IsPlayable() const { return m_Loaded; }

    bool HasVideoTrack() const { return m_Clip != nullptr; }

    int32_t GetNaturalWidth() const;
    int32_t GetNaturalHeight() const;
    MediaTime GetDuration() const;

    // The file's clip once loaded; none for a URL that is not a file.
    const std::shared_ptr<VideoClipReader>& GetClip() const { return m_Clip; }

private:
    void Load();

    std::string m_URL;
    bool m_Loaded = false;
    std::string m_LoadError;
    std::shared_ptr<VideoClipReader> m_Clip;
};

class MediaPlayerItem
{
public:
    enum Status
    {
        StatusUnknown = 0,
        StatusReadyToPlay = 1,
        StatusFailed = 2
    };

    explicit MediaPlayerItem(std::shared_ptr<MediaAsset> asset);

    const std::shared_ptr<MediaAsset>& GetAsset() const { return m_Asset; }

    Status GetStatus() const { return m_Status; }

    const std::string& GetError() const { return m_Error; }

    MediaTime GetDuration() const;

    // Called at once with the present status and again on every change.
    void ObserveStatus(std::function<void(int)> observer);
    void ObserveEnd(std::function<void()> observer);
    void StopObserving();

    // The volume every audio track plays at; the item's audio mix.
    void SetAudioMixVolume(float volume) { m_AudioMixVolume = volume; }

    float GetAudioMixVolume() const { return m_AudioMixVolume; }

private:
    friend class MediaPlayer;
    void BecomeCurrent();
    void ReachEnd();

    std::shared_ptr<MediaAsset> m_Asset;
    Status m_Status = StatusUnknown;
    std::string m_Error;
    std::function<void(int)> m_StatusObserver;
    std::function<void()> m_EndObserver;
    float m_AudioMixVolume = 1.0f;
};

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer>
{
public:
    // The clock reads `timeSource` (the engine's real-time clock when empty).
    static std::shared_ptr<MediaPlayer> Create(std::shared_ptr<MediaPlayerItem> item,
                                               PlayerClock::TimeSource timeSource = {});

    const std::shared_ptr<MediaPlayerItem>& GetCurrentItem() const { return m_Item; }

    void ReplaceCurrentItem(std::shared_ptr<MediaPlayerItem> item);
    // Called at once with whether there is a current item and again on every change.
    void ObserveCurrentItem(std::function<void(bool)> observer);

    void StopObservingCurrentItem() { m_ItemObserver = nullptr; }

    float GetRate() const { return m_Clock.GetRate(); }

    void SetRate(float rate) { m_Clock.SetRate(rate); }

    void Play() { m_Clock.Play(); }

    void Pause() { m_Clock.Pause(); }

    MediaTime GetCurrentTime() const { return m_Clock.GetCurrentTime(); }

    void Seek(const MediaTime& time) { m_Clock.Seek(time); }

    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }

private:
    explicit MediaPlayer(PlayerClock::TimeSource timeSource);
    // Checks the end on every drain of the main queue while the player lives.
    void ScheduleEndCheck();

    PlayerClock m_Clock;
    std::shared_ptr<MediaPlayerItem> m_Item;
    std::function<void(bool)> m_ItemObserver;
    bool m_AllowsExternalPlayback = true;
};

// The audio output's route changes (a device came or went), for anyone who listens.
class MediaAudioSession
{
public:
    static MediaAudioSession& Shared();

    void SetActive(bool active) { m_Active = active; }

    bool IsActive() const { return m_Active; }

    // Returns a token for RemoveRouteChangeObserver.
    int AddRouteChangeObserver(std::function<void()> observer);
    void RemoveRouteChangeObserver(int token);
    void NotifyRouteChanged();

private:
    bool m_Active = false;
    int m_NextToken = 1;
    std::vector<std::pair<int, std::function<void()>>> m_Observers;
};

// Hands out the frames of an asset's video track in presentation order within a time range.
class MediaAssetReader
{
public:
    enum Status
    {
        StatusUnknown = 0,
        StatusReading = 1,
        StatusCompleted = 2,
        StatusFailed = 3,
        StatusCancelled = 4
    };

    // Null with `error` set when the asset has not been loaded from a file.
    static std::unique_ptr<MediaAssetReader> Create(const std::shared_ptr<MediaAsset>& asset, std::string* error);

    void SetTimeRange(const MediaTime& start, const MediaTime& duration);
    // The video track's output; false when the asset has no video track or reading has begun.
    bool CanAddVideoOutput() const;
    void AddVideoOutput();
    bool StartReading();
    void CancelReading();

    Status GetStatus() const { return m_Status; }

    const std::string& GetError() const { return m_Error; }

    // The next frame of the output, or an empty sample at the end (the status turns completed).
    SampleBuffer CopyNextSampleBuffer();

private:
    MediaAssetReader() = default;

    std::shared_ptr<VideoClipReader> m_Clip;
    Status m_Status = StatusUnknown;
    std::string m_Error;
    bool m_HasOutput = false;
    MediaTime m_Start;
    MediaTime m_Duration;
    uint32_t m_NextFrame = 0;
};
} // namespace VorlaKit
