#pragma once

#include "Classes/UI/VorlaViewController.h"
#include "Classes/Vorla/MoviePlayer.h"

#include <memory>
#include <string>

// A movie full screen over the game: presented over the root view controller one main-queue turn
// after the start, with the player paused until the movie's view goes away. One movie at a time:
// starting one finishes the one that plays. The shell registers start and stop as its movie calls.

// The movie's URL for a path: a text with "://" as it is, an absolute path as a file URL, anything
// else as a file of the data folder's raw files ("<bundle>/Data/Raw/<path>").
std::string MovieURLForPath(const char* path);

// The engine's control mode (0 to 3) as a control style and whether a touch ends the movie.
struct MovieControlMode
{
    int controlStyle;
    bool cancelOnTouch;
};

MovieControlMode MovieControlModeFor(unsigned controlMode);

void StartFullScreenMovie(const char* path, float red, float green, float blue, float alpha, unsigned controlMode,
                          unsigned scalingMode);
void StopFullScreenMovie();

class MPVideoContext;
class VorlaVideoViewController;
class CancelMovieView;

// The context of the movie on screen; null when there is none.
std::shared_ptr<MPVideoContext>& currentMovieContext();

class MPVideoContext final : public std::enable_shared_from_this<MPVideoContext>
{
public:
    // Pauses the player for the movie, saves the preferences and schedules the start.
    static std::shared_ptr<MPVideoContext> InitAndPlay(const std::string& url, const VorlaKit::Color& background,
                                                       int controlMode, int scalingMode, bool cancelOnTouch);
    ~MPVideoContext();
    MPVideoContext(const MPVideoContext&) = delete;
    MPVideoContext& operator=(const MPVideoContext&) = delete;

    void ActuallyStartTheMovie(const std::string& url);
    void MoviePlayBackDidFinish();
    void AudioRouteChanged();
    // Tears the movie down; harmless when done already.
    void Finish();

    MoviePlayerController* GetMoviePlayer() const { return moviePlayer; }

    VorlaVideoViewController* GetMovieController() const { return movieController.get(); }

    CancelMovieView* GetOverlayView() const { return overlayView.get(); }

private:
    MPVideoContext() = default;

    MoviePlayerController* moviePlayer = nullptr;
    std::unique_ptr<VorlaVideoViewController> movieController;
    std::unique_ptr<CancelMovieView> overlayView;
    int controlMode = 0;
    int scalingMode = 0;
    VorlaKit::Color bgColor;
    bool cancelOnTouch = false;
    int m_RouteObserver = 0;
};

// The movie's controller: answers rotation and the status bar as the root controller does, with the
// shell's rotation hooks; a touch that begins turns off its pinch recognizers; resumes the player
// when its view disappears.
class VorlaVideoViewController final : public MoviePlayerViewController
{
public:
    explicit VorlaVideoViewController(const std::string& url);

    bool ShouldAutorotate() const override;
    int SupportedInterfaceOrientations() const override;
    bool PrefersStatusBarHidden() const override;
    int PreferredStatusBarStyle() const override;

    void WillRotateToInterfaceOrientation(int to, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void ViewWillTransitionToSize(VorlaKit::Size size, VorlaKit::TransitionCoordinator& coordinator) override;
    void ViewDidDisappear(bool animated) override;

    void TouchesBegan(const VorlaKit::TouchEvent& event);

    RotationHandling rotationHandling;
};

// Lies over the window; a touch lifted on it ends the movie.
class CancelMovieView final : public VorlaKit::View
{
public:
    explicit CancelMovieView(VorlaKit::Size frame);

    VorlaKit::Color backgroundColor;

    void TouchesEnded(const VorlaKit::TouchEvent& event) override;
};

// The shell's movie calls become start and stop (the player does it at start-up).
void InstallFullScreenMovies();

// Tests only: the clock of the movies started from now on (the engine's real time when empty).
void SetFullScreenMovieTimeSource(VorlaKit::PlayerClock::TimeSource timeSource);
