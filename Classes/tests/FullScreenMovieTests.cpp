// Full-screen movies on the headless kit with clips from the data builder.
#include "Classes/Vorla/FullScreenMovie.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/MediaPlayback.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "tools/databuilder/VideoClipBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
using VorlaKit::MainQueue;

// Builds a headless application with one window and root controller, and a small clip on disk for
// the movies to play. Movie time is read from the field now, so a test passes the end of a clip by
// adding to it and not by waiting.
class FullScreenMovieTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The main queue is shared by the whole process, so blocks left by an earlier test run
        // before this window is in place.
        MainQueue::Main().Drain();
        root.SetView(&rootView);
        window.SetRootViewController(&root);
        application.SetKeyWindow(&window);
        // The time source captures this; TearDown replaces it with an empty one before the fixture
        // goes away.
        SetFullScreenMovieTimeSource([this] { return now; });
        // The process id keeps test processes that run side by side from writing and removing the
        // same clip.
        clip = testing::TempDir() + "movie-" + std::to_string(getpid()) + ".vclip";
        std::string error;
        // Three seconds at 10 frames a second.
        ASSERT_TRUE(WriteVideoClipFile(MakeGradientVideoClip(2, 2, 30, 10.0f), clip, &error)) << error;
    }

    void TearDown() override
    {
        // Stopping comes first, then two turns, so that blocks still queued, even ones delayed by
        // a turn, run while the window and root controller exist.
        StopFullScreenMovie();
        MainQueue::Main().Drain();
        MainQueue::Main().Drain();
        SetFullScreenMovieTimeSource({});
        std::filesystem::remove(clip);
    }

    // Runs the main queue until the presented movie's clip is loaded.
    void Turn(int turns = 3)
    {
        for (int i = 0; i < turns; ++i)
        {
            MainQueue::Main().Drain();
        }
    }

    VorlaVideoViewController* Presented() const
    {
        // Null means either that nothing is presented or that what is presented is another kind of
        // controller.
        return dynamic_cast<VorlaVideoViewController*>(root.GetPresentedViewController());
    }

    VorlaKit::HeadlessBackend backend{{320, 480}};
    VorlaKit::ApplicationDelegate appDelegate;
    // The application is built from the delegate and the backend, so both are declared before it.
    VorlaKit::Application application{appDelegate, backend};
    VorlaKit::Window window{{320, 480}};
    VorlaKit::View rootView{{320, 480}};
    VorlaKit::ViewController root;
    std::string clip;
    // Starting away from zero matters: a player that forgot to subtract its start time would take
    // the three-second clip as already over.
    double now = 50.0;
};
} // namespace

TEST(FullScreenMovieModes, PathsBecomeURLsAndControlModesBecomeStyles)
{
    EXPECT_EQ(MovieURLForPath("https://host/m"), "https://host/m");
    EXPECT_EQ(MovieURLForPath("/tmp/a.vclip"), "file:///tmp/a.vclip");
    const std::string raw = MovieURLForPath("intro.mp4");
    EXPECT_EQ(raw.rfind("file://", 0), 0u);
    EXPECT_NE(raw.find("/Data/Raw/intro.mp4"), std::string::npos) << raw;

    struct Case
    {
        unsigned mode;
        int style;
        bool cancel;
    };

    // Modes 2 and 3 share style 0 and differ only in whether a touch ends the movie.
    for (const Case c : {Case{0, 2, false}, Case{1, 1, false}, Case{2, 0, true}, Case{3, 0, false}})
    {
        EXPECT_EQ(MovieControlModeFor(c.mode).controlStyle, c.style) << c.mode;
        EXPECT_EQ(MovieControlModeFor(c.mode).cancelOnTouch, c.cancel) << c.mode;
    }
}

TEST_F(FullScreenMovieTest, ATouchEndsAMovieOfModeTwoAndItsViewGoes)
{
    StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, 2, 1);
    // The context exists as soon as the call returns, while the view controller waits for the main
    // queue.
    ASSERT_NE(currentMovieContext(), nullptr);
    EXPECT_EQ(Presented(), nullptr) << "nothing is presented before the queue turns";
    Turn();
    VorlaVideoViewController* movie = Presented();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetMoviePlayer().GetControlStyle(), 0);
    EXPECT_EQ(movie->GetMoviePlayer().GetDoneButton(), nullptr);
    EXPECT_TRUE(movie->GetMoviePlayer().IsPlaying());
    CancelMovieView* overlay = currentMovieContext()->GetOverlayView();
    ASSERT_NE(overlay, nullptr);
    // The overlay has to be the last subview, the topmost one, or the movie's view would lie over
    // it and receive the touch.
    EXPECT_EQ(window.GetSubviews().back(), overlay);

    // The event holds no touches, so the end of a touch is enough wherever it happened. The movie
    // is gone when the call returns, without a turn of the queue.
    overlay->TouchesEnded(VorlaKit::TouchEvent{});
    EXPECT_EQ(currentMovieContext(), nullptr);
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_EQ(window.GetSubviews().back(), &rootView);
    Turn();
}

TEST_F(FullScreenMovieTest, OtherModesIgnoreTouchesAndAPinchCannotLeaveFullScreen)
{
    for (unsigned mode : {0u, 1u, 3u})
    {
        SCOPED_TRACE(mode);
        StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, mode, 2);
        Turn();
        VorlaVideoViewController* movie = Presented();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(currentMovieContext()->GetOverlayView(), nullptr);
        MoviePlayerController& player = movie->GetMoviePlayer();
        // Modes 0 and 1 have a Done button and mode 3 has none.
        EXPECT_EQ(player.GetDoneButton() != nullptr, mode != 3);
        VorlaKit::TouchEvent touch;
        touch.allTouches.resize(1);
        touch.allTouches[0].id = 1;
        touch.allTouches[0].x = 100;
        touch.allTouches[0].y = 100;
        application.DeliverTouches(touch, VorlaKit::kTouchBegan);
        if (VorlaKit::GestureRecognizer* pinch = player.GetPinchRecognizer())
        {
            EXPECT_FALSE(pinch->enabled) << "a touch that begins turns the pinch off";
        }
        // Called directly, as if the pinch had been recognised after all, to show that even then
        // the movie stays presented and keeps playing.
        player.PinchRecognized();
        touch.allTouches[0].phase = VorlaKit::kTouchEnded;
        application.DeliverTouches(touch, VorlaKit::kTouchEnded);
        Turn();
        EXPECT_EQ(Presented(), movie) << "still playing";
        EXPECT_TRUE(player.IsPlaying());
        StopFullScreenMovie();
        EXPECT_EQ(Presented(), nullptr);
        Turn();
    }
}

TEST_F(FullScreenMovieTest, ANewMovieFinishesThePlayingOneAndTwoStartsInOneTurnShowTheSecond)
{
    StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, 3, 1);
    Turn();
    ASSERT_NE(Presented(), nullptr);
    StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, 3, 1);
    EXPECT_EQ(Presented(), nullptr) << "the first is finished before the second is made";
    Turn();
    ASSERT_NE(Presented(), nullptr);
    StopFullScreenMovie();
    Turn();

    // Both starts come before any turn. The missing file's request is replaced before it is
    // presented, and the content URL proves which of the two is shown.
    StartFullScreenMovie("/no/such/first.vclip", 0, 0, 0, 1, 3, 1);
    StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, 3, 1);
    MainQueue::Main().Drain();
    ASSERT_NE(Presented(), nullptr);
    EXPECT_EQ(Presented()->GetMoviePlayer().GetContentURL(), "file://" + clip);
}

TEST_F(FullScreenMovieTest, RouteChangesKeepItPlayingAndTheClipsEndFinishesIt)
{
    StartFullScreenMovie(clip.c_str(), 0, 0, 0, 1, 3, 1);
    Turn();
    VorlaVideoViewController* movie = Presented();
    ASSERT_NE(movie, nullptr);
    VorlaKit::MediaAudioSession::Shared().NotifyRouteChanged();
    EXPECT_TRUE(movie->GetMoviePlayer().IsPlaying());
    // The clip lasts 30 / 10 = 3 seconds, so moving the clock from 50 to 53.5 puts it past the
    // end.
    now += 3.5;
    Turn();
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_EQ(currentMovieContext(), nullptr);
    // There is no movie left at this point; stopping again must do no harm.
    StopFullScreenMovie();
}

TEST_F(FullScreenMovieTest, UnplayableURLsFinishAtOnceAndFetchNothing)
{
    // The server exists to count requests: zero shows that the address was refused before anything
    // was fetched.
    LoopbackHttpServer server;
    const std::string url = server.URL("/m");
    StartFullScreenMovie(url.c_str(), 0, 0, 0, 1, 0, 1);
    Turn();
    EXPECT_EQ(Presented(), nullptr);
    EXPECT_EQ(currentMovieContext(), nullptr);
    EXPECT_EQ(server.GetRequestCount(), 0u);

    StartFullScreenMovie("://m", 0, 0, 0, 1, 0, 1);
    Turn();
    EXPECT_EQ(Presented(), nullptr) << "a URL text that does not parse presents nothing";
    EXPECT_EQ(currentMovieContext(), nullptr);

    // A bare name makes a well-formed file URL, so here the absent file ends the movie and not the
    // text.
    StartFullScreenMovie("missing.vclip", 0, 0, 0, 1, 0, 1);
    Turn();
    EXPECT_EQ(currentMovieContext(), nullptr);
}
