/*
 * Builds small gradient clips, opens them from memory and from a file, and compares sizes, times
 * and pixels with what the builder was asked for. The refusal test starts from one good clip and
 * overwrites bytes at known header offsets, so a case fails for the field it names.
 */
#include "Platform/Media/VideoClipReader.h"
#include "tools/databuilder/VideoClipBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace VorlaKit;

namespace
{
// Stores the low byte first, so 16385 (0x4001) becomes 01 40 00 00. The four bytes must already
// exist in the vector.
void PutU32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[offset + i] = uint8_t(value >> (8 * i));
    }
}

void PutI64At(std::vector<uint8_t>& bytes, size_t offset, int64_t value)
{
    // The shift works on the unsigned value, so -1 is written as eight FF bytes.
    for (int i = 0; i < 8; ++i)
    {
        bytes[offset + i] = uint8_t(uint64_t(value) >> (8 * i));
    }
}

std::vector<uint8_t> GradientClip(int32_t width, int32_t height, int32_t frames)
{
    std::string error;
    std::vector<uint8_t> bytes = BuildVideoClip(MakeGradientVideoClip(width, height, frames, 30.0f), &error);
    // An ASSERT cannot be used in a function that returns a value, so a failed build is reported
    // here and the empty vector goes on to the caller.
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}
} // namespace

TEST(VideoClipReader, ReadsWhatTheBuilderWrote)
{
    std::string error;
    std::unique_ptr<VideoClipReader> reader = VideoClipReader::OpenBytes(GradientClip(5, 3, 4), &error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->GetWidth(), 5);
    EXPECT_EQ(reader->GetHeight(), 3);
    EXPECT_FLOAT_EQ(reader->GetFrameRate(), 30.0f);
    EXPECT_EQ(reader->GetTimescale(), 600);
    ASSERT_EQ(reader->GetFrameCount(), 4u);
    // At 30 frames a second and 600 ticks a second a frame lasts 20 ticks: frame 3 starts at 60
    // and four frames last 80.
    EXPECT_EQ(reader->GetTimestamp(3), 60);
    EXPECT_EQ(reader->GetDuration(), 80);

    PixelBuffer* frame = reader->CopyFrame(2, &error);
    ASSERT_NE(frame, nullptr) << error;
    EXPECT_EQ(frame->GetBytesPerRow(), 20u);
    uint32_t pixel = 0;
    // Row 2 of 20 bytes plus column 4 of 4 bytes is byte 56, the last pixel of the 5 x 3 frame.
    std::memcpy(&pixel, frame->GetBaseAddress() + 2 * 20 + 4 * 4, 4);
    EXPECT_EQ(pixel, VideoClipTestPixel(2, 4, 2));
    frame->Release();
    EXPECT_EQ(reader->CopyFrame(4, &error), nullptr);
}

TEST(VideoClipReader, ReadsFramesFromAFileOnDemand)
{
    const std::string path = testing::TempDir() + "clip-" + std::to_string(getpid()) + ".vclip";
    std::string error;
    ASSERT_TRUE(WriteVideoClipFile(MakeGradientVideoClip(2, 2, 3, 10.0f), path, &error)) << error;
    std::unique_ptr<VideoClipReader> reader = VideoClipReader::OpenFile(path, &error);
    ASSERT_NE(reader, nullptr) << error;
    PixelBuffer* frame = reader->CopyFrame(1, &error);
    ASSERT_NE(frame, nullptr) << error;
    uint32_t pixel = 0;
    std::memcpy(&pixel, frame->GetBaseAddress() + 8 + 4, 4);
    EXPECT_EQ(pixel, VideoClipTestPixel(1, 1, 1));
    frame->Release();
    // The reader goes before its file is removed; opening the missing path must then give null.
    reader.reset();
    std::filesystem::remove(path);
    EXPECT_EQ(VideoClipReader::OpenFile(path, &error), nullptr);
}

TEST(VideoClipReader, RefusesMalformedClips)
{
    // A 2 x 2 clip of three frames: timestamps at 36, frames from 60.
    const std::vector<uint8_t> good = GradientClip(2, 2, 3);

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };

    const Case cases[] = {
        {"empty",
         [](std::vector<uint8_t>& b)
         {
             b.clear();
         }},
        {"header cut short",
         [](std::vector<uint8_t>& b)
         {
             b.resize(20);
         }},
        {"bad magic",
         [](std::vector<uint8_t>& b)
         {
             b[0] = 'X';
         }},
        {"unknown version",
         [](std::vector<uint8_t>& b)
         {
             PutU32At(b, 4, 2);
         }},
        {"zero width",
         [](std::vector<uint8_t>& b)
         {
             PutU32At(b, 8, 0);
         }},
        {"side above the cap",
         [](std::vector<uint8_t>& b)
         {
             PutU32At(b, 12, 16385);
         }},
        {"huge sides whose frame size wraps",
         [](std::vector<uint8_t>& b)
         {
             // In 32-bit arithmetic both sides times four bytes a pixel comes to 4, a size that
             // would look plausible.
             PutU32At(b, 8, 0xFFFFFFFF);
             PutU32At(b, 12, 0xFFFFFFFF);
         }},
        {"zero timescale",
         [](std::vector<uint8_t>& b)
         {
             PutU32At(b, 20, 0);
         }},
        {"frame count above the cap",
         [](std::vector<uint8_t>& b)
         {
             PutU32At(b, 24, 100001);
         }},
        {"frame count past the file",
         [](std::vector<uint8_t>& b)
         {
             // Four frames need 36 + 4 * 8 + 4 * 16 = 132 bytes, while three give 108.
             PutU32At(b, 24, 4);
         }},
        {"negative duration",
         [](std::vector<uint8_t>& b)
         {
             PutI64At(b, 28, -1);
         }},
        {"timestamps going backwards",
         [](std::vector<uint8_t>& b)
         {
             // The timestamps become 0, 60, 40.
             PutI64At(b, 44, 60);
         }},
        {"timestamp past the duration",
         [](std::vector<uint8_t>& b)
         {
             PutI64At(b, 52, 1000);
         }},
        {"last frame cut short",
         [](std::vector<uint8_t>& b)
         {
             b.pop_back();
         }},
        {"bytes after the last frame",
         [](std::vector<uint8_t>& b)
         {
             b.push_back(0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Damage goes to a fresh copy, so cases do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_EQ(VideoClipReader::OpenBytes(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    // The untouched clip opens, so the refusals come from the damage; a null error pointer is
    // accepted too.
    EXPECT_NE(VideoClipReader::OpenBytes(good, nullptr), nullptr);
}
