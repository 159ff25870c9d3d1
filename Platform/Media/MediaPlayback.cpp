/*
 * Loads a clip once into an asset, then serves it in two ways: timed by a player through an item,
 * or pulled frame by frame through a reader. The asset must have finished loading before an item
 * over it becomes current or a reader is made from it, since both judge its state at that moment.
 * The player gives its clock the item's duration and polls that clock from a task that reposts
 * itself on the main queue, passing the end on to the item's observer. The audio session's list of
 * route observers stands apart from all this.
 */
#include "Platform/Media/MediaPlayback.h"

#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/VideoClipReader.h"

#include <algorithm>

namespace VorlaKit
{
namespace
{
constexpr const char kFileScheme[] = "file://";
} // namespace

bool IsFileURL(const std::string& url)
{
    return url.rfind(kFileScheme, 0) == 0;
}

std::string FileURLPath(const std::string& url)
{
    return IsFileURL(url) ? url.substr(sizeof(kFileScheme) - 1) : std::string();
}

std::shared_ptr<MediaAsset> MediaAsset::Create(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
    {
        return nullptr;
    }
    std::shared_ptr<MediaAsset> asset(new MediaAsset());
    asset->m_URL = url;
    return asset;
}

void MediaAsset::LoadValuesAsynchronously(std::vector<std::string>, std::function<void()> completion)
{
    // The block keeps the asset alive, as a loading request keeps its asset.
    std::shared_ptr<MediaAsset> self = shared_from_this();
    // The keys are not looked at, as one load answers for all of them. The completion runs after
    // success and failure alike, so the caller has to ask for the status.
    MainQueue::Main().Post(
        [self, completion = std::move(completion)]
        {
            self->Load();
            if (completion)
            {
                completion();
            }
        });
}

void MediaAsset::Load()
{
    // The first outcome is final, failure included: later requests leave the file alone and go
    // straight to their completion.
    if (m_Loaded || !m_LoadError.empty())
    {
        return;
    }
    if (!IsFileURL(m_URL))
    {
        // Never fetched: an item with no tracks and no duration.
        m_Loaded = true;
        return;
    }
    std::string error;
    std::unique_ptr<VideoClipReader> clip = VideoClipReader::OpenFile(FileURLPath(m_URL), &error);
    if (clip == nullptr)
    {
        m_LoadError = error;
        return;
    }
    m_Clip = std::move(clip);
    m_Loaded = true;
}

MediaAsset::KeyStatus MediaAsset::StatusOfValueForKey(const std::string&, std::string* error) const
{
    if (!m_LoadError.empty())
    {
        if (error != nullptr)
        {
            *error = m_LoadError;
        }
        return KeyStatus::Failed;
    }
    return m_Loaded ? KeyStatus::Loaded : KeyStatus::Unknown;
}

int32_t MediaAsset::GetNaturalWidth() const
{
    return m_Clip != nullptr ? m_Clip->GetWidth() : 0;
}

int32_t MediaAsset::GetNaturalHeight() const
{
    return m_Clip != nullptr ? m_Clip->GetHeight() : 0;
}

MediaTime MediaAsset::GetDuration() const
{
    if (m_Clip == nullptr)
    {
        // A loaded asset without a clip lasts a valid 0 seconds; one that is unloaded or failed
        // gives the invalid time, which stands for an unknown duration.
        return m_Loaded ? MakeMediaTime(0, PlayerClock::kPlayerTimescale) : MediaTime{};
    }
    return MakeMediaTime(m_Clip->GetDuration(), m_Clip->GetTimescale());
}

MediaPlayerItem::MediaPlayerItem(std::shared_ptr<MediaAsset> asset)
    : m_Asset(std::move(asset))
{
}

MediaTime MediaPlayerItem::GetDuration() const
{
    return m_Status == StatusReadyToPlay ? m_Asset->GetDuration() : MediaTime{};
}

void MediaPlayerItem::ObserveStatus(std::function<void(int)> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
    {
        m_StatusObserver(m_Status);
    }
}

void MediaPlayerItem::ObserveEnd(std::function<void()> observer)
{
    m_EndObserver = std::move(observer);
}

void MediaPlayerItem::StopObserving()
{
    m_StatusObserver = nullptr;
    m_EndObserver = nullptr;
}

void MediaPlayerItem::BecomeCurrent()
{
    // The status is settled once. An item made current before its asset has loaded fails for good,
    // because every later call returns here.
    if (m_Status != StatusUnknown)
    {
        return;
    }
    std::string error;
    if (m_Asset->StatusOfValueForKey("playable", &error) == MediaAsset::KeyStatus::Failed || !m_Asset->IsPlayable())
    {
        m_Status = StatusFailed;
        m_Error = error.empty() ? "The item cannot be played." : error;
    }
    else
    {
        m_Status = StatusReadyToPlay;
    }
    if (m_StatusObserver)
    {
        // A copy: the observer may replace itself.
        std::function<void(int)> observer = m_StatusObserver;
        observer(m_Status);
    }
}

void MediaPlayerItem::ReachEnd()
{
    if (m_EndObserver)
    {
        // Copied so that the running function outlives an observer that calls StopObserving or
        // sets another one.
        std::function<void()> observer = m_EndObserver;
        observer();
    }
}

MediaPlayer::MediaPlayer(PlayerClock::TimeSource timeSource)
    : m_Clock(std::move(timeSource))
{
}

std::shared_ptr<MediaPlayer> MediaPlayer::Create(std::shared_ptr<MediaPlayerItem> item,
                                                 PlayerClock::TimeSource timeSource)
{
    std::shared_ptr<MediaPlayer> player(new MediaPlayer(std::move(timeSource)));
    player->ReplaceCurrentItem(std::move(item));
    // Needs the shared_ptr made above: inside the constructor weak_from_this would still be empty
    // and the checks would end at the first run.
    player->ScheduleEndCheck();
    return player;
}

void MediaPlayer::ReplaceCurrentItem(std::shared_ptr<MediaPlayerItem> item)
{
    m_Item = std::move(item);
    m_Clock.Pause();
    // An invalid duration counts as 0 seconds, so the old item's length and position are gone
    // before BecomeCurrent calls the status observer.
    m_Clock.SetDuration(MediaTime{});
    if (m_Item != nullptr)
    {
        m_Item->BecomeCurrent();
        m_Clock.SetDuration(m_Item->GetDuration());
    }
    // Besides rewinding, this clears the clock's mark that the end was told, so the new item can
    // report its own.
    m_Clock.Seek(MakeMediaTime(0, PlayerClock::kPlayerTimescale));
    if (m_ItemObserver)
    {
        std::function<void(bool)> observer = m_ItemObserver;
        observer(m_Item != nullptr);
    }
}

void MediaPlayer::ObserveCurrentItem(std::function<void(bool)> observer)
{
    m_ItemObserver = std::move(observer);
    if (m_ItemObserver)
    {
        m_ItemObserver(m_Item != nullptr);
    }
}

void MediaPlayer::ScheduleEndCheck()
{
    // A strong pointer would keep the player alive for ever, since the task reposts itself; the
    // weak one ends the chain once the last owner lets go.
    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    MainQueue::Main().PostDelayed(
        [weak]
        {
            std::shared_ptr<MediaPlayer> player = weak.lock();
            if (player == nullptr)
            {
                return;
            }
            // PollEnd comes first, so the clock stops even when there is no item. A playable item
            // without a clip has duration 0, so the first check after Play reports its end.
            if (player->m_Clock.PollEnd() && player->m_Item != nullptr)
            {
                // Holds the item while its observer runs, as that observer may replace the
                // player's current item.
                std::shared_ptr<MediaPlayerItem> item = player->m_Item;
                item->ReachEnd();
            }
            player->ScheduleEndCheck();
        },
        0);
}

MediaAudioSession& MediaAudioSession::Shared()
{
    static MediaAudioSession session;
    return session;
}

int MediaAudioSession::AddRouteChangeObserver(std::function<void()> observer)
{
    const int token = m_NextToken++;
    m_Observers.emplace_back(token, std::move(observer));
    return token;
}

void MediaAudioSession::RemoveRouteChangeObserver(int token)
{
    std::erase_if(m_Observers, [token](const auto& entry) { return entry.first == token; });
}

void MediaAudioSession::NotifyRouteChanged()
{
    // Going through a copy lets observers add or remove entries during the loop; one removed
    // midway is still called in this round.
    const auto observers = m_Observers;
    for (const auto& entry : observers)
    {
        entry.second();
    }
}

std::unique_ptr<MediaAssetReader> MediaAssetReader::Create(const std::shared_ptr<MediaAsset>& asset, std::string* error)
{
    // IsPlayable is not enough by itself: a loaded URL of another scheme is playable too, yet has
    // no clip.
    if (asset == nullptr || !IsFileURL(asset->GetURL()) || !asset->IsPlayable())
    {
        if (error != nullptr)
        {
            *error = "The asset cannot be read.";
        }
        return nullptr;
    }
    std::unique_ptr<MediaAssetReader> reader(new MediaAssetReader());
    reader->m_Clip = asset->GetClip();
    return reader;
}

void MediaAssetReader::SetTimeRange(const MediaTime& start, const MediaTime& duration)
{
    m_Start = start;
    m_Duration = duration;
}

bool MediaAssetReader::CanAddVideoOutput() const
{
    return m_Clip != nullptr && !m_HasOutput && m_Status == StatusUnknown;
}

void MediaAssetReader::AddVideoOutput()
{
    // A repeated call finds CanAddVideoOutput false, so the old value is kept to stop it from
    // undoing the first.
    m_HasOutput = CanAddVideoOutput() || m_HasOutput;
}

bool MediaAssetReader::StartReading()
{
    if (m_Status != StatusUnknown || !m_HasOutput)
    {
        m_Status = StatusFailed;
        m_Error = "The reader has no output to read.";
        return false;
    }
    m_Status = StatusReading;
    m_NextFrame = 0;
    // Skips the frames before the start. With a timescale of 600, stamps 0, 300, 600, 900 and a
    // start of 1 s, reading begins at frame 2. An invalid start compares as zero and skips
    // nothing.
    while (m_NextFrame < m_Clip->GetFrameCount() &&
           CompareMediaTime(MakeMediaTime(m_Clip->GetTimestamp(m_NextFrame), m_Clip->GetTimescale()), m_Start) < 0)
    {
        ++m_NextFrame;
    }
    return true;
}

void MediaAssetReader::CancelReading()
{
    if (m_Status == StatusReading || m_Status == StatusUnknown)
    {
        m_Status = StatusCancelled;
    }
}

SampleBuffer MediaAssetReader::CopyNextSampleBuffer()
{
    if (m_Status != StatusReading)
    {
        return {};
    }
    const bool inRange = m_NextFrame < m_Clip->GetFrameCount();
    const MediaTime stamp =
        inRange ? MakeMediaTime(m_Clip->GetTimestamp(m_NextFrame), m_Clip->GetTimescale()) : MediaTime{};
    // The end is exclusive: from 1 s for 0.5 s at timescale 600, stamp 600 is handed out and 900
    // is not. An invalid duration means no end.
    const bool beforeEnd =
        !IsValid(m_Duration) || MediaTimeSeconds(stamp) < MediaTimeSeconds(m_Start) + MediaTimeSeconds(m_Duration);
    if (!inRange || !beforeEnd)
    {
        m_Status = StatusCompleted;
        return {};
    }
    std::string error;
    PixelBuffer* buffer = m_Clip->CopyFrame(m_NextFrame, &error);
    if (buffer == nullptr)
    {
        m_Status = StatusFailed;
        m_Error = error;
        return {};
    }
    // The sample takes over the buffer's single count, so the caller has to release it, for
    // instance with ReleaseSampleBuffer.
    SampleBuffer sample{buffer, m_Clip->GetTimestamp(m_NextFrame), m_Clip->GetTimescale()};
    ++m_NextFrame;
    return sample;
}
} // namespace VorlaKit
