/*
 * Tests a video player, its view and the texture sampling below them by comparing pixels read back
 * from GL with the pattern the clips were built from. Clips are written to temporary files,
 * loaded, and prepared when the main queue is drained; frames are then requested as a texture or
 * through a view. Time comes from a number that each test advances by hand, so the expected frame
 * follows from arithmetic instead of real waiting. The selected rendering API and the audio route
 * flag are process-wide state, which the fixture sets before each test.
 */
#include "Classes/Vorla/VideoPlayer.h"
#include "Classes/Vorla/VideoSampling.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/MediaPlayback.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "tools/databuilder/VideoClipBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace VorlaKit;

namespace
{
// Index into the caps table of supported texture formats; the sampling test overrides this entry
// to run both upload paths.
constexpr int kBGRA32TextureFormat = 14;

bool IsGLTexture(uintptr_t name)
{
    using IsTexture = GLboolean (*)(GLuint);
    // Looked up once, on the first call, and kept for the rest of the process. glIsTexture is
    // false for zero and for deleted names, which is how the tests detect a released texture.
    static IsTexture isTexture = reinterpret_cast<IsTexture>(LookupGLEntryPoint("glIsTexture"));
    return isTexture(GLuint(name)) == GL_TRUE;
}

// The texture's pixels as BGRA words, rows top first as uploaded.
std::vector<uint32_t> ReadTexture(uintptr_t texture, int width, int height)
{
    // GLES has no call that reads a texture directly, so the texture is attached to a temporary
    // framebuffer and read from there. Deleting the framebuffer afterwards leaves the texture
    // itself alive.
    GLuint framebuffer = 0;
    gGles.glGenFramebuffers(1, &framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
    EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Reading starts at y = 0, which is the first uploaded row, so no vertical flip is needed.
    // Four bytes per pixel also keep each row a multiple of the default pack alignment of 4, so no
    // padding appears between rows.
    gGles.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGles.glDeleteFramebuffers(1, &framebuffer);
    std::vector<uint32_t> bgra(size_t(width) * size_t(height));
    for (size_t i = 0; i < bgra.size(); ++i)
    {
        // Swaps red and blue while packing: the bytes 11 22 33 44 (R, G, B, A) become the word
        // 0x44112233, with blue in the lowest byte.
        bgra[i] = uint32_t(rgba[i * 4 + 2]) | (uint32_t(rgba[i * 4 + 1]) << 8) | (uint32_t(rgba[i * 4]) << 16) |
                  (uint32_t(rgba[i * 4 + 3]) << 24);
    }
    return bgra;
}

// The expected image of one clip frame, row by row from the top. This is the order ReadTexture
// returns, so the two vectors can be compared directly.
std::vector<uint32_t> ClipFramePixels(int frame, int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            pixels.push_back(VideoClipTestPixel(frame, x, y));
        }
    }
    return pixels;
}

// Counts callbacks instead of setting flags, so a test can tell one notification from a repeated
// one.
class RecordingDelegate : public VideoPlayerDelegate
{
public:
    void onPlayerReady() override { ++ready; }

    void onPlayerDidFinishPlayingVideo() override { ++finished; }

    int ready = 0;
    int finished = 0;
};

// Supplies the GL context, temporary clip files and a hand-driven clock. Files are remembered in
// m_Files and deleted in TearDown, so a test need not clean up after itself.
class VideoPlayerTest : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        m_SavedAPI = VorlaSelectedRenderingAPI();
        SetSelectedRenderingAPI(apiOpenGLES3);
        // The flag is static and outlives any single player; a value left by an earlier test would
        // restart a paused player here.
        VideoPlayer::SetAudioRouteChanged(false);
        // Runs whatever earlier tests left on the main queue, so that it cannot fire in the middle
        // of this test.
        MainQueue::Main().Drain();
    }

    void TearDown() override
    {
        for (const std::string& path : m_Files)
        {
            std::filesystem::remove(path);
        }
        SetSelectedRenderingAPI(m_SavedAPI);
    }

    // A 10 fps gradient clip written by the data builder; its file URL.
    std::string WriteClip(int width, int height, int frames)
    {
        // The process id keeps parallel runs apart and the number of files so far keeps clips of
        // one test apart: the first ends in -0.vclip, the second in -1.vclip. The name stays
        // unique only because each writer appends its path to m_Files.
        const std::string path =
            testing::TempDir() + "player-" + std::to_string(getpid()) + "-" + std::to_string(m_Files.size()) + ".vclip";
        std::string error;
        EXPECT_TRUE(WriteVideoClipFile(MakeGradientVideoClip(width, height, frames, 10.0f), path, &error)) << error;
        m_Files.push_back(path);
        return "file://" + path;
    }

    // Writes the bytes unchecked, which lets a test store a damaged clip. It shares the file
    // counter with WriteClip.
    std::string WriteBytes(const std::vector<uint8_t>& bytes)
    {
        const std::string path =
            testing::TempDir() + "player-" + std::to_string(getpid()) + "-" + std::to_string(m_Files.size()) + ".vclip";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        m_Files.push_back(path);
        return "file://" + path;
    }

    // Loads and then drains the queue, because the prepare step runs there and the player is not
    // ready before it. A failed assertion here leaves only this helper; the calling test carries
    // on.
    void Load(VideoPlayer& player, const std::string& url)
    {
        ASSERT_TRUE(player.loadVideo(url));
        MainQueue::Main().Drain();
    }

    // Current time in seconds. It moves only when a test changes it.
    double m_Now = 100.0;

    PlayerClock::TimeSource Clock()
    {
        // Captures the fixture, not the value, so later changes to m_Now are seen by a player
        // already built. The player must therefore not outlive the fixture; the tests keep it as a
        // local.
        return [this]
        {
            return m_Now;
        };
    }

private:
    int m_SavedAPI = 0;
    std::vector<std::string> m_Files;
};

TEST_F(VideoPlayerTest, SampledFrameReadsBackWithAndWithoutTheBGRAExtension)
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 32;
    for (const bool bgra : {true, false})
    {
        SCOPED_TRACE(bgra ? "BGRA upload" : "RGBA upload with swapped channels");
        ScopedGlesValue<uint8_t> format(Caps().supportsTextureFormat[kBGRA32TextureFormat], bgra ? 1 : 0);
        CMVideoSampling sampling;
        InitVideoSampling(&sampling);
        ASSERT_NE(sampling.cvTextureCache, nullptr);

        // Baseline for the leak checks, taken per pass because they compare differences and not
        // absolute counts.
        const int liveBefore = PixelBuffer::GetLiveCount();
        uintptr_t previous = 0;
        for (int frame = 0; frame < 3; ++frame)
        {
            SampleBuffer sample{PixelBuffer::Create(kWidth, kHeight), 0, 600};
            const std::vector<uint32_t> pixels = ClipFramePixels(frame, kWidth, kHeight);
            // A single copy covers the whole image, which relies on rows without padding: 64
            // pixels take exactly 256 bytes.
            std::memcpy(sample.imageBuffer->GetBaseAddress(), pixels.data(), pixels.size() * 4);
            int width = 0;
            int height = 0;
            const uintptr_t texture = SampleBufferToTexture(&sampling, sample, &width, &height);
            // The test gives up its own reference before reading the texture, so from here on the
            // buffer lives only through the sampling.
            ReleaseSampleBuffer(sample);
            ASSERT_NE(texture, 0u);
            EXPECT_EQ(width, kWidth);
            EXPECT_EQ(height, kHeight);
            EXPECT_EQ(LastSampledTexture(&sampling), texture);
            EXPECT_EQ(ReadTexture(texture, kWidth, kHeight), pixels);
            if (previous != 0)
            {
                // GL may hand out a deleted name again, so an equal name is accepted; a different
                // one must mean that the old texture is gone.
                EXPECT_TRUE(previous == texture || !IsGLTexture(previous))
                    << "the replaced frame's texture is released or becomes the new frame's";
            }
            previous = texture;
        }
        EXPECT_EQ(PixelBuffer::GetLiveCount(), liveBefore + 1) << "only the last frame's buffer is held";
        ReleaseVideoSampling(&sampling);
        EXPECT_FALSE(IsGLTexture(previous));
        EXPECT_EQ(PixelBuffer::GetLiveCount(), liveBefore);
        EXPECT_EQ(sampling.cvTextureCache, nullptr);
    }
}

TEST_F(VideoPlayerTest, TextureCachesFailWithoutGLESAndMakeNoReadableTargets)
{
    testing::internal::CaptureStdout();
    for (const int api : {int(apiNone), int(apiMetal)})
    {
        SetSelectedRenderingAPI(api);
        EXPECT_EQ(CreateCVTextureCache(), nullptr);
    }
    SetSelectedRenderingAPI(apiOpenGLES3);
    EXPECT_EQ(CreateTextureFromCVTextureCache(nullptr, nullptr, 4, 4), nullptr);
    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    // Starts as a non-null value, its own address, so that the null check below proves the failing
    // call cleared it.
    void* pixelBuffer = &pixelBuffer;
    EXPECT_EQ(CreateReadableRTFromCVTextureCache(cache, 4, 4, &pixelBuffer), nullptr);
    EXPECT_EQ(pixelBuffer, nullptr);
    ReleaseCVTextureCache(cache);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreate: "), std::string::npos);
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: "), std::string::npos);
    EXPECT_EQ(GetTextureFromCVTextureCache(nullptr), 0u);
    EXPECT_FALSE(IsCVTextureFlipped(nullptr));
}

TEST_F(VideoPlayerTest, BecomesReadyFromBothFlagsAndRefusesCallsBefore)
{
    RecordingDelegate delegate;
    VideoPlayer player(Clock());
    player.setDelegate(&delegate);
    EXPECT_FALSE(player.loadVideo("no scheme"));
    ASSERT_TRUE(player.loadVideo(WriteClip(4, 2, 30)));
    // A true result from loadVideo only means the load was accepted. Until the queue is drained,
    // duration reads zero and volume and playback calls are refused.
    EXPECT_FALSE(player.readyToPlay()) << "the prepare step waits for the main queue";
    EXPECT_EQ(player.durationSeconds(), 0.0f);
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    EXPECT_FALSE(player.playToTexture());

    MainQueue::Main().Drain();
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_EQ(delegate.ready, 1);
    // 30 frames at 10 fps last 3 seconds.
    EXPECT_FLOAT_EQ(player.durationSeconds(), 3.0f);
    double width = 0;
    double height = 0;
    player.videoSize(width, height);
    EXPECT_EQ(width, 4.0);
    EXPECT_EQ(height, 2.0);
    EXPECT_TRUE(player.setAudioVolume(0.5f));
    EXPECT_EQ(player.playerItem()->GetAudioMixVolume(), 0.5f);

    player.seekTo(2.7f);
    // The seek drops the fraction: 2.7 lands on 2 seconds, where rounding would have given 3.
    EXPECT_EQ(CompareMediaTime(player.player()->GetCurrentTime(), MakeMediaTime(2, 1)), 0);

    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.durationSeconds(), 0.0f);
    EXPECT_EQ(player.curFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, FrameRequestsFollowTheClockAndEndWithTheLastSample)
{
    RecordingDelegate delegate;
    VideoPlayer player(Clock());
    player.setDelegate(&delegate);
    Load(player, WriteClip(4, 2, 5));
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(player.isPlaying());

    // Frames at 0, 0.1, ... 0.4 s: a request shows the first frame later than the clock.
    m_Now += 0.05;
    const uint64_t first = player.curFrameTexture();
    ASSERT_NE(first, 0u);
    // The clock stands at 0.05 s, so the first later frame is the one at 0.1 s, index 1.
    EXPECT_EQ(ReadTexture(first, 4, 2), ClipFramePixels(1, 4, 2));
    const int live = PixelBuffer::GetLiveCount();
    EXPECT_EQ(player.curFrameTexture(), first) << "one player time, one texture";
    EXPECT_EQ(PixelBuffer::GetLiveCount(), live);

    player.pause();
    EXPECT_FALSE(player.isPlaying());
    m_Now += 10.0;
    EXPECT_EQ(player.curFrameTexture(), first) << "a paused clock shows the same frame";
    player.resume();
    // The 10 seconds spent paused do not count. Playback goes on from 0.05 s to 0.15 s, and the
    // next later frame is at 0.2 s, index 2.
    m_Now += 0.1;
    const uint64_t second = player.curFrameTexture();
    EXPECT_EQ(ReadTexture(second, 4, 2), ClipFramePixels(2, 4, 2));

    m_Now += 1.0;
    EXPECT_EQ(player.curFrameTexture(), 0u) << "past the last sample";
    EXPECT_FALSE(IsGLTexture(second)) << "the sampling is released";
    EXPECT_EQ(player.curFrameTexture(), 0u);
    // The end is reported through the main queue, not from inside the frame request. Two requests
    // past the end still give one callback after the drain.
    EXPECT_EQ(delegate.finished, 0);
    MainQueue::Main().Drain();
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, RouteChangeRestartsAStoppedPlayerOnce)
{
    VideoPlayer player(Clock());
    Load(player, WriteClip(2, 2, 20));
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    MediaAudioSession::Shared().NotifyRouteChanged();
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    m_Now += 0.05;
    // The texture is ignored; the request is made for its side effect, which is to restart the
    // stopped player and clear the route flag.
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(VideoPlayer::AudioRouteChanged());
    player.pause();
    m_Now += 0.05;
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying()) << "a later pause stays a pause";
}

TEST_F(VideoPlayerTest, SecondLoadMakesTheNewClipCurrent)
{
    RecordingDelegate delegate;
    VideoPlayer player(Clock());
    player.setDelegate(&delegate);
    Load(player, WriteClip(4, 2, 5));
    const std::shared_ptr<MediaPlayer> media = player.player();
    // Size and length both differ from the first clip, so values left over from it would show up
    // in the checks below.
    Load(player, WriteClip(6, 3, 10));
    EXPECT_EQ(player.player(), media) << "the player is kept";
    EXPECT_EQ(media->GetCurrentItem(), player.playerItem());
    double width = 0;
    double height = 0;
    player.videoSize(width, height);
    EXPECT_EQ(width, 6.0);
    EXPECT_FLOAT_EQ(player.durationSeconds(), 1.0f);
    ASSERT_TRUE(player.playToTexture());
    m_Now += 0.05;
    EXPECT_EQ(ReadTexture(player.curFrameTexture(), 6, 3), ClipFramePixels(1, 6, 3));
}

TEST_F(VideoPlayerTest, RefusedClipPrintsThePrepareErrorAndStaysNotReady)
{
    std::string error;
    std::vector<uint8_t> bytes = BuildVideoClip(MakeGradientVideoClip(2, 2, 2, 10.0f), &error);
    bytes[8] = 0xFF; // width 255: the frames no longer fit the file
    VideoPlayer player(Clock());
    RecordingDelegate delegate;
    player.setDelegate(&delegate);
    testing::internal::CaptureStdout();
    // The load itself is accepted even for the damaged clip. The failure appears only while
    // preparing, as a printed error and a ready callback that does not come.
    Load(player, WriteBytes(bytes));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 makes this a prefix test; the rest of the message is
    // left open.
    EXPECT_EQ(printed.rfind("[prepareAsset]Error: ", 0), 0u) << printed;
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playToTexture());
    EXPECT_EQ(delegate.ready, 0);
}

TEST_F(VideoPlayerTest, NonFileURLPlaysToAViewWithoutFramesAndIsNeverRequested)
{
    // Present only to count requests: the zero at the end shows that the URL was not fetched by
    // any of the calls between.
    LoopbackHttpServer server;
    const std::string url = "https://127.0.0.1:" + std::to_string(server.GetPort()) + "/m";
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));
    VideoPlayer player(Clock());
    Load(player, url);
    ASSERT_TRUE(player.readyToPlay());
    EXPECT_EQ(player.durationSeconds(), 0.0f);

    VideoPlayerView view;
    EXPECT_TRUE(player.playToView(&view));
    EXPECT_EQ(view.player(), player.player());
    EXPECT_EQ(view.displayLayer(), 0u);

    testing::internal::CaptureStdout();
    // Starting succeeds although no reader can be made; the refusal shows as the printed error and
    // as a zero texture afterwards.
    EXPECT_TRUE(player.playToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(player.curFrameTexture(), 0u);
    EXPECT_EQ(server.GetRequestCount(), 0u);
}

TEST_F(VideoPlayerTest, ViewShowsTheFrameTheClockHasReached)
{
    VideoPlayer player(Clock());
    Load(player, WriteClip(4, 2, 5));
    VideoPlayerView view;
    ASSERT_TRUE(player.playToView(&view));
    m_Now += 0.25;
    const uintptr_t texture = view.displayLayer();
    ASSERT_NE(texture, 0u);
    // The view shows the last frame already reached: at 0.25 s that is the one at 0.2 s, index 2.
    // A texture request at the same time would pick the next one, index 3.
    EXPECT_EQ(ReadTexture(texture, 4, 2), ClipFramePixels(2, 4, 2));
    EXPECT_EQ(view.displayLayer(), texture);
}
} // namespace
