#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

struct Clip;
struct ClipMuscleConstant;
struct DenseClip;
struct StreamedClip;

// Sampling of a clip's curves at a clip time. Curves are numbered streamed first (S of them),
// then dense (D), then constant (C). Streamed frame data is a run of frames, each a time, a key
// count K and K keys of five words (curve index, then c0..c3 of the cubic that holds from the
// frame's time to the curve's next key). Nothing here allocates while sampling.
namespace kinovo
{
// The cubic of one streamed curve from its latest key: key time, then c0..c3.
struct StreamedClipSegment
{
    float m_Time = 0.0f;
    float m_Coefficients[4] = {};
};

// The current segment of every streamed curve, so that playback moving forward reads each frame
// once; any step back restarts from the first frame.
struct StreamedClipCache
{
    StreamedClipSegment* m_Segments = nullptr;
    uint32_t m_SegmentCount = 0;
    // Negative infinity while nothing has been read.
    float m_CachedTime = -std::numeric_limits<float>::infinity();
    // Byte offset of the next unread frame in the frame data.
    int32_t m_ReadPosition = 0;
};

struct ClipMemory
{
    StreamedClipCache m_StreamedCache;
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
};

// The two dense rows around a time and the weight of the second.
struct DenseClipFrames
{
    int32_t m_RowA = 0;
    int32_t m_RowB = 0;
    float m_Fraction = 0.0f;
};

// S + D + C of the constant's clip, 0 when it has none.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);

// A memory for the clip sampled as `totalCurveCount` curves (the constant count is what the total
// leaves after S and D); null when an allocation fails, with nothing left allocated.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// An output of `count` floats (no array when `count` is 0); null when an allocation fails.
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Moves the cache to time `t`. The scan stops at the end of the data as well as at the first
// frame later than `t`, so data without a closing frame is never read past.
void AdvanceStreamedClipCache(StreamedClipCache& cache, const StreamedClip& streamed, float t);
DenseClipFrames FindDenseClipFrames(const DenseClip& dense, float t);

// std::modf without the library call, bit for bit: the fraction, signed like x (so -0 for a
// negative whole number), with x rounded toward zero in `whole`; an infinity has a zero fraction
// and NaN gives NaN in both.
inline float SplitWhole(float x, float& whole)
{
    // From 2^23 up every float is whole.
    if (!(std::fabs(x) < 8388608.0f))
    {
        whole = x;
        return std::isnan(x) ? x : std::copysign(0.0f, x);
    }
    whole = std::copysign(float(int32_t(x)), x);
    return std::copysign(x - whole, x);
}

// Writes S streamed, then D dense, then C constant values into the output's array.
void SampleAllClipCurves(const Clip& clip, float t, ClipMemory& memory, ClipOutput& output);
float SampleClipCurve(const Clip& clip, float t, ClipMemory& memory, uint32_t curveIndex);

// Whether the clip data of a constant read from a file can be sampled as the kernels above trust
// it; when not, `reason` says what is wrong.
bool CheckClipData(const ClipMuscleConstant& constant, std::string* reason);
} // namespace kinovo
