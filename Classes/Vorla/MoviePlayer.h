#pragma once

#include "Classes/Vorla/VideoPlayer.h"
#include "Platform/Application/AppKitControls.h"

#include <functional>
#include <memory>
#include <string>

// The stand-in of the platform's movie player: one of our clips played over a background view by
// the video player, with playback controls by style (0 none, 1 embedded, 2 full screen; the last two
// carry a Done button and a pinch recognizer, either of which leaves full screen) and a scaling mode
// (0 none, 1 aspect fit, 2 aspect fill, 3 fill). Only file URLs of clips that open are played; any
// other URL finishes at once as a playback error and nothing is fetched. Main thread.

// Posted with the controller as object.
extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;

class MoviePlayerController final : public VideoPlayerDelegate
{
public:
    // `timeSource` drives the clip's clock (the engine's real time when empty).
    explicit MoviePlayerController(std::string url, VorlaKit::PlayerClock::TimeSource timeSource = {});
    ~MoviePlayerController() override;
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& GetContentURL() const { return m_URL; }

    void Play();
    void Pause();
    void Stop();

    bool IsPlaying() const { return m_Playing; }

    // True once the movie finished because it could not be played.
    bool FinishedWithError() const { return m_Error; }

    void SetControlStyle(int style);

    int GetControlStyle() const { return m_ControlStyle; }

    void SetScalingMode(int mode) { m_ScalingMode = mode; }

    int GetScalingMode() const { return m_ScalingMode; }

    // The view that shows the movie, and the view behind it.
    VorlaKit::View& GetView();

    VorlaKit::View& GetBackgroundView() { return m_Background; }

    VorlaKit::Color backgroundColor;

    // Null for the style without controls.
    VorlaKit::Button* GetDoneButton() { return m_Done.get(); }

    VorlaKit::GestureRecognizer* GetPinchRecognizer() { return m_HasPinch ? &m_Pinch : nullptr; }

    // The pinch recognizer recognised a pinch: full screen is left.
    void PinchRecognized();

    // The touch calls of the movie's view, for its controller.
    std::function<void(const VorlaKit::TouchEvent&)> onTouchesBegan;

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;

private:
    class MovieView;

    void Finish(bool error);

    std::string m_URL;
    VideoPlayer m_Player;
    VideoPlayerView m_PlayerView;
    std::unique_ptr<MovieView> m_View;
    VorlaKit::View m_Background;
    std::unique_ptr<VorlaKit::Button> m_Done;
    VorlaKit::GestureRecognizer m_Pinch;
    int m_RouteObserver = 0;
    int m_ControlStyle = 2;
    int m_ScalingMode = 1;
    bool m_HasPinch = false;
    bool m_Loading = false;
    bool m_Playing = false;
    bool m_Finished = false;
    bool m_Error = false;
};

// The controller that shows a movie player's view full screen and starts it when it appears.
class MoviePlayerViewController : public VorlaKit::ViewController
{
public:
    explicit MoviePlayerViewController(std::string url, VorlaKit::PlayerClock::TimeSource timeSource = {});

    MoviePlayerController& GetMoviePlayer() { return *m_Player; }

    void ViewDidAppear(bool animated) override;

private:
    std::unique_ptr<MoviePlayerController> m_Player;
};
