/*
 * Compiles a controller description into an AnimatorController asset. The constant is built in a
 * scratch allocator, written out as bytes, and read back into the asset's own allocator, which is
 * reserved beforehand at a size found by a trial read of the same bytes. The clip list and the
 * behaviours, grouped by state and layer, are prepared before the asset is touched, so an unknown
 * clip id leaves it unchanged.
 */
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <memory>

namespace
{
// The capacity one chained block needs to serve the same requests: a request fits a block when
// its size plus its alignment less one fits behind the bump position.
class MeasuringAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // The rounding mask needs a nonzero power of two, so 0 is treated as 1.
        alignment = alignment == 0 ? 1 : alignment;
        // At position 10, a request for 8 bytes aligned to 8 needs 10 + 8 + 7 = 25 bytes of
        // capacity, while the position itself moves to 16 + 8 = 24.
        m_Needed = std::max<uint64_t>(m_Needed, m_Position + size + alignment - 1);
        m_Position = ((m_Position + alignment - 1) & ~uint64_t(alignment - 1)) + size;
        // The caller gets real memory from the chain, since the trial read writes its data there.
        return m_Chain.Allocate(size, alignment);
    }

    void Deallocate(void*) override {}

    uint64_t Used() const { return m_Needed; }

private:
    kinovo::memory::ChainedAllocator m_Chain{1 << 16};
    uint64_t m_Position = 0;
    uint64_t m_Needed = 0;
};

// Being a template, it runs the identical read on the measuring and on the real allocator, which
// is what makes the measured size apply. The result lives in `allocator`; null means the constant
// could not be created.
template <class AllocatorT>
ControllerConstant* ReadConstant(const std::vector<uint8_t>& stream, AllocatorT& allocator)
{
    std::vector<uint8_t> padded = stream;
    // At least one byte is kept, so an empty stream still has a block to point at.
    padded.resize(std::max<size_t>(stream.size(), 1));
    uint8_t* block = padded.data();
    MemoryCacherReadBlocks cacher(&block, int32_t(stream.size()), padded.size());
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, stream.size());
    ControllerConstant* constant = CreateControllerConstant(allocator);
    if (constant != nullptr)
    {
        TransferAllocatorScope scope(transfer, &allocator);
        constant->Transfer(transfer);
    }
    transfer.GetCachedReader().End();
    return constant;
}
} // namespace

// The constant read here goes away with the local allocator; only the measured capacity is kept.
uint32_t MeasureControllerConstant(const std::vector<uint8_t>& stream)
{
    MeasuringAllocator allocator;
    ReadConstant(stream, allocator);
    return uint32_t(allocator.Used());
}

bool BuildAnimatorController(const AnimatorControllerDescription& description, AnimatorController& asset,
                             std::string* error)
{
    kinovo::memory::ChainedAllocator scratch(4096);
    ControllerConstantBuilder builder(description.controller);
    ControllerConstant* built = builder.Build(scratch);
    if (built == nullptr)
    {
        *error = builder.GetError();
        return false;
    }
    // Clips follow the order of the builder's clip list, so a position in that list is also the
    // position in the asset.
    std::vector<PPtr<AnimationClip>> clips;
    for (uint32_t id : builder.GetClipList())
    {
        const auto found = description.clips.find(id);
        if (found == description.clips.end())
        {
            *error = "no clip for clip id " + std::to_string(id);
            return false;
        }
        clips.push_back(found->second);
    }
    StateMachineBehaviourVectorDescription index;
    std::vector<std::pair<StateKey, uint32_t>> keyed;
    for (uint32_t i = 0; i < description.behaviours.size(); ++i)
    {
        const AnimatorControllerDescription::Behaviour& behaviour = description.behaviours[i];
        // The second member remembers the behaviour's place in the description, which sorting
        // would otherwise lose.
        keyed.push_back({StateKey{ControllerConstantBuilder::HashName(behaviour.statePath), behaviour.layer}, i});
    }
    // One range per key, ascending by key; a key's behaviours keep their order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PPtr<MonoBehaviour>> behaviours;
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        // A new key opens a range with count 0, and each entry then adds one. Sorted keys A, A, B
        // give A start 0 count 2 and B start 2 count 1, with indices 0, 1, 2.
        if (i == 0 || !(keyed[i - 1].first == keyed[i].first))
        {
            index.m_StateMachineBehaviourRanges.entries.push_back({keyed[i].first, StateRange{uint32_t(i), 0}});
        }
        ++index.m_StateMachineBehaviourRanges.entries.back().second.m_Count;
        index.m_StateMachineBehaviourIndices.push_back(uint32_t(behaviours.size()));
        behaviours.push_back(description.behaviours[keyed[i].second].behaviour);
    }

    // `built` lives in `scratch`, so the scratch allocator must last until the image has been
    // written.
    const ControllerConstantImage image = WriteControllerConstant(*built, scratch, false, false);
    const uint32_t size = MeasureControllerConstant(image.bytes);
    kinovo::memory::ChainedAllocator& allocator = asset.GetAllocator();
    allocator.Reset();
    allocator.Reserve(size);
    ControllerConstant* constant = ReadConstant(image.bytes, allocator);
    if (constant == nullptr)
    {
        *error = "the asset's allocator has no room";
        return false;
    }
    asset.SetControllerConstant(constant, size);
    asset.GetTOS().Clear();
    for (const auto& [id, text] : builder.GetNames())
    {
        asset.GetTOS().InsertUnique(id, EngineString(text.c_str()));
    }
    asset.SetAnimationClips(std::move(clips));
    asset.SetStateMachineBehaviours(std::move(behaviours), std::move(index));
    asset.SetMultiThreadedStateMachine(description.multiThreadedStateMachine);
    return true;
}
