#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// One thread's work: conversions into every fast and generic path kind, resampling and a clear.
std::vector<uint8_t> RunImageWork(int seed)
{
    TestImage src(TextureFormat::RGB565, 17, 9);
    for (size_t i = 0; i < src.bytes.size(); ++i)
    {
        src.bytes[i] = uint8_t(i * 7 + seed);
    }
    std::vector<uint8_t> out;
    const TextureFormat targets[] = {TextureFormat::BGRA32, TextureFormat::RGB24, TextureFormat::Alpha8,
                                     TextureFormat::ARGB32};
    for (TextureFormat target : targets)
    {
        for (ImageBlitMode mode : {kBlitCopy, kBlitPoint, kBlitBilinear})
        {
            TestImage dst(target, 23, 5);
            BlitImage(dst.ref, src.ref, mode);
            ClearImage(dst.ref, 0x80402010u + uint32_t(seed), kClearImageAlpha);
            out.insert(out.end(), dst.bytes.begin(), dst.bytes.end());
        }
    }
    TestImage same(TextureFormat::RGB565, 31, 3);
    BlitImage(same.ref, src.ref, kBlitBilinear);
    out.insert(out.end(), same.bytes.begin(), same.bytes.end());
    return out;
}
} // namespace

// Runs in a process of its own (a separate test entry), so these are the program's first blits and
// the one-time tables are built while the threads race.
TEST(ImageThreads, ConcurrentFirstUseMatchesOneThread)
{
    constexpr int kThreads = 6;
    std::vector<std::vector<uint8_t>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &results] { results[size_t(t)] = RunImageWork(t % 2); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(results[size_t(t)], RunImageWork(t % 2));
    }
}
