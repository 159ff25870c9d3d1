/*
 * Serialises frames held in memory into one clip: a header, a table of 64-bit timestamps, then the
 * raw frames, with integers stored low byte first. BuildVideoClip checks the source and makes the
 * bytes; WriteVideoClipFile saves them and takes an empty result as failure. MakeGradientVideoClip
 * supplies sources whose pixels come from VideoClipTestPixel, so the expected colour at a position
 * can be computed again. Errors go to an optional string that is left alone on success.
 */
#include "tools/databuilder/VideoClipBuilder.h"

#include "Platform/Media/VideoClipFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

void PutI64(std::vector<uint8_t>& out, int64_t value)
{
    for (int i = 0; i < 8; ++i)
    {
        out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
    }
}

void SetError(std::string* error, const char* text)
{
    if (error != nullptr)
    {
        *error = text;
    }
}
} // namespace

std::vector<uint8_t> BuildVideoClip(const VideoClipSource& source, std::string* error)
{
    using namespace VorlaKit;
    // The sign tests run first, so the casts to uint32_t see no negative side; `!(frameRate > 0)`
    // refuses NaN as well as zero.
    if (source.width <= 0 || source.height <= 0 || uint32_t(source.width) > kVideoClipMaxSide ||
        uint32_t(source.height) > kVideoClipMaxSide || source.timescale <= 0 || !(source.frameRate > 0) ||
        source.frames.size() > kVideoClipMaxFrames)
    {
        SetError(error, "The clip's size, timescale, frame rate or frame count is out of range.");
        return {};
    }
    const size_t frameSize = size_t(source.width) * size_t(source.height) * 4;
    std::vector<int64_t> stamps = source.timestamps;
    if (stamps.empty())
    {
        for (size_t i = 0; i < source.frames.size(); ++i)
        {
            // Computed from the index, so rounding does not add up: with 600 ticks and 7 frames a
            // second, frames 1 and 2 get 86 and 171, not 86 and 172.
            stamps.push_back(int64_t(std::llround(double(i) * source.timescale / source.frameRate)));
        }
    }
    if (stamps.size() != source.frames.size())
    {
        SetError(error, "The clip has not one timestamp per frame.");
        return {};
    }
    int64_t duration = source.duration;
    if (duration < 0)
    {
        const int64_t step = int64_t(std::llround(source.timescale / source.frameRate));
        // At 600 ticks and 30 frames a second, 30 frames end with stamp 580; the step of 20 makes
        // the duration 600.
        duration = stamps.empty() ? 0 : stamps.back() + step;
    }
    std::vector<uint8_t> out;
    out.reserve(kVideoClipHeaderSize + stamps.size() * kVideoClipTimestampSize + frameSize * source.frames.size());
    out.insert(out.end(), std::begin(kVideoClipMagic), std::end(kVideoClipMagic));
    PutU32(out, kVideoClipVersion);
    PutU32(out, uint32_t(source.width));
    PutU32(out, uint32_t(source.height));
    uint32_t rateBits = 0;
    std::memcpy(&rateBits, &source.frameRate, sizeof(rateBits));
    PutU32(out, rateBits);
    PutU32(out, uint32_t(source.timescale));
    PutU32(out, uint32_t(source.frames.size()));
    PutI64(out, duration);
    for (int64_t stamp : stamps)
    {
        PutI64(out, stamp);
    }
    for (const std::vector<uint8_t>& frame : source.frames)
    {
        if (frame.size() != frameSize)
        {
            SetError(error, "A frame's size does not match the clip's.");
            return {};
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

bool WriteVideoClipFile(const VideoClipSource& source, const std::string& path, std::string* error)
{
    // Built before the file is opened, so a refused source leaves an existing file as it was. A
    // clip without frames still has header bytes, so empty means failure.
    const std::vector<uint8_t> bytes = BuildVideoClip(source, error);
    if (bytes.empty())
    {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        SetError(error, "The clip file cannot be created.");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write; fclose flushes what is buffered, so a write error may show
    // only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        SetError(error, "The clip file cannot be written.");
        return false;
    }
    return true;
}

// Blue depends on x + frame, so the pattern shifts one pixel left per frame and repeats every 16
// columns; green repeats every 8 rows. Red tells frames apart: 8 for frame 0, 248 for frame 6,
// then 288 wraps to 32 for frame 7.
uint32_t VideoClipTestPixel(int32_t frame, int32_t x, int32_t y)
{
    // Bytes in memory order B, G, R, A.
    const uint32_t b = uint32_t((x + frame) * 16) & 0xFF;
    const uint32_t g = uint32_t(y * 32) & 0xFF;
    const uint32_t r = uint32_t(frame * 40 + 8) & 0xFF;
    return b | (g << 8) | (r << 16) | (0xFFu << 24);
}

VideoClipSource MakeGradientVideoClip(int32_t width, int32_t height, int32_t frameCount, float frameRate)
{
    VideoClipSource source;
    source.width = width;
    source.height = height;
    source.frameRate = frameRate;
    for (int32_t f = 0; f < frameCount; ++f)
    {
        std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t pixel = VideoClipTestPixel(f, x, y);
                std::memcpy(&frame[(size_t(y) * size_t(width) + size_t(x)) * 4], &pixel, 4);
            }
        }
        source.frames.push_back(std::move(frame));
    }
    return source;
}
