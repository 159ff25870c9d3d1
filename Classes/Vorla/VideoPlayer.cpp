/*
 * Loads a clip, reports when it can play, and delivers its picture either through a view or as a
 * texture that the caller polls. Loading is asynchronous: the asset's values arrive first, then an
 * item and a player are set up, and their observers raise the ready state that playback requires.
 * For a texture, a separate reader decodes frames and the player serves as the clock that decides
 * how far to read. For a view, the player is shared with it and the view picks frames from the
 * clip itself. Both ways end in the video sampling, which owns the current texture.
 */
#include "Classes/Vorla/VideoPlayer.h"

#include "Classes/Vorla/VideoSampling.h"
#include "Platform/Media/MediaPlayback.h"
#include "Platform/Media/VideoClipReader.h"

#include <cstdio>

using namespace VorlaKit;

namespace
{
// One flag for all players: a route change seen by one can be consumed by another that is polled
// for its texture first.
bool g_AudioRouteChanged = false;

constexpr MediaTime kTimeZero = MakeMediaTime(0, 1);
} // namespace

bool VideoPlayer::AudioRouteChanged()
{
    return g_AudioRouteChanged;
}

void VideoPlayer::SetAudioRouteChanged(bool changed)
{
    g_AudioRouteChanged = changed;
}

// m_Alive holds a pointer to this object and dies with it, which lets a pending load detect
// through a weak reference that the player is gone.
VideoPlayer::VideoPlayer(PlayerClock::TimeSource timeSource)
    : _duration(kTimeZero)
    , _curTime(kTimeZero)
    , _curFrameTimestamp(kTimeZero)
    , _lastFrameTimestamp(kTimeZero)
    , m_TimeSource(std::move(timeSource))
    , m_Alive(std::make_shared<VideoPlayer*>(this))
{
}

VideoPlayer::~VideoPlayer()
{
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return IsFileURL(url);
}

// True means only that the asset exists and its loading was started; readiness comes later through
// the delegate, and later failures are printed. The callback holds both the player and the asset
// weakly, so it keeps neither alive.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<MediaAsset> asset = MediaAsset::Create(url);
    if (asset == nullptr)
    {
        return false;
    }
    std::weak_ptr<VideoPlayer*> alive = m_Alive;
    std::weak_ptr<MediaAsset> weakAsset = asset;
    asset->LoadValuesAsynchronously({"tracks", "playable"},
                                    [alive, weakAsset]
                                    {
                                        std::shared_ptr<VideoPlayer*> player = alive.lock();
                                        std::shared_ptr<MediaAsset> loaded = weakAsset.lock();
                                        if (player != nullptr && loaded != nullptr)
                                        {
                                            (*player)->prepareAsset(loaded);
                                        }
                                    });
    return true;
}

// Runs once the asset's values are loaded. The player and its session setup are made on the first
// load and reused for later items until cleanupPlayer drops them.
void VideoPlayer::prepareAsset(const std::shared_ptr<MediaAsset>& asset)
{
    for (const char* key : {"tracks", "playable"})
    {
        std::string error;
        if (asset->StatusOfValueForKey(key, &error) == MediaAsset::KeyStatus::Failed)
        {
            reportError(error, std::string(), "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The old item's callbacks also point at this player, so they are detached before the new item
    // takes its place.
    if (_playerItem != nullptr)
    {
        _playerItem->StopObserving();
        _playerItem = nullptr;
    }

    _playerItem = std::make_shared<MediaPlayerItem>(asset);
    // Observed before the item is given to the player, so that a status reached while the player
    // takes it is not missed.
    _playerItem->ObserveStatus([this](int status) { observeValueForKeyPath("status", kItemStatusContext, status); });
    _playerItem->ObserveEnd([this] { playerItemDidReachEnd(); });

    if (_player == nullptr)
    {
        _player = MediaPlayer::Create(_playerItem, m_TimeSource);
        _player->ObserveCurrentItem([this](bool hasItem)
                                    { observeValueForKeyPath("currentItem", kCurrentItemContext, hasItem); });
        _player->SetAllowsExternalPlayback(false);
        MediaAudioSession::Shared().SetActive(true);
        m_RouteChangeToken = MediaAudioSession::Shared().AddRouteChangeObserver([this] { audioRouteChanged(); });
    }
    if (_player->GetCurrentItem() != _playerItem)
    {
        _player->ReplaceCurrentItem(_playerItem);
    }
    else
    {
        // A newly created player already has this item, so it only needs to stand at the start.
        _player->Seek(kTimeZero);
    }
}

// The context tells the observations apart; the key path is the observed key's name.
void VideoPlayer::observeValueForKeyPath(const char*, int context, int newValue)
{
    if (context == kCurrentItemContext)
    {
        if (newValue != 0)
        {
            _itemReady = true;
        }
        if (_assetReady)
        {
            _playerReady = true;
            if (m_Delegate != nullptr)
            {
                m_Delegate->onPlayerReady();
            }
        }
    }
    else if (context == kItemStatusContext)
    {
        if (newValue == MediaPlayerItem::StatusReadyToPlay)
        {
            const std::shared_ptr<MediaAsset>& asset = _playerItem->GetAsset();
            if (asset->HasVideoTrack())
            {
                // The natural size serves until curFrameTexture replaces it with the size of a
                // decoded frame.
                _videoSize.width = asset->GetNaturalWidth();
                _videoSize.height = asset->GetNaturalHeight();
            }
            _duration = _playerItem->GetDuration();
            _assetReady = true;
            if (_itemReady)
            {
                _playerReady = true;
                if (m_Delegate != nullptr)
                {
                    m_Delegate->onPlayerReady();
                }
            }
        }
        else if (newValue == MediaPlayerItem::StatusFailed)
        {
            reportError(_playerItem->GetError(), std::string(), "prepareAsset");
        }
    }
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (m_Delegate != nullptr)
    {
        m_Delegate->onPlayerDidFinishPlayingVideo();
    }
}

void VideoPlayer::audioRouteChanged()
{
    g_AudioRouteChanged = true;
}

void VideoPlayer::videoSize(double& width, double& height) const
{
    width = _videoSize.width;
    height = _videoSize.height;
}

float VideoPlayer::durationSeconds() const
{
    // A duration without the valid flag reads as 0 seconds.
    return (_duration.flags & kMediaTimeValid) != 0 ? float(MediaTimeSeconds(_duration)) : 0.0f;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return _play(view);
}

bool VideoPlayer::playToTexture()
{
    return _play(nullptr);
}

// A null view selects texture playback, which needs a reader; a view needs none. True means the
// player was started, not that frames can be read.
bool VideoPlayer::_play(VideoPlayerView* view)
{
    if (!_playerReady)
    {
        return false;
    }
    if (view != nullptr)
    {
        view->setPlayer(_player);
    }
    else
    {
        prepareReader();
    }
    _lastFrameTimestamp = _curFrameTimestamp = kTimeZero;
    _player->Play();
    return true;
}

// Builds a new reader for the whole clip at each texture playback, since a reader hands out its
// samples once, in order. The output has to be added before reading starts.
bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
    {
        return false;
    }
    cleanupAssetReader();
    const std::shared_ptr<MediaAsset>& asset = _playerItem->GetAsset();
    if (!IsFileURL(asset->GetURL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    _reader = MediaAssetReader::Create(asset, &error);
    if (_reader == nullptr)
    {
        reportError(error, std::string(), "prepareReader");
        return false;
    }
    _reader->SetTimeRange(kTimeZero, _duration);
    if (!asset->HasVideoTrack())
    {
        return false;
    }
    if (!_reader->CanAddVideoOutput())
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->AddVideoOutput();
    _videoOut = true;
    if (!_reader->StartReading())
    {
        reportError(_reader->GetError(), std::string(), "prepareReader");
        return false;
    }
    // InitVideoSampling overwrites the sampling without releasing anything, so the old buffer,
    // texture and cache must go first.
    cleanupCVTextureCache();
    InitVideoSampling(&_videoSampling);
    return true;
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player->GetRate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->GetRate() != 0.0f)
    {
        _player->Pause();
    }
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->GetRate() == 0.0f)
    {
        _player->Play();
    }
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    // The fraction is cut off: 2.9 becomes 2/1, two seconds. Use seekToTimestamp for finer
    // positions.
    seekToTimestamp(MakeMediaTime(int64_t(seconds), 1));
}

void VideoPlayer::seekToTimestamp(const MediaTime& time)
{
    if (_player != nullptr)
    {
        _player->Seek(time);
    }
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

// Returns the texture for the player's current time and uploads only when a new frame was read.
// With frames at 0, 0.033 and 0.067 s and the clock at 0.05, the loop reads all three, stops at
// 0.067 because it lies past the clock, and uploads that one. At 0.06 nothing is read, the two
// frame timestamps are equal and the same texture is returned.
uint64_t VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
    {
        return 0;
    }
    uint64_t result = LastSampledTexture(&_videoSampling);
    const MediaTime now = _player != nullptr ? _player->GetCurrentTime() : kTimeZero;

    // Must stay ahead of the unchanged-clock test below: a stopped player's clock stands still, so
    // that test would return before playback could restart.
    if (g_AudioRouteChanged && _player != nullptr && _player->GetRate() == 0.0f)
    {
        _player->SetRate(1.0f);
        // Resumed once; a later pause stays a pause.
        g_AudioRouteChanged = false;
    }
    if (CompareMediaTime(now, _curTime) == 0 || _reader->GetStatus() != MediaAssetReader::StatusReading)
    {
        return result;
    }
    _curTime = now;

    while (_reader->GetStatus() == MediaAssetReader::StatusReading &&
           CompareMediaTime(_curFrameTimestamp, _curTime) <= 0)
    {
        ReleaseSampleBuffer(_cmSampleBuffer);
        _cmSampleBuffer = _reader->CopyNextSampleBuffer();
        // No image means no further frame could be read; the sampling is released, so the old
        // texture handle must not be used after this.
        if (_cmSampleBuffer.imageBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = MakeMediaTime(_cmSampleBuffer.presentationValue, _cmSampleBuffer.timescale);
    }
    if (CompareMediaTime(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
    {
        return result;
    }
    _lastFrameTimestamp = _curFrameTimestamp;
    int width = 0;
    int height = 0;
    result = SampleBufferToTexture(&_videoSampling, _cmSampleBuffer, &width, &height);
    _videoSize.width = width;
    _videoSize.height = height;
    return result;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
    {
        return false;
    }
    // Our clips carry no audio track, so the mix has no input parameters; the volume is kept with the
    // item for when one does.
    _playerItem->SetAudioMixVolume(volume);
    return true;
}

// Returns the object to its state before loading, so another clip can be loaded into it. Also the
// destructor's work.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = VideoSize{};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::cleanupCVTextureCache()
{
    ReleaseSampleBuffer(_cmSampleBuffer);
    ReleaseVideoSampling(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader != nullptr)
    {
        _reader->CancelReading();
    }
    _reader = nullptr;
    _videoOut = false;
}

// A view may still share the player, so the callbacks that capture this object are removed
// explicitly instead of being left to end with the player.
void VideoPlayer::cleanupPlayer()
{
    if (_player != nullptr)
    {
        MediaAudioSession::Shared().RemoveRouteChangeObserver(m_RouteChangeToken);
        m_RouteChangeToken = 0;
        if (_player->GetCurrentItem() != nullptr)
        {
            _player->GetCurrentItem()->ObserveStatus(nullptr);
        }
        _player->StopObservingCurrentItem();
        _player->Pause();
        _player = nullptr;
    }
    if (_playerItem != nullptr)
    {
        _playerItem->ObserveEnd(nullptr);
        _playerItem = nullptr;
    }
}

void VideoPlayer::reportError(const std::string& description, const std::string& failureReason, const char* category)
{
    std::printf("[%s]Error: %s\n", category, description.c_str());
    if (!failureReason.empty())
    {
        std::printf("%s\n", failureReason.c_str());
    }
}

void VideoPlayer::reportErrorWithString(const char* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error);
}

VideoPlayerView::~VideoPlayerView()
{
    setPlayer(nullptr);
}

// Forgets the shown frame and releases the sampling, so the next display samples afresh, even for
// the same player. The destructor passes null to free the textures.
void VideoPlayerView::setPlayer(std::shared_ptr<MediaPlayer> player)
{
    m_Player = std::move(player);
    m_ShownFrame = -1;
    if (m_SamplingReady)
    {
        ReleaseVideoSampling(&m_Sampling);
        m_SamplingReady = false;
    }
}

uintptr_t VideoPlayerView::displayLayer()
{
    if (m_Player == nullptr || m_Player->GetCurrentItem() == nullptr)
    {
        return 0;
    }
    const std::shared_ptr<VideoClipReader>& clip = m_Player->GetCurrentItem()->GetAsset()->GetClip();
    if (clip == nullptr || clip->GetFrameCount() == 0)
    {
        return 0;
    }
    // The frame on screen is the last one whose time the clock has reached.
    const MediaTime now = m_Player->GetCurrentTime();
    int64_t frame = 0;
    // Searching from the first frame makes backward seeks work too. With timestamps 0, 20 and 40
    // at timescale 600 and the clock at 25/600, frame 1 passes (20 <= 25) and frame 2 does not, so
    // frame 1 is shown.
    while (frame + 1 < int64_t(clip->GetFrameCount()) &&
           CompareMediaTime(MakeMediaTime(clip->GetTimestamp(uint32_t(frame + 1)), clip->GetTimescale()), now) <= 0)
    {
        ++frame;
    }
    if (frame == m_ShownFrame)
    {
        return layerTexture();
    }
    if (!m_SamplingReady)
    {
        InitVideoSampling(&m_Sampling);
        m_SamplingReady = true;
    }
    SampleBuffer sample{clip->CopyFrame(uint32_t(frame), nullptr), clip->GetTimestamp(uint32_t(frame)),
                        clip->GetTimescale()};
    if (sample.imageBuffer == nullptr)
    {
        // m_ShownFrame is left as it was, so the next display tries this frame again.
        return 0;
    }
    const uintptr_t texture = SampleBufferToTexture(&m_Sampling, sample, nullptr, nullptr);
    // The sampling has retained the buffer for itself, so this reference can go at once.
    ReleaseSampleBuffer(sample);
    m_ShownFrame = frame;
    return texture;
}

uintptr_t VideoPlayerView::layerTexture() const
{
    return m_SamplingReady ? LastSampledTexture(&m_Sampling) : 0;
}
