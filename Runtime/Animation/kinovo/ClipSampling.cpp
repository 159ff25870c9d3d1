/*
 * Samples the curves of a clip at a time and checks clip data for the properties the samplers rely
 * on. One index runs through the streamed curves first, then the dense ones, then the constants,
 * and sampled values are written in that order. The streamed part keeps state in ClipMemory: the
 * current cubic segment of each curve and the place reached in the frame data, moved on to the
 * requested time before anything is evaluated. Dense and constant values are read straight from
 * the clip. ClipMemory therefore has to be created for the clip it is used with, and the bounds
 * the samplers do not test themselves are covered by CheckClipData.
 */
#include "Runtime/Animation/kinovo/ClipSampling.h"

#include "Runtime/Animation/ClipMuscleConstant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

namespace kinovo
{
namespace
{
// Words of a frame before its keys (time and key count) and of one key.
constexpr uint32_t kFrameHeaderWords = 2;
// A key is a curve index followed by four cubic coefficients, highest power first. A frame with 3
// keys thus takes 2 + 3 * 5 = 17 words.
constexpr uint32_t kKeyWords = 5;

// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Evaluates the cubic in the time since the segment's own key, so at the key time the value is the
// last coefficient. With coefficients 1, 2, 3, 4 and d = 2 the steps are 4, 11 and 26.
float EvaluateSegment(const StreamedClipSegment& segment, float t)
{
    const float d = t - segment.m_Time;
    const float* c = segment.m_Coefficients;
    return ((c[0] * d + c[1]) * d + c[2]) * d + c[3];
}

// Writes one value per cached segment, so `out` needs room for m_SegmentCount floats, a count
// taken from the cache and not from the clip.
void SampleStreamedClip(const StreamedClip& streamed, float t, StreamedClipCache& cache, float* out)
{
    AdvanceStreamedClipCache(cache, streamed, t);
    const StreamedClipSegment* segments = cache.m_Segments;
    const uint32_t count = cache.m_SegmentCount;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float d[4];
        float v[4];
        for (uint32_t k = 0; k < 4; ++k)
        {
            d[k] = t - segments[i + k].m_Time;
            v[k] = segments[i + k].m_Coefficients[0];
        }
        // The same nested evaluation as EvaluateSegment, one coefficient at a time across four
        // curves; both forms must stay in step or a curve's value would depend on its index.
        for (uint32_t c = 1; c < 4; ++c)
        {
            for (uint32_t k = 0; k < 4; ++k)
            {
                v[k] = v[k] * d[k] + segments[i + k].m_Coefficients[c];
            }
        }
        for (uint32_t k = 0; k < 4; ++k)
        {
            out[i + k] = v[k];
        }
    }
    // The one to three curves left over: with 10 curves the loop above handles 0 to 7 and this one
    // 8 and 9.
    for (; i < count; ++i)
    {
        out[i] = EvaluateSegment(segments[i], t);
    }
}

// Samples are stored frame by frame, one float per curve: with 3 curves, row 2 of curve 1 is
// element 7. The cast to size_t keeps the product out of 32-bit arithmetic. When both rows are the
// same the fraction has no effect.
float DenseValue(const DenseClip& dense, const DenseClipFrames& frames, uint32_t curve)
{
    const float* rows = dense.m_SampleArray.begin();
    const float a = rows[size_t(frames.m_RowA) * dense.m_CurveCount + curve];
    const float b = rows[size_t(frames.m_RowB) * dense.m_CurveCount + curve];
    return a + frames.m_Fraction * (b - a);
}

// Advancing updates the segments of all streamed curves, not just this one, so single-curve and
// whole-clip sampling can share a cache. `curve` must be below the cache's segment count.
float SampleStreamedClipCurve(const StreamedClip& streamed, float t, StreamedClipCache& cache, uint32_t curve)
{
    AdvanceStreamedClipCache(cache, streamed, t);
    return EvaluateSegment(cache.m_Segments[curve], t);
}

int32_t ClampRow(float row, int32_t frameCount)
{
    // Written as a negation so that NaN also lands on row 0, along with zero and negative rows.
    if (!(row > 0.0f))
    {
        return 0;
    }
    const float last = float(frameCount - 1);
    // The comparison comes before the conversion because turning a float beyond the int32_t range
    // into an integer is undefined. With 10 frames, row 12 becomes 9.
    return row >= last ? frameCount - 1 : int32_t(row);
}

void SampleDenseClip(const DenseClip& dense, float t, float* out);
float SampleDenseClipCurve(const DenseClip& dense, float t, uint32_t curve);

// Returns false whatever the arguments, so a check can report and fail in one return statement.
// The arguments are unsigned long long to match the %llu in the formats, and a message over 159
// characters is cut.
bool Refuse(std::string* reason, const char* format, unsigned long long a, unsigned long long b)
{
    if (reason != nullptr)
    {
        char text[160];
        std::snprintf(text, sizeof(text), format, a, b);
        *reason = text;
    }
    return false;
}

bool Finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            return false;
        }
    }
    return true;
}

// Reads four consecutive floats from each part, so it depends on x, y, z and w lying next to each
// other in that order.
bool FiniteXform(const xform& x)
{
    return Finite(&x.t.x, 4) && Finite(&x.q.x, 4) && Finite(&x.s.x, 4);
}

bool FinitePose(const HumanPose& pose)
{
    bool finite = FiniteXform(pose.m_RootX) && Finite(pose.m_DoFArray.begin(), HumanPose::kDoFCount) &&
                  Finite(pose.m_LeftHandPose.m_DoFArray.begin(), HandPose::kDoFCount) &&
                  Finite(pose.m_RightHandPose.m_DoFArray.begin(), HandPose::kDoFCount);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        finite = finite && FiniteXform(goal.m_X);
    }
    return finite;
}

// Every key's coefficients finite and no frame time NaN (the closing frame's time is infinite).
bool FiniteStreamedKeys(const StreamedClip& streamed)
{
    const uint32_t* words = streamed.data.begin();
    const uint64_t size = streamed.data.size;
    const auto asFloat = [&](uint64_t i)
    {
        float value = 0.0f;
        std::memcpy(&value, words + i, sizeof(value));
        return value;
    };
    // Steps through the frames by their key counts, with its own bounds tests, so it stops at the
    // end of the data even if a count is too large.
    for (uint64_t at = 0; at + 2 <= size;)
    {
        if (std::isnan(asFloat(at)))
        {
            return false;
        }
        const uint64_t keys = words[at + 1];
        at += 2;
        for (uint64_t k = 0; k < keys && at + 5 <= size; ++k, at += 5)
        {
            // Starts at 1 because word 0 of a key is the curve index, an integer whose bits mean
            // nothing as a float.
            for (uint64_t c = 1; c < 5; ++c)
            {
                if (!std::isfinite(asFloat(at + c)))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// The name of the first group of the clip's numbers that holds a NaN or an infinity, or null.
const char* FirstNonFinite(const ClipMuscleConstant& constant)
{
    // Without a clip only the clip's own arrays are skipped; the value ranges, times, transforms
    // and pose are still tested.
    const Clip* clip = constant.m_Clip.Get();
    if (clip != nullptr)
    {
        if (!FiniteStreamedKeys(clip->m_StreamedClip))
        {
            return "streamed keys";
        }
        const DenseClip& dense = clip->m_DenseClip;
        if (!Finite(dense.m_SampleArray.begin(), dense.m_SampleArray.size) || !std::isfinite(dense.m_SampleRate) ||
            !std::isfinite(dense.m_BeginTime))
        {
            return "dense samples";
        }
        if (!Finite(clip->m_ConstantClip.data.begin(), clip->m_ConstantClip.data.size))
        {
            return "constants";
        }
    }
    for (const ValueDelta& delta : constant.m_ValueArrayDelta)
    {
        if (!std::isfinite(delta.m_Start) || !std::isfinite(delta.m_Stop))
        {
            return "value ranges";
        }
    }
    const float times[] = {constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset,
                           constant.m_OrientationOffsetY, constant.m_Level};
    if (!Finite(times, std::size(times)))
    {
        return "times and offsets";
    }
    if (!FiniteXform(constant.m_StartX) || !FiniteXform(constant.m_LeftFootStartX) ||
        !FiniteXform(constant.m_RightFootStartX))
    {
        return "start transforms";
    }
    if (!FinitePose(constant.m_DeltaPose))
    {
        return "delta pose";
    }
    return nullptr;
}

// Walks the frames from the first word to the last and refuses a frame that overruns the data, a
// key for a curve that does not exist, or a first frame that leaves a curve without a key. No
// words at all is accepted when there are no streamed curves.
bool CheckStreamedFrames(const StreamedClip& streamed, std::string* reason)
{
    const uint32_t* words = streamed.data.begin();
    const uint64_t total = streamed.data.size;
    const uint32_t curves = streamed.curveCount;
    uint64_t position = 0;
    bool first = true;
    while (position < total)
    {
        if (total - position < kFrameHeaderWords)
        {
            return Refuse(reason, "the streamed frame at word %llu runs past the data of %llu words", position, total);
        }
        const uint64_t keys = words[position + 1];
        // Compares the keys that fit in the remaining words with the count the frame claims: with
        // 12 words left, (12 - 2) / 5 = 2 keys fit and a count of 3 is refused.
        if ((total - position - kFrameHeaderWords) / kKeyWords < keys)
        {
            return Refuse(reason, "the streamed frame at word %llu runs past the data of %llu words", position, total);
        }
        const uint32_t* key = words + position + kFrameHeaderWords;
        for (uint64_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            if (key[0] >= curves)
            {
                return Refuse(reason, "a streamed key names curve %llu of a clip with %llu streamed curves", key[0],
                              curves);
            }
        }
        // Fewer keys than curves cannot cover them all, so this settles the case before the search
        // below. More keys than curves can pass: when a curve is keyed twice, the later key
        // overwrites the earlier one in the cache.
        if (first && keys < curves)
        {
            return Refuse(reason, "the first streamed frame keys %llu of the %llu streamed curves", keys, curves);
        }
        if (first)
        {
            // Every curve must have a key in the first frame, or its segment would start unset.
            for (uint32_t curve = 0; curve < curves; ++curve)
            {
                bool keyed = false;
                const uint32_t* k = words + position + kFrameHeaderWords;
                for (uint64_t n = 0; n < keys && !keyed; ++n, k += kKeyWords)
                {
                    keyed = k[0] == curve;
                }
                if (!keyed)
                {
                    return Refuse(reason, "the first streamed frame has no key for curve %llu of %llu", curve, curves);
                }
            }
        }
        first = false;
        position += kFrameHeaderWords + keys * kKeyWords;
    }
    if (first && curves > 0)
    {
        return Refuse(reason, "the clip has %llu streamed curves but no frame (%llu words)", curves, total);
    }
    return true;
}
} // namespace

// A total taken from here and passed to CreateClipMemory gives a constant count equal to the size
// of the constant data.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
    {
        return 0;
    }
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.data.size;
}

// Makes the sampling state for one clip, to be released by DestroyClipMemory with the same
// allocator. Returns null if either allocation fails.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(ClipMemory), 8);
    if (block == nullptr)
    {
        return nullptr;
    }
    auto* memory = new (block) ClipMemory();
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint64_t animated = uint64_t(streamed) + clip.m_DenseClip.m_CurveCount;
    // Constants get what the total leaves after the animated curves: a total of 10 with 4 streamed
    // and 3 dense leaves 3. A total below the animated count gives 0 instead of wrapping around.
    memory->m_ConstantCount = totalCurveCount > animated ? uint32_t(totalCurveCount - animated) : 0;
    if (streamed > 0)
    {
        void* segments = allocator.Allocate(size_t(streamed) * sizeof(StreamedClipSegment), 4);
        if (segments == nullptr)
        {
            // Gives back the first block, so a failed creation leaves nothing allocated.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_StreamedCache.m_Segments = new (segments) StreamedClipSegment[streamed];
    }
    memory->m_StreamedCache.m_SegmentCount = streamed;
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
    {
        return;
    }
    // The segments go first because their pointer is stored inside the block freed next.
    allocator.Deallocate(memory->m_StreamedCache.m_Segments);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(ClipOutput), 8);
    if (block == nullptr)
    {
        return nullptr;
    }
    auto* output = new (block) ClipOutput();
    if (count > 0)
    {
        void* values = allocator.Allocate(size_t(count) * sizeof(float), 4);
        if (values == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        // The trailing parentheses zero the array, so a slot that sampling does not write reads 0.
        output->m_Values = new (values) float[count]();
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
    {
        return;
    }
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// Brings each segment to the last key at or before t. With frames at 0, 1 and 2, t = 1.5 applies
// the first two; a following t = 0.5 starts over and applies only the first. Repeating the same
// time costs nothing, and moving forward reads only the new frames.
void AdvanceStreamedClipCache(StreamedClipCache& cache, const StreamedClip& streamed, float t)
{
    if (t == cache.m_CachedTime)
    {
        return;
    }
    if (t < cache.m_CachedTime)
    {
        // Applied keys overwrite the earlier segments, so going back means replaying from the
        // first frame. That frame has a key for every streamed curve, which replaces the segments
        // left from the later time.
        cache.m_ReadPosition = 0;
        cache.m_CachedTime = -std::numeric_limits<float>::infinity();
    }
    const uint32_t* words = streamed.data.begin();
    const uint64_t total = streamed.data.size;
    // The read position is kept in bytes, while the walk counts 4-byte words.
    uint64_t position = uint64_t(cache.m_ReadPosition) / 4;
    // The first comparison protects the unsigned subtraction, which would wrap if the position lay
    // beyond the data.
    while (position <= total && total - position >= kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[position]);
        // A frame exactly at t is applied. For a finite t the closing frame, whose time is
        // infinite, ends the walk here.
        if (frameTime > t)
        {
            break;
        }
        const uint64_t keys = words[position + 1];
        if ((total - position - kFrameHeaderWords) / kKeyWords < keys)
        {
            break;
        }
        const uint32_t* key = words + position + kFrameHeaderWords;
        for (uint64_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            // Keys for curves beyond the cache are passed over, so the write stays within the
            // segment array.
            if (key[0] < cache.m_SegmentCount)
            {
                StreamedClipSegment& segment = cache.m_Segments[key[0]];
                segment.m_Time = frameTime;
                for (uint32_t c = 0; c < 4; ++c)
                {
                    segment.m_Coefficients[c] = WordAsFloat(key[1 + c]);
                }
            }
        }
        position += kFrameHeaderWords + keys * kKeyWords;
    }
    cache.m_CachedTime = t;
    // Points at the first frame not yet applied, where the next forward call resumes.
    cache.m_ReadPosition = int32_t(position * 4);
}

// Turns a time into two neighbouring rows and a blend fraction. With begin time 0 and rate 10, t =
// 0.25 is position 2.5: rows 2 and 3, fraction 0.5. Past the end both rows clamp to the last one,
// so the curve holds its final value.
DenseClipFrames FindDenseClipFrames(const DenseClip& dense, float t)
{
    DenseClipFrames frames;
    const float f = (t - dense.m_BeginTime) * dense.m_SampleRate;
    // Leaves before ClampRow, which needs at least one frame: with none, its last row would be -1.
    if (std::isnan(f) || dense.m_FrameCount <= 0)
    {
        return frames;
    }
    float whole = 0.0f;
    const float fraction = SplitWhole(f, whole);
    frames.m_RowA = ClampRow(whole, dense.m_FrameCount);
    frames.m_RowB = ClampRow(whole + 1.0f, dense.m_FrameCount);
    frames.m_Fraction = fraction;
    return frames;
}

namespace
{
void SampleDenseClip(const DenseClip& dense, float t, float* out)
{
    // All dense curves share one begin time and rate, so the rows are found once for the whole
    // set.
    const DenseClipFrames frames = FindDenseClipFrames(dense, t);
    for (uint32_t curve = 0; curve < dense.m_CurveCount; ++curve)
    {
        out[curve] = DenseValue(dense, frames, curve);
    }
}

float SampleDenseClipCurve(const DenseClip& dense, float t, uint32_t curve)
{
    return DenseValue(dense, FindDenseClipFrames(dense, t), curve);
}
} // namespace

// `output` needs a slot for each streamed and dense curve plus the constants copied. `memory` must
// belong to this clip: the streamed sampler writes as many values as the cache has segments, while
// `out` moves on by the clip's own count.
void SampleAllClipCurves(const Clip& clip, float t, ClipMemory& memory, ClipOutput& output)
{
    float* out = output.m_Values;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed > 0)
    {
        SampleStreamedClip(clip.m_StreamedClip, t, memory.m_StreamedCache, out);
        out += streamed;
    }
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount > 0)
    {
        SampleDenseClip(dense, t, out);
        out += dense.m_CurveCount;
    }
    // The smaller count keeps the copy within both the clip's data and the constant slots that the
    // memory was created for.
    const uint32_t constants = std::min(memory.m_ConstantCount, clip.m_ConstantClip.data.size);
    if (constants > 0)
    {
        std::memcpy(out, clip.m_ConstantClip.data.begin(), constants * sizeof(float));
    }
}

// Gives one value by the same numbering as SampleAllClipCurves; the index must be below
// GetClipCurveCount. Each subtraction makes it relative to the next group: with 4 streamed and 3
// dense curves, index 8 becomes 4, then 1, the second constant.
float SampleClipCurve(const Clip& clip, float t, ClipMemory& memory, uint32_t curveIndex)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (curveIndex < streamed)
    {
        return SampleStreamedClipCurve(clip.m_StreamedClip, t, memory.m_StreamedCache, curveIndex);
    }
    curveIndex -= streamed;
    const DenseClip& dense = clip.m_DenseClip;
    if (curveIndex < dense.m_CurveCount)
    {
        return SampleDenseClipCurve(dense, t, curveIndex);
    }
    curveIndex -= dense.m_CurveCount;
    return clip.m_ConstantClip.data[curveIndex];
}

// Stops at the first failure and describes it in `reason` unless that is null. Array sizes and
// indices are tested before the numbers themselves. Without a clip the curve count is 0, so each
// muscle index has to be -1.
bool CheckClipData(const ClipMuscleConstant& constant, std::string* reason)
{
    const Clip* clip = constant.m_Clip.Get();
    uint64_t curves = 0;
    if (clip != nullptr)
    {
        if (!CheckStreamedFrames(clip->m_StreamedClip, reason))
        {
            return false;
        }
        const DenseClip& dense = clip->m_DenseClip;
        // The expected size is worked out in 64 bits, so a large frame count times a large curve
        // count cannot wrap to a small matching number. 31 frames of 4 curves must come with
        // exactly 124 floats.
        const uint64_t samples = dense.m_FrameCount < 0 ? ~0ull : uint64_t(dense.m_FrameCount) * dense.m_CurveCount;
        if (dense.m_FrameCount < 0 || dense.m_SampleArray.size != samples)
        {
            return Refuse(reason, "the dense sample array holds %llu floats, not frames times curves (%llu)",
                          dense.m_SampleArray.size, samples);
        }
        // An empty sample array passes the size test here, since 0 frames times any curve count is
        // 0, but sampling would then read a row that does not exist.
        if (dense.m_CurveCount > 0 && dense.m_FrameCount == 0)
        {
            return Refuse(reason, "the dense clip has %llu curves but %llu frames", dense.m_CurveCount, 0);
        }
        curves = uint64_t(clip->m_StreamedClip.curveCount) + dense.m_CurveCount + clip->m_ConstantClip.data.size;
    }
    for (uint32_t i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
    {
        const int32_t index = constant.m_IndexArray[i];
        // -1 marks a muscle value that no clip curve drives; other negative values are refused.
        if (index != -1 && (index < 0 || uint64_t(index) >= curves))
        {
            return Refuse(reason, "muscle curve %llu names a clip curve outside the clip's %llu curves", i, curves);
        }
    }
    // Extra entries are accepted; too few would leave a curve without its start and stop values.
    if (constant.m_ValueArrayDelta.size < curves)
    {
        return Refuse(reason, "the value range array holds %llu entries for %llu curves",
                      constant.m_ValueArrayDelta.size, curves);
    }
    // A NaN or infinity would spread through every blend into the animated values.
    if (const char* numbers = FirstNonFinite(constant))
    {
        // Refuse formats only integers, so the message with the group's name is put together here.
        if (reason != nullptr)
        {
            *reason = std::string("the clip's ") + numbers + " hold a number that is not finite";
        }
        return false;
    }
    return true;
}
} // namespace kinovo
