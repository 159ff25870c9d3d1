#pragma once

// Keyframed curves evaluated by cubic Hermite interpolation. Each curve caches the cubic of the
// segment it last evaluated, since queries mostly arrive at slowly increasing times. Evaluation
// writes the cache: one curve must not be evaluated from two threads at once.

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

class SwappedReadTransfer;

// The zero of each curve value kind (a default Quaternionf is the identity, not zero).
inline float CurveValueZero(float)
{
    return 0.0f;
}

inline Vector3f CurveValueZero(const Vector3f&)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

inline Quaternionf CurveValueZero(const Quaternionf&)
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// A tangent of +infinity marks a stepped key: the segment leaving it (out) or arriving at it (in)
// holds the left key's value.
template <class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value = CurveValueZero(T());
    T inSlope = CurveValueZero(T());
    T outSlope = CurveValueZero(T());

    KeyframeTpl() = default;

    // Both tangents 0.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime)
        , value(inValue)
    {
    }

    // The stored "Keyframe": time, value and the two tangents, 16 bytes for float curves, 40 for
    // three-component and 52 for quaternion ones; the in-memory key has the same bytes.
    static constexpr size_t kMinimumSerializedSize = sizeof(float) + 3 * sizeof(T);
    // So the binary read takes a key array in one piece.
    static constexpr bool kStoredAsItsWords = true;

    // Vector and quaternion members carry the math-record meta flag.
    static constexpr int32_t kValueMetaFlags = std::is_same_v<T, float> ? 0 : 0x200000;

    static const char* GetTypeString() { return "Keyframe"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", kValueMetaFlags);
        transfer.Transfer(inSlope, "inSlope", kValueMetaFlags);
        transfer.Transfer(outSlope, "outSlope", kValueMetaFlags);
    }
};

// Within start <= t < end the value is d + u*(c + u*(b + u*a)) with u = t - start. Invalidated:
// index 0 and start +infinity, so no time falls inside.
template <class T>
struct CurveSegmentCache
{
    int32_t index = 0;
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = 0.0f;
    T coeff[4]{}; // a, b, c, d

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
};

enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2, // any other value behaves as repeat
};

template <class T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using Cache = CurveSegmentCache<T>;

    AnimationCurveTpl() = default;

    // Applies the wrap modes outside the keys; 0 for an empty curve. Float curves only.
    T Evaluate(float time) const;
    // Holds the first and last key's values outside the keys; zero for an empty curve.
    T EvaluateClamped(float time) const;
    // Without touching the caches; ping-pong is evaluated this way. Float curves only.
    T EvaluateUncached(float time) const;

    void InvalidateCache() const
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // (+inf, -inf) without keys.
    std::pair<float, float> GetTimeRange() const;

    // Keeps the keys sorted; -1 (nothing inserted) when a key already has that time.
    int InsertKey(const Keyframe& key);
    // Removes keys [first, last); out-of-range positions are clipped to the key array.
    void EraseKeys(int first, int last);
    // Stretches the curve along time keeping its shape. A zero or non-finite factor is ignored.
    void StretchTime(float factor);

    void FindSegment(int hint, float time, int& left, int& right) const;
    void BuildSegmentCache(Cache& cache, int left, int right, float timeOffset) const;
    float WrapTimeIntoRange(float time) const;

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }

    const Keyframe& GetKey(int index) const { return m_Curve[index]; }

    // Editing keys in place needs InvalidateCache afterwards.
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }

    const dynamic_array<Keyframe>& GetKeys() const { return m_Curve; }

    void Assign(const Keyframe* keys, int count);

    int32_t GetPreInfinity() const { return m_PreInfinity; }

    int32_t GetPostInfinity() const { return m_PostInfinity; }

    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; }

    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; }

    // The cubic of the cache at `time`, per component.
    static T EvaluateCache(const Cache& cache, float time);

    // The stored "AnimationCurve" (layout 2): the key array "m_Curve" and the two wrap modes, each
    // with meta flag 1. Keys read from outside data are repaired (RepairKeysAfterRead) and the
    // caches dropped after every read. A key array kept in a resource image is copied out of it,
    // since the curve owns its keys.
    static const char* GetTypeString() { return "AnimationCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        bool keysRead = false;
        if constexpr (
            requires { transfer.GetCachedReader().GetActiveResourceImage(); } &&
            !requires { transfer.BeginField("", "", nullptr, false); })
        {
            keysRead = ReadKeysFromResourceImage(transfer);
        }
        if (!keysRead)
        {
            transfer.Transfer(m_Curve, "m_Curve", 1);
        }
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        // The reading kinds are the ones that carry the memory label of the object being read.
        if constexpr (requires { transfer.GetMemLabel(); })
        {
            RepairKeysAfterRead();
        }
    }

    // With a resource image pending the stream holds (count, offset) and the image the count keys
    // at that offset in their in-memory form (16, 40 or 52 bytes each). True when the placeholder
    // was taken; a range outside the image is reported by the reader and leaves the keys as they
    // were.
    template <class TransferT>
    bool ReadKeysFromResourceImage(TransferT& transfer)
    {
        auto& reader = transfer.GetCachedReader();
        if (reader.GetActiveResourceImage() == nullptr)
        {
            return false;
        }
        constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
        uint32_t header[2] = {0, 0};
        ReadCached(reader, header[0]);
        ReadCached(reader, header[1]);
        if constexpr (kSwapped)
        {
            SwapStoredWords(header, 2);
        }
        constexpr size_t kKeySize = Keyframe::kMinimumSerializedSize;
        const uint8_t* stored =
            ResolveResourceImageOffset(reader, header[1], static_cast<uint64_t>(header[0]) * kKeySize);
        reader.ClearActiveResourceImage();
        if (stored == nullptr)
        {
            return true;
        }
        static_assert(sizeof(Keyframe) == kKeySize && kKeySize % 4 == 0);
        dynamic_array<Keyframe> keys(transfer.GetMemLabel());
        keys.resize_uninitialized(header[0]);
        for (uint32_t i = 0; i < header[0]; ++i)
        {
            uint32_t words[kKeySize / 4];
            std::memcpy(words, stored + static_cast<size_t>(i) * kKeySize, kKeySize);
            if constexpr (kSwapped)
            {
                SwapStoredWords(words, kKeySize / 4);
            }
            std::memcpy(static_cast<void*>(&keys[i]), words, kKeySize);
        }
        m_Curve = std::move(keys);
        return true;
    }

    static void SwapStoredWords(uint32_t* words, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t w = words[i];
            words[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
        }
    }

    // Drops keys whose time is not finite and puts the rest in time order (stable), since the key
    // search relies on the order; then invalidates the caches.
    void RepairKeysAfterRead();

private:
    mutable Cache m_Cache;      // used by Evaluate
    mutable Cache m_ClampCache; // used by EvaluateClamped
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
};

using Keyframe = KeyframeTpl<float>;
using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVector3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuaternion = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
