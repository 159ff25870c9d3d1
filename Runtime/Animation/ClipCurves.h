#pragma once

#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/CompressedAnimationCurve.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The curve records of an animation clip's curve lists. "path" is the transform path of the
// animated object, "attribute" the animated property, "classID" the class of the component that
// owns it (95, the animator, for root-motion and muscle curves) and "script" the script class
// when the property belongs to a script.

struct QuaternionCurve
{
    AnimationCurveQuaternion curve;
    EngineString path;
    // The legacy sampling's hash of the curve's identity; 0 until first computed. Not stored.
    uint32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

// Position and scale curves.
struct Vector3Curve
{
    AnimationCurveVector3 curve;
    EngineString path;
    // The legacy sampling's hash of the curve's identity; 0 until first computed. Not stored.
    uint32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    AnimationCurve curve;
    EngineString attribute;
    EngineString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    // The legacy sampling's hash of the curve's identity; 0 until first computed. Not stored.
    uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// A key of an object-reference curve: in memory the time and the instance id (8 bytes), stored
// as the time and a reference (16 bytes).
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "PPtrKeyframe"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

static_assert(sizeof(PPtrKeyframe) == 8);

namespace ClipCurveKeys
{
// With a resource image pending, the stream holds (count, offset) in place of the key array and
// the image the keys in their in-memory form. True when the placeholder was taken; a range outside
// the image is reported by the reader and leaves the keys as they were.
template <class TransferT, class Key>
bool ReadFromResourceImage(TransferT& transfer, dynamic_array<Key>& keys)
{
    static_assert(sizeof(Key) % 4 == 0 && std::is_trivially_copyable_v<Key>);
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.GetActiveResourceImage() == nullptr)
    {
        return false;
    }
    constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;
    uint32_t count = 0;
    const uint8_t* stored = OffsetPtrArray::TakeResourceImageRange(reader, kSwapped, sizeof(Key), count);
    if (stored == nullptr)
    {
        return true;
    }
    dynamic_array<Key> read(transfer.GetMemLabel());
    read.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t words[sizeof(Key) / 4];
        std::memcpy(words, stored + size_t(i) * sizeof(Key), sizeof(Key));
        if constexpr (kSwapped)
        {
            for (uint32_t& word : words)
            {
                word = SwapSerializedBytes(word);
            }
        }
        std::memcpy(static_cast<void*>(&read[i]), words, sizeof(Key));
    }
    keys = std::move(read);
    return true;
}
} // namespace ClipCurveKeys

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};
    EngineString attribute;
    EngineString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        bool keysRead = false;
        if constexpr (kIsStreamReadTransfer<TransferT>)
        {
            keysRead = ClipCurveKeys::ReadFromResourceImage(transfer, curve);
        }
        if (!keysRead)
        {
            transfer.Transfer(curve, "curve");
        }
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// A rotation curve compressed with its path, and rebuilt with it. The rebuild leaves the curve as
// it was (false) when the stored arrays are inconsistent or disagree on the key count.
void CompressQuaternionCurve(const QuaternionCurve& curve, CompressedAnimationCurve& compressed);
bool DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& curve);
