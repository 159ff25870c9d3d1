/*
 * Packs a quaternion curve into three bit-packed arrays (time deltas, values, slopes) and rebuilds
 * the keys from them. Both directions share one slope layout: the in-slopes of all keys, then
 * optionally the out-slopes of all keys. No flag records which form was stored; the reader infers
 * it from the slope count.
 */
#include "Runtime/Core/Math/CompressedAnimationCurve.h"

#include <cstring>

namespace
{
bool CompressedSlopesEqual(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void CompressedAnimationCurve::CompressQuaternionCurve(const AnimationCurveQuaternion& curve)
{
    const int keyCount = curve.GetKeyCount();
    float base = 0.0f;
    for (int i = 0; i < keyCount; ++i)
    {
        base = curve.GetKey(i).time < base ? curve.GetKey(i).time : base;
    }

    dynamic_array<uint32_t> deltas(size_t(keyCount), kMemAnimation);
    dynamic_array<Quaternionf> values(size_t(keyCount), kMemAnimation);
    dynamic_array<Quaternionf> slopes(size_t(keyCount) * 2, kMemAnimation);
    uint32_t previousTick = 0;
    bool slopesEqual = true;
    for (int i = 0; i < keyCount; ++i)
    {
        const AnimationCurveQuaternion::Keyframe& key = curve.GetKey(i);
        const uint32_t tick = uint32_t((key.time - base) * 100.0f);
        // Differences are taken between whole ticks, not between times, so truncation does not add
        // up over the keys. Times 0.5 and 1.25 give ticks 50 and 125, stored as 50 and 75. Keys
        // must be in time order, or the unsigned difference wraps.
        deltas[size_t(i)] = tick - previousTick;
        previousTick = tick;
        values[size_t(i)] = key.value;
        slopes[size_t(i)] = key.inSlope;
        slopes[size_t(keyCount + i)] = key.outSlope;
        slopesEqual = slopesEqual && CompressedSlopesEqual(key.inSlope, key.outSlope);
    }
    m_Times.PackInts(deltas.data(), uint32_t(keyCount));
    m_Values.PackQuats(values.data(), uint32_t(keyCount));
    // Out-slopes fill the second half of the array, so packing only the first half leaves them
    // out.
    const int slopeKeys = slopesEqual ? keyCount : keyCount * 2;
    m_Slopes.PackFloats(reinterpret_cast<const float*>(slopes.data()), 4 * slopeKeys, 4 * 4 * slopeKeys,
                        slopeKeys == 0 ? 0 : 1, 6, false);
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(AnimationCurveQuaternion& curve) const
{
    const uint32_t keyCount = m_Times.m_NumItems;
    // Eight floats per key mean both slopes, four mean in-slopes only. The products are 64-bit so
    // that a huge key count cannot wrap into a match.
    const bool hasOutSlopes = uint64_t(m_Slopes.m_NumItems) == uint64_t(keyCount) * 8;
    if (m_Values.m_NumItems != keyCount || (!hasOutSlopes && uint64_t(m_Slopes.m_NumItems) != uint64_t(keyCount) * 4))
    {
        return false;
    }
    dynamic_array<uint32_t> deltas(keyCount, kMemAnimation);
    dynamic_array<Quaternionf> values(keyCount, kMemAnimation);
    dynamic_array<float> slopes(m_Slopes.m_NumItems, kMemAnimation);
    if (!m_Times.UnpackInts(deltas.data()) || !m_Values.UnpackQuats(values.data()) ||
        (keyCount != 0 && !m_Slopes.UnpackFloats(slopes.data(), int(m_Slopes.m_NumItems), 0, 0, 1)))
    {
        return false;
    }

    dynamic_array<AnimationCurveQuaternion::Keyframe> keys(keyCount, kMemAnimation);
    uint64_t ticks = 0;
    for (uint32_t i = 0; i < keyCount; ++i)
    {
        ticks += deltas[i];
        AnimationCurveQuaternion::Keyframe& key = keys[i];
        key.time = float(double(ticks) * 0.01);
        key.value = values[i];
        std::memcpy(static_cast<void*>(&key.inSlope), &slopes[size_t(i) * 4], sizeof(Quaternionf));
        // With 3 keys and both slopes stored, key 1 has its in-slope at float 4 and its out-slope
        // at float 16.
        const size_t out = hasOutSlopes ? size_t(keyCount + i) * 4 : size_t(i) * 4;
        std::memcpy(static_cast<void*>(&key.outSlope), &slopes[out], sizeof(Quaternionf));
    }
    // The curve is first written here, after every check has passed.
    curve.GetKeys() = keys;
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    curve.InvalidateCache();
    return true;
}
