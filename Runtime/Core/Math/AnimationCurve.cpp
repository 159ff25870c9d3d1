/*
 * Evaluates keyframe curves of floats, vectors and rotations as cubic Hermite segments, and edits
 * their key lists. Evaluate first tries the cached segment; on a miss it wraps the time,
 * FindSegment picks the neighbouring keys and BuildSegmentCache turns them into coefficients for
 * EvaluateCache. Ping-pong times outside the keys go through EvaluateUncached instead. Keys must
 * be in ascending time order, as the searches depend on it, and an edit must call InvalidateCache,
 * or evaluation goes on answering from old coefficients. Evaluation is const yet writes the
 * caches, so threads sharing a curve have to take turns.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Besides marking an open time range, positive infinity as a tangent marks a stepped key: the
// segment holds its left value.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Component access shared by the three value kinds. `kHoldTogether`: a stepped tangent on any
// component holds every component (rotations must not mix held and moving components).
template <class T>
struct CurveValueTraits;

template <>
struct CurveValueTraits<float>
{
    static constexpr int kCount = 1;
    static constexpr bool kHoldTogether = false;

    static float* Data(float& v) { return &v; }

    static const float* Data(const float& v) { return &v; }
};

template <>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kHoldTogether = false;

    // Callers index from x, so the components must lie next to each other as plain floats; the
    // quaternion version relies on the same layout.
    static float* Data(Vector3f& v) { return &v.x; }

    static const float* Data(const Vector3f& v) { return &v.x; }
};

template <>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kHoldTogether = true;

    static float* Data(Quaternionf& v) { return &v.x; }

    static const float* Data(const Quaternionf& v) { return &v.x; }
};

template <class T>
T ZeroValue()
{
    return CurveValueZero(T());
}

// first + the time's offset modulo the span; a zero span (all keys at one time) maps to first.
float RepeatTime(float t, float first, float last)
{
    // With keys from 1 to 3, time 6 has offset 5, loses two whole spans and maps to 2. Time 0 has
    // offset -1; floor rounds down to -1 span, so it also maps to 2. Truncation would leave times
    // before `first` outside the range.
    const float length = last - first;
    if (!(length > 0.0f))
    {
        return first;
    }
    return first + ((t - first) - length * std::floor((t - first) / length));
}

// Folds the time back and forth over the span. `r` is the offset within a double span, shifted to
// run from -length to length, and its absolute value mirrors the second half. With keys from 1 to
// 3, time 4 gives r = 3 - 0 - 2 = 1 and maps to 2, one unit back from the end.
float PingPongTime(float t, float first, float last)
{
    const float length = last - first;
    if (!(length > 0.0f))
    {
        return first;
    }
    const float r = (t - first) - 2.0f * length * std::floor((t - first) / (2.0f * length)) - length;
    return first + (length - std::fabs(r));
}

// Makes a segment whose cubic, square and linear terms are zero, so EvaluateCache returns `value`
// for finite times in the range.
template <class T>
void SetConstantCache(CurveSegmentCache<T>& cache, float start, float end, const T& value)
{
    cache.index = 0;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroValue<T>();
    cache.coeff[3] = value;
}
} // namespace

template <class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float time)
{
    // Time is measured from the segment start, which keeps `u` small and lets a segment shifted by
    // whole repeats use the same coefficients. The loop is Horner's form of a*u^3 + b*u^2 + c*u +
    // d.
    const float u = time - cache.time;
    T result;
    float* out = CurveValueTraits<T>::Data(result);
    const float* a = CurveValueTraits<T>::Data(cache.coeff[0]);
    const float* b = CurveValueTraits<T>::Data(cache.coeff[1]);
    const float* c = CurveValueTraits<T>::Data(cache.coeff[2]);
    const float* d = CurveValueTraits<T>::Data(cache.coeff[3]);
    for (int i = 0; i < CurveValueTraits<T>::kCount; ++i)
    {
        out[i] = d[i] + u * (c[i] + u * (b[i] + u * a[i]));
    }
    return result;
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    if (m_Curve.size() == 0)
    {
        // The inverted range marks an empty curve: no time lies within it, and taking min and max
        // with another range yields that other range.
        return {kInfinity, -kInfinity};
    }
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

template <class T>
void AnimationCurveTpl<T>::FindSegment(int hint, float t, int& left, int& right) const
{
    const int n = GetKeyCount();
    // The hint comes from a cache that may predate an edit of the keys: only trust it in range.
    if (hint >= 0 && hint < n)
    {
        // Playback mostly moves a little at a time, so up to three keys after the hint are tried
        // before the full search. The first key later than t closes the segment. With keys at 0,
        // 1, 2, 3, hint 0 and t = 1.5, key 1 fails and key 2 matches, giving the segment 1 to 2.
        if (m_Curve[hint].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                const int j = hint + i + 1;
                if (j < n && m_Curve[j].time > t)
                {
                    left = hint + i;
                    right = j;
                    return;
                }
            }
        }
        else if (m_Curve[hint].time >= t)
        {
            // Backwards, the hint itself and the two keys before it are tried; the first one not
            // later than t opens the segment.
            int h = hint;
            for (int i = 0; i < 3; ++i)
            {
                if (h >= 0 && m_Curve[h].time <= t)
                {
                    left = h;
                    right = std::min(h + 1, n - 1);
                    return;
                }
                --h;
            }
        }
    }
    // Upper bound: the first key whose time is greater than t.
    int lo = 0;
    int count = n;
    while (count > 0)
    {
        const int half = count / 2;
        if (m_Curve[lo + half].time > t)
        {
            count = half;
        }
        else
        {
            lo = lo + half + 1;
            count = count - half - 1;
        }
    }
    // A time before the first key (rounding in a wrapped time) still gets a valid segment.
    left = std::max(lo - 1, 0);
    // At or after the last key the search ends with lo = n, so both ends become the last key. For
    // keys at 0, 1, 2 and t = 1, lo is 2 and the segment is 1 to 2.
    right = std::max(std::min(lo, n - 1), 0);
}

template <class T>
void AnimationCurveTpl<T>::BuildSegmentCache(Cache& cache, int l, int r, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[l];
    const Keyframe& rhs = m_Curve[r];
    // The offset moves the segment to the repeat that was asked for, so later times there hit the
    // cache unwrapped. With keys at 0 and 2 in repeat mode, t = 5 wraps to 1, the offset is 4 and
    // the cache covers 4 to 6.
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;
    cache.index = l;

    // The span is raised to 1e-4 so that coincident keys cannot divide by zero.
    float dx = rhs.time - lhs.time;
    if (!(dx >= 0.0001f))
    {
        dx = 0.0001f;
    }
    const float inverseDx2 = 1.0f / (dx * dx);

    using Traits = CurveValueTraits<T>;
    const float* m1s = Traits::Data(lhs.outSlope);
    const float* m2s = Traits::Data(rhs.inSlope);
    const float* v1s = Traits::Data(lhs.value);
    const float* v2s = Traits::Data(rhs.value);
    float* a = Traits::Data(cache.coeff[0]);
    float* b = Traits::Data(cache.coeff[1]);
    float* c = Traits::Data(cache.coeff[2]);
    float* d = Traits::Data(cache.coeff[3]);

    bool holdAll = false;
    if (Traits::kHoldTogether)
    {
        for (int i = 0; i < Traits::kCount; ++i)
        {
            holdAll |= m1s[i] == kInfinity || m2s[i] == kInfinity;
        }
    }
    for (int i = 0; i < Traits::kCount; ++i)
    {
        const float m1 = m1s[i];
        const float m2 = m2s[i];
        if (holdAll || m1 == kInfinity || m2 == kInfinity)
        {
            a[i] = b[i] = c[i] = 0.0f;
            d[i] = v1s[i];
            continue;
        }
        const float dv = v2s[i] - v1s[i];
        // Hermite form rewritten as powers of the time since the left key. From 0 to 10 over dx =
        // 2 with flat tangents, dv is 10, a is -2.5 and b is 7.5; u = 1 gives 5 and u = 2 gives
        // 10, the right key's value.
        a[i] = (dx * m1 + dx * m2 - dv - dv) * inverseDx2 / dx;
        b[i] = (dv + dv + dv - dx * m1 - dx * m1 - dx * m2) * inverseDx2;
        c[i] = m1;
        d[i] = v1s[i];
    }
}

// Times from first to last, both included, come back unchanged; only times strictly outside are
// wrapped. An empty curve has no range, so its time passes through.
template <class T>
float AnimationCurveTpl<T>::WrapTimeIntoRange(float t) const
{
    if (m_Curve.size() == 0)
    {
        return t;
    }
    const float first = m_Curve[0].time;
    const float last = m_Curve[m_Curve.size() - 1].time;
    if (t < first)
    {
        if (m_PreInfinity == kCurveWrapClamp)
        {
            return first;
        }
        return m_PreInfinity == kCurveWrapPingPong ? PingPongTime(t, first, last) : RepeatTime(t, first, last);
    }
    if (t > last)
    {
        if (m_PostInfinity == kCurveWrapClamp)
        {
            return last;
        }
        return m_PostInfinity == kCurveWrapPingPong ? PingPongTime(t, first, last) : RepeatTime(t, first, last);
    }
    return t;
}

// Evaluates the Hermite basis directly and leaves the cache as it is, using only its index as a
// search hint. The basis works on a fraction s from 0 to 1, so tangents are scaled by dx. At s =
// 0.5 both values weigh 0.5 and the tangents 0.125 and -0.125.
template <class T>
T AnimationCurveTpl<T>::EvaluateUncached(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
    {
        return ZeroValue<T>();
    }
    if (n == 1)
    {
        return m_Curve[0].value;
    }
    const float w = WrapTimeIntoRange(t);
    int l = 0, r = 0;
    FindSegment(m_Cache.index, w, l, r);
    const Keyframe& lhs = m_Curve[l];
    const Keyframe& rhs = m_Curve[r];
    const float dx = rhs.time - lhs.time;
    // At the last key both ends can be the same key; dx is then 0, and s = 0 yields that key's
    // value instead of a division by zero.
    const float s = dx != 0.0f ? (w - lhs.time) / dx : 0.0f;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;

    using Traits = CurveValueTraits<T>;
    T result;
    float* out = Traits::Data(result);
    const float* v1 = Traits::Data(lhs.value);
    const float* v2 = Traits::Data(rhs.value);
    const float* t1 = Traits::Data(lhs.outSlope);
    const float* t2 = Traits::Data(rhs.inSlope);
    for (int i = 0; i < Traits::kCount; ++i)
    {
        if (t1[i] == kInfinity || t2[i] == kInfinity)
        {
            out[i] = v1[i];
            continue;
        }
        const float m1 = dx != 0.0f ? dx * t1[i] : 0.0f;
        const float m2 = dx != 0.0f ? dx * t2[i] : 0.0f;
        out[i] = v1[i] * h00 + m1 * h10 + m2 * h11 + v2[i] * h01;
    }
    return result;
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    const int n = GetKeyCount();
    if (n == 1)
    {
        return m_Curve[0].value;
    }
    // The end is excluded, so a time exactly on the next key moves on to the segment starting
    // there.
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
    {
        return EvaluateCache(m_Cache, t);
    }
    if (n == 0)
    {
        return ZeroValue<T>();
    }
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int l = 0, r = 0;
    // A time equal to the last key already counts as past the end. In repeat mode with keys from 0
    // to 2, t = 2 wraps to 0 and returns the first key's value.
    if (t >= last)
    {
        if (m_PostInfinity == kCurveWrapClamp)
        {
            SetConstantCache(m_Cache, last, kInfinity, m_Curve[n - 1].value);
        }
        else if (m_PostInfinity == kCurveWrapPingPong)
        {
            // On the way back the curve runs in reverse, which a segment that is merely shifted in
            // time cannot express, so this result is not cached.
            return EvaluateUncached(t);
        }
        else
        {
            // Rounding for large times can push the wrapped time slightly outside the keys; the
            // clamp brings it back.
            const float w = std::clamp(RepeatTime(t, first, last), first, last);
            FindSegment(m_Cache.index, w, l, r);
            BuildSegmentCache(m_Cache, l, r, t - w);
        }
    }
    else if (t < first)
    {
        if (m_PreInfinity == kCurveWrapClamp)
        {
            // The start must be finite: from minus infinity, `u` would be infinite, and infinity
            // times a zero coefficient is NaN. Going back 1000 units lets nearby earlier times hit
            // the same cache.
            SetConstantCache(m_Cache, t - 1000.0f, first, m_Curve[0].value);
        }
        else if (m_PreInfinity == kCurveWrapPingPong)
        {
            return EvaluateUncached(t);
        }
        else
        {
            const float w = RepeatTime(t, first, last);
            FindSegment(m_Cache.index, w, l, r);
            BuildSegmentCache(m_Cache, l, r, t - w);
        }
    }
    else
    {
        FindSegment(m_Cache.index, t, l, r);
        BuildSegmentCache(m_Cache, l, r, 0.0f);
    }
    return EvaluateCache(m_Cache, t);
}

// Holds the end values outside the keys whatever the wrap modes say. It has its own cache, so
// mixing these calls with Evaluate does not make each evict the other's segment.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamped(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
    {
        return ZeroValue<T>();
    }
    if (n == 1)
    {
        return m_Curve[0].value;
    }
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
    {
        return EvaluateCache(m_ClampCache, t);
    }
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t > last)
    {
        SetConstantCache(m_ClampCache, last, kInfinity, m_Curve[n - 1].value);
    }
    else if (t < first)
    {
        SetConstantCache(m_ClampCache, t - 1000.0f, first, m_Curve[0].value);
    }
    else
    {
        int l = 0, r = 0;
        // A time exactly on the last key arrives here and gets that key as both ends. The cached
        // range is then empty, so the next call rebuilds it.
        FindSegment(m_ClampCache.index, t, l, r);
        BuildSegmentCache(m_ClampCache, l, r, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

// Returns the new key's index, or -1 with the keys unchanged when one already has exactly this
// time. With keys at 0, 1 and 3, inserting at 2 returns 2 and inserting at 1 returns -1.
template <class T>
int AnimationCurveTpl<T>::InsertKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                             [](const Keyframe& k, float time) { return k.time < time; });
    const int index = static_cast<int>(found - m_Curve.begin());
    if (found != m_Curve.end() && found->time == key.time)
    {
        return -1;
    }
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

// Removes the keys from `first` up to but not including `last`. Both are clamped, and `last` to no
// less than `first`, so with five keys (3, 10) removes the last two and (4, 2) removes none.
template <class T>
void AnimationCurveTpl<T>::EraseKeys(int first, int last)
{
    InvalidateCache();
    first = std::clamp(first, 0, GetKeyCount());
    last = std::clamp(last, first, GetKeyCount());
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template <class T>
void AnimationCurveTpl<T>::StretchTime(float factor)
{
    // Dividing the tangents by zero would turn every key into a stepped or NaN key.
    if (factor == 0.0f || !std::isfinite(factor))
    {
        return;
    }
    InvalidateCache();
    using Traits = CurveValueTraits<T>;
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        float* in = Traits::Data(key.inSlope);
        float* out = Traits::Data(key.outSlope);
        for (int i = 0; i < Traits::kCount; ++i)
        {
            // A slope is value per time, so stretching time by 2 halves it: a key at 3 with slope
            // 4 moves to 6 with slope 2. A positive factor leaves infinite slopes infinite, so
            // stepped keys stay stepped.
            in[i] /= factor;
            out[i] /= factor;
        }
    }
}

// Replaces all keys and treats a negative count as none. The order is taken as given, so the
// caller must pass ascending times.
template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* keys, int count)
{
    InvalidateCache();
    m_Curve.assign(keys, keys + std::max(count, 0));
}

// Drops keys whose time is NaN or infinite and sorts the rest, as the searches need. Stored times
// 0, NaN, 2, 1 become 0, 2, 1 and then 0, 1, 2. Equal times count as ordered and are kept.
template <class T>
void AnimationCurveTpl<T>::RepairKeysAfterRead()
{
    InvalidateCache();
    // Stored keys are nearly always finite and in order: one pass tells.
    const size_t count = m_Curve.size();
    size_t good = 0;
    while (good < count && std::isfinite(m_Curve[good].time) &&
           (good == 0 || !(m_Curve[good].time < m_Curve[good - 1].time)))
    {
        ++good;
    }
    if (good == count)
    {
        return;
    }
    // Keys move only from the first dropped one on.
    size_t kept = 0;
    // Counted afresh, because the pass above may have stopped at a finite key that was merely out
    // of order.
    while (kept < m_Curve.size() && std::isfinite(m_Curve[kept].time))
    {
        ++kept;
    }
    for (size_t i = kept; i < m_Curve.size(); ++i)
    {
        if (std::isfinite(m_Curve[i].time))
        {
            // `kept` never passes `i`, so a key is read before its slot can be overwritten.
            m_Curve[kept++] = m_Curve[i];
        }
    }
    m_Curve.resize_uninitialized(kept);
    const auto earlier = [](const Keyframe& a, const Keyframe& b)
    {
        return a.time < b.time;
    };
    // Stored keys are nearly always in order already; the check costs one pass, the sort a buffer.
    if (!std::is_sorted(m_Curve.begin(), m_Curve.end(), earlier))
    {
        // Stable, so keys sharing one time keep their stored order, which decides the values on
        // either side of a jump.
        std::stable_sort(m_Curve.begin(), m_Curve.end(), earlier);
    }
}

// The member bodies sit in this source file, so another value type needs its own instantiation
// here and a CurveValueTraits specialisation above.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
