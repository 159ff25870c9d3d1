// Arbitrary bytes as one of our clip files: through the clip reader, then as a file through the video
// player's prepare step and ten frame requests on a virtual clock. A refused clip must leave the
// player not ready; an accepted one must give no frame past its count and hold no pixel buffer once
// unloaded. No GL context: textures are not made, the frames are still read.
#include "Classes/Vorla/VideoPlayer.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Platform/Media/PixelBuffer.h"
#include "Platform/Media/VideoClipReader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "VideoClipFuzz: %s\n", what);
        std::abort();
    }
}

const std::string& ClipPath()
{
    static const std::string path = "/tmp/VideoClipFuzz-" + std::to_string(getpid()) + ".vclip";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VorlaKit;
    std::string error;
    std::unique_ptr<VideoClipReader> reader =
        VideoClipReader::OpenBytes(std::vector<uint8_t>(data, data + size), &error);
    const bool accepted = reader != nullptr;
    Check(accepted || !error.empty(), "a refused clip names its fault");
    if (accepted)
    {
        const uint32_t count = reader->GetFrameCount();
        Check(reader->CopyFrame(count, nullptr) == nullptr, "a frame past the count is refused");
        if (count > 0)
        {
            PixelBuffer* last = reader->CopyFrame(count - 1, &error);
            Check(last != nullptr, "the last frame of an accepted clip reads");
            last->Release();
        }
    }

    std::FILE* file = std::fopen(ClipPath().c_str(), "wb");
    Check(file != nullptr, "the clip file opens");
    Check(std::fwrite(data, 1, size, file) == size, "the clip file is written");
    std::fclose(file);

    const int liveBefore = PixelBuffer::GetLiveCount();
    {
        double now = 0.0;
        VideoPlayer player([&now] { return now; });
        Check(player.loadVideo("file://" + ClipPath()), "a file URL makes an asset");
        MainQueue::Main().Drain();
        Check(player.readyToPlay() == accepted, "only an accepted clip makes the player ready");
        Check(player.playToTexture() == accepted, "only a ready player plays");
        const float duration = player.durationSeconds();
        for (int i = 0; i < 10; ++i)
        {
            now += duration > 0 ? duration / 8 : 0.1;
            player.curFrameTexture();
        }
        MainQueue::Main().Drain();
    }
    MainQueue::Main().Drain();
    Check(PixelBuffer::GetLiveCount() == liveBefore, "an unloaded player holds no pixel buffer");
    std::remove(ClipPath().c_str());
    return 0;
}
