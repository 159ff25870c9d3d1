#pragma once

// Clips in our own video format (Platform/Media/VideoClipFormat.h), for tests and for the movies a
// data folder carries.
#include <cstdint>
#include <string>
#include <vector>

struct VideoClipSource
{
    int32_t width = 0;
    int32_t height = 0;
    float frameRate = 30.0f;
    int32_t timescale = 600;
    // Ticks of each frame; empty gives evenly spaced frames at the frame rate.
    std::vector<int64_t> timestamps;
    // Ticks; negative gives the time just after the last frame.
    int64_t duration = -1;
    // One BGRA image per frame, packed rows, top row first.
    std::vector<std::vector<uint8_t>> frames;
};

// The clip's bytes; empty with `error` set when the frames do not fit the size or the timestamps
// do not match the frames.
std::vector<uint8_t> BuildVideoClip(const VideoClipSource& source, std::string* error);
bool WriteVideoClipFile(const VideoClipSource& source, const std::string& path, std::string* error);

// `frameCount` frames of a gradient that moves one pixel per frame; frame `i` is filled by
// VideoClipTestPixel.
VideoClipSource MakeGradientVideoClip(int32_t width, int32_t height, int32_t frameCount, float frameRate);
uint32_t VideoClipTestPixel(int32_t frame, int32_t x, int32_t y);
