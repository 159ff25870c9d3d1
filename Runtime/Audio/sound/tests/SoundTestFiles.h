/*
 * Builds small sounds in memory and puts them on disk, so that tests can open real files. Samples
 * from Tone go through WavBytes into WriteFile, which returns the path that Resource wraps for a
 * sound request. The functions share no state, and the files stay until the caller removes them.
 */
#pragma once

// Sound files the audio tests write under the test folder: tones as 16-bit mono WAV files.
#include "Runtime/Core/Files/StreamedResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace SoundTestFiles
{
inline std::vector<float> Tone(int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        // The step of 0.05 radians gives a period of about 126 frames, near 351 Hz at a rate of
        // 44100.
        samples[size_t(i)] = 0.5f * std::sin(float(i) * 0.05f);
    }
    return samples;
}

// A 16-bit mono RIFF WAVE file of the samples.
inline std::vector<uint8_t> WavBytes(const std::vector<float>& samples, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(uint8_t(value >> (8 * i)));
        }
    };
    auto put16 = [&](uint16_t value)
    {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    };
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36. With 4410 samples it is 36 + 8820 = 8856.
    put32(36 + dataSize);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(dataSize);
    for (float sample : samples)
    {
        // Samples must lie within -1 and 1 to fit 16 bits; 0.5 becomes 16383.
        put16(uint16_t(int16_t(sample * 32767.0f)));
    }
    return bytes;
}

inline std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

inline StreamedResource Resource(const std::string& path)
{
    StreamedResource resource;
    resource.m_Source = path.c_str();
    return resource;
}

} // namespace SoundTestFiles
