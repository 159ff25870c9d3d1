// Sampling of a clip's streamed, dense and constant curves: the streamed cache moving forward and
// restarting, the dense rows and their extrapolation, the curve numbering, the records' creation
// under failing allocators, and the check that refuses clip data the kernels could not trust.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace kinovo;

// Used as the time of a closing frame, which no finite sample time reaches, and negated as the
// cache time of memory that has not sampled yet.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Gives the bit pattern of the float, not its value converted to an integer, because the streamed
// data keep floats and counts in one array of words.
uint32_t Word(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// One key takes five words, 20 bytes, in the stream. The coefficient c[3] is the value at the key
// and c[2] the slope per second after it; the test data leave the first two at zero, so the curves
// are straight lines.
struct Key
{
    uint32_t curve;
    float c[4];
};

// A frame is stored as its time and key count, 8 bytes, followed by its keys. With five keys that
// makes 8 + 5 * 20 = 108 bytes, the unit behind the read positions tested below.
struct Frame
{
    float time;
    std::vector<Key> keys;
};

// Packs the frames one after another with no total count or end mark of its own. An end is marked
// only when the caller passes a closing frame.
std::vector<uint32_t> FrameWords(const std::vector<Frame>& frames)
{
    std::vector<uint32_t> words;
    for (const Frame& frame : frames)
    {
        words.push_back(Word(frame.time));
        words.push_back(uint32_t(frame.keys.size()));
        for (const Key& key : frame.keys)
        {
            words.push_back(key.curve);
            for (float c : key.c)
            {
                words.push_back(Word(c));
            }
        }
    }
    return words;
}

// Five streamed curves keyed at 0, 0.25, 0.5 and 0.75: curve i from the key at frame f is the line
// 10 f + i + (i + 1) d.
constexpr uint32_t kStreamed = 5;
// Quarters are exact in binary floating point, so sampling right at a key compares equal and takes
// the new key rather than the one before.
constexpr float kKeyTimes[] = {0.0f, 0.25f, 0.5f, 0.75f};

std::vector<Frame> StreamedFrames(bool closing = true)
{
    std::vector<Frame> frames;
    for (uint32_t f = 0; f < 4; ++f)
    {
        Frame frame{kKeyTimes[f], {}};
        for (uint32_t i = 0; i < kStreamed; ++i)
        {
            // For example, curve 2 in frame 1 starts at 12 and rises by 3 per second.
            frame.keys.push_back(Key{i, {0.0f, 0.0f, float(i + 1), float(10 * f + i)}});
        }
        frames.push_back(frame);
    }
    if (closing)
    {
        // The closing frame holds no keys, just an infinite time and a zero count, so it adds two
        // words.
        frames.push_back(Frame{kInfinity, {}});
    }
    return frames;
}

// Finds the last key at or before t and follows its line. Curve 1 at 0.3 uses the key at 0.25: 11
// + 2 * 0.05 = 11.1. Past the last key that line simply goes on, so curve 0 at 4 gives 30 + 3.25 =
// 33.25.
float ExpectedStreamed(uint32_t curve, float t)
{
    uint32_t f = 0;
    while (f + 1 < 4 && kKeyTimes[f + 1] <= t)
    {
        ++f;
    }
    return float(10 * f + curve) + float(curve + 1) * (t - kKeyTimes[f]);
}

// A dense clip of 10 rows at 30 per second; row r of curve c holds 100 c + r * r.
float DenseSample(uint32_t row, uint32_t curve)
{
    // Squares make the step between rows grow, so interpolating between the wrong pair of rows
    // gives a wrong value; with evenly spaced rows some mistakes would cancel out.
    return float(100 * curve + row * row);
}

// Counts the blocks it hands out and refuses the request whose 0-based number is `failAt`.
class CountingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t /*alignment*/) override
    {
        // A refused request is counted too, but it does not raise the number of live blocks.
        if (requests++ == failAt)
        {
            return nullptr;
        }
        ++live;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 20 bytes become 32.
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }

    void Deallocate(void* pointer) override
    {
        // Null is accepted and leaves the live count alone, so a refused block may be handed back
        // without upsetting the balance.
        if (pointer != nullptr)
        {
            --live;
            std::free(pointer);
        }
    }

    // Compared with the running total of requests, so a test sets it relative to that total. The
    // largest size_t means that no request is refused.
    size_t failAt = std::numeric_limits<size_t>::max();
    size_t requests = 0;
    int live = 0;
};

// A hand-made clip constant in its own blob.
struct HandClip
{
    // Links an empty clip to a default constant. The setters below fill one kind of curve each and
    // can be combined or called again.
    HandClip()
    {
        constant = CreateClipMuscleConstant(blob);
        clip = CreateBlobRecord<Clip>(blob);
        constant->m_Clip.Set(clip);
    }

    void SetStreamed(const std::vector<uint32_t>& words, uint32_t curveCount)
    {
        ASSERT_TRUE(OffsetPtrArray::Resize(blob, clip->m_StreamedClip.data, uint32_t(words.size())));
        std::copy(words.begin(), words.end(), clip->m_StreamedClip.data.begin());
        clip->m_StreamedClip.curveCount = curveCount;
        // Runs after the curve count is set, since the number of value ranges is taken from the
        // clip. The other setters end the same way, so a test that breaks one thing does not also
        // trip over the range count.
        SizeDeltas();
    }

    // Zero frames with some curves is allowed and gives an empty sample array, a case the data
    // check has to refuse.
    void SetDense(uint32_t curves, int32_t frames = 10)
    {
        DenseClip& dense = clip->m_DenseClip;
        dense.m_FrameCount = frames;
        dense.m_CurveCount = curves;
        dense.m_SampleRate = 30.0f;
        dense.m_BeginTime = 0.0f;
        ASSERT_TRUE(OffsetPtrArray::Resize(blob, dense.m_SampleArray, uint32_t(frames) * curves));
        for (uint32_t r = 0; r < uint32_t(frames); ++r)
        {
            for (uint32_t c = 0; c < curves; ++c)
            {
                // Samples lie row by row with the curves side by side: with two curves, row 3 of
                // curve 1 is element 7.
                dense.m_SampleArray[r * curves + c] = DenseSample(r, c);
            }
        }
        SizeDeltas();
    }

    void SetConstants(const std::vector<float>& values)
    {
        ASSERT_TRUE(OffsetPtrArray::Resize(blob, clip->m_ConstantClip.data, uint32_t(values.size())));
        std::copy(values.begin(), values.end(), clip->m_ConstantClip.data.begin());
        SizeDeltas();
    }

    // Keeps one value range per curve, which CheckClipData requires.
    void SizeDeltas() { ASSERT_TRUE(OffsetPtrArray::Resize(blob, constant->m_ValueArrayDelta, Count())); }

    // Computed anew on each call, so it follows the setters: five streamed, two dense and three
    // constant curves give 10.
    uint32_t Count() const { return GetClipCurveCount(*constant); }

    // Holds the constant, the clip and their arrays, apart from the allocator that counts the
    // sampling records. The two pointers below are views into it and are not freed one by one.
    memory::ChainedAllocator blob{4096};
    ClipMuscleConstant* constant = nullptr;
    Clip* clip = nullptr;
};

// Inherits the hand-made clip so that tests call its setters directly. The order is fixed: fill
// the clip, call MakeRecords, then sample, because the records are sized from the clip as it
// stands.
class ClipSamplingTest : public ::testing::Test, public HandClip
{
protected:
    // Sampling memory and output sized for the clip, from the counting allocator.
    void MakeRecords()
    {
        memory = CreateClipMemory(*clip, Count(), allocator);
        output = CreateClipOutput(Count(), allocator);
        ASSERT_NE(memory, nullptr);
        ASSERT_NE(output, nullptr);
    }

    // Returns a copy of the values, so a test can keep an earlier result while the next sample
    // overwrites the output record.
    std::vector<float> SampleAll(float t)
    {
        const size_t before = allocator.requests;
        SampleAllClipCurves(*clip, t, *memory, *output);
        EXPECT_EQ(allocator.requests, before) << "sampling allocates nothing";
        return std::vector<float>(output->m_Values, output->m_Values + Count());
    }

    // Also runs for tests that never made the records, since both destroy functions accept null.
    // The live count must be zero afterwards, so a test frees any further records it creates.
    void TearDown() override
    {
        DestroyClipMemory(memory, allocator);
        DestroyClipOutput(output, allocator);
        EXPECT_EQ(allocator.live, 0);
    }

    CountingAllocator allocator;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;
};
} // namespace

TEST_F(ClipSamplingTest, StreamedCurvesReadForwardAndRestartOnAStepBack)
{
    SetStreamed(FrameWords(StreamedFrames()), kStreamed);
    MakeRecords();
    // Minus infinity lies before any finite time, so the first sample always counts as a step
    // forward and starts reading at the first frame.
    EXPECT_EQ(memory->m_StreamedCache.m_CachedTime, -kInfinity);
    EXPECT_EQ(memory->m_StreamedCache.m_SegmentCount, kStreamed);

    const std::vector<float> later = SampleAll(0.5f);
    const int32_t afterHalf = memory->m_StreamedCache.m_ReadPosition;
    // The position counts bytes: three frames of 108 give 324. The frame at 0.75 lies in the
    // future and is not consumed.
    EXPECT_EQ(afterHalf, 3 * (8 + 20 * int32_t(kStreamed))) << "the frames at 0, 0.25 and 0.5";
    for (uint32_t i = 0; i < kStreamed; ++i)
    {
        EXPECT_FLOAT_EQ(later[i], ExpectedStreamed(i, 0.5f)) << i;
    }
    SampleAll(0.5f);
    EXPECT_EQ(memory->m_StreamedCache.m_ReadPosition, afterHalf) << "the same time reads no frame";

    // The time is earlier than the cached 0.5, and segments already replaced cannot be undone, so
    // the cache has to start again from the first frame.
    const std::vector<float> back = SampleAll(0.2f);
    ClipMemory* fresh = CreateClipMemory(*clip, Count(), allocator);
    ASSERT_NE(fresh, nullptr);
    for (uint32_t i = 0; i < kStreamed; ++i)
    {
        EXPECT_FLOAT_EQ(back[i], ExpectedStreamed(i, 0.2f)) << i;
        // Exact equality is intended: after a restart the memory must behave like new memory, with
        // nothing left over from 0.5.
        EXPECT_EQ(back[i], SampleClipCurve(*clip, 0.2f, *fresh, i)) << "as a fresh sample at 0.2";
    }
    // Forward to past the last key and one curve at a time: the closing frame stops the scan.
    for (float t : {0.3f, 0.8f, 4.0f})
    {
        for (uint32_t i = 0; i < kStreamed; ++i)
        {
            // The curves share one cache, so the call for curve 0 moves it to t and the calls for
            // the others find it already there.
            EXPECT_FLOAT_EQ(SampleClipCurve(*clip, t, *fresh, i), ExpectedStreamed(i, t)) << t << " " << i;
        }
    }
    // Four keyed frames make 432 bytes. The position stays in front of the closing frame, whose
    // infinite time is never reached.
    EXPECT_EQ(fresh->m_StreamedCache.m_ReadPosition, 4 * (8 + 20 * int32_t(kStreamed)));
    // This memory belongs to the test and not to the fixture, so TearDown would find a live block
    // if it stayed.
    DestroyClipMemory(fresh, allocator);
}

TEST_F(ClipSamplingTest, WithoutAClosingFrameTheScanStopsAtTheEndOfTheData)
{
    const std::vector<uint32_t> words = FrameWords(StreamedFrames(false));
    SetStreamed(words, kStreamed);
    MakeRecords();
    const std::vector<float> values = SampleAll(100.0f);
    // The four frames are 108 words, 432 bytes, and the position stops exactly there. Sampling at
    // 200 then starts from the end and must not read on.
    EXPECT_EQ(memory->m_StreamedCache.m_ReadPosition, int32_t(words.size() * 4));
    for (uint32_t i = 0; i < kStreamed; ++i)
    {
        EXPECT_FLOAT_EQ(values[i], ExpectedStreamed(i, 100.0f));
    }
    SampleAll(200.0f);
    EXPECT_EQ(memory->m_StreamedCache.m_ReadPosition, int32_t(words.size() * 4));
}

TEST_F(ClipSamplingTest, DenseRowsInterpolateExtrapolateBackAndHold)
{
    SetDense(2);
    MakeRecords();

    struct Case
    {
        float t;
        uint32_t rowA;
        uint32_t rowB;
        float fraction;
    };

    // A frame position is t times 30, so 0.05 gives 1.5: curve 0 lies halfway between 1 and 4, at
    // 2.5. Just before the start the line through the first two rows is extended, and -0.02 gives
    // -0.6 for curve 0.
    const Case cases[] = {
        {0.05f, 1, 2, 0.5f},   // between rows 1 and 2
        {1.0f, 9, 9, 0},       // f = 30: row 9 exactly
        {-0.02f, 0, 1, -0.6f}, // f = -0.6 extrapolates backwards from rows 0 and 1
        {-1.0f, 0, 0, 0},      // f = -30: row 0
        {5.0f, 9, 9, 0},       // past the end the last row holds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        const std::vector<float> values = SampleAll(c.t);
        for (uint32_t curve = 0; curve < 2; ++curve)
        {
            const float a = DenseSample(c.rowA, curve);
            const float expected = a + c.fraction * (DenseSample(c.rowB, curve) - a);
            // A tolerance is needed because times such as 0.05 are not exact floats, so the frame
            // position is slightly off. The two ways of sampling, compared next, must still agree
            // exactly.
            EXPECT_NEAR(values[curve], expected, 1e-3f);
            EXPECT_EQ(SampleClipCurve(*clip, c.t, *memory, curve), values[curve]);
        }
    }
    // 0.3 * 30 is row 9, the last of the ten, and the row after it would be outside the samples.
    const DenseClipFrames ninth = FindDenseClipFrames(clip->m_DenseClip, 0.3f);
    EXPECT_EQ(ninth.m_RowA, 9);
    EXPECT_EQ(ninth.m_RowB, 9) << "row b clamps to the last row";
    // A NaN time must still give a valid row, because the row is used to index the sample array.
    const DenseClipFrames nan = FindDenseClipFrames(clip->m_DenseClip, std::nanf(""));
    EXPECT_EQ(nan.m_RowA, 0);
    EXPECT_EQ(nan.m_Fraction, 0.0f);
}

TEST(SplitWhole, MatchesTheLibraryBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Covers the edges: both zeros, the smallest denormals, the neighbours of one, 8388608 (2^23),
    // from which floats have no fraction left, 2147483648, one more than a signed 32-bit integer
    // can hold, and the infinities.
    std::vector<float> values = {0.0f,        -0.0f,       0.25f,       -0.25f,       1.0f,         -1.0f,
                                 2.5f,        -2.5f,       -3.0f,       8388607.5f,   -8388607.5f,  8388608.0f,
                                 -8388608.0f, 16777217.0f, 1e30f,       -1e30f,       inf,          -inf,
                                 1e-45f,      -1e-45f,     0.99999994f, -0.99999994f, 2147483648.0f};
    // A spread of floats across the range loops and frame positions take, fractions and whole numbers.
    for (float x = -70000.0f; x < 70000.0f; x += std::fabs(x) * 0.01f + 0.001f)
    {
        values.push_back(x);
        // The steps rarely land on a whole number, so the truncated value is added to test the
        // case with no fraction.
        values.push_back(std::trunc(x));
    }
    // Bits are compared because 0 and -0 are equal as floats, while std::modf gives the fraction
    // the sign of its argument: -3 splits into -3 and -0.
    const auto bits = [](float f)
    {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (const float x : values)
    {
        float expectedWhole = 0.0f;
        const float expected = std::modf(x, &expectedWhole);
        float whole = 0.0f;
        const float fraction = SplitWhole(x, whole);
        ASSERT_EQ(bits(fraction), bits(expected)) << x;
        ASSERT_EQ(bits(whole), bits(expectedWhole)) << x;
    }
    // NaN is tested apart from the others, since only being NaN matters and not its bit pattern.
    float whole = 0.0f;
    EXPECT_TRUE(std::isnan(SplitWhole(std::nanf(""), whole)));
    EXPECT_TRUE(std::isnan(whole));
}

TEST_F(ClipSamplingTest, CurvesAreNumberedStreamedDenseThenConstant)
{
    SetStreamed(FrameWords(StreamedFrames()), kStreamed);
    SetDense(2);
    SetConstants({7.5f, -2.0f, 0.25f});
    EXPECT_EQ(Count(), kStreamed + 2 + 3);
    MakeRecords();
    EXPECT_EQ(memory->m_ConstantCount, 3u);
    const float t = 0.05f;
    const std::vector<float> all = SampleAll(t);
    EXPECT_FLOAT_EQ(all[kStreamed], DenseSample(1, 0) + 0.5f * (DenseSample(2, 0) - DenseSample(1, 0)));
    // Constants start after the 5 streamed and 2 dense curves, so curve 7 is the first and curve 9
    // the last of them.
    EXPECT_EQ(all[kStreamed + 2], 7.5f);
    EXPECT_EQ(all[kStreamed + 4], 0.25f);
    for (uint32_t i = 0; i < Count(); ++i)
    {
        // Both ways of sampling must number the curves alike, so each of the ten is compared,
        // including those next to a change of kind.
        EXPECT_EQ(SampleClipCurve(*clip, t, *memory, i), all[i]) << i;
    }
}

TEST_F(ClipSamplingTest, AClipOfConstantsOnlyNeverTouchesTheCache)
{
    SetConstants({1.0f, 2.0f});
    MakeRecords();
    // With no streamed curves there are no segments to hold. The cache time and position checked
    // at the end stay at their first values even though the times jump forwards and back.
    EXPECT_EQ(memory->m_StreamedCache.m_Segments, nullptr);
    for (float t : {0.5f, -3.0f, 100.0f})
    {
        EXPECT_EQ(SampleAll(t), (std::vector<float>{1.0f, 2.0f}));
        EXPECT_EQ(SampleClipCurve(*clip, t, *memory, 1), 2.0f);
    }
    EXPECT_EQ(memory->m_StreamedCache.m_CachedTime, -kInfinity);
    EXPECT_EQ(memory->m_StreamedCache.m_ReadPosition, 0);
}

TEST_F(ClipSamplingTest, RecordsFailingAnAllocationLeaveNothingAllocated)
{
    SetStreamed(FrameWords(StreamedFrames()), kStreamed);
    // Each record asks for two blocks here. Refusing the first tests a plain failure; refusing the
    // second shows that the first block is given back.
    for (size_t n : {0u, 1u})
    {
        allocator.failAt = allocator.requests + n;
        EXPECT_EQ(CreateClipMemory(*clip, Count(), allocator), nullptr) << n;
        EXPECT_EQ(allocator.live, 0);
        allocator.failAt = allocator.requests + n;
        EXPECT_EQ(CreateClipOutput(4, allocator), nullptr) << n;
        EXPECT_EQ(allocator.live, 0);
    }
    allocator.failAt = std::numeric_limits<size_t>::max();
    ClipOutput* empty = CreateClipOutput(0, allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_Values, nullptr);
    DestroyClipOutput(empty, allocator);
    DestroyClipOutput(nullptr, allocator);
    DestroyClipMemory(nullptr, allocator);
    // A total below S + D leaves no constants to copy.
    ClipMemory* small = CreateClipMemory(*clip, 2, allocator);
    ASSERT_NE(small, nullptr);
    // Five streamed curves already exceed a total of 2. Plain unsigned subtraction would wrap
    // around to a huge count, so the result has to stop at zero.
    EXPECT_EQ(small->m_ConstantCount, 0u);
    DestroyClipMemory(small, allocator);
}

TEST_F(ClipSamplingTest, TheCheckRefusesEachKindOfBrokenClipData)
{
    struct Case
    {
        const char* what;
        std::function<void(HandClip&)> breakIt;
        const char* reason;
    };

    const Case cases[] = {
        {"a streamed key past the streamed curves",
         [](HandClip& test)
         {
             std::vector<Frame> frames = StreamedFrames();
             // Valid curves are 0 to 4, so 5 is the first number out of range.
             frames[1].keys[0].curve = kStreamed;
             test.SetStreamed(FrameWords(frames), kStreamed);
         },
         "names curve 5"},
        {"a frame running past the data",
         [](HandClip& test)
         {
             std::vector<uint32_t> words = FrameWords(StreamedFrames(false));
             // Drops the last coefficient of the last key, while the frame header still announces
             // five keys.
             words.resize(words.size() - 1);
             test.SetStreamed(words, kStreamed);
         },
         "runs past the data"},
        {"a frame header cut short",
         [](HandClip& test)
         {
             std::vector<uint32_t> words = FrameWords(StreamedFrames());
             // Takes the key count of the closing frame, leaving its time alone as half a header.
             words.pop_back();
             test.SetStreamed(words, kStreamed);
         },
         "runs past the data"},
        {"a first frame missing a curve",
         [](HandClip& test)
         {
             std::vector<Frame> frames = StreamedFrames();
             // Curve 1 now has two keys and curve 2 none. The frame still holds five keys, so
             // counting them would not find the gap.
             frames[0].keys[2].curve = 1;
             test.SetStreamed(FrameWords(frames), kStreamed);
         },
         "no key for curve 2"},
        {"streamed curves without frames", [](HandClip& test) { test.SetStreamed({}, 2); }, "no frame"},
        {"a dense sample array of the wrong size",
         [](HandClip& test)
         {
             test.SetDense(2);
             // Changed after the samples were sized: 11 frames of 2 curves call for 22 samples,
             // but 20 are there.
             test.clip->m_DenseClip.m_FrameCount = 11;
         },
         "not frames times curves"},
        {"dense curves without rows", [](HandClip& test) { test.SetDense(2, 0); }, "but 0 frames"},
        {"an index past the curves",
         [](HandClip& test)
         {
             test.SetConstants({1, 2});
             // Two curves allow the indices 0 and 1, so 2 is just past the end.
             test.constant->m_IndexArray[7] = 2;
         },
         "muscle curve 7"},
        {"a negative index other than -1",
         [](HandClip& test)
         {
             test.SetConstants({1, 2});
             test.constant->m_IndexArray[0] = -2;
         },
         "muscle curve 0"},
        {"a value range array shorter than the curves",
         [](HandClip& test)
         {
             test.SetConstants({1, 2});
             // Must follow SetConstants, which would otherwise size the ranges to two again.
             ASSERT_TRUE(OffsetPtrArray::Resize(test.blob, test.constant->m_ValueArrayDelta, 1));
         },
         "holds 1 entries for 2"},
        {"an infinite streamed coefficient",
         [](HandClip& test)
         {
             std::vector<Frame> frames = StreamedFrames();
             frames[1].keys[0].c[2] = std::numeric_limits<float>::infinity();
             test.SetStreamed(FrameWords(frames), kStreamed);
         },
         "streamed keys"},
        {"a NaN among the dense samples",
         [](HandClip& test)
         {
             test.SetDense(2);
             test.clip->m_DenseClip.m_SampleArray[3] = std::numeric_limits<float>::quiet_NaN();
         },
         "dense samples"},
        {"an infinite constant",
         [](HandClip& test) {
             test.SetConstants({1, std::numeric_limits<float>::infinity()});
         },
         "constants"},
        {"a NaN value range",
         [](HandClip& test)
         {
             test.SetConstants({1, 2});
             test.constant->m_ValueArrayDelta[1].m_Stop = std::numeric_limits<float>::quiet_NaN();
         },
         "value ranges"},
        {"an infinite stop time",
         [](HandClip& test) { test.constant->m_StopTime = std::numeric_limits<float>::infinity(); },
         "times and offsets"},
        {"a NaN in the delta pose",
         [](HandClip& test) { test.constant->m_DeltaPose.m_DoFArray[7] = std::numeric_limits<float>::quiet_NaN(); },
         "delta pose"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new clip for each case, so that no case inherits the damage of the one before.
        HandClip test;
        c.breakIt(test);
        std::string reason;
        EXPECT_FALSE(CheckClipData(*test.constant, &reason));
        // Matching the reason shows that the data were refused for the intended defect and not for
        // some other one.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }

    SetStreamed(FrameWords(StreamedFrames()), kStreamed);
    SetDense(2);
    SetConstants({1});
    // The highest index allowed: 5 + 2 + 1 curves make 8, so the last is 7. The entries left at -1
    // pass as well.
    constant->m_IndexArray[3] = int32_t(Count() - 1);
    std::string reason;
    // The infinite time of the closing frame is accepted here, although an infinite coefficient is
    // refused above.
    EXPECT_TRUE(CheckClipData(*constant, &reason)) << reason;
    SetStreamed(FrameWords(StreamedFrames(false)), kStreamed);
    EXPECT_TRUE(CheckClipData(*constant, &reason)) << "no closing frame is allowed: " << reason;
}
