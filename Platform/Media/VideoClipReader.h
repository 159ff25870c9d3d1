#pragma once

#include "Platform/Media/PixelBuffer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace VorlaKit
{
// Reads one of our clip files (VideoClipFormat.h). The header and the timestamps are checked
// against the caps and the file's length when the clip is opened; frames are read on demand.
class VideoClipReader
{
public:
    VideoClipReader(const VideoClipReader&) = delete;
    VideoClipReader& operator=(const VideoClipReader&) = delete;
    ~VideoClipReader();

    // Null with `error` set when the file cannot be read or is not a well-formed clip.
    static std::unique_ptr<VideoClipReader> OpenFile(const std::string& path, std::string* error);
    static std::unique_ptr<VideoClipReader> OpenBytes(std::vector<uint8_t> bytes, std::string* error);

    int32_t GetWidth() const { return m_Width; }

    int32_t GetHeight() const { return m_Height; }

    float GetFrameRate() const { return m_FrameRate; }

    int32_t GetTimescale() const { return m_Timescale; }

    int64_t GetDuration() const { return m_Duration; }

    uint32_t GetFrameCount() const { return uint32_t(m_Timestamps.size()); }

    int64_t GetTimestamp(uint32_t frame) const { return m_Timestamps[frame]; }

    // A new pixel buffer (count one) holding the frame; null with `error` set when it cannot be read.
    PixelBuffer* CopyFrame(uint32_t frame, std::string* error) const;

private:
    VideoClipReader() = default;
    bool ReadAt(uint64_t offset, void* destination, size_t size) const;
    bool Parse(std::string* error);

    std::FILE* m_File = nullptr;
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Length = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_FrameRate = 0;
    int32_t m_Timescale = 0;
    int64_t m_Duration = 0;
    std::vector<int64_t> m_Timestamps;
};
} // namespace VorlaKit
