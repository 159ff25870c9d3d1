/*
 * Plays one clip through the video player and reports its end, or a request to leave full screen,
 * as notifications. `Play` checks and loads the clip, the player's ready callback attaches it to
 * the view, and `Finish` closes the run for both success and failure. The loading, playing and
 * finished flags tie these steps together, so a pause during loading is still honoured. Once
 * finished, a controller does not play again.
 */
#include "Classes/Vorla/MoviePlayer.h"

#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Media/MediaPlayback.h"
#include "Platform/Media/VideoClipReader.h"

const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

// Takes the touches that land on the movie and hands their beginnings to the controller.
class MoviePlayerController::MovieView final : public VorlaKit::View
{
public:
    explicit MovieView(MoviePlayerController& owner)
        : m_Owner(owner)
    {
        takesTouches = true;
        resizesWithParent = true;
    }

    void TouchesBegan(const VorlaKit::TouchEvent& event) override
    {
        if (m_Owner.onTouchesBegan)
        {
            m_Owner.onTouchesBegan(event);
        }
    }

private:
    MoviePlayerController& m_Owner;
};

MoviePlayerController::MoviePlayerController(std::string url, VorlaKit::PlayerClock::TimeSource timeSource)
    : m_URL(std::move(url))
    , m_Player(std::move(timeSource))
    , m_View(std::make_unique<MovieView>(*this))
{
    m_Pinch.kind = VorlaKit::GestureRecognizer::Kind::Pinch;
    m_Background.resizesWithParent = true;
    m_View->AddSubview(&m_Background);
    // The player and the route observer both keep a way back to this object, which the destructor
    // has to undo.
    m_Player.setDelegate(this);
    // The platform's player pauses when the audio route changes.
    m_RouteObserver = VorlaKit::MediaAudioSession::Shared().AddRouteChangeObserver([this] { Pause(); });
    // Applies the default style, which creates the Done button and attaches the pinch recognizer.
    SetControlStyle(m_ControlStyle);
}

// The background and the button are destroyed before the view that lists them, as members go in
// reverse order of declaration, so they are detached here first. The observer's callback captures
// `this` and must go too.
MoviePlayerController::~MoviePlayerController()
{
    VorlaKit::MediaAudioSession::Shared().RemoveRouteChangeObserver(m_RouteObserver);
    m_Player.setDelegate(nullptr);
    m_View->gestureRecognizers.clear();
    if (m_Done != nullptr)
    {
        m_Done->RemoveFromSuperview();
    }
    m_Background.RemoveFromSuperview();
}

VorlaKit::View& MoviePlayerController::GetView()
{
    return *m_View;
}

// Can be called repeatedly: changing between styles 1 and 2 keeps the existing button, while any
// other style removes it.
void MoviePlayerController::SetControlStyle(int style)
{
    m_ControlStyle = style;
    const bool controls = style == 1 || style == 2;
    if (controls && m_Done == nullptr)
    {
        m_Done = std::make_unique<VorlaKit::Button>(1, VorlaKit::Size{60, 30});
        m_Done->SetTitle("Done", VorlaKit::kControlStateNormal);
        m_Done->AddTarget(
            [this](VorlaKit::Button&)
            { VorlaKit::NotificationCenter::Default().Post(kMoviePlayerDidExitFullscreenNotification, this); },
            VorlaKit::kControlEventTouchUpInside);
        m_View->AddSubview(m_Done.get());
    }
    else if (!controls && m_Done != nullptr)
    {
        m_Done->RemoveFromSuperview();
        m_Done.reset();
    }
    m_HasPinch = controls;
    // Cleared each time, so that repeated calls never list the recognizer twice.
    m_View->gestureRecognizers.clear();
    if (m_HasPinch)
    {
        m_View->gestureRecognizers.push_back(&m_Pinch);
    }
}

void MoviePlayerController::Play()
{
    if (m_Finished)
    {
        return;
    }
    // A call during loading does not load again; it only records that playback is wanted, which
    // `onPlayerReady` then reads.
    if (m_Loading || m_Player.readyToPlay())
    {
        m_Playing = true;
        if (m_Player.readyToPlay())
        {
            m_Player.resume();
        }
        return;
    }
    std::string error;
    // The tests run in order and stop at the first failure, so a URL that is not a file is never
    // opened. The reader opened here is only a trial and is dropped at once.
    if (!VorlaKit::IsFileURL(m_URL) ||
        VorlaKit::VideoClipReader::OpenFile(VorlaKit::FileURLPath(m_URL), &error) == nullptr ||
        !m_Player.loadVideo(m_URL))
    {
        Finish(true);
        return;
    }
    m_Loading = true;
    m_Playing = true;
}

// Before the player is ready only the flag changes.
void MoviePlayerController::Pause()
{
    m_Playing = false;
    if (m_Player.readyToPlay())
    {
        m_Player.pause();
    }
}

void MoviePlayerController::Stop()
{
    Pause();
    if (m_Player.readyToPlay())
    {
        m_Player.rewind();
    }
}

void MoviePlayerController::PinchRecognized()
{
    if (m_HasPinch && m_Pinch.enabled)
    {
        VorlaKit::NotificationCenter::Default().Post(kMoviePlayerDidExitFullscreenNotification, this);
    }
}

void MoviePlayerController::onPlayerReady()
{
    m_Loading = false;
    m_Player.playToView(&m_PlayerView);
    // `Pause` was called while the clip was loading, so playback is halted as soon as it has been
    // attached.
    if (!m_Playing)
    {
        m_Player.pause();
    }
}

void MoviePlayerController::onPlayerDidFinishPlayingVideo()
{
    Finish(false);
}

// Only the first call counts, so the finish notification is posted at most once. The flags are set
// before posting, so an observer can already read the error state.
void MoviePlayerController::Finish(bool error)
{
    if (m_Finished)
    {
        return;
    }
    m_Finished = true;
    m_Error = error;
    m_Playing = false;
    VorlaKit::NotificationCenter::Default().Post(kMoviePlayerPlaybackDidFinishNotification, this);
}

MoviePlayerViewController::MoviePlayerViewController(std::string url, VorlaKit::PlayerClock::TimeSource timeSource)
    : m_Player(std::make_unique<MoviePlayerController>(std::move(url), std::move(timeSource)))
{
    SetView(&m_Player->GetView());
}

// Runs at each appearance: a paused movie resumes and a finished one stays finished.
void MoviePlayerViewController::ViewDidAppear(bool animated)
{
    ViewController::ViewDidAppear(animated);
    m_Player->Play();
}
