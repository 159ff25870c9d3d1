/*
 * Builds the animation set of a controller and frees it again, all through an allocator the caller
 * passes in. The record comes first, then the clip, parameter and mask arrays sized from the
 * controller, then one table per state machine resolved against the parameters. A failure after
 * the record exists is handed to DestroyAnimationSet, which therefore has to cope with a set that
 * is only partly built. Both calls must be given the same allocator.
 */
#include "Runtime/Animation/kinovo/AnimationSet.h"

#include "Runtime/Animation/BlendTreeConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/kinovo/BlendTree.h"
#include "Runtime/Animation/kinovo/StateMachineTables.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <new>

namespace kinovo
{
namespace
{
// Each element is value-initialised, so pointer slots start null and integers 0, which the
// clean-up of a half-built set relies on. Null means either a count of 0 or a failed allocation;
// callers tell them apart by the count.
template <class T>
T* AllocateArray(memory::Allocator& allocator, uint32_t count, size_t alignment)
{
    if (count == 0)
    {
        return nullptr;
    }
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignment);
    if (memory == nullptr)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
    {
        new (elements + i) T();
    }
    return elements;
}

// The most leaves one blend tree of any state of any layer's machine can weight at once.
uint32_t MaxActiveLeaves(const ControllerConstant& constant)
{
    uint32_t most = 0;
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
    {
        // A layer whose machine index lies outside the array adds nothing to the result.
        if (layer.Get() == nullptr || layer->m_StateMachineIndex >= constant.m_StateMachineArray.size)
        {
            continue;
        }
        const StateMachineConstant* machine = constant.m_StateMachineArray[layer->m_StateMachineIndex].Get();
        if (machine == nullptr)
        {
            continue;
        }
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            if (state.Get() == nullptr)
            {
                continue;
            }
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
            {
                if (tree.Get() != nullptr)
                {
                    // Trees are compared, not added, because the result is for one tree: trees of
                    // 3 and 5 leaves give 5.
                    most = std::max(most, GetMaxActiveLeafCount(*tree));
                }
            }
        }
    }
    return most;
}
} // namespace

AnimationSet* CreateAnimationSet(const ControllerConstant& constant, uint32_t clipCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSet), 8);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* set = new (memory) AnimationSet();
    set->m_LayerCount = constant.m_LayerArray.size;
    set->m_ClipCount = clipCount;
    set->m_Clips = AllocateArray<AnimationSetClip>(allocator, clipCount, 8);
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    set->m_ParameterCount = parameters != nullptr ? parameters->m_ValueArray.size : 0;
    set->m_ParameterToFloat = AllocateArray<int32_t>(allocator, set->m_ParameterCount, 4);
    for (uint32_t i = 0; set->m_ParameterToFloat != nullptr && i < set->m_ParameterCount; ++i)
    {
        // 0 is a valid float index, so the zeroed map is overwritten with -1 for no driver.
        set->m_ParameterToFloat[i] = -1;
    }
    set->m_LayerMasks = AllocateArray<ValueArrayMask*>(allocator, set->m_LayerCount, 8);
    if ((clipCount > 0 && set->m_Clips == nullptr) ||
        (set->m_ParameterCount > 0 && set->m_ParameterToFloat == nullptr) ||
        (set->m_LayerCount > 0 && set->m_LayerMasks == nullptr))
    {
        // A partial set would leave a clip or layer unaddressed, so nothing is kept.
        set->m_ClipCount = set->m_Clips != nullptr ? clipCount : 0;
        set->m_LayerCount = set->m_LayerMasks != nullptr ? set->m_LayerCount : 0;
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    const uint32_t leaves = MaxActiveLeaves(constant);
    // For example, 5 leaves give 10 sources, and a controller whose trees hold no leaf still gets
    // 2.
    set->m_MaxBlendSources = leaves > 0 ? 2 * leaves : 2;
    const uint32_t machines = constant.m_StateMachineArray.size;
    set->m_MachineTables = AllocateArray<StateMachineTables*>(allocator, machines, 8);
    // The count is set before the tables are made, so a failure part-way frees those already made;
    // the slots after it are still null.
    set->m_MachineTableCount = set->m_MachineTables != nullptr ? machines : 0;
    bool made = machines == 0 || set->m_MachineTables != nullptr;
    for (uint32_t i = 0; made && i < set->m_MachineTableCount; ++i)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[i].Get();
        set->m_MachineTables[i] =
            machine != nullptr ? CreateResolvedStateMachineTables(*machine, parameters, allocator) : nullptr;
        // A missing machine leaves a null slot and is no failure; null for an existing machine
        // stops the loop.
        made = machine == nullptr || set->m_MachineTables[i] != nullptr;
    }
    if (!made)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
    {
        return;
    }
    // The masks and curve maps go before the arrays that hold their pointers.
    for (uint32_t i = 0; set->m_LayerMasks != nullptr && i < set->m_LayerCount; ++i)
    {
        DestroyValueArrayMask(set->m_LayerMasks[i], allocator);
    }
    for (uint32_t i = 0; set->m_Clips != nullptr && i < set->m_ClipCount; ++i)
    {
        AnimationSetClip& clip = set->m_Clips[i];
        for (uint16_t* map : {clip.m_PositionCurves, clip.m_RotationCurves, clip.m_ScaleCurves, clip.m_FloatCurves,
                              clip.m_ObjectReferenceCurves})
        {
            allocator.Deallocate(map);
        }
    }
    allocator.Deallocate(set->m_Clips);
    allocator.Deallocate(set->m_ParameterToFloat);
    allocator.Deallocate(set->m_LayerMasks);
    for (uint32_t i = 0; i < set->m_MachineTableCount; ++i)
    {
        DestroyStateMachineTables(set->m_MachineTables[i], allocator);
    }
    allocator.Deallocate(set->m_MachineTables);
    DestroyValueArrayConstant(set->m_ValueConstant, allocator);
    allocator.Deallocate(set);
}
} // namespace kinovo
