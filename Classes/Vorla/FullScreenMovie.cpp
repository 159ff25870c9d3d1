/*
 * Plays one movie at a time over the game, which stays paused meanwhile. A start request turns the
 * path into a URL, finishes the movie already running, pauses the player and queues the
 * presentation on the main queue. The current context slot holds the owning reference, while
 * queued work and observers hold weak ones, so clearing the slot lets the context go. Playback
 * end, leaving full screen, a touch on the cancel overlay and a stop request all lead to Finish,
 * and the game resumes when the movie's view disappears.
 */
#include "Classes/Vorla/FullScreenMovie.h"

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/MediaPlayback.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/ShellInterface.h"

#include <cctype>

namespace
{
// Read when a movie controller is built, so a change affects the next movie and not the one
// playing.
VorlaKit::PlayerClock::TimeSource g_TimeSource;

VorlaKit::Window* KeyWindow()
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    return application != nullptr ? application->GetKeyWindow() : nullptr;
}

VorlaKit::ViewController* RootViewController()
{
    VorlaKit::Window* window = KeyWindow();
    return window != nullptr ? window->GetRootViewController() : nullptr;
}

// A scheme of letters, digits, "+", "-" and "." before "://".
bool HasScheme(const std::string& url)
{
    const size_t end = url.find("://");
    // The cast is needed because std::isalpha is undefined for negative char values, which bytes
    // above 127 can be.
    if (end == std::string::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
    {
        return false;
    }
    for (size_t i = 0; i < end; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
        {
            return false;
        }
    }
    return true;
}

// Views and controllers a finish takes down may be on the call stack (a touch on the overlay, the
// player's own finish notice): they are freed on the next main-queue turn.
template <class T>
void FreeLater(std::unique_ptr<T>& owned)
{
    if (owned != nullptr)
    {
        // Held by a shared_ptr because a closure owning a unique_ptr could not be copied. The
        // posted task is empty: dropping it is what frees the object.
        std::shared_ptr<T> doomed(std::move(owned));
        VorlaKit::MainQueue::Main().Post([doomed] {});
    }
}
} // namespace

std::string MovieURLForPath(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    if (text.find("://") != std::string::npos)
    {
        return text;
    }
    if (!text.empty() && text[0] == '/')
    {
        return "file://" + text;
    }
    // The bundle's raw files.
    const FileString bundle = FileSystem::Get().GetApplicationContentsFolder();
    const EngineString raw = FormatString("Data/Raw/%s", text.c_str());
    const EngineString joined =
        JoinPaths(std::string_view(bundle.data(), bundle.size()), std::string_view(raw.data(), raw.size()));
    return "file://" + std::string(joined.data(), joined.size());
}

// Gives the control style and whether a touch cancels. Modes 2 and above share style 0, but only
// mode 2 cancels on touch.
MovieControlMode MovieControlModeFor(unsigned controlMode)
{
    switch (controlMode)
    {
        case 0:
            return {2, false};
        case 1:
            return {1, false};
        case 2:
            return {0, true};
        default:
            return {0, false};
    }
}

// Returned by reference so that callers can replace or clear it. Clearing may drop the last owner,
// so code that does so from inside a context holds its own shared_ptr first.
std::shared_ptr<MPVideoContext>& currentMovieContext()
{
    static std::shared_ptr<MPVideoContext> current;
    return current;
}

void StartFullScreenMovie(const char* path, float red, float green, float blue, float alpha, unsigned controlMode,
                          unsigned scalingMode)
{
    const std::string url = MovieURLForPath(path);
    // The old movie is finished before the new context pauses the player, so a resume triggered
    // during that finish cannot undo the new pause. The local copy keeps the old context alive
    // while Finish clears the slot.
    if (std::shared_ptr<MPVideoContext> playing = currentMovieContext())
    {
        playing->Finish();
    }
    const MovieControlMode mode = MovieControlModeFor(controlMode);
    currentMovieContext() = MPVideoContext::InitAndPlay(url, VorlaKit::Color{red, green, blue, alpha},
                                                        mode.controlStyle, int(scalingMode), mode.cancelOnTouch);
}

void StopFullScreenMovie()
{
    if (std::shared_ptr<MPVideoContext> playing = currentMovieContext())
    {
        playing->Finish();
    }
}

// Pauses and saves the preferences right away, but presents later. The caller has to keep the
// returned pointer: the queued start holds only a weak one and would do nothing once it expired.
std::shared_ptr<MPVideoContext> MPVideoContext::InitAndPlay(const std::string& url, const VorlaKit::Color& background,
                                                            int controlMode, int scalingMode, bool cancelOnTouch)
{
    SetPlayerPause(kPlayerPaused);
    PlayerPrefs::Sync();
    std::shared_ptr<MPVideoContext> context(new MPVideoContext());
    context->controlMode = controlMode;
    context->scalingMode = scalingMode;
    context->bgColor = background;
    context->cancelOnTouch = cancelOnTouch;
    // The start holds the context weakly: one finished before its turn presents nothing.
    std::weak_ptr<MPVideoContext> weak = context;
    // Even with a delay of 0 the start goes through the queue, which lets StartFullScreenMovie
    // store the context first. ActuallyStartTheMovie compares itself with that slot.
    VorlaKit::MainQueue::Main().PostDelayed(
        [weak, url]
        {
            if (std::shared_ptr<MPVideoContext> alive = weak.lock())
            {
                alive->ActuallyStartTheMovie(url);
            }
        },
        0);
    return context;
}

// Covers a context dropped without Finish; after Finish the pointers are null and the steps are
// skipped. It cannot call Finish itself, because shared_from_this throws once the last owner is
// gone.
MPVideoContext::~MPVideoContext()
{
    VorlaKit::NotificationCenter::Default().RemoveObserver(this);
    if (m_RouteObserver != 0)
    {
        VorlaKit::MediaAudioSession::Shared().RemoveRouteChangeObserver(m_RouteObserver);
    }
    if (overlayView != nullptr)
    {
        overlayView->RemoveFromSuperview();
        FreeLater(overlayView);
    }
    if (movieController != nullptr)
    {
        if (VorlaKit::ViewController* presenting = movieController->GetPresentingViewController())
        {
            presenting->DismissPresentedViewController();
        }
        FreeLater(movieController);
    }
}

// Holds a reference to itself throughout, since presenting a movie that fails can run Finish and
// clear the slot before this returns.
void MPVideoContext::ActuallyStartTheMovie(const std::string& url)
{
    std::shared_ptr<MPVideoContext> self = shared_from_this();
    if (!HasScheme(url))
    {
        // Nothing can be shown; with no later activation here the game would stay paused.
        SetPlayerPause(kPlayerRunning);
        // Clears the slot only if it still holds this context, so that a movie started since is
        // left alone.
        if (currentMovieContext() == self)
        {
            currentMovieContext() = nullptr;
        }
        return;
    }
    movieController = std::make_unique<VorlaVideoViewController>(url);
    // Points into movieController, so it must be nulled whenever the controller is given up.
    moviePlayer = &movieController->GetMoviePlayer();
    moviePlayer->backgroundColor = bgColor;
    moviePlayer->SetControlStyle(controlMode);
    moviePlayer->SetScalingMode(scalingMode);
    std::weak_ptr<MPVideoContext> weak = self;
    // Used only for comparison with the notification's object, never dereferenced, so notices from
    // other players are ignored.
    const MoviePlayerController* player = moviePlayer;
    const auto onFinish = [weak, player](const VorlaKit::Notification& notification)
    {
        std::shared_ptr<MPVideoContext> alive = weak.lock();
        if (alive != nullptr && notification.object == player)
        {
            alive->MoviePlayBackDidFinish();
        }
    };
    // Observers are added before the controller is presented, so an end reported during
    // presentation is not missed.
    VorlaKit::NotificationCenter::Default().AddObserver(this, kMoviePlayerPlaybackDidFinishNotification, onFinish);
    VorlaKit::NotificationCenter::Default().AddObserver(this, kMoviePlayerDidExitFullscreenNotification, onFinish);
    m_RouteObserver = VorlaKit::MediaAudioSession::Shared().AddRouteChangeObserver(
        [weak]
        {
            if (std::shared_ptr<MPVideoContext> alive = weak.lock())
            {
                alive->AudioRouteChanged();
            }
        });
    if (VorlaKit::ViewController* root = RootViewController())
    {
        root->PresentViewController(movieController.get());
    }
    // A movie that could not play has finished already.
    if (cancelOnTouch && movieController != nullptr)
    {
        if (VorlaKit::Window* window = KeyWindow())
        {
            // Added after the movie is presented. The context owns the view and the window gets a
            // plain pointer, so it must be taken out of the window before it is freed.
            overlayView = std::make_unique<CancelMovieView>(window->GetBounds());
            overlayView->backgroundColor = VorlaKit::Color::Clear();
            window->AddSubview(overlayView.get());
        }
    }
}

void MPVideoContext::MoviePlayBackDidFinish()
{
    Finish();
}

// Asks the player to play again after any change of audio route, as long as a movie is up.
void MPVideoContext::AudioRouteChanged()
{
    if (moviePlayer != nullptr)
    {
        moviePlayer->Play();
    }
}

// Ends the movie from any of its causes; a repeated call finds null pointers and does nothing
// more. The self reference keeps the context alive until the return, after the slot is cleared.
void MPVideoContext::Finish()
{
    std::shared_ptr<MPVideoContext> self = shared_from_this();
    // A non-null player means the observers were added. They go first, so the dismissal and Stop
    // below cannot call back into Finish.
    if (moviePlayer != nullptr)
    {
        VorlaKit::NotificationCenter::Default().RemoveObserver(this);
        VorlaKit::MediaAudioSession::Shared().RemoveRouteChangeObserver(m_RouteObserver);
        m_RouteObserver = 0;
    }
    if (overlayView != nullptr)
    {
        overlayView->RemoveFromSuperview();
        FreeLater(overlayView);
    }
    MoviePlayerController* player = moviePlayer;
    if (movieController != nullptr)
    {
        if (VorlaKit::ViewController* presenting = movieController->GetPresentingViewController())
        {
            presenting->DismissPresentedViewController();
        }
        // The player belongs to the controller, so it is stopped before the controller is handed
        // over for release.
        if (player != nullptr)
        {
            player->Pause();
            player->Stop();
        }
        FreeLater(movieController);
    }
    moviePlayer = nullptr;
    if (currentMovieContext() == self)
    {
        currentMovieContext() = nullptr;
    }
}

VorlaVideoViewController::VorlaVideoViewController(const std::string& url)
    : MoviePlayerViewController(url, g_TimeSource)
{
    AddDefaultRotationHandling(rotationHandling);
    GetMoviePlayer().onTouchesBegan = [this](const VorlaKit::TouchEvent& event)
    {
        TouchesBegan(event);
    };
}

// Takes the root controller's answer so the movie rotates like the game beneath it. The test
// against this prevents endless recursion when this controller is itself the root; the next three
// queries follow the same pattern.
bool VorlaVideoViewController::ShouldAutorotate() const
{
    const VorlaKit::ViewController* root = RootViewController();
    return root != nullptr && root != this ? root->ShouldAutorotate() : ViewController::ShouldAutorotate();
}

int VorlaVideoViewController::SupportedInterfaceOrientations() const
{
    const VorlaKit::ViewController* root = RootViewController();
    return root != nullptr && root != this ? root->SupportedInterfaceOrientations()
                                           : ViewController::SupportedInterfaceOrientations();
}

bool VorlaVideoViewController::PrefersStatusBarHidden() const
{
    const VorlaKit::ViewController* root = RootViewController();
    return root != nullptr && root != this ? root->PrefersStatusBarHidden() : ViewController::PrefersStatusBarHidden();
}

int VorlaVideoViewController::PreferredStatusBarStyle() const
{
    const VorlaKit::ViewController* root = RootViewController();
    return root != nullptr && root != this ? root->PreferredStatusBarStyle()
                                           : ViewController::PreferredStatusBarStyle();
}

// The handlers may be empty, hence the test. They run before the base class here and in the two
// methods below.
void VorlaVideoViewController::WillRotateToInterfaceOrientation(int to, double duration)
{
    if (rotationHandling.willRotate)
    {
        rotationHandling.willRotate(*this, to, duration);
    }
    ViewController::WillRotateToInterfaceOrientation(to, duration);
}

void VorlaVideoViewController::DidRotateFromInterfaceOrientation(int from)
{
    if (rotationHandling.didRotate)
    {
        rotationHandling.didRotate(*this, from);
    }
    ViewController::DidRotateFromInterfaceOrientation(from);
}

void VorlaVideoViewController::ViewWillTransitionToSize(VorlaKit::Size size,
                                                        VorlaKit::TransitionCoordinator& coordinator)
{
    if (rotationHandling.willTransition)
    {
        rotationHandling.willTransition(*this, size, coordinator);
    }
    ViewController::ViewWillTransitionToSize(size, coordinator);
}

// The counterpart of the pause in InitAndPlay: resuming hangs on the view going away, so it works
// the same whether playback ended or was cancelled.
void VorlaVideoViewController::ViewDidDisappear(bool animated)
{
    MoviePlayerViewController::ViewDidDisappear(animated);
    SetPlayerPause(kPlayerRunning);
    PlayerPrefs::Sync();
}

// Turns off the pinch recognisers attached to touches that have just begun. Moving or ending
// touches are passed over, and nothing here turns a recogniser on again.
void VorlaVideoViewController::TouchesBegan(const VorlaKit::TouchEvent& event)
{
    for (const VorlaKit::Touch& touch : event.allTouches)
    {
        if (touch.phase != VorlaKit::kTouchBegan)
        {
            continue;
        }
        for (VorlaKit::GestureRecognizer* recognizer : touch.gestureRecognizers)
        {
            if (recognizer->enabled && recognizer->kind == VorlaKit::GestureRecognizer::Kind::Pinch)
            {
                recognizer->enabled = false;
            }
        }
    }
}

CancelMovieView::CancelMovieView(VorlaKit::Size frame)
    : View(frame)
{
    takesTouches = true;
}

// Finish releases this very view while its method is still running, which is possible because
// FreeLater puts off the deletion to a later main-queue turn.
void CancelMovieView::TouchesEnded(const VorlaKit::TouchEvent&)
{
    RemoveFromSuperview();
    if (std::shared_ptr<MPVideoContext> playing = currentMovieContext())
    {
        playing->Finish();
    }
}

void SetFullScreenMovieTimeSource(VorlaKit::PlayerClock::TimeSource timeSource)
{
    g_TimeSource = std::move(timeSource);
}

// Hands over the start and stop entry points; no context is created until the first start.
void InstallFullScreenMovies()
{
    VorlaRegisterMovieCallbacks(&StartFullScreenMovie, &StopFullScreenMovie);
}
