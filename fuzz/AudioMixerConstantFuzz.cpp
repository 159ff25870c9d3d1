// The mixer constant from arbitrary bytes through the binary, byte-swapped and type-tree-checked
// reads, then the runtime's checks and, when they pass, every look-up and index the runtime would
// use. A check that passes an index out of range, storage beyond a bound of the input's size or an
// array that does not go back to the allocator aborts.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// constant's own tree, 3 with swapped byte order), then the constant's bytes.
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

class MeasuringAllocator final : public TransferAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        total += size;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        --live;
        inner.Deallocate(pointer);
    }

    kinovo::memory::KinovoAllocator inner{kMemAudio};
    int live = 0;
    size_t total = 0;
};

const TypeTree& ConstantTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        AudioMixerConstant described;
        GenerateTypeTree(described, "AudioMixerConstant", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

void Read(AudioMixerConstant& constant, uint8_t mode, FuzzRecordStream& stream, TransferAllocator& allocator)
{
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            TransferAllocatorScope scope(transfer, &allocator);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            constant.Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
            TransferAllocatorScope scope(transfer, &allocator);
            transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
            constant.Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            FuzzCheckedRead read(ConstantTree(), FuzzCheckedReadFlags(mode), stream);
            TransferAllocatorScope scope(read.Transfer(), &allocator);
            read.Transfer().TransferRoot(constant, "AudioMixerConstant");
            break;
        }
    }
}

// What the runtime reads once the checks have passed; every index is used, so ASan sees a stray.
void UseValidConstant(const AudioMixerConstant& c)
{
    const uint32_t values = c.snapshots[0].values.size;
    float sum = 0.0f;
    for (uint32_t g = 0; g < c.numGroups; ++g)
    {
        const GroupConstant& group = c.groups[g];
        sum += c.snapshots[0].values[group.volumeIndex] + c.snapshots[0].values[group.pitchIndex];
        Require(GetMixerName(c.groupNameBuffer, g) != nullptr);
        uint32_t at = g;
        for (uint32_t steps = 0; at != 0; ++steps)
        {
            Require(steps < c.numGroups);
            at = uint32_t(c.groups[at].parentConstantIndex);
            Require(at < c.numGroups);
        }
        Require(FindGroupIndexByGUID(c, c.groupGUIDs[g]) <= int(g));
    }
    for (uint32_t e = 0; e < c.numEffects; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        Require(effect.type != 0 && effect.groupConstantIndex < c.numGroups);
        if (effect.wetMixLevelIndex != kMixerNoIndex)
        {
            sum += c.snapshots[0].values[effect.wetMixLevelIndex];
        }
        for (uint32_t index : effect.parameterIndices)
        {
            sum += c.snapshots[0].values[index];
        }
        Require(effect.sendTargetEffectIndex == kMixerNoIndex || effect.sendTargetEffectIndex < c.numEffects);
        Require(effect.prevEffectIndex == kMixerNoIndex || effect.prevEffectIndex < c.numEffects);
        if (effect.type >= kMixerEffectPluginBase)
        {
            Require(GetPluginEffectName(c, effect.type) != nullptr);
        }
    }
    for (uint32_t s = 0; s < c.numSnapshots; ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        Require(snapshot.values.size == values);
        for (uint32_t k = 0; k < snapshot.numTransitions; ++k)
        {
            sum += InterpolateMixerValue(snapshot.transitionTypes[k], 0.5f,
                                         snapshot.values[snapshot.transitionIndices[k]], sum);
        }
    }
    for (uint32_t x = 0; x < c.numExposedParameters; ++x)
    {
        sum += c.snapshots[0].values[c.exposedParameterIndices[x]];
    }
    Require(FindSnapshotIndexByName(c, "Snapshot") < int(c.numSnapshots));
    Require(FindExposedParameterIndex(c, "Volume") < int(c.numExposedParameters));
    volatile float keep = sum;
    (void)keep;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        RunInitCallbacks();
        SetSerializeReportObserver([](const char*, int32_t, void*) {}, nullptr);
        return true;
    }();
    (void)started;
    if (size == 0)
    {
        return 0;
    }
    MeasuringAllocator allocator;
    FuzzRecordStream stream(data + 1, size - 1);
    AudioMixerConstant* constant = CreateAudioMixerConstant(allocator);
    Read(*constant, data[0], stream, allocator);
    // In-memory records are at most three times their stored minimum (a snapshot: 48 bytes for 16),
    // and a nested array's count is checked against the same bytes that its siblings' minimum was,
    // so one more time the input can go to nested elements.
    Require(allocator.total <= sizeof(AudioMixerConstant) + 4 * size + 64);
    if (ValidateAudioMixerConstant(*constant) == nullptr)
    {
        UseValidConstant(*constant);
    }
    DestroyAudioMixerConstant(constant, allocator);
    Require(allocator.live == 0);
    return 0;
}
