/*
 * Moves a mixer's stored constant through the transfer kinds, releases its arrays and answers
 * lookups in it. One templated field order serves the type tree, the write and the three reads,
 * and the reads run through a shared helper that ends with either a complete constant or an
 * emptied one. Storage comes from an allocator that the caller passes or the transfer carries, so
 * creation, reading and destruction of a constant have to agree on it. The lookups take a const
 * constant and signal a miss with -1 or null.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <cmath>
#include <cstring>
#include <new>

template <class TransferT>
void GroupConstant::Transfer(TransferT& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    // Three indices take 12 bytes and the three flags 3 more; the padding rounds the record up to
    // the 16 bytes of kMinimumSerializedSize.
    transfer.Align();
}

template <class TransferT>
void EffectConstant::Transfer(TransferT& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    // Five 4-byte fields and the flag make 21 bytes, padded to 24, so the count of
    // parameterIndices starts aligned and an effect without parameters takes 28 bytes.
    transfer.Align();
    OffsetPtrArray::Transfer(transfer, parameterIndices, "parameterIndices");
}

template <class TransferT>
void SnapshotConstant::Transfer(TransferT& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    OffsetPtrArray::Transfer(transfer, values, "values");
    // Both arrays are stored with their own count but share numTransitions in memory, so entry k
    // of one always belongs to entry k of the other.
    OffsetPtrArray::TransferPair(transfer, numTransitions, transitionTypes, "transitionTypes", transitionIndices,
                                 "transitionIndices");
}

// The order of the calls is the stored layout. Moving or adding a member here changes reads,
// writes and the type tree together, and data stored before such a change no longer lines up with
// a plain binary read.
template <class TransferT>
void AudioMixerConstant::TransferFields(TransferT& transfer)
{
    // Each array stops at once when an earlier one has stopped the read.
    OffsetPtrArray::TransferPair(transfer, numGroups, groups, "groups", groupGUIDs, "groupGUIDs");
    OffsetPtrArray::TransferPair(transfer, numEffects, effects, "effects", effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    OffsetPtrArray::TransferPair(transfer, numSnapshots, snapshots, "snapshots", snapshotGUIDs, "snapshotGUIDs");
    OffsetPtrArray::Transfer(transfer, groupNameBuffer, "groupNameBuffer");
    // A name buffer can have any byte length, so the stream is padded before the next count; 5
    // bytes of names are followed by 3 of padding.
    transfer.Align();
    OffsetPtrArray::Transfer(transfer, snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    OffsetPtrArray::Transfer(transfer, pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    OffsetPtrArray::TransferPair(transfer, numExposedParameters, exposedParameterNames, "exposedParameterNames",
                                 exposedParameterIndices, "exposedParameterIndices");
}

namespace
{
template <class TransferT>
bool ReadConstant(AudioMixerConstant& constant, TransferT& transfer)
{
    TransferAllocator* allocator = transfer.GetAllocator();
    if (allocator != nullptr)
    {
        // A read may land on a constant that is already filled. Its arrays go back first, because
        // the transfer would otherwise overwrite the only pointers to them.
        constant.ReleaseArrays(*allocator);
    }
    constant.TransferFields(transfer);
    // One check at the end covers the whole record, since a stop in any array carries through to
    // those after it.
    if (!OffsetPtrArray::ReadStopped(transfer))
    {
        return true;
    }
    // Never half-filled: whatever was read goes back.
    if (allocator != nullptr)
    {
        constant.ReleaseArrays(*allocator);
    }
    // ReleaseArrays leaves this count alone because it has no array behind it, so a refused read
    // clears it here.
    constant.numSideChainBuffers = 0;
    return false;
}
} // namespace

void AudioMixerConstant::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    TransferFields(transfer);
}

void AudioMixerConstant::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    TransferFields(transfer);
}

bool AudioMixerConstant::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    return ReadConstant(*this, transfer);
}

bool AudioMixerConstant::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    return ReadConstant(*this, transfer);
}

bool AudioMixerConstant::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    return ReadConstant(*this, transfer);
}

void EffectConstant::ReleaseArrays(TransferAllocator& allocator)
{
    OffsetPtrArray::Release(allocator, parameterIndices.data);
    parameterIndices.size = 0;
}

void SnapshotConstant::ReleaseArrays(TransferAllocator& allocator)
{
    OffsetPtrArray::Release(allocator, values.data);
    values.size = 0;
    OffsetPtrArray::Release(allocator, transitionTypes);
    OffsetPtrArray::Release(allocator, transitionIndices);
    numTransitions = 0;
}

// The counts are cleared last because releasing effects and snapshots needs numEffects and
// numSnapshots to reach the arrays nested in each element. With the counts at zero, the lookups
// find nothing in a released constant.
void AudioMixerConstant::ReleaseArrays(TransferAllocator& allocator)
{
    OffsetPtrArray::Release(allocator, groups);
    OffsetPtrArray::Release(allocator, groupGUIDs);
    OffsetPtrArray::ReleaseWithElements(allocator, effects, numEffects);
    OffsetPtrArray::Release(allocator, effectGUIDs);
    OffsetPtrArray::ReleaseWithElements(allocator, snapshots, numSnapshots);
    OffsetPtrArray::Release(allocator, snapshotGUIDs);
    OffsetPtrArray::Release(allocator, groupNameBuffer.data);
    OffsetPtrArray::Release(allocator, snapshotNameBuffer.data);
    OffsetPtrArray::Release(allocator, pluginEffectNameBuffer.data);
    OffsetPtrArray::Release(allocator, exposedParameterNames);
    OffsetPtrArray::Release(allocator, exposedParameterIndices);
    numGroups = 0;
    numEffects = 0;
    numSnapshots = 0;
    numExposedParameters = 0;
    groupNameBuffer.size = 0;
    snapshotNameBuffer.size = 0;
    pluginEffectNameBuffer.size = 0;
}

AudioMixerConstant* CreateAudioMixerConstant(TransferAllocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(AudioMixerConstant), alignof(AudioMixerConstant));
    // The member initializers give the raw storage zero counts and empty pointers, which
    // ReleaseArrays depends on when the first read calls it.
    return new (storage) AudioMixerConstant();
}

// Takes the allocator the constant was created with. The arrays go first, while the record still
// holds their pointers and counts, then the record's own storage.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, TransferAllocator& allocator)
{
    if (constant == nullptr)
    {
        return;
    }
    constant->ReleaseArrays(allocator);
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

namespace
{
// Compares hashes only, since the constant keeps no text for these names; when two entries share a
// hash, the lower index wins.
int FindHash(const uint32_t* hashes, uint32_t count, const char* name)
{
    if (hashes == nullptr || name == nullptr)
    {
        return -1;
    }
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t i = 0; i < count; ++i)
    {
        if (hashes[i] == hash)
        {
            return int(i);
        }
    }
    return -1;
}
} // namespace

int FindSnapshotIndexByName(const AudioMixerConstant& constant, const char* name)
{
    const SnapshotConstant* snapshots = constant.snapshots.Get();
    if (snapshots == nullptr || name == nullptr)
    {
        return -1;
    }
    // The name is hashed once before the loop. The hashes sit inside the snapshot records rather
    // than in an array of their own, so FindHash cannot be used here.
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t i = 0; i < constant.numSnapshots; ++i)
    {
        if (snapshots[i].nameHash == hash)
        {
            return int(i);
        }
    }
    return -1;
}

int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name)
{
    return FindHash(constant.exposedParameterNames.Get(), constant.numExposedParameters, name);
}

int FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    const GUID* guids = constant.groupGUIDs.Get();
    for (uint32_t i = 0; guids != nullptr && i < constant.numGroups; ++i)
    {
        if (guids[i] == guid)
        {
            return int(i);
        }
    }
    return -1;
}

// Walks the names from the front, so the cost grows with the index. In the 5 bytes "A", NUL, "BC",
// NUL, index 1 finds the first terminator at 1, moves start to 2 and returns "BC"; index 2 moves
// start to 5, the buffer size, and gives null. An empty name between two terminators counts as a
// name.
const char* GetMixerName(const BlobArray<char>& buffer, uint32_t index)
{
    const char* text = buffer.data.Get();
    if (text == nullptr)
    {
        return nullptr;
    }
    uint32_t start = 0;
    for (uint32_t n = 0;; ++n)
    {
        const void* terminator = std::memchr(text + start, 0, buffer.size - start);
        if (terminator == nullptr)
        {
            return nullptr; // the last name runs off the buffer
        }
        if (n == index)
        {
            return text + start;
        }
        start = uint32_t(static_cast<const char*>(terminator) - text) + 1;
        // Keeps start below the size for the next round, so the unsigned length given to memchr
        // cannot wrap.
        if (start >= buffer.size)
        {
            return nullptr;
        }
    }
}

const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type)
{
    // Has to come before the cast below: type 999 would turn into index 0xFFFFFFFF. Type 1002 asks
    // for string 2.
    if (type < kMixerEffectPluginBase)
    {
        return nullptr;
    }
    return GetMixerName(constant.pluginEffectNameBuffer, uint32_t(type - kMixerEffectPluginBase));
}

// From a = -80 to b = 0 at t = 0.25, type 0 gives -60, type 1 -67.5, type 2 -75 and type 3 -40.
// Type 4 is already at 0, while type 5 holds -80 until t reaches 1.
float InterpolateMixerValue(uint32_t transitionType, float t, float a, float b)
{
    // Answers before the type is looked at, so an unknown type affects only values that differ
    // from their target.
    if (a == b)
    {
        return a;
    }
    switch (transitionType)
    {
        case 0:
            return a + t * (b - a);
        case 1:
        {
            const float u = t > 0.0f ? t : 0.0f;
            return a + (3.0f * u * u - 2.0f * u * u * u) * (b - a);
        }
        case 2:
            return a + t * t * (b - a);
        case 3:
            return a + std::sqrt(t) * (b - a);
        case 4:
            return t > 1e-9f ? b : a;
        case 5:
            return t < 1.0f ? a : b;
        default:
            return 0.0f;
    }
}
