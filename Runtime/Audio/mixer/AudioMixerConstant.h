#pragma once

// The stored, read-only description of one mixer: its group tree, every group's effect chain, the
// value of every mixer parameter in every snapshot, how parameters move in a transition, the group
// and plug-in names and the exposed parameters. It is one relocatable record whose arrays come
// from the mixer's blob allocator. Every parameter is one float in a flat value array; records
// hold indices into it.
#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Core/Utilities/GUID.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class TransferAllocator;
class TypeTreeTransfer;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class SwappedReadTransfer;
class SafeReadTransfer;

constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "GroupConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

static_assert(sizeof(GroupConstant) == 16);

// Effect type codes: the mixer's own units are negative, 1 to 999 the kit's built-in units and
// 1000 and above native plug-in number type - 1000.
enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectPluginBase = 1000,
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    // kMixerNoIndex: the unit has no wet level.
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    BlobArray<uint32_t> parameterIndices;

    static constexpr size_t kMinimumSerializedSize = 28;

    static const char* GetTypeString() { return "EffectConstant"; }

    void ReleaseArrays(TransferAllocator& allocator);

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    BlobArray<float> values;
    // transitionTypes[k] is the interpolation of value transitionIndices[k].
    uint32_t numTransitions = 0;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;

    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "SnapshotConstant"; }

    void ReleaseArrays(TransferAllocator& allocator);

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Pairs of arrays share one count (groups and groupGUIDs, and so on); each is still stored with
// its own count.
struct AudioMixerConstant
{
    uint32_t numGroups = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t numEffects = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t numSnapshots = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<GUID> snapshotGUIDs;
    BlobArray<char> groupNameBuffer;
    BlobArray<char> snapshotNameBuffer;
    BlobArray<char> pluginEffectNameBuffer;
    uint32_t numExposedParameters = 0;
    OffsetPtr<uint32_t> exposedParameterNames;
    OffsetPtr<uint32_t> exposedParameterIndices;

    static const char* GetTypeString() { return "AudioMixerConstant"; }

    // The six transfer kinds; the reads take their storage from the transfer's current allocator.
    template <class TransferT>
    void Transfer(TransferT& transfer);

    void Transfer_TypeTree(TypeTreeTransfer& transfer);
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer);
    // A read that is refused (no allocator, a count that does not fit, a stream that ends inside an
    // array, counts of a pair that differ) reports the array, returns everything it allocated and
    // leaves the constant empty; false then.
    bool Transfer_BinaryRead(BinaryReadTransfer& transfer);
    bool Transfer_SwappedRead(SwappedReadTransfer& transfer);
    bool Transfer_SafeRead(SafeReadTransfer& transfer);

    // Returns every array, nested ones first, and leaves every count zero.
    void ReleaseArrays(TransferAllocator& allocator);

    // Every member together, in stored order.
    template <class TransferT>
    void TransferFields(TransferT& transfer);
};

template <class TransferT>
void AudioMixerConstant::Transfer(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        Transfer_TypeTree(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        Transfer_BinaryWrite(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, BinaryReadTransfer>)
    {
        Transfer_BinaryRead(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, SwappedReadTransfer>)
    {
        Transfer_SwappedRead(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        Transfer_SafeRead(transfer);
    }
    // The remap has nothing to visit: the constant holds no object references.
}

// An empty constant from the blob allocator.
AudioMixerConstant* CreateAudioMixerConstant(TransferAllocator& allocator);
void DestroyAudioMixerConstant(AudioMixerConstant* constant, TransferAllocator& allocator);

// By the CRC-32 of the name; -1 when none matches.
int FindSnapshotIndexByName(const AudioMixerConstant& constant, const char* name);
// An index into the exposed-parameter arrays (not a value index); -1 when none matches.
int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name);
int FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid);
// String number type - 1000 of the plug-in name buffer; null when the buffer holds no such string.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type);
// String number `index` of a buffer of NUL-terminated names; null when it holds no such string.
const char* GetMixerName(const BlobArray<char>& buffer, uint32_t index);

// A value in a transition of the given type at progress t from a to b. A value equal to its target
// stays as it is; an unknown type gives 0.
float InterpolateMixerValue(uint32_t transitionType, float t, float a, float b);

// Whether the registered plug-in effect of this name reads a side chain; false for unknown names.
using MixerPluginSideChainQuery = bool (*)(const char* effectName, void* userData);

// Checks every invariant the mixer runtime relies on; null when the constant holds them all,
// else the first broken rule as a fixed text.
const char* ValidateAudioMixerConstant(const AudioMixerConstant& constant, MixerPluginSideChainQuery query = nullptr,
                                       void* userData = nullptr);
