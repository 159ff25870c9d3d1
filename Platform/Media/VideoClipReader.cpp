/*
 * Opens a clip from a file or from memory and checks its whole layout before anyone gets a reader.
 * Both ways in set the length and then run Parse, which keeps the timestamps in memory but leaves
 * the pixels where they are. CopyFrame fetches one frame at a time, at an offset worked out from
 * the checked header. All reading goes through ReadAt, which hides whether the bytes come from a
 * file or a vector.
 */
#include "Platform/Media/VideoClipReader.h"

#include "Platform/Media/VideoClipFormat.h"

#include <cmath>
#include <cstring>

namespace VorlaKit
{
namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    // Widened before shifting, since a byte of 128 or more shifted by 24 would not fit a signed
    // int. Bytes 1, 2, 0, 0 read as 513.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int64_t ReadI64(const uint8_t* p)
{
    uint64_t value = 0;
    // Starts at the last byte, the most significant one, so each earlier byte shifts it further
    // up.
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | p[i];
    }
    return int64_t(value);
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
    {
        *error = text;
    }
}
} // namespace

VideoClipReader::~VideoClipReader()
{
    // Also closes the file when OpenFile gives up halfway, as its early returns destroy the
    // reader.
    if (m_File != nullptr)
    {
        std::fclose(m_File);
    }
}

std::unique_ptr<VideoClipReader> VideoClipReader::OpenFile(const std::string& path, std::string* error)
{
    std::unique_ptr<VideoClipReader> reader(new VideoClipReader());
    reader->m_File = std::fopen(path.c_str(), "rb");
    if (reader->m_File == nullptr)
    {
        SetError(error, "The clip file " + path + " cannot be opened.");
        return nullptr;
    }
    if (std::fseek(reader->m_File, 0, SEEK_END) != 0)
    {
        SetError(error, "The clip file " + path + " cannot be read.");
        return nullptr;
    }
    const long length = std::ftell(reader->m_File);
    if (length < 0)
    {
        SetError(error, "The clip file " + path + " cannot be read.");
        return nullptr;
    }
    reader->m_Length = uint64_t(length);
    if (!reader->Parse(error))
    {
        return nullptr;
    }
    return reader;
}

std::unique_ptr<VideoClipReader> VideoClipReader::OpenBytes(std::vector<uint8_t> bytes, std::string* error)
{
    std::unique_ptr<VideoClipReader> reader(new VideoClipReader());
    reader->m_Length = bytes.size();
    reader->m_Bytes = std::move(bytes);
    if (!reader->Parse(error))
    {
        return nullptr;
    }
    return reader;
}

bool VideoClipReader::ReadAt(uint64_t offset, void* destination, size_t size) const
{
    // Written as a subtraction because offset + size could wrap round; the first test keeps
    // m_Length - offset from going below zero.
    if (offset > m_Length || size > m_Length - offset)
    {
        return false;
    }
    if (m_File == nullptr)
    {
        std::memcpy(destination, m_Bytes.data() + offset, size);
        return true;
    }
    // Seeks on every read, so no call depends on where the last one left the shared file position.
    if (offset > uint64_t(INT64_MAX) || fseeko(m_File, off_t(offset), SEEK_SET) != 0)
    {
        return false;
    }
    // A short read counts as failure, for example when the file has shrunk since its length was
    // taken.
    return std::fread(destination, 1, size, m_File) == size;
}

bool VideoClipReader::Parse(std::string* error)
{
    uint8_t header[kVideoClipHeaderSize];
    if (!ReadAt(0, header, sizeof(header)))
    {
        SetError(error, "The clip is shorter than its header.");
        return false;
    }
    if (std::memcmp(header, kVideoClipMagic, sizeof(kVideoClipMagic)) != 0)
    {
        SetError(error, "The file is not a video clip.");
        return false;
    }
    const uint32_t version = ReadU32(header + 4);
    if (version != kVideoClipVersion)
    {
        SetError(error, "The clip's version " + std::to_string(version) + " is not known.");
        return false;
    }
    const uint32_t width = ReadU32(header + 8);
    const uint32_t height = ReadU32(header + 12);
    float frameRate = 0;
    std::memcpy(&frameRate, header + 16, sizeof(frameRate));
    const uint32_t timescale = ReadU32(header + 20);
    const uint32_t frameCount = ReadU32(header + 24);
    const int64_t duration = ReadI64(header + 28);
    if (width == 0 || height == 0 || width > kVideoClipMaxSide || height > kVideoClipMaxSide)
    {
        SetError(error, "The clip's size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is outside 1 to " + std::to_string(kVideoClipMaxSide) + " pixels a side.");
        return false;
    }
    // The timescale has to fit the signed 32-bit field of MediaTime, and zero would leave the
    // times without a unit.
    if (!std::isfinite(frameRate) || frameRate <= 0 || timescale == 0 || timescale > uint32_t(INT32_MAX) ||
        duration < 0)
    {
        SetError(error, "The clip's frame rate, timescale or duration is not valid.");
        return false;
    }
    if (frameCount > kVideoClipMaxFrames)
    {
        SetError(error, "The clip's frame count " + std::to_string(frameCount) + " is above " +
                            std::to_string(kVideoClipMaxFrames) + ".");
        return false;
    }
    // The caps keep every product below 2^47, so none of these overflow.
    const uint64_t frameSize = uint64_t(width) * height * 4;
    // A 2 x 2 clip of 3 frames needs 36 + 3 * 8 + 3 * 16 = 108 bytes. The exact match rules out
    // both cut-off files and trailing bytes, and comes before memory is taken for the timestamps.
    const uint64_t expected =
        kVideoClipHeaderSize + uint64_t(frameCount) * kVideoClipTimestampSize + uint64_t(frameCount) * frameSize;
    if (expected != m_Length)
    {
        SetError(error, "The clip's length " + std::to_string(m_Length) + " does not match its header (" +
                            std::to_string(expected) + " bytes).");
        return false;
    }
    std::vector<uint8_t> stamps(size_t(frameCount) * kVideoClipTimestampSize);
    if (!stamps.empty() && !ReadAt(kVideoClipHeaderSize, stamps.data(), stamps.size()))
    {
        SetError(error, "The clip's timestamps cannot be read.");
        return false;
    }
    std::vector<int64_t> timestamps(frameCount);
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        timestamps[i] = ReadI64(stamps.data() + size_t(i) * kVideoClipTimestampSize);
        // Equal neighbours are allowed, and so is a stamp equal to the duration. The rising order
        // is what lets MediaAssetReader stop at the first frame past its range.
        if (timestamps[i] < 0 || timestamps[i] > duration || (i > 0 && timestamps[i] < timestamps[i - 1]))
        {
            SetError(error, "The clip's timestamp of frame " + std::to_string(i) +
                                " goes backwards or lies outside the duration.");
            return false;
        }
    }
    // Members are set only after every check has passed, with sides and timescale already known to
    // fit a signed 32-bit integer.
    m_Width = int32_t(width);
    m_Height = int32_t(height);
    m_FrameRate = frameRate;
    m_Timescale = int32_t(timescale);
    m_Duration = duration;
    m_Timestamps = std::move(timestamps);
    return true;
}

PixelBuffer* VideoClipReader::CopyFrame(uint32_t frame, std::string* error) const
{
    if (frame >= m_Timestamps.size())
    {
        SetError(error, "The clip has no frame " + std::to_string(frame) + ".");
        return nullptr;
    }
    const uint64_t frameSize = uint64_t(m_Width) * uint64_t(m_Height) * 4;
    // In that 2 x 2 clip of 3 frames, frame 2 starts at 36 + 24 + 2 * 16 = 92 and ends at byte
    // 108.
    const uint64_t offset =
        kVideoClipHeaderSize + uint64_t(m_Timestamps.size()) * kVideoClipTimestampSize + frame * frameSize;
    // Created with packed rows, as in the file, so a single read fills the whole frame. The caller
    // receives the buffer with a count of one and must release it.
    PixelBuffer* buffer = PixelBuffer::Create(m_Width, m_Height);
    if (buffer == nullptr || !ReadAt(offset, buffer->GetBaseAddress(), size_t(frameSize)))
    {
        if (buffer != nullptr)
        {
            buffer->Release();
        }
        SetError(error, "The clip's frame " + std::to_string(frame) + " cannot be read.");
        return nullptr;
    }
    return buffer;
}
} // namespace VorlaKit
